#include "vemto/Transcoder.h"

#include "base/TimeUnits.h"
#include "vemto/CommandLine.h"
#include "vemto/InputFile.h"
#include "vemto/OptionRegistry.h"
#include "vemto/OutputFile.h"
#include "vemto/ParentWatch.h"
#include "vemto/Pipeline.h"
#include "vemto/Protocol.h"
#include "vemto/Settings.h"
#include "vemto/StopLimits.h"
#include "vemto/StreamStage.h"
#include "vemto/SubtitleBurner.h"
#include "vemto/TextTrack.h"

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

/// The number of stop signals (SIGINT, SIGTERM) received. The first one finishes the output with
/// what has been converted; a second one abandons it.
std::atomic<int> g_stopSignals{0};

void OnStopSignal(int) { g_stopSignals.fetch_add(1); }

/// How often the main loop looks at the stop signals and the progress: a stop is acted on
/// within this time.
constexpr auto kWatchPeriod = std::chrono::milliseconds(50);
/// Time lines are written at most this often (and always once at the end).
constexpr auto kTimePeriod = std::chrono::milliseconds(100);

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

/// The status bar's line while converting, in symbols any language reads: "12.0 s / 60.0 s ·
/// 3.9× · 5.2 MB" (done, whole, speed against real time, output so far).
std::string StatusLine(double done, double total, double speed, int64_t bytes) {
    char text[200];
    const double megabytes = bytes / (1024.0 * 1024.0);
    if (total > 0)
        std::snprintf(text, sizeof text, "%.1f s / %.1f s \xC2\xB7 %.1f\xC3\x97 \xC2\xB7 %.1f MB", done, total, speed,
                      megabytes);
    else
        std::snprintf(text, sizeof text, "%.1f s \xC2\xB7 %.1f\xC3\x97 \xC2\xB7 %.1f MB", done, speed, megabytes);
    return text;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + SecondsFromMicroseconds(usage.ru_utime.tv_usec) + usage.ru_stime.tv_sec +
           SecondsFromMicroseconds(usage.ru_stime.tv_usec);
}

}  // namespace

