/*
 * Holds the catalogue of converter options and the lookups on it. The catalogue is a fixed table
 * of rows, each giving a name, flag bits, title and comment string IDs, a default and a list of
 * allowed values, and it ends in a row whose name is null. The lists are null-terminated arrays in
 * an anonymous namespace, and rows point at them, so one list such as kNoValues can serve many
 * rows. Every lookup by name goes through GetOptionID, which scans from row 0 until it finds the
 * name or reaches the end row. The other getters then turn a miss into an empty string, false or
 * null. Only the title and comment getters reach outside the table, through the global language
 * table g_language.
 */
#include "profile/ArgOption.h"

#include "lang/ZemLanguage.h"

namespace {

// Shared by every row that offers no values: a list whose first slot is already the end.
const char* const kNoValues[] = {nullptr};

// The codec names for row 31 ("vcodec"). That row is ARG_LIST, so a value is picked from these 18
// names only. The closing nullptr is required, because readers stop at the first null slot or
// after ARG_LIST_SLOTS entries, whichever comes first.
const char* const kVcodecValues[] = {
    "mpeg4",    "msmpeg4", "msmpeg4v1", "msmpeg4v2", "mpeg1video", "mpeg2video", "wmv1", "wmv2", "h263",  "h263p",
    "rawvideo", "rv10",    "dvvideo",   "huffyuv",   "ljpeg",      "mjpeg",      "svq1", "zlib", nullptr,
};

// clang-format off
const char* const kStandardValues[] = {
    "Auto", "NTSC", "PAL", nullptr,
};
// clang-format on

const char* const kSValues[] = {
    "Auto",    "128x96 (sqcif)", "176x144 (qcif)", "352x288 (cif)", "704x576 (4cif)",
    "352x240", "640x480",        "480x272",        "320x240",       nullptr,
};

// The list for row 34 ("b"). It is ARG_EDITLIST, so other values may be typed in. Its one listed
// value, "Auto", is the same text as the row's default, so the default can be chosen from the
// list.
const char* const kBValues[] = {
    "Auto",
    nullptr,
};

// The list for row 38 ("r"), built like kBValues: an editable list whose only fixed choice,
// "Auto", equals the row's default.
const char* const kRValues[] = {
    "Auto",
    nullptr,
};

// The list for row 39 ("aspect"), whose flags are ARG_VIDEO alone, with neither ARG_LIST nor
// ARG_EDITLIST. GetListVal does not look at flags, so it still returns this one-entry list for
// "aspect".
const char* const kAspectValues[] = {
    "Auto",
    nullptr,
};

// The 11 audio codec names for row 55 ("acodec"). That row is ARG_LIST and has no default, so
// GetOptionDefVal("acodec") is empty.
const char* const kAcodecValues[] = {
    "ac3",       "mp2",    "g726",      "pcm_alaw",  "pcm_mulaw", "pcm_s16be",
    "pcm_s16le", "pcm_s8", "pcm_u16be", "pcm_u16le", "pcm_u8",    nullptr,
};

// The list for row 56 ("ab"), an editable list with the default "Auto" first, followed by 15
// numbers in rising order. That makes 16 values in all, well under ARG_LIST_SLOTS.
const char* const kAbValues[] = {
    "Auto", "32", "40", "48", "56", "64", "80", "96", "112", "128", "160", "192", "224", "256", "320", "448", nullptr,
};

// The list for row 57 ("ar"). Its five values are not sorted and are kept in the order written
// here. The row has no default (nullptr), so GetOptionDefVal("ar") returns an empty string even
// though the list is not empty.
const char* const kArValues[] = {
    "8000", "48000", "44100", "32000", "22050", nullptr,
};

// clang-format off
const char* const kAcValues[] = {
    "1 (Mono)", "2 (Stereo)", nullptr,
};
// clang-format on

// Genre numbers 0 to 125, ten to a line, in number order. The name is what is stored and
// passed on, never the number, so the spellings (67 "Psychadelic", 85 "Bebob", 123 "A capella")
// must stay exactly as the genre table has them.
// clang-format off
const char* const kGenreValues[] = {
    /*   0 */ "Blues", "Classic Rock", "Country", "Dance", "Disco",
              "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal",
    /*  10 */ "New Age", "Oldies", "Other", "Pop", "R&B",
              "Rap", "Reggae", "Rock", "Techno", "Industrial",
    /*  20 */ "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack",
              "Euro-Techno", "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk",
    /*  30 */ "Fusion", "Trance", "Classical", "Instrumental", "Acid",
              "House", "Game", "Sound Clip", "Gospel", "Noise",
    /*  40 */ "AlternRock", "Bass", "Soul", "Punk", "Space",
              "Meditative", "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic",
    /*  50 */ "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance",
              "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta",
    /*  60 */ "Top 40", "Christian Rap", "Pop/Funk", "Jungle", "Native American",
              "Cabaret", "New Wave", "Psychadelic", "Rave", "Showtunes",
    /*  70 */ "Trailer", "Lo-Fi", "Tribal", "Acid Punk", "Acid Jazz",
              "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock",
    /*  80 */ "Folk", "Folk-Rock", "National Folk", "Swing", "Fast Fusion",
              "Bebob", "Latin", "Revival", "Celtic", "Bluegrass",
    /*  90 */ "Avantgarde", "Gothic Rock", "Progressive Rock", "Psychedelic Rock", "Symphonic Rock",
              "Slow Rock", "Big Band", "Chorus", "Easy Listening", "Acoustic",
    /* 100 */ "Humour", "Speech", "Chanson", "Opera", "Chamber Music",
              "Sonata", "Symphony", "Booty Bass", "Primus", "Porn Groove",
    /* 110 */ "Satire", "Slow Jam", "Club", "Tango", "Samba",
              "Folklore", "Ballad", "Power Ballad", "Rhythmic Soul", "Freestyle",
    /* 120 */ "Duet", "Punk Rock", "Drum Solo", "A capella", "Euro-House", "Dance Hall",
    nullptr,
};
// clang-format on

}  // namespace

