/*
 * Wraps one libavfilter graph that runs a buffer source, then an optional parsed filter
 * description, then a buffer sink. Build must succeed before Push and Pull are used, since both go
 * straight to the stored source and sink contexts. When Build fails, it resets the graph so that
 * Built reports false.
 */
#include "vemto/FilterChain.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

namespace vemto {

bool FilterChain::Build(bool video, const std::string& sourceArguments, const std::string& description, int threads,
                        std::string& error) {
    // Resetting frees any earlier graph, so the source and sink pointers, which belonged to it,
    // are cleared too.
    m_graph.reset(avfilter_graph_alloc());
    m_source = m_sink = nullptr;
    if (!m_graph) {
        error = "out of memory";
        return false;
    }
    m_graph->nb_threads = threads;
    int result = avfilter_graph_create_filter(&m_source, avfilter_get_by_name(video ? "buffer" : "abuffer"), "in",
                                              sourceArguments.c_str(), nullptr, m_graph.get());
    if (result >= 0)
        result = avfilter_graph_create_filter(&m_sink, avfilter_get_by_name(video ? "buffersink" : "abuffersink"),
                                              "out", nullptr, nullptr, m_graph.get());
    if (result < 0) {
        error = "cannot set up the " + std::string(video ? "picture" : "sound") + " filters: " + ErrorText(result);
        m_graph.reset();
        return false;
    }
    // With no description, the source feeds the sink directly.
    if (description.empty()) {
        result = avfilter_link(m_source, 0, m_sink, 0);
    } else {
        // The labels "in" and "out" name the source's free output and the sink's free input, so a
        // description can connect to them.
        AVFilterInOut* outputs = avfilter_inout_alloc();
        AVFilterInOut* inputs = avfilter_inout_alloc();
        outputs->name = av_strdup("in");
        outputs->filter_ctx = m_source;
        outputs->pad_idx = 0;
        outputs->next = nullptr;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = m_sink;
        inputs->pad_idx = 0;
        inputs->next = nullptr;
        result = avfilter_graph_parse_ptr(m_graph.get(), description.c_str(), &inputs, &outputs, nullptr);
        // Frees whatever list entries the parser left unconnected.
        avfilter_inout_free(&inputs);
        avfilter_inout_free(&outputs);
    }
    // Configuration, which settles the formats between filters, runs whichever way the graph was
    // joined.
    if (result >= 0) result = avfilter_graph_config(m_graph.get(), nullptr);
    if (result < 0) {
        error = "cannot set up the " + std::string(video ? "picture" : "sound") + " filters (" + description +
                "): " + ErrorText(result);
        m_graph.reset();
        return false;
    }
    return true;
}

bool FilterChain::Push(AVFrame* frame, std::string& error) {
    const int result = av_buffersrc_add_frame_flags(m_source, frame, 0);
    // An end-of-file result from the source counts as success rather than a filter error.
    if (result < 0 && result != AVERROR_EOF) {
        error = "filtering failed: " + ErrorText(result);
        return false;
    }
    return true;
}

int FilterChain::Pull(AVFrame* frame) {
    const int result = av_buffersink_get_frame(m_sink, frame);
    if (result >= 0) return 1;
    // Any other failure, including the end of the stream, is reported as -1.
    if (result == AVERROR(EAGAIN)) return 0;
    return -1;
}

}  // namespace vemto
