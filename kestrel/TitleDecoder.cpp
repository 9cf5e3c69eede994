/*
 * Decodes one program chain of a DVD title set into packed YUV pictures and interleaved stereo
 * 16-bit samples, using FFmpeg's MPEG program stream demuxer over a CellStream. Open reads the
 * title set, opens a SectorReader over its VOB files and lays out the played cells for the chosen
 * angle; OpenStreams then feeds that CellStream to libavformat through a custom AVIO context,
 * picks the picture stream and the chosen sound track, and opens their decoders and a resampler.
 * Next calls DecodePacket until a picture or samples are waiting, and SeekToSector moves to a VOBU
 * start and flushes every stage. Close resets all of this and runs first in each Open.
 */
#include "kestrel/TitleDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kestrel {

namespace {

// Size of the AVIO context's read buffer; libavformat asks CellStream for data through ReadBytes
// in requests of up to this size.
constexpr int kIoBufferSize = 64 * 1024;

// A positive count is passed on, 0 becomes AVERROR_EOF so the demuxer sees the end, and a negative
// result becomes an I/O error; CellStream's own error text is read later by OpenStreams and
// DecodePacket.
int ReadBytes(void* opaque, uint8_t* buffer, int size) {
    const int got = static_cast<CellStream*>(opaque)->Read(buffer, size);
    return got > 0 ? got : got == 0 ? AVERROR_EOF : AVERROR(EIO);
}

// AVSEEK_SIZE is answered with the stream's size; only absolute seeks (with or without
// AVSEEK_FORCE) are done, and they return the new offset, while relative seeks get -1.
int64_t SeekBytes(void* opaque, int64_t offset, int whence) {
    auto* stream = static_cast<CellStream*>(opaque);
    if (whence == AVSEEK_SIZE) return stream->GetSize();
    if ((whence & ~AVSEEK_FORCE) != SEEK_SET) return -1;
    return stream->SeekToByte(offset) ? offset : -1;
}

/// The sound track number of an MPEG program stream's audio stream id: AC-3 0x80+n, DTS 0x88+n,
/// LPCM 0xA0+n, MPEG audio 0x1C0+n.
int TrackOf(int streamId) {
    // For example 0x83 is AC-3 track 3, 0x8A is DTS track 2 and 0xA5 is LPCM track 5.
    if ((streamId >= 0x80 && streamId <= 0x8F) || (streamId >= 0xA0 && streamId <= 0xA7)) return streamId & 0x07;
    // For example 0x1C2 & 0x1F gives track 2.
    if (streamId >= 0x1C0 && streamId <= 0x1DF) return streamId & 0x1F;
    return -1;
}

// Null when the codec has no decoder, the context cannot be filled, or avcodec_open2 fails (that
// frees the context and nulls it); pkt_timebase lets the decoder read packet times in the stream's
// time base.
AVCodecContext* OpenDecoder(const AVStream& stream, bool threaded) {
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!codec) return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context || avcodec_parameters_to_context(context, stream.codecpar) < 0) {
        avcodec_free_context(&context);
        return nullptr;
    }
    context->pkt_timebase = stream.time_base;
    if (threaded) {
        context->thread_count = 0;  // as many as the machine has
        context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    }
    if (avcodec_open2(context, codec, nullptr) < 0) avcodec_free_context(&context);
    return context;
}

}  // namespace

TitleDecoder::TitleDecoder() = default;
TitleDecoder::~TitleDecoder() { Close(); }

