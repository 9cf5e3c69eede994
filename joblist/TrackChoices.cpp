/*
 * Builds the track lists the option grid offers for the sound and subtitle options, and keeps a
 * profile's saved track choices within a probed source's tracks. TrackChoicesOf numbers tracks
 * within their kind, naming them with LanguageName and ChannelWords. FitTrackChoices resets values
 * that NamesTrackWithin rejects. It counts subtitles with SubtitleCount, which skips plain data
 * streams just as TrackChoicesOf does, so both number the tracks alike.
 */
#include "joblist/TrackChoices.h"

#include "base/AsciiCase.h"
#include "lang/TextIds.h"
#include "profile/Profile.h"

#include <algorithm>
#include <cstdlib>

namespace {

/// The channel count in words, as the file information shows it.
std::string ChannelWords(int channels, const ZemLanguage& language) {
    switch (channels) {
    case 1: return language.GetString(kText_InfoMono);
    case 2: return language.GetString(kText_InfoStereo);
    // Six channels are named as 5.1 surround; any other count not listed reads as a number and a
    // word.
    case 6: return language.GetString(kText_InfoSurround51);
    default: return std::to_string(channels) + " " + language.GetString(kText_InfoChannelsWord);
    }
}

int SubtitleCount(const _ZemFileInfo& info) {
    // Counts only subtitle streams, because subtitle tracks are numbered among themselves.
    int count = 0;
    for (size_t index = 0; index < info.data_streams.GetCount(); ++index)
        if (info.data_streams[index].kind != _DataStreamInfo::Data) ++count;
    return count;
}

/// Whether a track option's value names a track within the first `count`: 0 or empty (none
/// named) always does; a value the converter would not read as a number never does.
bool NamesTrackWithin(const std::string& value, size_t count) {
    if (value.empty()) return true;
    // At most four characters and digits only, so atoi never sees a sign, a space or a value
    // beyond int.
    if (value.size() > 4 || value.find_first_not_of("0123456789") != std::string::npos) return false;
    // "0" always passes; "3" fails when the source has 2 tracks.
    return static_cast<size_t>(std::atoi(value.c_str())) <= count;
}

}  // namespace

std::string LanguageName(const std::string& code, const ZemLanguage& language) {
    if (code.empty()) return language.GetString(kText_LanguageUnknown);
    // "pt-BR" and "en_US" are named by their language.
    const std::string wanted = AsciiLower(code.substr(0, code.find_first_of("-_")));
    // The table: "eng en=English|ger deu de=German|...", every code a language is tagged with.
    const std::string table = language.GetString(kText_LanguageNames);
    // Walks entries split at "|", each "codes=name". The codes are padded with spaces, so "de"
    // matches " ger deu de " as a whole code and not as the start of "deu".
    for (size_t at = 0; at < table.size();) {
        size_t end = table.find('|', at);
        if (end == std::string::npos) end = table.size();
        const std::string entry = table.substr(at, end - at);
        const size_t equals = entry.find('=');
        if (equals != std::string::npos) {
            const std::string codes = " " + AsciiLower(entry.substr(0, equals)) + " ";
            // An empty wanted code, as from "-BR", never matches, so the tag itself is returned.
            if (!wanted.empty() && codes.find(" " + wanted + " ") != std::string::npos) return entry.substr(equals + 1);
        }
        at = end + 1;
    }
    return code;
}

bool HoldsTextSubtitles(const std::string& format) {
    static const char* const kFormats[] = {"mp4", "mov", "ipod", "3gp", "3g2", "matroska", "mkv", "webm"};
    const std::string lower = AsciiLower(format);
    // Only an exact, case-blind match of the whole format name counts.
    return std::any_of(std::begin(kFormats), std::end(kFormats), [&](const char* name) { return lower == name; });
}

TrackChoiceList TrackChoicesOf(const _ZemFileInfo& info, const std::string& option, const std::string& format,
                               const ZemLanguage& language) {
    TrackChoiceList choices;
    if (option == "atrack") {
        for (size_t index = 0; index < info.audio_streams.GetCount(); ++index) {
            const _AudioStreamInfo& audio = info.audio_streams[index];
            const std::string number = std::to_string(index + 1);
            std::string text = number + ": " + LanguageName(audio.language, language) + ", " +
                               ChannelWords(audio.channels, language) + ", " + audio.codec;
            // The default flag's words follow the codec, as in "2: German, Stereo, ac3 (default)".
            if (audio.is_default) text += " " + language.GetString(kText_TrackDefault);
            choices.push_back({text, number});
        }
    } else if (option == "strack") {
        // Burned-in entries are gathered apart so that every kept-as-track entry comes before all
        // of them.
        TrackChoiceList burned;
        // Counts subtitle streams only, skipping Data, in step with SubtitleCount.
        int number = 0;
        for (size_t index = 0; index < info.data_streams.GetCount(); ++index) {
            const _DataStreamInfo& data = info.data_streams[index];
            if (data.kind == _DataStreamInfo::Data) continue;
            const std::string text = std::to_string(++number) + ": " + LanguageName(data.language, language);
            // For a text track and image track in "mkv" this yields "1: <lang>, <codec>" (value
            // "1"), then "1 … (burned in)" ("1 burn") and "2 … (burned in)" ("2 burn"). Image
            // tracks, and text in other formats, are only offered burned in.
            if (data.kind == _DataStreamInfo::TextSubtitle && HoldsTextSubtitles(format))
                choices.push_back({text + ", " + data.codec, std::to_string(number)});
            burned.push_back({text + " " + language.GetString(kText_TrackBurnedIn), std::to_string(number) + " burn"});
        }
        choices.insert(choices.end(), burned.begin(), burned.end());
    }
    // Any option other than "atrack" or "strack" gets an empty list.
    return choices;
}

std::vector<std::string> FitTrackChoices(CProfile& profile, const _ZemFileInfo& info) {
    std::vector<std::string> dropped;
    if (const std::string sound = profile.GetVal("atrack"); !NamesTrackWithin(sound, info.audio_streams.GetCount())) {
        // A rejected value goes back to "0", and the old value is reported.
        profile.SetVal("atrack", "0");
        dropped.push_back(sound);
    }
    if (const std::string subtitles = profile.GetVal("strack");
        !NamesTrackWithin(subtitles, static_cast<size_t>(SubtitleCount(info)))) {
        profile.SetVal("strack", "0");
        // Burning is switched off as well, where the profile has that option, so it cannot draw
        // from a track that is no longer chosen.
        if (profile.HasOption("sburn")) profile.SetVal("sburn", "False");
        dropped.push_back(subtitles);
    }
    return dropped;
}