// Columns: name, flags, title ID, comment ID, default, list. Rows 120 and 121 have no comment
// (ID 0); both are expert options the grid never shows.
// clang-format off
const _ArgOption arg_opt[ARG_OPTION_COUNT + 1] = {
    /*   0 */ {"t",            ARG_TIME,                             300, 500, "Full",     kNoValues},
    /*   1 */ {"ss",           ARG_TIME,                             301, 501, "00:00:00", kNoValues},
    /*   2 */ {"copyts",       ARG_BOOL,                             302, 502, nullptr,    kNoValues},
    /*   3 */ {"v",            0,                                    303, 503, nullptr,    kNoValues},
    /*   4 */ {"target",       ARG_EDITLIST,                         304, 504, nullptr,    kNoValues},
    /*   5 */ {"hq",           ARG_BOOL,                             305, 505, nullptr,    kNoValues},
    /*   6 */ {"bitexact",     ARG_EXPERT | ARG_BOOL,                306, 506, nullptr,    kNoValues},
    /*   7 */ {"title",        ARG_META | ARG_TEXT | ARG_KEEPCASE,   310, 510, nullptr,    kNoValues},
    /*   8 */ {"author",       ARG_META | ARG_TEXT | ARG_KEEPCASE,   311, 511, nullptr,    kNoValues},
    /*   9 */ {"copyright",    ARG_META | ARG_TEXT | ARG_KEEPCASE,   312, 512, nullptr,    kNoValues},
    /*  10 */ {"comment",      ARG_META | ARG_TEXT | ARG_KEEPCASE,   313, 513, nullptr,    kNoValues},
    /*  11 */ {"timestamp",    ARG_TIME | ARG_TEXT,                  314, 514, nullptr,    kNoValues},
    /*  12 */ {"album",        ARG_META | ARG_TEXT | ARG_KEEPCASE,   185, 186, nullptr,    kNoValues},
    /*  13 */ {"genre",        ARG_META | ARG_LIST | ARG_KEEPCASE,   187, 188, nullptr,    kGenreValues},
    /*  14 */ {"composer",     ARG_META | ARG_TEXT | ARG_KEEPCASE,   189, 190, nullptr,    kNoValues},
    /*  15 */ {"origaritist",  ARG_META | ARG_TEXT | ARG_KEEPCASE,   191, 192, nullptr,    kNoValues},
    /*  16 */ {"url",          ARG_META | ARG_TEXT | ARG_KEEPCASE,   193, 194, nullptr,    kNoValues},
    /*  17 */ {"encodedby",    ARG_META | ARG_TEXT | ARG_KEEPCASE,   195, 196, nullptr,    kNoValues},
    /*  18 */ {"year",         ARG_META | ARG_INTEGER,               197, 198, nullptr,    kNoValues},
    /*  19 */ {"id3v1",        ARG_META | ARG_BOOL,                  199, 200, nullptr,    kNoValues},
    /*  20 */ {"id3v2",        ARG_META | ARG_BOOL,                  201, 202, nullptr,    kNoValues},
    /*  21 */ {"itsoffset",    ARG_TIME,                             315, 515, nullptr,    kNoValues},
    /*  22 */ {"vismv",        ARG_EXPERT,                           316, 516, nullptr,    kNoValues},
    /*  23 */ {"benchmark",    ARG_EXPERT | ARG_BOOL,                317, 517, nullptr,    kNoValues},
    /*  24 */ {"dump",         ARG_EXPERT | ARG_BOOL,                318, 518, nullptr,    kNoValues},
    /*  25 */ {"hex",          ARG_EXPERT | ARG_BOOL,                319, 519, nullptr,    kNoValues},
    /*  26 */ {"re",           ARG_EXPERT | ARG_BOOL,                320, 520, nullptr,    kNoValues},
    /*  27 */ {"loop",         ARG_EXPERT | ARG_BOOL,                321, 521, nullptr,    kNoValues},
    /*  28 */ {"threads",      ARG_EXPERT,                           322, 522, "1",        kNoValues},
    /*  29 */ {"vsync",        ARG_EXPERT | ARG_INTEGER,             323, 523, nullptr,    kNoValues},
    /*  30 */ {"async",        ARG_EXPERT | ARG_INTEGER,             324, 524, nullptr,    kNoValues},
    /*  31 */ {"vcodec",       ARG_VIDEO | ARG_LIST,                 325, 525, nullptr,    kVcodecValues},
    /*  32 */ {"standard",     ARG_VIDEO | ARG_LIST | ARG_NOPASS,    326, 526, "Auto",     kStandardValues},
    /*  33 */ {"s",            ARG_VIDEO | ARG_EDITLIST,             327, 527, "Auto",     kSValues},
    /*  34 */ {"b",            ARG_VIDEO | ARG_EDITLIST,             328, 528, "Auto",     kBValues},
    /*  35 */ {"maxrate",      ARG_VIDEO,                            329, 529, "Auto",     kNoValues},
    /*  36 */ {"minrate",      ARG_VIDEO,                            330, 530, "Auto",     kNoValues},
    /*  37 */ {"bufsize",      ARG_VIDEO,                            331, 531, "Auto",     kNoValues},
    /*  38 */ {"r",            ARG_VIDEO | ARG_EDITLIST,             332, 532, "Auto",     kRValues},
    /*  39 */ {"aspect",       ARG_VIDEO,                            333, 533, "Auto",     kAspectValues},
    /*  40 */ {"pix_fmt",      ARG_VIDEO | ARG_EXPERT | ARG_LIST,    334, 534, "Auto",     kNoValues},
    /*  41 */ {"croptop",      ARG_VIDEO,                            335, 535, "0",        kNoValues},
    /*  42 */ {"cropbottom",   ARG_VIDEO,                            336, 536, "0",        kNoValues},
    /*  43 */ {"cropleft",     ARG_VIDEO,                            337, 537, "0",        kNoValues},
    /*  44 */ {"cropright",    ARG_VIDEO,                            338, 538, "0",        kNoValues},
    /*  45 */ {"padtop",       ARG_VIDEO,                            339, 539, "0",        kNoValues},
    /*  46 */ {"padbottom",    ARG_VIDEO,                            340, 540, "0",        kNoValues},
    /*  47 */ {"padleft",      ARG_VIDEO,                            341, 541, "0",        kNoValues},
    /*  48 */ {"padright",     ARG_VIDEO,                            342, 542, "0",        kNoValues},
    /*  49 */ {"padcolor",     ARG_VIDEO,                            343, 543, "000000",   kNoValues},
    /*  50 */ {"bt",           ARG_VIDEO,                            344, 544, "Auto",     kNoValues},
    /*  51 */ {"sameq",        ARG_VIDEO | ARG_BOOL,                 345, 545, nullptr,    kNoValues},
    /*  52 */ {"pass",         ARG_VIDEO,                            346, 546, "1",        kNoValues},
    /*  53 */ {"passlogfile",  ARG_VIDEO | ARG_TEXT,                 347, 547, nullptr,    kNoValues},
    /*  54 */ {"deinterlace",  ARG_VIDEO | ARG_EXPERT | ARG_BOOL,    348, 548, nullptr,    kNoValues},
    /*  55 */ {"acodec",       ARG_AUDIO | ARG_LIST,                 349, 549, nullptr,    kAcodecValues},
    /*  56 */ {"ab",           ARG_AUDIO | ARG_EDITLIST,             350, 550, "Auto",     kAbValues},
    /*  57 */ {"ar",           ARG_AUDIO | ARG_EDITLIST,             351, 551, nullptr,    kArValues},
    /*  58 */ {"ac",           ARG_AUDIO | ARG_LIST,                 352, 552, nullptr,    kAcValues},
    /*  59 */ {"an",           ARG_AUDIO | ARG_BOOL,                 353, 553, nullptr,    kNoValues},
    /*  60 */ {"g",            ARG_VIDEO | ARG_EXPERT,               354, 554, nullptr,    kNoValues},
    /*  61 */ {"intra",        ARG_VIDEO | ARG_EXPERT | ARG_BOOL,    355, 555, nullptr,    kNoValues},
    /*  62 */ {"vn",           ARG_VIDEO | ARG_BOOL,                 356, 556, nullptr,    kNoValues},
    /*  63 */ {"qscale",       ARG_VIDEO | ARG_EXPERT,               357, 557, nullptr,    kNoValues},
    /*  64 */ {"qmin",         ARG_VIDEO | ARG_EXPERT,               358, 558, nullptr,    kNoValues},
    /*  65 */ {"qmax",         ARG_VIDEO | ARG_EXPERT,               359, 559, nullptr,    kNoValues},
    /*  66 */ {"lmin",         ARG_VIDEO | ARG_EXPERT,               360, 560, nullptr,    kNoValues},
    /*  67 */ {"lmax",         ARG_VIDEO | ARG_EXPERT,               361, 561, nullptr,    kNoValues},
    /*  68 */ {"mbqmin",       ARG_VIDEO | ARG_EXPERT,               362, 562, nullptr,    kNoValues},
    /*  69 */ {"mbqmax",       ARG_VIDEO | ARG_EXPERT,               363, 563, nullptr,    kNoValues},
    /*  70 */ {"qdiff",        ARG_VIDEO | ARG_EXPERT,               364, 564, nullptr,    kNoValues},
    /*  71 */ {"qblur",        ARG_VIDEO | ARG_EXPERT,               365, 565, nullptr,    kNoValues},
    /*  72 */ {"qcomp",        ARG_VIDEO | ARG_EXPERT,               366, 566, nullptr,    kNoValues},
    /*  73 */ {"rc_init_cplx", ARG_VIDEO | ARG_EXPERT,               367, 567, nullptr,    kNoValues},
    /*  74 */ {"b_qfactor",    ARG_VIDEO | ARG_EXPERT,               368, 568, nullptr,    kNoValues},
    /*  75 */ {"i_qfactor",    ARG_VIDEO | ARG_EXPERT,               369, 569, nullptr,    kNoValues},
    /*  76 */ {"b_qoffset",    ARG_VIDEO | ARG_EXPERT,               370, 570, nullptr,    kNoValues},
    /*  77 */ {"i_qoffset",    ARG_VIDEO | ARG_EXPERT,               371, 571, nullptr,    kNoValues},
    /*  78 */ {"ibias",        ARG_VIDEO | ARG_EXPERT,               372, 572, nullptr,    kNoValues},
    /*  79 */ {"pbias",        ARG_VIDEO | ARG_EXPERT,               373, 573, nullptr,    kNoValues},
    /*  80 */ {"rc_eq",        ARG_VIDEO | ARG_EXPERT,               374, 574, nullptr,    kNoValues},
    /*  81 */ {"rc_override",  ARG_VIDEO | ARG_EXPERT,               375, 575, nullptr,    kNoValues},
    /*  82 */ {"me",           ARG_VIDEO | ARG_EXPERT,               376, 576, nullptr,    kNoValues},
    /*  83 */ {"dct_algo",     ARG_VIDEO | ARG_EXPERT,               377, 577, nullptr,    kNoValues},
    /*  84 */ {"idct_algo",    ARG_VIDEO | ARG_EXPERT,               378, 578, nullptr,    kNoValues},
    /*  85 */ {"me_threshold", ARG_VIDEO | ARG_EXPERT,               379, 579, nullptr,    kNoValues},
    /*  86 */ {"mb_threshold", ARG_VIDEO | ARG_EXPERT,               380, 580, nullptr,    kNoValues},
    /*  87 */ {"er",           ARG_VIDEO | ARG_EXPERT,               381, 581, nullptr,    kNoValues},
    /*  88 */ {"ec",           ARG_VIDEO | ARG_EXPERT,               382, 582, nullptr,    kNoValues},
    /*  89 */ {"bf",           ARG_VIDEO | ARG_EXPERT,               383, 583, nullptr,    kNoValues},
    /*  90 */ {"mbd",          ARG_VIDEO | ARG_EXPERT,               384, 584, nullptr,    kNoValues},
    /*  91 */ {"mbcmp",        ARG_VIDEO | ARG_EXPERT,               385, 585, nullptr,    kNoValues},
    /*  92 */ {"ildctcmp",     ARG_VIDEO | ARG_EXPERT,               386, 586, nullptr,    kNoValues},
    /*  93 */ {"subcmp",       ARG_VIDEO | ARG_EXPERT,               387, 587, nullptr,    kNoValues},
    /*  94 */ {"cmp",          ARG_VIDEO | ARG_EXPERT,               388, 588, nullptr,    kNoValues},
    /*  95 */ {"precmp",       ARG_VIDEO | ARG_EXPERT,               389, 589, nullptr,    kNoValues},
    /*  96 */ {"preme",        ARG_VIDEO | ARG_EXPERT,               390, 590, nullptr,    kNoValues},
    /*  97 */ {"lumi_mask",    ARG_VIDEO | ARG_EXPERT,               391, 591, nullptr,    kNoValues},
    /*  98 */ {"dark_mask",    ARG_VIDEO | ARG_EXPERT,               392, 592, nullptr,    kNoValues},
    /*  99 */ {"scplx_mask",   ARG_VIDEO | ARG_EXPERT,               393, 593, nullptr,    kNoValues},
    /* 100 */ {"tcplx_mask",   ARG_VIDEO | ARG_EXPERT,               394, 594, nullptr,    kNoValues},
    /* 101 */ {"p_mask",       ARG_VIDEO | ARG_EXPERT,               395, 595, nullptr,    kNoValues},
    /* 102 */ {"4mv",          ARG_VIDEO | ARG_EXPERT | ARG_BOOL,    396, 596, nullptr,    kNoValues},
    /* 103 */ {"obmc",         ARG_VIDEO | ARG_EXPERT | ARG_BOOL,    397, 597, nullptr,    kNoValues},
    /* 104 */ {"lf",           ARG_VIDEO | ARG_EXPERT | ARG_BOOL,    398, 598, nullptr,    kNoValues},
    /* 105 */ {"part",         ARG_VIDEO | ARG_EXPERT | ARG_BOOL,    399, 599, nullptr,    kNoValues},
    /* 106 */ {"bug",          ARG_VIDEO | ARG_EXPERT,               400, 600, nullptr,    kNoValues},
    /* 107 */ {"ps",           ARG_EXPERT,                           401, 601, nullptr,    kNoValues},
    /* 108 */ {"error",        ARG_EXPERT,                           402, 602, nullptr,    kNoValues},
    /* 109 */ {"strict",       ARG_VIDEO | ARG_EXPERT,               403, 603, nullptr,    kNoValues},
    /* 110 */ {"ildct",        ARG_VIDEO | ARG_EXPERT | ARG_BOOL,    404, 604, nullptr,    kNoValues},
    /* 111 */ {"ilme",         ARG_VIDEO | ARG_EXPERT | ARG_BOOL,    405, 605, nullptr,    kNoValues},
    /* 112 */ {"psnr",         ARG_VIDEO | ARG_EXPERT | ARG_BOOL,    406, 606, nullptr,    kNoValues},
    /* 113 */ {"vstats",       ARG_VIDEO | ARG_EXPERT | ARG_BOOL,    407, 607, nullptr,    kNoValues},
    /* 114 */ {"vhook",        ARG_VIDEO | ARG_EXPERT,               408, 608, nullptr,    kNoValues},
    /* 115 */ {"aic",          ARG_VIDEO | ARG_EXPERT | ARG_BOOL,    409, 609, nullptr,    kNoValues},
    /* 116 */ {"aiv",          ARG_VIDEO | ARG_EXPERT | ARG_BOOL,    410, 610, nullptr,    kNoValues},
    /* 117 */ {"umv",          ARG_VIDEO | ARG_EXPERT | ARG_BOOL,    411, 611, nullptr,    kNoValues},
    /* 118 */ {"ssm",          ARG_VIDEO | ARG_EXPERT | ARG_BOOL,    412, 612, nullptr,    kNoValues},
    /* 119 */ {"alt",          ARG_VIDEO | ARG_EXPERT | ARG_BOOL,    413, 613, nullptr,    kNoValues},
    /* 120 */ {"qprd",         ARG_VIDEO | ARG_EXPERT | ARG_BOOL,    614, 0,   nullptr,    kNoValues},
    /* 121 */ {"cbp",          ARG_VIDEO | ARG_EXPERT | ARG_BOOL,    615, 0,   nullptr,    kNoValues},
    /* 122 */ {"trell",        ARG_VIDEO | ARG_EXPERT | ARG_BOOL,    416, 616, nullptr,    kNoValues},
    /* 123 */ {"cgop",         ARG_VIDEO | ARG_EXPERT | ARG_BOOL,    417, 617, nullptr,    kNoValues},
    /* 124 */ {"scan_offset",  ARG_VIDEO | ARG_EXPERT | ARG_BOOL,    418, 618, nullptr,    kNoValues},
    /* 125 */ {"qpel",         ARG_VIDEO | ARG_EXPERT | ARG_BOOL,    419, 619, nullptr,    kNoValues},
    /* 126 */ {"intra_matrix", ARG_VIDEO | ARG_EXPERT,               420, 620, nullptr,    kNoValues},
    /* 127 */ {"inter_matrix", ARG_VIDEO | ARG_EXPERT,               421, 621, nullptr,    kNoValues},
    /* 128 */ {"top",          ARG_VIDEO | ARG_EXPERT,               422, 622, nullptr,    kNoValues},
    /* 129 */ {"nr",           ARG_VIDEO | ARG_EXPERT,               423, 623, nullptr,    kNoValues},
    /* 130 */ {"qns",          ARG_VIDEO | ARG_EXPERT,               424, 624, nullptr,    kNoValues},
    /* 131 */ {"sc_threshold", ARG_VIDEO | ARG_EXPERT,               425, 625, nullptr,    kNoValues},
    /* 132 */ {"me_range",     ARG_VIDEO | ARG_EXPERT,               426, 626, nullptr,    kNoValues},
    /* 133 */ {"dc",           ARG_VIDEO | ARG_EXPERT | ARG_INTEGER, 427, 627, nullptr,    kNoValues},
    /* 134 */ {"coder",        ARG_VIDEO | ARG_EXPERT | ARG_INTEGER, 428, 628, nullptr,    kNoValues},
    /* 135 */ {"context",      ARG_VIDEO | ARG_EXPERT | ARG_INTEGER, 429, 629, nullptr,    kNoValues},
    /* 136 */ {"pred",         ARG_VIDEO | ARG_EXPERT | ARG_INTEGER, 430, 630, nullptr,    kNoValues},
    // A DVD title set's program chain (hidden: each job holds its own) and camera angle (each
    // job lists its own title's angles).
    /* 137 */ {"pgc",          ARG_EXPERT | ARG_INTEGER,             984, 985, "0",        kNoValues},
    /* 138 */ {"angle",        ARG_VIDEO | ARG_LIST | ARG_INTEGER,   986, 987, "1",        kNoValues},
    // The tracks of the source by number (0: the converter's own choice, or none); the option
    // grid offers the job's tracks by name, and writes -sburn with the subtitle track it picks.
    /* 139 */ {"atrack",       ARG_AUDIO | ARG_INTEGER | ARG_LIST,   0x3CD, 0x3CE, "0",     kNoValues},
    /* 140 */ {"strack",       ARG_INTEGER | ARG_LIST,               0x3CF, 0x3D0, "0",     kNoValues},
    /* 141 */ {"sburn",        ARG_BOOL | ARG_EXPERT,                0x3D6, 0x3D0, nullptr, kNoValues},
    /* end */ {nullptr,        0,                                    0,   0,   nullptr,    kNoValues},
};
// clang-format on

