#pragma once

#include "vemto/AvPointers.h"

#include <string>

namespace vemto {

/// One filter graph with a single source and a single sink: frames go in at the source, come out
/// at the sink.
class FilterChain {
public:
    /// Builds "buffer"/"abuffer" with `sourceArguments`, then `description` (may be empty), then
    /// the sink. `threads` is the slice-threading budget (0 for every core).
    bool Build(bool video, const std::string& sourceArguments, const std::string& description, int threads,
               std::string& error);

    /// Hands a frame to the graph, taking its data (null: the end of the input). False on a
    /// filter error.
    bool Push(AVFrame* frame, std::string& error);
    /// The next frame out of the graph: 1 got one, 0 needs more input, -1 the end.
    int Pull(AVFrame* frame);

    AVFilterContext* Sink() const { return m_sink; }
    bool Built() const { return m_graph != nullptr; }

private:
    FilterGraphPtr m_graph;
    AVFilterContext* m_source = nullptr;
    AVFilterContext* m_sink = nullptr;
};

}  // namespace vemto
