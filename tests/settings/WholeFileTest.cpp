// The one reader of the application's own files: only regular files within the limit are read,
// without ever waiting on a FIFO or a device; a refused file is named on standard error.
#include "settings/WholeFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using qmtest::TempDir;
namespace fs = std::filesystem;

// Each case goes through both CheckFileToRead and ReadWholeFile with the same 16-byte limit, and
// both must agree on the result.
TEST(WholeFile, only_regular_files_within_the_limit_are_read_and_the_others_are_named) {
    TempDir dir;
    const std::string fifo = dir.Path() + "/fifo.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The links to a character device and to the FIFO check that the kind of file is judged on the
    // link's target.
    fs::create_symlink("/dev/zero", dir.Path() + "/zero.ini");
    fs::create_symlink(fifo, dir.Path() + "/link to fifo.ini");
    fs::create_directory(dir.Path() + "/folder.ini");
    dir.WriteFile("small.ini", "[Main]\nName=Ä\n");
    // Exactly 16 bytes is at the limit and is accepted; the 17-byte file is refused.
    dir.WriteFile("at limit.ini", std::string(16, 'x'));
    dir.WriteFile("over limit.ini", std::string(17, 'x'));
    fs::create_symlink(dir.Path() + "/small.ini", dir.Path() + "/link to small.ini");

    struct Case {
        const char* name;
        FileCheck check;
        std::string text;
    };
    // A path that runs through a regular file counts as missing, not as refused.
    const Case cases[] = {
        {"small.ini", FileCheck::usable, "[Main]\nName=Ä\n"},
        {"link to small.ini", FileCheck::usable, "[Main]\nName=Ä\n"},
        {"at limit.ini", FileCheck::usable, std::string(16, 'x')},
        {"over limit.ini", FileCheck::refused, ""},
        {"fifo.ini", FileCheck::refused, ""},
        {"link to fifo.ini", FileCheck::refused, ""},
        {"zero.ini", FileCheck::refused, ""},
        {"folder.ini", FileCheck::refused, ""},
        {"missing.ini", FileCheck::missing, ""},
        {"small.ini/below a file.ini", FileCheck::missing, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Path() + "/" + c.name;
        testing::internal::CaptureStderr();
        EXPECT_EQ(CheckFileToRead(path, 16), c.check);
        // text starts out non-empty, so the expected empty string shows that a refused or missing
        // read clears it.
        std::string text = "left over";
        EXPECT_EQ(ReadWholeFile(path, 16, text), c.check);
        EXPECT_EQ(text, c.text);
        // Standard error is captured around both calls: a refused file must be named in double
        // quotes, and any other result must print nothing.
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.check == FileCheck::refused)
            EXPECT_NE(said.find("\"" + path + "\""), std::string::npos) << said;
        else
            EXPECT_EQ(said, "") << "a missing or usable file is nothing to report";
    }
}

TEST(WholeFile, a_file_kept_as_damaged_keeps_what_it_held) {
    TempDir dir;
    const std::string path = dir.WriteFile("queue.ini", "old text");
    // KeepCopyAsDamaged writes the given text to the path with .damaged appended and leaves the
    // source in place.
    ASSERT_TRUE(KeepCopyAsDamaged(path, "old text"));
    EXPECT_EQ(dir.ReadFile("queue.ini.damaged"), "old text");
    EXPECT_EQ(dir.ReadFile("queue.ini"), "old text") << "a copy leaves the file in place";

    dir.WriteFile("config.ini", "older text");
    // KeepAsDamaged moves the file itself to .damaged, so the original path no longer exists.
    ASSERT_TRUE(KeepAsDamaged(dir.Path() + "/config.ini"));
    EXPECT_FALSE(fs::exists(dir.Path() + "/config.ini"));
    EXPECT_EQ(dir.ReadFile("config.ini.damaged"), "older text");
    EXPECT_FALSE(KeepAsDamaged(dir.Path() + "/config.ini")) << "nothing left to move";
    // A folder at the path is not moved, and the call returns false.
    fs::create_directory(dir.Path() + "/config.ini");
    EXPECT_FALSE(KeepAsDamaged(dir.Path() + "/config.ini")) << "a folder stays where it is";
    EXPECT_TRUE(fs::is_directory(dir.Path() + "/config.ini"));
}
