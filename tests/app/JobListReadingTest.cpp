// The job list of the main window as a screen reader reads it: a table among the window's
// accessible objects, a row per job with the file's name, duration, type, output and status.
#include "app/MainFrame.h"
#include "joblist/MediaListCtrl.h"
#include "joblist/MediaListWnd.h"
#include "lang/TextIds.h"
#include "lang/ZemLanguage.h"
#include "tests/support/AccessibleReading.h"
#include "tests/support/TestBundle.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include <cstdlib>
#include <string>

namespace {

// Strips only leading and trailing spaces. An empty or all-space text gives an empty string,
// because find_first_not_of returns npos. For "  ab ", first is 2 and the last non-space is 3, so
// substr(2, 2) gives "ab".
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

TEST(JobListReading, every_listed_file_is_a_row_a_reader_reaches_from_the_window) {
    qmtest::TestBundle bundle;
    const std::string first = bundle.Home() + "/first clip.mp4";
    const std::string second = bundle.Home() + "/second \"take\".mp4";
    // Makes two clips of 1 and 2 seconds, so the rows show different durations. One name has a
    // space and the other double quotes, so the reader's text must keep both as they are.
    for (const auto& [clip, seconds] : {std::pair{first, 1}, std::pair{second, 2}}) {
        const std::string command =
            "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=160x120:rate=15 "
            "-f lavfi -i sine=sample_rate=44100 -t " +
            std::to_string(seconds) + " -c:v libx264 -preset ultrafast -c:a aac -shortest '" + clip + "' </dev/null";
        // The media comes from running the external ffmpeg program. If it fails, the test stops
        // here instead of going on with an empty list.
        if (std::system(command.c_str()) != 0) FAIL() << "cannot make the test media: the ffmpeg program is needed";
    }
    CMainFrame* frame = new CMainFrame("Quillmark");
    frame->Show();
    CMediaListWnd* list = frame->GetMediaList();
    list->AddFiles({first, second});
    ASSERT_EQ(list->GetItemCount(), 2u);
    CMediaListCtrl* control = list->GetListCtrl();
    // Selects the second job row so that selection can be checked row by row below. wxYield lets
    // the pending events run first.
    control->SelectItem(control->GetJobRows().at(1));
    wxYield();

    // Found the way a reader finds it: from the window, through the children.
    AtkObject* table = qmtest::FindRole(gtk_widget_get_accessible(frame->GetHandle()), ATK_ROLE_TABLE);
    ASSERT_NE(table, nullptr) << "no table among the window's accessible objects";
    // The table found by walking from the window must be the same accessible object as the list's
    // item window, not some other table.
    EXPECT_EQ(table, qmtest::AccessibleOf(control->GetItemWindow()));
    EXPECT_EQ(qmtest::NameOf(table), g_language.GetString(kText_JobListTable));
    EXPECT_EQ(qmtest::NameOf(atk_table_get_column_header(ATK_TABLE(table), 1)),
              g_language.GetString(kText_ColumnDuration));

    const auto rows = qmtest::TableRows(table);
    ASSERT_EQ(rows.size(), 2u);
    // Each accessible row must have exactly five cells. Each cell must equal the control's text
    // for that row and column once its spaces are trimmed, so padding in the control's cells does
    // not count.
    for (size_t row = 0; row < rows.size(); ++row) {
        ASSERT_EQ(rows[row].size(), 5u);
        for (size_t column = 0; column < 5; ++column)
            EXPECT_EQ(rows[row][column], Trimmed(control->GetItemText(control->GetJobRows()[row], column)))
                << "row " << row << " column " << column;
    }
    EXPECT_NE(rows[0][0].find("first clip"), std::string::npos) << rows[0][0];
    EXPECT_NE(rows[1][0].find("second \"take\""), std::string::npos) << rows[1][0];
    // The durations are the clip lengths of 1 and 2 seconds, written as hours, minutes and
    // seconds.
    EXPECT_EQ(rows[0][1], "00:00:01");
    EXPECT_EQ(rows[1][1], "00:00:02");
    EXPECT_FALSE(rows[0][4].empty()) << "the status cell says the job's state";
    EXPECT_FALSE(atk_table_is_row_selected(ATK_TABLE(table), 0));
    EXPECT_TRUE(atk_table_is_row_selected(ATK_TABLE(table), 1));
    delete frame;
}
