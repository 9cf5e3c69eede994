#pragma once

#include "joblist/OwningArray.h"

#include <string>
#include <utility>
#include <vector>

/// One video stream of a probed file. Zero size and rate when the file does not tell them.
struct _VideoStreamInfo {
    std::string codec;       ///< codec text, as GetAVFileInfo forms it
    int width = 0;           ///< pixels
    int height = 0;          ///< pixels
    float frame_rate = 0.f;  ///< frames per second
    int bit_rate = 0;        ///< bits per second; 0 when neither stated nor measured
    /// The shape the picture is shown at (4 and 3 for a 720x576 picture meant as 4:3) when its
    /// pixels are not square; 0 when they are or when the file does not tell.
    int aspect_num = 0, aspect_den = 0;
    /// Degrees the picture is turned clockwise to stand upright as players show it (0, 90, 180
    /// or 270), and whether it is then mirrored left to right; from the track's display matrix.
    int rotation = 0;
    bool flipped = false;
    bool is_default = false;    ///< the track is flagged default
    bool attached_pic = false;  ///< cover art rather than moving pictures
    std::string language;       ///< ISO 639 code as the file tags it; empty when untagged
    std::string title;          ///< the track's own name; empty when it has none
};

/// One audio stream of a probed file.
struct _AudioStreamInfo {
    std::string codec;  ///< codec text, as GetAVFileInfo forms it
    int channels = 0;
    int bit_rate = 0;     ///< bits per second; 0 when neither stated nor measured
    int sample_rate = 0;  ///< Hz
    bool is_default = false;  ///< the track is flagged default
    std::string language;     ///< ISO 639 code as the file tags it; empty when untagged
    std::string title;        ///< the track's own name; empty when it has none
};

/// One data stream (subtitles and other non-picture, non-sound streams) of a probed file.
struct _DataStreamInfo {
    enum Kind { Data = 0, TextSubtitle = 1, ImageSubtitle = 2 };
    std::string codec;  ///< codec text, as GetAVFileInfo forms it
    int bit_rate = 0;   ///< bits per second; 0 when neither stated nor measured
    int kind = Data;    ///< subtitles (as text or as pictures) or other data
    bool is_default = false;  ///< the track is flagged default
    std::string language;     ///< ISO 639 code as the file tags it; empty when untagged
    std::string title;        ///< the track's own name; empty when it has none
};

/// One program chain (title) of a DVD title set.
struct _DvdTitleInfo {
    int number = 0;       ///< from 1, as the converter's -pgc takes it
    double seconds = 0;   ///< how long it plays
    int angles = 1;       ///< camera angles, 1 when it has no angle block
};

using VideoStreamInfoArray = OwningArray<_VideoStreamInfo>;
using AudioStreamInfoArray = OwningArray<_AudioStreamInfo>;
using DataStreamInfoArray = OwningArray<_DataStreamInfo>;

/// What the media probe learnt about one file; kept by value in each job. Every number is 0 and
/// every array empty until a probe fills them, and after a probe that could not open the file.
struct _ZemFileInfo {
    std::string path;                    ///< the probed file, as given to the probe
    int hours = 0;                       ///< whole hours of the duration
    int minutes = 0;                     ///< minutes within the hour, 0 to 59
    int seconds = 0;                     ///< seconds within the minute, 0 to 59
    int microseconds = 0;                ///< the part of the duration below one second
    int bit_rate = 0;                    ///< overall bits per second; -1 when the container does not know it
    VideoStreamInfoArray video_streams;  ///< in stream order
    AudioStreamInfoArray audio_streams;  ///< in stream order
    DataStreamInfoArray data_streams;    ///< in stream order
    /// For a DVD title set, every program chain in the IFO file's order; empty for other files.
    /// The duration and streams above are then those of the first chain; the sound tracks are
    /// the title set's, the same for every chain.
    std::vector<_DvdTitleInfo> dvd_titles;
};

/// The picture track the converter takes: the one flagged default, else the first, passing over
/// cover art; the first track of all when there is nothing but cover art; null without pictures.
inline const _VideoStreamInfo* ConvertedVideoStream(const _ZemFileInfo& info) {
    const _VideoStreamInfo* first = nullptr;
    for (size_t index = 0; index < info.video_streams.GetCount(); ++index) {
        const _VideoStreamInfo& video = info.video_streams.Item(index);
        if (video.attached_pic) continue;
        if (video.is_default) return &video;
        if (!first) first = &video;
    }
    if (!first && info.video_streams.GetCount() > 0) first = &info.video_streams.Item(0);
    return first;
}

/// The picture's size as shown, turned upright: a stored 320x240 turned a quarter is 240x320.
inline std::pair<int, int> UprightSize(const _VideoStreamInfo& video) {
    const bool quarter = video.rotation == 90 || video.rotation == 270;
    return quarter ? std::pair<int, int>{video.height, video.width} : std::pair<int, int>{video.width, video.height};
}

