#include "app/MainFrame.h"

#include "app/BrowserAddress.h"
#include "joblist/FileInfoDescription.h"
#include "joblist/MediaItemData.h"
#include "joblist/MediaListCtrl.h"
#include "lang/CommandIds.h"
#include "lang/LangText.h"
#include "lang/ZemLanguageMenu.h"
#include "player/windows/PlayerWnd.h"
#include "player/windows/TrimDlg.h"
#include "profilepanel/AdvPropCtrl.h"
#include "profilepanel/PropfileSet.h"
#include "settings/AppPref.h"
#include "skin/AButton.h"
#include "skin/Accessible.h"
#include "skin/PictureFile.h"
#include "skin/SkinItem.h"
#include "skin/SkinMgr.h"
#include "text/WxText.h"
#include "ui/About.h"
#include "ui/ChooseDlg.h"
#include "ui/InfoDlg.h"
#include "ui/LinkAddress.h"
#include "ui/LogWnd.h"
#include "ui/OutputPanel.h"
#include "ui/PropertyDlg.h"
#include "ui/StaticLink.h"
#include "ui/StatusBarWnd.h"
#include "ui/TitleBar.h"

#include <wx/accel.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
// clang-format off
#include <wx/notifmsg.h>
#include <wx/generic/notifmsg.h>  // needs the base class declared above
// clang-format on
#include <wx/utils.h>

#include <algorithm>
#include <gtk/gtk.h>
#include <iostream>

namespace {

CMainFrame* g_pMainFrm = nullptr;

constexpr int kLogButtonId = 1038;
constexpr int kQuitWaitId = 1039;

/// `text` with each "%d" in turn replaced by the next number; a language file's text is never
/// used as a printf format.
wxString FillNumbers(wxString text, std::initializer_list<int> numbers) {
    for (const int number : numbers) {
        const int at = text.Find("%d");
        if (at == wxNOT_FOUND)
            text << " " << number;
        else
            text.replace(static_cast<size_t>(at), 2, wxString::Format("%d", number));
    }
    return text;
}

wxString AboutLabel() { return LangMenu(ID_ABOUT_LABEL) + ToWx(g_pref.GetDisplayName()); }

/// True while the toolkit handles a press of the Delete key, that is when a menu command comes
/// from its key rather than from a choice in the menu.
bool HandlingDeleteKey() {
    GdkEvent* event = gtk_get_current_event();
    if (!event) return false;
    guint key = 0;
    const bool press = gdk_event_get_event_type(event) == GDK_KEY_PRESS && gdk_event_get_keyval(event, &key);
    gdk_event_free(event);
    return press && (key == GDK_KEY_Delete || key == GDK_KEY_KP_Delete);
}

}  // namespace

CMainFrame* GetMainFrm() { return g_pMainFrm; }

std::function<int(wxDialog&)> CMainFrame::s_showModal;

/// Takes the window's own part in a skin change: metrics, backdrop and layout. Registered after
/// the panels, so it lays them out once they have their new skin.
class CMainFrame::FrameSkin : public CSkinItem {
public:
    explicit FrameSkin(CMainFrame& frame) : m_frame(frame) {}
    bool LoadSkin(const std::string&) override {
        m_frame.ReloadSkin();
        return true;
    }

private:
    CMainFrame& m_frame;
};

// clang-format off
wxBEGIN_EVENT_TABLE(CMainFrame, wxFrame)
    EVT_MENU_RANGE(MenuCommand(ID_LANGUAGE_MENU), MenuCommand(ID_LANGUAGE_LAST), CMainFrame::OnLanguageSelection)
    EVT_MENU(MenuCommand(ID_HELP_CONTENTS), CMainFrame::OnHelpContents)
    EVT_MENU(MenuCommand(ID_FEEDBACK), CMainFrame::OnFeedback)
    EVT_MENU(MenuCommand(ID_EXIT), CMainFrame::OnExit)
    EVT_CLOSE(CMainFrame::OnClose)
    EVT_SIZE(CMainFrame::OnSize)
    EVT_BUTTON(kLogButtonId, CMainFrame::OnLogButton)
    EVT_MENU(MenuCommand(ID_SHOW_INFORMATION), CMainFrame::OnShowInformation)
    EVT_MENU_RANGE(MenuCommand(ID_ADD), MenuCommand(ID_PROPERTIES), CMainFrame::OnJobCommand)
    EVT_UPDATE_UI_RANGE(MenuCommand(ID_ADD), MenuCommand(ID_PROPERTIES), CMainFrame::OnUpdateJobCommand)
    EVT_MENU(MenuCommand(ID_CHANGE_SKIN), CMainFrame::OnChangeSkin)
    EVT_MENU(ID_ABOUT, CMainFrame::OnAbout)
    EVT_MENU(ID_PREFERENCES, CMainFrame::OnPreferences)
    EVT_TIMER(kQuitWaitId, CMainFrame::OnQuitWait)
