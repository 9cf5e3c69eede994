// The output panel, log window, status bar and file information window, on screen.
#include "joblist/FileInfoDescription.h"
#include "joblist/MediaProbe.h"
#include "joblist/RunLog.h"
#include "lang/ZemLanguage.h"
#include "settings/AppPref.h"
#include "skin/SkinMgr.h"
#include "tests/joblist/TestMedia.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "text/WxText.h"
#include "ui/InfoDlg.h"
#include "ui/LogWnd.h"
#include "ui/OutputPanel.h"
#include "ui/StatusBarWnd.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <regex>
#include <thread>

using qmtest::ScopedCwd;
using qmtest::ScopedEnv;
using qmtest::TempDir;
namespace fs = std::filesystem;

namespace {

// The default skin shipped in the source tree, used by the fixture and by the layout test.
const std::string kDefaultSkin = qmtest::SourceDir() + "/resources/skin/default";

/// A shown frame in a working directory of its own (so preferences go to its own config.ini),
/// with the home folder inside it, the English texts and the default skin.
class OutputWindows : public ::testing::Test {
protected:
    // m_cwd and m_home depend on m_dir, so they are declared after it. HOME points inside the
    // temporary folder, so the default output folder is created there.
    OutputWindows() : m_cwd(m_dir.Path()), m_home("HOME", m_dir.Path() + "/home") {
        g_pref.SetAppName("Quillmark");
        fs::create_directories(g_pref.GetAppBuddleDir());
        g_language.Init(qmtest::SourceDir() + "/resources", "English");
        g_skinMgr.SetSkinPath(kDefaultSkin);
        m_frame = new wxFrame(nullptr, wxID_ANY, "test", wxPoint(20, 20), wxSize(700, 200));
        m_frame->Show();
        // Waits up to 50 yields for the frame to reach the screen, so each test starts with a
        // visible frame.
        for (int round = 0; round < 50 && !m_frame->IsShownOnScreen(); ++round) wxYield();
    }
    ~OutputWindows() override {
        // Now, while the working directory is still the test's own.
        delete m_frame;
    }

    /// Runs the calls and events that other threads and CallAfter have queued.
    static void Deliver() {
        // ProcessPendingEvents runs queued events and CallAfter calls, and wxYield then lets the
        // toolkit handle its own pending work.
        wxTheApp->ProcessPendingEvents();
        wxYield();
    }

    /// Lets a window that was just shown appear, so that hiding it is not overtaken by its
    /// showing.
    static void ReachScreen(wxWindow* window) {
        for (int round = 0; round < 50 && !window->IsShownOnScreen(); ++round) wxYield();
        Deliver();
    }

    std::string Home() const { return m_dir.Path() + "/home"; }

