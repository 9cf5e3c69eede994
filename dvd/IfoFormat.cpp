#include "dvd/IfoFormat.h"

#include "base/AsciiCase.h"
#include "base/TimeUnits.h"
#include "kestrel/Kestrel.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/intreadwrite.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <dirent.h>
#include <mutex>
#include <vector>

namespace {

// The title's state. The library holds one title, so the reader does too; `g_openGuard` keeps a
// second open out until the first is closed. The fields below belong to whichever thread reads
// the open title (a caller reads, seeks and closes from one thread at a time).
std::mutex g_openGuard;
bool g_titleOpen = false;  // guarded by g_openGuard

double next_video_pts = 0;  // microseconds
double audio_next_pts = 0;  // microseconds
int is_preview_using_ffplay = 0;
unsigned char* dvd_frame[3] = {nullptr, nullptr, nullptr};
int dvd_width = 0, dvd_height = 0;
// The picture size the stream declares and the size of the last picture handed out: a title's
// cells may differ in size, and each change is told to the raw picture decoder with the packet.
int declared_width = 0, declared_height = 0;
int packet_width = 0, packet_height = 0;
int dvd_video_decoded = 0;
short* audio_samples = nullptr;
int nb_smp = 0;
int dvd_audio_decoded = 0;
double dvd_video_frame = 25;
double audio_sample_rate = 48000;
constexpr int kAudioChannels = 2;
int pass_mode = 1;
int g_chain = 0;
std::string g_error;

constexpr int kMaxVobFiles = 255;
constexpr int kRecoverySteps = 10;

void ResetTitleState() {
    next_video_pts = audio_next_pts = 0;
    is_preview_using_ffplay = 0;
    dvd_video_decoded = dvd_audio_decoded = 0;
    declared_width = declared_height = packet_width = packet_height = 0;
    audio_samples = nullptr;
    nb_smp = 0;
}

/// `path` as the folder spells it: the name as given when it exists, else the entry whose name
/// differs only in letter case (title sets copied from discs come in capitals, the names built
/// here are small letters). Empty when there is none.
std::string ExistingName(const std::string& path) {
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        std::fclose(file);
        return path;
    }
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    const std::string wanted = AsciiLower(slash == std::string::npos ? path : path.substr(slash + 1));
    std::string found;
    if (DIR* directory = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(directory)) {
            if (AsciiLower(entry->d_name) != wanted) continue;
            const std::string candidate = (slash == std::string::npos ? std::string() : folder + "/") + entry->d_name;
            if (std::FILE* file = std::fopen(candidate.c_str(), "rb")) {
                std::fclose(file);
                found = candidate;
                break;
            }
        }
        closedir(directory);
    }
    return found;
}

AVRational OutputFrameRate(int code) {
    switch (code) {
    case 0: return {24000, 1001};
    case 1: return {24000, 1000};
    case 2: return {25000, 1000};
    case 3: return {30000, 1001};
    case 4: return {30000, 1000};
    default: return {25000, 1001};
    }
}

/// The sample aspect ratio that shows the picture at the display shape the library names.
AVRational SampleAspect(int ratioCode, int width, int height) {
    AVRational display;
    switch (ratioCode) {
    case 1: display = {4, 3}; break;
    case 2: display = {16, 9}; break;
    case 3: display = {221, 100}; break;
    default: return {0, 1};
    }
    AVRational sample;
    av_reduce(&sample.num, &sample.den, int64_t{display.num} * height, int64_t{display.den} * width, 1 << 30);
    return sample;
}

void Fail(const std::string& reason) {
    g_error = reason;
    av_log(nullptr, AV_LOG_ERROR, "%s\n", reason.c_str());
}

void ReleaseOpen() {
    std::lock_guard<std::mutex> lock(g_openGuard);
    g_titleOpen = false;
}

/// The library's position after a seek becomes the next packets' time.
void TakeLibraryTime() {
    double seconds = 0;
    DVDMPEG2GetTime(&seconds);
    next_video_pts = audio_next_pts = seconds * kMicrosecondsPerSecond;
}

}  // namespace

IfoTitleFiles IfoFilesOf(const std::string& name) {
    // "…/VTS_01_0.IFO" gives the base "…/VTS_01_" (cut one character before the last "."), the
    // IFO file base + "0.ifo" and the VOB files base + "1.vob", "2.vob", … as long as they exist.
    IfoTitleFiles files;
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return files;
    files.base = name.substr(0, dot - 1);
    files.ifo = ExistingName(files.base + "0.ifo");
    for (int number = 1; number <= kMaxVobFiles; ++number) {
        const std::string vob = ExistingName(files.base + std::to_string(number) + ".vob");
        if (vob.empty()) break;
        files.vobs.push_back(vob);
    }
    return files;
}

