#pragma once

#include "joblist/ZemFileInfo.h"
#include "lang/ZemLanguage.h"
#include "profile/OptionGridRules.h"

#include <string>
#include <vector>

class CProfile;

/// The name of the language a track is tagged with ("eng", "de", "pt-BR") in the words of
/// `language`; the tag itself when the table of names lacks it, and "unknown" in those words for
/// an untagged track.
std::string LanguageName(const std::string& code, const ZemLanguage& language = g_language);

/// Whether the converter keeps subtitles as a text track in output format `format` (the MP4
/// family, QuickTime, Matroska, WebM); in every other format it draws them into the picture.
bool HoldsTextSubtitles(const std::string& format);

/// The tracks of a source the option grid offers for track option `option` ("atrack" or
/// "strack") of a profile writing `format`, numbered from 1 within their kind as the converter
/// counts them (subtitle tracks among subtitle tracks only):
/// - sound: "2: German, Stereo, ac3 (default)", value "2";
/// - subtitles: first every text track kept as a track, "1: French, subrip", value "1", where
///   the format holds text; then every track drawn into the picture, "1: French (burned in)",
///   value "1 burn".
TrackChoiceList TrackChoicesOf(const _ZemFileInfo& info, const std::string& option, const std::string& format,
                               const ZemLanguage& language = g_language);

/// A track choice of `profile` that names a track `info` does not have (the source changed since
/// the job was saved), or that the converter would not read as a number, goes back to 0, the
/// converter's own choice or none. Returns the values that went back, sound track first.
std::vector<std::string> FitTrackChoices(CProfile& profile, const _ZemFileInfo& info);
