// The converter's conformance table: every clip of two generated corpora of everyday media (one
// the ffmpeg program writes, one written by the programs users' files come from: GStreamer,
// MKVToolNix, the encoders' own command lines) goes through the shipped profiles the way the
// application sends them, and the ffmpeg program does the same job beside it with equivalent
// options. Each output is checked for the same things: it was written, it decodes cleanly, it is
// what was asked for (a picture its display matrix turns is asked for upright), its streams
// start together as the source's did and last as long, its times rise, and the progress lines
// rise to the converted length. The converter must do at least as well as ffmpeg: a row fails when the
// converter's output is missing, broken, not what was asked for or out of order, or when it
// misses a timing check (start, length, progress) that ffmpeg meets on the same job. Timing
// checks both miss are the codecs' own (MP3's lead-in in AVI, WMA's swallowed first frame, AAC
// priming Matroska cannot mark); they stay in the table, beside ffmpeg's numbers.
//
// The table is printed at the end of the run. One row: --gtest_filter='*<source>_to_<target>'.
// QM_CONFORMANCE_KEEP=<folder> keeps the converter's outputs there (the ffmpeg program's are kept
// in the test cache, see CacheRoot); QM_CONFORMANCE_LONG=1 runs the table on
// longer, larger clips.
#include "joblist/ConvertCommand.h"
#include "joblist/MediaProbe.h"
#include "joblist/ZemFileInfo.h"
#include "lang/ZemLanguage.h"
#include "profile/ProfileFromFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/vemto/ConversionRun.h"
#include "tests/vemto/MediaTimeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace qmtest;
namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------------------------
// The table.

/// Who wrote a source: the ffmpeg program (tools/make_conformance_corpus.sh) or other programs, as
/// users bring their files (tools/make_other_writers_corpus.sh). Each has its own corpus folder.
enum class Writer { Ffmpeg, Other };

struct Source {
    const char* file;    ///< in its writer's corpus folder
    bool picture;        ///< false: sound only, which goes through the sound targets only
    const char* writer;  ///< the program that wrote it, as the table prints it
    bool sound = true;   ///< false: a picture stream alone, which goes through no sound-only target
    Writer Corpus() const { return std::string(writer) == "ffmpeg" ? Writer::Ffmpeg : Writer::Other; }
};

const Source kSources[] = {
    {"mp4 h264 bframes aac.mp4", true, "ffmpeg"},
    {"mov hevc aac 318x238.mov", true, "ffmpeg"},
    {"m4v h264 aac sound late é.m4v", true, "ffmpeg"},
    {"mp4 h264 aac start 10s.mp4", true, "ffmpeg"},
    {"mkv h264 vorbis sound first.mkv", true, "ffmpeg"},
    {"mkv h264 opus mono start 10s.mkv", true, "ffmpeg"},
    {"mkv h264 ac3 5.1.mkv", true, "ffmpeg"},
    {"mkv h264 flac 96k vfr.mkv", true, "ffmpeg"},
    {"mkv vp9 vorbis 317x239.mkv", true, "ffmpeg"},
    {"webm vp8 vorbis.webm", true, "ffmpeg"},
    {"webm vp9 opus.webm", true, "ffmpeg"},
    {"avi xvid bframes mp3.avi", true, "ffmpeg"},
    {"avi mjpeg pcm 8k mono 317x239.avi", true, "ffmpeg"},
    {"mpg mpeg2 mp2.mpg", true, "ffmpeg"},
    {"vob mpeg2 ac3.vob", true, "ffmpeg"},
    {"vob mpeg2 lpcm.vob", true, "ffmpeg"},
    {"ts h264 aac.ts", true, "ffmpeg"},
    {"m2ts mpeg2 ac3 interlaced.m2ts", true, "ffmpeg"},
    {"ts format change é.ts", true, "ffmpeg"},
    {"joined clip é.ts", true, "ffmpeg"},
    {"flv flv1 mp3 318x238.flv", true, "ffmpeg"},
    {"flv h264 aac.flv", true, "ffmpeg"},
    {"wmv wmv2 wma.wmv", true, "ffmpeg"},
    {"3gp h263 aac 8k mono.3gp", true, "ffmpeg"},
    {"ogv theora vorbis 317x239.ogv", true, "ffmpeg"},
    {"tone.mp3", false, "ffmpeg"},
    {"tone 8k mono.wav", false, "ffmpeg"},
    {"tone 96k.flac", false, "ffmpeg"},
    {"tone 5.1.m4a", false, "ffmpeg"},
    {"tone.ogg", false, "ffmpeg"},
    {"tone mono é.opus", false, "ffmpeg"},
    // Written by other programs: one file for each way of writing that differs.
    {"gst qtmux h264 aac.mov", true, "gstreamer"},
    {"gst mp4mux h264 aac turned 90 é.mp4", true, "gstreamer"},
    {"gst matroskamux h264 bframes opus.mkv", true, "gstreamer"},
    {"gst mpegtsmux h264 bframes aac.ts", true, "gstreamer"},
    {"gst avimux mjpeg pcm.avi", true, "gstreamer"},
    {"gst flvmux h264 mp3.flv", true, "gstreamer"},
    {"gst oggmux theora vorbis é.ogv", true, "gstreamer"},
    {"mkvmerge two sounds second default srt chapters.mkv", true, "mkvmerge"},
    {"mkvmerge sound 200ms late.mkv", true, "mkvmerge"},
    {"mkvmerge appended parts é.mkv", true, "mkvmerge"},
    {"x264 raw.264", true, "x264", false},
    {"x265 raw é.hevc", true, "x265", false},
    {"vpxenc vp8.ivf", true, "vpxenc", false},
    {"vpxenc vp9.webm", true, "vpxenc", false},
    {"mpeg2enc raw.m2v", true, "mjpegtools", false},
    {"mplex mpeg2 mp2.mpg", true, "mjpegtools"},
    {"lame cover art.mp3", false, "lame"},
    {"oggenc vorbis.ogg", false, "oggenc"},
    {"opusenc mono é.opus", false, "opusenc"},
    {"flac 16 bit.flac", false, "flac"},
    {"sox 37800 Hz 24 bit.aiff", false, "sox"},
};

