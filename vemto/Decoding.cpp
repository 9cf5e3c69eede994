/*
 * Opens a decoder for an input stream and runs the loop that turns a queue of packets into
 * timestamped frames handed to a callback. DecodeAll takes every frame ready after each packet,
 * flushes the decoder at the end only when the run neither failed nor is stopping nor was refused,
 * and closes the packet queue before returning.
 */
#include "vemto/Decoding.h"

#include "vemto/Protocol.h"

namespace vemto {

CodecContextPtr OpenDecoder(const AVStream* stream, const Settings& settings, std::string& error) {
    // Any stream that is not video is called sound in messages.
    const char* what = stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO ? "picture" : "sound";
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        error = std::string("the input's ") + what + " (" + avcodec_get_name(stream->codecpar->codec_id) +
                ") cannot be decoded: no decoder for it";
        return nullptr;
    }
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context || avcodec_parameters_to_context(context.get(), stream->codecpar) < 0) {
        error = "out of memory";
        return nullptr;
    }
    // The decoder is told the stream's time base, which DecodeAll later stamps onto every frame.
    context->pkt_timebase = stream->time_base;
    context->thread_count = settings.threads;
    context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    AVDictionary* options = nullptr;
    // The video settings' decoder options go to every decoder this opens, sound included.
    for (const CodecOption& option : settings.video.decoderOptions)
        av_dict_set(&options, option.libraryName.c_str(), option.value.c_str(), 0);
    const int result = avcodec_open2(context.get(), codec, &options);
    // avcodec_open2 takes the entries it uses out of the dictionary; what remains is freed here.
    av_dict_free(&options);
    if (result < 0) {
        error = std::string("cannot start decoding the input's ") + what + ": " + ErrorText(result);
        return nullptr;
    }
    return context;
}

int64_t DecodeAll(AVCodecContext* decoder, BoundedQueue<PacketPtr>& packets,
                  const std::function<bool(FramePtr)>& deliver, Pipeline& pipeline, const char* what) {
    int64_t decoded = 0;
    bool wanted = true;
    auto receive = [&]() {
        for (;;) {
            FramePtr frame = NewFrame();
            const int result = avcodec_receive_frame(decoder, frame.get());
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
            if (result < 0) {
                Protocol::Warning(std::string("damaged ") + what +
                                  " data in the input was skipped: " + ErrorText(result));
                return;
            }
            // Timestamps enter here, in the time base of the packets they came with.
            frame->pts = frame->best_effort_timestamp;
            frame->time_base = decoder->pkt_timebase;
            ++decoded;
            if (!deliver(std::move(frame))) {
                wanted = false;
                return;
            }
        }
    };
    PacketPtr packet;
    while (wanted && !pipeline.Failed() && packets.Pop(packet)) {
        int result = avcodec_send_packet(decoder, packet.get());
        // EAGAIN means the decoder holds output it must give first; after draining it, the same
        // packet is sent again.
        if (result == AVERROR(EAGAIN)) {
            receive();
            result = avcodec_send_packet(decoder, packet.get());
        }
        // A packet that fails is reported and skipped, and decoding goes on with the next one.
        if (result < 0 && result != AVERROR(EAGAIN) && result != AVERROR_EOF)
            Protocol::Warning(std::string("damaged ") + what + " data in the input was skipped: " + ErrorText(result));
        receive();
    }
    // A null packet drains the decoder's delayed frames; it is left out when the consumer wants no
    // more, the pipeline failed or it is stopping.
    if (wanted && !pipeline.Failed() && !pipeline.Stopping()) {
        avcodec_send_packet(decoder, nullptr);
        receive();
    }
    // Nothing more is taken from the input for this stream.
    packets.Close();
    return decoded;
}

}  // namespace vemto