// The format context goes before the AVIO context its pb points at; the AVIO buffer is freed on
// its own because avio_context_free leaves it.
void TitleDecoder::Close() {
    avcodec_free_context(&m_video);
    avcodec_free_context(&m_audio);
    swr_free(&m_resampler);
    av_channel_layout_uninit(&m_resampledLayout);
    m_resampledFormat = -1;
    m_resampledRate = 0;
    m_hasSound = false;
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avformat_close_input(&m_format);
    if (m_io) {
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
    // The cell stream was built on m_reader, so it goes before the reader is closed.
    m_stream.reset();
    m_reader.Close();
    m_videoIndex = m_audioIndex = -1;
    m_pictureReady = false;
    m_samples.clear();
    m_firstPts = -1;
    m_soundClock = -1;
    m_error.clear();
}

bool TitleDecoder::Open(const std::string& ifoPath, const DecodeSettings& settings, std::string& error) {
    Close();
    TitleSetInfo info;
    if (!ReadTitleSet(ifoPath, info, error)) return false;
    const std::vector<std::string> files = TitleVobFiles(ifoPath);
    if (files.empty()) {
        error = "the title set has no VOB files beside " + ifoPath;
        return false;
    }
    return Open(info, files, settings, error);
}

bool TitleDecoder::Open(const TitleSetInfo& info, const std::vector<std::string>& vobFiles,
                        const DecodeSettings& settings, std::string& error) {
    // Everything from an earlier Open is released first, so a failed Open leaves the decoder
    // closed.
    Close();
    m_info = info;
    if (settings.chain < 0 || static_cast<size_t>(settings.chain) >= m_info.chains.size()) {
        error = "the title set has no program chain " + std::to_string(settings.chain);
        return false;
    }
    if (vobFiles.empty()) {
        error = "the title set has no VOB files";
        return false;
    }
    if (!m_reader.Open(vobFiles, error)) return false;
    // Only the chosen angle's cell of each angle block is kept, so CellStream sees one linear run
    // of cells.
    m_chain = PlayedCells(m_info.chains[settings.chain], settings.angle);
    m_stream = std::make_unique<CellStream>(m_reader, m_chain);
    m_settings = settings;
    return OpenStreams(error);
}

int TitleDecoder::GetSourceSampleRate() const {
    if (m_audio) return m_audio->sample_rate;
    // Before a sound decoder exists the IFO's rate for the track is used; a negative track counts
    // as 0, and an unknown track gives 48000.
    const size_t track = static_cast<size_t>(std::max(m_settings.track, 0));
    return track < m_info.audio.size() ? m_info.audio[track].sampleRate : 48000;
}

void TitleDecoder::SetPreview(bool preview) {
    m_settings.preview = preview;
    // AVDISCARD_NONREF drops pictures no other picture refers to.
    if (m_video) m_video->skip_frame = preview ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
}

bool TitleDecoder::OpenStreams(std::string& error) {
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    // Read-only (write flag 0); the CellStream is the opaque value ReadBytes and SeekBytes
    // receive.
    m_io =
        buffer ? avio_alloc_context(buffer, kIoBufferSize, 0, m_stream.get(), ReadBytes, nullptr, SeekBytes) : nullptr;
    m_format = avformat_alloc_context();
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_io || !m_format || !m_frame || !m_packet) {
        // Until avio_alloc_context succeeds the buffer is still ours; afterwards Close frees it
        // through m_io.
        if (!m_io) av_free(buffer);
        error = "out of memory";
        return false;
    }
    m_format->pb = m_io;
    // With a custom pb the URL is null, and the demuxer is forced to "mpeg" rather than probed.
    if (avformat_open_input(&m_format, nullptr, av_find_input_format("mpeg"), nullptr) < 0 ||
        avformat_find_stream_info(m_format, nullptr) < 0) {
        error =
            m_stream->GetError().empty() ? "the title's VOB data is not an MPEG program stream" : m_stream->GetError();
        return false;
    }
    for (unsigned index = 0; index < m_format->nb_streams; ++index) {
        const AVStream& stream = *m_format->streams[index];
        if (stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO && m_videoIndex < 0) m_videoIndex = index;
        // A stream of the asked track wins; for track 0 the first audio stream is also taken.
        // Since the loop goes on, the last match wins: AC-3 0x80 and DTS 0x88 both map to track 0.
        // With no match, m_audioIndex stays -1 and the title plays silent.
        if (stream.codecpar->codec_type == AVMEDIA_TYPE_AUDIO &&
            (TrackOf(stream.id) == m_settings.track || (m_audioIndex < 0 && m_settings.track == 0)))
            m_audioIndex = index;
    }
    if (m_videoIndex < 0) {
        error = "the title has no picture";
        return false;
    }
    m_video = OpenDecoder(*m_format->streams[m_videoIndex], true);
    // In sound-only mode the video decoder is still opened, so the picture size is known, but its
    // packets are discarded by the demuxer.
    if (m_video && m_settings.soundOnly) m_format->streams[m_videoIndex]->discard = AVDISCARD_ALL;
    if (m_video) SetPreview(m_settings.preview);
    // A sound decoder that cannot be opened is not an error: the title opens without sound.
    if (m_audioIndex >= 0) m_audio = OpenDecoder(*m_format->streams[m_audioIndex], false);
    if (!m_video) {
        error = "the title's picture cannot be decoded";
        return false;
    }
    m_width = m_video->width;
    m_height = m_video->height;
    // The rate must be set before FitResampler below, which converts to m_outRate.
    m_outRate = m_settings.sampleRate > 0 ? m_settings.sampleRate : m_audio ? m_audio->sample_rate : 48000;
    if (m_audio && !FitResampler(m_audio->sample_fmt, m_audio->sample_rate, m_audio->ch_layout)) {
        error = "the title's sound cannot be converted";
        return false;
    }
    m_hasSound = m_audio != nullptr;
    return true;
}

