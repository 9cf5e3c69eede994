#pragma once

#include "process/ZemRedir.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace qmtest {

/// Runs the real converter through the application's process layer and keeps what the protocol
/// made of its output.
class ConversionRun : public ZemRedir {
public:
    ~ConversionRun() override { TerminateChildProcess(); }

    /// The converter in the build's bundle.
    static std::string ConverterPath();

    /// Starts converter + `arguments` (as the application writes them) and waits for the end,
    /// at most `timeoutSeconds`; false when it did not end in time (it is then killed).
    bool Run(const std::string& arguments, int timeoutSeconds = 120);
    /// Starts without waiting.
    void Start(const std::string& arguments);
    bool WaitForEnd(int timeoutSeconds);

    void OnChildStdOutWrite(const std::string& text) override;
    /// Every converted time the protocol saw, in order.
    std::vector<double> Times() const;
    /// The error and warning lines, joined for messages.
    std::string ErrorText() const;

private:
    mutable std::mutex m_lock;
    std::vector<double> m_times;  // guarded by m_lock: reader thread and test thread
};

/// What a finished output holds, read with the media libraries.
struct OutputFacts {
    bool opened = false;
    std::string container;  ///< the demuxer's name list, e.g. "mov,mp4,m4a,3gp,3g2,mj2"
    std::string videoCodec, audioCodec;
    int width = 0, height = 0;
    int sampleAspectNum = 0, sampleAspectDen = 0;
    double frameRate = 0;
    int sampleRate = 0, channels = 0;
    double duration = 0;
    std::string title;
};
OutputFacts ReadOutput(const std::string& path);

/// Makes a test clip with the ffmpeg program (used only to make test media). False when the
/// program is missing or fails.
bool MakeClip(const std::string& path, const std::string& ffmpegArguments);

}  // namespace qmtest

namespace qmtest {

/// The first picture at or after `seconds` of a file, shrunk to a 32x18 grey image (or the size
/// given); empty when there is none. Enough to tell pictures of a test pattern apart.
std::vector<uint8_t> GreyPictureAt(const std::string& path, double seconds, int width = 32, int height = 18);

/// Mean absolute difference of two grey images of the same size.
double Difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

}  // namespace qmtest
