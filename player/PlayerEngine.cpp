// The preview player's engine: a demux thread, a video decoding thread, the audio device's
// callback decoding sound, and an event loop on the host's thread that shows each picture when
// its time comes. Pictures are converted straight into the host's 24-bit surface.
#include "player/PlayerEngine.h"

#include "dvd/IfoInput.h"
#include "player/BitmapFile.h"
#include "player/PacketQueue.h"
#include "vemto/LocalInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/time.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

enum SyncType { AV_SYNC_AUDIO_MASTER = 0, AV_SYNC_VIDEO_MASTER = 1, AV_SYNC_EXTERNAL_CLOCK = 2 };

constexpr int kMaxAudioQueueBytes = 81920;
constexpr int kMaxVideoQueueBytes = 1310720;
/// Samples per audio device buffer: small, so that what is heard is known to a frame or so.
constexpr int kAudioBufferSamples = 1024;
constexpr double kNoSyncThreshold = 10.0;
constexpr int kAudioDiffAverageCount = 20;
constexpr int kSampleCorrectionPercent = 10;
/// Times in seconds computed from time bases carry rounding errors: a picture that ends at the
/// place sought may seem to end a hair after it.
constexpr double kTimeTolerance = 1e-6;

/// A clock shared between threads: its value at a moment of the wall clock, running on from
/// there unless paused.
struct Clock {
    std::atomic<double> value{0};  ///< seconds of the media at `at`
    std::atomic<int64_t> at{0};    ///< av_gettime() when `value` was right; 0: not set
};

/// One decoded picture waiting for its time.
struct QueuedPicture {
    AVFrame* frame = nullptr;
    double pts = 0;
    double duration = 0;  ///< seconds until the next picture (to the file's end for the last one)
    int serial = 0;
};

/// Everything about the file playing. Fields named for their owner: the demux thread, the video
/// thread, the audio callback, the event loop; the atomics are read by the others.
struct VideoState {
    SDL_Thread* parse_tid = nullptr;
    SDL_Thread* video_tid = nullptr;
    std::atomic<int> abort_request{0};
    std::atomic<int> paused{0};
    int last_paused = 0;  // demux thread
    std::atomic<int> seek_req{0};
    /// A seek while paused: the first picture at the new place is shown, and the pause goes on.
    std::atomic<int> show_paused{0};
    std::atomic<int64_t> seek_pos{0};
    /// After a seek, pictures and sound that end before the place sought (seconds, on the
    /// streams' own clock) are decoded but not played, so playing starts exactly there rather
    /// than at the key frame before it. For the packets of `seek_drop_serial` only.
    std::atomic<double> seek_drop_until{0};
    std::atomic<int> seek_drop_serial{-1};
    std::atomic<double> start_seconds{0};
    /// How far before the place the reader seeks: formats without an index land where the
    /// stamps say, possibly between key frames, and the decoder then starts at the next key
    /// frame after the place; the video thread then asks again from further back.
    std::atomic<double> seek_back{0};
    std::atomic<int> landed_serial{-1};  ///< the latest seek whose first key frame was seen  ///< the file's first time
                                         ///< stamp; positions count from it
    std::atomic<int> serial{0};          ///< bumped on every seek; older pictures and sound are dropped
    std::atomic<bool> eof{false};
    std::atomic<bool> opened{false};   ///< the streams are open (the demux thread's set-up is done)
    std::atomic<int64_t> duration{0};  ///< microseconds, once opened

    AVFormatContext* ic = nullptr;  // demux thread (and readers of the duration once opened)
    bool dvd = false;
    std::atomic<int> audio_stream{-1};
    std::atomic<int> video_stream{-1};
    int av_sync_type = AV_SYNC_VIDEO_MASTER;

    // Sound: decoded and resampled in the audio callback.
    AVStream* audio_st = nullptr;
    PacketQueue audioq;
    AVCodecContext* audio_dec = nullptr;
    SwrContext* swr = nullptr;
    SDL_AudioDeviceID audio_dev = 0;
    SDL_AudioSpec audio_spec{};
    int audio_hw_buf_size = 0;
    int audio_bytes_per_second = 0;
    std::vector<uint8_t> audio_buf;
    size_t audio_buf_index = 0;
    AVFrame* audio_frame = nullptr;
    bool audio_need_packet = true;
    int audio_serial = 0;
    double audio_clock = 0;    ///< the end of the decoded sound, seconds (audio callback)
    Clock audio_clock_shared;  ///< what is heard now
    double audio_diff_cum = 0;
    double audio_diff_avg_coef = 0;
    double audio_diff_threshold = 0;
    int audio_diff_avg_count = 0;

    // Pictures: decoded by the video thread, shown by the event loop.
    AVStream* video_st = nullptr;
    PacketQueue videoq;
    AVCodecContext* video_dec = nullptr;
    double video_clock = 0;  // video thread
    double frame_timer = 0;  // event loop
    double frame_last_pts = 0;
    double frame_last_delay = 0.04;
    Clock video_current;  ///< the picture on screen and when it went there
    std::atomic<int64_t> paused_at{0};
    std::mutex pictq_mutex;
    std::condition_variable pictq_cond;
    QueuedPicture pictq;        // guarded by pictq_mutex
    int pictq_size = 0;         // guarded by pictq_mutex
    SwsContext* sws = nullptr;  // event loop

    std::string filename;
    int width = 0, height = 0, xleft = 0, ytop = 0;
};

