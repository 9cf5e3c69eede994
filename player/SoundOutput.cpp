/*
 * Plays one audio stream through an SDL audio device. Open sets up the device and a resampler to
 * 16-bit samples at the device's rate and channel count, then unpauses the device. The device's
 * callback then calls Fill, which takes stretches from DecodeStretch (demuxer packets decoded and
 * resampled into m_buffer), lets Synchronize fit them to what SoundSync asks, copies them out and
 * sets the sound clock. Close aborts the packet queue and closes the device before freeing what
 * the callback uses.
 */
#include "player/SoundOutput.h"

#include "player/Demuxer.h"
#include "player/PlaybackClock.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

/// Samples per audio device buffer: small, so that what is heard is known to a frame or so.
constexpr int kDeviceBufferSamples = 1024;
/// Bytes of silence given when there is no sound to play.
constexpr size_t kSilenceBytes = 1024;

}  // namespace

SoundOutput::SoundOutput(Demuxer& demuxer, PlaybackClock& clock) : m_demuxer(demuxer), m_clock(clock) {}

SoundOutput::~SoundOutput() { Close(); }

bool SoundOutput::Open(int index, AVCodecContext* decoder) {
    SDL_AudioSpec wanted{}, obtained{};
    wanted.freq = decoder->sample_rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = static_cast<Uint8>(std::clamp(decoder->ch_layout.nb_channels, 1, 2));
    wanted.samples = kDeviceBufferSamples;
    wanted.callback = &SoundOutput::Callback;
    wanted.userdata = this;
    m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained,
                                   SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    // Only 16-bit native samples in one or two channels are handled, because m_frameBytes and the
    // resampler's output both assume them.
    if (!m_device || obtained.format != AUDIO_S16SYS || obtained.channels < 1 || obtained.channels > 2) {
        std::fprintf(stderr, "SDL_OpenAudio: %s\n", SDL_GetError());
        if (m_device) SDL_CloseAudioDevice(m_device);
        m_device = 0;
        avcodec_free_context(&decoder);
        return false;
    }
    AVChannelLayout out{}, in{};
    av_channel_layout_default(&out, obtained.channels);
    // When the copy fails or the layout's order is unspecified, a default layout for the same
    // channel count describes the input instead.
    if (av_channel_layout_copy(&in, &decoder->ch_layout) < 0 || in.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&in, decoder->ch_layout.nb_channels);
    const bool made = swr_alloc_set_opts2(&m_resampler, &out, AV_SAMPLE_FMT_S16, obtained.freq, &in,
                                          decoder->sample_fmt, decoder->sample_rate, 0, nullptr) >= 0 &&
                      swr_init(m_resampler) >= 0;
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    m_frame = av_frame_alloc();
    if (!made || !m_frame) {
        SDL_CloseAudioDevice(m_device);
        m_device = 0;
        swr_free(&m_resampler);
        av_frame_free(&m_frame);
        avcodec_free_context(&decoder);
        return false;
    }
    m_rate = obtained.freq;
    m_frameBytes = 2 * obtained.channels;
    // obtained.size is the device buffer in bytes: the sound the device still plays while the next
    // buffer is filled.
    m_sync = std::make_unique<SoundSync>(m_rate, m_frameBytes, static_cast<int>(obtained.size));
    m_decoder = decoder;
    m_stream = m_demuxer.Stream(index);
    m_buffer.clear();
    m_played = 0;
    m_demuxer.AudioPackets().Start();
    m_open = true;
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

void SoundOutput::Close() {
    // The exchange makes Close do its work once, even when it is called again or from the
    // destructor.
    if (!m_open.exchange(false)) return;
    // Aborting first makes the callback's decoding loop return at its next check, so the close
    // below does not wait on more decoding.
    m_demuxer.AudioPackets().Abort();
    SDL_CloseAudioDevice(m_device);  // waits for the callback to end
    m_device = 0;
    m_demuxer.AudioPackets().Flush();
    swr_free(&m_resampler);
    av_frame_free(&m_frame);
    avcodec_free_context(&m_decoder);
    m_stream = nullptr;
}

int SoundOutput::DecodeStretch() {
    PacketQueue& packets = m_demuxer.AudioPackets();
    for (;;) {
        if (!m_needPacket) {
            const int received = avcodec_receive_frame(m_decoder, m_frame);
            if (received >= 0) {
                const AVFrame& frame = *m_frame;
                // swr_get_out_samples bounds the output for this input plus what the resampler
                // holds; 16 more sample frames give extra room.
                const int most = swr_get_out_samples(m_resampler, frame.nb_samples) + 16;
                m_buffer.resize(size_t(most) * m_frameBytes);
                uint8_t* out = m_buffer.data();
                const int got = swr_convert(m_resampler, &out, most, const_cast<const uint8_t**>(frame.extended_data),
                                            frame.nb_samples);
                // The frame's timestamp gives its end; without one, the previous end moves on by
                // the frame's duration, e.g. 1024 samples at 48000 Hz add about 0.0213 s.
                if (frame.best_effort_timestamp != AV_NOPTS_VALUE)
                    m_decodedEnd = frame.best_effort_timestamp * av_q2d(m_stream->time_base) +
                                   double(frame.nb_samples) / frame.sample_rate;
                else
                    m_decodedEnd += double(frame.nb_samples) / std::max(frame.sample_rate, 1);
                av_frame_unref(m_frame);
                // The resampler may give nothing for this input (or fail); then the next frame is
                // decoded.
                if (got <= 0) continue;
                m_buffer.resize(size_t(got) * m_frameBytes);
                if (m_serial == m_demuxer.DropSerial()) {
                    // Sound before the place sought is not played; a frame across it is cut there.
                    const double begins = m_decodedEnd - double(got) / m_rate;
                    const double until = m_demuxer.DropUntil();
                    if (begins < until) {
                        const size_t cut = std::min<size_t>(size_t(got), size_t(std::lrint((until - begins) * m_rate)));
                        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + std::ptrdiff_t(cut * m_frameBytes));
                        if (m_buffer.empty()) continue;
                    }
                }
                return static_cast<int>(m_buffer.size());
            }
            // At the end of the stream the decoder is flushed so it can take packets again; either
            // way the next step reads a packet.
            if (received == AVERROR_EOF) avcodec_flush_buffers(m_decoder);
            m_needPacket = true;
        }
        if (m_clock.IsPaused() || packets.Aborted()) return -1;
        AVPacket* packet = av_packet_alloc();
        const int got = packet ? packets.Get(packet, false, &m_serial) : 0;
        // A flush marker in the queue restarts the decoder and the sync's measuring, so sound from
        // before it is neither played nor averaged.
        if (got == PacketQueue::kFlushed) {
            avcodec_flush_buffers(m_decoder);
            m_sync->Reset();
            av_packet_free(&packet);
            continue;
        }
        if (got <= 0) {
            av_packet_free(&packet);
            return -1;
        }
        avcodec_send_packet(m_decoder, packet);  // a damaged packet is dropped
        av_packet_free(&packet);
        m_needPacket = false;
    }
}

