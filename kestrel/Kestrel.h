/* The DVD library's C interface: one title of an unencrypted DVD title set at a time, read from
 * its IFO and VOB files and decoded to packed 4:2:0 pictures and interleaved 16-bit stereo.
 *
 * A caller reads the title set's IFO file (DVDDeCSSParseIFO, which fills DVDifo_info), starts
 * decoding one program chain (DVDMPEG2InitDec), takes pictures and samples (DVDMPEG2GetFrameData)
 * until the end, may seek to a sector of the chain on the way, and ends (DVDMPEG2EndDec). The
 * calls of one title must not overlap: they share the library's single title. */
#ifndef KESTREL_KESTREL_H
#define KESTREL_KESTREL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KESTREL_API __attribute__((visibility("default")))

/* One cell of a program chain: 24 bytes, the layout callers index by byte offset. */
typedef struct DVDCellRecord {
    int32_t first_sector; /* byte 0: first sector, numbered across the title's VOB files */
    int32_t last_sector;  /* byte 4: last sector, included */
    int32_t vob_id;       /* byte 8 */
    int32_t cell_id;      /* byte 12 */
    double seconds;       /* byte 16: how long the cell plays */
} DVDCellRecord;

typedef struct DVDChainRecord {
    int cell_count;
    DVDCellRecord* cells; /* the cells in playing order; in an angle block, those of angle 1 */
} DVDChainRecord;

/* Sound track formats in `DVDIfoInfo::audio_format`. */
enum { DVD_AUDIO_AC3 = 0, DVD_AUDIO_MPEG1 = 2, DVD_AUDIO_MPEG2 = 3, DVD_AUDIO_LPCM = 4, DVD_AUDIO_DTS = 6 };

#define DVD_MAX_AUDIO_TRACKS 8

typedef struct DVDIfoInfo {
    int chain_count;
    DVDChainRecord* chains;
    int pal;         /* 1: 720x576 at 25 frames per second; 0: 720x480 at 30000/1001 */
    int wide;        /* 1: 16:9; 0: 4:3 */
    int audio_count; /* sound tracks, in the order the IFO file lists them */
    int audio_format[DVD_MAX_AUDIO_TRACKS];
    int audio_sample_rate[DVD_MAX_AUDIO_TRACKS];
    int audio_channels[DVD_MAX_AUDIO_TRACKS];
    /* Appended after the fields above, which keep their places. */
    int* chain_angles; /* chain_count entries: each chain's camera angles, 1 without an angle block */
    char audio_language[DVD_MAX_AUDIO_TRACKS][4]; /* ISO 639 code ("en"), "" when the IFO file gives none */
    int audio_bit_rate[DVD_MAX_AUDIO_TRACKS];     /* bits per second as the track states it; 0 unknown */
} DVDIfoInfo;

/* What the last DVDDeCSSParseIFO read; empty (chain_count 0) before and after a failed read. */
extern KESTREL_API DVDIfoInfo DVDifo_info;

/* Non-zero when the library can decode DVD titles (the decoders it needs are present). The folder
 * of supporting libraries is accepted and not needed: this library carries what it uses. */
KESTREL_API int LoadDVDLibs(const char* folder);
KESTREL_API void FreeDVDLibs(void);

/* Reads a title set's IFO file ("VTS_01_0.IFO", any letter case) into DVDifo_info. Non-zero on
 * success. `flags` is accepted for callers that pass 1 and has no other meaning. */
KESTREL_API int DVDDeCSSParseIFO(const char* ifo_path, int flags);

/* What DVDMPEG2GetFrameData delivers: 1 pictures and sound, 3 sound only (pictures are not even
 * decoded). Any other value counts as 1. Takes effect at the next DVDMPEG2InitDec. */
KESTREL_API void DVDMPEG2SetPass(int pass_mode);

