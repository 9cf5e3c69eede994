// The main window converting real files with the real converter, in a bundle of the test's own.
#include "app/MainFrame.h"
#include "app/MainMetrics.h"
#include "joblist/MediaItemData.h"
#include "joblist/MediaListCtrl.h"
#include "joblist/MediaListWnd.h"
#include "joblist/MediaProbe.h"
#include "joblist/RunRecord.h"
#include "lang/TextIds.h"
#include "lang/ZemLanguage.h"
#include "profile/ProfileFromFile.h"
#include "profilepanel/AdvPropCtrl.h"
#include "profilepanel/PropfileSet.h"
#include "settings/AppPref.h"
#include "skin/SkinMgr.h"
#include "tests/support/BrokenTitleSet.h"
#include "tests/support/Pump.h"
#include "tests/support/TestBundle.h"
#include "tests/support/TestPaths.h"
#include "text/WxText.h"
#include "ui/LogWnd.h"
#include "ui/OutputPanel.h"
#include "ui/StatusBarWnd.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

using qmtest::ScopedCwd;
using qmtest::ScopedEnv;
using qmtest::TempDir;
namespace fs = std::filesystem;

using qmtest::Pump;

namespace {

/// A bundle whose executables and data are the build's, with a Resources folder of its own for
/// config.ini, and a home folder of its own for the output.
class MainWindowTest : public ::testing::Test {
protected:
    /// A clip of `seconds` made with the ffmpeg program; false when it cannot be made.
    static bool MakeClip(const std::string& path, int seconds, const char* size = "320x240") {
        // Builds a clip from ffmpeg's lavfi test pattern and sine tone, cut to `seconds` by -t and
        // -shortest. The path is wrapped in single quotes so spaces and double quotes in it reach
        // ffmpeg whole, and stdin comes from /dev/null so ffmpeg cannot stop to read the terminal.
        const std::string command =
            "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=" + std::string(size) +
            ":rate=25 -f lavfi -i sine=sample_rate=44100 -t " + std::to_string(seconds) +
            " -c:v libx264 -preset ultrafast -c:a aac -shortest '" + path + "' </dev/null";
        // std::system gives 0 only when the shell ran the command and it exited with status 0.
        return std::system(command.c_str()) == 0;
    }

    // Polls the predicate, pumping events for 50 ms per round, 20 rounds per second, so the
    // default 60 seconds allows 1200 rounds. done() is asked once more at the end so a condition
    // met during the last pump still counts.
    template <typename Predicate>
    static bool PumpUntil(Predicate done, int seconds = 60) {
        for (int round = 0; round < seconds * 20 && !done(); ++round) Pump(50);
        return done();
    }

    // Collects the names of the .part files in a folder. An error opening or stepping the
    // directory ends the loop with what was found so far, so a missing folder gives an empty list.
    static std::vector<std::string> Leftovers(const std::string& folder) {
        std::vector<std::string> names;
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            if (it->path().extension() == ".part") names.push_back(it->path().filename().string());
        return names;
    }

    qmtest::TestBundle m_bundle;
    // Members are built in declaration order, so this reference is bound only after m_bundle
    // exists; it must stay declared after m_bundle.
    const TempDir& m_dir = m_bundle.Dir();
};

// Rows are given as indexes into the job rows, and at() throws on an index past the end. Selecting
// rows programmatically does not run the list window's change handler here, so it is called with
// the control's selection, and the checks that follow see the window as it is for that selection.
void Select(CMediaListWnd* list, std::initializer_list<size_t> rows) {
    CMediaListCtrl* control = list->GetListCtrl();
    control->UnselectAll();
    for (const size_t row : rows) control->SelectItem(control->GetJobRows().at(row));
    list->MediaListItemChangedHandler(control->GetSelection());
}

}  // namespace

// With the default skin and a 980x680 client area, the list fills from (10,10) to y 600, where the
// output panel starts. The panel's 46 rows end at 646, and the status bar sits 6 lower, at 652.
TEST_F(MainWindowTest, default_skin_lays_the_panels_out) {
    CMainFrame* frame = new CMainFrame("Quillmark");
    frame->Show();
    frame->SetClientSize(980, 680);
    frame->PlaceChildren();
    const CMediaListWnd* list = frame->GetMediaList();
    EXPECT_EQ(list->GetPosition(), wxPoint(10, 10));
    EXPECT_EQ(list->GetSize(), wxSize(610, 590));
    EXPECT_EQ(frame->GetOutputPanel()->GetPosition(), wxPoint(10, 600));
    EXPECT_EQ(frame->GetOutputPanel()->GetSize(), wxSize(610, 46));
    EXPECT_EQ(frame->GetStatusWnd()->GetPosition(), wxPoint(10, 652));
    EXPECT_EQ(frame->GetStatusWnd()->GetSize(), wxSize(560, 20));
    // A shown progress row takes 20 pixels from the list, 590 to 570, and the output panel moves
    // up by the same amount, 600 to 580.
    frame->ShowProgress(true, 40);
    EXPECT_EQ(list->GetSize(), wxSize(610, 570)) << "the progress row takes its room from the list";
    EXPECT_EQ(frame->GetOutputPanel()->GetPosition(), wxPoint(10, 580));
    delete frame;
}

