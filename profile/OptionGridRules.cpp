/*
 * Turns the option catalogue and a set of profiles into grid rows, and carries a row edit back
 * into every profile. BuildOptionRows walks the catalogue by index until it reaches an empty name,
 * and keeps only the options every profile shares that are not hidden. SetRowEditor then picks
 * each row's editor: a track list, a True/False list, a fixed or editable list, or a text box.
 * ApplyRowEdit writes the edited value through CProfile::ListSetVal and updates the row, splitting
 * a track row's value into a number and a burn flag. The trim helpers compare start time and
 * duration with a known file length, and ComputeBoundaryDrag sizes the grid and the comment box.
 */
#include "profile/OptionGridRules.h"

#include "lang/TextIds.h"
#include "lang/ZemLanguage.h"
#include "profile/ArgOption.h"
#include "vemto/ValueParsing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

OptionCategory GetOptionCategory(uint32_t flags) {
    // Order matters. A video option marked expert falls through and lands in Audio, General or
    // Metadata if one of those flags is also set, otherwise in Hidden.
    if ((flags & ARG_VIDEO) && !(flags & ARG_EXPERT)) return OptionCategory::Video;
    if (flags & ARG_AUDIO) return OptionCategory::Audio;
    // A time option counts as General even when it also carries the metadata or expert flag.
    if (flags & ARG_TIME) return OptionCategory::General;
    if (flags & ARG_META) return OptionCategory::Metadata;
    if (flags & ARG_EXPERT) return OptionCategory::Hidden;
    return OptionCategory::General;
}

uint32_t GetCategoryTitleId(OptionCategory category) {
    switch (category) {
    case OptionCategory::General: return kText_CategoryGeneral;
    case OptionCategory::Video: return kText_CategoryVideo;
    case OptionCategory::Audio: return kText_CategoryAudio;
    case OptionCategory::Metadata: return kText_CategoryMetadata;
    case OptionCategory::Hidden: break;
    }
    // Hidden has no category row, so 0 stands for "no string".
    return 0;
}

uint32_t GetCategoryCommentId(OptionCategory category) {
    switch (category) {
    case OptionCategory::General: return kText_CategoryGeneralComment;
    case OptionCategory::Video: return kText_CategoryVideoComment;
    case OptionCategory::Audio: return kText_CategoryAudioComment;
    case OptionCategory::Metadata: return kText_CategoryMetadataComment;
    case OptionCategory::Hidden: break;
    }
    return 0;
}

std::string GetCustomEntryName() {
    const std::string custom = g_language.GetString(kText_Custom);
    // Falls back to the English word when the language has no string for it.
    return custom.empty() ? "Custom (...)" : custom + " (...)";
}

std::string RenameCustomEntry(const std::string& oldName, const std::string& text) {
    // Everything before the first '(' is kept, so 'Custom (...)' with text '720' becomes 'Custom
    // (720)'. Without a '(' the whole name is kept, so 'Custom' gives 'Custom(720)'.
    return oldName.substr(0, oldName.find('(')) + "(" + text + ")";
}

bool IsTrackOption(const std::string& name) { return name == "atrack" || name == "strack"; }

namespace {

/// "2" and "2 burn" as a track number and whether the subtitles are drawn into the picture; an
/// empty or unreadable number is 0.
std::pair<std::string, bool> SplitTrackValue(const std::string& value) {
    const size_t blank = value.find(' ');
    std::string number = value.substr(0, blank);
    // Only the exact text after the first blank counts: '2 burn' burns, but '2  burn' and '2 Burn'
    // do not.
    const bool burn = blank != std::string::npos && value.substr(blank + 1) == "burn";
    // '-1' and '2a' therefore both read as track 0.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) number = "0";
    // Strips leading zeros but keeps at least one digit: '007' gives '7', and '000' gives '0'.
    number.erase(0, std::min(number.find_first_not_of('0'), number.size() - 1));
    return {number, burn};
}

bool IsOn(const std::string& value) { return value == "True"; }

}  // namespace

std::string TrackRowValue(const CProfile& profile, const std::string& name) {
    std::string number = SplitTrackValue(profile.GetVal(name)).first;
    // The burn suffix is added only for a real subtitle track, and only when 'sburn' is exactly
    // 'True'.
    if (name == "strack" && number != "0" && IsOn(profile.GetVal("sburn"))) number += " burn";
    return number;
}