int RunConversion(const std::vector<std::string>& arguments) {
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-help" || arguments[0] == "-h")) {
        std::fputs(HelpText().c_str(), stdout);
        return kExitSuccess;
    }
    for (const std::string& argument : arguments)
        if (argument == "-@") Protocol::Enable(true);
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    if (!WatchParent()) {
        Protocol::Error("the application that started the converter has ended");
        return kExitInterrupted;
    }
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
    // A DVD title set's title, angle and sound track are chosen as it opens (the values' ranges
    // are checked with the other settings below).
    input.ChooseDvdTitle(std::atoi(command.Get("pgc").c_str()), std::atoi(command.Get("angle").c_str()),
                         std::atoi(command.Get("atrack").c_str()));
    // Subtitle tracks are examined only when one is asked for (the number is checked below).
    const bool wantSubtitles = command.Has("strack") && std::atoi(command.Get("strack").c_str()) > 0;
    if (!input.Open(command.input, !command.Has("vn"), !command.Has("an"), wantSubtitles, error)) {
        Protocol::Error(error);
        return kExitFailed;
    }
    Settings settings;
    if (!BuildSettings(command, input.VideoFrameRate(), settings, error)) {
        Protocol::Error(error);
        return kExitBadCommand;
    }
    if (settings.video.inputFrameRate) input.SetPictureRate(*settings.video.inputFrameRate);
    if (!input.ChooseTracks(settings.audioTrack, settings.subtitleTrack, error)) {
        Protocol::Error(error);
        return kExitFailed;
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
    // The subtitle track asked for is kept as text where the output holds it, else drawn into
    // the picture; it is never left out in silence.
    const AVStream* subtitles =
        input.SubtitleStream() >= 0 ? input.Context()->streams[input.SubtitleStream()] : nullptr;
    const bool keepText = subtitles && !settings.burnSubtitles &&
                          TextTrack::OutputCodec(*settings.format, subtitles->codecpar->codec_id) != AV_CODEC_ID_NONE;
    if (subtitles && !keepText && !convertVideo) {
        Protocol::Error("subtitle track " + std::to_string(settings.subtitleTrack) +
                        " cannot be kept: the output holds no such subtitles and has no picture to draw them into");
        return kExitFailed;
    }
    if (input.Duration() > 0 && settings.start >= input.Duration()) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "nothing to convert: the start point %.2f s lies beyond the end of the input (%.2f s)",
                      settings.start, input.Duration());
        Protocol::Error(text);
        return kExitFailed;
    }

    // The output's timeline: the input's beginning (or the start point) becomes 0, delayed by
    // the input offset.
    Timeline timeline;
    timeline.start = input.StartTime() + settings.start;
    timeline.end = settings.duration > 0 ? timeline.start + settings.duration : -1;
    timeline.origin = timeline.start - settings.inputOffset;
    if (settings.start > 0) input.SeekTo(timeline.start, convertVideo);

    Pipeline pipeline;
    OutputFile output;
    if (!output.Prepare(settings, error)) {
        Protocol::Error(error);
        return kExitFailed;
    }
    pipeline.OnAbort([&output] { output.Abort(); });
    std::vector<std::unique_ptr<StreamStage>> stages;
    StreamStage* video = nullptr;
    StreamStage* audio = nullptr;
    for (const AVMediaType type : {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO}) {
        if (!(type == AVMEDIA_TYPE_VIDEO ? convertVideo : convertAudio)) continue;
        auto stage = std::make_unique<StreamStage>(type, settings, input, output, pipeline, timeline);
        if (!stage->Prepare(error)) {
            output.Discard();
            Protocol::Error(error);
            return kExitFailed;
        }
        (type == AVMEDIA_TYPE_VIDEO ? video : audio) = stage.get();
        stages.push_back(std::move(stage));
    }

    std::unique_ptr<TextTrack> textTrack;
    std::unique_ptr<SubtitleBurner> burner;
    if (keepText) {
        textTrack = std::make_unique<TextTrack>(input, output, timeline);
        if (!textTrack->Prepare(settings, error)) {
            output.Discard();
            Protocol::Error(error);
            return kExitFailed;
        }
        input.SetSubtitleSink([&textTrack](const AVPacket* packet) { textTrack->Take(packet); });
    } else if (subtitles) {
        // Drawn onto the picture as decoded, before any cropping or scaling.
        const AVCodecParameters* picture = input.Context()->streams[input.VideoStream()]->codecpar;
        burner = std::make_unique<SubtitleBurner>();
        if (!burner->Open(*input.Context(), *subtitles, picture->width, picture->height, error)) {
            output.Discard();
            Protocol::Error(error);
            return kExitFailed;
        }
        video->SetBurner(burner.get());
        input.SetSubtitleSink([&burner](const AVPacket* packet) {
            if (packet) burner->Take(*packet);
        });
    }

    // What the whole conversion covers, so that the last time line is exactly the whole.
    const double available = input.Duration() > 0 ? input.Duration() - settings.start : 0;
    double total = settings.duration > 0 ? settings.duration : available;
    if (settings.duration > 0 && available > 0 && available < total) total = available;
    if (total < 0) total = 0;
    total += settings.inputOffset;

    const auto wallStart = std::chrono::steady_clock::now();
    std::atomic<bool> finishInput{false};
    if (textTrack) textTrack->Start();
    std::thread demuxer(&InputFile::Demux, &input, video ? &video->Packets() : nullptr,
                        audio ? &audio->Packets() : nullptr, timeline.end, settings.realTime,
                        std::cref(pipeline.AbortFlag()), std::cref(finishInput));
    for (auto& stage : stages) stage->Start();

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

    // Progress, several times a second, while the stages work.
    double lastReported = -1;
    auto lastStatus = wallStart;
    auto lastTime = wallStart;
    std::chrono::steady_clock::time_point stopAsked;
    bool stopping = false;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(doneLock);
            if (doneSignal.wait_for(lock, kWatchPeriod, [&] { return muxed; })) break;
        }
        const int signals = g_stopSignals;
        if (signals > 0 && !stopping) {
            // Stop reading at once and drop what the stages hold; the encoders give back what
            // they have for a moment, nothing far beyond what has been written, and the output
            // is closed properly.
            stopping = true;
            stopAsked = std::chrono::steady_clock::now();
            finishInput = true;
            const double written = std::max(output.Progress(), lastReported);
            pipeline.Stop(written + kStopKeepBeyond, stopAsked + kStopFlushLimit);
            output.Stop(written + kStopKeepBeyond);
        }
        if (stopping && (signals > 1 || std::chrono::steady_clock::now() - stopAsked > kStopFinishLimit))
            pipeline.Fail("the conversion was interrupted");
        // Nobody waits for the output any more, and a restarted application converts the job
        // again: nothing is kept, not even a shorter file under the final name.
        if (ParentGone()) pipeline.Fail("the application that started the conversion has ended");
        // The input's duration is only an estimate (files joined end to end say less).
        double done = output.Progress();
        if (settings.duration > 0 && done > total)
            total = std::min(settings.duration + settings.inputOffset, done);
        else if (done > total + 1.0)
            total = done;
        if (total > 0 && done > total) done = total;
        const auto now = std::chrono::steady_clock::now();
        if (done != lastReported && now - lastTime >= kTimePeriod) {
            Protocol::Time(done);
            lastReported = done;
            lastTime = now;
        }
        if (now - lastStatus >= std::chrono::seconds(1)) {
            const double elapsed = std::chrono::duration<double>(now - wallStart).count();
            Protocol::Status(StatusLine(done, total, elapsed > 0 ? done / elapsed : 0, output.BytesWritten()));
            lastStatus = now;
        }
    }
    muxer.join();
    if (pipeline.Failed()) {
        // Wake and collect every stage before the output goes.
        pipeline.Fail("stopped");
    }
    for (auto& stage : stages) stage->Join();
    demuxer.join();
    Protocol::FlushSuppressed();
    const bool stopped = stopping || g_stopSignals > 0 || ParentGone();

    if (pipeline.Failed()) {
        output.Discard();
        Protocol::Error(stopped && !output.Failed() && !ParentGone()
                            ? "the conversion was stopped before anything could be kept"
                            : pipeline.ErrorMessage());
        return stopped ? kExitInterrupted : kExitFailed;
    }
    if (stopped) {
        // A shorter but whole file: what was converted before the stop.
        Protocol::Time(output.Progress());
        Protocol::Status("Stopped: the part converted so far was kept");
        return kExitInterrupted;
    }
    // The last time line is the whole: what the streams really hold from the output's start
    // (the input's own estimate may be off: files joined end to end, sound with padding), never
    // more than the trimmed length.
    double converted = 0;
    for (const auto& stage : stages) converted = std::max(converted, stage->ConvertedEnd());
    Protocol::Time(settings.duration > 0 ? std::min(settings.duration + settings.inputOffset, converted) : converted);
    if (settings.benchmark) {
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        char text[128];
        std::snprintf(text, sizeof text, "Finished in %.2f s (processor time %.2f s)", elapsed, CpuSeconds());
        Protocol::Status(text);
    }
    return kExitSuccess;
}

}  // namespace vemto