const _ArgOption* CArgOption::GetArgOption(int index) {
    // Valid indexes are 0 to 141. The end row at 142 is rejected as well, even though arg_opt[142]
    // exists, so no caller ever gets the row whose name is null. For example, GetArgOption(142)
    // and GetArgOption(-1) both return null.
    if (index < 0 || index >= ARG_OPTION_COUNT) {
        return nullptr;
    }
    // A pointer into the static const table. It stays valid for the whole run and must never be
    // freed or written through.
    return &arg_opt[index];
}

// Resolves the name with GetOptionID, so matching is exact and case-sensitive, and the first row
// with that name is the one returned.
const _ArgOption* CArgOption::GetArgOption(const std::string& name) {
    const int index = GetOptionID(name);
    // GetOptionID returns either -1 or the index of a row it reached before the end row, so any
    // index that is not negative is already known to lie inside the table. No second range check
    // is needed.
    return index < 0 ? nullptr : &arg_opt[index];
}

std::string CArgOption::GetOptionName(int index) {
    // Goes through the index overload, so both the end row and any index out of range come back as
    // null and end up as an empty string. For example, GetOptionName(141) gives "sburn" and
    // GetOptionName(142) gives "".
    const _ArgOption* row = GetArgOption(index);
    return row != nullptr && row->name != nullptr ? std::string(row->name) : std::string();
}

