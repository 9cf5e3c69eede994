#include "app/MainFrame.h"

#include "app/AppPref.h"
#include "app/CommandIds.h"
#include "app/WxText.h"
#include "lang/LangText.h"

#include <wx/display.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/utils.h>

namespace {

CMainFrame* g_pMainFrm = nullptr;

/// Window size until skins give one.
constexpr int kDefaultWidth = 900;
constexpr int kDefaultHeight = 640;

wxString AboutLabel() { return LangMenu(ID_ABOUT_LABEL) + ToWx(g_pref.GetDisplayName()); }

}  // namespace

CMainFrame* GetMainFrm() { return g_pMainFrm; }

// clang-format off
wxBEGIN_EVENT_TABLE(CMainFrame, wxFrame)
    EVT_MENU_RANGE(MenuCommand(ID_LANGUAGE_MENU), MenuCommand(ID_LANGUAGE_LAST), CMainFrame::OnLanguageSelection)
    EVT_MENU(MenuCommand(ID_HELP_CONTENTS), CMainFrame::OnHelpContents)
    EVT_MENU(MenuCommand(ID_FEEDBACK), CMainFrame::OnFeedback)
    EVT_MENU(MenuCommand(ID_EXIT), CMainFrame::OnExit)
    EVT_CLOSE(CMainFrame::OnClose)
    EVT_UPDATE_UI_RANGE(MenuCommand(ID_ADD), MenuCommand(ID_PROPERTIES), CMainFrame::OnUpdateNeedsJobList)
    EVT_UPDATE_UI(MenuCommand(ID_SHOW_INFORMATION), CMainFrame::OnUpdateNeedsJobList)
    EVT_UPDATE_UI(ID_ABOUT, CMainFrame::OnUpdateNeedsJobList)
    EVT_UPDATE_UI(ID_PREFERENCES, CMainFrame::OnUpdateNeedsJobList)
wxEND_EVENT_TABLE()
// clang-format on

CMainFrame::CMainFrame(const wxString& title)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE) {
    g_pMainFrm = this;
    BuildMenuBar();
    SetSize(kDefaultWidth, kDefaultHeight);
    PlaceOnScreen(kDefaultWidth, kDefaultHeight);
    SetMinSize(wxSize(kDefaultWidth, kDefaultHeight));
}

CMainFrame::~CMainFrame() {
    // The frame's own position, not its client area's: moving a frame to a client-area corner
    // would shift it by the title and menu bars on every start.
    const wxPoint position = GetPosition();
    g_pref.PutInt("WinX", position.x, "Preferences");
    g_pref.PutInt("WinY", position.y, "Preferences");
    if (g_pMainFrm == this) g_pMainFrm = nullptr;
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

void AppendCommand(wxMenu* menu, int number) { menu->Append(MenuCommand(number), LangMenu(number)); }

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

    wxMenu* convert = new wxMenu;
    AppendCommand(convert, ID_ENCODE);
    AppendCommand(convert, ID_STOP);
    convert->AppendSeparator();
    AppendCommand(convert, ID_TRIM);

    wxMenu* options = new wxMenu;
    options->AppendSubMenu(BuildLanguageMenu(), LangMenu(ID_LANGUAGE_MENU));
    // AppendSubMenu gives the item an ID of its own; the language table looks it up by 33006.
    options->FindItemByPosition(0)->SetId(MenuCommand(ID_LANGUAGE_MENU));
    options->Append(ID_PREFERENCES, LangMenu(ID_PREFERENCES_LABEL));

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
}

wxMenu* CMainFrame::BuildLanguageMenu() {
    wxMenu* menu = new wxMenu;
    const size_t count = std::min<size_t>(g_language.GetLanguageCount(),
                                          ID_LANGUAGE_LAST - ID_LANGUAGE_FIRST + 1);
    for (size_t index = 0; index < count; ++index) {
        const std::string name = g_language.GetLanguageString(index);
        wxMenuItem* item =
            menu->AppendRadioItem(MenuCommand(ID_LANGUAGE_FIRST + static_cast<int>(index)), ToWx(name));
        if (name == g_language.GetLanguage()) item->Check(true);
    }
    return menu;
}

void CMainFrame::RefreshLanguage() {
    wxMenuBar* bar = GetMenuBar();
    if (!bar) return;
    // These two carry standard command IDs, which the language table does not relabel.
    if (wxMenuItem* about = bar->FindItem(ID_ABOUT)) about->SetItemLabel(AboutLabel());
    if (wxMenuItem* preferences = bar->FindItem(ID_PREFERENCES))
        preferences->SetItemLabel(LangMenu(ID_PREFERENCES_LABEL));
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
    g_language.SetMenuBar(bar);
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
    if (!wxLaunchDefaultBrowser(ToWx(url))) {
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

void CMainFrame::OnClose(wxCloseEvent&) { Destroy(); }

void CMainFrame::OnUpdateNeedsJobList(wxUpdateUIEvent& event) {
    // The job list and the dialogs behind these commands are not part of the window yet.
    event.Enable(false);
}
