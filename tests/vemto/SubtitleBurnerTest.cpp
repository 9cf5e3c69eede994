// Subtitle tracks drawn into pictures: a DVD subtitle authored by spumux and a SubRip track muxed
// by mkvmerge, both made at test time, drawn onto plain black pictures of the pixel formats the
// decoders give.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "tests/support/TempDir.h"
#include "vemto/AvPointers.h"
#include "vemto/SubtitleBurner.h"

namespace {

using vemto::FramePtr;
using vemto::InputContextPtr;
using vemto::PacketPtr;

/// The fixtures, made once for all tests: `dvd.mpg` (720x576 PAL, one subtitle picture at
/// 200,460 of 320x64 showing from 1 s to 2 s of the authored timeline), `open.mpg` (one at
/// 260,60 of 200x50 from 1 s without an end, then the first file's from 3 s to 4 s) and
/// `subrip.mkv` (one cue from 1 s to 2 s), `styled.mkv` (an ASS cue from 1 s to 2 s in red at
/// the top left corner of a 640x360 layout).
class Fixtures {
public:
    static const Fixtures& Get() {
        static Fixtures fixtures;
        return fixtures;
    }
    std::string Path(const std::string& name) const { return m_folder.Path() + "/" + name; }
    bool made = false;

private:
    Fixtures() {
        av_log_set_level(AV_LOG_ERROR);
        m_folder.WriteFile("sub.xml",
                           "<subpictures><stream>\n"
                           "<spu start=\"00:00:01.00\" end=\"00:00:02.00\" image=\"sub.png\" xoffset=\"200\" "
                           "yoffset=\"460\"/>\n"
                           "</stream></subpictures>\n");
        m_folder.WriteFile("open.xml",
                           "<subpictures><stream>\n"
                           "<spu start=\"00:00:01.00\" image=\"first.png\" xoffset=\"260\" yoffset=\"60\"/>\n"
                           "<spu start=\"00:00:03.00\" end=\"00:00:04.00\" image=\"sub.png\" xoffset=\"200\" "
                           "yoffset=\"460\"/>\n"
                           "</stream></subpictures>\n");
        m_folder.WriteFile("cue.srt", "1\n00:00:01,000 --> 00:00:02,000\nHello subtitles\n\n");
        // Laid out for 640x360 and placed at its top left corner by the track's own header.
        m_folder.WriteFile(
            "styled.ass",
            "[Script Info]\nScriptType: v4.00+\nPlayResX: 640\nPlayResY: 360\n\n"
            "[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
            "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, "
            "Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
            "Style: Corner,DejaVu Sans,40,&H000000FF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,0,0,7,"
            "10,10,10,1\n\n"
            "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
            "Dialogue: 0,0:00:01.00,0:00:02.00,Corner,,0,0,0,,{\\pos(40,30)}Top left\n");
        const std::string command =
            "cd '" + m_folder.Path() +
            "' && convert -size 320x64 xc:none +antialias -font DejaVu-Sans-Bold -fill white -stroke black "
            "-strokewidth 2 -pointsize 44 -gravity center -annotate 0 'Hello DVD' PNG32:sub.png"
            " && convert -size 200x50 xc:none +antialias -font DejaVu-Sans-Bold -fill white -pointsize 36 "
            "-gravity center -annotate 0 'First' PNG32:first.png"
            " && ffmpeg -v error -y -f lavfi -i color=black:s=720x576:r=25:d=6 -c:v mpeg2video -f dvd video.mpg"
            " && VIDEO_FORMAT=PAL spumux sub.xml < video.mpg > dvd.mpg 2>/dev/null"
            " && VIDEO_FORMAT=PAL spumux open.xml < video.mpg > open.mpg 2>/dev/null"
            " && mkvmerge -q -o subrip.mkv cue.srt && mkvmerge -q -o styled.mkv styled.ass";
        made = std::system(command.c_str()) == 0;
    }
    qmtest::TempDir m_folder;
};

/// A subtitle track's packets as the converter's reader gives them.
struct Track {
    InputContextPtr input;
    const AVStream* stream = nullptr;
    std::vector<PacketPtr> packets;
};

Track ReadTrack(const std::string& path) {
    Track track;
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) return track;
    track.input.reset(opened);
    if (avformat_find_stream_info(opened, nullptr) < 0) return track;
    for (unsigned i = 0; i < opened->nb_streams; ++i)
        if (opened->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE && !track.stream)
            track.stream = opened->streams[i];
    if (!track.stream) return track;
    for (PacketPtr packet = vemto::NewPacket(); av_read_frame(opened, packet.get()) >= 0; packet = vemto::NewPacket()) {
        if (packet->stream_index == track.stream->index) track.packets.push_back(std::move(packet));
        else av_packet_unref(packet.get());
    }
    return track;
}

