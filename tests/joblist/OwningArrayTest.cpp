/*
 * Tests the owning array behind the stream lists of _ZemFileInfo, through its audio form. Add and
 * Insert store copies, and a reference to a record stays valid while records around it are
 * inserted or removed. Index finds a record by its address, and positions outside the array are
 * refused with no change. Copying or assigning a whole file description gives the copy records of
 * its own.
 */
#include "joblist/ZemFileInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Flattens the array to its codec names so that order and count are checked in one comparison.
std::vector<std::string> Codecs(const AudioStreamInfoArray& array) {
    std::vector<std::string> codecs;
    for (size_t index = 0; index < array.GetCount(); ++index) codecs.push_back(array[index].codec);
    return codecs;
}

_AudioStreamInfo Audio(const char* codec) {
    _AudioStreamInfo audio;
    audio.codec = codec;
    return audio;
}

TEST(OwningArray, records_are_copies_that_keep_their_place) {
    AudioStreamInfoArray array;
    _AudioStreamInfo original = Audio("aac");
    array.Add(original);
    original.codec = "changed";
    EXPECT_EQ(Codecs(array), (std::vector<std::string>{"aac"}));

    // Add with a count of 2 appends two copies, giving aac mp2 mp2. Insert at index 1 with a count
    // of 2 then puts two ac3 records before the first mp2.
    array.Add(Audio("mp2"), 2);
    ASSERT_TRUE(array.Insert(Audio("ac3"), 1, 2));
    EXPECT_EQ(Codecs(array), (std::vector<std::string>{"aac", "ac3", "ac3", "mp2", "mp2"}));

    // A reference survives insertions and removals around its record.
    _AudioStreamInfo& first = array[0];
    // Traced: inserting at 0 gives mp1 aac ac3 ac3 mp2 mp2. RemoveAt(2, 2) then drops both ac3, so
    // the aac record moves from index 0 to 1 yet keeps its address.
    ASSERT_TRUE(array.Insert(Audio("mp1"), 0));
    ASSERT_TRUE(array.RemoveAt(2, 2));
    EXPECT_EQ(&first, &array[1]);
    EXPECT_EQ(Codecs(array), (std::vector<std::string>{"mp1", "aac", "mp2", "mp2"}));

    // Lookup is by the record itself, not by an equal copy.
    EXPECT_EQ(array.Index(first), 1);
    // A fresh aac record equal in content is not found, because Index compares addresses.
    EXPECT_EQ(array.Index(Audio("aac")), AudioStreamInfoArray::NOT_FOUND);

    array.Empty();
    EXPECT_TRUE(array.IsEmpty());
}

TEST(OwningArray, positions_outside_the_array_change_nothing) {
    AudioStreamInfoArray array;
    array.Add(Audio("aac"), 2);
    // With two records, index 3 lies past the end and is refused, while index 2, the end itself,
    // is accepted further down.
    EXPECT_FALSE(array.Insert(Audio("mp2"), 3));
    EXPECT_FALSE(array.RemoveAt(2));
    // Removing two records from index 1 would reach index 2, past the last record, so nothing at
    // all is removed.
    EXPECT_FALSE(array.RemoveAt(1, 2));
    // A count of 0 at the end succeeds and adds nothing, which leaves aac aac.
    EXPECT_TRUE(array.Insert(Audio("mp2"), 2, 0));
    EXPECT_EQ(Codecs(array), (std::vector<std::string>{"aac", "aac"}));
}

TEST(OwningArray, copying_a_file_description_copies_every_record) {
    _ZemFileInfo info;
    info.audio_streams.Add(Audio("aac"));
    _VideoStreamInfo video;
    video.codec = "h264";
    info.video_streams.Add(video);

    // Copy construction: changing a record or emptying a list in the copy leaves the original as
    // it was.
    _ZemFileInfo copy = info;
    copy.audio_streams[0].codec = "ac3";
    copy.video_streams.Empty();
    EXPECT_EQ(info.audio_streams[0].codec, "aac");
    EXPECT_EQ(info.video_streams.GetCount(), 1u);

    copy = info;
    // Assignment over a copy that already had lists gives it new records at other addresses, not
    // shared ones.
    EXPECT_NE(&copy.audio_streams[0], &info.audio_streams[0]);
    EXPECT_EQ(copy.audio_streams[0].codec, "aac");
    EXPECT_EQ(copy.video_streams.GetCount(), 1u);
}

}  // namespace