enum class Uses { Picture, Sound, Both };

struct Target {
    const char* id;
    Uses uses;            ///< which sources it takes: those with a picture, sound only, or all
    const char* profile;  ///< shipped profile
    /// Profile values changed as a user would in the profile panel: small pictures keep the
    /// table fast; a start and duration make the trim.
    std::vector<std::pair<std::string, std::string>> settings;
    const char* ffmpegInput;  ///< ffmpeg's options before its input
    const char* ffmpeg;       ///< ffmpeg's options for the same output; {size} is the source's size
    const char* container;    ///< as MeasureTimeline names it
    const char* videoCodec;   ///< empty: no picture in the output
    const char* audioCodec;
    int width = 0, height = 0;  ///< 0: the source's size
    /// The encoder takes even sizes only: an odd size asked for may come out one pixel off.
    bool evenSizes = false;
    double trimLength = 0;  ///< > 0: the target trims this many seconds from 1 s on
};

const std::string kTrimStart = "00:00:01.00", kTrimDuration = "00:00:01.50";

const std::vector<Target>& Targets() {
    // clang-format off
    static const std::vector<Target> targets = {
        {"mp4", Uses::Picture, "mp4_h264_720p.pf", {{"s", "160x120"}}, "",
         "-c:v libx264 -s 160x120 -b:v 4000k -pix_fmt yuv420p -c:a aac -b:a 160k -ar 48000 -f mp4",
         "mp4", "h264", "aac", 160, 120, true},
        {"avi", Uses::Picture, "avi_mpeg4.pf", {}, "",
         "-c:v mpeg4 -s {size} -b:v 1500k -c:a libmp3lame -b:a 128k -ar 44100 -ac 2 -f avi", "avi", "mpeg4", "mp3"},
        {"mkv", Uses::Picture, "mkv_h264.pf", {}, "",
         "-c:v libx264 -s {size} -pix_fmt yuv420p -c:a aac -b:a 192k -f matroska",
         "matroska", "h264", "aac", 0, 0, true},
        // vemto encodes VP9 at constant quality 32, speed 4, with row threading.
        {"webm", Uses::Picture, "webm_vp9.pf", {}, "",
         "-c:v libvpx-vp9 -crf 32 -b:v 0 -speed 4 -row-mt 1 -s {size} -pix_fmt yuv420p "
         "-c:a libopus -b:a 128k -ar 48000 -f webm",
         "webm", "vp9", "opus"},
        {"dvd", Uses::Picture, "dvd_pal.pf", {}, "",
         "-c:v mpeg2video -s 720x576 -b:v 6000k -maxrate 9000k -bufsize 1835k -g 15 -c:a ac3 -b:a 192k -ar 48000 -ac 2 "
         "-r 25 -f dvd",
         "mpeg", "mpeg2video", "ac3", 720, 576},
        {"wmv", Uses::Picture, "wmv.pf", {}, "",
         "-c:v wmv2 -s {size} -b:v 1500k -c:a wmav2 -b:a 128k -ar 44100 -ac 2 -f asf",
         "asf", "wmv2", "wmav2", 0, 0, true},
        {"mp3", Uses::Both, "audio_mp3.pf", {}, "",
         "-vn -c:a libmp3lame -b:a 192k -ar 44100 -ac 2 -id3v2_version 3 -f mp3",
         "mp3", "", "mp3"},
        {"m4a", Uses::Sound, "audio_aac.pf", {}, "",
         "-vn -c:a aac -b:a 192k -ar 44100 -ac 2 -f ipod", "ipod", "", "aac"},
        {"trim_mp4", Uses::Picture, "mp4_h264_720p.pf", {{"s", "160x120"}, {"ss", kTrimStart}, {"t", kTrimDuration}},
         "-ss 1.00 -t 1.50",
         "-c:v libx264 -s 160x120 -b:v 4000k -pix_fmt yuv420p -c:a aac -b:a 160k -ar 48000 -f mp4",
         "mp4", "h264", "aac", 160, 120, true, 1.5},
        {"trim_m4a", Uses::Sound, "audio_aac.pf", {{"ss", kTrimStart}, {"t", kTrimDuration}}, "-ss 1.00 -t 1.50",
         "-vn -c:a aac -b:a 192k -ar 44100 -ac 2 -f ipod", "ipod", "", "aac", 0, 0, false, 1.5},
    };
    // clang-format on
    return targets;
}

