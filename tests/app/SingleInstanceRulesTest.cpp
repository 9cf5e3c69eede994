// What a later launch and the running instance agree on without a window: where the lock and the
// socket lie, when a lock is left from an instance that has ended, and the message of files.
#include "app/HandOverMessage.h"
#include "app/InstanceAddress.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utime.h>

using qmtest::TempDir;
namespace fs = std::filesystem;

namespace {

mode_t Permissions(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

/// Makes `path` look as if written a minute ago.
void Age(const std::string& path) {
    const time_t past = ::time(nullptr) - 60;
    const utimbuf times{past, past};
    ::utime(path.c_str(), &times);
}

}  // namespace

TEST(HandOverMessage, every_name_arrives_as_it_left) {
    const std::vector<std::vector<std::string>> lists = {
        {},
        {"/home/ann/clip.mp4"},
        {"/home/ann/My Films/a b  c.mov", "/tmp/it's \"quoted\".mkv", "/tmp/back\\slash\\.avi"},
        {"/home/ann/Vidéos/Ünïcødé 映画 фильм.mp4", "/tmp/line\nbreak.mp4", "/tmp/tab\there.mp4"},
        {"/tmp/\xff\xfe not UTF-8.mp4", "/tmp/dup.mp4", "/tmp/dup.mp4"},
    };
    for (const auto& files : lists) {
        const std::string message = EncodeHandOver(files);
        std::vector<std::string> decoded{"left over"};
        ASSERT_TRUE(DecodeHandOver(message.data(), message.size(), decoded));
        EXPECT_EQ(decoded, files);
    }
}

TEST(HandOverMessage, other_data_is_no_message_and_relative_names_are_left_out) {
    const std::string good = EncodeHandOver({"/a.mp4"});
    std::vector<std::string> files;
    const std::string refused[] = {
        "",
        "/a.mp4",
        good.substr(0, good.size() - 1),  // the last name not ended
        good.substr(0, 5),
        std::string("quillmark-open-2\0/a.mp4\0", 24),
    };
    for (const std::string& data : refused) {
        files = {"left over"};
        EXPECT_FALSE(DecodeHandOver(data.data(), data.size(), files)) << data;
        EXPECT_TRUE(files.empty());
    }
    EXPECT_FALSE(DecodeHandOver(nullptr, 4, files));

    std::string mixed = EncodeHandOver({"/a.mp4", "relative.mp4", "", "../up.mp4", "/b.mp4"});
    ASSERT_TRUE(DecodeHandOver(mixed.data(), mixed.size(), files));
    EXPECT_EQ(files, (std::vector<std::string>{"/a.mp4", "/b.mp4"}));
}

TEST(InstanceAddress, one_settings_folder_gives_one_address_in_a_private_folder) {
    TempDir dir;
    const std::string runtime = dir.Path() + "/runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    const std::string settings = dir.Path() + "/My Apps/Quillmark.app/Contents/Resources";
    fs::create_directories(settings);

    const InstanceAddress address = LocateInstance(settings, "Quillmark", runtime);
    EXPECT_EQ(address.folder, runtime);
    EXPECT_EQ(address.socketPath.rfind(runtime + "/Quillmark-", 0), 0u) << address.socketPath;
    EXPECT_EQ(address.LockPath().rfind(runtime + "/Quillmark-", 0), 0u) << address.LockPath();
    EXPECT_NE(address.LockPath(), address.socketPath);

    // Another spelling of the same folder; a folder beside it.
    const InstanceAddress same = LocateInstance(dir.Path() + "/My Apps/./Quillmark.app/Contents/Resources/", "Quillmark", runtime);
    EXPECT_EQ(same.socketPath, address.socketPath);
    EXPECT_EQ(same.lockName, address.lockName);
    fs::create_directories(dir.Path() + "/other");
    const InstanceAddress other = LocateInstance(dir.Path() + "/other", "Quillmark", runtime);
    EXPECT_NE(other.socketPath, address.socketPath);
    EXPECT_NE(other.lockName, address.lockName);
}

TEST(InstanceAddress, without_a_private_runtime_folder_a_private_folder_in_the_settings_is_made) {
    TempDir dir;
    const std::string settings = dir.Path() + "/settings";
    fs::create_directories(settings);
    const std::string open = dir.Path() + "/open";
    fs::create_directories(open);
    fs::permissions(open, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    fs::create_directory_symlink(dir.Path() + "/settings", dir.Path() + "/link");
    const std::string instance = settings + "/.instance";

    // Unset, relative, missing, readable by others, or a link: not the runtime folder.
    for (const std::string& runtime : {std::string(), std::string("run/user"), dir.Path() + "/missing", open,
                                       dir.Path() + "/link"}) {
        const InstanceAddress address = LocateInstance(settings, "Quillmark", runtime);
        EXPECT_EQ(address.folder, instance) << runtime;
        EXPECT_EQ(address.socketPath.rfind(instance + "/", 0), 0u) << runtime;
    }
    EXPECT_EQ(Permissions(instance), 0700u);

    // A folder of that name that others may enter is not used; nor is a settings folder whose
    // socket path would not fit: the temporary folder's private folder stands in.
    fs::permissions(instance, fs::perms::owner_all | fs::perms::others_exec);
    const std::string temporary = fs::temp_directory_path().string() + "/Quillmark-" + std::to_string(::geteuid());
    EXPECT_EQ(LocateInstance(settings, "Quillmark", "").folder, temporary);
    const std::string deep = dir.Path() + "/" + std::string(120, 'd');
    fs::create_directories(deep);
    const InstanceAddress address = LocateInstance(deep, "Quillmark", "");
    EXPECT_EQ(address.folder, temporary);
    EXPECT_LT(address.socketPath.size(), sizeof(sockaddr_un::sun_path));
    EXPECT_EQ(Permissions(temporary), 0700u);
}

TEST(InstanceAddress, only_a_lock_nobody_holds_is_removed) {
    TempDir dir;
    // A number of a living process (this one), as a process given the number of an ended
    // instance would have.
    const std::string pid = std::to_string(::getpid());
    struct Case {
        const char* name;
        bool held;
        bool old;
        bool removed;
    };
    const Case cases[] = {
        {"left.lock", false, true, true},
        {"held.lock", true, true, false},
        {"being-made.lock", false, false, false},
    };
    for (const Case& c : cases) {
        const std::string path = dir.WriteFile(c.name, pid);
        ::chmod(path.c_str(), 0600);
        if (c.old) Age(path);
        int holder = -1;
        if (c.held) {
            holder = ::open(path.c_str(), O_RDWR);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            ASSERT_EQ(::fcntl(holder, F_SETLK, &lock), 0);
        }
        EXPECT_EQ(RemoveStaleLock(path), c.removed) << c.name;
        EXPECT_EQ(fs::exists(path), !c.removed) << c.name;
        if (holder >= 0) ::close(holder);
    }
    EXPECT_FALSE(RemoveStaleLock(dir.Path() + "/missing.lock"));
}
