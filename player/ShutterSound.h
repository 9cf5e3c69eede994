#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// A short sound (the camera shutter) decoded once with the FFmpeg libraries and played through
/// SDL's audio device, which the player engine has started. The device stays open until the
/// next play or Close.
class ShutterSound {
public:
    ~ShutterSound();
    /// Decodes the file at `path` (any format the libraries read) to 16-bit stereo; false when
    /// it cannot.
    bool Load(const std::string& path);
    bool IsLoaded() const { return !m_samples.empty(); }
    /// Starts playing and returns at once; false when no sound device can be opened.
    bool Play();
    /// Closes the device (before SDL shuts down).
    void Close();

    static constexpr int kSampleRate = 44100;

private:
    std::vector<int16_t> m_samples;  // interleaved stereo at kSampleRate
    uint32_t m_device = 0;
};