    TempDir m_dir;
    ScopedCwd m_cwd;
    ScopedEnv m_home;
    wxFrame* m_frame = nullptr;
};

// A colour as "r,g,b" text, so a failed pixel check prints readable values.
std::string Rgb(int red, int green, int blue) {
    return std::to_string(red) + "," + std::to_string(green) + "," + std::to_string(blue);
}

std::string Rgb(const wxImage& image, int x, int y) {
    return Rgb(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

}  // namespace

TEST_F(OutputWindows, output_panel_creates_and_shows_the_folder_and_remembers_the_one_shown) {
    // With no OutputDir stored, the panel uses Movies/Quillmark under HOME and creates it.
    const std::string folder = Home() + "/Movies/Quillmark";
    ASSERT_FALSE(fs::exists(folder));
    COutputPanel* panel = new COutputPanel(m_frame);
    EXPECT_EQ(panel->GetOutputDir(), folder) << "first start: the default folder";
    EXPECT_TRUE(fs::is_directory(folder)) << "and it has been made";

    // ChangeValue sets the text without sending an edit event; the value is stored only when the
    // panel goes.
    panel->GetPathBox()->ChangeValue(ToWx(Home() + "/elsewhere"));
    panel->Destroy();
    Deliver();
    EXPECT_EQ(g_pref.GetString("OutputDir", "Preferences"), Home() + "/elsewhere") << "stored when the panel goes";

    const std::string deep = m_dir.Path() + "/new/parents/out";
    // A stored path whose parent folders do not exist must be created together with all its
    // parents.
    g_pref.PutString("OutputDir", deep, "Preferences");
    panel = new COutputPanel(m_frame);
    EXPECT_EQ(panel->GetOutputDir(), deep);
    EXPECT_TRUE(fs::is_directory(deep)) << "a stored folder under missing parents is made with them";
}

TEST_F(OutputWindows, an_output_folder_that_cannot_be_made_is_named_in_the_language_of_the_window) {
    // A plain file, so no folder can be created under it.
    const std::string blocker = m_dir.WriteFile("a file", "");
    std::vector<std::string> messages;
    // s_showMessage replaces the message box so the text can be collected. It is static and shared
    // by later tests, so it is set back to null at the end.
    COutputPanel::s_showMessage = [&](const wxString& text) { messages.push_back(FromWx(text)); };
    // /dev/zero is a device, not a folder, so it cannot be used as the output folder.
    const struct {
        const char* language;
        std::string folder;
        std::string message;
    } cases[] = {
        {"English", "/dev/zero", "The output folder could not be created:\n/dev/zero"},
        {"English", blocker + "/out", "The output folder could not be created:\n" + blocker + "/out"},
        {"Deutsch (Germany)", "/dev/zero", "Der Ausgabeordner konnte nicht angelegt werden:\n/dev/zero"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language + std::string(" ") + c.folder);
        // The language is loaded before the panel is made, because the message must be in the
        // window's language.
        g_language.Init(qmtest::SourceDir() + "/resources", c.language);
        g_pref.PutString("OutputDir", c.folder, "Preferences");
        messages.clear();
        COutputPanel* panel = new COutputPanel(m_frame);
        // The message may come through a queued call, so pending events are run before checking.
        Deliver();
        EXPECT_EQ(messages, std::vector<std::string>{c.message});
        panel->Destroy();
        Deliver();
    }
    COutputPanel::s_showMessage = nullptr;
    // g_language is global, so English is restored for the tests that follow.
    g_language.Init(qmtest::SourceDir() + "/resources", "English");
}

TEST_F(OutputWindows, output_panel_row_fits_between_the_skin_margins_and_browse_waits_for_the_converters) {
    g_skinMgr.LoadSkin(kDefaultSkin);
    COutputPanel* panel = new COutputPanel(m_frame);
    g_skinMgr.LoadSkin(kDefaultSkin);
    // A fixed 640 x 46 size keeps the margin arithmetic below independent of the frame;
    // PlaceChildren lays out the row for that size.
    panel->SetSize(0, 0, 640, 46);
    panel->PlaceChildren();

    const CSkinInfo& skin = panel->GetSkinInfo();
    const int left = skin.GetInt("LeftMargin", "OutputPanel");
    const int right = skin.GetInt("RightMargin", "OutputPanel");
    const wxRect path = panel->GetPathBox()->GetRect();
    const wxRect browse = panel->GetBrowseButton()->GetRect();
    const wxRect open = panel->GetOpenButton()->GetRect();
    wxClientDC dc(panel);
    dc.SetFont(panel->GetFont());
    // The path box must start past the left margin plus the width of the Destination label,
    // measured in the panel's font.
    EXPECT_GT(path.x, left + dc.GetTextExtent("Destination:").x) << "the path box starts after the destination text";
    EXPECT_LT(path.GetRight(), browse.x);
    EXPECT_LT(browse.GetRight(), open.x);
    // GetRight is the last pixel column, so + 1 is where the button ends, which must not pass 640
    // minus the right margin.
    EXPECT_LE(open.GetRight() + 1, 640 - right) << "the open button ends at the right margin";
    EXPECT_EQ(panel->GetBrowseButton()->GetLabel(), "Browse...");
    EXPECT_EQ(panel->GetOpenButton()->GetLabel(), "Open");

    bool encoding = true;
    // The query is read when the panel updates its UI state. Changing the captured flag and
    // forcing UpdateWindowUI shows that Browse follows it while Open stays enabled.
    panel->SetEncodingQuery([&encoding] { return encoding; });
    panel->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(panel->GetBrowseButton()->IsEnabled()) << "no other folder while converters run";
    EXPECT_TRUE(panel->GetOpenButton()->IsEnabled());
    encoding = false;
    panel->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(panel->GetBrowseButton()->IsEnabled());

    // Opening a folder that is gone opens nothing, but the folder shown is stored.
    const std::string gone = m_dir.Path() + "/gone";
    panel->GetPathBox()->ChangeValue(ToWx(gone));
    wxCommandEvent open_click(wxEVT_BUTTON, COutputPanel::ID_OUTPUT_OPEN);
    panel->ProcessWindowEvent(open_click);
    // Open stores the path shown as OutputDir even though the folder does not exist, and it must
    // not create the folder.
    EXPECT_EQ(g_pref.GetString("OutputDir", "Preferences"), gone);
    EXPECT_FALSE(fs::exists(gone));
}

TEST_F(OutputWindows, log_window_shows_its_buffer_only_while_shown_and_hides_when_closed) {
    CLogWnd* log = new CLogWnd(m_frame);
    EXPECT_FALSE(log->IsShown());
    EXPECT_EQ(log->GetTitle(), "Log Window");
    log->SelectJob("");

    log->AddLog("|first\n");
    log->ShowLog();
    // ShowLog leaves the text box alone while the window is hidden; the change is kept for the
    // first ShowLog after Show.
    EXPECT_EQ(log->GetTextBox()->GetValue(), "") << "a hidden window leaves its text box alone";

    log->Show();
    log->ShowLog();
    EXPECT_EQ(log->GetTextBox()->GetValue(), "  |first\n") << "the change waited for the window";

    // AddLog is called from another thread, as a converter's reader would call it; the text box
    // changes only at the next ShowLog on the main thread.
    std::thread reader([log] { log->AddLog("from a reader\n"); });
    reader.join();
    EXPECT_EQ(log->GetTextBox()->GetValue(), "  |first\n") << "new lines wait for the next ShowLog";
    log->ShowLog();
    EXPECT_EQ(log->GetTextBox()->GetValue(), "  |first\n  from a reader\n");

    log->Clear();
    // 0xff is never valid in UTF-8; the test only asks that something is shown.
    log->AddLog(std::string("bad byte \xff here\n"));
    log->ShowLog();
    EXPECT_NE(log->GetTextBox()->GetValue(), "") << "a line that is not UTF-8 still shows";

    // The window must reach the screen first, or the hide caused by Close could be overtaken by
    // the pending show.
    ReachScreen(log);
    log->Close();
    Deliver();
    EXPECT_FALSE(log->IsShown()) << "closing hides";
    // Close hides the window without destroying it, so it can be shown again.
    EXPECT_FALSE(log->IsBeingDeleted());
    // Layout: the text box starts at the top left and fills the width, and the All jobs box lies
    // below it within the client area.
    EXPECT_EQ(log->GetTextBox()->GetPosition(), wxPoint(0, 0));
    EXPECT_EQ(log->GetTextBox()->GetSize().x, log->GetClientSize().x) << "the text fills the window's width";
    const wxRect box = log->GetAllJobsBox()->GetRect();
    EXPECT_GE(box.y, log->GetTextBox()->GetSize().y) << "the controls sit below the text";
    EXPECT_LE(box.GetBottom(), log->GetClientSize().y);
    log->Destroy();
}

TEST_F(OutputWindows, log_window_shows_the_selected_job_or_the_whole_run_log_and_saves_what_it_shows) {
    CRunLog runLog;
    // A record headed by a bracketed tag, with a non-ASCII file name that tests text conversion.
    runLog.Append("[a] Started: /home/ann/Ünï clip.mp4\n  vemto ...\n");
    CLogWnd* log = new CLogWnd(m_frame);
    log->SetRunLog(&runLog);
    log->Show();
    log->ShowLog();
    auto shown = [log] { return FromWx(log->GetTextBox()->GetValue()); };
    // With no job selected and a run log attached, the whole run log is shown, and All jobs is
    // checked but disabled.
    EXPECT_EQ(shown(), runLog.GetText()) << "with no job selected, the run log";
    EXPECT_TRUE(log->GetAllJobsBox()->GetValue());
    EXPECT_FALSE(log->GetAllJobsBox()->IsEnabled()) << "there is no job to show instead";
    runLog.Append("[b] Done: Ünï clip.mp4\n");
    log->ShowLog();
    EXPECT_EQ(shown(), runLog.GetText()) << "new records show at the next ShowLog";

    const std::string record = "[a] Started: /home/ann/Ünï clip.mp4\n  vemto ...\n";
    log->SelectJob(record);
    log->AddLog("Stream #0:0: odd timestamps\n");
    log->ShowLog();
    // Selecting a job shows its record, followed by the converter lines added since, each indented
    // by two blanks.
    EXPECT_EQ(shown(), record + "  Stream #0:0: odd timestamps\n") << "the job's record heads its converter's lines";
    EXPECT_FALSE(log->GetAllJobsBox()->GetValue());
    EXPECT_TRUE(log->GetAllJobsBox()->IsEnabled());

    wxCommandEvent all(wxEVT_CHECKBOX, CLogWnd::ID_ALL_JOBS);
    all.SetInt(1);
    // The box's value is set before the event is sent, as a real click would leave it, and the
    // event carries the same state.
    log->GetAllJobsBox()->SetValue(true);
    log->GetAllJobsBox()->ProcessWindowEvent(all);
    EXPECT_EQ(shown(), runLog.GetText()) << "All jobs shows the run log while a job is selected";

    // Saved as shown, in UTF-8, over the file the user chose and nothing else.
    const std::string chosen = m_dir.WriteFile("saved/log.txt", "older text");
    ASSERT_TRUE(log->SaveLog(chosen));
    EXPECT_EQ(m_dir.ReadFile("saved/log.txt"), runLog.GetText());
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir.Path() + "/saved"), fs::directory_iterator()), 1);
    all.SetInt(0);
    log->GetAllJobsBox()->SetValue(false);
    log->GetAllJobsBox()->ProcessWindowEvent(all);
    ASSERT_TRUE(log->SaveLog(chosen));
    EXPECT_EQ(m_dir.ReadFile("saved/log.txt"), record + "  Stream #0:0: odd timestamps\n");
    // Saving into a missing folder fails and does not create the folder.
    EXPECT_FALSE(log->SaveLog(m_dir.Path() + "/missing folder/log.txt"));
    EXPECT_FALSE(fs::exists(m_dir.Path() + "/missing folder"));

    // The default name carries the date of the time given, as YYYY-MM-DD.
    EXPECT_TRUE(std::regex_match(CLogWnd::DefaultSaveName(std::time(nullptr)),
                                 std::regex(R"(quillmark-log-\d{4}-\d{2}-\d{2}\.txt)")));
    log->Destroy();
}