wxEND_EVENT_TABLE()
// clang-format on

CMainFrame::CMainFrame(const wxString& title)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE | wxCLIP_CHILDREN),
      m_title(title),
      m_quitWait(this, kQuitWaitId) {
    g_pMainFrm = this;
    g_skinMgr.LoadSkin(CSkinMgr::ResolveStoredSkin(g_pref.GetString("last_skin", "Preferences", ""), g_pref.GetAppSkinDir()));
    CreateChildren();
    InitSkin();
    // The job list of the last run, kept beside the preferences.
    m_mediaList->RestoreJobs(g_pref.GetSettingsDir() + "/queue.ini");
    // The run log of the last runs, beside it; the log window shows it until a job is selected.
    m_mediaList->KeepRunLog(g_pref.GetSettingsDir() + "/run.log");
    m_logWnd->SetRunLog(&m_mediaList->GetRunLog());
    m_skinInfo.SetLanguage(&g_language);
    m_skinInfo.Load(g_skinMgr.GetSkinPath());
    m_logButton->LoadButtonSkin("log");
    LoadBackdrop();
    LoadIcons();
    BuildMenuBar();
    ReadMetrics();  // after the menu bar, whose height the window's least size includes
    PlaceChildren();
    SetSize(m_metrics.width, m_metrics.height);
    PlaceOnScreen(m_metrics.width, m_metrics.height);
    SetMinSize(wxSize(m_metrics.width, m_metrics.height));
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown()) CallAfter([this] { FitToFont(); });
    });
    m_frameSkin = std::make_unique<FrameSkin>(*this);
    g_skinMgr.AddItem(m_frameSkin.get());
    // Links of the about dialog open through the same opener as the Help menu.
    CStaticLink::s_open = [](const std::string& address) { return LaunchBrowser(address); };
}

CMainFrame::~CMainFrame() {
    g_skinMgr.RemoveItem(m_frameSkin.get());
    // The frame's own position, not its client area's: moving a frame to a client-area corner
    // would shift it by the title and menu bars on every start.
    const wxPoint position = GetPosition();
    g_pref.PutInt("WinX", position.x, "Preferences");
    g_pref.PutInt("WinY", position.y, "Preferences");
    if (m_logWnd) {
        m_logWnd->SetRunLog(nullptr);  // the job list, which holds it, goes with this window
        m_logWnd->Destroy();
    }
    if (m_infoDlg) m_infoDlg->Destroy();
    if (g_pMainFrm == this) g_pMainFrm = nullptr;
}

bool CMainFrame::InitSkin() {
    return g_skinMgr.LoadSkin(
        CSkinMgr::ResolveStoredSkin(g_pref.GetString("last_skin", "Preferences", ""), g_pref.GetAppSkinDir()));
}