// The extension is matched without regard to case. A .mov inside an application bundle's Resources
// folder is refused even though its type is accepted elsewhere.
TEST_F(MainWindowTest, drop_filter_takes_media_files_only) {
    const std::pair<const char*, bool> cases[] = {
        {"/home/ann/clip.mov", true},   {"/home/ann/CLIP.MOV", true},
        {"/home/ann/song.mp3", true},   {"/Applications/Player.app/Contents/Resources/intro.mov", false},
        {"/home/ann/notes.txt", false},
    };
    for (const auto& [path, accepted] : cases) EXPECT_EQ(CMediaListWnd::IsSupportedDrop(path), accepted) << path;
}

// The two bytes of the name are escaped in the log as a backslash and three octal digits, 0xE9 as
// \351 and 0xFF as \377, while the folder part of the path is shown as it is.
TEST_F(MainWindowTest, a_file_not_added_is_named_in_the_log_with_the_reason) {
    // A name that is not UTF-8 (as a command line or an older file system can give) cannot be
    // held by the job list: it is refused with a line that shows it, its stray bytes escaped.
    const std::string unnamable = m_dir.WriteFile(std::string("caf\xe9 \xff.mp4"), "");
    // An empty .txt file, refused by its type alone.
    const std::string text = m_dir.WriteFile("notes.txt", "");
    auto* frame = new CMainFrame("Quillmark");
    frame->GetMediaList()->AddFiles({unnamable, text});
    // Both files are refused, so the list stays empty and the log window falls back to the run
    // log.
    EXPECT_EQ(frame->GetMediaList()->GetItemCount(), 0u);
    // What the log window shows: with nothing added, nothing selected, so the run log.
    const std::string log = frame->GetLogWnd()->GetShownText();
    EXPECT_NE(log.find(m_dir.Path() + "/caf\\351 \\377.mp4 was not added: its name is not valid UTF-8"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("notes.txt was not added: files of this type cannot be converted."), std::string::npos) << log;
    delete frame;
}

// The bundle's profile folder is replaced by an empty one that holds only a file that does not
// parse as a profile.
TEST_F(MainWindowTest, without_a_usable_profile_adding_files_says_so) {
    const fs::path profiles = fs::path(m_dir.Path()) / "Quillmark.app/Contents/Resources/profile";
    fs::remove(profiles);
    fs::create_directories(profiles);
    m_dir.WriteFile("Quillmark.app/Contents/Resources/profile/broken.pf", "not a profile at all\n");
    std::vector<std::string> messages;
    // s_showMessage is static, so the hook replaces the message box for every list window. It
    // captures the local vector, and it must be cleared before the test ends, as is done after the
    // checks.
    CMediaListWnd::s_showMessage = [&](const wxString& text) { messages.push_back(FromWx(text)); };
    auto* frame = new CMainFrame("Quillmark");
    const std::string clip = m_dir.WriteFile("clip.mp4", "");
    frame->GetMediaList()->AddFiles({clip});
    EXPECT_EQ(frame->GetMediaList()->GetItemCount(), 0u);
    // Exactly one message: the refusal is told once for the add, not once per file.
    ASSERT_EQ(messages.size(), 1u);
    // The message names the profile folder, so the user can see where the profiles were looked
    // for.
    EXPECT_NE(messages[0].find(profiles.string()), std::string::npos) << messages[0];
    CMediaListWnd::s_showMessage = nullptr;
    delete frame;
}

TEST_F(MainWindowTest, a_skin_with_broken_sizes_still_gives_a_window_on_the_screen) {
    const fs::path skin = fs::path(m_dir.Path()) / "broken-skin";
    fs::copy(fs::path(qmtest::SourceDir()) / "resources/skin/default", skin);
    // Only the skin's .ini files are edited, and every one of them gets the same broken values.
    for (const auto& entry : fs::directory_iterator(skin)) {
        if (entry.path().extension() != ".ini") continue;
        std::ifstream in(entry.path());
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Each key is searched for at the start of a line, after a newline, so that "Width=" does
        // not match inside "PlayerWndWidth=". A key on the very first line of a file would not be
        // found this way.
        for (const char* key : {"Width=", "Height=", "PlayerWndWidth=", "TopSpace="}) {
            const size_t at = text.find(std::string("\n") + key);
            // Replaces the whole line from the key to the next newline. For "\nWidth=980\n" at
            // offset 0 the key starts at 1, the next newline is at 10, and 10-0-1 = 9 characters,
            // "Width=980", become "Width=0". Keys starting with W get 0 and the others get
            // INT_MAX.
            text.replace(at + 1, text.find('\n', at + 1) - at - 1,
                         std::string(key) + (key[0] == 'W' ? "0" : "2147483647"));
        }
        // The temporary stream truncates the file and writes the edited text back before the next
        // file is read.
        std::ofstream(entry.path()) << text;
    }
    // last_skin points the new frame at the copied, broken skin.
    g_pref.PutString("last_skin", skin.string(), "Preferences");
    auto* frame = new CMainFrame("Quillmark");
    frame->Show();
    // Gives the show and any resize it triggers 200 ms of events before the window's rectangle is
    // read.
    Pump(200);
    // The client area of the first display is the screen the window must fit.
    const wxRect screen = wxDisplay(0u).GetClientArea();
    const wxRect window = frame->GetRect();
    EXPECT_GE(window.width, kLeastWindowWidth);
    EXPECT_GE(window.height, kLeastWindowHeight);
    EXPECT_LE(window.width, screen.width);
    EXPECT_LE(window.height, screen.height);
    EXPECT_TRUE(screen.Contains(window.GetTopLeft())) << "the window starts on the screen";
    EXPECT_GT(frame->GetMediaList()->GetSize().y, 100) << "the job list keeps room";
    delete frame;
}

TEST_F(MainWindowTest, two_clips_convert_end_to_end) {
    const std::string first = m_dir.Path() + "/home/first clip.mp4";
    // A double quote in the file name checks that quoting holds from the job list through to the
    // converter and the output name.
    const std::string second = m_dir.Path() + "/home/second \"take\".mp4";
    for (const std::string& clip : {first, second}) {
        const std::string command =
            "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=320x240:rate=15 "
            "-f lavfi -i sine=sample_rate=44100 -t 2 -c:v libx264 -preset ultrafast -c:a aac "
            "-shortest '" +
            clip + "' </dev/null";
        // FAIL() is fatal and returns from the test, so no frame is made when the clips cannot be
        // made.
        if (std::system(command.c_str()) != 0) FAIL() << "cannot make the test media: the ffmpeg program is needed to make the test clips";
    }
    CMainFrame* frame = new CMainFrame("Quillmark");
    frame->Show();
    CMediaListWnd* list = frame->GetMediaList();
    // A zero start pause, so jobs begin converting without waiting.
    list->GetQueue().SetStartPause(std::chrono::milliseconds(0));
    list->AddFiles({first, second});
    ASSERT_EQ(list->GetItemCount(), 2u);
    for (const MediaItemData* job : list->GetJobs()) EXPECT_EQ(job->status, JOB_READY);

    // 1034 is the id the list window takes as its encode button, as the IsEncoding check right
    // after shows.
    wxCommandEvent encode(wxEVT_BUTTON, 1034);
    list->ProcessWindowEvent(encode);
    EXPECT_TRUE(list->IsEncoding(true));
    // Waits at most 600 rounds of 100 ms, about a minute, for the run to end.
    for (int round = 0; round < 600 && list->IsEncoding(true); ++round) Pump(100);
    Pump(600);  // one more tick: the gauge goes

    const std::string folder = m_dir.Path() + "/home/Movies/Quillmark";
    for (const MediaItemData* job : list->GetJobs()) {
        EXPECT_EQ(job->status, JOB_DONE) << job->sourcePath;
        // Outputs go to Movies/Quillmark under the bundle's own home folder.
        EXPECT_EQ(fs::path(job->targetPath).parent_path(), fs::path(folder));
        _ZemFileInfo info;
        // GetAVFileInfo gives 1 when the output can be read; the checks after it show the 2-second
        // length and the 320-pixel width are kept.
        ASSERT_EQ(GetAVFileInfo(job->targetPath, info), 1) << job->targetPath;
        EXPECT_EQ(info.seconds, 2);
        ASSERT_EQ(info.video_streams.GetCount(), 1u);
        EXPECT_EQ(info.video_streams[0].width, 320);
    }
    // The output keeps the source's base name, quotes and space included, with .m4v in place of
    // .mp4.
    EXPECT_TRUE(fs::exists(folder + "/first clip.m4v"));
    EXPECT_TRUE(fs::exists(folder + "/second \"take\".m4v"));
    delete frame;
}

TEST_F(MainWindowTest, a_conversion_is_recorded_in_the_run_log_which_the_next_start_shows_again) {
    const std::string clip = m_dir.Path() + "/home/log clip.mp4";
    if (!MakeClip(clip, 2)) FAIL() << "cannot make the test media: the ffmpeg program is needed to make the test clip";
    // The run log is kept in the settings folder, which the bundle keeps apart, so it starts
    // empty.
    const std::string keptPath = g_pref.GetSettingsDir() + "/run.log";
    CMainFrame* frame = new CMainFrame("Quillmark");
    frame->Show();
    CMediaListWnd* list = frame->GetMediaList();
    list->GetQueue().SetStartPause(std::chrono::milliseconds(0));
    list->AddFiles({clip});
    wxCommandEvent encode(wxEVT_BUTTON, 1034);
    list->ProcessWindowEvent(encode);
    ASSERT_TRUE(PumpUntil([&] { return !list->IsEncoding(true); }));
    Pump(600);
    const MediaItemData* job = list->GetJobs().at(0);
    ASSERT_EQ(job->status, JOB_DONE);

    std::ifstream in(keptPath, std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The kept file equals this one job's record, so one run writes one record and nothing else.
    EXPECT_EQ(kept, job->runRecord) << "one run, one record";
    EXPECT_NE(kept.find("] Started: " + clip + "\n  "), std::string::npos) << kept;
    EXPECT_NE(kept.find("/vemto "), std::string::npos) << kept;
    // The source appears in single quotes between spaces, the form a shell would need to run the
    // command line again.
    EXPECT_NE(kept.find(" '" + clip + "' "), std::string::npos) << "the source, quoted for a shell: " << kept;
    const std::string size = RunRecord::SizeText(static_cast<int64_t>(fs::file_size(job->targetPath)));
    // The size in the record is formatted by RunRecord::SizeText from the output's real size on
    // disk, so both sides use the same rounding.
    EXPECT_NE(kept.find("] Done: log clip.mp4, output: log clip.m4v (" + size + "), "), std::string::npos) << kept;
    EXPECT_NE(kept.find("× real time\n"), std::string::npos) << kept;

    // With no job selected the log window shows the run log; with the job, its record first.
    CLogWnd* log = frame->GetLogWnd();
    log->Show();
    // An empty item stands for no selection, for which the log window shows the whole run log.
    list->MediaListItemChangedHandler(CColumnTreeItem());
    EXPECT_EQ(FromWx(log->GetTextBox()->GetValue()), kept);
    const CColumnTreeItem row = list->GetListCtrl()->GetJobRows().at(0);
    list->GetListCtrl()->SelectItem(row);
    list->MediaListItemChangedHandler(row);
    // rfind with position 0 finds only a match at the start, so this checks that the text begins
    // with the run log.
    EXPECT_EQ(FromWx(log->GetTextBox()->GetValue()).rfind(kept, 0), 0u);
    delete frame;

    // A second frame, built after the first is deleted, reads the kept log back from disk.
    frame = new CMainFrame("Quillmark");
    EXPECT_EQ(frame->GetMediaList()->GetRunLog().GetText(), kept) << "the last runs' log is read back";
    delete frame;
}

TEST_F(MainWindowTest, a_dvd_title_set_converts_from_the_job_list) {
    const std::string corpus = qmtest::DvdCorpus();
    // Both paths are single-quoted for the shell. The script authors the test title sets into the
    // corpus folder, and its output is thrown away.
    const std::string make = "'" + qmtest::SourceDir() + "/tools/make_dvd_corpus.sh' '" + corpus + "' >/dev/null";
    if (std::system(make.c_str()) != 0)
        FAIL() << "cannot make the test media: ffmpeg and dvdauthor are needed to author the test title set";
    // Only the title set's IFO and its first VOB are copied, under a folder whose name has double
    // quotes. That folder, the one above VIDEO_TS, names the output.
    const fs::path folder = fs::path(m_dir.Path()) / "home/My \"Holiday\" DVD/VIDEO_TS";
    fs::create_directories(folder);
    for (const char* name : {"VTS_01_0.IFO", "VTS_01_1.VOB"})
        fs::copy_file(corpus + "/pal_43_ac3/VIDEO_TS/" + name, folder / name);

    CMainFrame* frame = new CMainFrame("Quillmark");
    frame->Show();
    CMediaListWnd* list = frame->GetMediaList();
    list->GetQueue().SetStartPause(std::chrono::milliseconds(0));
    // Adding the IFO alone gives one job for the title set, probed as 6 seconds of 576-line video.
    list->AddFiles({(folder / "VTS_01_0.IFO").string()});
    ASSERT_EQ(list->GetItemCount(), 1u);
    MediaItemData* job = list->GetJobs().at(0);
    EXPECT_EQ(job->status, JOB_READY);
    EXPECT_EQ(job->fileInfo.seconds, 6);
    ASSERT_EQ(job->fileInfo.video_streams.GetCount(), 1u);
    EXPECT_EQ(job->fileInfo.video_streams[0].height, 576);

    wxCommandEvent encode(wxEVT_BUTTON, 1034);
    list->ProcessWindowEvent(encode);
    for (int round = 0; round < 600 && list->IsEncoding(true); ++round) Pump(100);
    Pump(600);
    ASSERT_EQ(job->status, JOB_DONE) << job->sourcePath;
    // The output is named after the disc folder, then an en dash and the title number.
    EXPECT_EQ(fs::path(job->targetPath).filename(), "My \"Holiday\" DVD – Title 1.m4v") << "named after the disc";
    _ZemFileInfo info;
    ASSERT_EQ(GetAVFileInfo(job->targetPath, info), 1) << job->targetPath;
    EXPECT_EQ(info.seconds, 6);
    EXPECT_EQ(info.video_streams.GetCount(), 1u);
    EXPECT_EQ(info.audio_streams.GetCount(), 1u);
    delete frame;
}

TEST_F(MainWindowTest, a_dvd_title_set_adds_a_job_for_each_title_long_enough_and_a_restart_keeps_them) {
    const std::string corpus = qmtest::DvdCorpus();
    const std::string make = "'" + qmtest::SourceDir() + "/tools/make_dvd_corpus.sh' '" + corpus + "' >/dev/null";
    if (std::system(make.c_str()) != 0)
        FAIL() << "cannot make the test media: ffmpeg and dvdauthor are needed to author the test title set";
    // Titles of 11 s, 4 s and 12 s.
    const fs::path folder = fs::path(m_dir.Path()) / "home/Night \"Film\" ü/VIDEO_TS";
    fs::create_directories(folder);
    for (const char* name : {"VTS_01_0.IFO", "VTS_01_1.VOB"})
        fs::copy_file(corpus + "/titles_tracks/VIDEO_TS/" + name, folder / name);
    const std::string ifo = (folder / "VTS_01_0.IFO").string();

    struct Expected {
        int chain, seconds;
        const char* row;
    };
    const Expected shortSkipped[] = {
        {1, 11, "Night \"Film\" ü – Title 1 (0:00:11)"},
        {3, 12, "Night \"Film\" ü – Title 3 (0:00:12)"},
    };
    const Expected all[] = {
        {1, 11, "Night \"Film\" ü – Title 1 (0:00:11)"},
        {2, 4, "Night \"Film\" ü – Title 2 (0:00:04)"},
        {3, 12, "Night \"Film\" ü – Title 3 (0:00:12)"},
    };
    // The first add gives the two titles of 10 s or more, and the second add, with a lower
    // minimum, adds all three again. The list keeps both copies, so five jobs are expected in this
    // order.
    std::vector<Expected> expected(std::begin(shortSkipped), std::end(shortSkipped));
    expected.insert(expected.end(), std::begin(all), std::end(all));

    // The second round builds a new frame without adding anything, so its five jobs can come only
    // from the list kept by the first round.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "added" : "restored");
        CMainFrame* frame = new CMainFrame("Quillmark");
        CMediaListWnd* list = frame->GetMediaList();
        if (start == 0) {
            list->AddFiles({ifo});  // the 4 s title is shorter than the 10 s of the default
            ASSERT_EQ(list->GetItemCount(), 2u);
            // Lowering the minimum to 3 seconds lets the 4 s title through on the next add.
            g_pref.PutInt("DvdMinimumTitleSeconds", 3, "Preferences");
            list->AddFiles({ifo});
        }
        ASSERT_EQ(list->GetItemCount(), expected.size());
        const JobList jobs = list->GetJobs();
        const auto rows = list->GetListCtrl()->GetJobRows();
        for (size_t index = 0; index < expected.size(); ++index) {
            SCOPED_TRACE(index);
            EXPECT_EQ(jobs[index]->status, JOB_READY);
            // Each job's profile carries its title's chain number as pgc, matching the number in
            // its row text and output name.
            EXPECT_EQ(jobs[index]->profile->GetVal("pgc"), std::to_string(expected[index].chain));
            EXPECT_EQ(jobs[index]->duration, expected[index].seconds);
            EXPECT_EQ(list->GetListCtrl()->GetItemText(rows.at(index), 0), expected[index].row);
            EXPECT_EQ(jobs[index]->profile->GetOutputName(),
                      "Night \"Film\" ü – Title " + std::to_string(expected[index].chain));
        }
        delete frame;
    }
    // Puts the minimum back to the 10 s default. An ASSERT failing above returns before this line
    // and leaves 3 in place.
    g_pref.PutInt("DvdMinimumTitleSeconds", 10, "Preferences");
}

TEST_F(MainWindowTest, a_title_set_that_crashes_the_dvd_library_is_added_as_unsupported_and_the_list_goes_on) {
    const std::string broken =
        qmtest::MakeTitleSetWithImpossibleChainCount(m_dir.Path() + "/home/Bad \"DVD\" ü/VIDEO_TS");
    // An empty path means the title set could not be authored.
    if (broken.empty()) FAIL() << "cannot make the test media: ffmpeg and dvdauthor are needed to author the title set";
    const std::string clip = m_dir.Path() + "/home/after it.mp4";
    if (!MakeClip(clip, 1, "160x120")) FAIL() << "cannot make the test media: the ffmpeg program is needed";

    // Added, and brought back at the next start from the kept list: both times examined anew.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "added" : "restored");
        CMainFrame* frame = new CMainFrame("Quillmark");
        CMediaListWnd* list = frame->GetMediaList();
        // The plain clip comes after the broken title set, so the check on it shows that the list
        // goes on past the failure.
        if (start == 0) list->AddFiles({broken, clip});
        ASSERT_EQ(list->GetItemCount(), 2u);
        const JobList jobs = list->GetJobs();
        EXPECT_EQ(jobs[0]->sourcePath, broken);
        EXPECT_EQ(jobs[0]->status, JOB_UNUSABLE);
        // Column 4 of the row shows the unsupported status text in the current language.
        EXPECT_EQ(list->GetListCtrl()->GetItemText(list->GetListCtrl()->GetJobRows().at(0), 4),
                  g_language.GetString(kText_StatusUnsupported));
        EXPECT_EQ(jobs[1]->status, JOB_READY) << "the files after it are read";
        EXPECT_EQ(jobs[1]->fileInfo.seconds, 1);
        // Nor is it opened here to be trimmed or previewed.
        Select(list, {0});
        EXPECT_FALSE(list->CanTrim());
        Select(list, {1});
        EXPECT_TRUE(list->CanTrim());
        delete frame;
    }
}

