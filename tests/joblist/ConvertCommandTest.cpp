/*
 * Tests for the functions that turn a profile, a probed source and two paths into the converter's
 * argument string, and that build a thumbnail command. Each test writes a profile file into a
 * temporary folder, loads it with CProfileFromFile, and fills a _ZemFileInfo by hand, so no media
 * is probed. The expected strings are compared exactly, so the spacing and the order of options
 * are checked too. One test splits the built line back into words, which checks the quoting from
 * the other side.
 */
#include "joblist/ConvertCommand.h"
#include "joblist/ZemFileInfo.h"
#include "process/ZemExecute.h"
#include "profile/ProfileFromFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

using qmtest::TempDir;

// Each row lists the [Main] and [Parameter] text of a profile, whether the source has a picture,
// the source's length, the two paths and the exact argument string expected. A size whose last
// field is Auto comes unquoted from the first video stream; a size the profile sets is quoted. A
// start past the 90 s length reads as 0.00. A zero track choice adds no option. Quotes and
// backslashes in paths are escaped with a backslash.
TEST(ConvertCommand, arguments_follow_the_profile_and_the_file) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string main;        // profile [Main]
        std::string parameters;  // profile [Parameter]
        bool hasVideo;
        int sourceSeconds;
        std::string source, target;
        std::string expected;
    };
    // The format and the extension are the same here, so no -f option follows the input. The psp
    // row shows one appearing when they differ.
    const std::string mp4 = "Name=P\nFormat=mp4\nExtName=mp4\n";
    const Case cases[] = {
        {"size from the first video stream", mp4, "s=,Auto,Auto\n", true, 90, "/in/a.mov", "/out/a.mp4",
         " -@ -y  -s 720x576 -t 0.00 -i \"/in/a.mov\" \"/out/a.mp4\""},
        {"no size for a file without pictures", mp4, "s=,Auto,Auto\n", false, 90, "/in/a.wav", "/out/a.mp4",
         " -@ -y  -t 0.00 -i \"/in/a.wav\" \"/out/a.mp4\""},
        {"size the profile sets", mp4, "s=,Auto,320x240\n", true, 90, "/in/a.mov", "/out/a.mp4",
         " -@ -y -s \"320x240\"   -t 0.00 -i \"/in/a.mov\" \"/out/a.mp4\""},
        {"start and duration", mp4, "ss=,00:00:00,00:00:12\nt=,Full,30\ns=,,cif\n", true, 90, "/a", "/b",
         " -@ -y -s \"cif\"   -ss 12.00 -t 30.00 -i \"/a\" \"/b\""},
        {"start beyond the duration", mp4, "ss=,00:00:00,00:01:35\ns=,,cif\n", true, 90, "/a", "/b",
         " -@ -y -s \"cif\"   -ss 0.00 -t 0.00 -i \"/a\" \"/b\""},
        {"format unlike the extension, frame rate", "Name=P\nFormat=psp\nExtName=mp4\n", "r=,Auto,29.97\ns=,,cif\n",
         true, 90, "/a", "/b", " -@ -y -s \"cif\"    -t 0.00 -i \"/a\" -f psp -r 29.97 \"/b\""},
        {"tracks left to the converter", mp4, "s=,,cif\natrack=,0,0\nstrack=,0,0\nsburn=,,False\n", true, 90, "/a",
         "/b", " -@ -y -s \"cif\"      -t 0.00 -i \"/a\" \"/b\""},
        {"chosen sound and subtitle tracks", mp4, "s=,,cif\natrack=,0,2\nstrack=,0,3\nsburn=,,True\n", true, 90, "/a",
         "/b", " -@ -y -s \"cif\"  -atrack \"2\"  -strack \"3\"  -sburn  -t 0.00 -i \"/a\" \"/b\""},
        {"quotes and backslashes in paths", mp4, "s=,,cif\n", true, 90, "/in/say \"hi\"\\x.mov", "/out/C:\\ \"q\".mp4",
         " -@ -y -s \"cif\"   -t 0.00 -i \"/in/say \\\"hi\\\"\\\\x.mov\" \"/out/C:\\\\ \\\"q\\\".mp4\""},
    };
    for (const Case& c : cases) {
        // Each row gets its own file, named after the row, so no row reads another row's profile.
        CProfileFromFile profile(
            dir.WriteFile(std::string(c.name) + ".pf", "[Main]\n" + c.main + "[Parameter]\n" + c.parameters));
        // A profile that failed to load would show up as an empty name. Stopping here keeps such a
        // failure from reading as a wrong argument string.
        ASSERT_FALSE(profile.GetProfileName(false).empty()) << c.name;
        _ZemFileInfo info;
        // For example, 90 seconds is stored as 1 minute and 30 seconds.
        info.minutes = c.sourceSeconds / 60;
        info.seconds = c.sourceSeconds % 60;
        // The 720x576 stream is where the "-s 720x576" of the Auto-size rows comes from. Without
        // it that option is left out.
        if (c.hasVideo) {
            _VideoStreamInfo video;
            video.width = 720;
            video.height = 576;
            info.video_streams.Add(video);
        }
        EXPECT_EQ(BuildConvertArguments(profile, info, c.source, c.target), c.expected) << c.name;
    }
}

