#pragma once

#include "vemto/AvPointers.h"
#include "vemto/BoundedQueue.h"
#include "vemto/Pipeline.h"
#include "vemto/Settings.h"

#include <functional>

namespace vemto {

/// Opens the decoder of a stream, using every core unless the settings say otherwise.
CodecContextPtr OpenDecoder(const AVStream* stream, const Settings& settings, std::string& error);

/// Decodes the packets of `packets` to their end and hands every frame to `deliver`, which
/// returns false when it wants no more. Damaged data is reported as warnings and skipped.
/// Returns the number of frames decoded.
int64_t DecodeAll(AVCodecContext* decoder, BoundedQueue<PacketPtr>& packets,
                  const std::function<bool(FramePtr)>& deliver, Pipeline& pipeline, const char* what);

}  // namespace vemto
