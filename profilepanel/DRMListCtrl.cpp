/*
 * Shows converter options as rows under category rows, with each value in column 1, and writes
 * edits into every profile in m_profiles. SetDummyProfile and RefreshProfileList choose the
 * profiles, and Populate rebuilds the rows from BuildOptionRows using the shown profile's values.
 * OnBeginEdit places a text or choice editor over the value cell and first records each profile's
 * value, so CancelEdit can restore it. Every keystroke or choice then goes through OnRenameAccept
 * and ApplyRowEdit at once. FinishTypedEdit checks the typed value when the edit ends, and changes
 * to "ss" or "t" post the trim event to the listener.
 */
#include "profilepanel/DRMListCtrl.h"

#include "columntree/ColumnTreeSkin.h"
#include "joblist/TrimStateEvent.h"
#include "lang/TextIds.h"
#include "lang/ZemLanguage.h"
#include "profile/OptionGridRules.h"
#include "profile/OptionValueCheck.h"
#include "profilepanel/InputDialog.h"
#include "settings/AppPref.h"
#include "skin/PictureFile.h"
#include "skin/SkinColour.h"
#include "skin/SkinInfo.h"
#include "skin/SkinMgr.h"
#include "text/WxText.h"

#include <wx/choice.h>
#include <wx/imaglist.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include <algorithm>

// Empty by default; ShowMessage and ShowRefusal then fall back to a message box.
std::function<void(const wxString&, const wxString&)> CDRMListCtrl::s_showMessage;

CDRMListCtrl::CDRMListCtrl(wxWindow* parent, wxWindowID id, long style)
    : CColumnTreeCtrl(parent, id, wxDefaultPosition, wxDefaultSize, style) {
    // Both editors are made once, hidden, and moved over whichever row is edited.
    m_textEditor = new wxTextCtrl(GetItemWindow(), ID_TEXT_EDITOR, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                  wxTE_PROCESS_ENTER | wxBORDER_SIMPLE);
    m_choiceEditor = new wxChoice(GetItemWindow(), ID_CHOICE_EDITOR);
    m_textEditor->Hide();
    m_choiceEditor->Hide();
    LoadButtonImages();
    LoadSkinColours();

    // Each keystroke goes to OnChildTextEnter, which writes the text into the profiles straight
    // away.
    m_textEditor->Bind(wxEVT_TEXT, &CDRMListCtrl::OnChildTextEnter, this);
    m_textEditor->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { CommitEdit(); });
    m_choiceEditor->Bind(wxEVT_CHOICE, &CDRMListCtrl::OnChildComboxChange, this);
    // The char hook sees Escape, Enter and the arrow keys before the editor handles them.
    m_textEditor->Bind(wxEVT_CHAR_HOOK, &CDRMListCtrl::OnEditorKey, this);
    m_choiceEditor->Bind(wxEVT_CHAR_HOOK, &CDRMListCtrl::OnEditorKey, this);
    Bind(wxEVT_SIZE, &CDRMListCtrl::OnSize, this);
}

void CDRMListCtrl::ReloadSkin() {
    LoadButtonImages();
    LoadSkinColours();
    Refresh();
}

void CDRMListCtrl::LoadButtonImages() {
    const std::string folder = g_skinMgr.GetSkinPath();
    // Sharp copies on a scaled display; a picture of another size is drawn at 9 x 9.
    auto load = [this, &folder](const char* name) {
        const wxBitmap bitmap = LoadSkinBitmap(folder + name, wxBITMAP_TYPE_PNG, GetContentScaleFactor());
        // A failed load or a 9 x 9 picture is returned unchanged; any other size is rescaled to 9
        // x 9.
        if (!bitmap.IsOk() || bitmap.GetLogicalSize() == wxSize(9, 9)) return bitmap;
        return wxBitmap(bitmap.ConvertToImage().Rescale(9, 9));
    };
    const wxBitmap plus = load("/plus.png");
    const wxBitmap minus = load("/minus.png");
    // If either picture is missing, no new image list is assigned.
    if (!plus.IsOk() || !minus.IsOk()) return;
    auto* images = new wxImageList(9, 9, true, 4);
    // Plus fills indices 0 and 1, and minus fills 2 and 3.
    images->Add(plus);
    images->Add(plus);
    images->Add(minus);
    images->Add(minus);
    AssignButtonsImageList(images);
}

