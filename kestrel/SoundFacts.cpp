#include "kestrel/SoundFacts.h"

#include "kestrel/SectorReader.h"

#include <algorithm>

namespace kestrel {

namespace {

/// How far into the VOB files a track's first frame is looked for: a title's sound tracks all
/// begin within its first VOBUs, and a track that is silent at first is not worth reading a
/// whole disc for.
constexpr uint32_t kSectorsSearched = 1024;

// Bit rates in kbit/s by the headers' rate codes.
constexpr int kAc3Rates[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512, 576, 640};
constexpr double kDtsRates[] = {32,  56,  64,  96,   112,  128,  192,  224,    256,  320,  384,  448,  512,  576,  640,
                                768, 960, 1024, 1152, 1280, 1344, 1408, 1411.2, 1472, 1536, 1920, 2048, 3072, 3840};
constexpr int kMpeg1Rates[3][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // layer III
};
constexpr int kMpeg2Rates[2][15] = {
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},  // layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},       // layers II and III
};

int Ac3Rate(const uint8_t* at) {
    if (at[0] != 0x0B || at[1] != 0x77) return 0;
    const int sampleRateCode = at[4] >> 6, sizeCode = at[4] & 0x3F, streamId = at[5] >> 3;
    if (sampleRateCode == 3 || sizeCode >= 38 || streamId > 10) return 0;
    return kAc3Rates[sizeCode >> 1] * 1000;
}

int DtsRate(const uint8_t* at) {
    if (at[0] != 0x7F || at[1] != 0xFE || at[2] != 0x80 || at[3] != 0x01) return 0;
    // After the sync word: frame type 1, deficit 5, CRC flag 1, blocks 7, frame size 14,
    // channel arrangement 6, sample rate 4, then the rate code's 5 bits.
    uint64_t bits = 0;
    for (int index = 0; index < 8; ++index) bits = bits << 8 | at[4 + index];
    const int code = int(bits >> (64 - 38 - 5)) & 0x1F;
    return code < int(std::size(kDtsRates)) ? int(kDtsRates[code] * 1000) : 0;
}

int MpegRate(const uint8_t* at) {
    if (at[0] != 0xFF || (at[1] & 0xE0) != 0xE0) return 0;
    const int version = (at[1] >> 3) & 3, layer = (at[1] >> 1) & 3, rateCode = at[2] >> 4;
    const int sampleRateCode = (at[2] >> 2) & 3;
    if (version == 1 || layer == 0 || rateCode == 0 || rateCode == 15 || sampleRateCode == 3) return 0;
    const int layerIndex = 3 - layer;  // 0: layer I
    const int kbits = version == 3 ? kMpeg1Rates[layerIndex][rateCode] : kMpeg2Rates[layerIndex == 0 ? 0 : 1][rateCode];
    return kbits * 1000;
}

/// The bit rate a frame header of `format` at `at` states; 0 when none begins there.
int RateAt(AudioFormat format, const uint8_t* at) {
    switch (format) {
    case AudioFormat::Ac3: return Ac3Rate(at);
    case AudioFormat::Dts: return DtsRate(at);
    case AudioFormat::Mpeg1:
    case AudioFormat::Mpeg2: return MpegRate(at);
    default: return 0;
    }
}

/// The bytes one packet of an MPEG-2 program stream sector carries for a sound track: its
/// track number among its format's streams, its format's family and where its frames start.
struct SoundPayload {
    bool mpeg = false;  ///< MPEG audio (stream 0xC0 + n); else private stream 1 (AC-3, DTS, LPCM)
    int substream = -1;
    int track = -1;
    const uint8_t* data = nullptr;
    size_t size = 0;
};

bool FormatMatches(AudioFormat format, const SoundPayload& payload) {
    switch (format) {
    case AudioFormat::Ac3: return !payload.mpeg && payload.substream >= 0x80 && payload.substream <= 0x87;
    case AudioFormat::Dts: return !payload.mpeg && payload.substream >= 0x88 && payload.substream <= 0x8F;
    case AudioFormat::Mpeg1:
    case AudioFormat::Mpeg2: return payload.mpeg;
    default: return false;
    }
}

/// The sound packets of one sector, handed to `take` in order.
template <typename Take>
void SoundPackets(const uint8_t* sector, Take take) {
    if (sector[0] != 0 || sector[1] != 0 || sector[2] != 1 || sector[3] != 0xBA || (sector[4] & 0xC0) != 0x40) return;
    uint32_t at = 14 + (sector[13] & 0x07);
    while (at + 9 <= kSectorSize && sector[at] == 0 && sector[at + 1] == 0 && sector[at + 2] == 1) {
        const uint8_t id = sector[at + 3];
        const uint32_t end = std::min<uint32_t>(kSectorSize, at + 6 + (uint32_t(sector[at + 4]) << 8 | sector[at + 5]));
        const bool pes = (sector[at + 6] & 0xC0) == 0x80;
        const uint32_t payload = at + 9 + sector[at + 8];
        if (pes && payload < end && (id == 0xBD || (id >= 0xC0 && id <= 0xDF))) {
            SoundPayload sound;
            sound.mpeg = id != 0xBD;
            if (sound.mpeg) {
                sound.track = id & 0x1F;
                sound.data = sector + payload;
                sound.size = end - payload;
            } else if (payload + 4 <= end) {
                // Substream number, frame count, then where the first frame begins (from 1, counted
                // after these four bytes).
                sound.substream = sector[payload];
                sound.track = sound.substream & 0x07;
                const uint32_t first = uint32_t(sector[payload + 2]) << 8 | sector[payload + 3];
                const uint32_t start = payload + 4 + (first > 0 ? first - 1 : 0);
                sound.data = sector + std::min(start, end);
                sound.size = end - std::min(start, end);
            }
            if (sound.data) take(sound);
        }
        if (end <= at) break;
        at = end;
    }
}

}  // namespace

int StatedBitRate(AudioFormat format, const uint8_t* data, size_t size) {
    constexpr size_t kHeaderBytes = 12;
    for (size_t at = 0; at + kHeaderBytes <= size; ++at)
        if (const int rate = RateAt(format, data + at)) return rate;
    return 0;
}

void ReadStatedBitRates(const std::vector<std::string>& vobFiles, std::vector<AudioStream>& tracks) {
    size_t missing = 0;
    for (AudioStream& track : tracks) {
        track.bitRate = track.format == AudioFormat::Lpcm ? track.sampleRate * track.channels * track.bits : 0;
        if (track.format != AudioFormat::Lpcm && track.format != AudioFormat::Other) ++missing;
    }
    SectorReader reader;
    std::string error;
    if (missing == 0 || !reader.Open(vobFiles, error)) return;
    uint8_t sector[kSectorSize];
    const uint32_t last = std::min(reader.GetSectorCount(), kSectorsSearched);
    for (uint32_t number = 0; number < last && missing > 0 && reader.Read(number, 1, sector); ++number)
        SoundPackets(sector, [&](const SoundPayload& sound) {
            if (sound.track < 0 || size_t(sound.track) >= tracks.size()) return;
            AudioStream& track = tracks[sound.track];
            if (track.bitRate > 0 || !FormatMatches(track.format, sound)) return;
            track.bitRate = StatedBitRate(track.format, sound.data, sound.size);
            if (track.bitRate > 0) --missing;
        });
}

}  // namespace kestrel
