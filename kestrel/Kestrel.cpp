// The C interface over the title decoder: one title at a time, as the interface has no handles.
#include "kestrel/Kestrel.h"

#include "kestrel/Deinterlace.h"
#include "kestrel/OutputPacer.h"
#include "kestrel/TitleDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

static_assert(sizeof(DVDCellRecord) == 24 && offsetof(DVDCellRecord, first_sector) == 0 &&
                  offsetof(DVDCellRecord, last_sector) == 4 && offsetof(DVDCellRecord, seconds) == 16,
              "callers index cell records by these byte offsets");

DVDIfoInfo DVDifo_info = {};

namespace {

using kestrel::DeinterlaceMode;

constexpr int kAudioOnlyPass = 3;

/// The longest stretch a picture is repeated over, or filled with silence, where the other
/// stream does not go on through it too. A longer jump of one stream alone is damage (a
/// navigation pack's time, a time stamp): filling it would make hours of output, and gigabytes
/// of silence, from nothing; the title ends there with the reason instead.
constexpr double kMostGapSeconds = 1;
/// How far one stream may trail the other: the demuxer hands them out interleaved by less than
/// this. Sound that trails the pictures by more is a stretch without sound, filled with silence
/// as the pictures go out.
constexpr double kInterleaveSeconds = 0.5;

/// The single title's state. Every call of the interface runs on the caller's thread, and the
/// interface allows one caller at a time.
struct Library {
    // What the last parse read, and the records DVDifo_info points into.
    kestrel::TitleSetInfo info;
    bool haveInfo = false;
    std::vector<std::vector<DVDCellRecord>> cellRecords;
    std::vector<DVDChainRecord> chainRecords;
    std::vector<int> chainAngles;

    // Choices that outlive one decoding.
    int passMode = 1;
    bool preview = false;
    double gain = 1;  // from the volume in decibels

    // The title being decoded.
    kestrel::TitleDecoder decoder;
    bool decoding = false;
    bool ended = false;
    size_t chain = 0;
    kestrel::OutputPacer pacer;
    double outRate = 25;
    DeinterlaceMode deinterlace = DeinterlaceMode::None;
    double origin = 0;             // where the output timeline starts, seconds of the chain
    int64_t picturesOut = 0;       // delivered since `origin`
    int64_t samplesOut = 0;        // per channel, delivered since `origin`
    std::vector<uint8_t> current;  // the picture shown in the coming slots
    int currentWidth = 0, currentHeight = 0;
    bool haveCurrent = false;
    std::vector<uint8_t> incoming;  // the next picture, shown once the current one's slots are out
    int incomingWidth = 0, incomingHeight = 0;  // its own size, which may differ from the current one's
    bool haveIncoming = false;
    bool incomingInterlaced = false;
    int64_t pendingSlots = 0;  // slots still to fill with `current`
    double lastPictureSeconds = 0;
    std::vector<int16_t> sound;      // placed on the timeline, not yet delivered
    std::vector<int16_t> delivered;  // what the last delivery pointed at
    std::string error;
};

Library& TheLibrary() {
    static Library library;
    return library;
}

double GainOf(double decibels) {
    if (!std::isfinite(decibels)) return 1;
    return std::pow(10.0, std::clamp(decibels, -60.0, 20.0) / 20.0);
}

double OutputRateOf(int code) {
    switch (code) {
    case 0: return 24000.0 / 1001.0;
    case 1: return 24.0;
    case 2: return 25.0;
    case 3: return 30000.0 / 1001.0;
    case 4: return 30.0;
    default: return 25000.0 / 1001.0;
    }
}

void ClearOutput(Library& library) {
    library.pendingSlots = 0;
    library.haveCurrent = library.haveIncoming = false;
    library.sound.clear();
}

void StartTimeline(Library& library, double seconds) {
    ClearOutput(library);
    library.origin = seconds;
    library.picturesOut = library.samplesOut = 0;
    library.pacer.Start(seconds, library.outRate, library.decoder.GetSampleRate());
}

void AddSound(Library& library, const kestrel::Decoded& data) {
    const int64_t frames = data.sampleValues / 2;
    const kestrel::OutputPacer::SoundFit fit = library.pacer.SoundArrives(data.samplesSeconds, frames);
    library.sound.insert(library.sound.end(), size_t(fit.silence) * 2, int16_t{0});
    const int16_t* from = data.samples + fit.drop * 2;
    const size_t values = size_t(frames - fit.drop) * 2;
    if (library.gain == 1) {
        library.sound.insert(library.sound.end(), from, from + values);
        return;
    }
    for (size_t index = 0; index < values; ++index)
        library.sound.push_back(
            static_cast<int16_t>(std::clamp(std::lround(from[index] * library.gain), -32768L, 32767L)));
}

/// Ends the title where its last picture stops; false.
bool EndTitle(Library& library, const std::string& reason) {
    library.ended = true;
    library.error = reason;
    library.pendingSlots += library.pacer.Finish(library.lastPictureSeconds + 1 / library.decoder.GetFrameRate());
    return false;
}

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

/// Decodes on until a picture slot is due or the chain ends; false at the end.
bool DecodeMore(Library& library) {
    kestrel::Decoded data;
    if (!library.decoder.Next(data)) return EndTitle(library, library.decoder.GetError());
    const kestrel::OutputPacer& pacer = library.pacer;
    const bool pictures = library.passMode != kAudioOnlyPass;
    // A jump ahead is taken where the other stream has come as far (a stretch without sound, a
    // picture held while the sound plays on); alone, and further than the limit, it ends the title.
    if (data.samples && data.sampleValues > 0 && data.samplesSeconds >= 0 &&
        pacer.SoundGap(data.samplesSeconds) > kMostGapSeconds &&
        !(pictures && pacer.HasPicture() && library.lastPictureSeconds > data.samplesSeconds - kInterleaveSeconds))
        return EndTitle(library, "the sound jumps from " + Seconds(pacer.SoundEndSeconds()) + " to " +
                                     Seconds(data.samplesSeconds) + " of the title: the data there is damaged");
    if (data.picture && pacer.PictureGap(data.pictureSeconds) > kMostGapSeconds &&
        !(library.decoder.HasSound() && pacer.SoundEndSeconds() > data.pictureSeconds - kInterleaveSeconds))
        return EndTitle(library, "the pictures jump from " + Seconds(pacer.NextSlotSeconds()) + " to " +
                                     Seconds(data.pictureSeconds) + " of the title: the data there is damaged");
    if (data.samples && data.sampleValues > 0) AddSound(library, data);
    if (data.picture) {
        library.pendingSlots += library.pacer.PictureArrives(data.pictureSeconds);
        library.incoming.swap(*data.picture);
        library.incomingWidth = data.width;
        library.incomingHeight = data.height;
        library.haveIncoming = true;
        library.incomingInterlaced = data.interlaced;
        library.lastPictureSeconds = data.pictureSeconds;
    }
    return true;
}

}  // namespace

