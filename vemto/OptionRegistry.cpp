/*
 * The table of every command-line option and the functions that look options up, read and check
 * their values, and word the messages and the help about them. Each row of kOptions is an
 * OptionInfo built by Row or Library (or written out in full): its name, value kind, numeric
 * bounds, help text, its use, and for stored options a store function that writes the read value
 * into Settings. The table ends with a row whose name is null; FindOption and HelpText stop there,
 * and callers of AllOptions must stop there too. ReadOptionValue parses a value by the row's kind
 * and checks the row's bounds; AcceptsValue, ValueText and RefusalText rely on the same rows.
 */
#include "vemto/OptionRegistry.h"

#include "vemto/Settings.h"
#include "vemto/ValueParsing.h"

#include <cmath>
#include <cstdio>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace vemto {

namespace {

// The kinds, uses and texts of the table below, short enough for one row a line.
constexpr ValueKind FLAG = ValueKind::Flag;
constexpr ValueKind TEXT = ValueKind::Text;
constexpr ValueKind SETTING = ValueKind::Setting;
constexpr ValueKind NAME = ValueKind::Name;
constexpr ValueKind WHOLE = ValueKind::Whole;
constexpr ValueKind DECIMAL = ValueKind::Decimal;
constexpr ValueKind TIME = ValueKind::Time;
constexpr ValueKind RATE = ValueKind::BitRate;

// HelpText marks NONE rows "(no effect today)" and VE and VF rows "(where the encoder has it)";
// STORED rows apply their value through their store function.
constexpr OptionUse STORED = OptionUse::Stored;
constexpr OptionUse RESOLVED = OptionUse::Resolved;
constexpr OptionUse VE = OptionUse::VideoEncoder;
constexpr OptionUse VF = OptionUse::VideoFlag;
constexpr OptionUse DEC = OptionUse::DecoderOption;
constexpr OptionUse NONE = OptionUse::NoEffect;
constexpr OptionUse ACCEPTED = OptionUse::Accepted;

// A bound of -ANY or ANY counts as no bound: RangeWords, HasRange and ValueText leave such a bound
// out of their words.
constexpr double ANY = kUnbounded;

// The option grid's texts on what a value must be.
constexpr uint32_t kTimeHint = 800;
constexpr uint32_t kSizeHint = 801;
constexpr uint32_t kBitRateHint = 802;
constexpr uint32_t kFrameRateHint = 803;
constexpr uint32_t kAspectHint = 804;
constexpr uint32_t kColourHint = 805;
constexpr uint32_t kPixelsHint = 806;
constexpr uint32_t kSampleRateHint = 807;
constexpr uint32_t kWholeHint = 808;
constexpr uint32_t kDecimalHint = 0x3C0;
constexpr uint32_t kChoiceHint = 0x3C1;
constexpr uint32_t kBoundedTimeHint = 0x3C2;
constexpr uint32_t kPixelFormatHint = 0x3C3;

// Both lists end in nullptr, which IsChoice and ListText stop at. A prefix is only accepted in
// front of a choice: "pal-dvd" and "dvd" are read, "pal-" alone is not.
const char* const kTargets[] = {"vcd", "svcd", "dvd", "dv", "dv50", nullptr};
const char* const kStandards[] = {"pal-", "ntsc-", "film-", nullptr};

using Store = void (*)(Settings&, const OptionValue&);

// Appends rather than replaces, so giving a tag option twice writes two entries under the same
// key; the text is the value as given, since ReadOptionValue does not trim Text values.
void AddTag(Settings& settings, const char* key, const OptionValue& value) {
    settings.metadata.emplace_back(key, value.text);
}

/// A row of the table; the fields the most rows leave alone come last.
constexpr OptionInfo Row(const char* name, ValueKind kind, double low, double high, const char* noun, const char* help,
                         OptionUse use, Store store = nullptr, uint32_t hintId = 0, bool inProfiles = true) {
    // The choice and prefix lists and the library option name are left null; only the target row,
    // written out in full, has choices.
    return OptionInfo{name, kind, low, high, nullptr, nullptr, noun, help, use, nullptr, store, hintId, inProfiles};
}

/// An option the converter hands to a library under `codecOption`.
constexpr OptionInfo Library(const char* name, ValueKind kind, OptionUse use, const char* codecOption,
                             const char* help) {
    // Library rows have no bounds, no store function and no hint, and always show in profiles;
    // only the flag kind changes their noun.
    const char* noun = kind == FLAG ? "on/off" : "value";
    return OptionInfo{name, kind, -ANY, ANY, nullptr, nullptr, noun, help, use, codecOption, nullptr, 0, true};
}

// Every option, in the order --help lists them. Where two rows set the same field, the later
// one wins: today's spellings (c:v, b:v, b:a, c:a) come after the old ones.
// clang-format off
const OptionInfo kOptions[] = {
    // Added by the application.
    Row("@", FLAG, -ANY, ANY, "on/off", "speak the progress protocol", STORED,
        [](Settings& s, const OptionValue&) { s.protocol = true; }, 0, false),
    Row("y", FLAG, -ANY, ANY, "on/off", "replace an existing output file", STORED,
        [](Settings& s, const OptionValue&) { s.overwrite = true; }, 0, false),
    Row("n", FLAG, -ANY, ANY, "on/off", "never replace an existing output file (the default)", STORED,
        [](Settings& s, const OptionValue&) { s.overwrite = false; }, 0, false),
    Row("i", TEXT, -ANY, ANY, "path", "the input file", RESOLVED, nullptr, 0, false),
    Row("f", NAME, -ANY, ANY, "name", "output format", RESOLVED, nullptr, 0, false),
    Row("ifo", FLAG, -ANY, ANY, "on/off", "the input may be a DVD title set", STORED,
        [](Settings& s, const OptionValue&) { s.dvdInput = true; }, 0, false),
    Row("vframes", WHOLE, 0, ANY, "number", "stop after this many pictures", STORED,
        [](Settings& s, const OptionValue& v) { s.video.maxFrames = v.whole; }, 0, false),
    Row("aframes", WHOLE, 0, ANY, "number", "stop after this many sound frames", STORED,
        [](Settings& s, const OptionValue& v) { s.audio.maxFrames = v.whole; }, 0, false),
    // libvpx and libaom take constant qualities up to 63, x264 and x265 up to 51 (higher
    // values they read as 51).
    Row("crf", DECIMAL, 0, 63, "number", "constant quality for x264, x265, VP8, VP9 (0 best)", STORED,
        [](Settings& s, const OptionValue& v) { s.video.crf = v.number; }, kDecimalHint, false),
    Row("preset", TEXT, -ANY, ANY, "name", "encoder speed preset (x264, x265)", STORED,
        [](Settings& s, const OptionValue& v) { s.video.preset = Trimmed(v.text); }, 0, false),

    // Time. A start or a length before the input's beginning means nothing.
    Row("t", TIME, 0, ANY, "time", "duration from the start point; 0 or Full to the end", STORED,
        [](Settings& s, const OptionValue& v) { s.duration = v.number; }, kTimeHint),
    Row("ss", TIME, 0, ANY, "time", "start point, exact to the picture and sample", STORED,
        [](Settings& s, const OptionValue& v) { s.start = v.number; }, kTimeHint),
    // Beyond a day the offset can only be a slip of the keyboard, and it would push every
    // timestamp out of what the containers store.
    Row("itsoffset", TIME, 0, 86400, "time", "delay the input's timeline by this many seconds", STORED,
        [](Settings& s, const OptionValue& v) { s.inputOffset = v.number; }, kBoundedTimeHint),
    Row("copyts", FLAG, -ANY, ANY, "on/off", "keep the input's timestamps", NONE),

    // General.
    Row("v", WHOLE, -8, 64, "number",
        "how much of the libraries' own messages to pass on (0 none, 1 errors, 2 warnings)", STORED,
        [](Settings& s, const OptionValue& v) { s.verbosity = static_cast<int>(v.whole); }, kWholeHint),
    OptionInfo{"target", ValueKind::Choice, -ANY, ANY, kTargets, kStandards, "",
               "the classic settings of that disc or tape; without a prefix the source's rate decides",
               RESOLVED, nullptr, nullptr, kChoiceHint, true},
    Row("hq", FLAG, -ANY, ANY, "on/off", "best macroblock decision", STORED,
        [](Settings& s, const OptionValue&) { s.video.highQuality = true; }),
    Row("bitexact", FLAG, -ANY, ANY, "on/off", "write only reproducible bits", STORED,
        [](Settings& s, const OptionValue&) { s.bitExact = true; }),
    Row("benchmark", FLAG, -ANY, ANY, "on/off", "report the time taken at the end", STORED,
        [](Settings& s, const OptionValue&) { s.benchmark = true; }),
    Row("re", FLAG, -ANY, ANY, "on/off", "read the input at its own speed", STORED,
        [](Settings& s, const OptionValue&) { s.realTime = true; }),
    Row("threads", WHOLE, 0, 64, "number", "threads for decoders, encoders and filters (0 every core)", STORED,
        [](Settings& s, const OptionValue& v) { s.threads = static_cast<int>(v.whole); }, kWholeHint),
    Row("vsync", WHOLE, -1, 3, "number", "0 or 2 keep the source's picture timing; otherwise a constant rate", STORED,
        [](Settings& s, const OptionValue& v) { s.vsync = static_cast<int>(v.whole); }, kWholeHint),
    Row("async", WHOLE, 0, 100000, "number",
        "stretch the sound by up to this many samples a second to keep it in step", STORED,
        [](Settings& s, const OptionValue& v) { s.audio.async = static_cast<int>(v.whole); }, kWholeHint),
    Row("vismv", SETTING, -ANY, ANY, "value", "show motion vectors (debugging of old converters)", NONE),
    Row("dump", FLAG, -ANY, ANY, "on/off", "dump each packet (debugging of old converters)", NONE),
    Row("hex", FLAG, -ANY, ANY, "on/off", "dump packets in hexadecimal (debugging of old converters)", NONE),
    Row("loop", FLAG, -ANY, ANY, "on/off", "loop the input (old converters)", NONE),

    // Tags, under the names the muxers know.
    Row("title", TEXT, -ANY, ANY, "text", "tag: title", STORED,
        [](Settings& s, const OptionValue& v) { AddTag(s, "title", v); }),
    Row("author", TEXT, -ANY, ANY, "text", "tag: artist (also written as author)", STORED,
        [](Settings& s, const OptionValue& v) { AddTag(s, "artist", v); AddTag(s, "author", v); }),
    Row("copyright", TEXT, -ANY, ANY, "text", "tag: copyright", STORED,
        [](Settings& s, const OptionValue& v) { AddTag(s, "copyright", v); }),
    Row("comment", TEXT, -ANY, ANY, "text", "tag: comment", STORED,
        [](Settings& s, const OptionValue& v) { AddTag(s, "comment", v); }),
    Row("album", TEXT, -ANY, ANY, "text", "tag: album", STORED,
        [](Settings& s, const OptionValue& v) { AddTag(s, "album", v); }),
    Row("genre", TEXT, -ANY, ANY, "text", "tag: genre", STORED,
        [](Settings& s, const OptionValue& v) { AddTag(s, "genre", v); }),
    Row("composer", TEXT, -ANY, ANY, "text", "tag: composer", STORED,
        [](Settings& s, const OptionValue& v) { AddTag(s, "composer", v); }),
    Row("origaritist", TEXT, -ANY, ANY, "text", "tag: original artist", STORED,
        [](Settings& s, const OptionValue& v) { AddTag(s, "original_artist", v); }),
    Row("url", TEXT, -ANY, ANY, "text", "tag: url", STORED,
        [](Settings& s, const OptionValue& v) { AddTag(s, "url", v); }),
    Row("encodedby", TEXT, -ANY, ANY, "text", "tag: encoded by", STORED,
        [](Settings& s, const OptionValue& v) { AddTag(s, "encoded_by", v); }),
    Row("year", TEXT, -ANY, ANY, "text", "tag: date", STORED,
        [](Settings& s, const OptionValue& v) { AddTag(s, "date", v); }),
    Row("timestamp", TEXT, -ANY, ANY, "text", "tag: creation time", STORED,
        [](Settings& s, const OptionValue& v) { AddTag(s, "creation_time", v); }),
    Row("id3v1", FLAG, -ANY, ANY, "on/off", "MP3: write an ID3v1 tag as well", STORED,
        [](Settings& s, const OptionValue&) { s.id3v1 = true; }),
    Row("id3v2", FLAG, -ANY, ANY, "on/off", "MP3: write the ID3v2 tag in version 2.3", STORED,
        [](Settings& s, const OptionValue&) { s.id3v2 = true; }),

    // Video.
    Row("vcodec", NAME, -ANY, ANY, "name", "picture encoder", RESOLVED),
    Row("c:v", NAME, -ANY, ANY, "name", "picture encoder (today's spelling)", RESOLVED, nullptr, 0, false),
    Row("standard", TEXT, -ANY, ANY, "Auto, PAL, NTSC", "TV standard of the profile", ACCEPTED),
    Row("s", ValueKind::Size, -ANY, ANY, "size", "picture size before padding", STORED,
        [](Settings& s, const OptionValue& v) { s.video.width = v.width; s.video.height = v.height; }, kSizeHint),
    Row("b", RATE, -ANY, ANY, "kbit/s", "picture bit rate", STORED,
        [](Settings& s, const OptionValue& v) { s.video.bitRate = v.bitsPerSecond; }, kBitRateHint),
    Row("b:v", RATE, -ANY, ANY, "kbit/s", "picture bit rate (today's spelling)", STORED,
        [](Settings& s, const OptionValue& v) { s.video.bitRate = v.bitsPerSecond; }, 0, false),
    Row("maxrate", RATE, -ANY, ANY, "kbit/s", "highest bit rate", STORED,
        [](Settings& s, const OptionValue& v) { s.video.maxRate = v.bitsPerSecond; }, kBitRateHint),
    Row("minrate", RATE, -ANY, ANY, "kbit/s", "lowest bit rate", STORED,
        [](Settings& s, const OptionValue& v) { s.video.minRate = v.bitsPerSecond; }, kBitRateHint),
    Row("bufsize", RATE, -ANY, ANY, "kbit", "rate control buffer", STORED,
        [](Settings& s, const OptionValue& v) { s.video.bufferSize = v.bitsPerSecond; }, kBitRateHint),
    Row("bt", RATE, -ANY, ANY, "kbit/s", "bit rate tolerance", STORED,
        [](Settings& s, const OptionValue& v) { s.video.tolerance = v.bitsPerSecond; }, kBitRateHint),
    Row("r", ValueKind::FrameRate, 1, 240, "rate", "frame rate (pictures are repeated or dropped to keep it)", STORED,
        [](Settings& s, const OptionValue& v) { s.video.frameRate = v.ratio; }, kFrameRateHint),
    Row("aspect", ValueKind::Aspect, -ANY, ANY, "ratio", "display aspect ratio, from 1:100 to 100:1", STORED,
        [](Settings& s, const OptionValue& v) { s.video.aspect = v.ratio; }, kAspectHint),
    Row("pix_fmt", ValueKind::PixelFormat, -ANY, ANY, "name", "pixel format, if the encoder takes it", STORED,
        [](Settings& s, const OptionValue& v) { s.video.pixelFormat = AsciiLower(v.text); }, kPixelFormatHint),
    Row("croptop", WHOLE, 0, 8192, "pixels", "remove a band at the top (before scaling)", STORED,
        [](Settings& s, const OptionValue& v) { s.video.cropTop = static_cast<int>(v.whole); }, kPixelsHint),
    Row("cropbottom", WHOLE, 0, 8192, "pixels", "remove a band at the bottom (before scaling)", STORED,
        [](Settings& s, const OptionValue& v) { s.video.cropBottom = static_cast<int>(v.whole); }, kPixelsHint),
    Row("cropleft", WHOLE, 0, 8192, "pixels", "remove a band at the left (before scaling)", STORED,
        [](Settings& s, const OptionValue& v) { s.video.cropLeft = static_cast<int>(v.whole); }, kPixelsHint),
    Row("cropright", WHOLE, 0, 8192, "pixels", "remove a band at the right (before scaling)", STORED,
        [](Settings& s, const OptionValue& v) { s.video.cropRight = static_cast<int>(v.whole); }, kPixelsHint),
    Row("padtop", WHOLE, 0, 8192, "pixels", "add a band at the top (after scaling)", STORED,
        [](Settings& s, const OptionValue& v) { s.video.padTop = static_cast<int>(v.whole); }, kPixelsHint),
    Row("padbottom", WHOLE, 0, 8192, "pixels", "add a band at the bottom (after scaling)", STORED,
        [](Settings& s, const OptionValue& v) { s.video.padBottom = static_cast<int>(v.whole); }, kPixelsHint),
    Row("padleft", WHOLE, 0, 8192, "pixels", "add a band at the left (after scaling)", STORED,
        [](Settings& s, const OptionValue& v) { s.video.padLeft = static_cast<int>(v.whole); }, kPixelsHint),
    Row("padright", WHOLE, 0, 8192, "pixels", "add a band at the right (after scaling)", STORED,
        [](Settings& s, const OptionValue& v) { s.video.padRight = static_cast<int>(v.whole); }, kPixelsHint),
    Row("padcolor", ValueKind::Colour, -ANY, ANY, "RRGGBB", "colour of the added bands", STORED,
        [](Settings& s, const OptionValue& v) { s.video.padColour = v.colour; }, kColourHint),
    Row("sameq", FLAG, -ANY, ANY, "on/off", "keep the source's quality (a high fixed quality today)", STORED,
        [](Settings& s, const OptionValue&) { s.video.sameQuality = true; }),
    Row("pass", WHOLE, 1, 2, "number", "which pass of a two-pass encoding this is", STORED,
        [](Settings& s, const OptionValue& v) { s.video.pass = static_cast<int>(v.whole); }, kWholeHint),
    Row("passlogfile", TEXT, -ANY, ANY, "path", "prefix of the two-pass statistics file", STORED,
        [](Settings& s, const OptionValue& v) { s.video.passLogFile = Trimmed(v.text); }),
    Row("deinterlace", FLAG, -ANY, ANY, "on/off", "deinterlace every picture", STORED,
        [](Settings& s, const OptionValue&) { s.video.deinterlace = true; }),
    Row("vn", FLAG, -ANY, ANY, "on/off", "no picture in the output", STORED,
        [](Settings& s, const OptionValue&) { s.video.enabled = false; }),
    Row("g", WHOLE, 0, 100000, "number", "key frame interval", STORED,
        [](Settings& s, const OptionValue& v) { s.video.gop = static_cast<int>(v.whole); }, kWholeHint),
    Row("intra", FLAG, -ANY, ANY, "on/off", "key frames only", STORED,
        [](Settings& s, const OptionValue&) { s.video.intraOnly = true; }),
    // The MPEG-family encoders act on any quantizer from 0.01 up (1 to 31 are their usual
    // steps; values beyond still shift their decisions); for x264, x265, VP8 and VP9 it is
    // read as a comparable constant quality.
    Row("qscale", DECIMAL, 0.01, 255, "number", "fixed quantizer (lower is better)", STORED,
        [](Settings& s, const OptionValue& v) { s.video.qscale = v.number; }, kDecimalHint),
    Row("top", WHOLE, -1, 1, "number", "field order: -1 as decoded, 0 bottom first, 1 top first", STORED,
        [](Settings& s, const OptionValue& v) { s.video.topFieldFirst = static_cast<int>(v.whole); }, kWholeHint),
    Row("intra_matrix", TEXT, -ANY, ANY, "64 numbers", "quantizer matrix of key frames", STORED,
        [](Settings& s, const OptionValue& v) { s.video.intraMatrix = Trimmed(v.text); }),
    Row("inter_matrix", TEXT, -ANY, ANY, "64 numbers", "quantizer matrix of other frames", STORED,
        [](Settings& s, const OptionValue& v) { s.video.interMatrix = Trimmed(v.text); }),
    Row("rc_override", TEXT, -ANY, ANY, "start,end,q/...", "fixed quantizer or quality factor for frame ranges",
        STORED, [](Settings& s, const OptionValue& v) { s.video.rcOverride = Trimmed(v.text); }),
    Row("vstats", FLAG, -ANY, ANY, "on/off", "write coding statistics", NONE),
    Library("qmin", SETTING, VE, "qmin", "lowest quantizer"),
    Library("qmax", SETTING, VE, "qmax", "highest quantizer"),
    Library("lmin", SETTING, VE, "lmin", "lowest Lagrange factor"),
    Library("lmax", SETTING, VE, "lmax", "highest Lagrange factor"),
    Library("mbqmin", SETTING, NONE, nullptr, "lowest macroblock quantizer"),
    Library("mbqmax", SETTING, NONE, nullptr, "highest macroblock quantizer"),
    Library("qdiff", SETTING, VE, "qdiff", "largest quantizer step between frames"),
    Library("qblur", SETTING, VE, "qblur", "quantizer blur"),
    Library("qcomp", SETTING, VE, "qcomp", "quantizer compression"),
    Library("rc_init_cplx", SETTING, VE, "rc_init_cplx", "initial complexity of one-pass encoding"),
    Library("b_qfactor", SETTING, VE, "b_qfactor", "quantizer factor between P and B frames"),
    Library("i_qfactor", SETTING, VE, "i_qfactor", "quantizer factor between P and I frames"),
    Library("b_qoffset", SETTING, VE, "b_qoffset", "quantizer offset between P and B frames"),
    Library("i_qoffset", SETTING, VE, "i_qoffset", "quantizer offset between P and I frames"),
    Library("ibias", SETTING, VE, "ibias", "intra quantizer bias"),
    Library("pbias", SETTING, VE, "pbias", "inter quantizer bias"),
    Library("rc_eq", SETTING, VE, "rc_eq", "rate control equation"),
    Library("me", SETTING, VE, "motion_est", "motion estimation method"),
    Library("dct_algo", SETTING, VE, "dct", "DCT algorithm"),
    Library("idct_algo", SETTING, VE, "idct", "inverse DCT algorithm"),
    Library("me_threshold", SETTING, NONE, nullptr, "motion estimation threshold"),
    Library("mb_threshold", SETTING, NONE, nullptr, "macroblock threshold"),
    Library("er", SETTING, DEC, "err_detect", "decoder error resilience"),
    Library("ec", SETTING, DEC, "ec", "decoder error concealment"),
    Library("bf", SETTING, VE, "bf", "B frames between other frames"),
    Library("mbd", SETTING, VE, "mbd", "macroblock decision"),
    Library("mbcmp", SETTING, VE, "mbcmp", "macroblock compare function"),
    Library("ildctcmp", SETTING, VE, "ildctcmp", "interlaced DCT compare function"),
    Library("subcmp", SETTING, VE, "subcmp", "sub-pel motion compare function"),
    Library("cmp", SETTING, VE, "cmp", "full-pel motion compare function"),
    Library("precmp", SETTING, VE, "precmp", "pre-pass motion compare function"),
    Library("preme", SETTING, VE, "preme", "pre-pass motion estimation"),
    Library("lumi_mask", SETTING, VE, "lumi_mask", "luminance masking"),
    Library("dark_mask", SETTING, VE, "dark_mask", "darkness masking"),
    Library("scplx_mask", SETTING, VE, "scplx_mask", "spatial complexity masking"),
    Library("tcplx_mask", SETTING, VE, "tcplx_mask", "temporal complexity masking"),
    Library("p_mask", SETTING, VE, "p_mask", "inter masking"),
    Library("4mv", FLAG, VF, "flags=+mv4", "four motion vectors a macroblock"),
    Library("obmc", FLAG, VF, "obmc=1", "overlapped block motion compensation"),
    Library("lf", FLAG, VF, "flags=+loop", "loop filter"),
    Library("part", FLAG, VF, "data_partitioning=1", "data partitioning"),
    Library("bug", SETTING, DEC, "bug", "decoder workarounds for encoder bugs"),
    Library("ps", SETTING, VE, "ps", "packet size in bits"),
    Library("error", SETTING, VE, "error_rate", "simulated error rate"),
    Library("strict", SETTING, VE, "strict", "how strictly to follow the standards"),
    Library("ildct", FLAG, VF, "flags=+ildct", "interlaced DCT"),
    Library("ilme", FLAG, VF, "flags=+ilme", "interlaced motion estimation"),
    Library("psnr", FLAG, VF, "flags=+psnr", "compute the PSNR"),
    Library("vhook", SETTING, NONE, nullptr, "video hook of old converters"),
    Library("aic", FLAG, VF, "flags=+aic", "advanced intra coding"),
    Library("aiv", FLAG, VF, "aiv=1", "alternative inter VLC"),
    Library("umv", FLAG, VF, "umv=1", "unlimited motion vectors"),
    Library("ssm", FLAG, VF, "structured_slices=1", "structured slices"),
    Library("alt", FLAG, VF, "alternate_scan=1", "alternate scan"),
    Library("qprd", FLAG, VF, "mpv_flags=+qp_rd", "QP rate distortion"),
    Library("cbp", FLAG, VF, "mpv_flags=+cbp_rd", "CBP rate distortion"),
    Library("trell", FLAG, VF, "trellis=1", "trellis quantization"),
    Library("cgop", FLAG, VF, "flags=+cgop", "closed GOP"),
    Library("scan_offset", FLAG, NONE, nullptr, "scan offset"),
    Library("qpel", FLAG, VF, "flags=+qpel", "quarter-pel motion compensation"),
    Library("nr", SETTING, VE, "nr", "noise reduction"),
    Library("qns", SETTING, VE, "quantizer_noise_shaping", "quantizer noise shaping"),
    Library("sc_threshold", SETTING, VE, "sc_threshold", "scene change threshold"),
    Library("me_range", SETTING, VE, "me_range", "motion vector range"),
    Library("dc", SETTING, VE, "dc", "intra DC precision"),
    Library("coder", SETTING, VE, "coder", "entropy coder"),
    Library("context", SETTING, VE, "context", "context model"),
    Library("pred", SETTING, VE, "pred", "prediction method"),

    // Audio.
    Row("acodec", NAME, -ANY, ANY, "name", "sound encoder", RESOLVED),
    Row("c:a", NAME, -ANY, ANY, "name", "sound encoder (today's spelling)", RESOLVED, nullptr, 0, false),
    Row("ab", RATE, -ANY, ANY, "kbit/s", "sound bit rate", STORED,
        [](Settings& s, const OptionValue& v) { s.audio.bitRate = v.bitsPerSecond; }, kBitRateHint),
    Row("b:a", RATE, -ANY, ANY, "kbit/s", "sound bit rate (today's spelling)", STORED,
        [](Settings& s, const OptionValue& v) { s.audio.bitRate = v.bitsPerSecond; }, 0, false),
    Row("ar", WHOLE, 1000, 768000, "Hz", "sample rate (the nearest the encoder takes)", STORED,
        [](Settings& s, const OptionValue& v) { s.audio.sampleRate = static_cast<int>(v.whole); }, kSampleRateHint),
    Row("ac", WHOLE, 1, 16, "number", "channels (the encoder's largest layout that is not larger)", STORED,
        [](Settings& s, const OptionValue& v) { s.audio.channels = static_cast<int>(v.whole); }, kWholeHint),
    Row("an", FLAG, -ANY, ANY, "on/off", "no sound in the output", STORED,
        [](Settings& s, const OptionValue&) { s.audio.enabled = false; }),

    // Tracks, numbered from 1 within their kind as the probe lists them.
    Row("atrack", WHOLE, 0, 99, "number", "sound track to convert (0: the default-flagged one, else the first)", STORED,
        [](Settings& s, const OptionValue& v) { s.audioTrack = static_cast<int>(v.whole); }, kWholeHint),
    Row("strack", WHOLE, 0, 99, "number",
        "subtitle track to keep (as text where the output can hold it, else drawn into the picture; 0 none)", STORED,
        [](Settings& s, const OptionValue& v) { s.subtitleTrack = static_cast<int>(v.whole); }, kWholeHint),
    Row("sburn", FLAG, -ANY, ANY, "on/off", "draw the subtitle track into the picture", STORED,
        [](Settings& s, const OptionValue&) { s.burnSubtitles = true; }),
    Row("pgc", WHOLE, 0, 999, "number", "DVD title set: the program chain (title) to convert, from 1", STORED,
        [](Settings& s, const OptionValue& v) { s.dvdChain = static_cast<int>(v.whole); }, kWholeHint),
    Row("angle", WHOLE, 0, 9, "number", "DVD title set: the camera angle, from 1", STORED,
        [](Settings& s, const OptionValue& v) { s.dvdAngle = static_cast<int>(v.whole); }, kWholeHint),

    OptionInfo{nullptr, FLAG, -ANY, ANY, nullptr, nullptr, nullptr, nullptr, ACCEPTED, nullptr, nullptr, 0, false},
};
// clang-format on

bool InRange(const OptionInfo& option, double number) { return number >= option.low && number <= option.high; }

// A text shorter than the prefix compares unequal, so "pa" does not start with "pal-".
bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// True when the trimmed, lower-cased value is one of the row's choices, or one of its prefixes
// followed by a choice; "NTSC-VCD" becomes "ntsc-vcd", loses "ntsc-" and matches "vcd". A row
// without choices or prefixes matches nothing.
bool IsChoice(const OptionInfo& option, const std::string& value) {
    const std::string text = AsciiLower(Trimmed(value));
    const auto isValue = [&option](const std::string& candidate) {
        for (const char* const* choice = option.choices; choice && *choice; ++choice)
            if (candidate == *choice) return true;
        return false;
    };
    if (isValue(text)) return true;
    for (const char* const* prefix = option.prefixes; prefix && *prefix; ++prefix)
        if (StartsWith(text, *prefix) && isValue(text.substr(std::char_traits<char>::length(*prefix)))) return true;
    return false;
}

/// "from 1 to 240", "from 0 up" or nothing, for messages.
std::string RangeWords(const OptionInfo& option, const char* unit = "") {
    // Worded from the row's bounds: -r (1 to 240) gives " from 1 to 240", -itsoffset with the unit
    // "seconds" gives " from 0 to 86400 seconds", and -t, with only a lower bound, gives " from 0
    // seconds up".
    const std::string suffix = *unit ? std::string(" ") + unit : "";
    if (option.low > -ANY && option.high < ANY)
        return " from " + BoundText(option.low) + " to " + BoundText(option.high) + suffix;
    if (option.low > -ANY) return " from " + BoundText(option.low) + suffix + " up";
    if (option.high < ANY) return " up to " + BoundText(option.high) + suffix;
    return "";
}

}  // namespace