void SoundOutput::Synchronize(int decoded, int bytesBefore, double callbackTime) {
    // The sound follows the picture's clock when there are pictures, once the picture on
    // screen is one of the same place (after a seek the old one may still show).
    if (!m_clock.PictureLeads() || !m_clock.picture.IsSet() || m_clock.picture.Serial() != m_serial) return;
    const double start = m_decodedEnd - double(decoded) / (double(m_rate) * m_frameBytes);
    const SoundSync::Fit fit = m_sync->Adjust(decoded, start, bytesBefore, m_clock.picture.ReadAt(callbackTime));
    const int wanted = fit.bytes;
    // A placed stretch is changed at its start: cut where it is heard late, or zeros put before it
    // where early. A drifting one is changed at its end: cut short, or its last sample frame
    // repeated while whole frames still fit.
    if (fit.placed && wanted < decoded) {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + (decoded - wanted));
    } else if (fit.placed && wanted > decoded) {
        m_buffer.insert(m_buffer.begin(), size_t(wanted - decoded), 0);
    } else if (wanted < decoded) {
        m_buffer.resize(size_t(wanted));
    } else if (wanted > decoded && decoded >= m_frameBytes) {
        const std::vector<uint8_t> last(m_buffer.end() - m_frameBytes, m_buffer.end());
        while (int(m_buffer.size()) + m_frameBytes <= wanted) m_buffer.insert(m_buffer.end(), last.begin(), last.end());
    }
}

void SoundOutput::Callback(void* output, Uint8* stream, int length) {
    static_cast<SoundOutput*>(output)->Fill(stream, length);
}

void SoundOutput::Fill(Uint8* stream, int length) {
    // One time for the whole callback, so the picture clock read for every stretch and the sound
    // clock set at the end refer to the same moment.
    const double callbackTime = WallSeconds();
    int written = 0;
    while (written < length) {
        if (m_played >= m_buffer.size()) {
            const int decoded = DecodeStretch();
            if (decoded < 0)
                m_buffer.assign(kSilenceBytes, 0);
            else
                Synchronize(decoded, written, callbackTime);
            m_played = 0;
        }
        const int here = std::min<int>(length - written, int(m_buffer.size() - m_played));
        std::memcpy(stream + written, m_buffer.data() + m_played, size_t(here));
        written += here;
        m_played += size_t(here);
    }
    // What is heard at the callback's moment: the end of the decoded sound lies past this
    // buffer by what is left of the stretch.
    if (!m_clock.IsPaused())
        m_clock.sound.Set(m_sync->Heard(m_decodedEnd, length + int(m_buffer.size() - m_played)), callbackTime);
}
