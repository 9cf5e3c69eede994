#include "joblist/FileNames.h"

#include <gtest/gtest.h>

namespace {

struct PathCase {
    const char* path;
    const char* name;
    const char* nameNoExt;
    const char* ext;
    const char* pathNoExt;
};

TEST(FileNames, paths_split_into_name_extension_and_base) {
    const PathCase cases[] = {
        {"/home/me/clip.mpeg", "clip.mpeg", "clip", "mpeg", "/home/me/clip"},
        // Five characters after the dot are not an extension for the job's name.
        {"/home/me/clip.backup", "clip.backup", "clip.backup", "backup", "/home/me/clip"},
        {"/home/me/clip", "clip", "clip", "/home/me/clip", "/home/me/clip"},
        {"clip.mp4", "clip.mp4", "clip", "mp4", "clip"},
        {"/m/archive.tar.gz", "archive.tar.gz", "archive.tar", "gz", "/m/archive.tar"},
        {"/m/clip.", "clip.", "clip", "", "/m/clip"},
        // A dot in a folder name: the file name has none, the other helpers look at the whole path.
        {"/m/v1.2/clip", "clip", "clip", "2/clip", "/m/v1"},
        {".mp4", ".mp4", "", "", ""},
        {"/m/", "", "", "/m/", "/m/"},
        {"", "", "", "", ""},
        // The four-character limit counts characters, not bytes.
        {"/m/clip.vidé", "clip.vidé", "clip", "vidé", "/m/clip"},
        {"/m/clip.vidéo", "clip.vidéo", "clip.vidéo", "vidéo", "/m/clip"},
        {"/m/été 2008.MOV", "été 2008.MOV", "été 2008", "MOV", "/m/été 2008"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetFileName(c.path), c.name);
        EXPECT_EQ(GetFileNameNoExt(c.path), c.nameNoExt);
        EXPECT_EQ(GetFileExt(c.path), c.ext);
        EXPECT_EQ(GetFilePathNoExt(c.path), c.pathNoExt);
    }
}

TEST(FileNames, dvd_title_sets_are_named_after_their_disc) {
    struct Case {
        const char* path;
        const char* title;
    };
    const Case cases[] = {
        {"/m/Holiday 2008/VIDEO_TS/VTS_01_0.IFO", "Holiday 2008"},
        {"/m/Holiday 2008/video_ts/vts_03_0.ifo", "Holiday 2008 VTS_03"},
        {"/m/Copied/VTS_01_0.IFO", "Copied"},   // no VIDEO_TS folder: the one holding the file
        {"VIDEO_TS/VTS_01_0.IFO", "VTS_01_0"},  // no disc folder to name it after
        {"VTS_01_0.IFO", "VTS_01_0"},
        {"/m/VIDEO_TS/VIDEO_TS.IFO", "VIDEO_TS"},  // not a title set's file
        {"/m/Disc/VIDEO_TS/VTS_01_1.VOB", "VTS_01_1"},
        {"/m/clip.mp4", "clip"},
    };
    for (const Case& c : cases) EXPECT_EQ(JobTitleOf(c.path), c.title) << c.path;
}

}  // namespace