// The whole table, sentinel row included; a walk over it ends at the first row whose name is null.
const OptionInfo* AllOptions() { return kOptions; }

const OptionInfo* FindOption(const std::string& name) {
    // A linear search for the exact, case-sensitive name up to the sentinel; the first row with
    // that name is found, and null comes back for an unknown name.
    for (const OptionInfo* option = kOptions; option->name; ++option)
        if (name == option->name) return option;
    return nullptr;
}

// Only the numeric kinds (whole, decimal, time, frame rate) can have a range, and only when at
// least one bound is finite; bit rates, settings and library rows never do.
bool HasRange(const OptionInfo& option) {
    const bool ranged = option.kind == ValueKind::Whole || option.kind == ValueKind::Decimal ||
                        option.kind == ValueKind::Time || option.kind == ValueKind::FrameRate;
    return ranged && (option.low > -ANY || option.high < ANY);
}

// A flag is given whatever its value, even an empty one. Text is unset only when blank after
// trimming; a time is also unset as "full" in any letter case, which is how -t takes Full for "to
// the end"; every other kind is unset as IsAuto decides.
bool IsUnset(const OptionInfo& option, const std::string& value) {
    switch (option.kind) {
    case ValueKind::Flag: return false;
    case ValueKind::Text: return Trimmed(value).empty();
    case ValueKind::Time: return IsAuto(value) || AsciiLower(Trimmed(value)) == "full";
    default: return IsAuto(value);
    }
}

