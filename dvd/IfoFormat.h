#pragma once

// The "ifo" input: a DVD title set's title read through the DVD library, as a format context
// with one picture stream (packed 4:2:0 pictures, one per packet) and one sound stream
// (interleaved 16-bit stereo). libavformat takes no outside formats, so callers open a path
// whose extension is "ifo" (any letter case) with `OpenIfoTitle` rather than
// avformat_open_input, read with `ifo_read_packet` and seek with `ifo_read_seek`. The streams
// name libavcodec's raw decoders (rawvideo in yuv420p, pcm_s16le), which pass the packets through
// unchanged as pictures and samples.
//
// One title is open at a time in a process (the DVD library has a single title); opening a
// second fails until the first is closed.

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdint>
#include <string>
#include <vector>

/// The DVD parameters handed to the library when a title opens. What each means is the DVD
/// library's (kestrel/Kestrel.h); the reader itself uses `ifo_pgc`, `ifo_downsampling` and
/// `ifo_out_frame_rate`. All zero when a caller gives none.
struct IfoParameters {
    int ifo_pgc = 0;
    int ifo_angle = 0;
    int ifo_track = 0;
    int ifo_subtitle = 0;
    int ifo_audio_format = 0;
    int ifo_sub_offset = 0;
    int ifo_sub_color = 0;
    int ifo_use_aspi = 0;
    int ifo_downsampling = 0;
    int ifo_out_frame_rate = 0;
    int ifo_detect_24hz = 0;
    int ifo_force_24hz = 0;
    double ifo_volume = 0;
    int ifo_idct = 0;
    int ifo_lum_filter = 0;
    int ifo_lum_gain = 0;
    int ifo_lum_offset = 0;
    int ifo_av_synch = 0;
    int ifo_deinterlace = 0;
    int ifo_demacro = 0;
    int ifo_dolby = 0;
    int ifo_save_buffer = 0;
    int ifo_save_buffer_loc = 0;
    std::string ifo_ac3_filename;  ///< folder of the library's supporting libraries; "ffplay" + folder from the player
};

/// The files of the title set an opened file belongs to: the IFO file and the VOB files in their
/// numbering order (up to the first one missing, at most 255), each as the folder spells it
/// (letter case aside); `ifo` is empty when there is no IFO file.
struct IfoTitleFiles {
    std::string base;  ///< the name up to the title set number's end ("…/VTS_01_")
    std::string ifo;
    std::vector<std::string> vobs;
};
IfoTitleFiles IfoFilesOf(const std::string& name);

/// The preview player's parameter values.
IfoParameters PlayerIfoParameters();

/// 1 when `filename`'s extension is "ifo" in any letter case, else 0.
int ifo_probe(const char* filename);

/// Opens the title whose IFO file `context->url` names. 0 on success; -1 when the library cannot
/// be loaded or the title cannot be read (`IfoLastError` says why), -5 when a stream cannot be
/// made.
int ifo_read_header(AVFormatContext* context, const IfoParameters* parameters);

/// The next packet: a picture (stream 0) before the samples delivered with it (stream 1). The
/// packet's size, or -1 at the end of the title (or when it cannot be read further), -2 when
/// memory runs out.
int ifo_read_packet(AVFormatContext* context, AVPacket* packet);

/// Goes on from `timestamp` (microseconds): 0 on success and when the time lies beyond the title
/// (nothing moves), -1 when the library cannot seek there.
int ifo_read_seek(AVFormatContext* context, int stream, int64_t timestamp);

/// Ends decoding and releases the library; 0.
int ifo_read_close(AVFormatContext* context);

/// The library's position in whole milliseconds.
int64_t ifo_get_cur_time();
/// The next title opened delivers sound only.
void ifo_set_only_audio_pass();
void ifo_set_volume(double volume);
void ifo_set_pass_mode(int mode);

/// Why the last open failed or why the title ended early; empty otherwise.
std::string IfoLastError();
