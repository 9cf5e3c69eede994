#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

/// One cell of a program chain: a run of sectors in the title set's VOB files (numbered across
/// the files, as if they were one) and how long it plays.
struct Cell {
    uint32_t firstSector = 0;
    uint32_t lastSector = 0;
    double seconds = 0;
    int vobId = 0, cellId = 0;
    /// In a block of cells that show the same scene from different camera angles, one per angle:
    /// the first cell of the block, one within it, or its last.
    enum class Angle : uint8_t { None, First, Middle, Last } angle = Angle::None;
};

/// A program chain: the cells in the order they play (which need not be the order of the
/// sectors).
struct ProgramChain {
    std::vector<Cell> cells;
    double Seconds() const;
    /// Camera angles: the cells of its largest angle block; 1 when it has none.
    int Angles() const;
};

enum class AudioFormat { Ac3, Mpeg1, Mpeg2, Lpcm, Dts, Other };

struct AudioStream {
    AudioFormat format = AudioFormat::Other;
    int sampleRate = 48000;
    int channels = 2;
    int bits = 16;         ///< bits per sample (LPCM: 16, 20 or 24)
    std::string language;  ///< ISO 639 code the IFO file gives ("en"); empty when it gives none
    int bitRate = 0;       ///< bits per second as the track's first frame states it; 0 when unknown
};

/// What a title set's IFO file says: its program chains, its picture and its sound tracks.
struct TitleSetInfo {
    int titleSet = 0;   ///< the number in VTS_<nn>_0.IFO
    bool pal = true;    ///< 720x576 at 25 frames per second, else 720x480 at 30000/1001
    bool wide = false;  ///< 16:9, else 4:3
    int width = 720, height = 576;
    std::vector<ProgramChain> chains;
    std::vector<AudioStream> audio;
};

/// The cells of `chain` as they play from camera angle `angle` (1 = the first; an angle beyond a
/// block's last takes its last): of each block of angle cells, only that angle's.
ProgramChain PlayedCells(const ProgramChain& chain, int angle);

/// Reads the title set whose IFO file is `ifoPath` (".../VIDEO_TS/VTS_01_0.IFO", any letter
/// case). False with `error` set when it cannot: no such file, a name that is no title set's
/// IFO file, or a file the IFO reader refuses.
bool ReadTitleSet(const std::string& ifoPath, TitleSetInfo& info, std::string& error);

/// The seconds of a DVD playback time (BCD hours, minutes, seconds and frames; the frame rate in
/// the two high bits of the frame byte).
double PlaybackSeconds(uint8_t hour, uint8_t minute, uint8_t second, uint8_t frames);

}  // namespace kestrel