TEST_F(OutputWindows, status_text_posted_by_a_reader_reaches_the_bar_unless_the_bar_moved_on) {
    CStatusBarWnd* bar = new CStatusBarWnd(m_frame);
    EXPECT_EQ(bar->GetText(), "");

    // PostStatusText on a worker thread only queues the text; the text reaches the bar when
    // Deliver runs the queued events on the main thread.
    std::thread([bar] { bar->PostStatusText("frame=  25 fps= 50"); }).join();
    EXPECT_EQ(bar->GetText(), "") << "shown on the main thread, not by the reader";
    Deliver();
    EXPECT_EQ(bar->GetText(), "frame=  25 fps= 50");

    // A line of the job that was selected before arrives after the bar followed another job.
    std::thread([bar] { bar->PostStatusText("old job"); }).join();
    // NewAttachment runs after the post but before delivery, so the queued old-job text must be
    // discarded.
    bar->NewAttachment();
    Deliver();
    EXPECT_EQ(bar->GetText(), "frame=  25 fps= 50") << "the late line is dropped";
    std::thread([bar] { bar->PostStatusText("new job"); }).join();
    Deliver();
    EXPECT_EQ(bar->GetText(), "new job");

    // A direct write outranks lines still on their way.
    std::thread([bar] { bar->PostStatusText("late"); }).join();
    // WriteText on the main thread sets the bar at once and discards posts still queued.
    bar->WriteText("");
    Deliver();
    EXPECT_EQ(bar->GetText(), "");
}