// The output is reset first, so a refused value leaves nothing of an earlier read behind. An unset
// value also gives false, so callers that must tell unset from wrong ask IsUnset first, as
// AcceptsValue does.
bool ReadOptionValue(const OptionInfo& option, const std::string& value, OptionValue& out) {
    out = OptionValue();
    if (IsUnset(option, value)) return false;
    // Text keeps its spaces as typed; every other kind keeps its trimmed text, which the
    // pixel-format check below reads.
    out.text = option.kind == ValueKind::Text ? value : Trimmed(value);
    switch (option.kind) {
    case ValueKind::Flag:
    case ValueKind::Text:
    case ValueKind::Setting:
    // These kinds are read as their text with no further check here.
    case ValueKind::Name: return true;
    case ValueKind::Whole: {
        // The number is checked against the row's bounds as a double: "-v 65" is refused because
        // that row stops at 64, "-pass 0" because it starts at 1.
        const auto number = LeadingInteger(value);
        if (!number || !InRange(option, static_cast<double>(*number))) return false;
        out.whole = *number;
        return true;
    }
    case ValueKind::Decimal: {
        const auto number = LeadingNumber(value);
        if (!number || !InRange(option, *number)) return false;
        out.number = *number;
        return true;
    }
    case ValueKind::Time: {
        // A time outside the row's bounds is refused: "-itsoffset 90000" is beyond its 86400.
        const auto seconds = TimeSeconds(value);
        if (!seconds || !InRange(option, *seconds)) return false;
        out.number = *seconds;
        return true;
    }
    case ValueKind::BitRate: {
        // Bit rates have no bounds check: every bit-rate row is unbounded.
        const auto rate = BitRate(value);
        if (!rate) return false;
        out.bitsPerSecond = *rate;
        return true;
    }
    // The size's result is ParseSize's own; it writes width and height straight into the output.
    case ValueKind::Size: return ParseSize(value, out.width, out.height);
    case ValueKind::FrameRate: {
        const auto rate = FrameRate(value);
        // The rate is compared as a double: 30000/1001 is about 29.97 and lies within -r's 1 to
        // 240, while a rate of 0.5 falls below its lower bound.
        if (!rate || !InRange(option, av_q2d(*rate))) return false;
        out.ratio = *rate;
        return true;
    }
    case ValueKind::Aspect: {
        // The row's bounds take no part here; the ratio is accepted whenever AspectRatio reads it.
        const auto ratio = AspectRatio(value);
        if (!ratio) return false;
        out.ratio = *ratio;
        return true;
    }
    case ValueKind::Colour: {
        const auto colour = Colour(value);
        if (!colour) return false;
        out.colour = *colour;
        return true;
    }
    // The lower-cased name must be one libavutil knows; out.text keeps the caller's case, and the
    // -pix_fmt store lower-cases it.
    case ValueKind::PixelFormat: return av_get_pix_fmt(AsciiLower(out.text).c_str()) != AV_PIX_FMT_NONE;
    case ValueKind::Choice: return IsChoice(option, value);
    }
    // Reached only for a kind the switch does not list.
    return false;
}

