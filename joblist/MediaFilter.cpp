/*
 * Builds one list of extensions out of the open dialog's filter text, so that the dialog and the
 * name test always agree. GetSupportedExtensions reads only the filter's first entry, the one with
 * every supported kind. IsSupportedMediaName turns that list into a cached copy on its first call
 * and checks a path's last extension against it, ignoring letter case.
 */
#include "joblist/MediaFilter.h"

#include "base/AsciiCase.h"
#include "joblist/FileNames.h"

#include <algorithm>

namespace {

// clang-format off
const char* const kOpenFilter =
    "Supported Files|*.wav;*.au;*.mp1;*.mp2;*.mp3;*.mp4;*.m4a;*m4v;*.avi;*.mpg;*.mpa;*.dat;*.mpeg;*.mpa;*.mjpg;"
    "*.mjpeg;*.vob;*.ac3;*.yuv;*.mov;*.qt;*.3gp;*.3g2;*.ogg;*.aac;*.wma;*.wmv;*.asf;"
    "*.mkv;*.webm;*.flv;*.ts;*.m2ts;*.mts;*.ogv;*.opus;*.flac;*.m4b;*.3gp2;*.ifo;"
    "*.264;*.h264;*.hevc;*.265;*.m2v;*.eac3;*.dts|"
    "3GPP Files(*.3gp)|*.3gp|"
    "3GPP2 Files(*.3g2;*.3gp2)|*.3g2;*.3gp2|"
    "AVI Files(*.avi)|*.avi|"
    "QuickTime Files(*.mov;*.qt)|*.mov;*.qt|"
    "MP2 Files(*.mp2)|*.mp2|"
    "MP3 Files(*.mp3)|*.mp3|"
    "AAC Files(*.aac)|*.aac|"
    "MPEG-4 Audio Files(*.m4a;*.m4b;*.mp4)|*.m4a;*.m4b;*.mp4|"
    "MPEG-4 Files(*.mp4)|*.mp4|"
    "Raw AC3 Files(*.ac3)|*.ac3|"
    "Raw Sound Streams(*.aac;*.ac3;*.eac3;*.dts)|*.aac;*.ac3;*.eac3;*.dts|"
    "Raw MPEG4 Video Files(*.m4v)|*.m4v|"
    "Raw Video Files(*.yuv)|*.yuv|"
    "Raw Video Streams(*.264;*.h264;*.hevc;*.265;*.m2v)|*.264;*.h264;*.hevc;*.265;*.m2v|"
    "WAV Files(*.wav;*.au)|*.wav;*.au|"
    "Windows Media Files(*.wma;*.wmv;*.asf)|*.wma;*.wmv;*.asf|"
    "MPEG Files(*.mpg;*.mpeg;*.mpa;*.dat;*.vob)|*.mpg;*.mpeg;*.mpa;*.dat;*.vob|"
    "Matroska and WebM Files(*.mkv;*.webm)|*.mkv;*.webm|"
    "Flash Video Files(*.flv)|*.flv|"
    "MPEG Transport Streams(*.ts;*.m2ts;*.mts)|*.ts;*.m2ts;*.mts|"
    "Ogg Files(*.ogg;*.ogv;*.opus)|*.ogg;*.ogv;*.opus|"
    "FLAC Files(*.flac)|*.flac|"
    "DVD Title Sets(*.ifo)|*.ifo|"
    "All Files(*.*)|*.*";
// clang-format on

}  // namespace

const char* GetOpenFilter() { return kOpenFilter; }

std::vector<std::string> GetSupportedExtensions() {
    // The patterns of the first entry, "*.ext" each ("*m4v" lacks its dot), between ";".
    const std::string filter = kOpenFilter;
    // The first "|" ends the entry's title, and the next "|" ends its patterns; for example, a
    // first entry "Supported Files|*.wav;*.au|" gives "*.wav;*.au".
    const size_t begin = filter.find('|') + 1;
    const std::string patterns = filter.substr(begin, filter.find('|', begin) - begin);
    std::vector<std::string> extensions;
    // Using "<=" lets the last pattern, which has no ";" after it, be read; after it, at is one
    // past the end and the loop stops.
    for (size_t at = 0; at <= patterns.size();) {
        size_t end = patterns.find(';', at);
        if (end == std::string::npos) end = patterns.size();
        std::string pattern = patterns.substr(at, end - at);
        // This strips any leading "*" and "." characters, so "*.wav" becomes "wav" and "*m4v"
        // becomes "m4v".
        pattern.erase(0, pattern.find_first_not_of("*."));
        // Empty pieces are skipped, as are patterns listed twice (".mpa" appears twice), so each
        // extension appears once.
        if (!pattern.empty() && std::find(extensions.begin(), extensions.end(), pattern) == extensions.end())
            extensions.push_back(AsciiLower(pattern));
        at = end + 1;
    }
    return extensions;
}

bool IsSupportedMediaName(const std::string& path) {
    if (path.find(".app") != std::string::npos) return false;
    const std::string name = GetFileName(path);
    const size_t dot = name.find_last_of('.');
    // A name with no dot, or one that ends in a dot such as "clip.", has no extension.
    if (dot == std::string::npos || dot + 1 == name.size()) return false;
    // The list is built on the first call and kept for all later calls.
    static const std::vector<std::string> extensions = GetSupportedExtensions();
    const std::string extension = AsciiLower(name.substr(dot + 1));
    return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}
