/*
 * Makes the sample media the job-list tests read, on demand: Path first returns a file already
 * made, then tries the samples muxed by other programs, then the ffmpeg recipes, and remembers
 * each success in a name-to-path map. Every file, pieces included, goes into one temporary folder
 * that Folder creates on its first call, together with the subtitle file some recipes read. Run is
 * the one way out to an external program, for ffmpeg, mkvmerge and GStreamer alike. Failures are
 * not remembered, so a later call for the same name tries again.
 */
#include "tests/joblist/TestMedia.h"

#include "tests/support/TempDir.h"

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawnp so each child runs with this process's environment, PATH among it.
extern char** environ;

namespace qmtest {

namespace {

// name is both the file name written in the folder and the key Path looks up.
struct Recipe {
    const char* name;
    std::vector<std::string> arguments;  // between the common options and the output path
};

const std::string TESTSRC = "testsrc=size=160x120:rate=25:duration=2";

/// One entry per sample: tiny pictures, a second or two, so that making one takes a moment.
const std::vector<Recipe>& Recipes() {
    // clang-format off
    static const std::vector<Recipe> recipes = {
        {"clip.mp4", {"-f", "lavfi", "-i", TESTSRC, "-f", "lavfi", "-i", "sine=sample_rate=44100:duration=2",
                      "-ac", "2", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-b:a", "64k"}},
        {"clip.avi", {"-f", "lavfi", "-i", "testsrc=size=128x96:rate=10:duration=2", "-f", "lavfi", "-i",
                      "sine=sample_rate=22050:duration=2", "-c:v", "mpeg4", "-c:a", "pcm_s16le"}},
        {"clip.mpg", {"-f", "lavfi", "-i", TESTSRC, "-f", "lavfi", "-i", "sine=sample_rate=48000:duration=2",
                      "-ac", "2", "-c:v", "mpeg1video", "-c:a", "mp2"}},
        {"clip.ts", {"-f", "lavfi", "-i", TESTSRC, "-f", "lavfi", "-i", "sine=sample_rate=48000:duration=2",
                     "-c:v", "mpeg2video", "-c:a", "mp2"}},
        {"clip.mov", {"-f", "lavfi", "-i", TESTSRC, "-f", "lavfi", "-i", "sine=sample_rate=44100:duration=2",
                      "-c:v", "mjpeg", "-c:a", "pcm_s16be"}},
        {"clip.wmv", {"-f", "lavfi", "-i", TESTSRC, "-f", "lavfi", "-i", "sine=sample_rate=44100:duration=2",
                      "-c:v", "wmv2", "-c:a", "wmav2"}},
        {"audio.mp3", {"-f", "lavfi", "-i", "sine=sample_rate=44100:duration=1", "-ac", "2", "-c:a", "libmp3lame"}},
        // MP4 gives MPEG audio of every layer the layer III codec ID.
        {"layer2.mp4", {"-f", "lavfi", "-i", "sine=sample_rate=48000:duration=1.5", "-c:a", "mp2"}},
        {"two_audio.mkv", {"-f", "lavfi", "-i", "testsrc=size=96x64:rate=15:duration=1", "-f", "lavfi", "-i",
                           "sine=sample_rate=44100:duration=1", "-f", "lavfi", "-i",
                           "sine=frequency=880:sample_rate=32000:duration=1", "-i", "subtitles.srt", "-map", "0",
                           "-map", "1", "-map", "2", "-map", "3", "-c:v", "mpeg4", "-c:a:0", "aac", "-c:a:1",
                           "ac3", "-c:s", "srt"}},
        {"surround.ac3", {"-f", "lavfi", "-i", "sine=sample_rate=48000:duration=1", "-af",
                          "pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0", "-c:a", "ac3"}},
        {"quad.wav", {"-f", "lavfi", "-i", "sine=sample_rate=8000:duration=1", "-af",
                      "pan=quad|c0=c0|c1=c0|c2=c0|c3=c0", "-c:a", "pcm_u8"}},
        {"mulaw.au", {"-f", "lavfi", "-i", "sine=sample_rate=8000:duration=1", "-c:a", "pcm_mulaw"}},
        {"half_second.wav", {"-f", "lavfi", "-i", "sine=sample_rate=8000:duration=0.5", "-c:a", "pcm_s16le"}},
        {"two_and_a_half.wav", {"-f", "lavfi", "-i", "sine=sample_rate=8000:duration=2.5", "-c:a", "pcm_s16le"}},
        {"raw.avi", {"-f", "lavfi", "-i", "testsrc=size=32x24:rate=5:duration=1", "-c:v", "rawvideo", "-pix_fmt",
                     "yuv420p"}},
        // Tags no decoder knows; the muxer writes them only when told to be lenient.
        {"tags.avi", {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=1", "-f", "lavfi", "-i",
                      "sine=sample_rate=8000:duration=1", "-c:v", "mpeg4", "-tag:v", "QMZ1", "-c:a", "pcm_s16le",
                      "-tag:a", "0x7A7A", "-strict", "-1"}},
    };
    // clang-format on
    return recipes;
}

/// Sets the display matrix of an MP4 file's first track header to `matrix` (written big-endian,
/// in place of the one there). False when the file has no track header.
bool SetTrackMatrix(const std::string& path, const int32_t (&matrix)[9]) {
    // Reads the whole file and finds the first occurrence of tkhd; the version byte follows those
    // four letters, which is why five bytes from there must exist.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t box = bytes.find("tkhd");
    if (box == std::string::npos || box + 5 > bytes.size()) return false;
    // Version 1 has 64-bit times and duration.
    const size_t at = box + (bytes[box + 4] == 1 ? 56 : 44);
    // Nine 32-bit values take 9 × 4 = 36 bytes, all of which must lie inside the file.
    if (at + 36 > bytes.size()) return false;
    std::string written;
    // Each value goes most significant byte first: 1 << 16 becomes the bytes 00 01 00 00.
    for (const int32_t value : matrix)
        for (int shift = 24; shift >= 0; shift -= 8) written += static_cast<char>((uint32_t(value) >> shift) & 0xFF);
    // The stream state is cleared before seeking so that the write starts from a clean stream,
    // whatever the read left behind.
    file.clear();
    file.seekp(static_cast<std::streamoff>(at));
    file.write(written.data(), static_cast<std::streamsize>(written.size()));
    return static_cast<bool>(file);
}

/// Samples written by programs other than the ffmpeg program (which only makes their raw
/// pieces), as users bring them.
bool MakeFromOtherWriters(const std::string& name, const std::string& output) {
    const std::string folder = TestMedia::Folder();
    // Prefixes the options every ffmpeg call here shares: no reading from stdin, errors only,
    // overwrite.
    auto ffmpeg = [](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"ffmpeg", "-nostdin", "-v", "error", "-y"});
        return TestMedia::Run(arguments);
    };
    if (name == "mkvmerge_tracks.mkv") {
        // Two sound tracks, the second flagged default, with languages and names, and text
        // subtitles.
        const std::string video = folder + "/mkvmerge_v.mkv", stereo = folder + "/mkvmerge_a1.mka",
                          surround = folder + "/mkvmerge_a2.mka";
        // The && chain stops at the first failing step, so mkvmerge runs only when all three
        // pieces were made; the second sound track's name holds a quote, a backslash and a
        // non-ASCII letter.
        return ffmpeg({"-f", "lavfi", "-i", "testsrc=size=96x64:rate=15:duration=1", "-c:v", "mpeg4", video}) &&
               ffmpeg({"-f", "lavfi", "-i", "sine=sample_rate=44100:duration=1", "-ac", "2", "-c:a", "aac", stereo}) &&
               ffmpeg({"-f", "lavfi", "-i", "sine=sample_rate=48000:duration=1", "-af",
                       "pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0", "-c:a", "ac3", surround}) &&
               // clang-format off
               TestMedia::Run({"mkvmerge", "-q", "-o", output, video,
                               "--language", "0:eng", "--track-name", "0:Main mix", "--default-track-flag", "0:no",
                               stereo,
                               "--language", "0:ger", "--track-name", "0:Kommentar \"Regie\" \\ Ü",
                               "--default-track-flag", "0:yes", surround,
                               "--language", "0:fre", "--default-track-flag", "0:no", folder + "/subtitles.srt"});
        // clang-format on
    }
    if (name == "gst_rotated.mp4" || name == "gst_mirrored.mp4") {
        // GStreamer's MP4 muxer, with the track header's matrix a phone writes for a picture
        // taken upright (turn 90 degrees clockwise to show it), and that matrix mirrored.
        if (!TestMedia::Run({"gst-launch-1.0", "-q", "videotestsrc", "num-buffers=10", "!",
                             "video/x-raw,width=64,height=48,framerate=10/1", "!", "x264enc", "!", "mp4mux", "!",
                             "filesink", "location=" + output}))
            return false;
        // one is 1 << 16, the matrix's value of 1; the two matrices differ only in the sign of
        // their fourth entry.
        const int32_t one = 1 << 16;
        if (name == "gst_rotated.mp4") return SetTrackMatrix(output, {0, one, 0, -one, 0, 0, 0, 0, 1 << 30});
        return SetTrackMatrix(output, {0, one, 0, one, 0, 0, 0, 0, 1 << 30});
    }
    // Any other name is not made here and goes on to the ffmpeg recipes.
    return false;
}

// Created on first use; entries are added only after a file was made.
std::map<std::string, std::string>& Made() {
    static std::map<std::string, std::string> made;
    return made;
}

}  // namespace

// Splits PATH on ':' and skips empty entries; an unset PATH counts as empty and gives false.
bool TestMedia::HaveFfmpeg() {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (!folder.empty() && access((folder + "/ffmpeg").c_str(), X_OK) == 0) return true;
    }
    return false;
}

