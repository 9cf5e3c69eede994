#pragma once

#include "vemto/CommandLine.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace vemto {

/// An option handed on to an encoder or decoder under its library name; `optionName` is what
/// the user wrote, for messages.
struct CodecOption {
    std::string optionName;
    std::string libraryName;
    std::string value;
};

struct VideoSettings {
    bool enabled = true;
    const AVCodec* encoder = nullptr;  ///< null: the output format's usual encoder
    int width = 0;                     ///< 0: the picture's own size (after cropping)
    int height = 0;
    int cropTop = 0, cropBottom = 0, cropLeft = 0, cropRight = 0;
    int padTop = 0, padBottom = 0, padLeft = 0, padRight = 0;
    uint32_t padColour = 0;  ///< 0xRRGGBB
    std::optional<AVRational> aspect;
    std::optional<AVRational> frameRate;
    /// The input's rate given by the user (`-r` before `-i`): it times pictures that carry no
    /// times of their own.
    std::optional<AVRational> inputFrameRate;
    std::string pixelFormat;  ///< empty: the best one the encoder takes
    bool deinterlace = false;
    int topFieldFirst = -1;  ///< -1 as decoded, 0 bottom first, 1 top first
    int64_t bitRate = 0;     ///< bit/s; 0 for "let the converter choose"
    int64_t maxRate = 0, minRate = 0, bufferSize = 0, tolerance = 0;
    std::optional<double> qscale;
    std::optional<double> crf;
    std::string preset;
    int gop = -1;
    bool intraOnly = false;
    bool highQuality = false;
    bool sameQuality = false;
    int pass = 0;  ///< 0 single pass, 1 or 2
    std::string passLogFile;
    int64_t maxFrames = -1;
    std::string intraMatrix, interMatrix, rcOverride;
    std::vector<CodecOption> encoderOptions;
    std::vector<CodecOption> decoderOptions;
};

struct AudioSettings {
    bool enabled = true;
    const AVCodec* encoder = nullptr;
    int64_t bitRate = 0;
    int sampleRate = 0;  ///< 0: the source's, as far as the encoder takes it
    int channels = 0;    ///< 0: the source's, as far as the encoder takes it
    int64_t maxFrames = -1;
    int async = 0;
};

/// Everything the conversion needs, read from the command line.
struct Settings {
    std::string input;
    std::string output;
    const AVOutputFormat* format = nullptr;
    bool overwrite = false;
    bool protocol = false;
    bool dvdInput = false;
    double start = 0;     ///< seconds from the input's beginning
    double duration = 0;  ///< seconds; 0 to the end of the input
    double inputOffset = 0;
    int threads = 0;  ///< 0: every core
    bool realTime = false;
    bool benchmark = false;
    bool bitExact = false;
    int verbosity = -1;
    int vsync = -1;
    bool id3v1 = false;
    bool id3v2 = false;
    /// The output format cannot say that one stream starts later than another (AVI): every
    /// stream then starts at 0, the picture repeated and the sound preceded by silence.
    bool startTogether = false;
    std::vector<std::pair<std::string, std::string>> metadata;
    std::vector<std::pair<std::string, std::string>> muxerOptions;
    VideoSettings video;
    AudioSettings audio;
    std::string target;  ///< "vcd", "pal-dvd", ... as given
    /// Which of the input's tracks to convert, numbered from 1 in each kind's own order.
    int audioTrack = 0;         ///< 0: the one flagged default, else the first
    int subtitleTrack = 0;      ///< 0: no subtitles
    bool burnSubtitles = false; ///< draw the subtitles into the picture even where the output could carry them
    /// A DVD title set's program chain and camera angle, from 1; 0: the first.
    int dvdChain = 0;
    int dvdAngle = 0;
};

/// Pictures the converter takes: at most 16384 pixels on a side and 2^28 pixels in all (beyond
/// that the encoders and the memory give out). False with a message naming the size.
bool PictureSizeAllowed(int width, int height, std::string& error);

/// Reads the command line into settings; `inputFrameRate` (0/1 when unknown) decides PAL or
/// NTSC for a target without a prefix. Warnings for options that cannot act are written as
/// they are found. False with a message for a value that cannot be used.
bool BuildSettings(const CommandLine& command, AVRational inputFrameRate, Settings& settings, std::string& error);

}  // namespace vemto
