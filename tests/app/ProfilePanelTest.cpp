// The profile panel in the main window of a bundle of the test's own.
#include "app/MainFrame.h"
#include "joblist/MediaItemData.h"
#include "joblist/MediaListCtrl.h"
#include "joblist/MediaListWnd.h"
#include "lang/ZemLanguage.h"
#include "profilepanel/AdvPropCtrl.h"
#include "profilepanel/PropfileSet.h"
#include "settings/AppPref.h"
#include "skin/SkinMgr.h"
#include "tests/support/TestBundle.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

extern "C" {
#include <libavformat/avformat.h>
}

using qmtest::ScopedCwd;
using qmtest::ScopedEnv;
using qmtest::TempDir;
namespace fs = std::filesystem;

namespace {

// Fixture whose members give each test a bundle of its own; m_dir is a reference into m_bundle, so
// m_bundle must stay declared first to be built before m_dir binds to it.
class ProfilePanelTest : public ::testing::Test {
protected:
    // Counts only files ending in .pf in the source tree's resources/profile folder, since a false
    // comparison adds 0; with no preferences.ini the list should hold this many profiles plus
    // "Custom...".
    static size_t ShippedProfiles() {
        size_t count = 0;
        for (const auto& entry : fs::directory_iterator(fs::path(qmtest::SourceDir()) / "resources/profile"))
            count += entry.path().extension() == ".pf";
        return count;
    }

    /// Picks the first profile list entry that starts with `label`, as the user would.
    static void Pick(CPropfileSet* panel, const wxString& label) {
        // If no entry starts with `label`, the selection stays as it was and the handler below
        // still runs with it.
        wxChoice* profiles = panel->GetProfileChoice();
        for (unsigned index = 0; index < profiles->GetCount(); ++index)
            if (profiles->GetString(index).StartsWith(label)) {
                profiles->SetSelection(index);
                break;
            }
        // SetSelection sends no wx event, so the selection handler is called directly with an
        // event carrying the choice's id.
        wxCommandEvent picked(wxEVT_CHOICE, profiles->GetId());
        panel->OnCbnSelchangeProfile(picked);
    }

    // Clears the selection so that only `row` is selected; a default CColumnTreeItem is not IsOk
    // and stands for a click on empty list space, leaving nothing selected before the handler
    // runs.
    static void Select(CMediaListWnd* list, const CColumnTreeItem& row) {
        list->GetListCtrl()->UnselectAll();
        if (row.IsOk()) list->GetListCtrl()->SelectItem(row);
        list->MediaListItemChangedHandler(row);
    }

    qmtest::TestBundle m_bundle;
    const TempDir& m_dir = m_bundle.Dir();
};

}  // namespace

TEST_F(ProfilePanelTest, profile_list_follows_the_enabled_profiles_and_the_remembered_one) {
    struct Case {
        const char* name;
        std::string enabled;  // preferences.ini, or empty for none
        std::string lastProfile;
        size_t entries;  // "Custom..." included
        const char* selected;
    };
    // No preferences.ini lists every shipped profile with iPod chosen; two enabled files give 2 +
    // 1 = 3 entries with MP3 first; last_profile "WebM" then picks WebM among those same three.
    const Case cases[] = {
        {"every profile, iPod first choice", "", "", ShippedProfiles() + 1, "iPod"},
        {"only the enabled ones", "audio_mp3.pf\nwebm_vp9.pf\n", "", 3, "MP3"},
        {"the remembered one", "audio_mp3.pf\nwebm_vp9.pf\n", "WebM", 3, "WebM"},
    };
    for (const Case& c : cases) {
        const std::string list = g_pref.GetAppBuddleDir() + "/preferences.ini";
        // The previous case's file is removed so that an empty `enabled` really means no
        // preferences.ini at all.
        fs::remove(list);
        if (!c.enabled.empty()) m_dir.WriteFile("Quillmark.app/Contents/Resources/preferences.ini", c.enabled);
        // Written before the frame is constructed, because the list is checked straight after
        // construction.
        g_pref.PutString("last_profile", c.lastProfile, "Preferences");
        // A fresh frame for each case, so its list is built from this case's settings; it is
        // deleted at the end of the loop.
        CMainFrame* frame = new CMainFrame("Quillmark");
        wxChoice* profiles = frame->GetProfilePanel()->GetProfileChoice();
        EXPECT_EQ(profiles->GetCount(), c.entries) << c.name;
        EXPECT_EQ(profiles->GetString(profiles->GetCount() - 1), "Custom...") << c.name;
        EXPECT_TRUE(profiles->GetStringSelection().Contains(c.selected))
            << c.name << ": " << profiles->GetStringSelection();
        delete frame;
    }
}

