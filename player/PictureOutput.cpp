#include "player/PictureOutput.h"

#include "player/Demuxer.h"
#include "player/PlaybackClock.h"
#include "player/Screen.h"

#include <SDL.h>
#include <algorithm>

namespace {

/// Times in seconds computed from time bases carry rounding errors: a picture that ends at the
/// place sought may seem to end a hair after it.
constexpr double kTimeTolerance = 1e-6;

}  // namespace

PictureOutput::PictureOutput(Demuxer& demuxer, PlaybackClock& clock, Screen& screen)
    : m_demuxer(demuxer), m_clock(clock), m_screen(screen) {}

PictureOutput::~PictureOutput() {
    Close();
    av_frame_free(&m_slot.frame);
}

bool PictureOutput::Open(int index, AVCodecContext* decoder) {
    m_decoder = decoder;
    m_stream = m_demuxer.Stream(index);
    m_turn = vemto::StreamUprightTurn(m_stream);
    m_lastDelay = 0.04;
    m_frameTimer = WallSeconds();
    m_demuxer.VideoPackets().Start();
    m_open = true;
    m_thread = SDL_CreateThread(&PictureOutput::DecodingThread, "video", this);
    if (!m_thread) {
        m_open = false;
        avcodec_free_context(&m_decoder);
        m_stream = nullptr;
        return false;
    }
    return true;
}

void PictureOutput::Close() {
    if (!m_open.exchange(false)) return;
    m_demuxer.VideoPackets().Abort();
    {
        std::lock_guard<std::mutex> lock(m_slotLock);
        m_slotFreed.notify_all();
    }
    SDL_WaitThread(m_thread, nullptr);
    m_thread = nullptr;
    m_demuxer.VideoPackets().Flush();
    avcodec_free_context(&m_decoder);
    m_stream = nullptr;
}

int PictureOutput::DecodingThread(void* output) {
    static_cast<PictureOutput*>(output)->Decode();
    return 0;
}

bool PictureOutput::Queue(AVFrame* frame, double pts, double duration, int serial) {
    PacketQueue& packets = m_demuxer.VideoPackets();
    std::unique_lock<std::mutex> lock(m_slotLock);
    m_slotFreed.wait(lock, [&] { return !m_slotFull || packets.Aborted(); });
    if (packets.Aborted()) return false;
    if (!m_slot.frame) m_slot.frame = av_frame_alloc();
    if (!m_slot.frame) return false;
    av_frame_unref(m_slot.frame);
    av_frame_ref(m_slot.frame, frame);
    m_slot.pts = pts;
    m_slot.duration = duration;
    m_slot.serial = serial;
    m_slotFull = true;
    return true;
}