struct Row {
    const Source* source;
    const Target* target;
};

bool Takes(const Target& target, const Source& source) {
    if (!source.sound && !*target.videoCodec) return false;
    return target.uses == Uses::Both || (target.uses == Uses::Picture) == source.picture;
}

/// Every source through every target that takes it. A build with the sanitizers (QM_CONFORMANCE_SLICE)
/// runs a slice instead: each source once, through the targets in turn, so that every source's
/// demuxing and decoding and every target's encoding and muxing still run under them.
std::vector<Row> Rows() {
    std::vector<Row> rows;
    size_t turn[2] = {0, 0};  // per kind of source: with a picture, sound only
    for (const Source& source : kSources) {
        std::vector<const Target*> takers;
        for (const Target& target : Targets())
            if (Takes(target, source)) takers.push_back(&target);
#ifdef QM_CONFORMANCE_SLICE
        if (!takers.empty()) rows.push_back({&source, takers[turn[source.picture]++ % takers.size()]});
#else
        (void)turn;
        for (const Target* target : takers) rows.push_back({&source, target});
#endif
    }
    return rows;
}

std::string RowName(const Row& row) {
    std::string name;
    for (const char c : std::string(row.source->file) + " to " + row.target->id) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (plain)
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    return name;
}

/// How gtest shows a row in its messages.
void PrintTo(const Row& row, std::ostream* out) { *out << row.source->file << " -> " << row.target->id; }

// ---------------------------------------------------------------------------------------------
// Checks.

/// Sound lengths and the progress lines may miss by this much (about one sound frame).
constexpr double kSoundTolerance = 0.025;
/// How far the sound's start may move against the picture's: well below the 10 ms lead of the
/// corpus clip that has one, so that losing the lead shows. The sound starts where it is first
/// heard: a lead-in of silence that an encoder adds and the container cannot mark (AAC in
/// Matroska, MP3 in AVI) plays before the sound and must not count as moving it.
constexpr double kStartTolerance = 0.005;
/// Containers that count whole milliseconds round each stream's times, and so its length.
constexpr double kRounding = 0.002;

bool CountsWholeMilliseconds(const std::string& container) {
    return container == "matroska" || container == "webm" || container == "flv" || container == "asf";
}

enum Check { kExit, kDecode, kFormat, kStart, kLength, kOrder, kTimes, kCheckCount };
const char* const kCheckNames[kCheckCount] = {"exit", "decode", "format", "start", "length", "order", "times"};
enum class Verdict { Pass, Fail, NotApplicable };

/// One converter's output of one row.
struct Outcome {
    std::string command;
    bool ended = false;
    int exitCode = -1;
    std::string messages;  ///< the converter's error lines
    std::vector<double> times;
    MediaTimeline timeline;
    Verdict verdicts[kCheckCount] = {};
    std::string why[kCheckCount];
    bool AllPass() const {
        return std::none_of(std::begin(verdicts), std::end(verdicts), [](Verdict v) { return v == Verdict::Fail; });
    }
};

struct RowReport {
    std::string source, writer, target;
    MediaTimeline sourceTimeline;
    Outcome vemto, ffmpeg;
};

