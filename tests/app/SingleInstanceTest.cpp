// The application started twice for one settings folder, as real processes on the display: the
// later launch hands its files to the running window and ends; an instance killed outright does
// not keep the next one from starting; files handed over while a modal dialog runs wait for it.
#include "app/InstanceAddress.h"
#include "app/SingleInstance.h"
#include "settings/AppPref.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/fileconf.h>
#include <wx/mstream.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using qmtest::ScopedCwd;
using qmtest::ScopedEnv;
using qmtest::TempDir;
namespace fs = std::filesystem;

namespace {

/// One launch of the application, its output kept in a file; killed if still running at the end.
class Launch {
public:
    Launch(const std::string& executable, const std::string& folder, const std::vector<std::string>& files,
           const std::string& log) {
        m_pid = ::fork();
        if (m_pid != 0) return;
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        if (::chdir(folder.c_str()) != 0) ::_exit(120);
        std::vector<char*> argv{const_cast<char*>(executable.c_str())};
        for (const std::string& file : files) argv.push_back(const_cast<char*>(file.c_str()));
        argv.push_back(nullptr);
        ::execv(executable.c_str(), argv.data());
        ::_exit(121);
    }
    ~Launch() {
        if (m_pid > 0 && !m_ended) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    /// Waits up to `seconds` for the end; true when it ended (the exit status is then ExitCode()).
    bool WaitForEnd(int seconds) {
        if (m_pid <= 0) return true;  // never started
        for (int round = 0; !m_ended; ++round) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_ended = true;
                m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            } else if (round >= seconds * 20) {
                break;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        return m_ended;
    }
    bool Running() { return !WaitForEnd(0); }
    void Kill(int signal) {
        if (m_pid <= 0 || m_ended) return;
        ::kill(m_pid, signal);
        WaitForEnd(30);
    }
    int ExitCode() const { return m_exitCode; }

private:
    pid_t m_pid = -1;
    bool m_ended = false;
    int m_exitCode = -1;
};

/// A bundle of the test's own whose executable is a copy of the build's (a bundle is found from
/// the executable's real path), so that its settings, job list and lock are its own; a home, a
/// configuration folder and a runtime folder of its own; two clips.
class SingleInstance : public ::testing::Test {
protected:
    SingleInstance()
        : m_home("HOME", m_dir.Path() + "/home"),
          m_configHome("XDG_CONFIG_HOME", m_dir.Path() + "/home/.config"),
          m_runtime("XDG_RUNTIME_DIR", m_dir.Path() + "/runtime"),
          m_noBridge("NO_AT_BRIDGE", "1"),
          m_settingsBackend("GSETTINGS_BACKEND", "memory") {
        const fs::path contents = fs::path(m_dir.Path()) / "Quillmark.app/Contents";
        const fs::path build = fs::path(qmtest::BundleDir()) / "Contents";
        fs::create_directories(contents / "MacOS");
        fs::create_directories(contents / "Resources");
        fs::copy_file(build / "MacOS/Quillmark", contents / "MacOS/Quillmark");
        for (const char* program : {"vemto", "libkestrel.so"})
            fs::create_symlink(build / "MacOS" / program, contents / "MacOS" / program);
        for (const char* folder : {"lang", "skin", "profile"})
            fs::create_directory_symlink(build / "Resources" / folder, contents / "Resources" / folder);
        fs::copy_file(build / "Info.plist", contents / "Info.plist");
        m_executable = (contents / "MacOS/Quillmark").string();
        m_queue = (contents / "Resources/queue.ini").string();
        fs::create_directories(m_dir.Path() + "/home");
        fs::create_directories(Runtime());
        fs::permissions(Runtime(), fs::perms::owner_all);
    }
    ~SingleInstance() override {
        if (HasFailure()) {
            std::ifstream log(m_dir.Path() + "/launches.log");
            std::cerr << "output of the launches:\n" << log.rdbuf() << std::endl;
        }
    }