void PictureOutput::Decode() {
    PacketQueue& packets = m_demuxer.VideoPackets();
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    // After a seek to a place beyond the last picture, that picture stands for the place: the
    // latest picture decoded before the place, kept until the end mark shows nothing followed.
    AVFrame* lastBefore = av_frame_alloc();
    if (!frame || !packet || !lastBefore) {
        av_frame_free(&lastBefore);
        av_packet_free(&packet);
        av_frame_free(&frame);
        return;
    }
    const double timeBase = av_q2d(m_stream->time_base);
    double lastBeforePts = 0;
    bool queuedSinceFlush = false;  ///< a picture of the current serial went to the slot
    int serial = m_demuxer.Serial();
    for (;;) {
        while (m_clock.IsPaused() && !m_showWhilePaused.load() && !packets.Aborted()) SDL_Delay(10);
        const int got = packets.Get(packet, true, &serial);
        if (got < 0) break;
        if (got == PacketQueue::kFlushed) {
            avcodec_flush_buffers(m_decoder);
            m_decodedClock = 0;
            av_frame_unref(lastBefore);
            queuedSinceFlush = false;
            continue;
        }
        const bool atEnd = got == PacketQueue::kEnded;
        if (atEnd) {
            // The decoder gives out the pictures it holds back for reordering.
            avcodec_send_packet(m_decoder, nullptr);
        } else {
            if (packet->flags & AV_PKT_FLAG_KEY) {
                const int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
                if (m_demuxer.KeyFrameLanded(serial, stamp != AV_NOPTS_VALUE ? stamp * timeBase : 0)) {
                    av_packet_unref(packet);
                    continue;
                }
            }
            const int sent = avcodec_send_packet(m_decoder, packet);
            av_packet_unref(packet);
            if (sent < 0) continue;  // a packet that cannot be decoded is skipped
        }
        bool ended = false;
        while (!ended && avcodec_receive_frame(m_decoder, frame) >= 0) {
            double pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp * timeBase : 0;
            if (pts != 0)
                m_decodedClock = pts;
            else
                pts = m_decodedClock;
            const AVRational rate = av_guess_frame_rate(m_demuxer.Input(), m_stream, frame);
            double delay = rate.num && rate.den ? av_q2d(av_inv_q(rate)) : 0.04;
            delay += frame->repeat_pict * delay * 0.5;
            m_decodedClock += delay;
            const bool beforePlace =
                serial == m_demuxer.DropSerial() && pts + delay <= m_demuxer.DropUntil() + kTimeTolerance;
            // While a seek waits, what is decoded belongs to the place being left.
            const bool current = serial == m_demuxer.Serial() && !m_demuxer.SeekPending();
            if (beforePlace) {
                av_frame_unref(lastBefore);
                av_frame_move_ref(lastBefore, frame);
                lastBeforePts = pts;
            } else if (current) {
                if (!Queue(frame, pts, delay, serial))
                    ended = true;
                else
                    queuedSinceFlush = true;
            }
            av_frame_unref(frame);
        }
        if (atEnd) {
            const bool current = serial == m_demuxer.Serial() && !m_demuxer.SeekPending();
            if (!ended && !queuedSinceFlush && current && lastBefore->data[0]) {
                // It lasts to the file's end.
                const double fileEnd = m_demuxer.StartSeconds() + m_demuxer.Duration();
                if (!Queue(lastBefore, lastBeforePts, std::max(fileEnd - lastBeforePts, 0.0), serial)) ended = true;
                queuedSinceFlush = true;
            }
            av_frame_unref(lastBefore);
            // Ready for the packets of a later seek.
            avcodec_flush_buffers(m_decoder);
        }
        if (ended) break;
    }
    av_frame_free(&lastBefore);
    av_packet_free(&packet);
    av_frame_free(&frame);
}

void PictureOutput::FreeSlot() {
    m_slotFull = false;
    m_slotFreed.notify_all();
}

void PictureOutput::Refresh(const std::function<void(double)>& next) {
    std::unique_lock<std::mutex> lock(m_slotLock);
    if (!m_slotFull) {
        lock.unlock();
        next(0.010);
        return;
    }
    if (m_slot.serial != m_demuxer.Serial()) {  // from before a seek
        FreeSlot();
        lock.unlock();
        next(0.001);
        return;
    }
    const double pts = m_slot.pts;
    const double now = WallSeconds();
    const bool firstOfSeek = m_slot.serial != m_clock.picture.Serial();
    m_clock.picture.Set(pts, now, m_slot.serial);
    double delay = pts - m_lastPts;
    if (delay <= 0 || delay >= 1.0) delay = m_lastDelay;
    m_lastDelay = delay;
    m_lastPts = pts;
    m_frameTimer += delay;
    // The first picture after a seek is due now, and those after it from there; so is a
    // picture far behind its time (a stall).
    if (firstOfSeek) m_frameTimer = now + delay;
    if (now - m_frameTimer > 1.0) m_frameTimer = now;
    next(std::max(m_frameTimer - now, 0.010));
    m_screen.Show(*m_slot.frame, m_stream->codecpar->sample_aspect_ratio, m_turn);
    FreeSlot();
}

void PictureOutput::ShowPausedPicture() {
    // Until the reader has sought, the picture waiting is one of the old place.
    if (!m_showWhilePaused.load() || m_demuxer.SeekPending() || !m_open.load()) return;
    std::lock_guard<std::mutex> lock(m_slotLock);
    if (!m_slotFull) return;
    if (m_slot.serial == m_demuxer.Serial()) {
        // The place sought lies within this picture's time (pictures before it were dropped),
        // so the position reads the place itself: the step that asked for a whole second
        // reads that second.
        const double pts = m_slot.pts, place = m_demuxer.DropUntil();
        const bool covers = m_slot.serial == m_demuxer.DropSerial() && pts <= place + kTimeTolerance &&
                            place <= pts + m_slot.duration + kTimeTolerance;
        m_clock.picture.Set(covers ? place : pts, m_clock.PausedAt(), m_slot.serial);
        m_lastPts = pts;
        m_screen.Show(*m_slot.frame, m_stream->codecpar->sample_aspect_ratio, m_turn);
        m_showWhilePaused = false;
    }
    FreeSlot();
}
