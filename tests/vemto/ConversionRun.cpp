#include "tests/vemto/ConversionRun.h"

#include <chrono>
#include <cstdlib>
#include <thread>

extern "C" {
#include <libavformat/avformat.h>
}

namespace qmtest {

std::string ConversionRun::ConverterPath() { return std::string(QM_BUNDLE_DIR) + "/Contents/MacOS/vemto"; }

void ConversionRun::Start(const std::string& arguments) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_times.clear();
    }
    StartChildProcess(ConverterPath() + arguments, "i386");
}

bool ConversionRun::WaitForEnd(int timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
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
    if (text.rfind("|Time>>> ", 0) == 0) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_times.push_back(GetConvertedTime());
    }
}

std::vector<double> ConversionRun::Times() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_times;
}

std::string ConversionRun::ErrorText() const {
    std::string text;
    for (const std::string& line : GetErrorLines()) text += line + "\n";
    return text;
}

OutputFacts ReadOutput(const std::string& path) {
    OutputFacts facts;
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0) return facts;
    avformat_find_stream_info(context, nullptr);
    facts.opened = true;
    facts.container = context->iformat->name;
    facts.duration = context->duration > 0 ? context->duration / double(AV_TIME_BASE) : 0;
    if (const AVDictionaryEntry* title = av_dict_get(context->metadata, "title", nullptr, 0)) facts.title = title->value;
    for (unsigned index = 0; index < context->nb_streams; ++index) {
        const AVStream* stream = context->streams[index];
        const AVCodecParameters* parameters = stream->codecpar;
        if (parameters->codec_type == AVMEDIA_TYPE_VIDEO && facts.videoCodec.empty()) {
            facts.videoCodec = avcodec_get_name(parameters->codec_id);
            facts.width = parameters->width;
            facts.height = parameters->height;
            facts.sampleAspectNum = parameters->sample_aspect_ratio.num;
            facts.sampleAspectDen = parameters->sample_aspect_ratio.den;
            const AVRational rate = stream->avg_frame_rate.num ? stream->avg_frame_rate : stream->r_frame_rate;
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
    const std::string command = "ffmpeg -hide_banner -loglevel error -y " + ffmpegArguments + " '" + path + "' </dev/null";
    return std::system(command.c_str()) == 0;
}

}  // namespace qmtest
