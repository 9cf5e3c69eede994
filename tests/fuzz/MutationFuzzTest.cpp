// Damaged discs and files through the DVD title reader (and the DVD library under it), the
// probe of the job list and the player engine: a small title set and a few media files are mutated from a fixed seed, and each
// mutation is read in a process of its own. None may crash, trip a sanitizer, hang, grow without
// bound, or hand out more than its source plus a second.
//
// QM_FUZZ_COUNT multiplies the number of mutations (a longer hunt: QM_FUZZ_COUNT=5), QM_FUZZ_SEED
// starts from another seed; each failure names the seed that shows it. QM_FUZZ_INLINE=1 reads in
// the test's own process (for a debugger), QM_FUZZ_ONE=<seed> tries that seed alone.
#include "dvd/IfoFormat.h"
#include "dvd/IfoInput.h"
#include "joblist/MediaProbe.h"
#include "kestrel/Kestrel.h"
#include "player/PlayerEngine.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TitleSetMutation.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

// The leak checker's entry, present in the sanitizer build only.
extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

namespace {

using namespace std::chrono_literals;

/// What a child's exit code says.
constexpr int kTooLongCode = 3;     ///< it handed out more than its source plus a second
constexpr int kNotOpened = 4;   ///< refused: fine, a damaged file may be refused
constexpr int kLeakCode = 5;    ///< the leak checker found memory lost
/// Seconds beyond the source allowed: the readers fill a gap of up to a second (measured between
/// pictures' times, so the picture closing it lasts one PAL picture beyond).
constexpr double kSlack = 1.0 + 0.04;
/// A mutation taking longer than this is a hang (the sanitizer build is slow, so it is generous).
constexpr double kHangSeconds = 30;
/// A child using more memory than this grows without bound.
constexpr long kMostResidentMb = 1500;

enum class Outcome { kFine, kCrash, kFinding, kHang, kMemory, kTooLong };

const char* Describe(Outcome outcome) {
    switch (outcome) {
    case Outcome::kFine: return "fine";
    case Outcome::kCrash: return "crash";
    case Outcome::kFinding: return "sanitizer finding or failure";
    case Outcome::kHang: return "hang";
    case Outcome::kMemory: return "unbounded memory";
    case Outcome::kTooLong: return "output longer than its source";
    }
    return "?";
}

long ResidentMb(pid_t pid) {
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024) / 1024;
}