std::string Number(const char* pattern, double value) {
    char text[48];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string Quoted(const std::string& path) {
    std::string quoted = "'";
    for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

/// Runs a shell command; its exit code, or -1 when it did not exit normally.
int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// What the ffmpeg program prints at error level while decoding the whole file. Its pictures
/// pass through at their own times: the program's default constant-rate output would round a
/// variable-rate file onto its own clock and complain about its own rounding.
std::string DecodeErrors(const std::string& path, const std::string& log) {
    Shell("ffmpeg -nostdin -hide_banner -v error -i " + Quoted(path) + " -fps_mode passthrough -f null - >" +
          Quoted(log) + " 2>&1");
    std::string text = ReadText(log);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

/// The out_time values of an ffmpeg progress file, in seconds.
std::vector<double> ProgressTimes(const std::string& path) {
    std::vector<double> times;
    std::istringstream lines(ReadText(path));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("out_time_us=", 0) == 0 && line.size() > 12 && line[12] != 'N') {
            times.push_back(std::atoll(line.c_str() + 12) / 1e6);
        }
    }
    return times;
}

struct Expectation {
    bool picture = false, sound = false;
    double videoLength = 0, audioLength = 0;
    double offset = 0;  ///< sound start minus picture start
    double time = 0;    ///< the last progress line
    double sourceFrameInterval = 0;
    std::string container, videoCodec, audioCodec;
    int width = 0, height = 0;
    bool evenSizes = false, trim = false;
};

Expectation Expect(const Target& target, const MediaTimeline& source) {
    Expectation expect;
    expect.picture = *target.videoCodec && source.video.present;
    expect.sound = source.audio.present;
    expect.container = target.container;
    expect.videoCodec = target.videoCodec;
    expect.audioCodec = target.audioCodec;
    // A picture turned by its display matrix is converted upright, as players show it.
    expect.width = target.width ? target.width : source.video.ShownWidth();
    expect.height = target.height ? target.height : source.video.ShownHeight();
    expect.evenSizes = target.evenSizes;
    expect.sourceFrameInterval = source.video.frameInterval;
    if (target.trimLength > 0) {
        expect.trim = true;
        expect.videoLength = expect.audioLength = expect.time = target.trimLength;
        return expect;
    }
    expect.videoLength = source.video.length;
    expect.audioLength = source.audio.length;
    expect.offset = source.audio.onset - source.video.first;
    // Seconds of input converted: from the earliest start of the streams the output keeps to the
    // latest end; sound alone is measured from its own start.
    expect.time = expect.picture ? source.Extent() : source.audio.length;
    return expect;
}

/// Where a row fails: the converter misses a check that matters whatever ffmpeg does, or a
/// timing check that ffmpeg meets on the same job.
bool WorseThanFfmpeg(const Outcome& vemto, const Outcome& ffmpeg, int check) {
    if (vemto.verdicts[check] != Verdict::Fail) return false;
    const bool timing = check == kStart || check == kLength || check == kTimes;
    return !timing || ffmpeg.verdicts[check] != Verdict::Fail;
}

bool SizeMatches(int asked, int got, bool evenOnly) {
    return got == asked || (evenOnly && asked % 2 == 1 && got % 2 == 0 && std::abs(got - asked) == 1);
}

void Judge(Outcome& out, const Expectation& expect, bool outputExists, const std::string& decodeErrors) {
    auto set = [&](Check check, bool pass, const std::string& why) {
        out.verdicts[check] = pass ? Verdict::Pass : Verdict::Fail;
        if (!pass) out.why[check] = why;
    };
    const MediaTimeline& got = out.timeline;
    // A run that failed must not leave a half-written file where the user expects the output.
    set(kExit, out.ended && out.exitCode == 0,
        (!out.ended ? std::string("did not end") : "exit code " + std::to_string(out.exitCode)) +
            (outputExists ? ", output left behind" : "") + (out.messages.empty() ? "" : ": " + out.messages));
    if (!outputExists || !got.opened) {
        set(kDecode, false, outputExists ? "output unreadable" : "no output");
        // The later checks fail for the same reason, which is said once.
        for (int check = kDecode + 1; check < kCheckCount; ++check) out.verdicts[check] = Verdict::Fail;
        return;
    }
    set(kDecode, decodeErrors.empty(), decodeErrors.substr(0, 300));

    std::string format;
    if (got.container != expect.container)
        format += "container " + got.container + " (asked " + expect.container + "); ";
    if (expect.picture) {
        if (!got.video.present)
            format += "no picture; ";
        else {
            if (got.video.codec != expect.videoCodec) format += "picture " + got.video.codec + "; ";
            if (!SizeMatches(expect.width, got.video.ShownWidth(), expect.evenSizes) ||
                !SizeMatches(expect.height, got.video.ShownHeight(), expect.evenSizes)) {
                format += "size shown " + std::to_string(got.video.ShownWidth()) + "x" +
                          std::to_string(got.video.ShownHeight()) +
                          " (asked " + std::to_string(expect.width) + "x" + std::to_string(expect.height) + "); ";
            }
        }
    } else if (got.video.present) {
        format += "a picture stream that was not asked for; ";
    }
    if (expect.sound) {
        if (!got.audio.present)
            format += "no sound; ";
        else if (got.audio.codec != expect.audioCodec)
            format += "sound " + got.audio.codec + "; ";
    }
    set(kFormat, format.empty(), format);

    // One picture of the source or of the output, whichever is longer.
    const double pictureTolerance = std::max(expect.sourceFrameInterval, got.video.frameInterval) + kRounding;
    const bool hasPicture = expect.picture && got.video.frames > 0, hasSound = expect.sound && got.audio.frames > 0;
    if (expect.trim && (hasPicture || hasSound)) {
        // Every stream starts at the cut, within a picture or a sound frame.
        std::string start;
        if (hasPicture && std::abs(got.video.first - got.start) > pictureTolerance)
            start += "picture starts at " + Number("%+.3f", got.video.first - got.start) + " s; ";
        if (hasSound && (got.audio.onset < 0 || std::abs(got.audio.onset - got.start) > kSoundTolerance))
            start += got.audio.onset < 0 ? "no sound heard; "
                                         : "sound starts at " + Number("%+.3f", got.audio.onset - got.start) + " s; ";
        set(kStart, start.empty(), start);
    } else if (!expect.trim && hasPicture && hasSound) {
        const double offset = got.audio.onset - got.video.first;
        // A container that counts milliseconds rounds both streams' starts.
        const double tolerance = kStartTolerance + (CountsWholeMilliseconds(got.container) ? kRounding : 0);
        set(kStart, got.audio.onset >= 0 && std::abs(offset - expect.offset) <= tolerance,
            got.audio.onset < 0 ? "no sound heard"
                                : "sound starts " + Number("%+.3f", offset) + " s from the picture (source " +
                                      Number("%+.3f", expect.offset) + ")");
    } else {
        out.verdicts[kStart] = Verdict::NotApplicable;
    }

    std::string length;
    if (expect.picture && got.video.present && std::abs(got.video.length - expect.videoLength) > pictureTolerance) {
        length += "picture " + Number("%.3f", got.video.length) + " s for " + Number("%.3f", expect.videoLength) +
                  " (" + Number("%.2fx", got.video.length / expect.videoLength) + "); ";
    }
    if (expect.sound && got.audio.present && std::abs(got.audio.length - expect.audioLength) > kSoundTolerance) {
        length += "sound " + Number("%.3f", got.audio.length) + " s for " + Number("%.3f", expect.audioLength) + " (" +
                  Number("%.2fx", got.audio.length / expect.audioLength) + "); ";
    }
    set(kLength, length.empty(), length);

    const bool inOrder =
        got.video.dtsInOrder && got.video.framesInOrder && got.audio.dtsInOrder && got.audio.framesInOrder;
    set(kOrder, inOrder, got.video.orderFault.empty() ? got.audio.orderFault : got.video.orderFault);

    std::string times;
    const double timeTolerance = expect.picture ? pictureTolerance : kSoundTolerance;
    if (out.times.empty())
        times = "no progress lines";
    else if (!std::is_sorted(out.times.begin(), out.times.end()))
        times = "progress went back";
    else if (std::abs(out.times.back() - expect.time) > timeTolerance)
        times = "last progress " + Number("%.3f", out.times.back()) + " s for " + Number("%.3f", expect.time);
    set(kTimes, times.empty(), times);
}

// ---------------------------------------------------------------------------------------------
// The printed table.

std::mutex g_reportsLock;
std::vector<RowReport> g_reports;  // guarded by g_reportsLock (the tests run on one thread today)

/// How many characters `text` has (UTF-8: a character is one lead byte).
size_t Characters(const std::string& text) {
    return std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; });
}

