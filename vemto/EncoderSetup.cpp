/*
 * Turns the converter's settings into encoder setup. Chooser functions pick the pixel format,
 * frame rate, sample rate, channel layout and sample format an encoder takes, nearest to the
 * source or to what was asked. The two Configure functions fill an allocated, unopened codec
 * context with threads, header flags, rates, quality, private options, matrices, rate overrides
 * and two-pass statistics. Options an encoder lacks only produce warnings.
 */
#include "vemto/EncoderSetup.h"

#include "vemto/Protocol.h"
#include "vemto/ValueParsing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace vemto {

namespace {

bool IsOneOf(const char* name, std::initializer_list<const char*> names) {
    for (const char* each : names)
        if (std::string(name) == each) return true;
    return false;
}

/// The encoders of the MPEG family whose quality is a quantizer scale.
bool IsQuantizerEncoder(const AVCodec* codec) {
    return IsOneOf(codec->name, {"mpeg1video", "mpeg2video", "mpeg4", "msmpeg4", "msmpeg4v2", "h263", "h263p", "flv",
                                 "wmv1", "wmv2", "rv10", "rv20", "mjpeg", "svq1", "libxvid", "libtheora"});
}

bool IsConstantRateFactorEncoder(const AVCodec* codec) {
    return IsOneOf(codec->name,
                   {"libx264", "libx264rgb", "libx265", "libvpx", "libvpx-vp9", "libaom-av1", "libsvtav1"});
}

// AV_OPT_SEARCH_CHILDREN reaches the encoder's private options too. A value the encoder refuses
// sets ok to false with a message, which stops ConfigureVideoEncoder's option loop.
void SetOrWarn(AVCodecContext* encoder, const CodecOption& option, std::string& error, bool& ok) {
    const int result = av_opt_set(encoder, option.libraryName.c_str(), option.value.c_str(), AV_OPT_SEARCH_CHILDREN);
    if (result == AVERROR_OPTION_NOT_FOUND) {
        Protocol::Warning("option -" + option.optionName + " has no effect with the " + encoder->codec->name +
                          " encoder");
    } else if (result < 0) {
        error = "option -" + option.optionName + " cannot take the value '" + option.value + "'";
        ok = false;
    }
}

/// 64 numbers separated by commas, as a quantizer matrix.
bool ParseMatrix(const std::string& text, uint16_t** matrix) {
    std::vector<int> values;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ',')) {
        // Each comma-separated item must give a leading integer from 1 to 255, and there must be
        // exactly 64; on any failure *matrix is left untouched.
        const auto number = LeadingInteger(item);
        if (!number || *number < 1 || *number > 255) return false;
        values.push_back(static_cast<int>(*number));
    }
    if (values.size() != 64) return false;
    *matrix = static_cast<uint16_t*>(av_malloc(64 * sizeof(uint16_t)));
    if (!*matrix) return false;
    for (int index = 0; index < 64; ++index) (*matrix)[index] = static_cast<uint16_t>(values[index]);
    return true;
}

/// "start,end,q/start,end,-percent/...": frame ranges with a fixed quantizer or a quality factor.
bool ParseRateOverride(const std::string& text, AVCodecContext* encoder) {
    std::vector<RcOverride> overrides;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, '/')) {
        int start = 0, end = 0, q = 0;
        // An item needs three integers with 0 <= start <= end: "0,99,5/100,199,-80" gives frames 0
        // to 99 at quantizer 5 and frames 100 to 199 with quality factor 0.8.
        if (std::sscanf(item.c_str(), "%d,%d,%d", &start, &end, &q) != 3 || start < 0 || end < start) return false;
        RcOverride entry{};
        entry.start_frame = start;
        entry.end_frame = end;
        // A positive q fixes the quantizer; zero or less reads -q as a percentage for the quality
        // factor, so 0 gives factor 0.
        if (q > 0) {
            entry.qscale = q;
            entry.quality_factor = 1.0f;
        } else {
            entry.qscale = 0;
            entry.quality_factor = -q / 100.0f;
        }
        overrides.push_back(entry);
    }
    if (overrides.empty()) return false;
    // The array is allocated with the library's allocator because the codec context holds it from
    // here on.
    encoder->rc_override = static_cast<RcOverride*>(av_malloc_array(overrides.size(), sizeof(RcOverride)));
    if (!encoder->rc_override) return false;
    std::copy(overrides.begin(), overrides.end(), encoder->rc_override);
    encoder->rc_override_count = static_cast<int>(overrides.size());
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& content) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream text;
    text << file.rdbuf();
    content = text.str();
    return true;
}

}  // namespace

