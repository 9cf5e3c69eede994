/*
 * Runs the converter as a child process through ZemRedir and reads finished media files for the
 * tests. The child's standard output arrives on a reader thread while the test thread waits; each
 * time line is recorded into a list shared under a mutex, which the test thread copies out. Start
 * clears that list before launching, WaitForEnd polls until the child ends or kills it at the
 * deadline, and Run does both. The free functions use libavformat, libavcodec and libswscale:
 * ReadOutput reports the container and its first video and audio stream, GreyPictureAt shrinks one
 * decoded picture to grey bytes, and Difference compares two such pictures.
 */
#include "tests/vemto/ConversionRun.h"

#include "tests/support/TestPaths.h"

#include <chrono>
#include <cstdlib>
#include <thread>

extern "C" {
#include <libavformat/avformat.h>
}

namespace qmtest {

std::string ConversionRun::ConverterPath() { return qmtest::BundleDir() + "/Contents/MacOS/vemto"; }

void ConversionRun::Start(const std::string& arguments) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Cleared under the lock before the child starts, so times from an earlier run never mix
        // with this one while the reader thread may still append.
        m_times.clear();
    }
    StartChildProcess(ConverterPath() + arguments, "i386");
}

bool ConversionRun::WaitForEnd(int timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    // Polls every 20 ms; once past the deadline the child is terminated and false is returned, so
    // a hung converter cannot stall the test.
    while (IsChildRunning()) {
        if (std::chrono::steady_clock::now() > deadline) {
            TerminateChildProcess();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool ConversionRun::Run(const std::string& arguments, int timeoutSeconds) {
    Start(arguments);
    return WaitForEnd(timeoutSeconds);
}

void ConversionRun::OnChildStdOutWrite(const std::string& text) {
    ZemRedir::OnChildStdOutWrite(text);
    // rfind at position 0 tests for a prefix, so only lines that begin with the time marker add
    // the current converted time, after the base class has handled the line.
    if (text.rfind("|Time>>> ", 0) == 0) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_times.push_back(GetConvertedTime());
    }
}

std::vector<double> ConversionRun::Times() const {
    std::lock_guard<std::mutex> lock(m_lock);
    // Returns a copy taken under the lock, so the caller can iterate while the reader thread keeps
    // appending.
    return m_times;
}

std::string ConversionRun::ErrorText() const {
    std::string text;
    // Every line ends in a newline; with no error lines the text is empty, which tests compare
    // against "".
    for (const std::string& line : GetErrorLines()) text += line + "\n";
    return text;
}

OutputFacts ReadOutput(const std::string& path) {
    OutputFacts facts;
    av_log_set_level(AV_LOG_ERROR);
    AVFormatContext* context = nullptr;
    // When the file cannot be opened, opened stays false and every field keeps its default.
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0) return facts;
    avformat_find_stream_info(context, nullptr);
    facts.opened = true;
    facts.container = context->iformat->name;
    // Duration is in AV_TIME_BASE units, so 6000000 gives 6.0 s; a zero or negative value gives 0.
    facts.duration = context->duration > 0 ? context->duration / double(AV_TIME_BASE) : 0;
    if (const AVDictionaryEntry* title = av_dict_get(context->metadata, "title", nullptr, 0))
        facts.title = title->value;
    for (unsigned index = 0; index < context->nb_streams; ++index) {
        const AVStream* stream = context->streams[index];
        const AVCodecParameters* parameters = stream->codecpar;
        // Only the first video and the first audio stream are recorded; later ones are skipped by
        // the empty-name checks.
        if (parameters->codec_type == AVMEDIA_TYPE_VIDEO && facts.videoCodec.empty()) {
            facts.videoCodec = avcodec_get_name(parameters->codec_id);
            facts.width = parameters->width;
            facts.height = parameters->height;
            facts.sampleAspectNum = parameters->sample_aspect_ratio.num;
            facts.sampleAspectDen = parameters->sample_aspect_ratio.den;
            // r_frame_rate is used unless its numerator is 0; a zero denominator gives 0, and
            // 30000/1001 gives about 29.97.
            const AVRational rate = stream->r_frame_rate.num ? stream->r_frame_rate : stream->avg_frame_rate;
            facts.frameRate = rate.den ? av_q2d(rate) : 0;
        } else if (parameters->codec_type == AVMEDIA_TYPE_AUDIO && facts.audioCodec.empty()) {
            facts.audioCodec = avcodec_get_name(parameters->codec_id);
            facts.sampleRate = parameters->sample_rate;
            facts.channels = parameters->ch_layout.nb_channels;
        }
    }
    avformat_close_input(&context);
    return facts;
}

bool MakeClip(const std::string& path, const std::string& ffmpegArguments) {
    const std::string command =
        "ffmpeg -hide_banner -loglevel error -y " + ffmpegArguments + " '" + path + "' </dev/null";
    return std::system(command.c_str()) == 0;
}

}  // namespace qmtest

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

namespace qmtest {

std::vector<uint8_t> GreyPictureAt(const std::string& path, double seconds, int width, int height) {
    std::vector<uint8_t> grey;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return grey;
    avformat_find_stream_info(format, nullptr);
    // With no video stream the index is negative, the decoder stays null, both decode loops are
    // skipped and the result is empty.
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    AVCodecContext* decoder = nullptr;
    if (index >= 0) {
        const AVStream* stream = format->streams[index];
        decoder = avcodec_alloc_context3(avcodec_find_decoder(stream->codecpar->codec_id));
        avcodec_parameters_to_context(decoder, stream->codecpar);
        if (avcodec_open2(decoder, decoder->codec, nullptr) < 0) avcodec_free_context(&decoder);
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // The file's start time is subtracted so that picture times count from 0.
    const double start = format->start_time != AV_NOPTS_VALUE ? format->start_time / double(AV_TIME_BASE) : 0;
    auto take = [&]() {
        while (avcodec_receive_frame(decoder, frame) >= 0) {
            const double time = frame->best_effort_timestamp * av_q2d(format->streams[index]->time_base) - start;
            // A 1 ms tolerance keeps a picture at 0.9995 s when 1.0 s is asked for; earlier
            // pictures are dropped.
            if (time + 0.001 < seconds) continue;
            SwsContext* scaler = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                                width, height, AV_PIX_FMT_GRAY8, SWS_AREA, nullptr, nullptr, nullptr);
            // One byte per pixel with a stride of width: 32x18 gives 576 bytes.
            grey.assign(width * height, 0);
            uint8_t* planes[1] = {grey.data()};
            const int strides[1] = {width};
            sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
            sws_freeContext(scaler);
            return true;
        }
        return false;
    };
    bool found = false;
    while (decoder && !found && av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(decoder, packet) >= 0) found = take();
        av_packet_unref(packet);
    }
    if (decoder && !found) {
        // A null packet flushes the decoder so that pictures it still holds at the end of the file
        // are considered too.
        avcodec_send_packet(decoder, nullptr);
        take();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return grey;
}

double Difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    // 255, the largest mean an 8-bit difference can have, marks mismatched or empty images as
    // wholly different.
    if (a.size() != b.size() || a.empty()) return 255;
    double total = 0;
    for (size_t index = 0; index < a.size(); ++index) total += std::abs(int(a[index]) - int(b[index]));
    // Mean per pixel: 576 pixels that each differ by 2 give 2.0.
    return total / a.size();
}

}  // namespace qmtest