// Engine globals.
SDL_Surface* screen = nullptr;
std::mutex g_surfaceLock;           ///< the surface's pixels: the event loop writes, the host reads
VideoState* cur_stream = nullptr;   // guarded by g_engineLock
std::recursive_mutex g_engineLock;  ///< the stream's existence: open, refresh, position, stop
std::atomic<int> exit_event_loop{0};
std::atomic<int> g_generation{0};  ///< which playback an event belongs to
std::string input_filename;
int av_sync_type = AV_SYNC_VIDEO_MASTER;
int show_status = 1;
int thread_count = 0;
int bVolume = 1;
Uint32 g_refreshEvent = 0, g_quitEvent = 0;
std::mutex g_loopMutex;
std::condition_variable g_loopCond;
bool g_loopRunning = false;  // guarded by g_loopMutex
std::atomic<SDL_threadID> g_loopThread{0};
bool g_audioReady = false;  // the audio subsystem started (avp_init)

/// The picture on screen, for snapshots.
struct CurrentPicture {
    std::mutex lock;
    AVFrame* frame = nullptr;  // a reference; guarded by `lock`
} current_picture;

IfoParameters& DvdParameters() {
    static IfoParameters parameters = PlayerIfoParameters();
    return parameters;
}

double Now() { return av_gettime_relative() / 1000000.0; }

// ---- clocks ---------------------------------------------------------------------------------

double ReadClock(const Clock& clock, bool paused, int64_t pausedAt) {
    const int64_t at = clock.at.load();
    const double value = clock.value.load();
    if (at == 0) return value;
    const int64_t now = paused ? pausedAt : av_gettime_relative();
    return value + std::max<int64_t>(now - at, 0) / 1000000.0;
}

double get_audio_clock(VideoState* is) {
    return ReadClock(is->audio_clock_shared, is->paused.load(), is->paused_at.load());
}

double get_video_clock(VideoState* is) { return ReadClock(is->video_current, is->paused.load(), is->paused_at.load()); }

double get_master_clock(VideoState* is) {
    const bool video = is->video_stream.load() >= 0, audio = is->audio_stream.load() >= 0;
    if (is->av_sync_type == AV_SYNC_VIDEO_MASTER) return video ? get_video_clock(is) : get_audio_clock(is);
    if (is->av_sync_type == AV_SYNC_AUDIO_MASTER) return audio ? get_audio_clock(is) : get_video_clock(is);
    return get_video_clock(is);
}

// ---- timers and events ------------------------------------------------------------------------

Uint32 sdl_refresh_timer_cb(Uint32, void* generation) {
    SDL_Event event{};
    event.type = g_refreshEvent;
    event.user.code = static_cast<int>(reinterpret_cast<intptr_t>(generation));
    SDL_PushEvent(&event);
    return 0;  // once
}

void schedule_refresh(int delayMilliseconds) {
    SDL_AddTimer(static_cast<Uint32>(std::max(delayMilliseconds, 1)), sdl_refresh_timer_cb,
                 reinterpret_cast<void*>(static_cast<intptr_t>(g_generation.load())));
}

void post_quit(int generation) {
    SDL_Event event{};
    event.type = g_quitEvent;
    event.user.code = generation;
    SDL_PushEvent(&event);
}

int decode_interrupt_cb(void* opaque) { return static_cast<VideoState*>(opaque)->abort_request.load(); }

// ---- pictures ---------------------------------------------------------------------------------

/// Waits for the picture slot and puts the frame there, marked with the `serial` of the packets
/// it was decoded from (a seek while it waited makes it a picture of the old place); -1 when
/// playback ends.
int queue_picture(VideoState* is, AVFrame* frame, double pts, double duration, int serial) {
    std::unique_lock<std::mutex> lock(is->pictq_mutex);
    is->pictq_cond.wait(lock, [is] { return is->pictq_size == 0 || is->videoq.Aborted(); });
    if (is->videoq.Aborted()) return -1;
    if (!is->pictq.frame) is->pictq.frame = av_frame_alloc();
    if (!is->pictq.frame) return -1;
    av_frame_unref(is->pictq.frame);
    av_frame_ref(is->pictq.frame, frame);
    is->pictq.pts = pts;
    is->pictq.duration = duration;
    is->pictq.serial = serial;
    is->pictq_size = 1;
    return 0;
}

/// Asks the reader to seek to the same place again from further back; false when it has gone
/// back far enough already (the place is then shown from where the decoder can start).
bool RetrySeekFurtherBack(VideoState* is) {
    if (is->seek_back.load() >= 16 || is->seek_req.load()) return false;
    is->seek_back = std::max(1.0, is->seek_back.load() * 2);
    is->seek_req = 1;
    return true;
}

