#pragma once

#include "kestrel/CellStream.h"
#include "kestrel/SectorReader.h"
#include "kestrel/TitleSetInfo.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;
struct SwrContext;

namespace kestrel {

/// What the decoder is asked for: which chain and sound track, and the sound's rate.
struct DecodeSettings {
    int chain = 0;       ///< program chain index
    int track = 0;       ///< sound track, in the order the IFO file lists them
    int sampleRate = 0;  ///< samples per second of the sound handed out; 0 keeps the title's
};

/// Decodes one program chain of a title set: pictures as packed 4:2:0 planes, sound as
/// interleaved 16-bit stereo. One caller at a time.
class TitleDecoder {
public:
    TitleDecoder();
    ~TitleDecoder();
    TitleDecoder(const TitleDecoder&) = delete;
    TitleDecoder& operator=(const TitleDecoder&) = delete;

    bool Open(const std::string& ifoPath, const DecodeSettings& settings, std::string& error);
    void Close();

    const TitleSetInfo& GetInfo() const { return m_info; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetSampleRate() const { return m_outRate; }

    /// The next data: a picture (planes point into the decoder, valid until the next call)
    /// and/or a run of samples. False at the end of the chain or when it cannot be read.
    bool Next(const uint8_t* planes[3], bool& picture, const int16_t*& samples, int& sampleValues);

    /// Seconds from the start of the chain of the last data handed out.
    double GetTime() const { return m_time; }

    /// Goes on from `sector` (the title's numbering) within the chain; false when it is not in it.
    bool SeekToSector(uint32_t sector);

    const std::string& GetError() const { return m_error; }

private:
    bool OpenStreams(std::string& error);
    bool DecodePacket();

    TitleSetInfo m_info;
    SectorReader m_reader;
    std::unique_ptr<CellStream> m_stream;
    AVIOContext* m_io = nullptr;
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_video = nullptr;
    AVCodecContext* m_audio = nullptr;
    SwrContext* m_resampler = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    int m_videoIndex = -1, m_audioIndex = -1;
    int m_width = 0, m_height = 0, m_outRate = 0;
    int m_requestedRate = 0;
    int m_track = 0;
    std::vector<uint8_t> m_picture;
    bool m_pictureReady = false;
    std::vector<int16_t> m_samples;    // decoded, not yet handed out
    std::vector<int16_t> m_handedOut;  // what the last Next pointed at
    double m_time = 0;
    double m_start = 0;  // the chain's first time stamp, in seconds
    bool m_startKnown = false;
    std::string m_error;
};

}  // namespace kestrel