// The text depends on the current language in g_language, not on the table alone. The header
// limits these text lookups to the main thread.
std::string CArgOption::GetOptionTitle(const std::string& name) {
    const _ArgOption* row = GetArgOption(name);
    // Example: "t" asks the language table for string 300. An unknown name returns an empty string
    // without calling g_language at all.
    return row != nullptr ? g_language.GetString(row->titleId) : std::string();
}

// Rows 120 ("qprd") and 121 ("cbp") pass comment ID 0 to GetString. Rows 140 ("strack") and 141
// ("sburn") both carry ID 0x3D0, so the two names get the same comment text.
std::string CArgOption::GetOptionComments(const std::string& name) {
    const _ArgOption* row = GetArgOption(name);
    return row != nullptr ? g_language.GetString(row->commentId) : std::string();
}

// An empty result means either that the row has no default or that the name is unknown. Callers
// that must tell these apart should check GetOptionID first.
std::string CArgOption::GetOptionDefVal(const std::string& name) {
    const _ArgOption* row = GetArgOption(name);
    // Example: "standard" gives "Auto" and "pgc" gives "0". "vcodec", whose defVal is nullptr,
    // gives "".
    return row != nullptr && row->defVal != nullptr ? std::string(row->defVal) : std::string();
}

// True when any one bit of the mask is set, not all of them. For example, HasFlag("genre",
// ARG_META | ARG_VIDEO) is true because "genre" has only ARG_META. A mask of 0 and any unknown
// name both give false.
bool CArgOption::HasFlag(const std::string& name, uint32_t mask) {
    const _ArgOption* row = GetArgOption(name);
    return row != nullptr && (row->flags & mask) != 0;
}

// Reports no list size. A caller walks the returned array until it meets a null slot, stopping
// after ARG_LIST_SLOTS entries at most.
const char* const* CArgOption::GetListVal(const std::string& name) {
    const _ArgOption* row = GetArgOption(name);
    // Every row's listVals is set, so null here means the name is unknown. A known row without
    // values returns kNoValues, whose first slot is already null. For example, "t" returns
    // kNoValues and "genre" returns the 126 genre names.
    return row != nullptr ? row->listVals : nullptr;
}

// The scan is linear, checking up to 142 names. It is also the single place every name lookup in
// this file passes through, so any change to how names match starts here.
int CArgOption::GetOptionID(const std::string& name) {
    // Stops at the end row, so a name can never match past the table.
    for (int index = 0; arg_opt[index].name != nullptr; ++index) {
        // std::string compared with const char* checks the exact characters, so "T" does not match
        // "t" and "-t" does not match either. Names are stored without the dash.
        if (name == arg_opt[index].name) {
            // The index of the first matching row, always from 0 to 141, because the loop stops
            // before the end row.
            return index;
        }
    }
    // Returned for an unknown name and for an empty one. Every row's name is non-empty, so ""
    // never matches a row.
    return -1;
}
