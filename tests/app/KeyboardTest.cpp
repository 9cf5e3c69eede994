// The main window, the trim dialog and the preferences driven from the keyboard alone, with key
// presses sent through the display server as a user's keyboard sends them.
#include "app/MainFrame.h"
#include "joblist/MediaListCtrl.h"
#include "joblist/MediaListWnd.h"
#include "skin/AButton.h"
#include "tests/support/TestBundle.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

void Pump(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        wxYield();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void Press(int key, int modifiers = wxMOD_NONE) {
    wxUIActionSimulator keyboard;
    keyboard.Char(key, modifiers);
    Pump(60);
}

std::string Describe(wxWindow* window) {
    if (!window) return "(none)";
    std::string text = wxString(window->GetClassInfo()->GetClassName()).ToStdString() + "#" + std::to_string(window->GetId());
    const wxRect rect = window->GetScreenRect();
    text += " @" + std::to_string(rect.x) + "," + std::to_string(rect.y);
    if (auto* skinButton = dynamic_cast<AButton*>(window)) text += skinButton->IsButtonEnabled() ? " on" : " off";
    if (window->GetParent()) text += " in " + wxString(window->GetParent()->GetClassInfo()->GetClassName()).ToStdString() + "#" + std::to_string(window->GetParent()->GetId());
    return text;
}

/// The windows that Tab visits from `start`, `start` first, until it comes back.
std::vector<wxWindow*> TabChain(wxWindow* start, int limit = 60) {
    start->SetFocus();
    Pump(100);
    std::vector<wxWindow*> chain{wxWindow::FindFocus()};
    for (int step = 0; step < limit; ++step) {
        Press(WXK_TAB);
        wxWindow* focus = wxWindow::FindFocus();
        GtkWidget* gfocus = gtk_window_get_focus(GTK_WINDOW(wxGetTopLevelParent(start)->GetHandle()));
        std::printf("gtk: %s %p\n", gfocus ? G_OBJECT_TYPE_NAME(gfocus) : "-", (void*)gfocus);
        if (focus == chain.front()) break;
        chain.push_back(focus);
    }
    return chain;
}

class KeyboardTest : public ::testing::Test {
protected:
    qmtest::TestBundle m_bundle;
};

}  // namespace

TEST_F(KeyboardTest, explore) {
    CMainFrame* frame = new CMainFrame("Quillmark");
    frame->Show();
    frame->Raise();
    Pump(500);
    for (wxWindow* w : TabChain(frame->GetMediaList()->GetListCtrl()->GetItemWindow())) std::printf("%s\n", Describe(w).c_str());
    delete frame;
}