void CMainFrame::CreateChildren() {
    m_titleBar = new CTitleBar(this);
    m_titleBar->Hide();
    m_mediaList = new CMediaListWnd(this, this);
    m_profilePanel = new CPropfileSet(this, m_mediaList);
    m_profilePanel->GetOptionGrid()->SetTrimListener(m_mediaList);
    m_profilePanel->SetProfileManager([this] {
        CPropertyDlg dialog(this, CPropertyDlg::PAGE_ADVANCE, [this] { return m_mediaList->IsEncoding(true); });
        dialog.ShowModal();
        return dialog.IsProfileChanged();
    });
    m_player = new CPlayerWnd(this, wxID_ANY, m_mediaList);
    m_outputPanel = new COutputPanel(this);
    m_outputPanel->SetEncodingQuery([this] { return m_mediaList->IsEncoding(true); });
    m_statusBar = new CStatusBarWnd(this);
    m_gauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL | wxGA_SMOOTH);
    m_gauge->SetForegroundColour(wxColour(0, 0, 255));
    m_gauge->Hide();
    m_logWnd = new CLogWnd(this);
    m_infoDlg = new CInfoDlg(this);
    m_logButton = new AButton(this, kLogButtonId, wxDefaultPosition, wxSize(37, 20));
    NameForReaders(m_logButton, LangString(kText_LogWindowTitle));
}

void CMainFrame::LoadIcons() {
    wxIconBundle icons;
    // A missing or broken bitmap only means one size fewer: no message about it.
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const wxBitmap bitmap = LoadBitmapFile(
            g_pref.GetAppBuddleDir() + "/icons/quillmark-" + std::to_string(size) + ".png", wxBITMAP_TYPE_PNG);
        if (bitmap.IsOk()) {
            wxIcon icon;
            icon.CopyFromBitmap(bitmap);
            icons.AddIcon(icon);
        }
    }
    if (!icons.IsEmpty()) SetIcons(icons);
}

void CMainFrame::LoadBackdrop() {
    // A skin without a backdrop leaves the toolkit's colour.
    const wxImage image = LoadPictureFile(g_skinMgr.GetSkinPath() + "/background.bmp", wxBITMAP_TYPE_BMP);
    if (image.IsOk()) {
        // The space between the panels shows the backdrop's colour.
        SetBackgroundColour(wxColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0)));
    }
    Refresh();
}

void CMainFrame::ReadMetrics() {
    const char* section = "Main";
    m_metrics.top = m_skinInfo.GetInt("TopSpace", section);
    m_metrics.middleX = m_skinInfo.GetInt("MiddleSpaceX", section);
    m_metrics.middleY = m_skinInfo.GetInt("MiddleSpaceY", section);
    m_metrics.border = m_skinInfo.GetInt("BorderSpace", section);
    m_metrics.bottom = m_skinInfo.GetInt("BottomSpace", section);
    m_metrics.status = m_skinInfo.GetInt("StatusHeight", section);
    m_metrics.output = m_skinInfo.GetInt("OutputPanelHeight", section);
    m_metrics.progress = m_skinInfo.GetInt("ProgressHeight", section);
    m_metrics.playerHeight = m_skinInfo.GetInt("PlayerWndHeight", section);
    m_metrics.playerWidth = m_skinInfo.GetInt("PlayerWndWidth", section);
    m_metrics.marginRight = m_skinInfo.GetInt("MarginRight", section);
    m_metrics.width = m_skinInfo.GetInt("Width", section);
    m_metrics.height = m_skinInfo.GetInt("Height", section);
    // Panels holding text are never smaller than this desktop's font needs (large fonts grow
    // them); the skin's sizes are the least.
    if (m_statusBar) m_metrics.status = std::max(m_metrics.status, m_statusBar->GetLeastHeight());
    if (m_outputPanel) m_metrics.output = std::max(m_metrics.output, m_outputPanel->GetLeastHeight());
    if (m_profilePanel) {
        const wxSize least = m_profilePanel->GetLeastSize();
        m_metrics.playerWidth = std::max(m_metrics.playerWidth, least.x);
        if (m_mediaList)
            m_metrics.width = std::max(m_metrics.width, 2 * m_metrics.border + m_mediaList->GetLeastWidth() +
                                                            m_metrics.middleX + m_metrics.playerWidth);
        // The window's size counts its menu bar, which is only measured once shown.
        const int menuBar = IsShown() ? GetSize().y - GetClientSize().y : 0;
        m_metrics.height = std::max(m_metrics.height, menuBar + m_metrics.top + least.y + m_metrics.middleY +
                                                          m_metrics.playerHeight + m_metrics.bottom);
    }
    const wxRect screen = wxDisplay(0u).GetClientArea();
    m_metrics = SaneMainMetrics(m_metrics, screen.width, screen.height);
}

