#include "vemto/Settings.h"

#include "vemto/Names.h"
#include "vemto/OptionTable.h"
#include "vemto/Protocol.h"
#include "vemto/ValueParsing.h"

#include <cmath>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace vemto {

namespace {

/// The classic settings of a disc or tape target; explicit options given with it win.
bool ApplyTarget(const std::string& requested, AVRational inputRate, Settings& settings, std::string& error) {
    std::string target = Lower(Trimmed(requested));
    std::string standard;
    for (const char* prefix : {"pal-", "ntsc-", "film-"}) {
        if (target.rfind(prefix, 0) == 0) {
            standard = std::string(prefix, std::char_traits<char>::length(prefix) - 1);
            target = target.substr(standard.size() + 1);
        }
    }
    if (standard.empty()) {
        // Without a prefix the source decides: 25 or 50 frames a second is PAL, the rest NTSC.
        const double rate = inputRate.num > 0 && inputRate.den > 0 ? av_q2d(inputRate) : 25.0;
        standard = std::fabs(rate - 25) < 0.5 || std::fabs(rate - 50) < 0.5 ? "pal" : "ntsc";
    }
    const bool pal = standard == "pal";
    const AVRational rate = pal                  ? AVRational{25, 1}
                            : standard == "film" ? AVRational{24000, 1001}
                                                 : AVRational{30000, 1001};
    VideoSettings& video = settings.video;
    AudioSettings& audio = settings.audio;
    auto encoders = [&](const char* videoName, const char* audioName) {
        video.encoder = avcodec_find_encoder_by_name(videoName);
        audio.encoder = avcodec_find_encoder_by_name(audioName);
        return video.encoder && audio.encoder;
    };
    if (target == "vcd") {
        settings.format = av_guess_format("vcd", nullptr, nullptr);
        if (!encoders("mpeg1video", "mp2")) return false;
        video.width = 352;
        video.height = pal ? 288 : 240;
        video.gop = pal ? 15 : 18;
        video.bitRate = video.maxRate = video.minRate = 1150000;
        video.bufferSize = 40 * 1024 * 8;
        audio.bitRate = 224000;
        audio.sampleRate = 44100;
        audio.channels = 2;
        settings.muxerOptions = {{"packetsize", "2324"}, {"muxrate", "1411200"}};
    } else if (target == "svcd") {
        settings.format = av_guess_format("svcd", nullptr, nullptr);
        if (!encoders("mpeg2video", "mp2")) return false;
        video.width = 480;
        video.height = pal ? 576 : 480;
        video.gop = pal ? 15 : 18;
        video.bitRate = 2040000;
        video.maxRate = 2516000;
        video.bufferSize = 224 * 1024 * 8;
        video.encoderOptions.push_back({"target", "scan_offset", "1"});
        audio.bitRate = 224000;
        audio.sampleRate = 44100;
        audio.channels = 2;
        settings.muxerOptions = {{"packetsize", "2324"}};
    } else if (target == "dvd") {
        settings.format = av_guess_format("dvd", nullptr, nullptr);
        if (!encoders("mpeg2video", "ac3")) return false;
        video.width = 720;
        video.height = pal ? 576 : 480;
        video.gop = pal ? 15 : 18;
        video.bitRate = 6000000;
        video.maxRate = 9000000;
        video.bufferSize = 224 * 1024 * 8;
        audio.bitRate = 448000;
        audio.sampleRate = 48000;
        settings.muxerOptions = {{"packetsize", "2048"}, {"muxrate", "10080000"}};
    } else if (target == "dv" || target == "dv50") {
        settings.format = av_guess_format("dv", nullptr, nullptr);
        if (!encoders("dvvideo", "pcm_s16le")) return false;
        video.width = 720;
        video.height = pal ? 576 : 480;
        video.pixelFormat = target == "dv50" ? "yuv422p" : pal ? "yuv420p" : "yuv411p";
        audio.sampleRate = 48000;
        audio.channels = 2;
    } else {
        error = "unknown target '" + requested + "': use vcd, svcd, dvd or dv, optionally with pal-, ntsc- or film-";
        return false;
    }
    video.frameRate = rate;
    return true;
}

bool ReadInt(const CommandLine& command, const char* name, int& out, std::string& error, int low, int high) {
    if (!command.Has(name) || IsAuto(command.Get(name))) return true;
    const auto number = LeadingInteger(command.Get(name));
    if (!number || *number < low || *number > high) {
        error = "option -" + std::string(name) + " needs a whole number from " + std::to_string(low) + " to " +
                std::to_string(high) + ", not '" + command.Get(name) + "'";
        return false;
    }
    out = static_cast<int>(*number);
    return true;
}

bool ReadBitRate(const CommandLine& command, const char* name, int64_t& out, std::string& error) {
    if (!command.Has(name) || IsAuto(command.Get(name))) return true;
    const auto rate = BitRate(command.Get(name));
    if (!rate) {
        error = "option -" + std::string(name) + " needs a bit rate in kbit/s, not '" + command.Get(name) + "'";
        return false;
    }
    out = *rate;
    return true;
}

bool ReadTime(const CommandLine& command, const char* name, double& out, std::string& error) {
    if (!command.Has(name)) return true;
    const std::string value = command.Get(name);
    const std::string lower = Lower(Trimmed(value));
    if (lower.empty() || lower == "full" || lower == "auto") return true;
    const auto seconds = TimeSeconds(value);
    if (!seconds) {
        error = "option -" + std::string(name) + " needs a time in seconds or as HH:MM:SS, not '" + value + "'";
        return false;
    }
    out = *seconds;
    return true;
}

}  // namespace