int video_thread(void* arg) {
    auto* is = static_cast<VideoState*>(arg);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    // After a seek to a place beyond the last picture, that picture stands for the place: the
    // latest picture decoded before the place, kept until the end mark shows nothing followed.
    AVFrame* lastBefore = av_frame_alloc();
    if (!frame || !packet || !lastBefore) {
        av_frame_free(&lastBefore);
        av_packet_free(&packet);
        av_frame_free(&frame);
        return 0;
    }
    double lastBeforePts = 0;
    bool queuedSinceFlush = false;  ///< a picture of the current serial went to the queue
    int serial = is->serial.load();
    for (;;) {
        while (is->paused.load() && !is->show_paused.load() && !is->videoq.Aborted()) SDL_Delay(10);
        const int got = is->videoq.Get(packet, true, &serial);
        if (got < 0) break;
        if (got == PacketQueue::kFlushed) {
            avcodec_flush_buffers(is->video_dec);
            is->video_clock = 0;
            av_frame_unref(lastBefore);
            queuedSinceFlush = false;
            continue;
        }
        const bool atEnd = got == PacketQueue::kEnded;
        if (atEnd) {
            // The decoder gives out the pictures it holds back for reordering.
            avcodec_send_packet(is->video_dec, nullptr);
        } else {
            if (serial == is->seek_drop_serial.load() && is->landed_serial.load() != serial &&
                (packet->flags & AV_PKT_FLAG_KEY)) {
                // The first key frame after a seek: the decoder starts there. After the place,
                // the reader landed between key frames: seek again from further back.
                is->landed_serial = serial;
                const int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
                const double at = stamp != AV_NOPTS_VALUE ? stamp * av_q2d(is->video_st->time_base) : 0;
                const double until = is->seek_drop_until.load();
                if (at > until + 0.05 && until - is->start_seconds.load() > 0.01 && RetrySeekFurtherBack(is)) {
                    av_packet_unref(packet);
                    continue;
                }
            }
            const int sent = avcodec_send_packet(is->video_dec, packet);
            av_packet_unref(packet);
            if (sent < 0) continue;  // a packet that cannot be decoded is skipped
        }
        bool ended = false;
        while (!ended && avcodec_receive_frame(is->video_dec, frame) >= 0) {
            double pts = frame->best_effort_timestamp != AV_NOPTS_VALUE
                             ? frame->best_effort_timestamp * av_q2d(is->video_st->time_base)
                             : 0;
            if (pts != 0)
                is->video_clock = pts;
            else
                pts = is->video_clock;
            const AVRational rate = av_guess_frame_rate(is->ic, is->video_st, frame);
            double delay = rate.num && rate.den ? av_q2d(av_inv_q(rate)) : 0.04;
            delay += frame->repeat_pict * delay * 0.5;
            is->video_clock += delay;
            const bool beforePlace = serial == is->seek_drop_serial.load() &&
                                     pts + delay <= is->seek_drop_until.load() + kTimeTolerance;
            // While a seek waits, what is decoded belongs to the place being left.
            const bool current = serial == is->serial.load() && !is->seek_req.load();
            if (beforePlace) {
                av_frame_unref(lastBefore);
                av_frame_move_ref(lastBefore, frame);
                lastBeforePts = pts;
            } else if (current) {
                if (queue_picture(is, frame, pts, delay, serial) < 0)
                    ended = true;
                else
                    queuedSinceFlush = true;
            }
            av_frame_unref(frame);
        }
        if (atEnd) {
            const bool current = serial == is->serial.load() && !is->seek_req.load();
            if (!ended && !queuedSinceFlush && current && lastBefore->data[0]) {
                // It lasts to the file's end.
                const double fileEnd = is->start_seconds.load() + is->duration.load() / 1000000.0;
                if (queue_picture(is, lastBefore, lastBeforePts, std::max(fileEnd - lastBeforePts, 0.0), serial) < 0)
                    ended = true;
                queuedSinceFlush = true;
            }
            av_frame_unref(lastBefore);
            // Ready for the packets of a later seek.
            avcodec_flush_buffers(is->video_dec);
        }
        if (ended) break;
    }
    av_frame_free(&lastBefore);
    av_packet_free(&packet);
    av_frame_free(&frame);
    return 0;
}

/// The rectangle of the surface the picture is shown in: as tall as the surface, as wide as its
/// shape makes it, centred. The width is a multiple of 8: the scaler writes 24-bit rows in groups
/// of 8 pixels, and a narrower last group would spill past the rectangle (past the surface's end
/// on its last row when the picture fills the width).
void display_rectangle(const VideoState* is, const AVFrame& frame, SDL_Rect& rect) {
    const AVRational sample =
        frame.sample_aspect_ratio.num ? frame.sample_aspect_ratio : is->video_st->codecpar->sample_aspect_ratio;
    double aspect = sample.num ? av_q2d(sample) * frame.width / frame.height : 0;
    if (aspect <= 0) aspect = double(frame.width) / frame.height;
    int h = is->height;
    int w = static_cast<int>(std::lrint(h * aspect)) & ~7;
    if (w > is->width) {
        w = is->width & ~7;
        h = static_cast<int>(std::lrint(w / aspect)) & ~1;
    }
    rect.x = (is->width - w) / 2;
    rect.y = (is->height - h) / 2;
    rect.w = std::max(w, 1);
    rect.h = std::max(h, 1);
}

void display_picture(VideoState* is, const AVFrame& frame) {
    if (!screen) return;
    SDL_Rect rect;
    display_rectangle(is, frame, rect);
    if (rect.w < 8) return;  // no room for a picture
    is->sws = sws_getCachedContext(is->sws, frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), rect.w,
                                   rect.h, AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!is->sws) return;
    std::lock_guard<std::mutex> lock(g_surfaceLock);
    uint8_t* pixels = static_cast<uint8_t*>(screen->pixels) + rect.y * screen->pitch + rect.x * 3;
    uint8_t* planes[4] = {pixels, nullptr, nullptr, nullptr};
    int pitches[4] = {screen->pitch, 0, 0, 0};
    sws_scale(is->sws, frame.data, frame.linesize, 0, frame.height, planes, pitches);
}

/// Puts a picture on the surface and keeps it as the snapshot's source, so that a snapshot
/// saves what is seen rather than the picture decoded next.
void show_picture(VideoState* is, const AVFrame& frame) {
    {
        std::lock_guard<std::mutex> snapshot(current_picture.lock);
        if (!current_picture.frame) current_picture.frame = av_frame_alloc();
        if (current_picture.frame) {
            av_frame_unref(current_picture.frame);
            av_frame_ref(current_picture.frame, &frame);
        }
    }
    display_picture(is, frame);
}