// True for an unknown option name and for an unset value; false only when a known option cannot
// read the value it is given.
bool AcceptsValue(const std::string& name, const std::string& value) {
    const OptionInfo* option = FindOption(name);
    if (!option || IsUnset(*option, value)) return true;
    OptionValue read;
    return ReadOptionValue(*option, value, read);
}

std::string BoundText(double bound) {
    // Whole bounds below 1e15 are printed without a decimal point (86400 as "86400"); fractional
    // or huge ones go through %g (0.01 as "0.01"). Forty characters hold either form, as %.0f
    // under 1e15 has at most sixteen digits and a sign.
    char text[40];
    if (std::fabs(bound) < 1e15 && bound == std::floor(bound))
        std::snprintf(text, sizeof text, "%.0f", bound);
    else
        std::snprintf(text, sizeof text, "%g", bound);
    return text;
}

// Joins the null-terminated list with ", "; a null list gives an empty text.
std::string ListText(const char* const* values) {
    std::string text;
    for (const char* const* value = values; value && *value; ++value)
        text += (text.empty() ? "" : ", ") + std::string(*value);
    return text;
}

// For the target row: "vcd, svcd, dvd, dv, dv50; optionally after pal-, ntsc-, film-". A range
// shows only when both bounds are finite: -pass gives "number, 1 to 2", while -t, bounded only
// below, gives just "time".
std::string ValueText(const OptionInfo& option) {
    if (option.kind == ValueKind::Choice) {
        std::string text = ListText(option.choices);
        if (option.prefixes) text += "; optionally after " + ListText(option.prefixes);
        return text;
    }
    if (HasRange(option) && option.low > -ANY && option.high < ANY)
        return std::string(option.noun) + ", " + BoundText(option.low) + " to " + BoundText(option.high);
    return option.noun;
}