    std::string Runtime() const { return m_dir.Path() + "/runtime"; }

    static bool MakeClip(const std::string& path) {
        const std::string command =
            "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=160x120:rate=10 -t 1 "
            "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -f mp4 '" + path + "' </dev/null";
        return std::system(command.c_str()) == 0;
    }

    std::unique_ptr<Launch> Start(const std::string& folder, const std::vector<std::string>& files) {
        return std::make_unique<Launch>(m_executable, folder, files, m_dir.Path() + "/launches.log");
    }

    /// The source of every job in the job list file, in list order.
    std::vector<std::string> QueuedFiles() const {
        // Never waits on a FIFO or reads a device put in the file's place.
        std::error_code error;
        if (!fs::is_regular_file(m_queue, error)) return {};
        std::ifstream in(m_queue, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        wxMemoryInputStream stream(text.data(), text.size());
        wxFileConfig file(stream, wxConvUTF8);
        std::vector<std::string> sources;
        const long count = file.ReadLong("/Queue/Count", 0);
        for (long number = 1; number <= count; ++number) {
            const wxString source = file.Read(wxString::Format("/Job%ld/Source", number));
            sources.emplace_back(source.utf8_str());
        }
        return sources;
    }

    /// Waits up to a minute for the job list to hold `file`.
    bool WaitForJob(const std::string& file) const {
        for (int round = 0; round < 600; ++round) {
            const std::vector<std::string> files = QueuedFiles();
            if (std::find(files.begin(), files.end(), file) != files.end()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    TempDir m_dir;
    ScopedEnv m_home;
    ScopedEnv m_configHome;
    ScopedEnv m_runtime;
    ScopedEnv m_noBridge;
    ScopedEnv m_settingsBackend;
    std::string m_executable;
    std::string m_queue;
};

}  // namespace

TEST_F(SingleInstance, a_later_launch_hands_its_files_to_the_running_window_and_ends) {
    const std::string first = m_dir.Path() + "/first clip.mp4";
    const std::string elsewhere = m_dir.Path() + "/somewhere else";
    const std::string odd = "it's \"quoted\" \\ Ünïcødé 映画.mp4";
    fs::create_directories(elsewhere + "/sub dir");
    if (!MakeClip(first) || !MakeClip(elsewhere + "/plain.mp4")) FAIL() << "cannot make the test media: the ffmpeg program is needed";
    fs::rename(elsewhere + "/plain.mp4", elsewhere + "/sub dir/" + odd);

    auto running = Start(m_dir.Path(), {"first clip.mp4"});
    ASSERT_TRUE(WaitForJob(first));
    ASSERT_TRUE(running->Running());

    // A relative name, taken from the later launch's own folder.
    auto later = Start(elsewhere, {"sub dir/" + odd});
    ASSERT_TRUE(later->WaitForEnd(30)) << "the later launch did not end";
    EXPECT_EQ(later->ExitCode(), 0);
    ASSERT_TRUE(WaitForJob(elsewhere + "/sub dir/" + odd));
    EXPECT_TRUE(running->Running());
    EXPECT_EQ(QueuedFiles(), (std::vector<std::string>{first, elsewhere + "/sub dir/" + odd}));

    // A launch without files only brings the window forward.
    auto bare = Start(elsewhere, {});
    ASSERT_TRUE(bare->WaitForEnd(30));
    EXPECT_EQ(bare->ExitCode(), 0);
    EXPECT_EQ(QueuedFiles().size(), 2u);

    // The socket and the lock lie in the runtime folder, for this user only.
    int sockets = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(Runtime())) {
        struct stat info {};
        ASSERT_EQ(::lstat(entry.path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 077, 0u) << entry.path();
        sockets += S_ISSOCK(info.st_mode) ? 1 : 0;
    }
    EXPECT_EQ(sockets, 1);
    running->Kill(SIGTERM);
}

TEST_F(SingleInstance, an_instance_killed_outright_leaves_nothing_that_keeps_the_next_from_starting) {
    // Without a runtime folder the socket and the lock lie in the settings folder.
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", "", true);
    const std::string first = m_dir.Path() + "/first.mp4";
    const std::string second = m_dir.Path() + "/second.mp4";
    const std::string third = m_dir.Path() + "/third.mp4";
    if (!MakeClip(first) || !MakeClip(second) || !MakeClip(third)) FAIL() << "cannot make the test media: the ffmpeg program is needed";

    auto killed = Start(m_dir.Path(), {first});
    ASSERT_TRUE(WaitForJob(first));
    const std::string instanceFolder = fs::path(m_queue).parent_path().string() + "/.instance";
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(instanceFolder))
        left.push_back(entry.path().filename().string());
    ASSERT_EQ(left.size(), 2u) << "a lock and a socket";
    killed->Kill(SIGKILL);
    for (const std::string& name : left) EXPECT_TRUE(fs::exists(fs::symlink_status(instanceFolder + "/" + name))) << name;

    auto next = Start(m_dir.Path(), {second});
    ASSERT_TRUE(WaitForJob(second));
    EXPECT_TRUE(next->Running()) << "the next launch became the running instance";

    // And it takes later launches' files over the socket it made in place of the old one.
    auto later = Start(m_dir.Path(), {third});
    ASSERT_TRUE(later->WaitForEnd(30));
    EXPECT_EQ(later->ExitCode(), 0);
    EXPECT_TRUE(WaitForJob(third));
    EXPECT_EQ(QueuedFiles(), (std::vector<std::string>{first, second, third}));
    next->Kill(SIGTERM);
}

TEST_F(SingleInstance, files_handed_over_while_a_modal_dialog_runs_are_delivered_once_it_closes) {
    // This process is the running instance of the test bundle's settings folder.
    ScopedCwd cwd(m_dir.Path());
    g_pref.SetAppName("Quillmark");
    CSingleInstance instance;
    ASSERT_EQ(instance.Claim(LocateInstance(g_pref.GetSettingsDir(), "Quillmark", Runtime()), {}),
              CSingleInstance::Role::primary);
    std::vector<std::vector<std::string>> delivered;
    ASSERT_TRUE(instance.Listen(
        [&delivered](const std::vector<std::string>& files) {
            delivered.push_back(files);
            return true;
        },
        [] { return true; }));

    const std::string elsewhere = m_dir.Path() + "/elsewhere";
    fs::create_directories(elsewhere);
    std::unique_ptr<Launch> later;
    size_t deliveredUnderDialog = 0;
    int ticksAfterEnd = 0;
    wxDialog dialog(nullptr, wxID_ANY, "modal");
    wxTimer tick(&dialog);
    dialog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!later) {
            later = Start(elsewhere, {"clip.mp4"});
        } else if (later->WaitForEnd(0) && ++ticksAfterEnd == 10) {
            // A second after the launch ended its message has long been read.
            deliveredUnderDialog = delivered.size();
            tick.Stop();
            dialog.EndModal(wxID_OK);
        }
    });
    tick.Start(100);
    dialog.ShowModal();