bool TitleDecoder::FitResampler(int format, int rate, const AVChannelLayout& layout) {
    if (m_resampler && format == m_resampledFormat && rate == m_resampledRate &&
        av_channel_layout_compare(&layout, &m_resampledLayout) == 0)
        return true;
    // The sound's shape is new (the title starts, or a cell's track has other channels, or a
    // damaged frame claims another shape): converting it as the old shape would read past it.
    swr_free(&m_resampler);
    av_channel_layout_uninit(&m_resampledLayout);
    if (rate <= 0 || layout.nb_channels <= 0) return false;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    AVChannelLayout source;
    // A layout without channel order is given the default layout of its channel count, so the
    // resampler can mix it down to stereo.
    if (av_channel_layout_copy(&source, &layout) < 0 || source.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&source, layout.nb_channels);
    const int made = swr_alloc_set_opts2(&m_resampler, &stereo, AV_SAMPLE_FMT_S16, m_outRate, &source,
                                         AVSampleFormat(format), rate, 0, nullptr);
    av_channel_layout_uninit(&source);
    // The caller's layout is stored, not the substituted one, so the next frame of the same shape
    // compares equal; on failure the resampler stays null and the next call tries again.
    if (made < 0 || swr_init(m_resampler) < 0 || av_channel_layout_copy(&m_resampledLayout, &layout) < 0) {
        swr_free(&m_resampler);
        return false;
    }
    m_resampledFormat = format;
    m_resampledRate = rate;
    return true;
}

// Returns -1 when the time is unknown. With navigation packs CellStream maps the packet's byte
// position and time to chain seconds; if that fails the time stays unknown rather than guessed.
double TitleDecoder::ChainSeconds(const AVFrame& frame, const AVStream& stream) {
    if (frame.best_effort_timestamp == AV_NOPTS_VALUE) return -1;
    const double pts = frame.best_effort_timestamp * av_q2d(stream.time_base);
    double seconds = 0;
    if (frame.pkt_pos >= 0 && m_stream->ChainSeconds(frame.pkt_pos, pts, seconds)) return seconds;
    if (m_stream->HasNavPoints()) return -1;
    // Without navigation packs the chain's first time stamp is its start.
    if (m_firstPts < 0) m_firstPts = pts;
    return pts - m_firstPts;
}

