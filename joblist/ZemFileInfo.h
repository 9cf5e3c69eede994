#pragma once

#include "joblist/OwningArray.h"

#include <string>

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
};

/// One audio stream of a probed file.
struct _AudioStreamInfo {
    std::string codec;  ///< codec text, as GetAVFileInfo forms it
    int channels = 0;
    int bit_rate = 0;     ///< bits per second; 0 when neither stated nor measured
    int sample_rate = 0;  ///< Hz
};

/// One data stream (subtitles and other non-picture, non-sound streams) of a probed file.
struct _DataStreamInfo {
    std::string codec;  ///< codec text, as GetAVFileInfo forms it
    int bit_rate = 0;   ///< bits per second; 0 when neither stated nor measured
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
};