void CMainFrame::FitToFont() {
    m_profilePanel->PlaceChildren();
    ReadMetrics();
    SetMinSize(wxSize(m_metrics.width, m_metrics.height));
    const wxSize size = GetSize();
    if (size.x < m_metrics.width || size.y < m_metrics.height)
        SetSize(std::max(size.x, m_metrics.width), std::max(size.y, m_metrics.height));
    PlaceChildren();
}

void CMainFrame::PlaceChildren() {
    if (!m_mediaList) return;
    const wxSize client = GetClientSize();
    const int W = client.x, H = client.y;
    const _MainMetrics& m = m_metrics;
    const int left = std::max(0, W - m.playerWidth - m.middleX - 2 * m.border);
    const int progress = m_gauge->IsShown() ? m.progress : 0;
    const int logWidth = m_logButton->GetSize().x;
    m_titleBar->SetSize(0, 0, W, m.top);
    m_mediaList->SetSize(m.border, m.top, left, std::max(0, H - m.output - m.bottom - m.status - progress - m.top));
    m_outputPanel->SetSize(m.border, H - m.output - m.bottom - m.status - progress, left, m.output);
    m_gauge->SetSize(m.border, H + m.middleY - m.bottom - m.status - m.progress, left,
                     std::max(0, m.progress - m.middleY));
    m_statusBar->SetSize(m.border, H + m.middleY - m.bottom - m.status,
                         std::max(0, W - m.border - m.playerWidth - logWidth - m.middleX - 23), m.status);
    m_logButton->Move(W - m.playerWidth - m.border - m.middleX - logWidth, H + m.middleY - m.bottom - m.status);
    m_profilePanel->SetSize(W - m.playerWidth - m.border, m.top, m.playerWidth,
                            std::max(0, H - m.playerHeight - m.middleY - m.bottom - m.top));
    m_player->SetSize(W - m.playerWidth - m.border, H - m.playerHeight - m.bottom, m.playerWidth, m.playerHeight);
}

void CMainFrame::OnSize(wxSizeEvent& event) {
    event.Skip();
    PlaceChildren();
    if (m_mediaList) m_mediaList->AdjustWidth();
    Refresh(false);
}

void CMainFrame::PlaceOnScreen(int width, int height) {
    int x = g_pref.GetInt("WinX", "Preferences", 0);
    int y = g_pref.GetInt("WinY", "Preferences", 0);
    // A position on a screen that is no longer attached would hide the window: centre instead.
    const bool visible = wxDisplay::GetFromPoint(wxPoint(x + width / 2, y + 10)) != wxNOT_FOUND;
    if ((x == 0 && y == 0) || !visible) {
        const wxRect screen = wxDisplay(0u).GetGeometry();
        x = screen.x + (screen.width - width) / 2;
        y = screen.y + (screen.height - height) / 2;
    }
    Move(x, y);
}

namespace {

/// The keys of the menu commands, in the toolkit's accelerator notation. They are added to
/// every language's labels. A key that a text field uses itself (Delete) reaches the field
/// first: the toolkit offers it to the focused control before it looks at the menus. Delete
/// removes jobs only where the job list has the focus, which handles the key itself; on other
/// controls the menu's key does nothing.
// clang-format off
const std::pair<int, const char*> kAccelerators[] = {
    {ID_ADD, "Ctrl+O"},
    {ID_SHOW_INFORMATION, "Ctrl+I"},
    {ID_EXIT, "Ctrl+Q"},
    {ID_REMOVE, "Del"},
    {ID_CLEAR, "Ctrl+Shift+Del"},
    {ID_MOVE_UP, "Alt+Up"},
    {ID_MOVE_DOWN, "Alt+Down"},
    {ID_ENCODE, "Ctrl+E"},
    {ID_STOP, "Ctrl+."},
    {ID_TRIM, "Ctrl+T"},
    {ID_PREFERENCES_LABEL, "Ctrl+,"},
    {ID_HELP_CONTENTS, "F1"},
};
// clang-format on

/// `label` with the key of command `number` after a tab, as menus show it.
wxString WithAccelerator(int number, const wxString& label) {
    for (const auto& [command, key] : kAccelerators)
        if (command == number) return label + "\t" + key;
    return label;
}

void AppendCommand(wxMenu* menu, int number) {
    menu->Append(MenuCommand(number), WithAccelerator(number, LangMenu(number)));
}

}  // namespace