TEST_F(ProfilePanelTest, quality_boxes_and_output_name_follow_the_selected_jobs) {
    CMainFrame* frame = new CMainFrame("Quillmark");
    CPropfileSet* panel = frame->GetProfilePanel();
    CMediaListWnd* list = frame->GetMediaList();
    // The content is not real media; adding the same path twice must still give two separate jobs,
    // as asserted below.
    const std::string clip = m_dir.WriteFile("home/a.mp4", "not really a clip");
    list->AddFile(list->GetListCtrl()->GetRootItem(), clip);
    list->AddFile(list->GetListCtrl()->GetRootItem(), clip);
    const JobList jobs = list->GetJobs();
    ASSERT_EQ(jobs.size(), 2u);

    panel->RefreshProfileList({});
    EXPECT_FALSE(panel->GetVideoQuality()->IsEnabled()) << "no job selected";
    EXPECT_FALSE(panel->GetOutputName()->IsEnabled());

    // "999" is not one of the listed video qualities, so the panel must insert it and select it at
    // index 0.
    jobs[0]->profile->SetVal("b", "999");
    panel->RefreshProfileList({jobs[0]->profile.get()});
    EXPECT_EQ(panel->GetVideoQuality()->GetStringSelection(), "999") << "a value missing from the list comes first";
    EXPECT_EQ(panel->GetVideoQuality()->GetSelection(), 0);
    EXPECT_TRUE(panel->GetOutputName()->IsEnabled());
    // The output name shown is the clip's stem: "a" from home/a.mp4.
    EXPECT_EQ(panel->GetOutputName()->GetValue(), "a");
    panel->GetOutputName()->SetValue("renamed");
    EXPECT_EQ(jobs[0]->profile->GetOutputName(), "renamed") << "every keystroke names the output";

    // With two jobs selected there is no single output name to edit, so the box is disabled.
    panel->RefreshProfileList({jobs[0]->profile.get(), jobs[1]->profile.get()});
    EXPECT_FALSE(panel->GetOutputName()->IsEnabled()) << "several jobs have several names";

    // Replaces the value prompt so that no dialog opens; it answers "333" and reports the entry as
    // accepted.
    CPropfileSet::s_askValue = [](const wxString&, const wxString&, wxString& value) {
        value = "333";
        return true;
    };
    wxChoice* video = panel->GetVideoQuality();
    // The last quality entry is the one that asks for a custom value through s_askValue.
    video->SetSelection(video->GetCount() - 1);
    wxCommandEvent custom(wxEVT_CHOICE, video->GetId());
    panel->OnVideoQualityChange(custom);
    EXPECT_EQ(jobs[0]->profile->GetVal("b"), "333");
    EXPECT_EQ(jobs[1]->profile->GetVal("b"), "333");

    delete frame;
}

