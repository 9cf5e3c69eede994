/*
 * Turns a parsed command line into a Settings value, returning false with a message in `error` at
 * the first value that cannot be used. BuildSettings first clears the settings and, if a target is
 * given, lets ApplyTarget fill in that disc or tape preset. It then settles the output format and
 * walks the option registry, storing each given value or passing it on as an encoder or decoder
 * option. Last come the input frame rate and the encoders named by the user, and a check of any
 * requested size with its padding added: 720x576 with 32 rows of padding at the top and 32 at the
 * bottom is checked as 720x640.
 */
#include "vemto/Settings.h"

#include "vemto/Names.h"
#include "vemto/OptionRegistry.h"
#include "vemto/Protocol.h"
#include "vemto/ValueParsing.h"

#include <cmath>

namespace vemto {

namespace {

/// The classic settings of a disc or tape target; explicit options given with it win.
bool ApplyTarget(const std::string& requested, AVRational inputRate, Settings& settings, std::string& error) {
    // A standard prefix is cut off with its dash, so "PAL-DVD" becomes standard "pal" and target
    // "dvd".
    std::string target = AsciiLower(Trimmed(requested));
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
    // "film" is not PAL, so film targets take the NTSC heights and GOP lengths and differ only in
    // the 24000/1001 rate.
    const bool pal = standard == "pal";
    const AVRational rate = pal                  ? AVRational{25, 1}
                            : standard == "film" ? AVRational{24000, 1001}
                                                 : AVRational{30000, 1001};
    VideoSettings& video = settings.video;
    AudioSettings& audio = settings.audio;
    // Both encoders are looked up. A false result leaves `error` empty, and BuildSettings then
    // writes the "encoders not available" message itself.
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
        // A buffer of 40 KiB, given in bits: 327680.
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
        // Plain DV uses 4:2:0 for PAL and 4:1:1 for NTSC, while dv50 uses 4:2:2 for both.
        video.pixelFormat = target == "dv50" ? "yuv422p" : pal ? "yuv420p" : "yuv411p";
        audio.sampleRate = 48000;
        audio.channels = 2;
    } else {
        // An unknown target sets `error`, so the caller keeps this refusal instead of the encoder
        // message.
        error = RefusalText(*FindOption("target"), requested);
        return false;
    }
    // The frame rate is set only when a target was matched and both encoders were found.
    video.frameRate = rate;
    return true;
}

}  // namespace

bool PictureSizeAllowed(int width, int height, std::string& error) {
    constexpr int64_t kLargestSide = 16384;
    constexpr int64_t kLargestArea = int64_t(1) << 28;
    // Zero or negative sides fail. The area is multiplied in 64 bits, and 16384x16384 is exactly
    // 2^28, so it passes.
    if (width > 0 && height > 0 && width <= kLargestSide && height <= kLargestSide &&
        int64_t(width) * height <= kLargestArea)
        return true;
    error = "a picture of " + std::to_string(width) + "x" + std::to_string(height) +
            " is larger than the converter takes (at most 16384 pixels on a side and 268435456 in all)";
    return false;
}

bool BuildSettings(const CommandLine& command, AVRational inputFrameRate, Settings& settings, std::string& error) {
    // Starts from defaults, so nothing from an earlier call carries over.
    settings = Settings();
    settings.input = command.input;
    settings.output = command.output;
    VideoSettings& video = settings.video;
    AudioSettings& audio = settings.audio;

    // The target's values come first, for the options given with it to change.
    if (command.Has("target") && !IsAuto(command.Get("target"))) {
        settings.target = command.Get("target");
        if (!AcceptsValue("target", settings.target)) {
            error = RefusalText(*FindOption("target"), settings.target);
            return false;
        }
        if (!ApplyTarget(settings.target, inputFrameRate, settings, error)) {
            if (error.empty()) error = "the encoders of target '" + settings.target + "' are not available";
            return false;
        }
    }

    // An explicit -f overrides the target's format, while "auto" keeps it.
    if (command.Has("f") && !IsAuto(command.Get("f"))) settings.format = nullptr;
    if (!settings.format) {
        // With no target and no -f, the format comes from the -f value and the output name.
        settings.format = ResolveOutputFormat(command.Get("f"), settings.output, error);
        if (!settings.format) return false;
    }
    // Only the AVI muxer gets the same start for every stream.
    settings.startTogether = std::string(settings.format->name) == "avi";

    // Every option given, in the registry's order, so that today's spellings win over the old.
    for (const OptionInfo* option = AllOptions(); option->name; ++option) {
        if (!command.Has(option->name)) continue;
        const std::string value = command.Get(option->name);
        // An unset value skips the option, except for flags, where being present is the value.
        if (option->kind != ValueKind::Flag && IsUnset(*option, value)) continue;
        OptionValue read;
        if (!ReadOptionValue(*option, value, read)) {
            error = RefusalText(*option, value);
            return false;
        }
        switch (option->use) {
        // The registry order decides which option wins: a later entry that stores into the same
        // field overwrites an earlier one.
        case OptionUse::Stored: option->store(settings, read); break;
        case OptionUse::VideoEncoder:
            video.encoderOptions.push_back({option->name, option->codecOption, read.text});
            break;
        case OptionUse::VideoFlag: {
            const std::string assignment = option->codecOption;
            const size_t equals = assignment.find('=');
            // For these flags codecOption holds "key=value", split at its first '='. The flag's
            // own value is not used.
            video.encoderOptions.push_back({option->name, assignment.substr(0, equals), assignment.substr(equals + 1)});
            break;
        }
        case OptionUse::DecoderOption:
            video.decoderOptions.push_back({option->name, option->codecOption, read.text});
            break;
        case OptionUse::NoEffect:
            Protocol::Warning("option -" + std::string(option->name) + " has no effect with today's libraries");
            break;
        case OptionUse::Resolved:
        // These options leave the settings unchanged here.
        case OptionUse::Accepted: break;
        }
    }

    const OptionInfo* rate = FindOption("r");
    // The -r given before -i is read with the same rules as -r itself.
    if (!command.inputFrameRate.empty() && !IsUnset(*rate, command.inputFrameRate)) {
        OptionValue read;
        if (!ReadOptionValue(*rate, command.inputFrameRate, read)) {
            error = RefusalText(*rate, command.inputFrameRate);
            return false;
        }
        video.inputFrameRate = read.ratio;
    }

    // Encoders by name; today's spelling wins.
    const std::pair<const char*, const char*> encoders[] = {{"c:v", "vcodec"}, {"c:a", "acodec"}};
    for (const auto& [today, old] : encoders) {
        // The current spelling (c:v, c:a) is used when given; otherwise the old one is used.
        const std::string name = command.Has(today) ? command.Get(today) : command.Get(old);
        if (IsAuto(name)) continue;
        const bool isVideo = std::string(today) == "c:v";
        const AVCodec* encoder = ResolveEncoder(name, isVideo ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO, error);
        if (!encoder) return false;
        (isVideo ? video.encoder : audio.encoder) = encoder;
    }

    // A size asked for is checked before anything is read; a size that comes from the input is
    // checked when the first picture arrives.
    if (video.width > 0 && video.height > 0 &&
        !PictureSizeAllowed(video.width + video.padLeft + video.padRight, video.height + video.padTop + video.padBottom,
                            error))
        return false;
    return true;
}

}  // namespace vemto