int LoadDVDLibs(const char*) {
    for (AVCodecID id : {AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_AC3, AV_CODEC_ID_MP2, AV_CODEC_ID_PCM_DVD})
        if (!avcodec_find_decoder(id)) return 0;
    return 1;
}

void FreeDVDLibs(void) {
    DVDMPEG2EndDec();
    Library& library = TheLibrary();
    library.haveInfo = false;
    library.chainRecords.clear();
    library.cellRecords.clear();
    library.chainAngles.clear();
    DVDifo_info = DVDIfoInfo{};
}

int DVDDeCSSParseIFO(const char* ifo_path, int) {
    Library& library = TheLibrary();
    library.haveInfo = false;
    library.chainRecords.clear();
    library.cellRecords.clear();
    library.chainAngles.clear();
    DVDifo_info = DVDIfoInfo{};
    if (!ifo_path || !kestrel::ReadTitleSet(ifo_path, library.info, library.error)) {
        if (!ifo_path) library.error = "no IFO file named";
        return 0;
    }
    for (const kestrel::ProgramChain& chain : library.info.chains) {
        std::vector<DVDCellRecord> records;
        for (const kestrel::Cell& cell : kestrel::PlayedCells(chain, 1).cells)
            records.push_back(
                {int32_t(cell.firstSector), int32_t(cell.lastSector), cell.vobId, cell.cellId, cell.seconds});
        library.cellRecords.push_back(std::move(records));
        library.chainAngles.push_back(chain.Angles());
    }
    for (std::vector<DVDCellRecord>& records : library.cellRecords)
        library.chainRecords.push_back({int(records.size()), records.data()});
    DVDIfoInfo& info = DVDifo_info;
    info.chain_count = int(library.chainRecords.size());
    info.chains = library.chainRecords.data();
    info.chain_angles = library.chainAngles.data();
    info.pal = library.info.pal;
    info.wide = library.info.wide;
    info.audio_count = int(std::min<size_t>(library.info.audio.size(), DVD_MAX_AUDIO_TRACKS));
    for (int index = 0; index < info.audio_count; ++index) {
        const kestrel::AudioStream& track = library.info.audio[index];
        info.audio_format[index] = track.format == kestrel::AudioFormat::Ac3     ? DVD_AUDIO_AC3
                                   : track.format == kestrel::AudioFormat::Mpeg1 ? DVD_AUDIO_MPEG1
                                   : track.format == kestrel::AudioFormat::Mpeg2 ? DVD_AUDIO_MPEG2
                                   : track.format == kestrel::AudioFormat::Lpcm  ? DVD_AUDIO_LPCM
                                   : track.format == kestrel::AudioFormat::Dts   ? DVD_AUDIO_DTS
                                                                                 : -1;
        info.audio_sample_rate[index] = track.sampleRate;
        info.audio_channels[index] = track.channels;
        std::snprintf(info.audio_language[index], sizeof info.audio_language[index], "%.3s", track.language.c_str());
        info.audio_bit_rate[index] = track.bitRate;
    }
    library.haveInfo = true;
    library.error.clear();
    return 1;
}