IfoParameters PlayerIfoParameters() {
    IfoParameters parameters;
    parameters.ifo_pgc = 0;
    parameters.ifo_angle = 1;
    parameters.ifo_track = 0;
    parameters.ifo_subtitle = -1;
    parameters.ifo_audio_format = 0;
    parameters.ifo_sub_offset = 0;
    parameters.ifo_sub_color = 1;
    parameters.ifo_use_aspi = 1;
    parameters.ifo_downsampling = 4;
    parameters.ifo_out_frame_rate = 3;
    parameters.ifo_detect_24hz = 1;
    parameters.ifo_force_24hz = 0;
    parameters.ifo_volume = 3.0;
    parameters.ifo_idct = 1;
    parameters.ifo_lum_filter = 0;
    parameters.ifo_lum_gain = 128;
    parameters.ifo_lum_offset = 0;
    parameters.ifo_av_synch = 0;
    parameters.ifo_deinterlace = 3;
    parameters.ifo_demacro = 1;
    parameters.ifo_dolby = 1;
    parameters.ifo_save_buffer = 10;
    parameters.ifo_save_buffer_loc = 0;
    return parameters;
}

int ifo_probe(const char* filename) {
    if (!filename) return 0;
    const std::string name(filename);
    const size_t dot = name.rfind('.');
    const size_t slash = name.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return 0;
    return EqualsIgnoringAsciiCase(name.substr(dot + 1), "ifo") ? 1 : 0;
}

int ifo_read_header(AVFormatContext* context, const IfoParameters* given) {
    {
        std::lock_guard<std::mutex> lock(g_openGuard);
        if (g_titleOpen) {
            Fail("another DVD title is open; one can be read at a time");
            return -1;
        }
        g_titleOpen = true;
    }
    ResetTitleState();
    g_error.clear();
    IfoParameters parameters = given ? *given : IfoParameters();

    // 1. The library's folder, and whether the player opened the title.
    std::string folder = parameters.ifo_ac3_filename;
    if (folder.compare(0, 6, "ffplay") == 0) {
        folder = folder.substr(6);
        is_preview_using_ffplay = 1;
    }
    parameters.ifo_ac3_filename.clear();
    if (!LoadDVDLibs(folder.c_str())) {
        std::fprintf(stderr, "Load DVD libraries error in ifo. Path: %s \n", folder.c_str());
        g_error = "the DVD library cannot decode DVD titles here (a decoder it needs is missing)";
        ReleaseOpen();
        return -1;
    }

    // 2, 3. The title set's files.
    next_video_pts = audio_next_pts = 0;
    IfoTitleFiles files = IfoFilesOf(context->url ? context->url : "");
    const std::string& ifoPath = files.ifo;
    std::vector<std::string>& vobPaths = files.vobs;

    // 4. The title set, then decoding.
    if (ifoPath.empty() || !DVDDeCSSParseIFO(ifoPath.c_str(), 1)) {
        Fail(ifoPath.empty() ? "no IFO file " + files.base + "0.IFO: open a title set's VTS_nn_0.IFO file"
                             : "cannot read the DVD title set: " + std::string(DVDMPEG2GetError()));
        FreeDVDLibs();
        ReleaseOpen();
        return -1;
    }
    DVDMPEG2SetPass(pass_mode);
    std::vector<char*> vobList;
    for (std::string& path : vobPaths) vobList.push_back(path.data());
    std::vector<char> emptied(1, '\0');
    int rateNumerator = 0, rateDenominator = 0, width = 0, height = 0;
    if (vobList.empty() ||
        !DVDMPEG2InitDec(int(vobList.size()), vobList.data(), parameters.ifo_track, parameters.ifo_audio_format,
                         parameters.ifo_subtitle, parameters.ifo_sub_offset, parameters.ifo_sub_color,
                         parameters.ifo_use_aspi, parameters.ifo_downsampling, parameters.ifo_out_frame_rate,
                         parameters.ifo_detect_24hz, parameters.ifo_force_24hz, parameters.ifo_volume,
                         parameters.ifo_pgc, parameters.ifo_angle, parameters.ifo_idct, parameters.ifo_lum_filter,
                         parameters.ifo_lum_gain, parameters.ifo_lum_offset, parameters.ifo_av_synch,
                         parameters.ifo_deinterlace, parameters.ifo_demacro, parameters.ifo_dolby,
                         parameters.ifo_save_buffer, parameters.ifo_save_buffer_loc, emptied.data(), &rateNumerator,
                         &rateDenominator, &width, &height)) {
        Fail(vobList.empty() ? "the DVD title set has no VOB files beside " + ifoPath
                             : "cannot decode the DVD title: " + std::string(DVDMPEG2GetError()));
        FreeDVDLibs();
        ReleaseOpen();
        return -1;
    }
    g_chain = parameters.ifo_pgc;

    // 5. The title's length: its cells' durations together.
    double seconds = 0;
    const DVDChainRecord& chain = DVDifo_info.chains[g_chain];
    for (int index = 0; index < chain.cell_count; ++index) seconds += chain.cells[index].seconds;
    const int64_t length = MicrosecondsFromSeconds(seconds);

    // 6. The streams.
    const AVRational frameRate = OutputFrameRate(parameters.ifo_out_frame_rate);
    AVStream* video = avformat_new_stream(context, nullptr);
    if (!video) {
        ifo_read_close(context);
        return -5;
    }
    video->id = 0;
    video->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    video->codecpar->codec_id = AV_CODEC_ID_RAWVIDEO;
    video->codecpar->codec_tag = 0;
    video->codecpar->format = AV_PIX_FMT_YUV420P;
    video->codecpar->bit_rate = 0;
    video->codecpar->width = width;
    video->codecpar->height = height;
    declared_width = packet_width = width;
    declared_height = packet_height = height;
    video->codecpar->sample_aspect_ratio = video->sample_aspect_ratio = SampleAspect(DVDMPEG2GetRatio(), width, height);
    video->avg_frame_rate = video->r_frame_rate = frameRate;
    video->time_base = {1, kMicrosecondsPerSecond};
    video->pts_wrap_bits = 33;
    video->duration = length;
    video->start_time = 0;

    const bool titleRate = parameters.ifo_downsampling == 4 || parameters.ifo_downsampling == 2;
    const int sampleRate = titleRate ? DVDMPEG2GetSampleFrequency() : 44100;
    AVStream* audio = avformat_new_stream(context, nullptr);
    if (!audio) {
        ifo_read_close(context);
        return -5;
    }
    audio->id = 1;
    audio->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    audio->codecpar->codec_id = AV_CODEC_ID_PCM_S16LE;
    audio->codecpar->codec_tag = 0;
    audio->codecpar->format = AV_SAMPLE_FMT_S16;
    audio->codecpar->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
    audio->codecpar->bits_per_coded_sample = 16;
    audio->codecpar->sample_rate = sampleRate;
    audio->codecpar->bit_rate = int64_t{sampleRate} * 8;
    audio->time_base = {1, kMicrosecondsPerSecond};
    audio->pts_wrap_bits = 33;
    audio->duration = length;
    audio->start_time = 0;

    audio_sample_rate = sampleRate;
    dvd_video_frame = av_q2d(frameRate);
    context->duration = length;
    context->start_time = 0;
    return 0;
}

