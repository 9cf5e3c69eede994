#pragma once

#include "kestrel/CellStream.h"
#include "kestrel/SectorReader.h"
#include "kestrel/TitleSetInfo.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
}

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVStream;
struct AVPacket;
struct SwrContext;

namespace kestrel {

/// What the decoder is asked for: which chain, angle and sound track, and the sound's rate.
struct DecodeSettings {
    int chain = 0;           ///< program chain index
    int track = 0;           ///< sound track, in the order the IFO file lists them
    int sampleRate = 0;      ///< samples per second of the sound handed out; 0 keeps the title's
    int angle = 1;           ///< camera angle, 1 = the first
    bool soundOnly = false;  ///< pictures are neither decoded nor handed out
    bool preview = false;    ///< pictures that no other picture needs are skipped
};

/// One step of decoding: a picture and/or a run of samples, each with the seconds from the start
/// of the chain at which it plays.
struct Decoded {
    /// The picture's packed planes (luma, then the two quarter-size chroma planes), or null. The
    /// caller may take the buffer by swapping it with one of its own.
    std::vector<uint8_t>* picture = nullptr;
    int width = 0, height = 0;  ///< the picture's own size: a title may change it from cell to cell
    double pictureSeconds = 0;
    bool interlaced = false;
    const int16_t* samples = nullptr;  ///< interleaved stereo; valid until the next call
    int sampleValues = 0;
    double samplesSeconds = -1;  ///< -1: not known (the sound runs on from the last)
};

class TitleDecoder {
public:
    TitleDecoder();
    ~TitleDecoder();
    TitleDecoder(const TitleDecoder&) = delete;
    TitleDecoder& operator=(const TitleDecoder&) = delete;

    bool Open(const std::string& ifoPath, const DecodeSettings& settings, std::string& error);
    /// The same for a title set already read, from its VOB files in their numbering order.
    bool Open(const TitleSetInfo& info, const std::vector<std::string>& vobFiles, const DecodeSettings& settings,
              std::string& error);
    void Close();

    const TitleSetInfo& GetInfo() const { return m_info; }
    /// The chain's cells as they play from the chosen angle.
    const ProgramChain& GetChain() const { return m_chain; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetSampleRate() const { return m_outRate; }
    /// Whether the title's chosen sound track is decoded.
    bool HasSound() const { return m_hasSound; }
    /// The title's own sound rate (of the chosen track), and its own picture rate.
    int GetSourceSampleRate() const;
    double GetFrameRate() const { return m_info.pal ? 25.0 : 30000.0 / 1001.0; }

    /// The next data. False at the end of the chain or when it cannot be read (`GetError`).
    bool Next(Decoded& out);

    /// Goes on from the start of the VOBU that holds `sector` (the chain's cells' numbering); `seconds` receives where
    /// it plays in the chain. False when the sector is not in the chain.
    bool SeekToSector(uint32_t sector, double& seconds);

    /// Skips (or not) the pictures no other picture needs, from the next picture on.
    void SetPreview(bool preview);

    const std::string& GetError() const { return m_error; }

private:
    bool OpenStreams(std::string& error);
    bool DecodePacket();
    double ChainSeconds(const AVFrame& frame, const AVStream& stream);
    /// Makes the resampler take sound of this shape (a new one only when it changed); false
    /// when it cannot.
    bool FitResampler(int format, int rate, const AVChannelLayout& layout);

    TitleSetInfo m_info;
    ProgramChain m_chain;
    SectorReader m_reader;
    std::unique_ptr<CellStream> m_stream;
    AVIOContext* m_io = nullptr;
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_video = nullptr;
    AVCodecContext* m_audio = nullptr;
    SwrContext* m_resampler = nullptr;  ///< for the sound's shape below
    int m_resampledFormat = -1, m_resampledRate = 0;
    AVChannelLayout m_resampledLayout{};
    bool m_hasSound = false;  ///< the title's sound is decoded and handed out
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    int m_videoIndex = -1, m_audioIndex = -1;
    int m_width = 0, m_height = 0, m_outRate = 0;
    DecodeSettings m_settings;
    std::vector<uint8_t> m_picture;
    bool m_pictureReady = false;
    double m_pictureSeconds = 0;
    bool m_interlaced = false;
    std::vector<int16_t> m_samples;    // decoded, not yet handed out
    double m_samplesSeconds = 0;       // of the first of them
    std::vector<int16_t> m_handedOut;  // what the last Next pointed at
    double m_firstPts = -1;            // for streams without navigation packs
    double m_soundClock = -1;          // where the next decoded sample plays; -1: not known yet
    std::string m_error;
};

}  // namespace kestrel