/// While paused, the picture on screen stays until playing resumes, except after a seek: then
/// the picture at the new place is shown and the clocks stand there. The place sought lies
/// within that picture's time (pictures before it were dropped), so the position reads the
/// place itself: the step that asked for a whole second reads that second.
void show_paused_picture(VideoState* is) {
    // Until the reader has sought, the picture waiting is one of the old place.
    if (!is->show_paused.load() || is->seek_req.load() || is->video_stream.load() < 0) return;
    std::lock_guard<std::mutex> lock(is->pictq_mutex);
    if (is->pictq_size == 0) return;
    if (is->pictq.serial == is->serial.load()) {
        const double pts = is->pictq.pts, place = is->seek_drop_until.load();
        const bool covers = is->pictq.serial == is->seek_drop_serial.load() && pts <= place + kTimeTolerance &&
                            place <= pts + is->pictq.duration + kTimeTolerance;
        is->video_current.value = covers ? place : pts;
        is->video_current.at = is->paused_at.load();
        is->frame_last_pts = pts;
        show_picture(is, *is->pictq.frame);
        is->show_paused = 0;
    }
    is->pictq_size = 0;
    is->pictq_cond.notify_all();
}

void video_refresh(VideoState* is) {
    if (is->paused.load()) {
        show_paused_picture(is);
        schedule_refresh(10);
        return;
    }
    if (is->video_stream.load() >= 0) {
        std::unique_lock<std::mutex> lock(is->pictq_mutex);
        if (is->pictq_size == 0) {
            lock.unlock();
            schedule_refresh(10);
            return;
        }
        if (is->pictq.serial != is->serial.load()) {  // from before a seek
            is->pictq_size = 0;
            is->pictq_cond.notify_all();
            lock.unlock();
            schedule_refresh(1);
            return;
        }
        const double pts = is->pictq.pts;
        is->video_current.value = pts;
        is->video_current.at = av_gettime_relative();
        double delay = pts - is->frame_last_pts;
        if (delay <= 0 || delay >= 1.0) delay = is->frame_last_delay;
        is->frame_last_delay = delay;
        is->frame_last_pts = pts;
        if ((is->av_sync_type == AV_SYNC_AUDIO_MASTER && is->audio_stream.load() >= 0) ||
            is->av_sync_type == AV_SYNC_EXTERNAL_CLOCK) {
            const double diff = pts - get_master_clock(is);
            const double threshold = std::max(delay, 0.01);
            if (std::fabs(diff) < kNoSyncThreshold) {
                if (diff <= -threshold)
                    delay = 0;
                else if (diff >= threshold)
                    delay *= 2;
            }
        }
        is->frame_timer += delay;
        // A timer far behind (the first picture after a seek, a stall) starts again from now.
        if (Now() - is->frame_timer > 1.0) is->frame_timer = Now();
        const double actual = std::max(is->frame_timer - Now(), 0.010);
        schedule_refresh(static_cast<int>(actual * 1000 + 0.5));
        show_picture(is, *is->pictq.frame);
        is->pictq_size = 0;
        is->pictq_cond.notify_all();
    } else if (is->audio_stream.load() >= 0) {
        schedule_refresh(40);
    } else {
        schedule_refresh(100);
    }
}

// ---- sound ------------------------------------------------------------------------------------

/// Decodes the next stretch of sound into `audio_buf`; its size in bytes, or -1 when there is
/// none to play now (paused, nothing read yet, the end).
int audio_decode_frame(VideoState* is) {
    for (;;) {
        if (!is->audio_need_packet) {
            const int received = avcodec_receive_frame(is->audio_dec, is->audio_frame);
            if (received >= 0) {
                AVFrame* frame = is->audio_frame;
                const int outRate = is->audio_spec.freq, outChannels = is->audio_spec.channels;
                const int most = swr_get_out_samples(is->swr, frame->nb_samples) + 16;
                is->audio_buf.resize(size_t(most) * outChannels * 2);
                uint8_t* out = is->audio_buf.data();
                const int got = swr_convert(is->swr, &out, most, const_cast<const uint8_t**>(frame->extended_data),
                                            frame->nb_samples);
                if (frame->best_effort_timestamp != AV_NOPTS_VALUE)
                    is->audio_clock = frame->best_effort_timestamp * av_q2d(is->audio_st->time_base) +
                                      double(frame->nb_samples) / frame->sample_rate;
                else
                    is->audio_clock += double(frame->nb_samples) / std::max(frame->sample_rate, 1);
                av_frame_unref(frame);
                if (got <= 0) continue;
                is->audio_buf.resize(size_t(got) * outChannels * 2);
                if (is->audio_serial == is->seek_drop_serial.load()) {
                    // Sound before the place sought is not played; a frame across it is cut there.
                    const double begins = is->audio_clock - double(got) / outRate;
                    const double until = is->seek_drop_until.load();
                    if (begins < until) {
                        const size_t cut =
                            std::min<size_t>(size_t(got), size_t(std::lrint((until - begins) * outRate)));
                        is->audio_buf.erase(is->audio_buf.begin(),
                                            is->audio_buf.begin() + std::ptrdiff_t(cut * outChannels * 2));
                        if (is->audio_buf.empty()) continue;
                    }
                }
                return static_cast<int>(is->audio_buf.size());
            }
            if (received != AVERROR(EAGAIN)) {
                if (received == AVERROR_EOF) avcodec_flush_buffers(is->audio_dec);
            }
            is->audio_need_packet = true;
        }
        if (is->paused.load() || is->audioq.Aborted()) return -1;
        AVPacket* packet = av_packet_alloc();
        const int got = packet ? is->audioq.Get(packet, false, &is->audio_serial) : 0;
        if (got == PacketQueue::kFlushed) {
            avcodec_flush_buffers(is->audio_dec);
            is->audio_diff_avg_count = 0;
            is->audio_diff_cum = 0;
            av_packet_free(&packet);
            continue;
        }
        if (got <= 0) {
            av_packet_free(&packet);
            return -1;
        }
        avcodec_send_packet(is->audio_dec, packet);  // a damaged packet is dropped
        av_packet_free(&packet);
        is->audio_need_packet = false;
    }
}