    ASSERT_TRUE(later && later->WaitForEnd(0));
    EXPECT_EQ(later->ExitCode(), 0);
    EXPECT_EQ(deliveredUnderDialog, 0u);
    for (int round = 0; round < 200 && delivered.empty(); ++round) {
        wxYield();
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_EQ(delivered, (std::vector<std::vector<std::string>>{{elsewhere + "/clip.mp4"}}));
}

TEST_F(SingleInstance, settings_files_that_are_no_regular_files_or_too_large_never_keep_the_window_from_opening) {
    // Each case starts the application on a fresh settings folder with one hostile file; the
    // window opens (it takes the clip named on the command line into its job list), the file is
    // named on standard error, and one that is written again is first moved aside.
    const std::string clip = m_dir.Path() + "/clip.mp4";
    if (!MakeClip(clip)) FAIL() << "cannot make the test media: the ffmpeg program is needed";
    const fs::path resources = fs::path(m_queue).parent_path();
    const fs::path build = fs::path(qmtest::BundleDir()) / "Contents/Resources";
    auto fifo = [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path; };
    auto zero = [](const fs::path& path) { fs::create_symlink("/dev/zero", path); };
    auto large = [](const fs::path& path, const std::string& head, size_t size) {
        std::ofstream out(path, std::ios::binary);
        out << head << std::string(size, 'v') << "\n";
    };
    // A folder of its own in place of the link to the build's, its files linked one by one.
    auto ownFolder = [&](const std::string& name) {
        const fs::path folder = resources / name;
        fs::remove(folder);
        fs::create_directory(folder);
        for (const fs::directory_entry& entry : fs::directory_iterator(build / name))
            fs::create_symlink(entry.path(), folder / entry.path().filename());
        return folder;
    };
    struct Case {
        const char* name;
        std::string file;  // relative to the Resources folder
        std::function<void(const fs::path&)> make;
        bool movedAside;  // written again at the start: the hostile file is kept beside it
    };
    const Case cases[] = {
        {"job list FIFO", "queue.ini", fifo, true},
        {"job list link to /dev/zero", "queue.ini", zero, true},
        {"job list with a 60 MB value", "queue.ini",
         [&](const fs::path& path) { large(path, "[Queue]\nCount=1\n[Job1]\nSource=", 60u << 20); }, true},
        {"enabled profiles FIFO", "preferences.ini", fifo, false},
        {"enabled profiles link to /dev/zero", "preferences.ini", zero, false},
        {"preferences of 30 MB", "config.ini",
         [&](const fs::path& path) { large(path, "[Preferences]\nlanguage=", 30u << 20); }, true},
        {"preferences FIFO", "config.ini", fifo, true},
        {"run log FIFO", "run.log", fifo, true},
        {"skin bitmap FIFO", "skin/default/background.bmp",
         [&](const fs::path& path) {
             ownFolder("skin");
             const fs::path skin = ownFolder("skin/default");
             fs::remove(skin / "background.bmp");
             fifo(path);
         },
         false},
        {"profile with a 10 MB name", "profile/big.pf",
         [&](const fs::path& path) {
             ownFolder("profile");
             large(path, "[Main]\nName=", 10u << 20);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : {"queue.ini", "preferences.ini", "config.ini", "run.log"})
            for (const std::string& file : {std::string(name), std::string(name) + ".damaged"})
                fs::remove(resources / file);
        for (const char* name : {"skin", "profile"}) {
            fs::remove_all(resources / name);
            fs::create_directory_symlink(build / name, resources / name);
        }
        const fs::path hostile = resources / c.file;
        c.make(hostile);
        const fs::file_type type = fs::symlink_status(hostile).type();
        fs::remove(m_dir.Path() + "/launches.log");

        auto running = Start(m_dir.Path(), {clip});
        ASSERT_TRUE(WaitForJob(clip)) << "no window";
        EXPECT_TRUE(running->Running());
        EXPECT_EQ(QueuedFiles(), std::vector<std::string>{clip}) << "the defaults: an empty list, then the clip";
        running->Kill(SIGTERM);
        EXPECT_FALSE(running->Running());
        std::ifstream log(m_dir.Path() + "/launches.log");
        const std::string said((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        EXPECT_NE(said.find("skipped \"" + hostile.string() + "\""), std::string::npos) << said;
        if (c.movedAside) {
            fs::path kept = hostile;
            kept += ".damaged";
            EXPECT_EQ(fs::symlink_status(kept).type(), type) << "the file as it was, moved aside";
        }
    }
}