void DVDMPEG2SetPass(int pass_mode) { TheLibrary().passMode = pass_mode; }

int DVDMPEG2InitDec(int vob_count, char** vob_paths, int track, int, int, int, int, int, int downsampling,
                    int out_frame_rate, int, int, double volume, int pgc, int angle, int, int, int, int, int,
                    int deinterlace, int, int, int, int, char*, int* rate_numerator, int* rate_denominator, int* width,
                    int* height) {
    Library& library = TheLibrary();
    DVDMPEG2EndDec();
    if (!library.haveInfo) {
        library.error = "no title set has been read";
        return 0;
    }
    std::vector<std::string> files;
    for (int index = 0; vob_paths && index < vob_count; ++index)
        if (vob_paths[index]) files.emplace_back(vob_paths[index]);
    kestrel::DecodeSettings settings;
    settings.chain = pgc;
    settings.track = std::max(track, 0);
    settings.angle = std::max(angle, 1);
    settings.sampleRate = downsampling == 4 || downsampling == 2 ? 0 : 44100;
    settings.soundOnly = library.passMode == kAudioOnlyPass;
    settings.preview = library.preview;
    if (!library.decoder.Open(library.info, files, settings, library.error)) {
        library.decoder.Close();
        return 0;
    }
    library.gain = GainOf(volume);
    library.outRate = OutputRateOf(out_frame_rate);
    library.deinterlace = kestrel::DeinterlaceModeOf(deinterlace);
    library.decoding = true;
    library.chain = size_t(pgc);
    library.ended = false;
    library.error.clear();
    StartTimeline(library, 0);
    if (rate_numerator) *rate_numerator = library.info.pal ? 25 : 30000;
    if (rate_denominator) *rate_denominator = library.info.pal ? 1 : 1001;
    if (width) *width = library.decoder.GetWidth();
    if (height) *height = library.decoder.GetHeight();
    return 1;
}

int DVDMPEG2GetSampleFrequency(void) {
    Library& library = TheLibrary();
    if (library.decoding) return library.decoder.GetSourceSampleRate();
    return library.haveInfo && !library.info.audio.empty() ? library.info.audio[0].sampleRate : 48000;
}

int DVDMPEG2GetRatio(void) {
    const Library& library = TheLibrary();
    return library.haveInfo ? (library.info.wide ? 2 : 1) : 0;
}