// The value is quoted as it was given, untrimmed: "-pass 3" gives "option -pass needs a whole
// number from 1 to 2, not '3'". Kinds read without a check (flag, text, setting, name) fall to "a
// value".
std::string RefusalText(const OptionInfo& option, const std::string& value) {
    std::string needs;
    switch (option.kind) {
    case ValueKind::Whole: needs = "a whole number" + RangeWords(option); break;
    case ValueKind::Decimal: needs = "a number" + RangeWords(option); break;
    case ValueKind::Time: needs = "a time in seconds or as HH:MM:SS" + RangeWords(option, "seconds"); break;
    case ValueKind::BitRate: needs = "a bit rate in kbit/s"; break;
    case ValueKind::Size: needs = "a frame size such as 640x480"; break;
    case ValueKind::FrameRate: needs = "a frame rate" + RangeWords(option) + " such as 25 or 29.97"; break;
    case ValueKind::Aspect: needs = "a ratio such as 16:9 or 1.7777"; break;
    case ValueKind::Colour: needs = "a colour as six hexadecimal digits RRGGBB"; break;
    case ValueKind::PixelFormat: needs = "a pixel format the libraries know, such as yuv420p"; break;
    case ValueKind::Choice: needs = "one of " + ValueText(option); break;
    default: needs = "a value"; break;
    }
    return "option -" + std::string(option.name) + " needs " + needs + ", not '" + value + "'";
}

