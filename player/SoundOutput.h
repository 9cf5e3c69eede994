#pragma once

#include "player/SoundSync.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <SDL_audio.h>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class Demuxer;
class PlaybackClock;
struct SwrContext;

/// The sound of one playback: decoded, resampled to 16-bit samples and kept on the picture's
/// clock in the audio device's callback, which also sets the sound's clock to what is heard.
class SoundOutput {
public:
    SoundOutput(Demuxer& demuxer, PlaybackClock& clock);
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    /// Opens the audio device for the stream at `index` with `decoder` (taken over; freed when
    /// this fails) and starts playing; false, with nothing left open, when the device or the
    /// resampler cannot be opened. Demux thread.
    bool Open(int index, AVCodecContext* decoder);
    /// Closes the device (waiting for the callback to end) and frees the decoder. Demux thread.
    void Close();
    bool IsOpen() const { return m_open.load(); }

private:
    static void Callback(void* output, Uint8* stream, int length);
    void Fill(Uint8* stream, int length);
    /// Decodes the next stretch of sound into m_buffer; its size in bytes, or -1 when there is
    /// none to play now (paused, nothing read yet, the end).
    int DecodeStretch();
    /// Fits the stretch of `decoded` bytes, `bytesBefore` bytes into the callback's buffer, to
    /// the size the sync asks for.
    void Synchronize(int decoded, int bytesBefore, double callbackTime);

    Demuxer& m_demuxer;
    PlaybackClock& m_clock;
    std::atomic<bool> m_open{false};
    // Set while opening; then the callback's alone until Close.
    AVStream* m_stream = nullptr;
    AVCodecContext* m_decoder = nullptr;
    SwrContext* m_resampler = nullptr;
    SDL_AudioDeviceID m_device = 0;
    int m_rate = 0;
    int m_frameBytes = 0;  ///< 16-bit samples of every channel
    std::unique_ptr<SoundSync> m_sync;
    AVFrame* m_frame = nullptr;
    std::vector<uint8_t> m_buffer;  ///< the stretch being played
    size_t m_played = 0;            ///< bytes of m_buffer already given to the device
    bool m_needPacket = true;
    int m_serial = 0;         ///< of the packets being decoded
    double m_decodedEnd = 0;  ///< the end of the sound decoded, media seconds
};