void CDRMListCtrl::LoadSkinColours() {
    // The grid sits in the profile panel and takes its colours from that panel's section.
    const CSkinInfo skin(g_skinMgr.GetSkinPath());
    SetColours(ColumnTreeColoursFromSkin(skin, "SideBar"));
    m_groupColour = SkinColour(skin, "GroupBackground", "SideBar", wxColour(240, 245, 246));
    m_lockedColour = SkinColour(skin, "LockedBackground", "SideBar", wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    // Category rows that still exist are recoloured, so a skin change shows without rebuilding;
    // slots cleared by Populate are skipped.
    for (const CColumnTreeItem& category : m_categories)
        if (category.IsOk()) SetItemBackgroundColour(category, m_groupColour);
    // While locked, the grid keeps the locked colour.
    GetItemWindow()->SetBackgroundColour(m_editLock ? m_lockedColour : GetRowsBackground());
    GetItemWindow()->Refresh();
}

wxDRMItemData* CDRMListCtrl::RowData(const CColumnTreeItem& row) const {
    // Items with no data, or with data of another type, give null.
    return row.IsOk() ? dynamic_cast<wxDRMItemData*>(GetItemData(row)) : nullptr;
}

void CDRMListCtrl::SetDummyProfile(CProfile* profile) {
    m_shown = profile;
    m_profiles.clear();
    if (profile) m_profiles.push_back(profile);
    // A null profile empties the list but leaves the rows as they were.
    if (m_shown) Populate();
}

void CDRMListCtrl::RefreshProfileList(const ProfileList& list) {
    // Any typed edit is checked against the old profiles before they are replaced.
    FinishTypedEdit();
    if (!list.empty()) {
        m_profiles.clear();
        for (CProfile* profile : list) {
            // A null entry ends the list; entries after it are ignored.
            if (!profile) break;
            m_profiles.push_back(profile);
        }
        // The first profile supplies the values shown.
        m_shown = m_profiles.empty() ? nullptr : m_profiles.front();
    } else {
        m_profiles.clear();
        // An empty list keeps the last shown profile as the only target.
        if (m_shown) m_profiles.push_back(m_shown);
    }
    if (m_shown) Populate();
}

void CDRMListCtrl::Populate() {
    HideEditors();
    // The rows are about to be deleted, so any open editor and the edited item are dropped.
    m_editing = CColumnTreeItem();
    CColumnTreeItem root = GetRootItem();
    if (!root.IsOk()) root = AddRoot("");
    DeleteChildren(root);

    for (int index = 0; index < OPTION_CATEGORY_COUNT; ++index) {
        const auto category = static_cast<OptionCategory>(index);
        // Category rows get wxCTRL_NONE, so OnBeginEdit opens no editor on them and OnRenameAccept
        // refuses them.
        auto* data = new wxDRMItemData(g_language.GetString(GetCategoryCommentId(category)), "");
        data->SetCtrl(wxCTRL_NONE, "", "");
        m_categories[index] = AppendItem(root, g_language.GetString(GetCategoryTitleId(category)), data);
        SetItemBackgroundColour(m_categories[index], m_groupColour);
    }
    if (m_shown) {
        for (auto& row : BuildOptionRows(m_profiles, *m_shown, m_sourceTracks)) {
            // A fixed list shows its choice's text (a track's name, where the value is its number).
            const std::string shown =
                row.data->GetKind() == wxCTRL_COMBO ? row.data->GetDisplayValue() : row.data->GetEditValue();
            const CColumnTreeItem item =
                AppendItem(m_categories[static_cast<int>(row.category)], row.title, row.data.release());
            SetItemText(item, 1, shown);
        }
    }
    for (auto& category : m_categories) {
        if (GetChildrenCount(category) == 0) {
            // Empty categories are removed and their slots reset, so later loops over m_categories
            // skip them.
            Delete(category);
            category = CColumnTreeItem();
        }
    }
    ExpandAll();
}

void CDRMListCtrl::HideEditors() {
    m_textEditor->Hide();
    m_choiceEditor->Hide();
}

void CDRMListCtrl::OnBeginEdit(const CColumnTreeItem& row) {
    FinishTypedEdit();
    if (!row.IsOk()) return;
    m_editing = row;
    m_editChanged = false;
    m_valuesBeforeEdit.clear();
    m_burnBeforeEdit.clear();
    HideEditors();
    wxDRMItemData* data = RowData(row);
    // Without data, or while locked, m_editing is still set but no editor opens; m_editChanged
    // stays false, so CancelEdit restores nothing.
    if (!data || m_editLock) return;
    m_editValueBefore = data->GetEditValue();
    m_displayValueBefore = data->GetDisplayValue();
    for (CProfile* profile : m_profiles) {
        // These values are what CancelEdit puts back. For "strack", "sburn" is recorded too,
        // because that row sets it as well.
        m_valuesBeforeEdit.emplace_back(profile, profile->GetVal(data->GetOptionName()));
        if (data->GetOptionName() == "strack") m_burnBeforeEdit.emplace_back(profile, profile->GetVal("sburn"));
    }

    if (data->GetKind() == wxCTRL_TEXT) {
        // ChangeValue sends no text event: opening an editor changes no profile, only typing does.
        m_textEditor->ChangeValue(ToWx(data->GetEditValue()));
        m_textEditor->SetInsertionPointEnd();
        PlaceEditor();
        LabelEditor(m_textEditor, row);
        m_textEditor->Show();
        m_textEditor->SetFocus();
    } else if ((data->GetKind() == wxCTRL_COMBO || data->GetKind() == wxCTRL_EDITCOMBO) && data->GetChoices() &&
               data->GetChoices()->GetCount() > 0) {
        m_choiceEditor->Clear();
        for (const auto& name : data->GetChoices()->GetNameArray()) m_choiceEditor->Append(ToWx(name));
        // A shown value that is not among the choices leaves nothing selected.
        if (!m_choiceEditor->SetStringSelection(ToWx(data->GetDisplayValue())))
            m_choiceEditor->SetSelection(wxNOT_FOUND);
        PlaceEditor();
        LabelEditor(m_choiceEditor, row);
        m_choiceEditor->Show();
        m_choiceEditor->SetFocus();
    }
}

void CDRMListCtrl::PlaceEditor() {
    wxRect cell;
    if (!m_editing.IsOk() || !GetCellRect(m_editing, 1, cell)) return;
    // The text box covers the cell and is 5 px taller.
    m_textEditor->SetSize(cell.x, cell.y, cell.width, cell.height + 5);
    // The choice editor starts 30% of the cell width to the left and is 1.3 times as wide, so it
    // ends at the cell's right edge. Example: a cell at x 200 with width 100 gives x 170, width
    // 130, ending at 300.
    const int x = static_cast<int>(cell.x - 0.3 * cell.width);
    const int width = static_cast<int>(1.3 * cell.width);
    m_choiceEditor->SetSize(x, cell.y, width, wxDefaultCoord);
}

void CDRMListCtrl::OnSize(wxSizeEvent& event) {
    event.Skip();
    // After the tree has laid out its own windows.
    CallAfter([this] {
        FitColumns();
        if (m_textEditor->IsShown() || m_choiceEditor->IsShown()) PlaceEditor();
        Refresh();
    });
}

void CDRMListCtrl::FitColumns() {
    if (GetColumnCount() < 2) return;
    // The columns keep their starting widths at least and share whatever the grid has beyond
    // them, so that no empty third area is left at the right and long titles show in full.
    const int width = GetItemWindow()->GetClientSize().x;
    // The name column gets 55% of the width with a minimum of 110, and the value column gets the
    // rest with a minimum of 90. Width 400 gives 220 and 180; width 150 gives 110 and 90.
    const int nameWidth = std::max(110, width * 11 / 20);
    SetColumnWidth(0, nameWidth);
    SetColumnWidth(1, std::max(90, width - nameWidth));
}

void CDRMListCtrl::OnChildTextEnter(wxCommandEvent& event) {
    // Text events with no edited row, such as those from ChangeValue, write nothing.
    if (!m_editing.IsOk()) return;
    const std::string text = FromWx(event.GetString());
    // Typed text is both what is shown and what is stored.
    OnRenameAccept(m_editing, text, text);
}

void CDRMListCtrl::OnChildComboxChange(wxCommandEvent& event) {
    wxDRMItemData* data = RowData(m_editing);
    if (!data || !data->GetChoices()) return;
    const int index = event.GetSelection();
    wxEditComboBoxItemData* choice =
        data->GetChoices()->GetItem(index < 0 ? data->GetChoices()->GetCount() : static_cast<size_t>(index));
    if (!choice) return;
    std::string display = choice->GetName();
    // A choice with a value of its own (a track's number) stores that rather than its text.
    std::string value = choice->GetKind() == ITEM_PLAIN && !choice->GetValue().empty() ? choice->GetValue() : display;
    // A custom entry in an editable list asks for a value in a dialog prefilled with the entry's
    // current value. Cancelling, leaving it empty or entering a value IsValidOptionValue rejects
    // writes nothing.
    if (data->GetKind() == wxCTRL_EDITCOMBO && choice->GetKind() == ITEM_CUSTOM) {
        m_choiceEditor->Hide();
        wxInputDialog dialog(this, GetItemText(m_editing, 0), choice->GetValue(), data->GetComment());
        if (dialog.ShowModal() != wxInputDialog::ID_OK_BUTTON || dialog.GetValue().empty()) return;
        if (!IsValidOptionValue(data->GetOptionName(), dialog.GetValue())) {
            ShowRefusal(data->GetOptionName(), dialog.GetValue());
            return;
        }
        value = dialog.GetValue();
        m_choiceEditor->Show();
        // On success the entry is renamed to show the value, the editor's list is rebuilt, and the
        // renamed entry is selected.
        choice->SetName(RenameCustomEntry(choice->GetName(), value));
        choice->SetValue(value);
        display = choice->GetName();
        data->SetCtrl(data->GetKind(), data->GetEditValue(), display);
        m_choiceEditor->Clear();
        for (const auto& name : data->GetChoices()->GetNameArray()) m_choiceEditor->Append(ToWx(name));
        m_choiceEditor->SetStringSelection(ToWx(display));
    }
    OnRenameAccept(m_editing, display, value);
}

void CDRMListCtrl::OnRenameAccept(const CColumnTreeItem& row, const std::string& display, const std::string& value) {
    wxDRMItemData* data = RowData(row);
    // Category rows, rows without data, and an empty profile list are not written.
    if (!data || m_profiles.empty() || data->IsCategory()) return;
    const _RowEditResult result = ApplyRowEdit(m_profiles, *data, display, value);
    if (!result.written) return;
    // Only the open editor's row marks the edit as changed, which is what FinishTypedEdit and
    // CancelEdit look at.
    if (row == m_editing) m_editChanged = true;
    SetItemText(row, 1, result.shown);
    if (result.trimChanged && m_trimListener) {
        wxCommandEvent trim(wxEVT_TRIM_STATE_CHANGED, 0);
        // wxPostEvent queues the event, so the listener handles it after this call returns.
        wxPostEvent(m_trimListener, trim);
    }
}

void CDRMListCtrl::SetEditDefault(const CColumnTreeItem& row, const std::string& value) {
    wxDRMItemData* data = RowData(row);
    if (!data) return;
    // Only the row changes here; no profile is written.
    data->SetCtrl(data->GetKind(), value, value);
    SetItemText(row, 1, value);
}

void CDRMListCtrl::SetComboxDefault(const CColumnTreeItem& row, const std::string& value, const std::string& display) {
    wxDRMItemData* data = RowData(row);
    if (!data) return;
    data->SetCtrl(data->GetKind(), value, display);
    // Editable lists show the stored value, and fixed lists show the choice's text.
    SetItemText(row, 1, data->GetKind() == wxCTRL_EDITCOMBO ? value : data->GetDisplayValue());
}

void CDRMListCtrl::CommitEdit() {
    // On refusal, CancelEdit has already hidden the editors and moved the focus.
    if (!FinishTypedEdit()) return;
    HideEditors();
    GetItemWindow()->SetFocus();
}

bool CDRMListCtrl::FinishTypedEdit() {
    // With nothing typed, or no text editor open, there is nothing to check.
    if (!m_editing.IsOk() || !m_editChanged || !m_textEditor->IsShown()) return true;
    wxDRMItemData* data = RowData(m_editing);
    const std::string typed = FromWx(m_textEditor->GetValue());
    if (!data) return true;
    // A value IsValidOptionValue accepts still has to pass the trim check.
    if (IsValidOptionValue(data->GetOptionName(), typed)) return FitTypedTrim(*data);
    // The profiles took each keystroke; they get the value they had before the edit back.
    const std::string option = data->GetOptionName();
    CancelEdit();
    ShowRefusal(option, typed);
    return false;
}

bool CDRMListCtrl::FitTypedTrim(const wxDRMItemData& data) {
    const std::string option = data.GetOptionName();
    // Only start time and duration are checked, and only when a length callback is set.
    if ((option != "ss" && option != "t") || !m_sourceLength) return true;
    // The shortest file whose end the start reaches, and the first duration that was cut.
    double pastEnd = 0;
    for (CProfile* profile : m_profiles) {
        const double length = m_sourceLength(*profile);
        // The shortest length wins: files of 120 and 90 seconds that both end before the start
        // give 90.
        if (CheckTrimAgainstLength(*profile, length) == TrimFit::StartPastEnd && (pastEnd <= 0 || length < pastEnd))
            pastEnd = length;
    }
    if (pastEnd > 0) {
        // Nothing would be converted (the converter refuses such a start): the old start
        // comes back.
        CancelEdit();
        std::string text = g_language.GetString(kText_StartPastEnd);
        const size_t at = text.find("{length}");
        // 8 is the length of "{length}".
        if (at != std::string::npos) text.replace(at, 8, TrimTimeText(pastEnd));
        ShowMessage(text);
        return false;
    }
    std::string cut;
    for (CProfile* profile : m_profiles) {
        // FitTrimToLength may change each profile's duration; the first cut value is the one
        // reported.
        if (FitTrimToLength(*profile, m_sourceLength(*profile)) == TrimFit::DurationCut && cut.empty())
            cut = profile->GetVal("t");
    }
    if (cut.empty()) return true;
    // The duration row shows the shown profile's value, cut or not.
    const CColumnTreeItem row = FindOptionRow("t");
    if (wxDRMItemData* duration = RowData(row); duration && m_shown) {
        const std::string value = m_shown->GetVal("t");
        duration->SetCtrl(duration->GetKind(), value, value);
        SetItemText(row, 1, value);
        // ChangeValue sends no text event, so the cut value is not written again as a keystroke.
        if (row == m_editing) m_textEditor->ChangeValue(ToWx(value));
    }
    PostTrimChanged();
    std::string text = g_language.GetString(kText_DurationCut);
    const size_t at = text.find("{duration}");
    // 10 is the length of "{duration}".
    if (at != std::string::npos) text.replace(at, 10, cut);
    ShowMessage(text);
    return true;
}

void CDRMListCtrl::ShowMessage(const std::string& text) {
    if (s_showMessage)
        s_showMessage(ToWx(text), ToWx(g_pref.GetDisplayName()));
    else
        wxMessageBox(ToWx(text), ToWx(g_pref.GetDisplayName()), wxOK | wxICON_INFORMATION, this);
}

void CDRMListCtrl::PostTrimChanged() {
    if (!m_trimListener) return;
    wxCommandEvent trim(wxEVT_TRIM_STATE_CHANGED, 0);
    wxPostEvent(m_trimListener, trim);
}

void CDRMListCtrl::ShowRefusal(const std::string& option, const std::string& value) {
    std::string message = g_language.GetString(kText_ValueRefused);
    const std::string title = FromWx(GetItemText(m_editing, 0));
    // Only the first occurrence of each token is replaced.
    for (const auto& [token, text] : {std::pair<std::string, std::string>{"{value}", value}, {"{option}", title}}) {
        const size_t at = message.find(token);
        if (at != std::string::npos) message.replace(at, token.size(), text);
    }
    const std::string hint = GetOptionValueHint(option);
    if (!hint.empty()) message += "\n" + hint;
    if (s_showMessage)
        s_showMessage(ToWx(message), ToWx(g_pref.GetDisplayName()));
    else
        wxMessageBox(ToWx(message), ToWx(g_pref.GetDisplayName()), wxOK | wxICON_WARNING, this);
}

void CDRMListCtrl::CancelEdit() {
    wxDRMItemData* data = RowData(m_editing);
    if (data && m_editChanged) {
        bool trimChanged = false;
        for (const auto& [profile, before] : m_valuesBeforeEdit) {
            // Only values that differ are written back; a restored "ss" or "t" makes the trim
            // event go out.
            if (profile->GetVal(data->GetOptionName()) == before) continue;
            profile->SetVal(data->GetOptionName(), before);
            trimChanged = trimChanged || data->GetOptionName() == "ss" || data->GetOptionName() == "t";
        }
        // "sburn" is restored for every recorded profile, changed or not.
        for (const auto& [profile, before] : m_burnBeforeEdit) profile->SetVal("sburn", before);
        data->SetCtrl(data->GetKind(), m_editValueBefore, m_displayValueBefore);
        // As in Populate, fixed lists show their text and the other rows show the edit value.
        SetItemText(m_editing, 1, data->GetKind() == wxCTRL_COMBO ? m_displayValueBefore : m_editValueBefore);
        if (trimChanged && m_trimListener) {
            wxCommandEvent trim(wxEVT_TRIM_STATE_CHANGED, 0);
            wxPostEvent(m_trimListener, trim);
        }
    }
    // The editors close and the grid takes the focus even when nothing was changed.
    m_editChanged = false;
    HideEditors();
    GetItemWindow()->SetFocus();
}

void CDRMListCtrl::OnEditorKey(wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
    case WXK_ESCAPE: CancelEdit(); return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: CommitEdit(); return;
    case WXK_UP:
    case WXK_DOWN:
        // A one-line text box has no use for them: they move in the grid as they do there.
        if (event.GetEventObject() == m_textEditor) {
            MoveSelection(event.GetKeyCode() == WXK_UP ? -1 : 1);
            return;
        }
        break;
    default: break;
    }
    // All other keys go on to the editor.
    event.Skip();
}