FramePtr BlackFrame(AVPixelFormat format, int width, int height) {
    FramePtr frame = vemto::NewFrame();
    frame->format = format;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) return nullptr;
    const AVColorRange range = format == AV_PIX_FMT_YUVJ420P ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    frame->color_range = range;
    ptrdiff_t linesizes[4];
    for (int i = 0; i < 4; ++i) linesizes[i] = frame->linesize[i];
    if (av_image_fill_black(frame->data, linesizes, format, range, width, height) < 0) return nullptr;
    return frame;
}

/// Where a picture is no longer black, read back as RGB.
struct Marks {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right and bottom inclusive
    int count = 0;
    int brightest = 0;  // the largest channel value of any pixel
    bool Empty() const { return count == 0; }
};

Marks FindMarks(const AVFrame& frame) {
    Marks marks;
    SwsContext* scaler = sws_getContext(frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), frame.width,
                                        frame.height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
    if (!scaler) return marks;
    std::vector<uint8_t> rgb(static_cast<size_t>(frame.width) * frame.height * 3);
    uint8_t* planes[4] = {rgb.data(), nullptr, nullptr, nullptr};
    int strides[4] = {frame.width * 3, 0, 0, 0};
    sws_scale(scaler, frame.data, frame.linesize, 0, frame.height, planes, strides);
    sws_freeContext(scaler);
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const uint8_t* pixel = &rgb[(static_cast<size_t>(y) * frame.width + x) * 3];
            const int value = std::max({pixel[0], pixel[1], pixel[2]});
            if (value < 48) continue;  // black, give or take the conversion's rounding
            ++marks.count;
            marks.brightest = std::max(marks.brightest, value);
            marks.left = std::min(marks.left, x);
            marks.right = std::max(marks.right, x);
            marks.top = std::min(marks.top, y);
            marks.bottom = std::max(marks.bottom, y);
        }
    }
    return marks;
}

struct Box {
    int left, top, right, bottom;  // exclusive right and bottom
};

/// A track, when its cue shows (seconds of the packets' own clock) and where it must land.
struct Source {
    const char* name;
    const char* file;
    int width, height;
    double before, during, after;
    Box region;  // where the cue may draw; it must reach into `core`
    Box core;
};

// The DVD's authored timeline starts 0.54 s into the stream's clock, so its cue runs
// 1.54..2.54. The SubRip cue is drawn by the renderer in the lower middle of the picture; the
// ASS cue at (40,30) of its 640x360 layout, which is (80,60) on a picture twice that size.
const Source kSources[] = {
    {"DvdAtItsOwnSize", "dvd.mpg", 720, 576, 1.2, 2.0, 2.7, {198, 458, 522, 526}, {245, 480, 475, 500}},
    {"DvdScaledToHighDefinition", "dvd.mpg", 1280, 720, 1.2, 2.0, 2.7, {351, 571, 931, 659}, {432, 600, 848, 626}},
    {"SubRip", "subrip.mkv", 640, 360, 0.5, 1.5, 2.1, {160, 270, 480, 360}, {270, 335, 370, 340}},
    {"AssLayoutOnTwiceItsSize", "styled.mkv", 1280, 720, 0.5, 1.5, 2.1, {70, 56, 400, 150}, {90, 80, 320, 125}},
};

const AVPixelFormat kFormats[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUV422P,
                                  AV_PIX_FMT_YUV444P, AV_PIX_FMT_NV12,     AV_PIX_FMT_YUV420P10LE,
                                  AV_PIX_FMT_RGB24,   AV_PIX_FMT_BGRA};

void PrintTo(const Source& source, std::ostream* out) { *out << source.name; }

class SubtitleBurnerTest : public testing::TestWithParam<Source> {};