/// `text` padded with blanks to `width` characters.
std::string Padded(const std::string& text, size_t width) {
    const size_t characters = Characters(text);
    return characters < width ? text + std::string(width - characters, ' ') : text;
}

std::string Cells(const Outcome& out) {
    std::string cells;
    for (const Verdict verdict : out.verdicts)
        cells += verdict == Verdict::Pass ? '+' : verdict == Verdict::Fail ? 'x' : '.';
    return cells;
}

std::string Lengths(const MediaTimeline& timeline) {
    if (!timeline.opened) return "     -      -       - ";
    auto length = [](const StreamTimeline& stream) {
        return stream.present && stream.frames > 0 ? Number("%6.3f", stream.length) : std::string("     -");
    };
    std::string offset = "      -";
    if (timeline.video.frames > 0 && timeline.audio.onset >= 0)
        offset = Number("%+7.3f", timeline.audio.onset - timeline.video.first);
    return length(timeline.video) + " " + length(timeline.audio) + " " + offset + " ";
}

void PrintTable() {
    std::lock_guard<std::mutex> lock(g_reportsLock);
    if (g_reports.empty()) return;
    std::ostringstream out;
    out << "\nConformance table. Checks, in order: exit, decode, format, start, length, order, times"
           " (+ pass, x fail, . not applicable).\nLengths in seconds (picture, sound), and where the sound is"
           " first heard against the first picture.\n\n";
    char line[512];
    std::snprintf(line, sizeof line, "%-8s | %-22s | %-7s %-22s | %-7s %-22s\n", "target", "source v    a      a-v",
                  "vemto", "v      a      a-v", "ffmpeg", "v      a      a-v");
    size_t sourceWidth = 34;
    for (const RowReport& row : g_reports) sourceWidth = std::max(sourceWidth, Characters(row.source));
    out << Padded("source", sourceWidth) << " " << Padded("writer", 10) << " " << line;
    // Rows and failed rows of files the ffmpeg program wrote, and of files other programs wrote.
    int rows[2] = {0, 0}, failures[2] = {0, 0};
    for (const RowReport& row : g_reports) {
        std::snprintf(line, sizeof line, "%-8s | %s | %-7s %s | %-7s %s\n", row.target.c_str(),
                      Lengths(row.sourceTimeline).c_str(), Cells(row.vemto).c_str(),
                      Lengths(row.vemto.timeline).c_str(), Cells(row.ffmpeg).c_str(),
                      Lengths(row.ffmpeg.timeline).c_str());
        out << Padded(row.source, sourceWidth) << " " << Padded(row.writer, 10) << " " << line;
        const int kind = row.writer == "ffmpeg" ? 0 : 1;
        ++rows[kind];
        for (int check = 0; check < kCheckCount; ++check)
            if (WorseThanFfmpeg(row.vemto, row.ffmpeg, check)) {
                ++failures[kind];
                break;
            }
    }
    out << "\n" << failures[0] + failures[1] << " of " << g_reports.size()
        << " rows fail (the converter does worse than ffmpeg): " << failures[0] << " of " << rows[0]
        << " on files the ffmpeg program wrote, " << failures[1] << " of " << rows[1] << " on files other programs wrote.\n";
    for (const char* who : {"vemto", "ffmpeg"}) {
        out << "\nWhat " << who << " missed:\n";
        for (const RowReport& row : g_reports) {
            const Outcome& outcome = std::string(who) == "vemto" ? row.vemto : row.ffmpeg;
            for (int check = 0; check < kCheckCount; ++check) {
                if (outcome.verdicts[check] == Verdict::Fail && !outcome.why[check].empty())
                    out << "  " << row.source << " -> " << row.target << ": " << kCheckNames[check] << ": "
                        << outcome.why[check] << "\n";
            }
        }
    }
    std::printf("%s\n", out.str().c_str());
    std::fflush(stdout);
}