void CDRMListCtrl::MoveSelection(int step) {
    const int row = GetItemRow(m_editing.IsOk() ? m_editing : GetSelection());
    const int target = row + step;
    // Example: row 3 with step -1 moves to row 2; a target before the first row or past the last
    // row does nothing.
    if (row < 0 || target < 0 || target >= static_cast<int>(GetRowCount())) return;
    const CColumnTreeItem item = GetRowItem(static_cast<size_t>(target));
    HideEditors();
    UnselectAll();
    SelectItem(item);
    EnsureVisible(item);
    GetItemWindow()->SetFocus();
    // The made-up selection event lets listeners respond as they would to a click.
    CColumnTreeEvent event(wxEVT_COLUMNTREE_SEL_CHANGED, GetId());
    event.SetEventObject(this);
    event.SetItem(item);
    ProcessWindowEvent(event);
}

bool CDRMListCtrl::IsTyping() const {
    // From the first keystroke, which already wrote its value, until the editor closes or the
    // user goes elsewhere.
    return m_editing.IsOk() && m_editChanged && m_textEditor->IsShown() && wxWindow::FindFocus() == m_textEditor;
}

void CDRMListCtrl::SetEditLock(bool locked) {
    m_editLock = locked;
    if (locked) HideEditors();
    GetItemWindow()->SetBackgroundColour(locked ? m_lockedColour : GetRowsBackground());
    GetItemWindow()->Refresh();
}

CColumnTreeItem CDRMListCtrl::FindOptionRow(const std::string& optionName) const {
    // Rows are visited in tree order, including those under each category.
    for (CColumnTreeItem item = GetFirstChild(GetRootItem()); item.IsOk(); item = GetNext(item)) {
        const auto* data = RowData(item);
        if (data && data->GetOptionName() == optionName) return item;
    }
    return CColumnTreeItem();
}