namespace {

/// Editor and value of a row whose choices are the tracks of the shown profile's source.
void SetTrackRowEditor(const CProfile& shown, const std::string& name, const TrackChoiceSource& tracks,
                       wxDRMItemData& row) {
    auto choices = std::make_unique<wxComboBoxData>();
    // The first choice always has the value '0': 'Auto' for sound, or the language's 'None' for
    // subtitles.
    choices->AppendItemData(name == "atrack" ? "Auto" : g_language.GetString(kText_TrackNone), "0", 0, ITEM_PLAIN);
    // Without a source callback the list offers only that first choice.
    if (tracks)
        for (const _TrackChoice& track : tracks(shown, name))
            choices->AppendItemData(track.text, track.value, 0, ITEM_PLAIN);
    // The row shows the name of the first choice whose value matches. A track the list lacks falls
    // back to showing the stored value itself, such as '3 burn'.
    const std::string value = TrackRowValue(shown, name);
    std::string display = value;
    for (size_t index = 0; index < choices->GetCount(); ++index)
        if (choices->GetItem(index)->GetValue() == value) {
            display = choices->GetItem(index)->GetName();
            break;
        }
    row.SetChoices(std::move(choices));
    row.SetCtrl(wxCTRL_COMBO, value, display);
}

/// Editor and value of one option row.
void SetRowEditor(const ProfileList& profiles, const CProfile& shown, const std::string& name,
                  const TrackChoiceSource& tracks, wxDRMItemData& row) {
    std::string value = shown.GetVal(name);
    // This fallback to the default reaches only the list branch. The bool and text branches
    // re-read the raw value, and track rows compute their own.
    if (value.empty()) value = shown.GetDefVal(name);

    if (IsTrackOption(name)) {
        SetTrackRowEditor(shown, name, tracks, row);
    } else if (CArgOption::HasFlag(name, ARG_BOOL)) {
        auto choices = std::make_unique<wxComboBoxData>();
        choices->AppendItemData("True", "", 0, ITEM_PLAIN);
        choices->AppendItemData("False", "", 0, ITEM_PLAIN);
        value = shown.GetVal(name);
        // Anything other than exactly 'True' or 'False', including 'true', is shown as 'False'.
        if (value != "True" && value != "False") value = "False";
        row.SetChoices(std::move(choices));
        row.SetCtrl(wxCTRL_COMBO, value, value);
    } else if (CArgOption::HasFlag(name, ARG_EDITLIST | ARG_LIST)) {
        std::vector<std::string> listValues;
        CProfile::ListGetListVal(profiles, name, listValues);
        auto choices = std::make_unique<wxComboBoxData>();
        for (const auto& listValue : listValues) {
            // Empty list entries are dropped so they never appear as choices.
            if (!listValue.empty()) choices->AppendItemData(listValue, "", 0, ITEM_PLAIN);
        }
        wxCtrlStyle kind = wxCTRL_COMBO;
        // In an editable list, a stored value is replaced by the first choice that contains it.
        // With the choice '720x576 (PAL)' and the value '720x576', the row holds the full choice
        // text.
        if (CArgOption::HasFlag(name, ARG_EDITLIST)) {
            if (!value.empty()) {
                for (const auto& choiceName : choices->GetNameArray()) {
                    if (choiceName.find(value) != std::string::npos) {
                        value = choiceName;
                        break;
                    }
                }
            }
            // The custom entry is appended after the search, so a stored value never matches it.
            choices->AppendItemData(GetCustomEntryName(), "", 0, ITEM_CUSTOM);
            kind = wxCTRL_EDITCOMBO;
        }
        row.SetChoices(std::move(choices));
        row.SetCtrl(kind, value, value);
    } else {
        value = shown.GetVal(name);
        row.SetCtrl(wxCTRL_TEXT, value, value);
    }
    // With all=false, a single read-only profile is enough to remove the editor; the value already
    // set stays.
    if (CProfile::ListHasFlag(profiles, name, ARG_READONLY, false)) row.SetKind(wxCTRL_NONE);
}

}  // namespace

std::vector<_OptionGridRow> BuildOptionRows(const ProfileList& profiles, const CProfile& shown,
                                            const TrackChoiceSource& tracks) {
    std::vector<_OptionGridRow> rows;
    // The catalogue gives no count here; its end is the first index whose name is empty.
    for (int index = 0;; ++index) {
        const std::string name = CArgOption::GetOptionName(index);
        if (name.empty()) break;
        // An option is listed only when every profile holds it. An empty profile list passes every
        // option, because all_of over no elements is true.
        if (!CProfile::ListHasOption(profiles, name)) continue;
        const OptionCategory category = GetOptionCategory(CArgOption::GetArgOption(index)->flags);
        if (category == OptionCategory::Hidden) continue;

        _OptionGridRow row;
        row.category = category;
        row.title = CArgOption::GetOptionTitle(name);
        // Missing titles and comments fall back to the option name, so no row is left blank.
        if (row.title.empty()) row.title = name;
        std::string comment = CArgOption::GetOptionComments(name);
        if (comment.empty()) comment = name;
        row.data = std::make_unique<wxDRMItemData>(comment, name);
        SetRowEditor(profiles, shown, name, tracks, *row.data);
        rows.push_back(std::move(row));
    }
    return rows;
}

// The value is not looked at: any write to 'ss' or 't' counts.
bool IsTrimEdit(const std::string& name, const std::string&) { return name == "ss" || name == "t"; }