class TablePrinter : public ::testing::Environment {
public:
    void TearDown() override { PrintTable(); }
};
const ::testing::Environment* const g_tablePrinter = ::testing::AddGlobalTestEnvironment(new TablePrinter);

// ---------------------------------------------------------------------------------------------
// The test.

/// QM_CONFORMANCE_LONG=1 takes the longer, larger clips (the "long" ctest entry sets it).
bool LongCorpus() {
    const char* value = std::getenv("QM_CONFORMANCE_LONG");
    return value && std::string(value) == "1";
}

/// Where the corpus and the ffmpeg program's results on it are kept between runs, builds and clones
/// of the tree: both change only with the corpus recipe and the ffmpeg version, and those are part
/// of what a kept result is checked against. QM_TEST_CACHE names another folder.
std::string CacheRoot() {
    if (const char* folder = std::getenv("QM_TEST_CACHE"); folder && *folder) return folder;
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/') return std::string(cache) + "/quillmark-tests";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.cache/quillmark-tests";
}

std::string CorpusDir(Writer writer) {
    return CacheRoot() + (writer == Writer::Ffmpeg ? "/conformance-corpus" : "/other-writers-corpus") +
           (LongCorpus() ? "-long" : "");
}

/// The script that makes a writer's corpus.
std::string CorpusScript(Writer writer) {
    return qmtest::SourceDir() +
           (writer == Writer::Ffmpeg ? "/tools/make_conformance_corpus.sh" : "/tools/make_other_writers_corpus.sh");
}