TEST_F(OutputWindows, status_bar_frames_its_bitmap_without_seams_and_draws_nothing_with_bg_mode_set) {
    // A skin whose status bitmap changes colour on every row, 40 x 20.
    const std::string skin = m_dir.Path() + "/skin";
    for (int bgMode : {0, 1}) {
        m_dir.WriteFile("skin/skin_imac.ini", "[Main]\nName=Rows\n[StatusBar]\nBackground=status.bmp\nBgMode=" +
                                                  std::to_string(bgMode) + "\n");
        wxImage rows(40, 20);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x) rows.SetRGB(x, y, 10 * y, 200 - 5 * y, x < 4 || x >= 36 ? 255 : 0);
        ASSERT_TRUE(rows.SaveFile(ToWx(skin + "/status.bmp"), wxBITMAP_TYPE_BMP));
        g_skinMgr.SetSkinPath(skin);
        CStatusBarWnd* bar = new CStatusBarWnd(m_frame);
        g_skinMgr.LoadSkin(skin);
        // The 40 x 20 bitmap is stretched to 300 x 20, so the ends must stay four columns wide
        // while the middle is filled.
        bar->SetSize(0, 0, 300, 20);
        bar->WriteText(bgMode ? "not drawn either" : "");

        wxBitmap canvas(300, 20);
        {
            wxMemoryDC dc(canvas);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            // The bar paints onto a white bitmap. The DC closes at the end of the block, before
            // the bitmap is converted to an image.
            bar->DrawBackGround(&dc);
        }
        const wxImage painted = canvas.ConvertToImage();
        if (bgMode == 0) {
            for (int y = 0; y < 20; ++y) {
                // Columns 2 and 296 to 299 are end columns (blue 255): 296 to 299 match source
                // columns 36 to 39 unscaled. 5, 35, 36 and 150 lie in the stretched middle (blue
                // 0). Every row keeps its own colour, so there is no vertical scaling or seam.
                for (int x : {2, 5, 35, 36, 150, 296, 299})
                    ASSERT_EQ(Rgb(painted, x, y), Rgb(10 * y, 200 - 5 * y, x < 4 || x >= 296 ? 255 : 0))
                        << "at " << x << "," << y;
            }
        } else {
            // With BgMode 1 nothing is drawn, so every sampled pixel keeps the white background.
            for (int x = 0; x < 300; x += 7)
                for (int y = 0; y < 20; ++y) ASSERT_EQ(painted.GetRed(x, y), 255) << "at " << x << "," << y;
        }
        bar->Destroy();
        Deliver();
    }
}

