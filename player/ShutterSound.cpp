/*
 * Decodes a sound file once into memory as interleaved 16-bit stereo at kSampleRate, then plays
 * the whole buffer through a newly opened SDL audio device. Load must succeed before Play does
 * anything. Play closes any device it opened before, so calling it again restarts the sound from
 * the beginning.
 */
#include "player/ShutterSound.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <SDL.h>

ShutterSound::~ShutterSound() { Close(); }

bool ShutterSound::Load(const std::string& path) {
    m_samples.clear();
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return false;
    const AVCodec* codec = nullptr;
    // When stream info or an audio stream cannot be found, the index is -1 and no decoder is made,
    // so nothing is decoded and Load returns false.
    const int index = avformat_find_stream_info(format, nullptr) >= 0
                          ? av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0)
                          : -1;
    AVCodecContext* decoder = index >= 0 ? avcodec_alloc_context3(codec) : nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    if (decoder && packet && frame && avcodec_parameters_to_context(decoder, format->streams[index]->codecpar) >= 0 &&
        avcodec_open2(decoder, codec, nullptr) >= 0) {
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, kSampleRate, &decoder->ch_layout,
                                decoder->sample_fmt, decoder->sample_rate, 0, nullptr) >= 0 &&
            swr_init(resampler) >= 0) {
            // For each ready frame, the buffer grows by the resampler's upper bound times two
            // channels, then shrinks to the count actually converted.
            auto drain = [&] {
                while (avcodec_receive_frame(decoder, frame) >= 0) {
                    const int most = swr_get_out_samples(resampler, frame->nb_samples);
                    const size_t had = m_samples.size();
                    m_samples.resize(had + size_t(most) * 2);
                    uint8_t* out = reinterpret_cast<uint8_t*>(m_samples.data() + had);
                    const int got = swr_convert(resampler, &out, most,
                                                const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
                    m_samples.resize(had + size_t(got > 0 ? got : 0) * 2);
                    av_frame_unref(frame);
                }
            };
            while (av_read_frame(format, packet) >= 0) {
                if (packet->stream_index == index && avcodec_send_packet(decoder, packet) >= 0) drain();
                av_packet_unref(packet);
            }
            // An empty packet flushes the decoder, so the frames it still holds are drained too.
            avcodec_send_packet(decoder, nullptr);
            drain();
        }
    }
    swr_free(&resampler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    // Every failure path above reaches this cleanup. The result is true only when at least one
    // sample was decoded.
    return !m_samples.empty();
}

bool ShutterSound::Play() {
    Close();
    // SDL's audio must already have been started elsewhere; Play never starts it.
    if (m_samples.empty() || !SDL_WasInit(SDL_INIT_AUDIO)) return false;
    SDL_AudioSpec wanted{};
    wanted.freq = kSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 2048;
    m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (!m_device) return false;
    // The whole sound is queued at once; the device starts paused until the next call.
    SDL_QueueAudio(m_device, m_samples.data(), static_cast<Uint32>(m_samples.size() * sizeof(int16_t)));
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

void ShutterSound::Close() {
    // The device is closed only while SDL's audio is still started. m_device is reset either way,
    // so repeated calls do nothing.
    if (m_device && SDL_WasInit(SDL_INIT_AUDIO)) SDL_CloseAudioDevice(m_device);
    m_device = 0;
}