/// Sound follows the master clock when it is not the master: a few samples dropped or repeated.
int synchronize_audio(VideoState* is, int size, double clockNow) {
    const bool follows = (is->av_sync_type == AV_SYNC_VIDEO_MASTER && is->video_stream.load() >= 0) ||
                         is->av_sync_type == AV_SYNC_EXTERNAL_CLOCK;
    if (!follows) return size;
    const int frameBytes = 2 * is->audio_spec.channels;
    const double diff = clockNow - get_master_clock(is);
    if (std::isnan(diff) || std::fabs(diff) >= kNoSyncThreshold) {
        is->audio_diff_avg_count = 0;
        is->audio_diff_cum = 0;
        return size;
    }
    is->audio_diff_cum = diff + is->audio_diff_avg_coef * is->audio_diff_cum;
    if (is->audio_diff_avg_count < kAudioDiffAverageCount) {
        ++is->audio_diff_avg_count;
        return size;
    }
    const double average = is->audio_diff_cum * (1.0 - is->audio_diff_avg_coef);
    if (std::fabs(average) < is->audio_diff_threshold) return size;
    int wanted = size + static_cast<int>(diff * is->audio_spec.freq) * frameBytes;
    const int least = size / frameBytes * (100 - kSampleCorrectionPercent) / 100 * frameBytes;
    const int most = size / frameBytes * (100 + kSampleCorrectionPercent) / 100 * frameBytes;
    return std::clamp(wanted, least, most);
}

void sdl_audio_callback(void* opaque, Uint8* stream, int length) {
    auto* is = static_cast<VideoState*>(opaque);
    const int64_t callbackTime = av_gettime_relative();
    while (length > 0) {
        if (is->audio_buf_index >= is->audio_buf.size()) {
            const int decoded = audio_decode_frame(is);
            if (decoded < 0) {
                is->audio_buf.assign(1024, 0);  // silence
            } else {
                // Where what was just decoded begins, heard after what is still queued.
                const double start = is->audio_clock - double(decoded) / is->audio_bytes_per_second;
                const int wanted = synchronize_audio(is, decoded, start);
                const int frameBytes = 2 * is->audio_spec.channels;
                if (wanted < decoded) {
                    is->audio_buf.resize(size_t(wanted));
                } else if (wanted > decoded && decoded >= frameBytes) {
                    std::vector<uint8_t> last(is->audio_buf.end() - frameBytes, is->audio_buf.end());
                    while (int(is->audio_buf.size()) + frameBytes <= wanted)
                        is->audio_buf.insert(is->audio_buf.end(), last.begin(), last.end());
                }
            }
            is->audio_buf_index = 0;
        }
        const int here = std::min<int>(length, int(is->audio_buf.size() - is->audio_buf_index));
        if (bVolume)
            std::memcpy(stream, is->audio_buf.data() + is->audio_buf_index, size_t(here));
        else
            std::memset(stream, 0, size_t(here));
        length -= here;
        stream += here;
        is->audio_buf_index += size_t(here);
    }
    // What is heard at the callback's time: the end of the decoded sound, less what waits in
    // the buffer and in the device (the block just filled, and the one before it).
    const double queued =
        double(2 * is->audio_hw_buf_size + (is->audio_buf.size() - is->audio_buf_index)) / is->audio_bytes_per_second;
    if (!is->paused.load()) {
        is->audio_clock_shared.value = is->audio_clock - queued;
        is->audio_clock_shared.at = callbackTime;
    }
}

// ---- components -------------------------------------------------------------------------------

AVCodecContext* open_decoder(AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context || avcodec_parameters_to_context(context, stream->codecpar) < 0) {
        avcodec_free_context(&context);
        return nullptr;
    }
    context->pkt_timebase = stream->time_base;
    context->thread_count = thread_count;
    context->workaround_bugs = 1;
    if (avcodec_open2(context, codec, nullptr) < 0) avcodec_free_context(&context);
    return context;
}