void CMainFrame::BuildMenuBar() {
    wxMenu* file = new wxMenu;
    AppendCommand(file, ID_ADD);
    file->AppendSeparator();
    AppendCommand(file, ID_SHOW_INFORMATION);
    file->AppendSeparator();
    AppendCommand(file, ID_EXIT);

    wxMenu* edit = new wxMenu;
    AppendCommand(edit, ID_REMOVE);
    AppendCommand(edit, ID_CLEAR);
    edit->AppendSeparator();
    AppendCommand(edit, ID_MOVE_UP);
    AppendCommand(edit, ID_MOVE_DOWN);

    wxMenu* convert = new wxMenu;
    AppendCommand(convert, ID_ENCODE);
    AppendCommand(convert, ID_STOP);
    convert->AppendSeparator();
    AppendCommand(convert, ID_TRIM);

    wxMenu* options = new wxMenu;
    options->AppendSubMenu(BuildLanguageMenu(), LangMenu(ID_LANGUAGE_MENU));
    // AppendSubMenu gives the item an ID of its own; the language table looks it up by its number.
    options->FindItemByPosition(0)->SetId(MenuCommand(ID_LANGUAGE_MENU));
    AppendCommand(options, ID_CHANGE_SKIN);
    options->AppendSeparator();
    options->Append(ID_PREFERENCES, WithAccelerator(ID_PREFERENCES_LABEL, LangMenu(ID_PREFERENCES_LABEL)));

    wxMenu* help = new wxMenu;
    AppendCommand(help, ID_HELP_CONTENTS);
    help->AppendSeparator();
    AppendCommand(help, ID_FEEDBACK);
    help->Append(ID_ABOUT, AboutLabel());

    wxMenuBar* bar = new wxMenuBar;
    bar->Append(file, LangMenu(ID_MENU_FILE));
    bar->Append(edit, LangMenu(ID_MENU_EDIT));
    bar->Append(convert, LangMenu(ID_MENU_CONVERT));
    bar->Append(options, LangMenu(ID_MENU_OPTIONS));
    bar->Append(help, LangMenu(ID_MENU_HELP));
    SetMenuBar(bar);

    // A second key for Encode; text fields of this window have no use for it.
    wxAcceleratorEntry extra[] = {{wxACCEL_CTRL, WXK_RETURN, MenuCommand(ID_ENCODE)},
                                  {wxACCEL_CTRL, WXK_NUMPAD_ENTER, MenuCommand(ID_ENCODE)}};
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(std::size(extra)), extra));
}

wxMenu* CMainFrame::BuildLanguageMenu() {
    wxMenu* menu = new wxMenu;
    const size_t count = std::min<size_t>(g_language.GetLanguageCount(), ID_LANGUAGE_LAST - ID_LANGUAGE_FIRST + 1);
    for (size_t index = 0; index < count; ++index) {
        const std::string name = g_language.GetLanguageString(index);
        wxMenuItem* item = menu->AppendRadioItem(MenuCommand(ID_LANGUAGE_FIRST + static_cast<int>(index)), ToWx(name));
        if (name == g_language.GetLanguage()) item->Check(true);
    }
    return menu;
}