int ifo_read_packet(AVFormatContext* context, AVPacket* packet) {
    for (;;) {
        // 1. A waiting picture: luma, then the two chroma planes.
        if (dvd_video_decoded) {
            dvd_video_decoded = 0;
            // The planes as the library packs them for this picture's own size.
            const size_t pixels = size_t(dvd_width) * dvd_height;
            const size_t chroma = size_t((dvd_width + 1) / 2) * ((dvd_height + 1) / 2);
            if (av_new_packet(packet, int(pixels + 2 * chroma)) < 0) return -2;
            std::copy(dvd_frame[0], dvd_frame[0] + pixels, packet->data);
            std::copy(dvd_frame[1], dvd_frame[1] + chroma, packet->data + pixels);
            std::copy(dvd_frame[2], dvd_frame[2] + chroma, packet->data + pixels + chroma);
            // A size other than the last one's, or than the declared one (a decoder opened anew
            // after a seek starts from that), goes with the packet.
            if (dvd_width != packet_width || dvd_height != packet_height || dvd_width != declared_width ||
                dvd_height != declared_height) {
                uint8_t* change = av_packet_new_side_data(packet, AV_PKT_DATA_PARAM_CHANGE, 12);
                if (!change) {
                    av_packet_unref(packet);
                    return -2;
                }
                AV_WL32(change, AV_SIDE_DATA_PARAM_CHANGE_DIMENSIONS);
                AV_WL32(change + 4, dvd_width);
                AV_WL32(change + 8, dvd_height);
                packet_width = dvd_width;
                packet_height = dvd_height;
            }
            packet->pts = packet->dts = std::llround(next_video_pts);
            packet->duration = static_cast<int>(kMicrosecondsPerSecond / dvd_video_frame);
            next_video_pts += packet->duration;
            packet->stream_index = 0;
            packet->flags |= AV_PKT_FLAG_KEY;
            return packet->size;
        }
        // 2. Waiting samples.
        if (dvd_audio_decoded && audio_samples && nb_smp) {
            dvd_audio_decoded = 0;
            if (av_new_packet(packet, nb_smp * 2) < 0) return -2;
            std::copy(audio_samples, audio_samples + nb_smp, reinterpret_cast<short*>(packet->data));
            packet->pts = packet->dts = std::llround(audio_next_pts);
            packet->duration =
                static_cast<int>(nb_smp * double(kMicrosecondsPerSecond) / (kAudioChannels * audio_sample_rate));
            audio_next_pts += packet->duration;
            packet->stream_index = 1;
            packet->flags |= AV_PKT_FLAG_KEY;
            return packet->size;
        }
        // 3. More from the library; when it has nothing, try up to ten seconds further on.
        unsigned char* planes[3] = {nullptr, nullptr, nullptr};
        int width = 0, height = 0, count = 0;
        short* samples = nullptr;
        if (!DVDMPEG2GetFrameData(&planes, &width, &height, &samples, &count)) {
            double before = 0;
            DVDMPEG2GetTime(&before);
            const std::string reason = DVDMPEG2GetError();
            bool moved = false;
            for (int step = 0; step < kRecoverySteps && !moved; ++step) {
                DVDMPEG2ReInit();
                // Only a landing past the last data counts: a seek may land at the start of the
                // picture group before the damage, and going there again would never end.
                double landed = 0;
                moved = ifo_read_seek(context, -1, MicrosecondsFromSeconds(before + step + 1)) == 0;
                DVDMPEG2GetTime(&landed);
                moved = moved && landed > before;
            }
            if (!moved || !DVDMPEG2GetFrameData(&planes, &width, &height, &samples, &count)) {
                if (!reason.empty()) g_error = reason;
                return -1;
            }
            double after = 0;
            DVDMPEG2GetTime(&after);
            if (static_cast<int>(std::fabs(after - before)) > kRecoverySteps) {
                if (!reason.empty()) g_error = reason;
                return -1;
            }
            // The title goes on past a stretch that could not be read; the user learns what was
            // skipped whatever the log level asked for.
            if (!reason.empty())
                av_log(nullptr, AV_LOG_ERROR, "skipped part of the DVD title that could not be read: %s\n",
                       reason.c_str());
        }
        // 4. What came: a picture goes out before the samples that came with it.
        if (planes[0] && planes[1] && planes[2] && width > 0 && height > 0) {
            std::copy(planes, planes + 3, dvd_frame);
            dvd_width = width;
            dvd_height = height;
            dvd_video_decoded = 1;
        }
        if (samples && count > 0) {
            audio_samples = samples;
            nb_smp = count;
            dvd_audio_decoded = 1;
        }
    }
}

