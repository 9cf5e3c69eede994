#include "vemto/LocalInput.h"

#include <cstring>

extern "C" {
#include <libavutil/avstring.h>
}

namespace vemto {

namespace {

using OpenFunction = int (*)(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**);

/// The libraries' own way of opening a stream for a context (it honours the context's protocol
/// white list); the same function for every context, so taken once from a fresh one.
OpenFunction LibraryOpen() {
    static const OpenFunction open = [] {
        AVFormatContext* context = avformat_alloc_context();
        const OpenFunction function = context ? context->io_open : nullptr;
        avformat_free_context(context);
        return function;
    }();
    return open;
}

/// Every stream a demuxer (or muxer) opens goes through here. Only the context's own file may be
/// opened, and only for reading: a playlist entry, a reference to an outside track or a
/// numbered picture sequence is refused.
int OpenOnlyItself(AVFormatContext* context, AVIOContext** stream, const char* url, int flags, AVDictionary** options) {
    const bool itself = url && context->url && std::strcmp(url, context->url) == 0 && !(flags & AVIO_FLAG_WRITE);
    const OpenFunction open = LibraryOpen();
    if (!itself || !open) {
        av_log(context, AV_LOG_ERROR, "refused to open \"%s\": only the file itself may be read\n", url ? url : "");
        return AVERROR(EPERM);
    }
    return open(context, stream, url, flags, options);
}

/// Tells the format from the first stretch of the file (and its name), reading only the file.
int ProbeFormat(const std::string& url, const AVIOInterruptCB* interrupt, void* logContext,
                const AVInputFormat** format) {
    AVIOContext* stream = nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    int result = avio_open2(&stream, url.c_str(), AVIO_FLAG_READ, interrupt, &options);
    av_dict_free(&options);
    if (result < 0) return result;
    result = av_probe_input_buffer2(stream, format, url.c_str(), logContext, 0, 0);
    avio_closep(&stream);
    return result;
}

}  // namespace

void RestrictToOwnFile(AVFormatContext* context) { context->io_open = OpenOnlyItself; }

bool OpensOtherFiles(const AVInputFormat* format) {
    if (!format) return false;
    // The picture demuxer opens files by name itself; it is kept to the input's own name
    // (no numbered pattern, and the open callback refuses every other name).
    if (std::strcmp(format->name, "image2") == 0) return false;
    // Any other demuxer that does its own opening has no use for a local file's content.
    if (format->flags & AVFMT_NOFILE) return true;
    // Formats whose text names further files, tracks or network streams. Some of them open
    // nested inputs without the open callback, so they must never get as far as their header.
    static const char* const kListFormats[] = {
        "hls", "applehttp", "dash", "concat", "imf", "vobsub", "sdp", "rtsp", "rtp", "lavfi", "avisynth", "vapoursynth",
    };
    for (const char* name : kListFormats)
        if (av_match_name(name, format->name)) return true;
    return false;
}

int OpenLocalInput(AVFormatContext** context, const std::string& path, std::string& refusedFormat) {
    const std::string url = "file:" + path;
    const AVIOInterruptCB* interrupt = *context ? &(*context)->interrupt_callback : nullptr;
    const AVInputFormat* format = nullptr;
    int result = ProbeFormat(url, interrupt, *context, &format);
    if (result >= 0 && !format) result = AVERROR_INVALIDDATA;
    if (result >= 0 && OpensOtherFiles(format)) {
        refusedFormat = format->name;
        result = kInputRefused;
    }
    if (result < 0) {
        avformat_free_context(*context);
        *context = nullptr;
        return result;
    }
    if (!*context && !(*context = avformat_alloc_context())) return AVERROR(ENOMEM);
    RestrictToOwnFile(*context);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    if (std::strcmp(format->name, "image2") == 0) av_dict_set(&options, "pattern_type", "none", 0);
    // The format found above is used as it is: the file is not probed a second time, so it
    // cannot turn into a playlist between the two opens.
    result = avformat_open_input(context, url.c_str(), format, &options);
    av_dict_free(&options);
    return result;
}

}  // namespace vemto