/// Runs `work` in a child process and judges how it ended. The child's output goes to `log`.
Outcome RunContained(const std::function<int()>& work, const std::string& log) {
    if (std::getenv("QM_FUZZ_INLINE")) {
        const int code = work();
        return code == 0 || code == kNotOpened ? Outcome::kFine : code == kTooLongCode ? Outcome::kTooLong : Outcome::kFinding;
    }
    std::fflush(nullptr);
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return Outcome::kFinding;
    if (pid == 0) {
        if (!std::freopen(log.c_str(), "w", stderr)) _exit(99);
        int code = work();
        // Leaks are looked for now, while the test's own objects are still reachable; the
        // child then ends without running the test program's clean-up.
        if (__lsan_do_recoverable_leak_check && __lsan_do_recoverable_leak_check() && code == 0) code = kLeakCode;
        std::fflush(nullptr);
        _exit(code);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kHangSeconds);
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        const bool late = std::chrono::steady_clock::now() > end;
        const bool swollen = ResidentMb(pid) > kMostResidentMb;
        if (late || swollen) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return late ? Outcome::kHang : Outcome::kMemory;
        }
        std::this_thread::sleep_for(5ms);
    }
    if (std::getenv("QM_FUZZ_VERBOSE"))
        std::printf("%.2f s\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    if (WIFSIGNALED(status)) return Outcome::kCrash;
    const int code = WEXITSTATUS(status);
    if (code == 0 || code == kNotOpened) return Outcome::kFine;
    if (code == kTooLongCode) return Outcome::kTooLong;
    return Outcome::kFinding;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

/// The ways a file is damaged: bytes overwritten here and there, a run of random bytes, a
/// field set to an extreme, a run zeroed, the end cut off.
void Mutate(std::string& bytes, std::mt19937& random, bool small) {
    if (bytes.empty()) return;
    auto at = [&](size_t span) { return std::uniform_int_distribution<size_t>(0, bytes.size() - std::min(span, bytes.size()))(random); };
    auto byte = [&] { return char(std::uniform_int_distribution<int>(0, 255)(random)); };
    switch (std::uniform_int_distribution<int>(0, small ? 3 : 4)(random)) {
    case 0: {  // a few bytes
        const int count = std::uniform_int_distribution<int>(1, 8)(random);
        for (int index = 0; index < count; ++index) bytes[at(1)] = byte();
        break;
    }
    case 1: {  // a 16- or 32-bit field set to an extreme
        static const uint32_t extremes[] = {0, 1, 0xFF, 0x7F, 0xFFFF, 0x8000, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 100};
        const uint32_t value = extremes[std::uniform_int_distribution<size_t>(0, std::size(extremes) - 1)(random)];
        const int width = std::uniform_int_distribution<int>(0, 1)(random) ? 2 : 4;
        const size_t place = at(size_t(width));
        for (int index = 0; index < width && place + size_t(index) < bytes.size(); ++index)
            bytes[place + size_t(index)] = char(value >> (8 * (width - 1 - index)));  // big-endian, as IFO files
        break;
    }
    case 2: {  // a run of random bytes
        const size_t length = std::uniform_int_distribution<size_t>(16, small ? 256 : 5000)(random);
        const size_t place = at(length);
        for (size_t index = place; index < std::min(bytes.size(), place + length); ++index) bytes[index] = byte();
        break;
    }
    case 3: {  // a run zeroed
        const size_t length = std::uniform_int_distribution<size_t>(4, small ? 128 : 20000)(random);
        const size_t place = at(length);
        std::fill(bytes.begin() + std::ptrdiff_t(place), bytes.begin() + std::ptrdiff_t(std::min(bytes.size(), place + length)), 0);
        break;
    }
    default:  // cut short
        bytes.resize(std::uniform_int_distribution<size_t>(bytes.size() / 8, bytes.size() - 1)(random));
        break;
    }
}

/// A title set authored at test time: two cells of a second each, PAL with AC-3 sound.
class Sources : public ::testing::Environment {
public:
    void SetUp() override {
        dir = new qmtest::TempDir;
        const std::string corpus = qmtest::DvdCorpus();
        const std::string command = "'" + qmtest::SourceDir() + "/tools/make_dvd_corpus.sh' '" + corpus + "' >/dev/null";
        if (std::system(command.c_str()) == 0) titleSet = corpus + "/fuzz_two_cells/VIDEO_TS";
        auto make = [&](const std::string& name, const std::string& arguments) {
            const std::string path = dir->Path() + "/" + name;
            const std::string line = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "
                                     "testsrc2=size=160x120:rate=25:duration=2 -f lavfi -i "
                                     "sine=sample_rate=44100:duration=2 " + arguments + " '" + path + "'";
            if (std::system(line.c_str()) == 0) media.push_back(path);
        };
        make("h264.mp4", "-c:v libx264 -preset ultrafast -g 10 -bf 2 -c:a aac");
        make("vp9.mkv", "-c:v libvpx-vp9 -deadline realtime -g 10 -c:a libvorbis");
        make("mpeg2.ts", "-c:v mpeg2video -g 10 -c:a mp2");
    }
    void TearDown() override { delete dir; }

    qmtest::TempDir* dir = nullptr;
    std::string titleSet;
    std::vector<std::string> media;
};

Sources* g_sources = nullptr;

int Scale() {
    if (std::getenv("QM_FUZZ_ONE")) return 0;
    const char* count = std::getenv("QM_FUZZ_COUNT");
    return count ? std::max(1, std::atoi(count)) : 1;
}

unsigned FirstSeed() {
    const char* one = std::getenv("QM_FUZZ_ONE");
    if (one) return unsigned(std::strtoul(one, nullptr, 10));
    const char* seed = std::getenv("QM_FUZZ_SEED");
    return seed ? unsigned(std::strtoul(seed, nullptr, 10)) : 20261216u;
}

/// Reads the title whole through the converter's DVD title reader.
int ReadTitle(const std::string& ifo, double source) {
    IfoParameters parameters;
    std::string error;
    AVFormatContext* context = nullptr;
    if (!AuthoredIfoParameters(ifo, parameters, error) || !OpenIfoTitle(ifo, parameters, &context, error))
        return kNotOpened;
    AVPacket* packet = av_packet_alloc();
    int code = 0;
    while (ifo_read_packet(context, packet) >= 0) {
        const AVStream* stream = context->streams[packet->stream_index];
        const double end = double(packet->pts + packet->duration) * av_q2d(stream->time_base);
        av_packet_unref(packet);
        if (end > source + kSlack) {
            double claimed = 0;
            if (parameters.ifo_pgc >= 0 && parameters.ifo_pgc < DVDifo_info.chain_count)
                for (int cell = 0; cell < DVDifo_info.chains[parameters.ifo_pgc].cell_count; ++cell)
                    claimed += DVDifo_info.chains[parameters.ifo_pgc].cells[cell].seconds;
            std::fprintf(stderr, "handed out up to %.2f s of a %.2f s title whose IFO file says %.2f s\n", end,
                         source, claimed);
            code = kTooLongCode;
            break;
        }
    }
    av_packet_free(&packet);
    CloseIfoTitle(&context);
    return code;
}

/// Examines the file as the job list's probe does.
int Probe(const std::string& path) {
    _ZemFileInfo info;
    GetAVFileInfo(path, info);
    return 0;
}

/// Plays a little of the file in the player engine, seeking about on the way.
int Play(const std::string& path) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!avp_init(160, 120)) return 0;  // no picture output here: nothing to try
    if (avp_open(path.c_str()) != 1) {
        avp_deinit();
        return kNotOpened;
    }
    std::thread loop([] { avp_run([](void*) {}, nullptr); });
    const double length = avp_get_length();
    std::this_thread::sleep_for(80ms);
    for (double place : {length / 2, length - 0.3, 0.0}) {
        avp_set_cur_pos(std::max(place, 0.0));
        std::this_thread::sleep_for(40ms);
    }
    avp_stop();
    loop.join();
    avp_deinit();
    return 0;
}