// Every pixel format of the table, each with a burner of its own: a burner forgets what has
// ended once it has drawn past it.
TEST_P(SubtitleBurnerTest, cue_draws_inside_its_region_only_while_it_shows) {
    const Source& source = GetParam();
    ASSERT_TRUE(Fixtures::Get().made) << "the fixtures could not be made";
    Track track = ReadTrack(Fixtures::Get().Path(source.file));
    ASSERT_NE(track.stream, nullptr);
    ASSERT_FALSE(track.packets.empty());

    for (AVPixelFormat format : kFormats) {
        SCOPED_TRACE(av_get_pix_fmt_name(format));
        vemto::SubtitleBurner burner;
        std::string error;
        ASSERT_TRUE(burner.Open(*track.input, *track.stream, source.width, source.height, error)) << error;
        for (const PacketPtr& packet : track.packets) burner.Take(*packet);

        for (double seconds : {source.before, source.during, source.after}) {
            SCOPED_TRACE(seconds);
            FramePtr frame = BlackFrame(format, source.width, source.height);
            ASSERT_TRUE(frame);
            burner.DrawOnto(*frame, seconds);
            const Marks marks = FindMarks(*frame);
            if (seconds != source.during) {
                EXPECT_TRUE(marks.Empty()) << marks.count << " pixels drawn";
                continue;
            }
            ASSERT_GT(marks.count, 200);
            EXPECT_GE(marks.left, source.region.left);
            EXPECT_GE(marks.top, source.region.top);
            EXPECT_LT(marks.right, source.region.right);
            EXPECT_LT(marks.bottom, source.region.bottom);
            EXPECT_LT(marks.left, source.core.left);
            EXPECT_LT(marks.top, source.core.top);
            EXPECT_GE(marks.right, source.core.right);
            EXPECT_GE(marks.bottom, source.core.bottom);
            EXPECT_GT(marks.brightest, 200) << "the text is light on black";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tracks, SubtitleBurnerTest, testing::ValuesIn(kSources),
                         [](const testing::TestParamInfo<Source>& tested) { return std::string(tested.param.name); });

}  // namespace

namespace {

/// Draws `track` onto a black picture at `seconds` and tells what changed.
Marks DrawAt(vemto::SubtitleBurner& burner, int width, int height, double seconds,
             AVPixelFormat format = AV_PIX_FMT_YUV420P) {
    FramePtr frame = BlackFrame(format, width, height);
    if (!frame) return {};
    burner.DrawOnto(*frame, seconds);
    return FindMarks(*frame);
}

// A picture subtitle without an end shows until the next one, which takes its place; what
// shows is decided by the picture's time alone, whatever was taken before.
TEST(SubtitleBurnerTiming, picture_subtitle_without_an_end_lasts_until_the_next_replaces_it) {
    ASSERT_TRUE(Fixtures::Get().made) << "the fixtures could not be made";
    Track track = ReadTrack(Fixtures::Get().Path("open.mpg"));
    ASSERT_EQ(track.packets.size(), 2u);
    vemto::SubtitleBurner burner;
    std::string error;
    ASSERT_TRUE(burner.Open(*track.input, *track.stream, 720, 576, error)) << error;
    for (const PacketPtr& packet : track.packets) burner.Take(*packet);

    const Box first{258, 58, 462, 112};
    const Box second{198, 458, 522, 526};
    struct Moment {
        double seconds;  // on the stream's clock: the authored timeline starts at 0.54 s
        const Box* shows;
    };
    for (const Moment& moment : {Moment{1.3, nullptr}, Moment{1.6, &first}, Moment{3.4, &first},
                                 Moment{3.6, &second}, Moment{4.3, &second}, Moment{4.6, nullptr}}) {
        SCOPED_TRACE(moment.seconds);
        const Marks marks = DrawAt(burner, 720, 576, moment.seconds);
        if (!moment.shows) {
            EXPECT_TRUE(marks.Empty());
            continue;
        }
        ASSERT_FALSE(marks.Empty());
        EXPECT_GE(marks.left, moment.shows->left);
        EXPECT_GE(marks.top, moment.shows->top);
        EXPECT_LT(marks.right, moment.shows->right);
        EXPECT_LT(marks.bottom, moment.shows->bottom);
    }
}

TEST(SubtitleBurnerFormats, picture_format_it_cannot_draw_on_is_left_as_it_is_with_one_warning) {
    ASSERT_TRUE(Fixtures::Get().made) << "the fixtures could not be made";
    Track track = ReadTrack(Fixtures::Get().Path("dvd.mpg"));
    vemto::SubtitleBurner burner;
    std::string error;
    ASSERT_TRUE(burner.Open(*track.input, *track.stream, 720, 576, error)) << error;
    for (const PacketPtr& packet : track.packets) burner.Take(*packet);

    FramePtr frame = BlackFrame(AV_PIX_FMT_PAL8, 720, 576);
    ASSERT_TRUE(frame);
    const std::vector<uint8_t> before(frame->data[0], frame->data[0] + frame->linesize[0] * 576);
    testing::internal::CaptureStderr();
    burner.DrawOnto(*frame, 2.0);
    burner.DrawOnto(*frame, 2.04);
    const std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::vector<uint8_t>(frame->data[0], frame->data[0] + frame->linesize[0] * 576), before);
    const size_t first = warnings.find("pixel format pal8");
    ASSERT_NE(first, std::string::npos) << warnings;
    EXPECT_EQ(warnings.find("pixel format pal8", first + 1), std::string::npos) << warnings;
}

// The demuxing thread hands packets while the filtering thread draws (the thread sanitizer
// build checks that they share nothing unguarded); whatever the order, the last cue is drawn
// once both are done.
TEST(SubtitleBurnerThreads, packets_taken_while_pictures_are_drawn) {
    ASSERT_TRUE(Fixtures::Get().made) << "the fixtures could not be made";
    struct Case {
        const char* file;
        double lastCue;  // a time the last cue shows
    };
    for (const Case& threaded : {Case{"open.mpg", 3.6}, Case{"subrip.mkv", 1.5}}) {
        SCOPED_TRACE(threaded.file);
        Track track = ReadTrack(Fixtures::Get().Path(threaded.file));
        ASSERT_FALSE(track.packets.empty());
        vemto::SubtitleBurner burner;
        std::string error;
        ASSERT_TRUE(burner.Open(*track.input, *track.stream, 720, 576, error)) << error;
        std::thread demuxing([&] {
            for (const PacketPtr& packet : track.packets) burner.Take(*packet);
        });
        for (double seconds = 0; seconds < 1.5; seconds += 0.04) DrawAt(burner, 720, 576, seconds);
        demuxing.join();
        EXPECT_FALSE(DrawAt(burner, 720, 576, threaded.lastCue).Empty());
    }
}

TEST(SubtitleBurnerDamage, damaged_packets_are_skipped_with_a_warning_and_the_track_goes_on) {
    ASSERT_TRUE(Fixtures::Get().made) << "the fixtures could not be made";
    struct Case {
        const char* file;
        int width, height;
        double during;
        /// The warning's words: the burner's own where the decoder reports the fault, the
        /// decoder's where it only logs it (the converter turns its log into warnings).
        const char* warning;
    };
    for (const Case& damage : {Case{"dvd.mpg", 720, 576, 2.0, "invalid packet"},
                               Case{"subrip.mkv", 640, 360, 1.5, "a damaged subtitle at 1.00 s was left out"}}) {
        SCOPED_TRACE(damage.file);
        Track track = ReadTrack(Fixtures::Get().Path(damage.file));
        ASSERT_FALSE(track.packets.empty());
        vemto::SubtitleBurner burner;
        std::string error;
        ASSERT_TRUE(burner.Open(*track.input, *track.stream, damage.width, damage.height, error)) << error;
        // Each packet's body overwritten with bytes that are neither a valid picture subtitle (its
        // command table pointing past the end) nor UTF-8 text; its length field kept.
        for (const PacketPtr& packet : track.packets) {
            PacketPtr damaged(av_packet_clone(packet.get()));
            ASSERT_TRUE(damaged);
            ASSERT_EQ(av_packet_make_writable(damaged.get()), 0);
            std::fill(damaged->data + 2, damaged->data + damaged->size, 0xFF);
            testing::internal::CaptureStderr();
            burner.Take(*damaged);
            const std::string warnings = testing::internal::GetCapturedStderr();
            EXPECT_NE(warnings.find(damage.warning), std::string::npos) << warnings;
        }
        EXPECT_TRUE(DrawAt(burner, damage.width, damage.height, damage.during).Empty());

        for (const PacketPtr& packet : track.packets) burner.Take(*packet);
        EXPECT_FALSE(DrawAt(burner, damage.width, damage.height, damage.during).Empty());
    }
}

}  // namespace