int DVDMPEG2GetFrameData(unsigned char* (*planes)[3], int* width, int* height, short** samples, int* sample_count) {
    Library& library = TheLibrary();
    if (planes) (*planes)[0] = (*planes)[1] = (*planes)[2] = nullptr;
    if (width) *width = 0;
    if (height) *height = 0;
    if (samples) *samples = nullptr;
    if (sample_count) *sample_count = 0;
    if (!library.decoding) return 0;
    const bool soundOnly = library.passMode == kAudioOnlyPass;
    // Sound goes out with each picture; without pictures, in runs of a fifth of a second.
    const size_t soundRun = size_t(library.decoder.GetSampleRate()) / 5 * 2;
    bool picture = false;
    for (;;) {
        if (library.pendingSlots > 0 && library.haveCurrent) {
            --library.pendingSlots;
            ++library.picturesOut;
            picture = true;
            break;
        }
        if (library.pendingSlots == 0 && library.haveIncoming) {
            library.current.swap(library.incoming);
            library.currentWidth = library.incomingWidth;
            library.currentHeight = library.incomingHeight;
            library.haveIncoming = false;
            library.haveCurrent = true;
            kestrel::Deinterlace(library.current.data(), library.currentWidth, library.currentHeight,
                                 library.deinterlace, library.incomingInterlaced);
            continue;
        }
        if (library.pendingSlots > 0) library.pendingSlots = 0;  // nothing to fill them with
        if (!library.sound.empty() && (soundOnly || library.ended || library.sound.size() >= soundRun)) break;
        if (library.ended || !DecodeMore(library)) {
            if (library.pendingSlots > 0 || library.haveIncoming) continue;
            if (!library.sound.empty()) break;
            return 0;
        }
    }
    if (picture && library.decoder.HasSound() && !soundOnly) {
        // Sound that trails this picture by more than the streams' interleaving is missing
        // there: silence takes its place, a little with each picture, so that a long stretch
        // without sound never has to be filled at once.
        const double slot = library.origin + double(library.picturesOut - 1) / library.outRate;
        const int64_t silence = library.pacer.SilenceUntil(slot - kInterleaveSeconds);
        library.sound.insert(library.sound.end(), size_t(silence) * 2, int16_t{0});
    }
    if (picture) {
        // The current picture's own size: the decoder may already hold a picture of another.
        unsigned char* luma = library.current.data();
        const int w = library.currentWidth, h = library.currentHeight;
        if (planes) {
            (*planes)[0] = luma;
            (*planes)[1] = luma + size_t(w) * h;
            (*planes)[2] = (*planes)[1] + size_t((w + 1) / 2) * ((h + 1) / 2);
        }
        if (width) *width = w;
        if (height) *height = h;
    }
    if (!library.sound.empty()) {
        library.delivered.swap(library.sound);
        library.sound.clear();
        library.samplesOut += int64_t(library.delivered.size() / 2);
        if (samples) *samples = library.delivered.data();
        if (sample_count) *sample_count = int(library.delivered.size());
    }
    return 1;
}

void DVDMPEG2GetTime(double* seconds) {
    const Library& library = TheLibrary();
    if (!seconds) return;
    if (library.picturesOut > 0)
        *seconds = library.origin + (library.picturesOut - 1) / library.outRate;
    else
        *seconds = library.origin + double(library.samplesOut) / std::max(library.decoder.GetSampleRate(), 1);
}

int DVDMPEG2Seek(int sector) {
    Library& library = TheLibrary();
    if (!library.decoding || sector < 0) return 0;
    // The sector is in the numbering of the first angle's cells; the same share of the same cell
    // of the chosen angle is where to go.
    const std::vector<kestrel::Cell>& played = library.decoder.GetChain().cells;
    const std::vector<kestrel::Cell> firstAngle = kestrel::PlayedCells(library.info.chains[library.chain], 1).cells;
    uint32_t target = uint32_t(sector);
    for (size_t index = 0; index < firstAngle.size() && index < played.size(); ++index) {
        const kestrel::Cell& from = firstAngle[index];
        if (target < from.firstSector || target > from.lastSector) continue;
        const kestrel::Cell& to = played[index];
        const double share = from.lastSector > from.firstSector
                                 ? double(target - from.firstSector) / (from.lastSector - from.firstSector)
                                 : 0;
        target = to.firstSector + uint32_t(share * (to.lastSector - to.firstSector));
        break;
    }
    double seconds = 0;
    if (!library.decoder.SeekToSector(target, seconds)) return 0;
    library.ended = false;
    library.error.clear();
    StartTimeline(library, seconds);
    return 1;
}

void DVDMPEG2ReInit(void) { ClearOutput(TheLibrary()); }

void DVDMPEG2EndDec(void) {
    Library& library = TheLibrary();
    library.decoder.Close();
    library.decoding = false;
    library.ended = false;
    ClearOutput(library);
    library.current = std::vector<uint8_t>();
    library.incoming = std::vector<uint8_t>();
}

void DVDMPEG2SetVolume(double volume) { TheLibrary().gain = GainOf(volume); }

void DVDMPEG2SetPPCPreviewMode(int mode) {
    Library& library = TheLibrary();
    library.preview = mode != 0;
    if (library.decoding) library.decoder.SetPreview(library.preview);
}

const char* DVDMPEG2GetError(void) { return TheLibrary().error.c_str(); }