TEST_F(ProfilePanelTest, a_chosen_bit_rate_reaches_the_output) {
    const std::string clip = m_dir.Path() + "/home/noisy.mp4";
    // Three seconds of noisy 320x240 video at CRF 10, which gives a source that compresses poorly
    // and has a high bit rate.
    const std::string make =
        "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=320x240:rate=25,noise=alls=8:allf=t "
        "-t 3 -c:v libx264 -preset ultrafast -crf 10 '" +
        clip + "' </dev/null";
    if (std::system(make.c_str()) != 0) FAIL() << "cannot make the test media: the ffmpeg program is needed to make the test clip";
    CMainFrame* frame = new CMainFrame("Quillmark");
    frame->Show();
    CMediaListWnd* list = frame->GetMediaList();
    CPropfileSet* panel = frame->GetProfilePanel();
    // No delay before the queue starts, so the encode begins as soon as it is asked for.
    list->GetQueue().SetStartPause(std::chrono::milliseconds(0));
    list->AddFiles({clip});
    const CColumnTreeItem row = list->GetListCtrl()->GetJobRows().at(0);
    list->GetListCtrl()->SelectItem(row);
    list->MediaListItemChangedHandler(row);

    // The AVI profile, then a custom video bit rate of 300 kbit/s.
    wxChoice* profiles = panel->GetProfileChoice();
    // Without a break this selects the last entry starting with "AVI", unlike Pick, which takes
    // the first.
    for (unsigned index = 0; index < profiles->GetCount(); ++index)
        if (profiles->GetString(index).StartsWith("AVI")) profiles->SetSelection(index);
    wxCommandEvent picked(wxEVT_CHOICE, profiles->GetId());
    panel->OnCbnSelchangeProfile(picked);
    CPropfileSet::s_askValue = [](const wxString&, const wxString&, wxString& value) {
        value = "300";
        return true;
    };
    wxChoice* video = panel->GetVideoQuality();
    video->SetSelection(video->GetCount() - 1);
    wxCommandEvent custom(wxEVT_CHOICE, video->GetId());
    panel->OnVideoQualityChange(custom);
    ASSERT_EQ(list->GetJobs().at(0)->profile->GetVal("b"), "300");

    // The button with id 1034 starts encoding; the paused-job test sends the same event a second
    // time to pause.
    wxCommandEvent encode(wxEVT_BUTTON, 1034);
    list->ProcessWindowEvent(encode);
    // Polls for at most 600 × 100 ms = 60 s, yielding so that the converter's queued events are
    // handled.
    for (int round = 0; round < 600 && list->IsEncoding(true); ++round) {
        wxYield();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const MediaItemData* job = list->GetJobs().at(0);
    ASSERT_EQ(job->status, JOB_DONE);
    EXPECT_EQ(fs::path(job->targetPath).extension(), ".avi");
    AVFormatContext* output = nullptr;
    ASSERT_EQ(avformat_open_input(&output, job->targetPath.c_str(), nullptr, nullptr), 0);
    avformat_find_stream_info(output, nullptr);
    const double seconds = output->duration / double(AV_TIME_BASE);
    // Whole-file rate, container overhead included: for example, 150000 bytes over 3 s gives
    // 150000 × 8 / 1000 / 3 = 400 kbit/s.
    const double kilobits = fs::file_size(job->targetPath) * 8 / 1000.0 / seconds;
    avformat_close_input(&output);
    // A short noisy clip overshoots a low rate (the ffmpeg program does the same), but it stays
    // far below what the profile's own 1500 kbit/s gives this clip (about 1850).
    EXPECT_LT(kilobits, 1000);
    // The lower bound shows that the output is a real encode and not a near-empty file.
    EXPECT_GT(kilobits, 100);
    delete frame;
}

TEST_F(ProfilePanelTest, with_no_row_selected_the_panel_shows_the_profile_the_next_file_gets) {
    CMainFrame* frame = new CMainFrame("Quillmark");
    CPropfileSet* panel = frame->GetProfilePanel();
    CMediaListWnd* list = frame->GetMediaList();
    const std::string clip = m_dir.WriteFile("home/a.mp4", "not really a clip");
    for (int index = 0; index < 2; ++index) list->AddFile(list->GetListCtrl()->GetRootItem(), clip);
    const std::vector<CColumnTreeItem> rows = list->GetListCtrl()->GetJobRows();
    // Row B gets MP4 720p and row A gets FLV; moving back to B must then show B's own profile.
    Select(list, rows[1]);
    Pick(panel, "MP4 Video H.264 720p");
    Select(list, rows[0]);
    Pick(panel, "FLV");
    Select(list, rows[1]);  // the list follows row B's profile
    EXPECT_TRUE(panel->GetProfileChoice()->GetStringSelection().StartsWith("MP4 Video H.264 720p"));
    Select(list, CColumnTreeItem());  // a click on empty list space

    EXPECT_TRUE(panel->GetProfileChoice()->GetStringSelection().StartsWith("FLV"))
        << panel->GetProfileChoice()->GetStringSelection();
    // Pointer equality: with no row selected, the panel edits the list's own template object and
    // not a copy.
    EXPECT_EQ(panel->GetCurrentTemplate(), list->GetProfile());
    list->AddFile(list->GetListCtrl()->GetRootItem(), clip);
    // A file added now takes the template's profile, which is the one the panel showed.
    EXPECT_EQ(list->GetJobs().back()->profile->GetProfileName(true), panel->GetCurrentTemplate()->GetProfileName(true));
    delete frame;
}

TEST_F(ProfilePanelTest, a_paused_jobs_settings_are_shown_read_only_and_kept) {
    // Forty seconds of 640x480 video, so the job is still converting when the pause arrives.
    const std::string clip = m_dir.Path() + "/home/long.mp4";
    const std::string make =
        "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=640x480:rate=25 -t 40 -c:v libx264 "
        "-preset ultrafast '" +
        clip + "' </dev/null";
    if (std::system(make.c_str()) != 0) FAIL() << "cannot make the test media: the ffmpeg program is needed to make the test clip";
    CMainFrame* frame = new CMainFrame("Quillmark");
    frame->Show();
    CMediaListWnd* list = frame->GetMediaList();
    CPropfileSet* panel = frame->GetProfilePanel();
    list->GetQueue().SetStartPause(std::chrono::milliseconds(0));
    list->AddFiles({clip});
    MediaItemData* job = list->GetJobs().at(0);
    const std::string started = job->profile->GetProfileName(true);
    wxCommandEvent encode(wxEVT_BUTTON, 1034);
    list->ProcessWindowEvent(encode);
    // Waits for at most 300 × 50 ms = 15 s for the converter to start.
    for (int round = 0; round < 300 && job->status != JOB_CONVERTING; ++round) {
        wxYield();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(job->status, JOB_CONVERTING);
    list->ProcessWindowEvent(encode);  // pause all
    // Checked with no yield in between: the second press sets JOB_PAUSED at once.
    ASSERT_EQ(job->status, JOB_PAUSED);
    wxYield();  // the encoding news arrives queued
    // The row is reselected after the yield so that the panel reads the job's paused state.
    Select(list, list->GetListCtrl()->GetJobRows().at(0));

    EXPECT_FALSE(panel->GetProfileChoice()->IsEnabled());
    EXPECT_FALSE(panel->GetVideoQuality()->IsEnabled());
    EXPECT_FALSE(panel->GetOutputName()->IsEnabled());
    EXPECT_TRUE(panel->GetOptionGrid()->IsEditLocked());
    // Even when asked directly, the paused job keeps the profile its converter runs with.
    wxChoice* profiles = panel->GetProfileChoice();
    // `index + 1 < count` skips the last entry, "Custom...".
    for (unsigned index = 0; index + 1 < profiles->GetCount(); ++index)
        if (profiles->GetString(index).StartsWith("FLV"))
            list->SetProfile(static_cast<CProfile*>(profiles->GetClientData(index)));
    EXPECT_EQ(job->profile->GetProfileName(true), started);
    // Column 3 of the row must still show the short name of the profile the job kept.
    EXPECT_EQ(list->GetListCtrl()->GetItemText(list->GetListCtrl()->GetJobRows().at(0), 3),
              job->profile->GetProfileShortName());

    wxCommandEvent stop(wxEVT_MENU, 0);
    list->OnFileStopSelected(stop);
    // Waits for at most 15 s for the stopped converter to finish; the extra yield after the loop
    // takes in its final queued notice before the row is reselected.
    for (int round = 0; round < 300 && list->HasLiveConverters(); ++round) {
        wxYield();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    wxYield();
    Select(list, list->GetListCtrl()->GetJobRows().at(0));
    EXPECT_TRUE(panel->GetProfileChoice()->IsEnabled()) << "a stopped job may be given other settings";
    delete frame;
}