TEST_F(MainWindowTest, stop_keeps_a_playable_shorter_file_while_the_window_shows_time_left_and_progress) {
    // A job that converts far below real time: the stop must still keep what was converted.
    const std::string clip = m_dir.Path() + "/home/long clip.mp4";
    // A 20-second 1080p clip, so that the conversion is still running when the stop comes.
    if (!MakeClip(clip, 20, "1920x1080")) FAIL() << "cannot make the test media: the ffmpeg program is needed to make the test clip";
    CMainFrame* frame = new CMainFrame("Quillmark");
    frame->Show();
    CMediaListWnd* list = frame->GetMediaList();
    list->GetQueue().SetStartPause(std::chrono::milliseconds(0));
    CProfileFromFile profile(g_pref.GetAppProfileDir() + "/mp4_h264_1080p.pf");
    ASSERT_EQ(profile.GetProfileName(false), "MP4 Video H.264 1080p");
    // The 1080p profile is set before the clip is added, so the new job takes it.
    list->SetProfile(&profile);
    list->AddFiles({clip});
    MediaItemData* job = list->GetJobs().at(0);
    wxCommandEvent encode(wxEVT_BUTTON, 1034);
    list->ProcessWindowEvent(encode);

    // Once the converter has shown its speed: the row and the status bar say how long is left,
    // the title how far the run has got.
    ASSERT_TRUE(PumpUntil([&] { return !frame->GetStatusWnd()->GetRightText().empty(); }));
    // If the job is no longer converting, the clip finished before any time-left could be shown,
    // and the checks below would mean nothing.
    ASSERT_EQ(job->status, JOB_CONVERTING) << "the clip converted before its speed was known";
    const CColumnTreeItem row = list->GetListCtrl()->GetJobRows().at(0);
    EXPECT_NE(list->GetListCtrl()->GetItemText(row, 4).find("left"), std::string::npos)
        << list->GetListCtrl()->GetItemText(row, 4);
    EXPECT_EQ(frame->GetStatusWnd()->GetRightText().rfind("Time left: ", 0), 0u);
    // Matches uses wildcards: the title must end in "% - Quillmark", with the run's percentage
    // before it.
    EXPECT_TRUE(frame->GetTitle().Matches("*% - Quillmark")) << frame->GetTitle();

    // The row is selected because the stop acts on the selected jobs.
    list->GetListCtrl()->SelectItem(row);
    // Waits until at least a second of the clip has been converted, or the job has left the
    // converting state.
    ASSERT_TRUE(PumpUntil([&] { return job->converter->GetConvertedTime() >= 1.0 || job->status != JOB_CONVERTING; }));
    ASSERT_EQ(job->status, JOB_CONVERTING);
    const double shown = job->converter->GetConvertedTime();
    wxCommandEvent stop(wxEVT_MENU, 0);
    list->OnFileStopSelected(stop);
    // The status changes as soon as the stop returns, while the converter is still ending.
    EXPECT_EQ(job->status, JOB_STOPPED) << "the window does not wait for the converter";
    // Waits up to 60 s for every converter process to end before their results are read.
    ASSERT_TRUE(PumpUntil([&] { return !list->HasLiveConverters(); }, 60));
    Pump(600);

    EXPECT_EQ(job->converter->GetExitCode(), ZemRedirect::KILLED_EXIT_CODE);
    // The converter ended within its grace time, so it closed the output itself and the file can
    // be read.
    EXPECT_FALSE(job->converter->WasKilledAfterGrace()) << "the converter closed its file itself";
    _ZemFileInfo info;
    ASSERT_EQ(GetAVFileInfo(job->targetPath, info), 1) << "the stopped file plays: " << job->targetPath;
    // Total length in seconds: for 0 h, 0 min, 3 s and 500000 µs this gives 3.5.
    const double seconds = info.hours * 3600 + info.minutes * 60 + info.seconds + info.microseconds / 1e6;
    EXPECT_GE(seconds, shown - 0.1) << "what the row showed as converted is in the file";
    // The kept length must lie between 0.1 s under and 2 s over what was shown when the stop was
    // asked for.
    EXPECT_LE(seconds, shown + 2.0) << "nothing read after the stop was converted";
    // No .part file is left in the output folder.
    EXPECT_TRUE(Leftovers(fs::path(job->targetPath).parent_path().string()).empty());
    EXPECT_EQ(frame->GetTitle(), "Quillmark");
    EXPECT_TRUE(frame->GetStatusWnd()->GetRightText().empty());
    EXPECT_TRUE(frame->GetLastNotice().empty()) << "a run the user stopped ends without a notice";
    delete frame;
}