namespace {

/// The start time in seconds as the converter reads it: an unset or unreadable value is the
/// beginning.
double StartSeconds(const CProfile& profile) {
    // A negative time is clamped to 0.
    return std::max(0.0, vemto::TimeSeconds(profile.GetVal("ss")).value_or(0));
}

}  // namespace

TrimFit CheckTrimAgainstLength(const CProfile& profile, double length) {
    if (length <= 0) return TrimFit::Fits;
    const double start = StartSeconds(profile);
    if (start >= length) return TrimFit::StartPastEnd;
    // "Full", "0" and the like run to the end.
    const double duration = vemto::TimeSeconds(profile.GetVal("t")).value_or(0);
    // A hundredth of a second is less than a frame: no cut for that.
    if (duration <= 0 || start + duration <= length + 0.005) return TrimFit::Fits;
    return TrimFit::DurationCut;
}

TrimFit FitTrimToLength(CProfile& profile, double length) {
    const TrimFit fit = CheckTrimAgainstLength(profile, length);
    // The new duration is the length minus the start: length 60 and start 50 write '00:00:10'.
    if (fit == TrimFit::DurationCut) profile.SetVal("t", TrimTimeText(length - StartSeconds(profile)));
    return fit;
}

std::string TrimTimeText(double seconds) {
    // The value is rounded to hundredths first, so 59.999 becomes 6000 hundredths and is written
    // '00:01:00'.
    const long hundredths = std::lround(std::max(0.0, seconds) * 100);
    const long whole = hundredths / 100;
    char text[48];
    // Hours do not wrap at 24, so 90000 seconds gives '25:00:00'.
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    std::string result = text;
    if (hundredths % 100 != 0) {
        std::snprintf(text, sizeof text, ".%02ld", hundredths % 100);
        result += text;
        // One trailing zero is dropped: 1.5 seconds gives '00:00:01.5', while 1.25 gives
        // '00:00:01.25'.
        if (result.back() == '0') result.pop_back();
    }
    return result;
}

_RowEditResult ApplyRowEdit(const ProfileList& profiles, wxDRMItemData& row, const std::string& display,
                            const std::string& value) {
    _RowEditResult result;
    // With no profiles or a category row, nothing is written and every field of the result stays
    // at its default.
    if (profiles.empty() || row.IsCategory()) return result;
    if (IsTrackOption(row.GetOptionName())) {
        // By number, so that jobs whose sources differ get the same track number.
        const auto [number, burn] = SplitTrackValue(value);
        CProfile::ListSetVal(profiles, row.GetOptionName(), number);
        if (row.GetOptionName() == "strack") {
            // Track 0 never burns, whatever the choice says.
            const std::string burnValue = burn && number != "0" ? "True" : "False";
            // 'sburn' is set only in profiles that hold it and whose OnOptionValChanged accepts
            // the value.
            for (CProfile* profile : profiles)
                if (profile->HasOption("sburn") && profile->OnOptionValChanged("sburn", burnValue))
                    profile->SetVal("sburn", burnValue);
        }
        result.written = true;
        // The row keeps the normalised number, plus ' burn' for a burned subtitle track, which is
        // the same form TrackRowValue builds.
        row.SetCtrl(row.GetKind(), number + (burn && number != "0" && row.GetOptionName() == "strack" ? " burn" : ""),
                    display);
        result.shown = row.GetDisplayValue();
        return result;
    }
    CProfile::ListSetVal(profiles, row.GetOptionName(), value);
    result.written = true;
    result.trimChanged = IsTrimEdit(row.GetOptionName(), value);
    // What the row stores depends on its editor. A text box shows the value itself.
    if (row.GetKind() == wxCTRL_TEXT) {
        row.SetCtrl(wxCTRL_TEXT, value, value);
        result.shown = value;
    } else if (row.GetKind() == wxCTRL_COMBO || row.GetKind() == wxCTRL_EDITCOMBO) {
        const wxCtrlStyle kind = row.GetKind();
        row.SetCtrl(kind, value, display);
        // An editable list shows what was typed; a fixed list shows the chosen entry's name.
        result.shown = kind == wxCTRL_EDITCOMBO ? value : display;
    } else {
        // A row without an editor still reports the write, but its stored values stay as they
        // were.
        result.shown = value;
    }
    return result;
}

bool ComputeBoundaryDrag(int pointerY, int dragStart, int gridHeight, int commentHeight, int barHeight,
                         int& newGridHeight, int& newCommentHeight) {
    const int delta = pointerY - dragStart;
    // Example: with bar 5, comment 100 and grid 200, a pointer 40 below the start leaves the
    // comment at 60, above 10, so the grid becomes 240. Reaching exactly twice the bar's height
    // refuses the move.
    if (2 * barHeight >= commentHeight - delta || 2 * barHeight >= gridHeight + delta) return false;
    newGridHeight = gridHeight + delta;
    newCommentHeight = commentHeight - delta;
    return true;
}