// Lists the options in table order, one line each, up to the sentinel row.
std::string HelpText() {
    std::string text =
        "usage: vemto [options] -i <input> [options] <output>\n"
        "Converts the first picture and the first sound stream of the input into the output.\n"
        "\"Auto\" or an empty value leaves an option to the converter. Options:\n";
    for (const OptionInfo* option = kOptions; option->name; ++option) {
        std::string line = "  -" + std::string(option->name);
        // Flags take no value, so they show none.
        if (option->kind != ValueKind::Flag) line += " <" + ValueText(*option) + ">";
        // The help starts in one column; after an option too wide for it, on the next line.
        constexpr size_t kHelpColumn = 32;
        // A line shorter than the column is padded to it: "  -padcolor <RRGGBB>" is 20 characters
        // and gets 12 spaces. A line of 32 characters or more, such as the target row with its
        // list of choices, ends there and the help starts on the next line after 32 spaces.
        line = line.size() < kHelpColumn ? line + std::string(kHelpColumn - line.size(), ' ')
                                         : line + "\n" + std::string(kHelpColumn, ' ');
        line += option->help;
        // The NoEffect and encoder-dependent notes are added from the row's use, so those rows'
        // help texts leave them out.
        if (option->use == OptionUse::NoEffect) line += " (no effect today)";
        if (option->use == OptionUse::VideoEncoder || option->use == OptionUse::VideoFlag)
            line += " (where the encoder has it)";
        text += line + "\n";
    }
    return text;
}

}  // namespace vemto