int stream_component_open(VideoState* is, int index) {
    if (index < 0 || index >= int(is->ic->nb_streams)) return -1;
    AVStream* stream = is->ic->streams[index];
    AVCodecContext* decoder = open_decoder(stream);
    if (!decoder) return -1;
    if (decoder->codec_type == AVMEDIA_TYPE_AUDIO) {
        if (!g_audioReady) {
            avcodec_free_context(&decoder);
            return -1;
        }
        SDL_AudioSpec wanted{}, obtained{};
        wanted.freq = decoder->sample_rate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = static_cast<Uint8>(std::clamp(decoder->ch_layout.nb_channels, 1, 2));
        wanted.samples = kAudioBufferSamples;
        wanted.callback = sdl_audio_callback;
        wanted.userdata = is;
        is->audio_dev = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained,
                                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
        if (!is->audio_dev || obtained.format != AUDIO_S16SYS || obtained.channels < 1 || obtained.channels > 2) {
            std::fprintf(stderr, "SDL_OpenAudio: %s\n", SDL_GetError());
            if (is->audio_dev) SDL_CloseAudioDevice(is->audio_dev);
            is->audio_dev = 0;
            avcodec_free_context(&decoder);
            return -1;
        }
        is->audio_spec = obtained;
        AVChannelLayout out{}, in{};
        av_channel_layout_default(&out, obtained.channels);
        if (av_channel_layout_copy(&in, &decoder->ch_layout) < 0 || in.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&in, decoder->ch_layout.nb_channels);
        const bool made = swr_alloc_set_opts2(&is->swr, &out, AV_SAMPLE_FMT_S16, obtained.freq, &in,
                                              decoder->sample_fmt, decoder->sample_rate, 0, nullptr) >= 0 &&
                          swr_init(is->swr) >= 0;
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
        is->audio_frame = av_frame_alloc();
        if (!made || !is->audio_frame) {
            SDL_CloseAudioDevice(is->audio_dev);
            is->audio_dev = 0;
            swr_free(&is->swr);
            av_frame_free(&is->audio_frame);
            avcodec_free_context(&decoder);
            return -1;
        }
        is->audio_hw_buf_size = static_cast<int>(obtained.size);
        is->audio_bytes_per_second = obtained.freq * obtained.channels * 2;
        is->audio_dec = decoder;
        is->audio_st = stream;
        is->audio_buf.clear();
        is->audio_buf_index = 0;
        is->audio_diff_avg_coef = std::exp(std::log(0.01) / kAudioDiffAverageCount);
        is->audio_diff_avg_count = 0;
        // Differences within one device buffer are not corrected: the clock is that coarse.
        is->audio_diff_threshold = double(obtained.samples) / obtained.freq;
        is->audioq.Start();
        is->audio_stream = index;
        SDL_PauseAudioDevice(is->audio_dev, 0);
        return 0;
    }
    if (decoder->codec_type == AVMEDIA_TYPE_VIDEO) {
        is->video_dec = decoder;
        is->video_st = stream;
        is->frame_last_delay = 0.04;
        is->frame_timer = Now();
        // The picture clock starts with the first picture shown.
        is->video_current.at = 0;
        is->videoq.Start();
        is->video_stream = index;
        is->video_tid = SDL_CreateThread(video_thread, "video", is);
        if (!is->video_tid) {
            is->video_stream = -1;
            avcodec_free_context(&is->video_dec);
            return -1;
        }
        return 0;
    }
    avcodec_free_context(&decoder);
    return -1;
}

void stream_component_close(VideoState* is, int index) {
    if (index < 0) return;
    if (index == is->video_stream.load()) {
        is->videoq.Abort();
        {
            std::lock_guard<std::mutex> lock(is->pictq_mutex);
            is->pictq_cond.notify_all();
        }
        SDL_WaitThread(is->video_tid, nullptr);
        is->video_tid = nullptr;
        is->videoq.Flush();
        avcodec_free_context(&is->video_dec);
        is->video_st = nullptr;
        is->video_stream = -1;
    } else if (index == is->audio_stream.load()) {
        is->audioq.Abort();
        if (is->audio_dev) SDL_CloseAudioDevice(is->audio_dev);  // waits for the callback to end
        is->audio_dev = 0;
        is->audioq.Flush();
        swr_free(&is->swr);
        av_frame_free(&is->audio_frame);
        avcodec_free_context(&is->audio_dec);
        is->audio_st = nullptr;
        is->audio_stream = -1;
    }
}

// ---- reading ----------------------------------------------------------------------------------

bool open_input(VideoState* is) {
    const std::string& path = is->filename;
    if (IsDvdInformationFile(path)) {
        std::string error;
        IfoParameters parameters = DvdParameters();
        if (!OpenIfoTitle(path, parameters, &is->ic, error)) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
            return false;
        }
        is->dvd = true;
        return true;
    }
    is->ic = avformat_alloc_context();
    if (!is->ic) return false;
    is->ic->interrupt_callback.callback = decode_interrupt_cb;
    is->ic->interrupt_callback.opaque = is;
    std::string refused;
    if (vemto::OpenLocalInput(&is->ic, path, refused) < 0) return false;  // the context is freed
    if (avformat_find_stream_info(is->ic, nullptr) < 0) {
        std::fprintf(stderr, "%s: could not find codec parameters\n", path.c_str());
        avformat_close_input(&is->ic);
        return false;
    }
    return true;
}

void close_input(VideoState* is) {
    if (is->dvd)
        CloseIfoTitle(&is->ic);
    else
        avformat_close_input(&is->ic);
}

int read_packet(VideoState* is, AVPacket* packet) {
    if (!is->dvd) return av_read_frame(is->ic, packet);
    const int result = ifo_read_packet(is->ic, packet);
    return result >= 0 ? 0 : AVERROR_EOF;
}

bool seek_input(VideoState* is, int64_t target) {
    if (is->dvd) return ifo_read_seek(is->ic, -1, target) == 0;
    const int64_t start = is->ic->start_time != AV_NOPTS_VALUE ? is->ic->start_time : 0;
    return avformat_seek_file(is->ic, -1, INT64_MIN, target + start, target + start, 0) >= 0;
}

