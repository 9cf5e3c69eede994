#pragma once

#include "profile/DRMItemData.h"
#include "profile/Profile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What the option grid lists and how an edit reaches the profiles, without any window.

/// The grid's categories in the order their rows appear; Hidden options are never listed.
enum class OptionCategory { Hidden = -1, General = 0, Video = 1, Audio = 2, Metadata = 3 };
constexpr int OPTION_CATEGORY_COUNT = 4;

/// First match wins: video (unless expert), audio, time (general), metadata, expert (hidden),
/// then general.
OptionCategory GetOptionCategory(uint32_t catalogueFlags);

/// Title and comment string IDs of a category row.
uint32_t GetCategoryTitleId(OptionCategory category);
uint32_t GetCategoryCommentId(OptionCategory category);

/// The name of a list's custom entry before anything was entered: "Custom (...)" in the current
/// language.
std::string GetCustomEntryName();

/// The custom entry's new name once `text` was entered: its name up to the first "(", then
/// "(text)".
std::string RenameCustomEntry(const std::string& oldName, const std::string& text);

/// One option row of the grid, ready to be appended under its category.
struct _OptionGridRow {
    OptionCategory category = OptionCategory::General;
    std::string title;
    std::unique_ptr<wxDRMItemData> data;
};

/// One track of a job's source as a track row offers it: the text the list shows and the value
/// the row stores ("2"; for subtitles drawn into the picture "2 burn").
struct _TrackChoice {
    std::string text;
    std::string value;
};
using TrackChoiceList = std::vector<_TrackChoice>;

/// The tracks of the source that `profile` converts for a track option ("atrack", "strack"); an
/// empty list when no job owns the profile. Handed to the grid by the job list's owner, since
/// profiles know nothing of files.
using TrackChoiceSource = std::function<TrackChoiceList(const CProfile& profile, const std::string& option)>;

/// Whether `name` is one of the options whose choices are the tracks of each job's source:
/// "atrack" (sound; 0 is "Auto") and "strack" (subtitles; 0 is "None", and the choice also sets
/// "sburn").
bool IsTrackOption(const std::string& name);

/// The value a track row stores for `profile`'s current choice: the track number, followed by
/// " burn" for subtitles drawn into the picture.
std::string TrackRowValue(const CProfile& profile, const std::string& name);

/// The option rows for `profiles` (values from `shown`), in catalogue order: only options every
/// profile has, expert ones left out, each with its editor and value. Read-only options (in any
/// profile) keep their value but get no editor. Track rows offer "Auto" or "None" and the
/// tracks `tracks` tells for `shown`; a choice naming a track the list lacks shows its number.
std::vector<_OptionGridRow> BuildOptionRows(const ProfileList& profiles, const CProfile& shown,
                                            const TrackChoiceSource& tracks = nullptr);

/// Whether writing `value` into option `name` changes the part of the file the job list shows
/// as converted (any start time or duration, "Full" included).
bool IsTrimEdit(const std::string& name, const std::string& value);

/// How a profile's start time and duration fit a file of a known length.
enum class TrimFit {
    Fits,          ///< nothing to do (or the length is unknown)
    StartPastEnd,  ///< the start lies at or beyond the end: nothing would be converted
    DurationCut,   ///< the duration ran past the end and was cut to it
};

/// Checks `profile`'s start time ("ss") and duration ("t") against a file of `length` seconds
/// (0 or less: unknown, nothing is checked). A start at or past the end changes nothing; a
/// duration that runs past the end is rewritten to end at the end.
TrimFit FitTrimToLength(CProfile& profile, double length);
/// What FitTrimToLength would find, changing nothing.
TrimFit CheckTrimAgainstLength(const CProfile& profile, double length);

/// Seconds as the grid writes them: HH:MM:SS, with hundredths when there are any.
std::string TrimTimeText(double seconds);

/// What an edit did.
struct _RowEditResult {
    bool written = false;      ///< false: nothing was changed (category row, no profiles)
    bool trimChanged = false;  ///< the job list must hear of a new trim range
    std::string shown;         ///< the text the value column shows now
};

/// Writes `value` into every profile and stores it in the row; `display` is the text a list row
/// shows for it. A subtitle track row's value sets "strack" to its number and "sburn" to whether
/// it is drawn into the picture.
_RowEditResult ApplyRowEdit(const ProfileList& profiles, wxDRMItemData& row, const std::string& display,
                            const std::string& value);

/// Where dragging the boundary between the grid and the comment box leaves them. Both keep more
/// than twice the drag bar's height; a move that would break that changes nothing (false).
/// On true the drag goes on from the new grid height.
bool ComputeBoundaryDrag(int pointerY, int dragStart, int gridHeight, int commentHeight, int barHeight,
                         int& newGridHeight, int& newCommentHeight);