AVPixelFormat ChoosePixelFormat(const AVCodec* encoder, AVPixelFormat source, const std::string& requested) {
    const AVPixelFormat* formats = encoder->pix_fmts;
    auto supported = [formats](AVPixelFormat format) {
        // An encoder without a list of pixel formats is taken to accept any format.
        if (!formats) return true;
        for (const AVPixelFormat* each = formats; *each != AV_PIX_FMT_NONE; ++each)
            if (*each == format) return true;
        return false;
    };
    // A requested format is used only if the library knows the name and the encoder takes it;
    // otherwise a warning is given and the choice falls back to the source.
    if (!requested.empty()) {
        const AVPixelFormat format = av_get_pix_fmt(requested.c_str());
        if (format != AV_PIX_FMT_NONE && supported(format)) return format;
        Protocol::Warning("the " + std::string(encoder->name) + " encoder does not take pixel format " + requested +
                          "; a format it takes is used");
    }
    // JPEG pictures are full range: the limited-range formats are only there for the strict.
    if (std::string(encoder->name) == "mjpeg" || std::string(encoder->name) == "ljpeg") {
        // For the JPEG encoders a limited-range source maps to its full-range twin when offered,
        // for example yuv420p to yuvj420p.
        const std::pair<AVPixelFormat, AVPixelFormat> fullRange[] = {{AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P},
                                                                     {AV_PIX_FMT_YUV422P, AV_PIX_FMT_YUVJ422P},
                                                                     {AV_PIX_FMT_YUV444P, AV_PIX_FMT_YUVJ444P}};
        for (const auto& [limited, full] : fullRange)
            if (source == limited && supported(full)) return full;
    }
    if (supported(source)) return source;
    // Reached only with a format list that lacks the source; the library picks the closest format
    // on it.
    return avcodec_find_best_pix_fmt_of_list(formats, source, 0, nullptr);
}

AVRational ChooseFrameRate(const AVCodec* encoder, AVRational wanted, bool requested) {
    // A missing, negative or zero rate, or one above 240 a second, falls back to 25.
    if (wanted.num <= 0 || wanted.den <= 0 || av_q2d(wanted) > 240) wanted = AVRational{25, 1};
    if (encoder->supported_framerates) {
        // With a fixed list of rates the nearest one is used, and a warning is given only when the
        // rate was asked for.
        const int nearest = av_find_nearest_q_idx(wanted, encoder->supported_framerates);
        const AVRational chosen = encoder->supported_framerates[nearest];
        if (av_cmp_q(chosen, wanted) != 0 && requested)
            Protocol::Warning("the " + std::string(encoder->name) + " encoder cannot store " +
                              std::to_string(av_q2d(wanted)) + " frames a second; " + std::to_string(av_q2d(chosen)) +
                              " is used");
        wanted = chosen;
    }
    // Several encoders store the time base in 16 bits.
    av_reduce(&wanted.num, &wanted.den, wanted.num, wanted.den, 65535);
    // By here numerator and denominator are at most 65535: 30000/1001 is kept, while larger terms
    // are replaced by the nearest fraction that fits.
    return wanted;
}

int ChooseSampleRate(const AVCodec* encoder, int wanted, bool requested) {
    if (!encoder->supported_samplerates) return wanted;
    int best = 0;
    for (const int* rate = encoder->supported_samplerates; *rate; ++rate) {
        if (*rate == wanted) return wanted;
        // Otherwise the closest listed rate is kept, the earlier one on a tie: with 44100, 48000
        // and 32000 on offer, 47000 gives 48000.
        if (!best || std::abs(*rate - wanted) < std::abs(best - wanted)) best = *rate;
    }
    if (best && requested)
        Protocol::Warning("the " + std::string(encoder->name) + " encoder cannot take " + std::to_string(wanted) +
                          " Hz; " + std::to_string(best) + " Hz is used");
    // An empty list leaves best at 0, so the wanted rate is returned unchanged.
    return best ? best : wanted;
}