bool PictureSizeAllowed(int width, int height, std::string& error) {
    constexpr int64_t kLargestSide = 16384;
    constexpr int64_t kLargestArea = int64_t(1) << 28;
    if (width > 0 && height > 0 && width <= kLargestSide && height <= kLargestSide &&
        int64_t(width) * height <= kLargestArea)
        return true;
    error = "a picture of " + std::to_string(width) + "x" + std::to_string(height) +
            " is larger than the converter takes (at most 16384 pixels on a side and 268435456 in all)";
    return false;
}

bool BuildSettings(const CommandLine& command, AVRational inputFrameRate, Settings& settings, std::string& error) {
    settings = Settings();
    settings.input = command.input;
    settings.output = command.output;
    settings.protocol = command.Has("@");
    settings.overwrite = command.Has("y");
    settings.dvdInput = command.Has("ifo");
    VideoSettings& video = settings.video;
    AudioSettings& audio = settings.audio;

    if (command.Has("target") && !IsAuto(command.Get("target"))) {
        settings.target = command.Get("target");
        if (!ApplyTarget(settings.target, inputFrameRate, settings, error)) {
            if (error.empty()) error = "the encoders of target '" + settings.target + "' are not available";
            return false;
        }
    }

    if (command.Has("f") && !IsAuto(command.Get("f"))) settings.format = nullptr;
    if (!settings.format) {
        settings.format = ResolveOutputFormat(command.Get("f"), settings.output, error);
        if (!settings.format) return false;
    }
    settings.startTogether = std::string(settings.format->name) == "avi";

    // Time.
    if (!ReadTime(command, "ss", settings.start, error) || !ReadTime(command, "t", settings.duration, error) ||
        !ReadTime(command, "itsoffset", settings.inputOffset, error))
        return false;
    if (settings.start < 0) settings.start = 0;
    // Beyond a day the offset can only be a slip of the keyboard, and it would push every
    // timestamp out of what the containers store.
    if (settings.inputOffset < 0 || settings.inputOffset > 86400) {
        error = "the input offset (-itsoffset) must lie between 0 and 86400 seconds";
        return false;
    }
    if (settings.duration < 0) {
        error = "the duration (-t) cannot be negative";
        return false;
    }

    // General.
    if (!ReadInt(command, "threads", settings.threads, error, 0, 64) ||
        !ReadInt(command, "v", settings.verbosity, error, -8, 64) ||
        !ReadInt(command, "vsync", settings.vsync, error, -1, 3) ||
        !ReadInt(command, "async", audio.async, error, 0, 100000))
        return false;
    settings.realTime = command.Has("re");
    settings.benchmark = command.Has("benchmark");
    settings.bitExact = command.Has("bitexact");
    settings.id3v1 = command.Has("id3v1");
    settings.id3v2 = command.Has("id3v2");

    // Tags, under the names the muxers know.
    const std::pair<const char*, const char*> tags[] = {
        {"title", "title"}, {"author", "artist"},        {"copyright", "copyright"}, {"comment", "comment"},
        {"album", "album"}, {"genre", "genre"},          {"composer", "composer"},   {"origaritist", "original_artist"},
        {"url", "url"},     {"encodedby", "encoded_by"}, {"year", "date"},           {"timestamp", "creation_time"},
    };
    for (const auto& [option, key] : tags) {
        if (!command.Has(option)) continue;
        const std::string value = command.Get(option);
        if (Trimmed(value).empty()) continue;
        settings.metadata.emplace_back(key, value);
        if (std::string(option) == "author") settings.metadata.emplace_back("author", value);
    }

    // Video.
    video.enabled = !command.Has("vn");
    if (command.Has("vcodec") || command.Has("c:v")) {
        const std::string name = command.Has("c:v") ? command.Get("c:v") : command.Get("vcodec");
        if (!IsAuto(name)) {
            video.encoder = ResolveEncoder(name, AVMEDIA_TYPE_VIDEO, error);
            if (!video.encoder) return false;
        }
    }
    if (command.Has("s") && !IsAuto(command.Get("s"))) {
        if (!ParseSize(command.Get("s"), video.width, video.height)) {
            error = "option -s needs a frame size such as 640x480, not '" + command.Get("s") + "'";
            return false;
        }
    }
    const std::pair<const char*, int*> bands[] = {
        {"croptop", &video.cropTop},     {"cropbottom", &video.cropBottom}, {"cropleft", &video.cropLeft},
        {"cropright", &video.cropRight}, {"padtop", &video.padTop},         {"padbottom", &video.padBottom},
        {"padleft", &video.padLeft},     {"padright", &video.padRight},
    };
    for (const auto& [name, field] : bands)
        if (!ReadInt(command, name, *field, error, 0, 8192)) return false;
    // A size asked for is checked before anything is read; a size that comes from the input is
    // checked when the first picture arrives.
    if (video.width > 0 && video.height > 0 &&
        !PictureSizeAllowed(video.width + video.padLeft + video.padRight, video.height + video.padTop + video.padBottom,
                            error))
        return false;
    if (command.Has("padcolor") && !IsAuto(command.Get("padcolor"))) {
        const auto colour = Colour(command.Get("padcolor"));
        if (!colour) {
            error = "option -padcolor needs a colour as six hexadecimal digits RRGGBB, not '" +
                    command.Get("padcolor") + "'";
            return false;
        }
        video.padColour = *colour;
    }
    if (command.Has("aspect") && !IsAuto(command.Get("aspect"))) {
        video.aspect = AspectRatio(command.Get("aspect"));
        if (!video.aspect) {
            error = "option -aspect needs a ratio such as 16:9 or 1.7777, not '" + command.Get("aspect") + "'";
            return false;
        }
    }
    if (command.Has("r") && !IsAuto(command.Get("r"))) {
        video.frameRate = FrameRate(command.Get("r"));
        if (!video.frameRate || av_q2d(*video.frameRate) < 1 || av_q2d(*video.frameRate) > 240) {
            error = "option -r needs a frame rate from 1 to 240 such as 25 or 29.97, not '" + command.Get("r") + "'";
            return false;
        }
    }
    if (command.Has("pix_fmt") && !IsAuto(command.Get("pix_fmt"))) {
        video.pixelFormat = Lower(Trimmed(command.Get("pix_fmt")));
        if (av_get_pix_fmt(video.pixelFormat.c_str()) == AV_PIX_FMT_NONE) {
            error = "pixel format '" + video.pixelFormat + "' is not known";
            return false;
        }
    }
    video.deinterlace = command.Has("deinterlace");
    if (!ReadInt(command, "top", video.topFieldFirst, error, -1, 1)) return false;
    if (!ReadBitRate(command, "b", video.bitRate, error) || !ReadBitRate(command, "b:v", video.bitRate, error) ||
        !ReadBitRate(command, "maxrate", video.maxRate, error) ||
        !ReadBitRate(command, "minrate", video.minRate, error) ||
        !ReadBitRate(command, "bufsize", video.bufferSize, error) ||
        !ReadBitRate(command, "bt", video.tolerance, error))
        return false;
    if (command.Has("qscale") && !IsAuto(command.Get("qscale"))) {
        const auto q = LeadingNumber(command.Get("qscale"));
        if (!q || *q < 0.01 || *q > 255) {
            error = "option -qscale needs a quantizer from 1 (best) to 31, not '" + command.Get("qscale") + "'";
            return false;
        }
        video.qscale = *q;
    }
    if (command.Has("crf") && !IsAuto(command.Get("crf"))) {
        const auto crf = LeadingNumber(command.Get("crf"));
        if (!crf || *crf < 0 || *crf > 63) {
            error = "option -crf needs a quality from 0 (best) to 51, not '" + command.Get("crf") + "'";
            return false;
        }
        video.crf = *crf;
    }
    video.preset = Trimmed(command.Get("preset"));
    if (!ReadInt(command, "g", video.gop, error, 0, 100000)) return false;
    video.intraOnly = command.Has("intra");
    video.highQuality = command.Has("hq");
    video.sameQuality = command.Has("sameq");
    if (command.Has("pass") && !IsAuto(command.Get("pass"))) {
        if (!ReadInt(command, "pass", video.pass, error, 1, 2)) return false;
    }
    video.passLogFile = Trimmed(command.Get("passlogfile"));
    if (command.Has("vframes")) {
        const auto frames = LeadingInteger(command.Get("vframes"));
        if (!frames || *frames < 0) {
            error = "option -vframes needs a number of frames, not '" + command.Get("vframes") + "'";
            return false;
        }
        video.maxFrames = *frames;
    }
    video.intraMatrix = Trimmed(command.Get("intra_matrix"));
    video.interMatrix = Trimmed(command.Get("inter_matrix"));
    video.rcOverride = Trimmed(command.Get("rc_override"));
    if (command.Has("vstats")) Protocol::Warning("option -vstats has no effect: coding statistics are not written");

    // Encoder and decoder options by their library names; on/off options only when switched on.
    for (const OptionSpec* option = AllOptions(); option->name; ++option) {
        if (!command.Has(option->name)) continue;
        const std::string value = command.Get(option->name);
        switch (option->use) {
        case OptionUse::VideoEncoder:
            if (!IsAuto(value)) video.encoderOptions.push_back({option->name, option->codecOption, Trimmed(value)});
            break;
        case OptionUse::VideoFlag: {
            const std::string assignment = option->codecOption;
            const size_t equals = assignment.find('=');
            video.encoderOptions.push_back({option->name, assignment.substr(0, equals), assignment.substr(equals + 1)});
            break;
        }
        case OptionUse::DecoderOption:
            if (!IsAuto(value)) video.decoderOptions.push_back({option->name, option->codecOption, Trimmed(value)});
            break;
        case OptionUse::NoEffect:
            Protocol::Warning("option -" + std::string(option->name) + " has no effect with today's libraries");
            break;
        case OptionUse::Special: break;
        }
    }

    // Audio.
    audio.enabled = !command.Has("an");
    if (command.Has("acodec") || command.Has("c:a")) {
        const std::string name = command.Has("c:a") ? command.Get("c:a") : command.Get("acodec");
        if (!IsAuto(name)) {
            audio.encoder = ResolveEncoder(name, AVMEDIA_TYPE_AUDIO, error);
            if (!audio.encoder) return false;
        }
    }
    if (!ReadBitRate(command, "ab", audio.bitRate, error) || !ReadBitRate(command, "b:a", audio.bitRate, error) ||
        !ReadInt(command, "ar", audio.sampleRate, error, 1000, 768000) ||
        !ReadInt(command, "ac", audio.channels, error, 1, 16))
        return false;
    if (command.Has("aframes")) {
        const auto frames = LeadingInteger(command.Get("aframes"));
        if (!frames || *frames < 0) {
            error = "option -aframes needs a number of frames, not '" + command.Get("aframes") + "'";
            return false;
        }
        audio.maxFrames = *frames;
    }
    return true;
}

}  // namespace vemto