TEST_F(MainWindowTest, a_waiting_file_that_vanished_fails_with_its_reason_and_the_run_ends_with_a_notice) {
    const std::string kept = m_dir.Path() + "/home/kept.mp4";
    const std::string vanishing = m_dir.Path() + "/home/vanishing.mp4";
    if (!MakeClip(kept, 3) || !MakeClip(vanishing, 2)) FAIL() << "cannot make the test media: the ffmpeg program is needed";
    CMainFrame* frame = new CMainFrame("Quillmark");
    frame->Show();
    CMediaListWnd* list = frame->GetMediaList();
    list->GetQueue().SetStartPause(std::chrono::milliseconds(0));
    // Only one job converts at a time, so the second waits while the first runs.
    list->SetMaxProgressNum(1);
    list->AddFiles({kept, vanishing});
    wxCommandEvent encode(wxEVT_BUTTON, 1034);
    list->ProcessWindowEvent(encode);
    const JobList jobs = list->GetJobs();
    ASSERT_TRUE(PumpUntil([&] { return jobs[0]->status == JOB_CONVERTING; }));
    ASSERT_EQ(jobs[1]->status, JOB_WAITING);
    // The waiting job's file is removed before its turn comes.
    fs::remove(vanishing);

    ASSERT_TRUE(PumpUntil([&] { return !list->IsEncoding(true); }));
    Pump(600);
    EXPECT_EQ(jobs[0]->status, JOB_DONE);
    EXPECT_EQ(jobs[1]->status, JOB_FAILED);
    EXPECT_FALSE(list->CanStop());
    EXPECT_EQ(frame->GetTitle(), "Quillmark") << "the run is over";
    // The end-of-run notice counts the done and the failed jobs.
    EXPECT_EQ(frame->GetLastNotice(), "Converted: 1, failed: 1");

    const CColumnTreeItem failed = list->GetListCtrl()->GetJobRows().at(1);
    list->GetListCtrl()->SelectItem(failed);
    // Selecting the failed row puts its reason in the status bar.
    list->MediaListItemChangedHandler(failed);
    EXPECT_NE(frame->GetStatusWnd()->GetText().find("was removed"), std::string::npos)
        << frame->GetStatusWnd()->GetText();
    delete frame;
}