bool TitleDecoder::DecodePacket() {
    // One packet in; what comes out of its decoder is kept for Next.
    const int read = av_read_frame(m_format, m_packet);
    // Any read failure counts as the end; a stored CellStream error turns it into a failure with
    // m_error set.
    const bool ended = read < 0;
    if (ended && !m_stream->GetError().empty()) {
        m_error = m_stream->GetError();
        return false;
    }
    AVCodecContext* decoders[] = {m_settings.soundOnly ? nullptr : m_video, m_audio};
    for (AVCodecContext* decoder : decoders) {
        if (!decoder) continue;
        const int index = decoder == m_video ? m_videoIndex : m_audioIndex;
        // At the end every decoder gets a null packet, so it drains what it holds.
        if (!ended && m_packet->stream_index != index) continue;
        // A refused packet is dropped without collecting frames; at the end a refused flush still
        // goes on to collect what remains.
        if (avcodec_send_packet(decoder, ended ? nullptr : m_packet) < 0 && !ended) continue;
        while (avcodec_receive_frame(decoder, m_frame) >= 0) {
            const double seconds = ChainSeconds(*m_frame, *m_format->streams[index]);
            if (decoder == m_video && (!m_frame->data[0] || !m_frame->data[1] || !m_frame->data[2])) {
                // Not a picture of three planes, whatever the stream claims: nothing to show.
            } else if (decoder == m_video) {
                // Planes packed without padding: luma, then the two quarter-size chroma planes.
                const int chromaWidth = (m_frame->width + 1) / 2, chromaHeight = (m_frame->height + 1) / 2;
                m_width = m_frame->width;
                m_height = m_frame->height;
                // For example 720×576 gives chroma planes of 360×288: 414720 + 2 × 103680 = 622080
                // bytes.
                m_picture.resize(size_t(m_width) * m_height + 2 * size_t(chromaWidth) * chromaHeight);
                uint8_t* to = m_picture.data();
                for (int plane = 0; plane < 3; ++plane) {
                    const int width = plane == 0 ? m_width : chromaWidth;
                    const int height = plane == 0 ? m_height : chromaHeight;
                    for (int row = 0; row < height; ++row, to += width)
                        std::memcpy(to, m_frame->data[plane] + size_t(row) * m_frame->linesize[plane], width);
                }
                m_pictureReady = true;
                // An unknown time runs on by one frame from the last picture: 0.04 s for PAL.
                m_pictureSeconds = seconds >= 0 ? seconds : m_pictureSeconds + 1.0 / GetFrameRate();
                m_interlaced = m_frame->interlaced_frame;
            } else if (m_audio && m_hasSound && m_frame->nb_samples > 0 &&
                       FitResampler(m_frame->format, m_frame->sample_rate, m_frame->ch_layout)) {
                // Sound runs on by its sample count; a frame's own time only counts where it
                // lies far from that (a gap, or the first sound after a start or a seek).
                constexpr double kSoundJump = 0.1;
                // For example with the clock at 10.0, a frame stating 10.05 keeps 10.0, while one
                // stating 12.0 resets the clock to 12.0.
                if (seconds >= 0 && (m_soundClock < 0 || std::abs(seconds - m_soundClock) > kSoundJump))
                    m_soundClock = seconds;
                const int most = swr_get_out_samples(m_resampler, m_frame->nb_samples);
                const size_t had = m_samples.size();
                // The buffer's first sample takes the clock before it advances; -1 stays -1.
                if (had == 0) m_samplesSeconds = m_soundClock;
                // Advances by the source rate: 1536 samples at 48000 Hz add 0.032 s.
                if (m_soundClock >= 0) m_soundClock += double(m_frame->nb_samples) / m_frame->sample_rate;
                // Two values per stereo sample; `most` is an upper bound, so the buffer shrinks to
                // what swr_convert gave, and to nothing on an error.
                m_samples.resize(had + size_t(most) * 2);
                uint8_t* out = reinterpret_cast<uint8_t*>(m_samples.data() + had);
                const int got = swr_convert(m_resampler, &out, most,
                                            const_cast<const uint8_t**>(m_frame->extended_data), m_frame->nb_samples);
                m_samples.resize(had + size_t(std::max(got, 0)) * 2);
            }
            av_frame_unref(m_frame);
        }
    }
    av_packet_unref(m_packet);
    // False at the end even after draining; Next hands out what the drain left.
    return !ended;
}

bool TitleDecoder::Next(Decoded& out) {
    out = Decoded();
    for (;;) {
        if (m_pictureReady || !m_samples.empty()) {
            if (m_pictureReady) {
                m_pictureReady = false;
                out.picture = &m_picture;
                out.width = m_width;
                out.height = m_height;
                out.pictureSeconds = m_pictureSeconds;
                out.interlaced = m_interlaced;
            }
            if (!m_samples.empty()) {
                // The swap keeps the handed-out samples valid until the next call and reuses the
                // old buffer's capacity for new samples.
                m_handedOut.swap(m_samples);
                m_samples.clear();
                out.samples = m_handedOut.data();
                out.sampleValues = static_cast<int>(m_handedOut.size());
                out.samplesSeconds = m_samplesSeconds;
            }
            return true;
        }
        if (!m_format || !DecodePacket()) {
            // Data left by the final drain is handed out first; GetError tells an end from a
            // failure.
            if (m_pictureReady || !m_samples.empty()) continue;
            return false;
        }
    }
}

bool TitleDecoder::SeekToSector(uint32_t sector, double& seconds) {
    // -1 when the sector is not in the chain's cells.
    const int64_t offset = m_stream ? m_stream->ByteOffsetOfSector(sector) : -1;
    if (offset < 0 || !m_format) return false;
    // A picture group begins every VOBU; from anywhere else the first pictures could not be
    // decoded. Without navigation packs, the sector itself at its share of the chain's time.
    int64_t start = m_stream->VobuStartNear(offset, seconds);
    if (start < 0) {
        start = offset;
        // For example an offset halfway through a 3600-second chain gives 1800 seconds.
        seconds = m_stream->GetSize() > 0 ? double(offset) / m_stream->GetSize() * m_chain.Seconds() : 0;
    }
    if (avio_seek(m_format->pb, start, SEEK_SET) < 0) return false;
    // The demuxer, both decoders and the resampler's buffered samples are flushed, so nothing from
    // before the seek comes out after it.
    avformat_flush(m_format);
    if (m_video) avcodec_flush_buffers(m_video);
    if (m_audio) avcodec_flush_buffers(m_audio);
    if (m_resampler) swr_init(m_resampler);
    m_pictureReady = false;
    m_samples.clear();
    // The first sound frame after the seek sets the clock from its own time.
    m_soundClock = -1;
    m_error.clear();
    return true;
}

}  // namespace kestrel
