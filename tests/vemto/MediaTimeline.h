#pragma once

#include <string>

namespace qmtest {

/// The time line of one stream as decoding the whole file shows it, in seconds.
struct StreamTimeline {
    bool present = false;
    std::string codec;
    int width = 0, height = 0;         ///< picture streams: the first picture's size as stored
    /// Picture streams: the quarter turns clockwise (0, 90, 180, 270) that the stream's display
    /// matrix asks for, as a phone records a clip held upright.
    int rotation = 0;
    int sampleRate = 0, channels = 0;  ///< sound streams: the first frame's
    double first = 0;                  ///< the first decoded frame's time
    double end = 0;                    ///< the last frame's time plus its duration (sound: its samples / rate)
    /// Seconds of material: `end - first`, except that where the times jump backwards (files
    /// joined byte by byte) each stretch is measured on its own and the stretches are added.
    double length = 0;
    double frameInterval = 0;  ///< picture streams: the mean spacing of the pictures
    /// Sound streams: the time of the first sample that is clearly heard (a twentieth of full
    /// scale). Unlike `first` it does not count an encoder's silent lead-in that the container
    /// cannot tell the decoder to drop; where a stream's sound really begins is what has to
    /// stay in step with the picture. -1 when nothing is heard.
    double onset = -1;
    int frames = 0;
    bool dtsInOrder = true;     ///< packet decoding times rise as the container allows
    bool framesInOrder = true;  ///< decoded frame times rise strictly
    std::string orderFault;     ///< the first place where either of them did not

    /// The picture's size as a player shows it, turned by `rotation`.
    int ShownWidth() const { return rotation % 180 ? height : width; }
    int ShownHeight() const { return rotation % 180 ? width : height; }
};

/// What a media file holds and how its picture and sound stream run: of each kind the one flagged
/// default, else the first (cover art is not a picture stream), as a player plays them.
struct MediaTimeline {
    bool opened = false;
    /// The container in words a muxer would use: "mp4", "ipod", "mov", "3gp", "matroska",
    /// "webm", "avi", "mpeg", "mpegts", "asf", "flv", "ogg", "mp3", ... (the demuxer's name when
    /// it is none of these).
    std::string container;
    StreamTimeline video, audio;
    double start = 0;  ///< the earliest first frame time of the two streams
    /// From `start` to the latest end, counting joined stretches once each.
    double Extent() const;
};

/// Reads and decodes the file at `path` completely. Packet decoding times must rise strictly,
/// except in containers whose clock counts whole milliseconds, where equal times are honest.
MediaTimeline MeasureTimeline(const std::string& path);

}  // namespace qmtest