int decode_thread(void* arg) {
    auto* is = static_cast<VideoState*>(arg);
    const int generation = g_generation.load();
    bool failed = false;
    AVPacket* packet = av_packet_alloc();
    if (!packet || !open_input(is)) {
        failed = true;
    } else {
        // The DVD title reader's context has no format for libavformat to describe.
        if (show_status && !is->dvd) av_dump_format(is->ic, 0, is->filename.c_str(), 0);
        is->duration = is->ic->duration > 0 ? is->ic->duration : 0;
        if (!is->dvd && is->ic->start_time != AV_NOPTS_VALUE) is->start_seconds = is->ic->start_time / 1000000.0;
        int videoIndex = -1, audioIndex = -1;
        for (unsigned index = 0; index < is->ic->nb_streams; ++index) {
            const AVStream* stream = is->ic->streams[index];
            if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) continue;
            if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && videoIndex < 0) videoIndex = int(index);
            if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && audioIndex < 0) audioIndex = int(index);
        }
        if (audioIndex >= 0 && stream_component_open(is, audioIndex) < 0) stream_component_close(is, audioIndex);
        if (videoIndex >= 0) stream_component_open(is, videoIndex);
        if (is->audio_stream.load() < 0 && is->video_stream.load() < 0) {
            std::fprintf(stderr, "%s: could not open codecs\n", is->filename.c_str());
            failed = true;
        }
    }
    is->opened = true;
    while (!failed && !is->abort_request.load()) {
        const int paused = is->paused.load();
        if (paused != is->last_paused) {
            is->last_paused = paused;
            if (!is->dvd) paused ? av_read_pause(is->ic) : av_read_play(is->ic);
        }
        if (is->seek_req.load()) {
            const int64_t back = static_cast<int64_t>(is->seek_back.load() * 1000000.0);
            if (!seek_input(is, std::max<int64_t>(0, is->seek_pos.load() - back))) {
                std::fprintf(stderr, "%s: error while seeking\n", is->filename.c_str());
            } else {
                // The DVD reader lands on a cell's sector and times from there: no exact place.
                if (!is->dvd) {
                    is->seek_drop_until = is->start_seconds.load() + is->seek_pos.load() / 1000000.0;
                    is->seek_drop_serial = is->serial.load() + 1;
                }
                const int serial = ++is->serial;
                if (is->audio_stream.load() >= 0) is->audioq.FlushAndMark(serial);
                if (is->video_stream.load() >= 0) is->videoq.FlushAndMark(serial);
                is->eof = false;
            }
            is->seek_req = 0;
        }
        // The end reached after a seek without a key frame: the place lies after the last one
        // the reader passed, so it seeks again from further back.
        if (is->eof.load() && is->video_stream.load() >= 0 && is->seek_drop_serial.load() == is->serial.load() &&
            is->landed_serial.load() != is->serial.load() && is->videoq.Bytes() == 0 && RetrySeekFurtherBack(is))
            continue;
        if (is->audioq.Bytes() > kMaxAudioQueueBytes || is->videoq.Bytes() > kMaxVideoQueueBytes || is->eof.load()) {
            SDL_Delay(10);
            continue;
        }
        const int result = read_packet(is, packet);
        if (result < 0) {
            // The end (or an error): the last picture stays, position and length stay readable,
            // and a seek may start reading again.
            is->eof = true;
            if (is->video_stream.load() >= 0) is->videoq.PutEnd();
            continue;
        }
        if (packet->stream_index == is->audio_stream.load())
            is->audioq.Put(packet);
        else if (packet->stream_index == is->video_stream.load())
            is->videoq.Put(packet);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    stream_component_close(is, is->audio_stream.load());
    stream_component_close(is, is->video_stream.load());
    if (is->ic) close_input(is);
    if (failed) post_quit(generation);
    return 0;
}

VideoState* stream_open(const char* path) {
    auto* is = new VideoState;
    is->filename = std::string(path).substr(0, 1023);
    is->width = screen ? screen->w : 0;
    is->height = screen ? screen->h : 0;
    is->av_sync_type = av_sync_type;
    schedule_refresh(40);
    is->parse_tid = SDL_CreateThread(decode_thread, "demux", is);
    if (!is->parse_tid) {
        delete is;
        return nullptr;
    }
    return is;
}

void do_exit() {
    std::lock_guard<std::recursive_mutex> lock(g_engineLock);
    VideoState* is = cur_stream;
    if (!is) return;
    is->abort_request = 1;
    is->audioq.Abort();
    is->videoq.Abort();
    {
        std::lock_guard<std::mutex> pictures(is->pictq_mutex);
        is->pictq_cond.notify_all();
    }
    SDL_WaitThread(is->parse_tid, nullptr);
    av_frame_free(&is->pictq.frame);
    sws_freeContext(is->sws);
    cur_stream = nullptr;
    delete is;
    ++g_generation;  // events still on their way belong to nobody now
    if (show_status) std::fflush(stdout);
}

}  // namespace

SDL_Surface* avp_init(int width, int height) {
    exit_event_loop = 0;
    // SDL would turn SIGINT and SIGTERM into a quit event of the engine's loop, so that ending
    // the program by a signal would only stop the preview; the host keeps its own signals.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_EVENTS) < 0) {
        std::fprintf(stderr, "Could not initialize SDL - %s\n", SDL_GetError());
        return nullptr;
    }
    // Without a sound device the player still shows pictures.
    g_audioReady = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!g_audioReady) std::fprintf(stderr, "SDL_OpenAudio: %s\n", SDL_GetError());
    if (!g_refreshEvent) {
        const Uint32 first = SDL_RegisterEvents(2);
        if (first != Uint32(-1)) {
            g_refreshEvent = first;
            g_quitEvent = first + 1;
        }
    }
    std::lock_guard<std::mutex> lock(g_surfaceLock);
    if (screen) SDL_FreeSurface(screen);
    screen = SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 2), std::max(height, 2), 24, SDL_PIXELFORMAT_BGR24);
    if (screen) std::memset(screen->pixels, 0, size_t(screen->pitch) * screen->h);
    return screen;
}

int avp_open(const char* path) {
    if (!path || !screen || !g_refreshEvent) return 0;
    std::lock_guard<std::recursive_mutex> lock(g_engineLock);
    if (cur_stream) do_exit();
    input_filename = path;
    {
        std::lock_guard<std::mutex> snapshot(current_picture.lock);
        av_frame_free(&current_picture.frame);
    }
    cur_stream = stream_open(path);
    return cur_stream ? 1 : 0;
}