/// The first line a command prints, or nothing.
std::string FirstLine(const std::string& command) {
    std::string line;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        if (std::fgets(buffer, sizeof buffer, pipe)) line = buffer;
        pclose(pipe);
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

/// The ffmpeg program's side of a row.
struct Reference {
    int exitCode = -1;
    std::string messages;       ///< what it printed, cut short
    std::vector<double> times;  ///< its progress times
    std::string output;         ///< its output file (it may be missing)
    std::string decodeErrors;   ///< what decoding its output printed
};

/// Runs the ffmpeg program's command of a row, or takes its results from an earlier run of the same
/// command on the same corpus recipe with the same ffmpeg version. `command` holds {source},
/// {output} and {progress} where the paths go; `recipe` and `version` name the corpus and the
/// program. A result is made in a folder of its own and renamed into place, so a run that is
/// interrupted, or another one at the same time, never leaves half a result behind.
Reference FfmpegReference(const std::string& name, const std::string& command, const std::string& source,
                          const std::string& extension, const std::string& corpus, const std::string& recipe,
                          const std::string& version) {
    const std::string folder = corpus + "/reference/" + name;
    const std::string key = recipe + "\n" + version + "\n" + command + "\n";
    const std::string output = "/ffmpeg." + extension;
    auto load = [&](const std::string& from) {
        Reference reference;
        reference.exitCode = std::atoi(ReadText(from + "/exit").c_str());
        reference.messages = ReadText(from + "/messages");
        reference.times = ProgressTimes(from + "/progress");
        reference.output = folder + output;
        reference.decodeErrors = ReadText(from + "/decode");
        return reference;
    };
    if (!recipe.empty() && !version.empty() && ReadText(folder + "/key") == key) return load(folder);

    const std::string partial = corpus + "/reference/.partial " + name + " " + std::to_string(getpid());
    fs::remove_all(partial);
    fs::create_directories(partial);
    std::string concrete = ReplaceAll(command, "{source}", Quoted(source));
    concrete = ReplaceAll(concrete, "{output}", Quoted(partial + output));
    concrete = ReplaceAll(concrete, "{progress}", Quoted(partial + "/progress"));
    const int exitCode = Shell(concrete + " >" + Quoted(partial + "/log") + " 2>&1");
    std::ofstream(partial + "/exit") << exitCode;
    std::ofstream(partial + "/messages") << ReadText(partial + "/log").substr(0, 300);
    std::ofstream(partial + "/decode")
        << (fs::exists(partial + output) ? DecodeErrors(partial + output, partial + "/decode.log") : "");
    std::ofstream(partial + "/key") << key;
    std::error_code error;
    fs::remove_all(folder, error);
    fs::rename(partial, folder, error);
    if (error) {
        // Another run put the same result into place first.
        fs::remove_all(partial, error);
    }
    return load(folder);
}

class ConformanceRow : public ::testing::TestWithParam<Row> {
protected:
    static void SetUpTestSuite() {
        g_language.ParseLine("LANGCODE=enu");
        s_ffmpeg = Shell("ffmpeg -version >/dev/null 2>&1") == 0;
        if (!s_ffmpeg) return;
        // The corpora are kept in the cache folder between runs; each script makes what is missing
        // and lets parallel test processes wait for one another. A corpus that cannot be made
        // fails its own rows only.
        for (const Writer writer : {Writer::Ffmpeg, Writer::Other}) {
            const size_t at = static_cast<size_t>(writer);
            s_corpusMade[at] = Shell("bash " + Quoted(CorpusScript(writer)) + " " + Quoted(CorpusDir(writer)) +
                                     (LongCorpus() ? " long" : "")) == 0;
            s_recipe[at] = ReadText(CorpusDir(writer) + "/.recipe");
        }
        s_ffmpegVersion = FirstLine("ffmpeg -version 2>/dev/null");
    }

    void SetUp() override {
        if (!s_ffmpeg) FAIL() << "cannot make the test media: the ffmpeg program is needed to make the corpus and to compare with";
        const Writer writer = GetParam().source->Corpus();
        ASSERT_TRUE(s_corpusMade[static_cast<size_t>(writer)])
            << CorpusScript(writer) << " failed for " << CorpusDir(writer);
        if (const char* keep = std::getenv("QM_CONFORMANCE_KEEP")) {
            m_outputDir = keep;
            fs::create_directories(m_outputDir);
        } else {
            m_temp = std::make_unique<TempDir>();
            m_outputDir = m_temp->Path();
        }
    }

    static bool s_ffmpeg, s_corpusMade[2];
    static std::string s_recipe[2], s_ffmpegVersion;
    std::unique_ptr<TempDir> m_temp;
    std::string m_outputDir;
};

bool ConformanceRow::s_ffmpeg = false;
bool ConformanceRow::s_corpusMade[2] = {false, false};
std::string ConformanceRow::s_recipe[2], ConformanceRow::s_ffmpegVersion;

TEST_P(ConformanceRow, converts_at_least_as_well_as_ffmpeg) {
    const Row& row = GetParam();
    const Target& target = *row.target;
    const std::string name = RowName(row);
    const Writer writer = row.source->Corpus();
    const std::string corpus = CorpusDir(writer);
    const std::string source = corpus + "/" + row.source->file;
    ASSERT_TRUE(fs::exists(source)) << source;

    RowReport report;
    report.source = row.source->file;
    report.writer = row.source->writer;
    report.target = target.id;
    report.sourceTimeline = MeasureTimeline(source);
    ASSERT_TRUE(report.sourceTimeline.opened) << source;
    const Expectation expect = Expect(target, report.sourceTimeline);

    // The converter, along the application's own road.
    CProfileFromFile profile(qmtest::SourceDir() + "/resources/profile/" + target.profile);
    ASSERT_FALSE(profile.GetProfileName(false).empty()) << target.profile;
    for (const auto& [option, value] : target.settings) ASSERT_TRUE(profile.SetVal(option, value)) << option;
    _ZemFileInfo info;
    ASSERT_EQ(GetAVFileInfo(source, info), 1) << source;
    const std::string vemtoOut = m_outputDir + "/" + name + " vemto é." + profile.GetDefExt();
    fs::remove(vemtoOut);
    const std::string arguments = BuildConvertArguments(profile, info, source, vemtoOut);
    report.vemto.command = ConversionRun::ConverterPath() + arguments;
    {
        ConversionRun run;
        report.vemto.ended = run.Run(arguments, 120);
        report.vemto.exitCode = run.GetExitCode();
        report.vemto.messages = run.ErrorText();
        report.vemto.times = run.Times();
    }
    while (!report.vemto.messages.empty() && report.vemto.messages.back() == '\n') report.vemto.messages.pop_back();

    // The ffmpeg program, with the same settings spelled its way. Its results depend only on the
    // corpus and its own version, so they are kept between runs.
    const std::string size =
        std::to_string(report.sourceTimeline.video.ShownWidth()) + "x" +
        std::to_string(report.sourceTimeline.video.ShownHeight());
    const std::string ffmpegCommand = "ffmpeg -nostdin -hide_banner -v error -y -progress {progress} " +
                                      std::string(target.ffmpegInput) + " -i {source} " +
                                      ReplaceAll(target.ffmpeg, "{size}", size) + " {output}";
    const Reference reference =
        FfmpegReference(name, ffmpegCommand, source, profile.GetDefExt(), corpus,
                        s_recipe[static_cast<size_t>(writer)], s_ffmpegVersion);
    report.ffmpeg.command = ReplaceAll(ReplaceAll(ffmpegCommand, "{source}", Quoted(source)), "{output}",
                                       Quoted(reference.output));
    report.ffmpeg.exitCode = reference.exitCode;
    report.ffmpeg.ended = true;
    report.ffmpeg.messages = reference.messages;
    report.ffmpeg.times = reference.times;

    {
        const bool exists = fs::exists(vemtoOut);
        if (exists) report.vemto.timeline = MeasureTimeline(vemtoOut);
        Judge(report.vemto, expect, exists,
              exists ? DecodeErrors(vemtoOut, m_outputDir + "/" + name + " decode.log") : "");
    }
    {
        const bool exists = fs::exists(reference.output);
        if (exists) report.ffmpeg.timeline = MeasureTimeline(reference.output);
        Judge(report.ffmpeg, expect, exists, reference.decodeErrors);
    }

    for (int check = 0; check < kCheckCount; ++check) {
        if (!WorseThanFfmpeg(report.vemto, report.ffmpeg, check) || report.vemto.why[check].empty()) continue;
        ADD_FAILURE() << row.source->file << " -> " << target.id << ": " << kCheckNames[check] << ": "
                      << report.vemto.why[check] << "\n  ffmpeg: "
                      << (report.ffmpeg.verdicts[check] == Verdict::Fail ? "fails too: " + report.ffmpeg.why[check]
                                                                         : std::string("passes"))
                      << "\n  converter: " << report.vemto.command << "\n  ffmpeg:    " << report.ffmpeg.command;
    }
    std::lock_guard<std::mutex> lock(g_reportsLock);
    g_reports.push_back(std::move(report));
}

INSTANTIATE_TEST_SUITE_P(Corpus, ConformanceRow, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& row) { return RowName(row.param); });

}  // namespace