void CMainFrame::RefreshLanguage() {
    for (CSkinPanel* panel :
         std::initializer_list<CSkinPanel*>{m_mediaList, m_outputPanel, m_profilePanel, m_statusBar, m_player})
        if (panel) panel->RefreshLanguage();
    m_logButton->Show();
    NameForReaders(m_logButton, LangString(kText_LogWindowTitle));
    if (m_infoDlg) m_infoDlg->RefreshLanguage();
    if (m_logWnd) m_logWnd->RefreshLanguage();
    // The language may pick another description of the skin, with other metrics.
    ReloadSkin();
    wxMenuBar* bar = GetMenuBar();
    if (!bar) return;
    // These two carry standard command IDs, which the language table does not relabel.
    if (wxMenuItem* about = bar->FindItem(ID_ABOUT)) about->SetItemLabel(AboutLabel());
    if (wxMenuItem* preferences = bar->FindItem(ID_PREFERENCES))
        preferences->SetItemLabel(WithAccelerator(ID_PREFERENCES_LABEL, LangMenu(ID_PREFERENCES_LABEL)));
    // The table may have settled on another name than the one picked.
    for (int id = ID_LANGUAGE_FIRST; id <= ID_LANGUAGE_LAST; ++id)
        if (wxMenuItem* item = bar->FindItem(MenuCommand(id)))
            if (FromWx(item->GetItemLabelText()) == g_language.GetLanguage()) item->Check(true);
}

void CMainFrame::OnLanguageSelection(wxCommandEvent& event) {
    if (event.GetId() == 0) return;
    wxMenuBar* bar = GetMenuBar();
    wxMenu* options = bar && bar->GetMenuCount() > 3 ? bar->GetMenu(3) : nullptr;
    wxMenuItem* item = options ? options->FindItem(event.GetId()) : nullptr;
    if (!item) return;
    g_language.SetLanguage(FromWx(item->GetItemLabelText()));
    ZemLanguageMenu::SetMenuBar(g_language, bar);
    RefreshLanguage();
    g_pref.PutString("language", g_language.GetLanguage(), "Preferences");
}

std::string CMainFrame::HelpUrl(const std::string& resourcesFolder) {
    std::string url = "file://";
    // Everything outside the unreserved characters is escaped, blanks included, so that any
    // folder name gives a valid address.
    static const char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : resourcesFolder) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url + "/readme.htm";
}

std::string CMainFrame::ResolveAddress(const std::string& address, const std::string& resourcesFolder) {
    if (address.empty() || address.find(':') != std::string::npos) return address;
    const std::string help = HelpUrl(resourcesFolder);
    return help.substr(0, help.size() - std::string("readme.htm").size()) + address;
}

bool CMainFrame::LaunchBrowser(const std::string& url) {
    if (!IsOpenableAddress(url)) {
        std::cerr << "not opened: \"" << url << "\" is not a web, mail or file address" << std::endl;
        return false;
    }
    if (!wxLaunchDefaultBrowser(ToWx(BrowserAddress(url, FromWx(wxFileName::GetTempDir()))))) {
        wxLogDebug("ICLaunchURL error %d", -1);
        return false;
    }
    return true;
}

void CMainFrame::OnHelpContents(wxCommandEvent&) { LaunchBrowser(HelpUrl(g_pref.GetAppBuddleDir())); }

void CMainFrame::OnFeedback(wxCommandEvent&) {
    LaunchBrowser(ResolveAddress(g_pref.GetAppInfo().feedback, g_pref.GetAppBuddleDir()));
}

void CMainFrame::OnExit(wxCommandEvent&) { Close(); }

void CMainFrame::OnClose(wxCloseEvent& event) {
    if (m_trimDialog) {
        // The dialog goes first, its player stopped; closing goes on once its loop has returned.
        m_trimDialog->Finish(CTrimDlg::ID_CANCEL);
        if (event.CanVeto()) {
            event.Veto();
            CallAfter([this] { Close(); });
            return;
        }
    }
    if (m_quitting) {
        if (event.CanVeto()) event.Veto();  // already on its way out
        return;
    }
    if (event.CanVeto() && m_mediaList && m_mediaList->IsEncoding(true) &&
        wxMessageBox(LangString(kText_QuitWhileConvertingQuestion), LangString(kText_QuitCaption),
                     wxYES_NO | wxNO_DEFAULT | wxICON_INFORMATION, this) != wxYES) {
        event.Veto();
        return;
    }
    if (event.CanVeto() && m_mediaList && m_mediaList->HasLiveConverters()) {
        // Converters are asked to stop and close shorter but whole files; the window goes at
        // once and the application follows when the last has ended (at most the stop grace).
        m_quitting = true;
        m_mediaList->StopForQuit();
        Hide();
        m_quitWait.Start(100);
        event.Veto();
        return;
    }
    Destroy();
}