int avp_run(void (*callback)(void*), void* user) {
    {
        std::lock_guard<std::mutex> lock(g_loopMutex);
        g_loopRunning = true;
    }
    g_loopThread = SDL_ThreadID();
    int result = 1;
    while (!exit_event_loop.load()) {
        SDL_Event event;
        if (!SDL_WaitEventTimeout(&event, 100)) continue;
        if (event.type == SDL_QUIT) break;
        if (event.type == g_quitEvent && event.user.code == g_generation.load()) break;
        if (event.type != g_refreshEvent) continue;
        {
            std::lock_guard<std::recursive_mutex> lock(g_engineLock);
            if (!cur_stream || event.user.code != g_generation.load()) continue;
            video_refresh(cur_stream);
        }
        if (callback) callback(user);
    }
    g_loopThread = 0;
    {
        std::lock_guard<std::mutex> lock(g_loopMutex);
        g_loopRunning = false;
    }
    g_loopCond.notify_all();
    return result;
}

int avp_toggle_pause() {
    std::lock_guard<std::recursive_mutex> lock(g_engineLock);
    VideoState* is = cur_stream;
    if (!is) return 1;
    if (is->paused.load()) {
        // Time stood still while paused: the clocks and the frame timer move on by the pause.
        const int64_t pausedFor = av_gettime_relative() - is->paused_at.load();
        for (Clock* clock : {&is->video_current, &is->audio_clock_shared})
            if (clock->at.load()) clock->at = clock->at.load() + pausedFor;
        is->frame_timer += pausedFor / 1000000.0;
        is->paused = 0;
    } else {
        is->paused_at = av_gettime_relative();
        is->paused = 1;
    }
    return 1;
}

double avp_get_cur_pos() {
    std::lock_guard<std::recursive_mutex> lock(g_engineLock);
    VideoState* is = cur_stream;
    if (!is) return 0;
    const double position = get_master_clock(is);
    if (position < 0 && is->dvd) return ifo_get_cur_time() / 1000.0;
    // Before the first picture or sound the clock reads 0, which is before a late first stamp.
    return std::max(0.0, position - is->start_seconds.load());
}

void avp_set_cur_pos(double seconds) {
    std::lock_guard<std::recursive_mutex> lock(g_engineLock);
    VideoState* is = cur_stream;
    if (!is) return;
    is->seek_pos = static_cast<int64_t>(seconds * 1000000.0);
    is->seek_back = 0;
    if (is->paused.load()) is->show_paused = 1;
    is->seek_req = 1;
}

double avp_get_length() {
    std::lock_guard<std::recursive_mutex> lock(g_engineLock);
    VideoState* is = cur_stream;
    if (!is) return 0;
    return double(is->duration.load() / 1000000);
}

int avp_capture(const char* path) {
    std::lock_guard<std::mutex> lock(current_picture.lock);
    if (!current_picture.frame || !current_picture.frame->data[0]) return 0;
    return write_bitmap_file(path, *current_picture.frame);
}

unsigned char* avp_lock() {
    g_surfaceLock.lock();
    if (!screen) {
        g_surfaceLock.unlock();
        return nullptr;
    }
    return static_cast<unsigned char*>(screen->pixels);
}

void avp_unlock() { g_surfaceLock.unlock(); }

int avp_stop() {
    exit_event_loop = 1;
    do_exit();
    // Wait for the event loop to leave (it looks at the flag at least every 100 ms), unless this
    // is its own thread, so that what comes next may shut SDL down.
    if (g_loopThread.load() != SDL_ThreadID()) {
        std::unique_lock<std::mutex> lock(g_loopMutex);
        g_loopCond.wait_for(lock, std::chrono::seconds(2), [] { return !g_loopRunning; });
    }
    return 1;
}

int avp_deinit() {
    {
        std::lock_guard<std::mutex> lock(g_surfaceLock);
        if (screen) SDL_FreeSurface(screen);
        screen = nullptr;
    }
    {
        std::lock_guard<std::mutex> snapshot(current_picture.lock);
        av_frame_free(&current_picture.frame);
    }
    if (g_audioReady) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_audioReady = false;
    SDL_Quit();
    g_refreshEvent = g_quitEvent = 0;
    return 1;
}

IfoParameters& avp_dvd_parameters() { return DvdParameters(); }

bool avp_is_paused() {
    std::lock_guard<std::recursive_mutex> lock(g_engineLock);
    return cur_stream && cur_stream->paused.load();
}

bool avp_has_video() {
    std::lock_guard<std::recursive_mutex> lock(g_engineLock);
    return cur_stream && cur_stream->video_stream.load() >= 0;
}

bool avp_has_audio() {
    std::lock_guard<std::recursive_mutex> lock(g_engineLock);
    return cur_stream && cur_stream->audio_stream.load() >= 0;
}

bool avp_at_end() {
    std::lock_guard<std::recursive_mutex> lock(g_engineLock);
    return cur_stream && cur_stream->eof.load();
}

bool avp_get_clocks(double* picture, double* sound) {
    std::lock_guard<std::recursive_mutex> lock(g_engineLock);
    VideoState* is = cur_stream;
    if (!is) return false;
    if (picture)
        *picture = is->video_stream.load() >= 0 && is->video_current.at.load() ? is->video_current.value.load() : -1;
    if (sound) *sound = is->audio_stream.load() >= 0 && is->audio_clock_shared.at.load() ? get_audio_clock(is) : -1;
    return true;
}
