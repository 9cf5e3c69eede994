#include "vemto/Transcoder.h"

#include "vemto/AudioStage.h"
#include "vemto/CommandLine.h"
#include "vemto/InputFile.h"
#include "vemto/OutputFile.h"
#include "vemto/Pipeline.h"
#include "vemto/Protocol.h"
#include "vemto/Settings.h"
#include "vemto/VideoStage.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <memory>
#include <mutex>
#include <sys/resource.h>
#include <thread>

extern "C" {
#include <libavutil/log.h>
}

namespace vemto {

namespace {

std::atomic<int> g_stopSignal{0};

void OnStopSignal(int signal) { g_stopSignal = signal; }

std::atomic<int> g_libraryLogLevel{AV_LOG_ERROR};

/// The libraries' own messages: problems worth a user's attention become warnings.
void LibraryLog(void* object, int level, const char* format, va_list arguments) {
    if (level > g_libraryLogLevel) return;
    char line[1024];
    int prefix = 1;
    av_log_format_line2(object, level, format, arguments, line, sizeof line, &prefix);
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    // "[h264 @ 0x55d0c] message" reads better as "h264: message".
    if (!text.empty() && text[0] == '[') {
        const size_t at = text.find(" @ ");
        const size_t close = text.find("] ");
        if (at != std::string::npos && close != std::string::npos && at < close)
            text = text.substr(1, at - 1) + ": " + text.substr(close + 2);
    }
    if (!text.empty()) Protocol::Warning(text);
}

std::string StatusLine(double done, double total, double speed, int64_t bytes) {
    char text[200];
    const double megabytes = bytes / (1024.0 * 1024.0);
    if (total > 0)
        std::snprintf(text, sizeof text, "Converting: %.1f s of %.1f s, %.1fx real time, %.1f MB", done, total, speed, megabytes);
    else
        std::snprintf(text, sizeof text, "Converting: %.1f s, %.1fx real time, %.1f MB", done, speed, megabytes);
    return text;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

}  // namespace

int RunConversion(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments)
        if (argument == "-@") Protocol::Enable(true);
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    av_log_set_callback(LibraryLog);

    CommandLine command;
    std::string error;
    if (!CommandLine::Parse(arguments, command, error)) {
        Protocol::Error(error);
        return kExitBadCommand;
    }
    if (command.Has("v")) {
        const int verbosity = std::atoi(command.Get("v").c_str());
        g_libraryLogLevel = verbosity <= 0 ? AV_LOG_FATAL : verbosity == 1 ? AV_LOG_ERROR : AV_LOG_WARNING;
    }

    InputFile input;
    if (!input.Open(command.input, !command.Has("vn"), !command.Has("an"), error)) {
        Protocol::Error(error);
        return kExitFailed;
    }
    Settings settings;
    if (!BuildSettings(command, input.VideoFrameRate(), settings, error)) {
        Protocol::Error(error);
        return kExitBadCommand;
    }

    // The streams to convert: the first picture and the first sound, where the output takes them.
    const bool formatTakesVideo = settings.video.encoder || settings.format->video_codec != AV_CODEC_ID_NONE;
    const bool formatTakesAudio = settings.audio.encoder || settings.format->audio_codec != AV_CODEC_ID_NONE;
    const bool convertVideo = settings.video.enabled && input.VideoStream() >= 0 && formatTakesVideo;
    const bool convertAudio = settings.audio.enabled && input.AudioStream() >= 0 && formatTakesAudio;
    if (!convertVideo && !convertAudio) {
        Protocol::Error(input.VideoStream() < 0 && input.AudioStream() < 0
                            ? "the input has no picture or sound to convert"
                            : "nothing to convert: the output takes none of the input's streams");
        return kExitFailed;
    }
    if (settings.start > 0) input.SeekTo(input.StartTime() + settings.start);

    Pipeline pipeline;
    OutputFile output;
    if (!output.Prepare(settings, error)) {
        Protocol::Error(error);
        return kExitFailed;
    }
    pipeline.OnAbort([&output] { output.Abort(); });
    std::unique_ptr<VideoStage> video;
    std::unique_ptr<AudioStage> audio;
    if (convertVideo) {
        video = std::make_unique<VideoStage>(settings, input, output, pipeline);
        if (!video->Prepare(error)) {
            output.Discard();
            Protocol::Error(error);
            return kExitFailed;
        }
    }
    if (convertAudio) {
        audio = std::make_unique<AudioStage>(settings, input, output, pipeline);
        if (!audio->Prepare(error)) {
            output.Discard();
            Protocol::Error(error);
            return kExitFailed;
        }
    }

    // What the whole conversion covers, so that the last time line is exactly the whole.
    const double available = input.Duration() > 0 ? input.Duration() - settings.start : 0;
    double total = settings.duration > 0 ? settings.duration : available;
    if (settings.duration > 0 && available > 0 && available < total) total = available;
    if (total < 0) total = 0;

    const auto wallStart = std::chrono::steady_clock::now();
    const double stopAt = settings.duration > 0 ? input.StartTime() + settings.start + settings.duration : -1;
    std::thread demuxer(&InputFile::Demux, &input, video ? &video->Packets() : nullptr, audio ? &audio->Packets() : nullptr,
                        stopAt, settings.realTime, std::cref(pipeline.AbortFlag()));
    if (video) video->Start();
    if (audio) audio->Start();

    std::mutex doneLock;
    std::condition_variable doneSignal;
    bool muxed = false;
    std::thread muxer([&] {
        output.Run();
        if (output.Failed()) pipeline.Fail(output.ErrorMessage());
        std::lock_guard<std::mutex> lock(doneLock);
        muxed = true;
        doneSignal.notify_all();
    });

    // Progress, at least twice a second, while the stages work.
    double lastReported = -1;
    auto lastStatus = wallStart;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(doneLock);
            if (doneSignal.wait_for(lock, std::chrono::milliseconds(250), [&] { return muxed; })) break;
        }
        if (g_stopSignal) pipeline.Fail("the conversion was interrupted");
        double done = output.Progress();
        if (total > 0 && done > total) done = total;
        if (done != lastReported) {
            Protocol::Time(done);
            lastReported = done;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now - lastStatus >= std::chrono::seconds(1)) {
            const double elapsed = std::chrono::duration<double>(now - wallStart).count();
            Protocol::Status(StatusLine(done, total, elapsed > 0 ? done / elapsed : 0, output.BytesWritten()));
            lastStatus = now;
        }
    }
    muxer.join();
    if (!pipeline.Failed() && g_stopSignal) pipeline.Fail("the conversion was interrupted");
    if (pipeline.Failed()) {
        // Wake and collect every stage before the output goes.
        pipeline.Fail("stopped");
    }
    if (video) video->Join();
    if (audio) audio->Join();
    demuxer.join();
    Protocol::FlushSuppressed();

    if (pipeline.Failed()) {
        output.Discard();
        Protocol::Error(pipeline.ErrorMessage());
        return g_stopSignal ? kExitInterrupted : kExitFailed;
    }
    Protocol::Time(total > 0 ? total : output.Progress());
    if (settings.benchmark) {
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        char text[128];
        std::snprintf(text, sizeof text, "Finished in %.2f s (processor time %.2f s)", elapsed, CpuSeconds());
        Protocol::Status(text);
    }
    return kExitSuccess;
}

}  // namespace vemto