void CMainFrame::OnQuitWait(wxTimerEvent&) {
    if (m_mediaList && m_mediaList->HasLiveConverters()) return;
    m_quitWait.Stop();
    Destroy();
}

void CMainFrame::OnLogButton(wxCommandEvent&) {
    m_logWnd->SetTitle(LangString(kText_LogWindowTitle));
    m_logWnd->Show();
    m_logWnd->ShowLog();
    m_logWnd->Raise();
}

void CMainFrame::OnShowInformation(wxCommandEvent&) {
    m_infoDlg->Show();
    m_infoDlg->Raise();
}

ZemLogSink* CMainFrame::GetLogSink() { return m_logWnd; }

void CMainFrame::ShowLog() {
    if (m_logWnd) m_logWnd->ShowLog();
}

void CMainFrame::SelectLogJob(const MediaItemData* job) {
    if (!m_logWnd) return;
    if (job)
        m_logWnd->SelectJob(job->runRecord);
    else
        m_logWnd->SelectNoJob();
}

ZemStatusSink* CMainFrame::AttachStatusSink() {
    if (!m_statusBar) return nullptr;
    m_statusBar->NewAttachment();
    return m_statusBar;
}

void CMainFrame::WriteStatusText(const std::string& text) {
    if (m_statusBar) m_statusBar->WriteText(text);
}

void CMainFrame::ShowFileInfo(const MediaItemData* job) {
    m_infoDlg->ClearText();
    if (job) DescribeFileInfo(job->fileInfo, [this](const std::string& piece) { m_infoDlg->AppendText(piece); });
    m_infoDlg->ShowText();
}

void CMainFrame::ShowProgress(bool shown, int value) {
    // The title tells the run's progress where only the window's title is seen (task bar).
    const wxString title = shown ? wxString::Format("%d%% - %s", std::clamp(value, 0, 100), m_title) : m_title;
    if (GetTitle() != title) SetTitle(title);
    m_gauge->SetValue(std::clamp(value, 0, 100));
    if (shown != m_gauge->IsShown()) {
        m_gauge->Show(shown);
        PlaceChildren();
    }
}

void CMainFrame::SelectedProfilesChanged(const ProfileList& profiles) {
    if (m_profilePanel) m_profilePanel->RefreshProfileList(profiles);
}

void CMainFrame::EncodingStateChanged(bool) {
    // Nothing to lock: the job list tells the profile panel when a selected job's settings
    // become read-only (its converter runs or is paused) or editable again.
}

void CMainFrame::ShowQueueTimeLeft(const std::string& text) {
    if (m_statusBar) m_statusBar->SetRightText(text);
}

void CMainFrame::RunFinished(int converted, int failed) {
    m_lastNotice = FillNumbers(LangString(kText_ConvertedAndFailed), {converted, failed});
    const int flags = failed > 0 ? wxICON_WARNING : wxICON_INFORMATION;
    m_notice = std::make_unique<wxNotificationMessage>(LangString(kText_ConversionFinished), m_lastNotice, this, flags);
    if (m_notice->Show()) return;
    // No notification service on this desktop: the toolkit's own popup, which closes itself.
    m_notice =
        std::make_unique<wxGenericNotificationMessage>(LangString(kText_ConversionFinished), m_lastNotice, this, flags);
    m_notice->Show();
}

void CMainFrame::OnJobCommand(wxCommandEvent& event) {
    wxCommandEvent forwarded(event);
    switch (MenuTextNumber(event.GetId())) {
    case ID_ADD: m_mediaList->OnBnClickedAdd(forwarded); break;
    case ID_REMOVE:
        if (!HandlingDeleteKey()) m_mediaList->OnBnClickedRemove(forwarded);
        break;
    case ID_CLEAR: m_mediaList->OnBnClickedClear(forwarded); break;
    case ID_ENCODE: m_mediaList->OnBnClickedEncode(forwarded); break;
    case ID_STOP: m_mediaList->OnBnClickedStop(forwarded); break;
    case ID_TRIM: m_mediaList->OnBnClickedTrim(forwarded); break;
    case ID_ENCODE_SELECTED: m_mediaList->OnFileEncodeSelected(forwarded); break;
    case ID_PAUSE_SELECTED: m_mediaList->OnFilePauseSelected(forwarded); break;
    case ID_STOP_SELECTED: m_mediaList->OnFileStopSelected(forwarded); break;
    case ID_MOVE_UP: m_mediaList->MoveSelected(-1); break;
    case ID_MOVE_DOWN: m_mediaList->MoveSelected(1); break;
    // The selected job's file, described in the information window.
    case ID_PROPERTIES: OnShowInformation(forwarded); break;
    default: break;
    }
}