TEST(InformationLayout, values_line_up_after_the_longest_label_and_keep_their_colons) {
    // Raw text as the description pieces arrive: four-blank indents, runs of blanks around values,
    // blank and repeated empty lines, a value that contains a colon, and an empty value.
    const std::string description =
        "    \n    Folder:    /films/part: one    \n    File name:    a.mp4    \n\n\n    General\n"
        "            Duration:            00:00:02\n    Display aspect:            16:9\n    Video stream\n"
        "    Empty:    \n";
    // Labels are indented by two blanks. Values start at column 19, two past the longest label
    // "Display aspect:" (2 + 15 + 2), even for an empty value. Headings sit flush left with one
    // empty line before them. The leading blank line is dropped, runs of empty lines become one,
    // and the last line has no newline.
    EXPECT_EQ(CInfoDlg::LayOutText(description),
              "  Folder:          /films/part: one\n"
              "  File name:       a.mp4\n"
              "\n"
              "General\n"
              "  Duration:        00:00:02\n"
              "  Display aspect:  16:9\n"
              "\n"
              "Video stream\n"
              "  Empty:           ");
    EXPECT_EQ(CInfoDlg::LayOutText(""), "");
    // Chinese labels end with the full-width colon and take two columns a character.
    EXPECT_EQ(CInfoDlg::LayOutText("    \xE6\x97\xB6\xE9\x95\xBF\xEF\xBC\x9A 00:00:02\n    Folder: /a\n"),
              "  \xE6\x97\xB6\xE9\x95\xBF\xEF\xBC\x9A   00:00:02\n"
              "  Folder:  /a");
}

