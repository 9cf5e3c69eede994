/*
 * Recognizes DVD information files and prepares, opens and closes a DVD title set for reading
 * through the "ifo" reader. AuthoredIfoParameters reads the title set's mark and one attribute
 * byte directly from the file. ChooseIfoTitle has the DVD library parse the IFO file and then
 * reads the counts the parse leaves in DVDifo_info, so the parse must come first. OpenIfoTitle
 * hands the filled IfoParameters to ifo_read_header on a fresh format context, which CloseIfoTitle
 * later closes and frees.
 */
#include "dvd/IfoInput.h"

#include "kestrel/Kestrel.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>

namespace {

/// Where a title set's IFO file keeps its picture's attributes, and what they say.
constexpr std::streamoff kVideoAttributes = 0x200;
constexpr char kTitleSetMark[] = "DVDVIDEO-VTS";
constexpr char kDvdMark[] = "DVDVIDEO-";

// Wording for error messages: Counted(0, "title") is "no title", Counted(1, "title") is "1 title"
// and Counted(3, "title") is "3 titles".
std::string Counted(int count, const std::string& noun) {
    return count == 0 ? "no " + noun : std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

}  // namespace

// Only a return of exactly 1 from ifo_probe counts as a match.
bool IsIfoPath(const std::string& path) { return ifo_probe(path.c_str()) == 1; }

bool IsDvdInformationFile(const std::string& path) {
    if (!IsIfoPath(path)) return false;
    std::ifstream file(path, std::ios::binary);
    // Sized without the literal's terminating zero, so only the mark's characters are read and
    // compared.
    char mark[sizeof kDvdMark - 1] = {};
    return file.read(mark, sizeof mark) && std::memcmp(mark, kDvdMark, sizeof mark) == 0;
}

bool AuthoredIfoParameters(const std::string& path, IfoParameters& parameters, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    char mark[sizeof kTitleSetMark - 1] = {};
    unsigned char attributes = 0;
    // Any failing step ends here: a short read, a wrong mark, a failed seek, or a failed read of
    // the attribute byte.
    if (!file.read(mark, sizeof mark) || std::memcmp(mark, kTitleSetMark, sizeof mark) != 0 ||
        !file.seekg(kVideoAttributes) || !file.read(reinterpret_cast<char*>(&attributes), 1)) {
        // The stream is still good only when every read succeeded and the mark differed, so that
        // case is named as the wrong file. A file shorter than the mark or the attribute offset
        // leaves the stream failed and is reported as unreadable.
        error = file ? "not the IFO file of a DVD title set (VTS_nn_0.IFO): " + path
                     : "cannot read the DVD title set file " + path;
        return false;
    }
    // Starts from default values, so nothing from an earlier use of `parameters` remains.
    parameters = IfoParameters();
    parameters.ifo_angle = 1;
    parameters.ifo_subtitle = -1;
    parameters.ifo_downsampling = 4;
    // Bits 5 and 4 of the first attribute byte: 0 NTSC, 1 PAL.
    const bool pal = ((attributes >> 4) & 3) == 1;
    parameters.ifo_out_frame_rate = pal ? 2 : 3;
    return true;
}

bool ChooseIfoTitle(const std::string& path, int chain, int angle, int track, IfoParameters& parameters,
                    std::string& error) {
    const std::string ifo = IfoFilesOf(path).ifo;
    // An empty name from IfoFilesOf is reported as no IFO file; DVDMPEG2GetError is consulted only
    // when the parse itself failed.
    if (ifo.empty() || !DVDDeCSSParseIFO(ifo.c_str(), 1)) {
        error = "cannot read the DVD title set: " + std::string(ifo.empty() ? "no IFO file" : DVDMPEG2GetError());
        return false;
    }
    const DVDIfoInfo& info = DVDifo_info;
    // A chain of 0 or less asks for the first chain, so chain 0 becomes 1.
    const int chosenChain = std::max(chain, 1);
    if (chosenChain > info.chain_count) {
        error = "the DVD title set has " + Counted(info.chain_count, "title") + "; title " + std::to_string(chain) +
                " was asked for";
        return false;
    }
    // Without a per-chain angle table, every chain counts as having one angle.
    const int angles = info.chain_angles ? info.chain_angles[chosenChain - 1] : 1;
    // An angle of 0 always passes here and keeps the first angle.
    if (angle > angles) {
        error = "title " + std::to_string(chosenChain) + " of the DVD title set has " + Counted(angles, "camera angle") +
                "; angle " + std::to_string(angle) + " was asked for";
        return false;
    }
    if (track > info.audio_count) {
        error = "the input has " + Counted(info.audio_count, "sound track") + "; track " + std::to_string(track) +
                " was asked for";
        return false;
    }
    // Chain and track are stored counting from 0 and the angle from 1. For example, chain 3, angle
    // 0 and track 2 give ifo_pgc 2, ifo_angle 1 and ifo_track 1.
    parameters.ifo_pgc = chosenChain - 1;
    parameters.ifo_angle = std::max(angle, 1);
    parameters.ifo_track = std::max(track, 1) - 1;
    return true;
}

bool OpenIfoTitle(const std::string& path, const IfoParameters& parameters, AVFormatContext** context,
                  std::string& error) {
    *context = avformat_alloc_context();
    // The url is the path the reader opens. avformat_free_context accepts null, so one cleanup
    // serves both failures and leaves *context null.
    if (!*context || !((*context)->url = av_strdup(path.c_str()))) {
        avformat_free_context(*context);
        *context = nullptr;
        error = "out of memory";
        return false;
    }
    if (ifo_read_header(*context, &parameters) != 0) {
        error = IfoLastError();
        // Falls back to a generic message when the reader left no error text.
        if (error.empty()) error = "cannot open the DVD title " + path;
        avformat_free_context(*context);
        *context = nullptr;
        return false;
    }
    return true;
}

void CloseIfoTitle(AVFormatContext** context) {
    if (!context || !*context) return;
    // The reader is closed while its context still exists; then the context is freed and the
    // caller's pointer is cleared, so a second call does nothing.
    ifo_read_close(*context);
    avformat_free_context(*context);
    *context = nullptr;
}
