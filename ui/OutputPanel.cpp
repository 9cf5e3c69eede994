#include "ui/OutputPanel.h"

#include "lang/LangText.h"
#include "settings/OutputFolder.h"
#include "skin/Accessible.h"
#include "skin/SkinMgr.h"
#include "skin/SkinPainter.h"
#include "text/WxText.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/dc.h>
#include <wx/dirdlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>

namespace {

/// The least height of the path box; where the toolkit's text boxes or buttons need more, the
/// box takes that, so that the folder stays readable.
constexpr int kPathBoxHeight = 18;

bool PathExists(const std::string& path) {
    const wxString name = ToWx(path);
    return !path.empty() && (wxFileName::DirExists(name) || wxFileName::FileExists(name));
}

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(COutputPanel, CSkinPanel)
    EVT_BUTTON(COutputPanel::ID_OUTPUT_BROWSE, COutputPanel::OnBrowse)
    EVT_UPDATE_UI(COutputPanel::ID_OUTPUT_BROWSE, COutputPanel::OnUpdateBrowse)
    EVT_BUTTON(COutputPanel::ID_OUTPUT_OPEN, COutputPanel::OnOpen)
    EVT_SIZE(COutputPanel::OnSize)
wxEND_EVENT_TABLE()
// clang-format on

COutputPanel::COutputPanel(wxWindow* parent) : CSkinPanel(parent, wxID_ANY) {
    ReadMargins();
    CreateChildren();
    PlaceChildren();
    g_skinMgr.AddItem(this);
}

std::function<void(const wxString&)> COutputPanel::s_showMessage;

COutputPanel::~COutputPanel() { SaveOutputDir(); }

void COutputPanel::ReadMargins() {
    const std::string section = GetIniSection();
    m_leftMargin = m_skinInfo.GetInt("LeftMargin", section);
    m_topMargin = m_skinInfo.GetInt("TopMargin", section);
    m_hSpacing = m_skinInfo.GetInt("HSpacing", section);
    m_rightMargin = m_skinInfo.GetInt("RightMargin", section);
}

void COutputPanel::CreateChildren() {
    // The label only measures the text that DrawBackGround draws; the panel's background shows
    // through where it would be.
    m_label = new wxStaticText(this, ID_OUTPUT_LABEL, LangDialog(kDialogText_Destination), wxPoint(0, 0));
    m_label->Hide();
    m_pathBox = new wxTextCtrl(this, ID_OUTPUT_PATH, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    LabelFieldBy(m_pathBox, m_label);
    m_browseButton =
        new wxButton(this, ID_OUTPUT_BROWSE, LangDialog(kDialogText_Browse), wxDefaultPosition, wxSize(120, -1));
    m_openButton =
        new wxButton(this, ID_OUTPUT_OPEN, LangDialog(kDialogText_OpenFolder), wxDefaultPosition, wxSize(80, -1));

    const std::string folder = LoadOutputDir();
    if (!CreateOutputDir(folder)) {
        // Shown once the main window is up, not in the middle of building it.
        CallAfter([this, folder] {
            wxString text = LangString(kText_OutputFolderNotCreated);
            text.Replace("{folder}", ToWx(folder), false);
            if (s_showMessage)
                s_showMessage(text);
            else
                wxMessageBox(text, LangString(kText_MessageTitle), wxOK | wxCENTRE, this);
        });
    }
    m_pathBox->ChangeValue(ToWx(folder));
}

void COutputPanel::PlaceChildren() {
    if (!m_pathBox) return;
    const int clientWidth = GetClientSize().x;
    m_label->Move(m_leftMargin, m_topMargin);
    m_label->Hide();
    const int labelWidth = m_label->GetBestSize().x;

    const int x = m_leftMargin + labelWidth + m_leftMargin - 2;
    const int top = RowTop();
    // The buttons keep their usual widths unless their captions need more (the theme's buttons
    // have about 10 pixels of frame and padding at each side of the caption).
    for (const auto& [button, usual] : {std::pair<wxButton*, int>{m_browseButton, 120}, {m_openButton, 80}})
        button->SetSize(std::max(usual, button->GetTextExtent(button->GetLabel()).x + 24), -1);
    const int browseWidth = m_browseButton->GetSize().x;
    const int openWidth = m_openButton->GetSize().x;
    // Two gaps in the row (path box | browse | open), so the open button ends at the right
    // margin instead of running into it.
    const int pathWidth = std::max(0, clientWidth - x - browseWidth - openWidth - 2 * m_hSpacing - m_rightMargin);
    // As high as the buttons beside it, so the row reads as one.
    const int pathHeight =
        std::max({kPathBoxHeight, m_pathBox->GetBestSize().y, m_browseButton->GetSize().y, m_openButton->GetSize().y});
    m_pathBox->SetSize(x, top, pathWidth, pathHeight);
    const int browseX = x + pathWidth + m_hSpacing;
    m_browseButton->Move(browseX, top);
    m_openButton->Move(browseX + browseWidth + m_hSpacing, top);
    Refresh();
    Update();
}

int COutputPanel::GetLeastHeight() const {
    const int row = std::max({kPathBoxHeight, m_pathBox->GetBestSize().y, m_browseButton->GetBestSize().y,
                              m_openButton->GetBestSize().y, m_label->GetBestSize().y});
    return RowTop() + row + m_skinInfo.GetInt("BottomMargin", GetIniSection());
}

bool COutputPanel::LoadSkin(const std::string& skinFolder) {
    const bool loaded = CSkinPanel::LoadSkin(skinFolder);
    // Another skin brings other margins.
    ReadMargins();
    PlaceChildren();
    return loaded;
}

void COutputPanel::RefreshLanguage() {
    m_openButton->SetLabel(LangDialog(kDialogText_OpenFolder));
    m_browseButton->SetLabel(LangDialog(kDialogText_Browse));
    m_label->SetLabel(LangDialog(kDialogText_Destination));
    LabelFieldBy(m_pathBox, m_label);
    Refresh();
}

void COutputPanel::DrawBackGround(wxDC* dc) {
    const wxBitmap* background = GetBackground();
    if (!dc || !background || !background->IsOk()) return;
    if (m_skinInfo.GetInt("BgMode", GetIniSection()) != 0) return;
    PaintNineSliceFramed(*dc, *background, m_cornerSize, GetClientSize());

    dc->SetFont(GetFont());
    dc->SetTextForeground(GetTextColour());
    const wxString text = LangDialog(kDialogText_Destination);
    // Level with the text in the path box.
    const int pathHeight = m_pathBox ? m_pathBox->GetSize().y : kPathBoxHeight;
    const int y = RowTop() + std::max(1, (pathHeight - dc->GetTextExtent(text).y) / 2);
    dc->DrawText(text, m_leftMargin, y);
}

void COutputPanel::SaveOutputDir() {
    if (!m_pathBox) return;
    const wxString shown = m_pathBox->GetValue();
    m_pathBox->ChangeValue(shown);
    StoreOutputDir(FromWx(shown));
}

std::string COutputPanel::GetOutputDir() const { return m_pathBox ? FromWx(m_pathBox->GetValue()) : std::string(); }

void COutputPanel::OnBrowse(wxCommandEvent&) {
    const std::string folder = GetOutputDir();
    // The chooser opens in the folder, so it must exist; if it cannot be made, the chooser
    // starts wherever the toolkit chooses.
    CreateOutputDir(folder);
    wxDirDialog chooser(this, wxEmptyString, ToWx(folder), wxDD_DEFAULT_STYLE | wxDD_NEW_DIR_BUTTON);
    if (chooser.ShowModal() != wxID_OK) return;
    m_pathBox->ChangeValue(chooser.GetPath());
    SaveOutputDir();
}

void COutputPanel::OnUpdateBrowse(wxUpdateUIEvent& event) { event.Enable(!(m_isEncoding && m_isEncoding())); }

void COutputPanel::OnOpen(wxCommandEvent&) {
    const std::string folder = GetOutputDir();
    StoreOutputDir(folder);
    Refresh();
    if (PathExists(folder)) wxLaunchDefaultApplication(ToWx(folder));
}