namespace {

/// Answers the job list's questions in turn and keeps what was asked.
struct Answers {
    // s_askQuestion is static, and the hook holds this object's address, so it works only while
    // this object lives; the destructor clears it. Each question takes the front answer, first in,
    // first out, and once the answers run out every question gets No. Each question's text and
    // style are kept for the checks.
    explicit Answers(std::vector<int> given) : answers(std::move(given)) {
        CMediaListWnd::s_askQuestion = [this](const wxString& text, const wxString&, long style) {
            asked.push_back(FromWx(text));
            styles.push_back(style);
            if (answers.empty()) return wxNO;
            const int answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        };
    }
    ~Answers() { CMediaListWnd::s_askQuestion = nullptr; }
    std::vector<int> answers;
    std::vector<std::string> asked;
    std::vector<long> styles;
};

}  // namespace

TEST_F(MainWindowTest, files_added_while_one_converts_join_the_run_in_list_order_around_the_busy_job) {
    const std::string home = m_dir.Path() + "/home/";
    // long.mp4 is 20 s at 640x480, long enough to still be converting while the others are added;
    // each of the rest is 1 s at 160x120. The first letter picks between the two.
    for (const char* name : {"long.mp4", "first.mp4", "second.mp4", "dropped.mp4"})
        if (!MakeClip(home + name, name[0] == 'l' ? 20 : 1, name[0] == 'l' ? "640x480" : "160x120"))
            FAIL() << "cannot make the test media: the ffmpeg program is needed to make the test clips";
    CMainFrame* frame = new CMainFrame("Quillmark");
    frame->Show();
    CMediaListWnd* list = frame->GetMediaList();
    CPropfileSet* panel = frame->GetProfilePanel();
    list->GetQueue().SetStartPause(std::chrono::milliseconds(0));
    // One job at a time, so the files added during the run must wait behind the busy job.
    list->SetMaxProgressNum(1);
    list->AddFiles({home + "long.mp4"});
    wxCommandEvent encode(wxEVT_BUTTON, 1034);
    list->ProcessWindowEvent(encode);
    MediaItemData* busy = list->GetJobs().at(0);
    ASSERT_TRUE(PumpUntil([&] { return busy->status == JOB_CONVERTING; }));

    // Adding while it converts: the new jobs wait for their turn in this run.
    EXPECT_TRUE(list->CanAdd());
    list->AddFiles({home + "first.mp4", home + "second.mp4", home + "dropped.mp4"});
    ASSERT_EQ(list->GetItemCount(), 4u);
    // Each of the three new jobs waits for its turn in this run.
    for (size_t index = 1; index < 4; ++index) EXPECT_EQ(list->GetJobs()[index]->status, JOB_WAITING) << index;

    // A waiting job's settings may change; the converting job's are locked.
    Select(list, {1});
    EXPECT_TRUE(panel->GetProfileChoice()->IsEnabled());
    EXPECT_FALSE(panel->GetOptionGrid()->IsEditLocked());
    EXPECT_TRUE(list->CanTrim());
    // With the converting job selected, its profile choice and options are locked, and it can be
    // neither removed nor trimmed.
    Select(list, {0});
    EXPECT_FALSE(panel->GetProfileChoice()->IsEnabled());
    EXPECT_TRUE(panel->GetOptionGrid()->IsEditLocked());
    EXPECT_FALSE(list->CanRemove());
    EXPECT_FALSE(list->CanTrim());

    // Alt+Up moves "second" before "first": it converts first, and the kept list says so.
    EXPECT_FALSE(list->CanMove(-1)) << "the top row goes no higher";
    EXPECT_TRUE(list->CanMove(1));
    Select(list, {2});
    wxKeyEvent up(wxEVT_KEY_DOWN);
    up.m_keyCode = WXK_UP;
    up.m_altDown = true;
    // Alt+Up is sent to the handler of the list's item window, the window that receives the keys.
    list->GetListCtrl()->GetItemWindow()->GetEventHandler()->ProcessEvent(up);
    JobList jobs = list->GetJobs();
    EXPECT_EQ(jobs[1]->sourcePath, home + "second.mp4");
    EXPECT_EQ(jobs[2]->sourcePath, home + "first.mp4");
    EXPECT_TRUE(list->GetListCtrl()->IsSelected(list->GetListCtrl()->GetJobRows().at(1)))
        << "the selection moves along";
    // The kept list in queue.ini is written at once, so the new order can be read from disk before
    // the run ends.
    std::ifstream kept(g_pref.GetSettingsDir() + "/queue.ini");
    const std::string keptText((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_LT(keptText.find("second.mp4"), keptText.find("first.mp4"));

    // Remove with the converting job selected too takes only the other one.
    Select(list, {0, 3});
    EXPECT_TRUE(list->CanRemove());
    wxCommandEvent remove(wxEVT_BUTTON, 1003);
    list->ProcessWindowEvent(remove);
    ASSERT_EQ(list->GetItemCount(), 3u);
    EXPECT_EQ(list->GetJobs()[0], busy);
    EXPECT_EQ(busy->status, JOB_CONVERTING);

    // Up to 120 s for the 20 s clip and the two 1 s clips that follow it.
    ASSERT_TRUE(PumpUntil([&] { return !list->IsEncoding(true); }, 120));
    jobs = list->GetJobs();
    for (const MediaItemData* job : jobs) EXPECT_EQ(job->status, JOB_DONE) << job->sourcePath;
    // Each job's run start shows the order: second before first, as the move left them.
    EXPECT_LT(jobs[1]->runStart, jobs[2]->runStart) << "in list order";
    EXPECT_TRUE(fs::exists(home + "Movies/Quillmark/first.m4v"));
    EXPECT_TRUE(fs::exists(home + "Movies/Quillmark/second.m4v"));
    delete frame;
}

TEST_F(MainWindowTest, clear_keeps_the_converting_job_and_stopping_clears_the_status_bar) {
    const std::string home = m_dir.Path() + "/home/";
    // With one job at a time, the 1 s clip converts first and the 60 s clip is still converting
    // when it is cleared around.
    if (!MakeClip(home + "short.mp4", 1, "160x120") || !MakeClip(home + "long.mp4", 60, "640x480"))
        FAIL() << "cannot make the test media: the ffmpeg program is needed to make the test clips";
    CMainFrame* frame = new CMainFrame("Quillmark");
    frame->Show();
    CMediaListWnd* list = frame->GetMediaList();
    list->GetQueue().SetStartPause(std::chrono::milliseconds(0));
    list->SetMaxProgressNum(1);
    list->AddFiles({home + "short.mp4", home + "long.mp4"});
    // The long clip's job, index 1, is the one expected to be converting after the short one ends.
    MediaItemData* converting = list->GetJobs().at(1);
    wxCommandEvent encode(wxEVT_BUTTON, 1034);
    list->ProcessWindowEvent(encode);
    Select(list, {1});
    CStatusBarWnd* status = frame->GetStatusWnd();
    // Waits until both sides of the status bar show text for the selected, converting job.
    ASSERT_TRUE(PumpUntil([&] { return !status->GetRightText().empty() && !status->GetText().empty(); }));
    ASSERT_EQ(converting->status, JOB_CONVERTING);

    EXPECT_TRUE(list->CanClear());
    // 1004 is the clear button's id. The clear removes the finished short job and keeps the
    // converting one.
    wxCommandEvent clear(wxEVT_BUTTON, 1004);
    list->ProcessWindowEvent(clear);
    ASSERT_EQ(list->GetItemCount(), 1u);
    EXPECT_EQ(list->GetJobs()[0], converting);
    EXPECT_FALSE(list->CanClear()) << "nothing left that may go";

    // The stop asks one question, and Yes lets it go on.
    Answers answers({wxYES});
    Select(list, {0});
    ASSERT_TRUE(list->StopEncoding());
    EXPECT_EQ(answers.asked.size(), 1u);
    // The status bar is empty as soon as the stop returns, and stays empty after the converter
    // ends, with no last line from the stopped job coming back.
    EXPECT_TRUE(status->GetRightText().empty()) << status->GetRightText();
    EXPECT_TRUE(status->GetText().empty()) << status->GetText();
    ASSERT_TRUE(PumpUntil([&] { return !list->HasLiveConverters(); }, 30));
    Pump(600);
    EXPECT_TRUE(status->GetRightText().empty()) << status->GetRightText();
    EXPECT_TRUE(status->GetText().empty()) << "the stopped job's last line stays away: " << status->GetText();
    delete frame;
}

TEST_F(MainWindowTest, the_convert_again_question_defaults_to_no_and_cancel_starts_nothing) {
    const std::string clip = m_dir.Path() + "/home/clip.mp4";
    if (!MakeClip(clip, 1, "160x120")) FAIL() << "cannot make the test media: the ffmpeg program is needed to make the test clip";
    CMainFrame* frame = new CMainFrame("Quillmark");
    CMediaListWnd* list = frame->GetMediaList();
    // The same clip is added twice, giving two jobs, and the first is marked done by hand so that
    // the encode asks whether to convert it again.
    list->AddFiles({clip, clip});
    const JobList jobs = list->GetJobs();
    jobs[0]->status = JOB_DONE;
    wxCommandEvent encode(wxEVT_BUTTON, 1034);
    {
        Answers answers({wxCANCEL});
        list->ProcessWindowEvent(encode);
        ASSERT_EQ(answers.styles.size(), 1u);
        const long style = answers.styles[0];
        // The question offers Yes, No and Cancel, with No as the default button.
        EXPECT_TRUE((style & wxNO_DEFAULT) && (style & wxCANCEL) && (style & wxYES_NO)) << std::hex << style;
        EXPECT_EQ(jobs[0]->status, JOB_DONE);
        EXPECT_EQ(jobs[1]->status, JOB_READY) << "Escape (Cancel) starts nothing";
        EXPECT_FALSE(list->IsEncoding(true));

        // Encoding the selected jobs asks the same question, and Cancel there starts nothing
        // either.
        Select(list, {0, 1});
        answers.answers = {wxCANCEL};
        wxCommandEvent selected(wxEVT_MENU, 0);
        list->OnFileEncodeSelected(selected);
        EXPECT_EQ(jobs[1]->status, JOB_READY);
    }
    {
        // No answers the convert-again question: the done job is kept and only the ready one
        // starts. The second answer goes to whatever question comes next.
        Answers answers({wxNO, wxYES});
        list->ProcessWindowEvent(encode);
        EXPECT_EQ(jobs[0]->status, JOB_DONE) << "No keeps the finished file";
        // Either state passes, since whether the converter has started by this point is not fixed.
        EXPECT_TRUE(jobs[1]->status == JOB_WAITING || jobs[1]->status == JOB_CONVERTING);
        // Any question the stop asks takes the answer left over, or No once none remain. The wait
        // for converters to end comes before the frame is deleted.
        list->StopEncoding();
        PumpUntil([&] { return !list->HasLiveConverters(); }, 30);
    }
    delete frame;
}