struct Tally {
    int runs = 0;
    std::map<Outcome, int> outcomes;
    std::vector<std::string> failures;

    void Add(Outcome outcome, const std::string& what, const std::string& log) {
        ++runs;
        ++outcomes[outcome];
        if (outcome == Outcome::kFine) return;
        std::string tail = ReadAll(log);
        if (tail.size() > 1500) tail = "…" + tail.substr(tail.size() - 1500);
        failures.push_back(what + ": " + Describe(outcome) + "\n" + tail);
    }
    std::string Summary() const {
        std::ostringstream out;
        out << runs << " runs:";
        for (const auto& [outcome, count] : outcomes) out << " " << Describe(outcome) << " " << count << ";";
        return out.str();
    }
};

}  // namespace

namespace {

// Each kind of source is tried in two halves (seeds alternating), so that the sanitizer build's
// two parts of this program take a like share.

void TryTitleSets(size_t half) {
    ASSERT_FALSE(g_sources->titleSet.empty()) << "cannot make the title set: the ffmpeg program and dvdauthor make it";
    qmtest::TempDir work;
    const std::string vts = g_sources->titleSet + "/VTS_01_0.IFO", vob = g_sources->titleSet + "/VTS_01_1.VOB";
    const std::string ifoBytes = ReadAll(vts), vobBytes = ReadAll(vob);
    const double source = 2.0;
    Tally tally;
    // Seeds that once found a fault come first: a sound frame of another shape than the track's
    // (837), a cell claiming a second more than it held (179), a table count libdvdread
    // allocated 2^64 bytes for (20261275).
    std::vector<unsigned> seeds;
    if (!std::getenv("QM_FUZZ_ONE")) seeds = {837, 179, 20261275};
    const int count = std::max(120 * Scale(), 1);
    for (int index = 0; index < count; ++index) seeds.push_back(FirstSeed() + unsigned(index));
    for (size_t index = half; index < seeds.size(); index += 2) {
        const unsigned seed = seeds[index];
        std::mt19937 random(seed);
        const std::string folder = work.Path() + "/set";
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::string damage;
        if (seed % 2) {
            // A damage of the kind discs have: a chain's cells, times and sectors, a table's
            // count, a VOB's bytes or times (the backup IFO damaged alike).
            qmtest::CopyTitleSet(g_sources->titleSet, folder);
            damage = qmtest::MutateTitleSet(folder, seed);
        } else {
            // Bytes anywhere: mostly the information file, often the pictures and sound,
            // sometimes both.
            std::string ifo = ifoBytes, title = vobBytes;
            const int where = std::uniform_int_distribution<int>(0, 9)(random);
            if (where < 6) Mutate(ifo, random, true);
            if (where >= 4) Mutate(title, random, false);
            if (where == 9) Mutate(ifo, random, true);
            WriteAll(folder + "/VTS_01_0.IFO", ifo);
            WriteAll(folder + "/VTS_01_1.VOB", title);
            damage = "bytes";
        }
        const std::string ifoPath = folder + "/VTS_01_0.IFO", log = work.Path() + "/log";
        const std::string what = " (" + damage + "), seed " + std::to_string(seed);
        tally.Add(RunContained([&] { return ReadTitle(ifoPath, source); }, log), "title reader" + what, log);
        tally.Add(RunContained([&] { return Probe(ifoPath); }, log), "probe" + what, log);
        if (index / 2 % 4 == 0) tally.Add(RunContained([&] { return Play(ifoPath); }, log), "player" + what, log);
    }
    std::printf("title sets: %s\n", tally.Summary().c_str());
    for (const std::string& failure : tally.failures) ADD_FAILURE() << failure;
}

void TryMediaFiles(int half) {
    ASSERT_EQ(g_sources->media.size(), 3u) << "cannot make the media files: the ffmpeg program makes them";
    qmtest::TempDir work;
    Tally tally;
    const int count = std::max(16 * Scale(), 1);
    for (const std::string& source : g_sources->media) {
        const std::string bytes = ReadAll(source);
        const std::string path = work.Path() + "/damaged" + fs::path(source).extension().string();
        for (int index = half; index < count; index += 2) {
            const unsigned seed = FirstSeed() + unsigned(index);
            std::mt19937 random(seed);
            std::string damaged = bytes;
            const int rounds = std::uniform_int_distribution<int>(1, 3)(random);
            for (int round = 0; round < rounds; ++round) Mutate(damaged, random, false);
            WriteAll(path, damaged);
            const std::string log = work.Path() + "/log";
            const std::string what = fs::path(source).filename().string() + ", seed " + std::to_string(seed);
            tally.Add(RunContained([&] { return Probe(path); }, log), "probe, " + what, log);
            tally.Add(RunContained([&] { return Play(path); }, log), "player, " + what, log);
        }
    }
    std::printf("media files: %s\n", tally.Summary().c_str());
    for (const std::string& failure : tally.failures) ADD_FAILURE() << failure;
}

}  // namespace

TEST(MutationFuzz, damaged_title_sets_never_crash_hang_or_run_long) { TryTitleSets(0); }
TEST(MutationFuzz, damaged_title_sets_never_crash_hang_or_run_long_other_seeds) { TryTitleSets(1); }
TEST(MutationFuzz, damaged_media_files_never_crash_or_hang_the_probe_or_the_player) { TryMediaFiles(0); }
TEST(MutationFuzz, damaged_media_files_never_crash_or_hang_the_probe_or_the_player_other_seeds) { TryMediaFiles(1); }

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    g_sources = new Sources;
    ::testing::AddGlobalTestEnvironment(g_sources);
    return RUN_ALL_TESTS();
}