void ChooseChannelLayout(const AVCodec* encoder, const AVChannelLayout& source, int wanted, AVChannelLayout& chosen) {
    const int count = wanted > 0 ? wanted : source.nb_channels;
    // chosen is reset first and filled on every path; the caller must uninit it.
    av_channel_layout_uninit(&chosen);
    if (std::string(encoder->name) == "libopus" && count > 2) {
        // Opus carries surround sound in the Vorbis channel order only, up to 7.1.
        const uint64_t vorbisLayouts[] = {AV_CH_LAYOUT_SURROUND,     AV_CH_LAYOUT_QUAD,    AV_CH_LAYOUT_5POINT0_BACK,
                                          AV_CH_LAYOUT_5POINT1_BACK, AV_CH_LAYOUT_6POINT1, AV_CH_LAYOUT_7POINT1};
        // Three channels give the 3.0 layout, four quad, six 5.1 (back), eight 7.1; more than
        // eight are capped at 7.1.
        av_channel_layout_from_mask(&chosen, vorbisLayouts[std::min(count, 8) - 3]);
        return;
    }
    if (!encoder->ch_layouts) {
        // Without a list, the source layout is kept when no count was asked for and its order is
        // known; otherwise the default layout for the count is used.
        if (wanted <= 0 && source.order != AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_copy(&chosen, &source);
        else
            av_channel_layout_default(&chosen, count);
        return;
    }
    // The source's own layout, else one with as many channels, else the largest with fewer,
    // else the first the encoder offers.
    const AVChannelLayout* best = nullptr;
    for (const AVChannelLayout* layout = encoder->ch_layouts; layout->nb_channels; ++layout) {
        // The exact source layout counts only when no channel count was asked for.
        if (wanted <= 0 && !av_channel_layout_compare(layout, &source)) {
            av_channel_layout_copy(&chosen, layout);
            return;
        }
        // The first offered layout with the exact count sticks; a smaller one replaces best only
        // while no exact match is held and it has more channels. With mono, stereo and 5.1 on
        // offer, 6 channels give 5.1 and 4 give stereo.
        if (layout->nb_channels == count && (!best || best->nb_channels != count)) best = layout;
        if (layout->nb_channels < count &&
            (!best || (best->nb_channels != count && layout->nb_channels > best->nb_channels)))
            best = layout;
    }
    // If every offered layout has more channels than wanted, the first one offered is used.
    if (!best) best = encoder->ch_layouts;
    if (best->nb_channels != count && wanted > 0)
        Protocol::Warning("the " + std::string(encoder->name) + " encoder cannot take " + std::to_string(count) +
                          " channels; " + std::to_string(best->nb_channels) + " are used");
    av_channel_layout_copy(&chosen, best);
}

AVSampleFormat ChooseSampleFormat(const AVCodec* encoder, AVSampleFormat source) {
    if (!encoder->sample_fmts) return source;
    // Planar and packed forms of a type share one packed form: for s16 input and an encoder
    // offering fltp and s16p, s16p is chosen.
    const AVSampleFormat packed = av_get_packed_sample_fmt(source);
    // The same format, else one of the same sample type, else the encoder's first.
    for (const AVSampleFormat* format = encoder->sample_fmts; *format != AV_SAMPLE_FMT_NONE; ++format)
        if (*format == source) return source;
    for (const AVSampleFormat* format = encoder->sample_fmts; *format != AV_SAMPLE_FMT_NONE; ++format)
        if (av_get_packed_sample_fmt(*format) == packed) return *format;
    return encoder->sample_fmts[0];
}

std::string PassLogFileName(const Settings& settings) {
    // A given log prefix gets "-0.log" appended; otherwise the file sits next to the output, or in
    // the current folder when the output path has no '/'.
    if (!settings.video.passLogFile.empty()) return settings.video.passLogFile + "-0.log";
    const size_t slash = settings.output.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : settings.output.substr(0, slash);
    return folder + "/vemto2pass-0.log";
}

bool ConfigureVideoEncoder(AVCodecContext* encoder, const Settings& settings, std::string& error) {
    const VideoSettings& video = settings.video;
    const AVCodec* codec = encoder->codec;
    encoder->thread_count = settings.threads;
    if (codec->capabilities & (AV_CODEC_CAP_FRAME_THREADS | AV_CODEC_CAP_SLICE_THREADS))
        encoder->thread_type = FF_THREAD_SLICE | FF_THREAD_FRAME;
    // Formats that want global headers get them from the encoder rather than in the stream.
    if (settings.format->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (settings.bitExact) encoder->flags |= AV_CODEC_FLAG_BITEXACT;

    if (video.bitRate > 0) encoder->bit_rate = video.bitRate;
    if (video.maxRate > 0) encoder->rc_max_rate = video.maxRate;
    if (video.minRate > 0) encoder->rc_min_rate = video.minRate;
    if (video.bufferSize > 0)
        encoder->rc_buffer_size = static_cast<int>(std::min<int64_t>(video.bufferSize, INT32_MAX));
    // A maximum rate without a buffer size gets a buffer of twice that rate: 2000000 gives
    // 4000000.
    if (video.maxRate > 0 && video.bufferSize <= 0)
        encoder->rc_buffer_size = static_cast<int>(std::min<int64_t>(video.maxRate * 2, INT32_MAX));
    if (video.tolerance > 0)
        encoder->bit_rate_tolerance = static_cast<int>(std::min<int64_t>(video.tolerance, INT32_MAX));

    std::optional<double> quantizer = video.qscale;
    std::optional<double> crf = video.crf;
    if (video.sameQuality) {
        Protocol::Warning("option -sameq is replaced by a high fixed quality");
        // sameq sets a quality only when none was given: CRF encoders get crf 18, the others
        // quantizer 2.
        if (!quantizer && !crf)
            (IsConstantRateFactorEncoder(codec) ? crf : quantizer) = IsConstantRateFactorEncoder(codec) ? 18 : 2;
    }
    // A quantizer on a CRF encoder becomes crf 15 + 2q, clamped to 0..51: q 5 gives 25 and q 31
    // gives 51.
    if (quantizer && IsConstantRateFactorEncoder(codec) && !crf) {
        // A quantizer scale 2..31 read as the comparable constant quality.
        crf = std::clamp(15 + 2 * *quantizer, 0.0, 51.0);
        quantizer.reset();
    }
    const bool rateGiven = video.bitRate > 0;
    // The automatic qualities apply only when neither a bit rate nor any quality was given;
    // encoders not named here keep their own defaults.
    if (!rateGiven && !quantizer && !crf) {
        // "Auto": a quality that looks good rather than the libraries' meagre default rates.
        if (std::string(codec->name) == "libvpx-vp9")
            crf = 32;
        else if (std::string(codec->name) == "libvpx")
            crf = 10, encoder->bit_rate = 8000000;
        else if (IsQuantizerEncoder(codec))
            quantizer = std::string(codec->name) == "libtheora" ? 7 : 3;
    }
    if (quantizer) {
        encoder->flags |= AV_CODEC_FLAG_QSCALE;
        // global_quality is in lambda units: quantizer 3 gives 3 * FF_QP2LAMBDA, rounded.
        encoder->global_quality = static_cast<int>(std::lround(FF_QP2LAMBDA * *quantizer));
    }
    if (crf) {
        char value[32];
        std::snprintf(value, sizeof value, "%g", *crf);
        if (av_opt_set(encoder, "crf", value, AV_OPT_SEARCH_CHILDREN) < 0)
            Protocol::Warning("the " + std::string(codec->name) + " encoder has no constant-quality setting");
        // VP9 gets no bit rate alongside its crf unless one was given.
        if (std::string(codec->name) == "libvpx-vp9" && !rateGiven) encoder->bit_rate = 0;
    }
    if (!video.preset.empty() && av_opt_set(encoder, "preset", video.preset.c_str(), AV_OPT_SEARCH_CHILDREN) < 0)
        Protocol::Warning("option -preset has no effect with the " + std::string(codec->name) + " encoder");

    // libvpx's own defaults take many times longer than the others for little gain.
    if ((std::string(codec->name) == "libvpx-vp9" || std::string(codec->name) == "libvpx") && video.preset.empty()) {
        av_opt_set(encoder, "cpu-used", "4", AV_OPT_SEARCH_CHILDREN);
        av_opt_set(encoder, "row-mt", "1", AV_OPT_SEARCH_CHILDREN);
    }

    if (video.gop >= 0) encoder->gop_size = video.gop;
    // Intra-only sets a GOP of 0 on the quantizer encoders and 1 on the rest, overriding any gop
    // given.
    if (video.intraOnly) encoder->gop_size = IsQuantizerEncoder(codec) ? 0 : 1;
    if (video.highQuality) av_opt_set(encoder, "mbd", "rd", AV_OPT_SEARCH_CHILDREN);

    // Older portable players play only H.264's baseline profile.
    const std::string formatName = settings.format->name;
    if ((formatName == "ipod" || formatName == "psp") && std::string(codec->name) == "libx264") {
        av_opt_set(encoder, "profile", "baseline", AV_OPT_SEARCH_CHILDREN);
        av_opt_set(encoder, "level", "3.0", AV_OPT_SEARCH_CHILDREN);
    }

    bool ok = true;
    for (const CodecOption& option : video.encoderOptions) {
        if (!ok) break;
        // libx264 takes motion estimation under the name motion-est, so the option is passed on
        // renamed.
        if (option.libraryName == "motion_est" && std::string(codec->name) == "libx264") {
            SetOrWarn(encoder, {option.optionName, "motion-est", option.value}, error, ok);
            continue;
        }
        SetOrWarn(encoder, option, error, ok);
    }
    if (!ok) return false;

    // Matrices and overrides are parsed only when given; malformed text fails the whole setup.
    if (!video.intraMatrix.empty() && !ParseMatrix(video.intraMatrix, &encoder->intra_matrix)) {
        error = "option -intra_matrix needs 64 numbers from 1 to 255 separated by commas";
        return false;
    }
    if (!video.interMatrix.empty() && !ParseMatrix(video.interMatrix, &encoder->inter_matrix)) {
        error = "option -inter_matrix needs 64 numbers from 1 to 255 separated by commas";
        return false;
    }
    if (!video.rcOverride.empty() && !ParseRateOverride(video.rcOverride, encoder)) {
        error = "option -rc_override needs ranges written as start,end,quantizer separated by /";
        return false;
    }

    if (video.pass == 1 || video.pass == 2) {
        const std::string logFile = PassLogFileName(settings);
        encoder->flags |= video.pass == 1 ? AV_CODEC_FLAG_PASS1 : AV_CODEC_FLAG_PASS2;
        // libx264 gets the log path through its stats option on both passes; other encoders get
        // only the pass flag on the first pass and, on the second, the whole log loaded into
        // stats_in.
        if (std::string(codec->name) == "libx264") {
            av_opt_set(encoder, "stats", logFile.c_str(), AV_OPT_SEARCH_CHILDREN);
        } else if (video.pass == 2) {
            std::string statistics;
            if (!ReadWholeFile(logFile, statistics) || statistics.empty()) {
                error = "the first pass's statistics \"" + logFile +
                        "\" cannot be read: run the first pass before the second";
                return false;
            }
            // stats_in is allocated with av_malloc and nul-terminated so CodecContextDeleter's
            // av_freep can release it.
            encoder->stats_in = static_cast<char*>(av_malloc(statistics.size() + 1));
            if (!encoder->stats_in) {
                error = "out of memory";
                return false;
            }
            std::copy(statistics.begin(), statistics.end(), encoder->stats_in);
            encoder->stats_in[statistics.size()] = '\0';
        }
    }
    return true;
}

bool ConfigureAudioEncoder(AVCodecContext* encoder, const Settings& settings, std::string& error) {
    const AudioSettings& audio = settings.audio;
    const AVCodec* codec = encoder->codec;
    encoder->thread_count = settings.threads;
    if (settings.format->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (settings.bitExact) encoder->flags |= AV_CODEC_FLAG_BITEXACT;
    // channels comes from the encoder's layout, which must be set before this is called, as
    // BuildFilters does.
    const int channels = encoder->ch_layout.nb_channels;
    const std::string name = codec->name;
    // A given bit rate wins; otherwise each encoder named below gets a default of its own, and the
    // rest keep the library's.
    if (audio.bitRate > 0) {
        encoder->bit_rate = audio.bitRate;
    } else if (name == "libvorbis") {
        encoder->flags |= AV_CODEC_FLAG_QSCALE;
        encoder->global_quality = 4 * FF_QP2LAMBDA;
    } else if (name == "ac3" || name == "eac3") {
        encoder->bit_rate = channels > 2 ? 448000 : 192000;
    } else if (name == "g726") {
        encoder->bit_rate = 32000;
    } else if (IsOneOf(codec->name, {"aac", "libmp3lame", "mp2", "mp2fixed", "wmav1", "wmav2", "libopus"})) {
        // At least one channel is counted: stereo AAC gets 160000, stereo mp2 192000 and stereo
        // Opus 128000.
        encoder->bit_rate = std::max(1, channels) * (name == "libopus" ? 64000 : name == "mp2" ? 96000 : 80000);
        // MP3 is capped at 320000, so five channels at 80000 each give 320000, not 400000.
        if (name == "libmp3lame") encoder->bit_rate = std::min<int64_t>(encoder->bit_rate, 320000);
    }
    // These encoders get normal compliance; Opus with more than two channels also gets mapping
    // family 1.
    if (name == "aac" || name == "libvorbis" || name == "libopus")
        encoder->strict_std_compliance = FF_COMPLIANCE_NORMAL;
    // Surround sound in Opus needs the channel mapping made for it.
    if (name == "libopus" && channels > 2) av_opt_set(encoder, "mapping_family", "1", AV_OPT_SEARCH_CHILDREN);
    (void)error;
    return true;
}

}  // namespace vemto