/* Starts decoding program chain `pgc` (0 = the first) of the title set last read by
 * DVDDeCSSParseIFO from its VOB files `vob_paths` (in their numbering order). Non-zero on
 * success; the third and fourth results receive the picture's width and height, the first two
 * the title's frame rate as a fraction (numerator, denominator) as the title has it.
 *
 * Parameters that act:
 *   track           sound track, 0 = the first the IFO file lists
 *   downsampling    4 or 2: sound at the title's own rate; anything else: at 44100 Hz
 *   out_frame_rate  pictures are delivered at this rate, repeated or dropped as needed:
 *                   0 24000/1001, 1 24, 2 25, 3 30000/1001, 4 30, anything else 25000/1001
 *   volume          gain in decibels (0 leaves the sound as it is), -60 to +20
 *   pgc             program chain index
 *   angle           camera angle, 1 = the first (0 counts as 1; beyond the last, the last)
 *   deinterlace     0 none; 1 blend every picture; 2 rebuild every picture from its top field;
 *                   3 blend only the pictures the stream marks as interlaced
 * Accepted and without effect: audio_format, subtitle, sub_offset, sub_color, use_aspi,
 * detect_24hz, force_24hz, idct, lum_filter, lum_gain, lum_offset, av_synch, demacro, dolby,
 * save_buffer, save_buffer_loc and `name`. */
KESTREL_API int DVDMPEG2InitDec(int vob_count, char** vob_paths, int track, int audio_format, int subtitle,
                                int sub_offset, int sub_color, int use_aspi, int downsampling, int out_frame_rate,
                                int detect_24hz, int force_24hz, double volume, int pgc, int angle, int idct,
                                int lum_filter, int lum_gain, int lum_offset, int av_synch, int deinterlace,
                                int demacro, int dolby, int save_buffer, int save_buffer_loc, char* name,
                                int* rate_numerator, int* rate_denominator, int* width, int* height);

/* The title's sound track's own sample rate in Hz (whatever rate the samples are delivered at). */
KESTREL_API int DVDMPEG2GetSampleFrequency(void);

/* The picture's shape: 1 4:3, 2 16:9, 0 unknown. */
KESTREL_API int DVDMPEG2GetRatio(void);

/* The next data: a picture (three packed planes, luma then the two quarter-size chroma planes,
 * valid until the next call) with its own size, which changes where the title's cells differ in
 * size, and/or interleaved 16-bit stereo samples with their count of 16-bit values. Pictures come
 * at the chosen output rate and the sound runs on without gaps from the same start, so counting
 * them gives their times. Zero at the end of the chain, when it cannot be read, or where its
 * pictures or sound jump further ahead than a second that the other does not cover (damaged
 * data); DVDMPEG2GetError then says why. */
KESTREL_API int DVDMPEG2GetFrameData(unsigned char* (*planes)[3], int* width, int* height, short** samples,
                                     int* sample_count);

/* Seconds from the start of the chain of the last data delivered (after a seek: of the place
 * reached). */
KESTREL_API void DVDMPEG2GetTime(double* seconds);

/* Goes on from `sector` (the numbering of DVDifo_info's cells); non-zero when the sector lies in
 * the chain. The data then starts with the picture group (VOBU) that holds the sector. */
KESTREL_API int DVDMPEG2Seek(int sector);

/* Drops what is decoded and not yet delivered, before a seek. */
KESTREL_API void DVDMPEG2ReInit(void);

KESTREL_API void DVDMPEG2EndDec(void);

/* Changes the gain (decibels, as `volume` above) from the next samples on. */
KESTREL_API void DVDMPEG2SetVolume(double volume);

/* Non-zero: preview decoding, which skips the pictures no other picture needs (about half
 * the work) and repeats the one before in their place; 0: every picture. */
KESTREL_API void DVDMPEG2SetPPCPreviewMode(int mode);

/* Why the last call failed or why the data ended early; empty at a clean end. */
KESTREL_API const char* DVDMPEG2GetError(void);

#ifdef __cplusplus
}
#endif

#endif
