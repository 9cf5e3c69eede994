#pragma once

#include "columntree/ColumnTreeCtrl.h"
#include "profile/DRMItemData.h"
#include "profile/OptionGridRules.h"
#include "profile/Profile.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class wxChoice;
class wxTextCtrl;
class wxKeyEvent;

/// The option grid: one row per converter option of the profiles it shows, under four category
/// rows, the value in the second column. Selecting a row opens an editor over its value cell;
/// what the user types or picks is written at once into every shown profile.
class CDRMListCtrl : public CColumnTreeCtrl {
public:
    static constexpr int ID_GRID = 1066;
    static constexpr int ID_TEXT_EDITOR = 1068;
    static constexpr int ID_CHOICE_EDITOR = 1069;

    CDRMListCtrl(wxWindow* parent, wxWindowID id, long style);

    /// Shows one profile (null: none).
    void SetDummyProfile(CProfile* profile);
    /// Shows the profiles of `list` (up to the first null), values from the first; an empty list
    /// falls back to the profile shown last. Without any shown profile the rows stay as they are.
    void RefreshProfileList(const ProfileList& list);
    /// Rebuilds every row; ends any edit.
    void Populate();

    /// Opens the row's editor (none for category and read-only rows, or while locked).
    void OnBeginEdit(const CColumnTreeItem& row);
    /// Writes a value into every shown profile and the row.
    void OnRenameAccept(const CColumnTreeItem& row, const std::string& display, const std::string& value);
    void SetEditDefault(const CColumnTreeItem& row, const std::string& value);
    void SetComboxDefault(const CColumnTreeItem& row, const std::string& value, const std::string& display);

    /// Keeps what was edited and closes the editor (Enter).
    void CommitEdit();
    /// Puts back every shown profile's value from before the editor opened, and closes it
    /// (Escape).
    void CancelEdit();

    /// The user is typing a value: the text editor has the keyboard and was typed into.
    bool IsTyping() const;
    /// While set (conversions run), no editor opens and the grid looks disabled.
    void SetEditLock(bool locked);
    bool IsEditLocked() const { return m_editLock; }

    /// Where the trim event goes when a start time or duration is edited.
    void SetTrimListener(wxEvtHandler* listener) { m_trimListener = listener; }
    /// Tells the length in seconds of the file a shown profile converts (0: unknown, as for a
    /// profile no job owns); start times and durations are held within it.
    void SetSourceLength(std::function<double(const CProfile&)> length) { m_sourceLength = std::move(length); }

    /// Tells the tracks of the file a shown profile converts, for the track rows' choices.
    void SetSourceTracks(TrackChoiceSource tracks) { m_sourceTracks = std::move(tracks); }

    const ProfileList& GetProfiles() const { return m_profiles; }
    CColumnTreeItem GetEditingItem() const { return m_editing; }
    /// The row of an option, or no item.
    CColumnTreeItem FindOptionRow(const std::string& optionName) const;
    wxTextCtrl* GetTextEditor() const { return m_textEditor; }
    wxChoice* GetChoiceEditor() const { return m_choiceEditor; }

    /// Shows a refusal instead of the message box (tests set it).
    static std::function<void(const wxString& text, const wxString& caption)> s_showMessage;

    /// Expand buttons and colours from the skin now in use.
    void ReloadSkin();

private:
    wxDRMItemData* RowData(const CColumnTreeItem& row) const;
    void HideEditors();
    /// Ends a typed edit: a value the converter would not read is refused with a message and
    /// the value before the edit comes back. False when it was refused.
    bool FinishTypedEdit();
    /// Says that `value` cannot be used for `option` and what the option takes.
    void ShowRefusal(const std::string& option, const std::string& value);
    /// Holds a typed start time or duration within the shown jobs' files: a start at or past
    /// the end is refused (false), a duration past the end is cut to it; each says so.
    bool FitTypedTrim(const wxDRMItemData& data);
    void ShowMessage(const std::string& text);
    void PostTrimChanged();
    void PlaceEditor();
    void OnSize(wxSizeEvent& event);
    void FitColumns();
    void OnChildTextEnter(wxCommandEvent& event);
    void OnChildComboxChange(wxCommandEvent& event);
    void OnEditorKey(wxKeyEvent& event);
    /// Moves the selection one row up or down and reports it as the user's doing.
    void MoveSelection(int step);
    void LoadButtonImages();
    /// Rows, header, group rows and the locked look from the current skin.
    void LoadSkinColours();

    CColumnTreeItem m_categories[4];
    ProfileList m_profiles;
    CProfile* m_shown = nullptr;
    CColumnTreeItem m_editing;
    /// Each shown profile's value of the edited option from when its editor opened.
    std::vector<std::pair<CProfile*, std::string>> m_valuesBeforeEdit;
    /// Likewise "sburn", which the subtitle row sets along with its own option.
    std::vector<std::pair<CProfile*, std::string>> m_burnBeforeEdit;
    std::string m_editValueBefore;
    std::string m_displayValueBefore;
    bool m_editChanged = false;
    wxTextCtrl* m_textEditor = nullptr;
    wxChoice* m_choiceEditor = nullptr;
    bool m_editLock = false;
    wxColour m_groupColour{240, 245, 246};
    wxColour m_lockedColour;
    wxEvtHandler* m_trimListener = nullptr;
    std::function<double(const CProfile&)> m_sourceLength;
    TrackChoiceSource m_sourceTracks;
};
