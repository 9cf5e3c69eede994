#include "vemto/SubtitleBurner.h"

namespace vemto {

struct SubtitleBurner::State {};

SubtitleBurner::SubtitleBurner() : m_state(std::make_unique<State>()) {}
SubtitleBurner::~SubtitleBurner() = default;

bool SubtitleBurner::Open(const AVFormatContext&, const AVStream&, int, int, std::string& error) {
    error = "subtitles cannot be drawn into the picture yet";
    return false;
}

void SubtitleBurner::Take(const AVPacket&) {}

void SubtitleBurner::DrawOnto(AVFrame&, double) {}

}  // namespace vemto