int ifo_read_seek(AVFormatContext*, int, int64_t timestamp) {
    const double target = SecondsFromMicroseconds(timestamp);
    if (g_chain < 0 || g_chain >= DVDifo_info.chain_count) return -1;
    const DVDChainRecord& chain = DVDifo_info.chains[g_chain];
    double start = 0;
    for (int index = 0; index < chain.cell_count; ++index) {
        const DVDCellRecord& cell = chain.cells[index];
        if (target >= start && target < start + cell.seconds) {
            const int sector = cell.first_sector + static_cast<int>((target - start) / cell.seconds *
                                                                    (cell.last_sector - cell.first_sector));
            if (!DVDMPEG2Seek(sector)) return -1;
            // Whatever waited from before the seek is stale now, and the packets' times go on
            // from where the library landed.
            dvd_video_decoded = dvd_audio_decoded = 0;
            TakeLibraryTime();
            return 0;
        }
        start += cell.seconds;
    }
    // Before the start counts as the start; beyond the end nothing moves.
    if (target < 0 && chain.cell_count > 0) return ifo_read_seek(nullptr, -1, 0);
    return 0;
}

int ifo_read_close(AVFormatContext*) {
    DVDMPEG2EndDec();
    FreeDVDLibs();
    next_video_pts = audio_next_pts = 0;
    ResetTitleState();
    ReleaseOpen();
    return 0;
}

int64_t ifo_get_cur_time() {
    double seconds = 0;
    DVDMPEG2GetTime(&seconds);
    return MillisecondsFromSeconds(seconds);
}

void ifo_set_only_audio_pass() { pass_mode = 3; }
void ifo_set_volume(double volume) { DVDMPEG2SetVolume(volume); }
void ifo_set_pass_mode(int mode) { DVDMPEG2SetPPCPreviewMode(mode); }

std::string IfoLastError() { return g_error; }
