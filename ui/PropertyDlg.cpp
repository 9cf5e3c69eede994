#include "ui/PropertyDlg.h"

#include "lang/LangText.h"
#include "profilepanel/AdvancePanel.h"
#include "skin/AButton.h"
#include "skin/PictureFile.h"
#include "skin/SkinMgr.h"
#include "text/WxText.h"
#include "ui/CloseOnEscape.h"
#include "ui/GeneralPanel.h"
#include "ui/SnapPanel.h"

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>

#include <algorithm>

namespace {

/// Height of the white band behind the page buttons, above the separator.
constexpr int kHeaderHeight = 60;
// Below the middle, so that the label sits in the rows the tab pictures leave free.
constexpr int kLabelAlignment = AButton::ALIGN_CENTRE_H | AButton::ALIGN_BOTTOM | AButton::ALIGN_CENTRE_V;

constexpr const char* kButtonSkins[3] = {"s_general", "s_snap", "s_advance"};
/// Title and button caption of each page.
wxString PageText(int page) {
    switch (page) {
    case CPropertyDlg::PAGE_SNAP: return LangString(kText_SnapshotPage);
    case CPropertyDlg::PAGE_ADVANCE: return LangString(kText_ProfilesPage);
    default: return LangString(kText_GeneralPage);
    }
}

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(CPropertyDlg, wxDialog)
    EVT_CLOSE(CPropertyDlg::OnClose)
    EVT_ERASE_BACKGROUND(CPropertyDlg::OnErase)
    EVT_PAINT(CPropertyDlg::OnPaint)
    EVT_BUTTON(CPropertyDlg::ID_GENERAL, CPropertyDlg::OnGeneral)
    EVT_BUTTON(CPropertyDlg::ID_SNAP, CPropertyDlg::OnSnap)
    EVT_BUTTON(CPropertyDlg::ID_ADVANCE, CPropertyDlg::OnAdvance)
wxEND_EVENT_TABLE()
// clang-format on

CPropertyDlg::CPropertyDlg(wxWindow* parent, int startPage, std::function<bool()> isEncoding)
    : wxDialog(parent, ID_PROPERTY_DLG, wxEmptyString, wxDefaultPosition, wxSize(500, 500),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_isEncoding(std::move(isEncoding)) {
    SetSize(800, 600);
    CreateChildren();
    PlaceChildren();
    // Centred at the size the dialog first shows; later page switches keep the top-left corner
    // so that the buttons stay under the mouse.
    CentreOnScreen();
    CloseOnEscape(this);
    if (startPage == PAGE_SNAP) {
        wxCommandEvent event;
        OnSnap(event);
    } else if (startPage == PAGE_ADVANCE) {
        wxCommandEvent event;
        OnAdvance(event);
    }
}

void CPropertyDlg::CreateChildren() {
    SetTitle(LangString(kText_GeneralPage));

    // A skin without the picture leaves the header plain.
    const wxBitmap header =
        LoadSkinBitmap(g_skinMgr.GetSkinPath() + "/preferences-bg.bmp", wxBITMAP_TYPE_BMP, GetContentScaleFactor());
    m_header = new wxStaticBitmap(this, wxID_ANY, header);

    // The page buttons stand above the pages: created first, they come first for Tab.
    const int ids[3] = {ID_GENERAL, ID_SNAP, ID_ADVANCE};
    for (int page = 0; page < 3; ++page) {
        AButton* button = new AButton(this, ids[page], wxPoint(0, 0), wxSize(80, 60));
        button->Load2Button(kButtonSkins[page], page == PAGE_GENERAL);
        button->m_label = PageText(page);
        button->m_labelAlignment = kLabelAlignment;
        // Wider than its face where the caption needs it in this desktop's font.
        button->SetLeastWidth(button->GetLabelRoom());
        m_pageButtons[page] = button;
    }

    m_generalPanel = new CGeneralPanel(this, m_isEncoding);
    m_snapPanel = new CSnapPanel(this);
    m_advancePanel = new CAdvancePanel(this);

    m_separator = new wxStaticLine(this, wxID_ANY, wxPoint(0, kHeaderHeight), wxSize(800, 1));
}

void CPropertyDlg::PlaceChildren() {
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(0, 0);
    buttons->Add(m_pageButtons[PAGE_GENERAL]);
    buttons->Add(5, 5);
    buttons->Add(m_pageButtons[PAGE_SNAP]);
    buttons->Add(5, 5);
    buttons->Add(m_pageButtons[PAGE_ADVANCE]);

    auto* pages = new wxBoxSizer(wxVERTICAL);
    pages->Add(25, 25);
    wxWindow* panels[3] = {m_generalPanel, m_snapPanel, m_advancePanel};
    for (int page = 0; page < 3; ++page) {
        m_pageBoxes[page] = new wxBoxSizer(wxVERTICAL);
        m_pageBoxes[page]->Add(panels[page]);
        pages->Add(m_pageBoxes[page]);
    }
    pages->Add(25, 25);

    auto* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(25, 25);
    body->Add(pages);
    body->Add(25, 25);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(buttons);
    top->Add(body);
    SetSizer(top);

    m_currentPage = PAGE_GENERAL;
    for (int page = 0; page < 3; ++page) m_pageBoxes[page]->ShowItems(page == PAGE_GENERAL);
    Layout();
    wxSize size(480, 360);
    size.IncTo(top->GetMinSize());
    SetClientSize(size);
}

void CPropertyDlg::ShowPage(int page, const wxSize& clientSize) {
    m_currentPage = page;
    SetTitle(PageText(page));
    for (int index = 0; index < 3; ++index) {
        m_pageButtons[index]->Load2Button(kButtonSkins[index], index == page);
        m_pageButtons[index]->Refresh();
        m_pageBoxes[index]->ShowItems(index == page);
    }
    wxSizer* top = GetSizer();
    top->Layout();
    // The toolkit's controls may need more room than the page was drawn for; then the dialog
    // grows rather than cutting them off.
    wxSize size = clientSize;
    size.IncTo(top->GetMinSize());
    SetClientSize(size);
    Layout();
    Refresh();
}

bool CPropertyDlg::AdvanceRefuses() { return m_currentPage == PAGE_ADVANCE && m_advancePanel->IsNoneProfileChecked(); }

void CPropertyDlg::OnGeneral(wxCommandEvent&) {
    if (AdvanceRefuses()) return;
    ShowPage(PAGE_GENERAL, wxSize(480, 340));
}

void CPropertyDlg::OnSnap(wxCommandEvent&) {
    if (AdvanceRefuses()) return;
    ShowPage(PAGE_SNAP, wxSize(480, 340));
}

void CPropertyDlg::OnAdvance(wxCommandEvent&) { ShowPage(PAGE_ADVANCE, wxSize(480, 460)); }

void CPropertyDlg::OnClose(wxCloseEvent& event) {
    if (AdvanceRefuses() && event.CanVeto()) {
        event.Veto();
        return;
    }
    if (IsModal())
        EndModal(wxID_OK);
    else
        Hide();
}

void CPropertyDlg::OnErase(wxEraseEvent& event) { event.Skip(); }

void CPropertyDlg::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.SetPen(*wxWHITE_PEN);
    dc.DrawRectangle(0, 0, GetClientSize().x, kHeaderHeight);
}

bool CPropertyDlg::IsOverwrite() const { return m_generalPanel->IsOverwrite(); }

int CPropertyDlg::GetMaxProgressNum() const { return m_generalPanel->GetMaxProgressNum(); }

bool CPropertyDlg::IsProfileChanged() const { return m_advancePanel->IsChanged(); }