TEST_F(OutputWindows, information_window_shows_the_description_of_a_probed_file) {
    // The sample media are made with ffmpeg; without it the test fails instead of being skipped.
    if (!qmtest::TestMedia::HaveFfmpeg())
        FAIL() << "cannot make the test media: the ffmpeg program, which makes the sample media, is not installed";
    const std::string path = qmtest::TestMedia::Path("clip.mp4");
    ASSERT_FALSE(path.empty());
    _ZemFileInfo info;
    // GetAVFileInfo returns 1 once the file has been read into info.
    ASSERT_EQ(GetAVFileInfo(path, info), 1);

    CInfoDlg* dialog = new CInfoDlg(m_frame);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(dialog->GetTitle(), "File Info");
    dialog->AppendText("left over from the last file");
    // ClearText must drop what was appended before, so none of it is left in the buffer.
    dialog->ClearText();
    DescribeFileInfo(info, [dialog](const std::string& piece) { dialog->AppendText(piece); });
    dialog->AppendText("");
    // An empty piece and a 500-character piece are appended; the buffer checks below show that the
    // long piece is ignored.
    dialog->AppendText(std::string(500, 'x'));
    EXPECT_EQ(dialog->GetTextBox()->GetValue(), "") << "the text box waits for ShowText";
    dialog->ShowText();

    // The pieces as they came, four blanks before each.
    const std::string& buffer = dialog->GetBuffer();
    // rfind from position 0 checks that the buffer starts with the folder line.
    EXPECT_EQ(buffer.rfind("    \n    Folder:    " + fs::path(path).parent_path().string() + "    \n", 0), 0u)
        << buffer;
    EXPECT_NE(buffer.find("    Frame size:            160x120\n"), std::string::npos) << buffer;
    EXPECT_EQ(buffer.find("left over"), std::string::npos);
    EXPECT_EQ(buffer.find("xxxxx"), std::string::npos) << "pieces of 500 characters are ignored";

    // On screen: headings at the left, every value in one column after the longest label.
    const std::string text = FromWx(dialog->GetTextBox()->GetValue());
    const std::string folder = fs::path(path).parent_path().string();
    const std::string expected = "  Folder:       " + folder +
                                 "\n"
                                 "  File name:    clip.mp4\n"
                                 "\n"
                                 "General\n"
                                 "  Duration:     00:00:02\n";
    // Values start at column 16, two past the longest label "Sample rate:" (2 + 12 + 2).
    EXPECT_EQ(text.rfind(expected, 0), 0u) << text;
    for (const char* line : {"Video stream\n  Codec:        h264\n", "  Frame size:   160x120\n",
                                    "Audio stream\n", "  Sample rate:  44100Hz\n"})
        EXPECT_NE(text.find(line), std::string::npos) << "missing \"" << line << "\" in\n" << text;
    // The laid-out text does not end with a newline.
    EXPECT_NE(text.back(), '\n');

    dialog->Show();
    ReachScreen(dialog);
    // Every line fits the window: no line cut off at the bottom or the right.
    {
        wxClientDC dc(dialog->GetTextBox());
        dc.SetFont(dialog->GetTextBox()->GetFont());
        const wxSize box = dialog->GetTextBox()->GetClientSize();
        const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
        // The line count times the character height must fit the box's client height, and the
        // folder line must fit its width.
        EXPECT_LE(lines * dc.GetCharHeight(), box.y);
        EXPECT_LE(dc.GetTextExtent(ToWx("  Folder:       " + folder)).x, box.x);
    }
    dialog->Close();
    Deliver();
    // Closing only hides the dialog, so it is destroyed explicitly afterwards.
    EXPECT_FALSE(dialog->IsShown()) << "closing hides";
    dialog->Destroy();
}