void CMainFrame::OnUpdateJobCommand(wxUpdateUIEvent& event) {
    const CMediaListWnd* list = m_mediaList;
    switch (MenuTextNumber(event.GetId())) {
    case ID_ADD: event.Enable(list->CanAdd()); break;
    case ID_REMOVE: event.Enable(list->CanRemove()); break;
    case ID_CLEAR: event.Enable(list->CanClear()); break;
    case ID_ENCODE:
        event.Enable(list->CanEncode());
        event.SetText(WithAccelerator(ID_ENCODE, LangMenu(list->IsEncoding(true) ? ID_PAUSE_ALL_LABEL : ID_ENCODE)));
        break;
    case ID_STOP: event.Enable(list->CanStop()); break;
    case ID_TRIM: event.Enable(list->CanTrim()); break;
    case ID_ENCODE_SELECTED: event.Enable(list->CanEncodeSelected()); break;
    case ID_PAUSE_SELECTED:
    case ID_STOP_SELECTED: event.Enable(list->CanPauseOrStopSelected()); break;
    case ID_MOVE_UP: event.Enable(list->CanMove(-1)); break;
    case ID_MOVE_DOWN: event.Enable(list->CanMove(1)); break;
    case ID_PROPERTIES: event.Enable(list->GetSelectedCount() == 1); break;
    default: event.Enable(false); break;
    }
}

void CMainFrame::OnPreferences(wxCommandEvent&) {
    CPropertyDlg dialog(this, CPropertyDlg::PAGE_GENERAL, [this] { return m_mediaList->IsEncoding(true); });
    dialog.ShowModal();
    m_mediaList->SetOverwrite(dialog.IsOverwrite());
    m_mediaList->SetMaxProgressNum(dialog.GetMaxProgressNum());
    if (dialog.IsProfileChanged()) m_profilePanel->InitProfile();
}

int CMainFrame::ShowDialog(wxDialog& dialog) { return s_showModal ? s_showModal(dialog) : dialog.ShowModal(); }

void CMainFrame::OnChangeSkin(wxCommandEvent&) {
    CChooseDlg chooser(this);
    ShowDialog(chooser);
}

void CMainFrame::OnAbout(wxCommandEvent&) {
    CAbout about(this);
    ShowDialog(about);
}

void CMainFrame::ReloadSkin() {
    m_skinInfo.Load(g_skinMgr.GetSkinPath());
    ReadMetrics();
    m_logButton->LoadButtonSkin("log");
    LoadBackdrop();
    SetMinSize(wxSize(m_metrics.width, m_metrics.height));
    PlaceChildren();
    Refresh();
}

void CMainFrame::StopPreview() {
    if (m_player) m_player->StopPreview();
}

void CMainFrame::StopPreviewOf(const MediaItemData& job) {
    if (m_player && m_player->IsPreviewing(job.sourcePath)) m_player->StopPreview();
}

bool CMainFrame::IsEditingSettingsOf(const MediaItemData& job) {
    return m_profilePanel && m_profilePanel->IsTypingInto(job.profile.get());
}

bool CMainFrame::TrimJob(const MediaItemData& job, long& startSeconds, long& durationSeconds) {
    StopPreview();
    CTrimDlg dialog(startSeconds, durationSeconds, &job, this);
    m_trimDialog = &dialog;
    const int result = dialog.Run();
    m_trimDialog = nullptr;
    if (result != CTrimDlg::ID_OK) return false;
    startSeconds = dialog.GetStartTime();
    durationSeconds = dialog.GetDuration();
    return true;
}