// Without a size of its own the profile keeps the picture's size as the converter will make it:
// of the track it converts (flagged default, not the cover art), turned upright.
TEST(ConvertCommand, a_sources_own_size_is_that_of_the_converted_picture_as_shown) {
    TempDir dir;
    // Auto as the size makes the size follow the source, so each row below checks which track is
    // measured and how it is turned.
    CProfileFromFile profile(dir.WriteFile("p.pf", "[Main]\nName=P\nFormat=mp4\nExtName=mp4\n[Parameter]\ns=,Auto,Auto\n"));
    struct Track {
        int width, height, rotation;
        bool isDefault, cover;
    };
    const struct {
        const char* name;
        std::vector<Track> tracks;
        const char* size;
    } cases[] = {
        {"phone turned a quarter", {{320, 240, 90, true, false}}, "-s 240x320 "},
        {"turned three quarters", {{320, 240, 270, false, false}}, "-s 240x320 "},
        {"upside down", {{320, 240, 180, false, false}}, "-s 320x240 "},
        {"cover art before the film", {{600, 600, 0, false, true}, {1280, 720, 0, false, false}}, "-s 1280x720 "},
        {"second track flagged default", {{640, 480, 0, false, false}, {1920, 1080, 0, true, false}}, "-s 1920x1080 "},
        {"nothing but cover art", {{600, 600, 0, false, true}}, "-s 600x600 "},
    };
    // A rotation of 90 or 270 swaps width and height; 180 keeps them. Cover art is passed over
    // while another track exists. The track flagged default wins over the first one.
    for (const auto& c : cases) {
        _ZemFileInfo info;
        // Only a length is set; the file's other facts stay at their defaults.
        info.seconds = 30;
        for (const Track& track : c.tracks) {
            _VideoStreamInfo video;
            video.width = track.width;
            video.height = track.height;
            video.rotation = track.rotation;
            video.is_default = track.isDefault;
            video.attached_pic = track.cover;
            info.video_streams.Add(video);
        }
        const std::string arguments = BuildConvertArguments(profile, info, "/a", "/b");
        // The trailing space in each expected size keeps a longer number, such as 240x3200, from
        // matching.
        EXPECT_NE(arguments.find(c.size), std::string::npos) << c.name << ": " << arguments;
    }
}

// The built string is split back into words as a command line would be. The word after "-i" and
// the last word must equal the paths exactly. The names include blanks, quotes, an apostrophe,
// accented letters and a trailing backslash.
TEST(ConvertCommand, any_file_name_reaches_the_converter_unchanged) {
    TempDir dir;
    CProfileFromFile profile(dir.WriteFile("p.pf", "[Main]\nName=P\nFormat=mp4\nExtName=mp4\n[Parameter]\ns=,,cif\n"));
    const std::string names[] = {"/in/plain.mov", "/in/with blank.mov", "/in/say \"hi\".mov", "/in/back\\slash\\.mov",
                                 "/in/it's.mov",  "/in/Vidéo été.mov",  "/in/trailing\\"};
    for (const std::string& name : names) {
        std::string executable;
        std::vector<std::string> arguments;
        // The argument string starts with a space, so it can be joined straight onto the
        // executable's path.
        ASSERT_TRUE(SplitCommandLine("/b/vemto" + BuildConvertArguments(profile, _ZemFileInfo(), name, name + ".mp4"),
                                     executable, arguments));
        // At least two words are needed so that the last one can be indexed.
        ASSERT_GE(arguments.size(), 2u);
        EXPECT_EQ(arguments[arguments.size() - 1], name + ".mp4");
        const auto input = std::find(arguments.begin(), arguments.end(), "-i");
        ASSERT_NE(input, arguments.end());
        EXPECT_EQ(*(input + 1), name);
    }
}

// Passing false as the last argument puts -n where -y would be, both for a conversion and for a
// thumbnail.
TEST(ConvertCommand, without_overwrite_the_converter_is_told_never_to_replace) {
    TempDir dir;
    CProfileFromFile profile(dir.WriteFile("p.pf", "[Main]\nName=P\nFormat=mp4\nExtName=mp4\n[Parameter]\ns=,,cif\n"));
    EXPECT_EQ(BuildConvertArguments(profile, _ZemFileInfo(), "/a", "/b", nullptr, false),
              " -@ -n -s \"cif\"   -t 0.00 -i \"/a\" \"/b\"");
    EXPECT_EQ(BuildThumbnailArguments(0, "/a", "/out/clip.mp4", false),
              " -@ -n -ifo -ss 3.00 -i \"/a\" -f singlejpeg -vframes 1 -s 160x120 -an \"/out/clip.THM\"");
}

// The thumbnail is taken 3 seconds after the given start: 0 gives 3.00 and 12 gives 13.00. It is
// written next to the output with the extension .THM. Only the file's own extension is replaced,
// so the dot in the folder "v1.2" stays.
TEST(ConvertCommand, thumbnail_is_taken_a_little_after_the_start) {
    EXPECT_EQ(BuildThumbnailArguments(0, "/in/a.mov", "/out/clip.mp4"),
              " -@ -y -ifo -ss 3.00 -i \"/in/a.mov\" -f singlejpeg -vframes 1 -s 160x120 -an \"/out/clip.THM\"");
    EXPECT_EQ(BuildThumbnailArguments(12, "/in/a.mov", "/out/v1.2/clip.mp4"),
              " -@ -y -ifo -ss 13.00 -i \"/in/a.mov\" -f singlejpeg -vframes 1 -s 160x120 -an \"/out/v1.2/clip.THM\"");
}