const std::string& TestMedia::Folder() {
    // Made once, on the first call, with the subtitle file read by the two_audio.mkv recipe and
    // the mkvmerge sample.
    static const std::unique_ptr<TempDir> folder = [] {
        auto made = std::make_unique<TempDir>();
        made->WriteFile("subtitles.srt", "1\n00:00:00,000 --> 00:00:00,900\nHello\n");
        return made;
    }();
    return folder->Path();
}

bool TestMedia::Run(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    // argv points into the strings of arguments, which outlive the call; posix_spawnp takes char*
    // const*, hence the const_cast.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // All three standard streams go to /dev/null, so the child neither waits for input nor writes
    // into the test output.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Nonzero when the program could not be started, for example when it is not on PATH.
    if (spawned != 0) return false;
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    // False also when the child was ended by a signal, since WIFEXITED is then false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string TestMedia::Path(const std::string& name) {
    if (const auto found = Made().find(name); found != Made().end()) return found->second;
    // MakeFromOtherWriters returns false at once for names it does not know, so every name passes
    // through it before the recipes.
    if (const std::string output = Folder() + "/" + name; MakeFromOtherWriters(name, output)) {
        Made()[name] = output;
        return output;
    }
    for (const Recipe& recipe : Recipes()) {
        if (name != recipe.name) continue;
        const std::string output = Folder() + "/" + name;
        std::vector<std::string> arguments = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
        for (const std::string& argument : recipe.arguments)
            arguments.push_back(argument == "subtitles.srt" ? Folder() + "/" + argument : argument);
        arguments.push_back(output);
        // A failed run is not stored in Made, so the next call for the name runs ffmpeg again.
        if (!Run(arguments)) return std::string();
        Made()[name] = output;
        return output;
    }
    return std::string();
}

}  // namespace qmtest
