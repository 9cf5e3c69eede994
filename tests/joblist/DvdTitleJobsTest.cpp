// A DVD title set as jobs: which titles become jobs, what they are named, and each job's title,
// angle and length kept through the job list file.
#include "joblist/DvdTitles.h"
#include "joblist/JobListFile.h"
#include "joblist/MediaProbe.h"
#include "profile/ProfileFromFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TitleSetMutation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

std::vector<_DvdTitleInfo> Titles(std::initializer_list<double> lengths) {
    std::vector<_DvdTitleInfo> titles;
    for (double seconds : lengths) titles.push_back({int(titles.size()) + 1, seconds, 1});
    return titles;
}

}  // namespace

TEST(DvdTitleJobs, titles_long_enough_become_jobs_else_the_longest_alone) {
    struct Case {
        std::vector<_DvdTitleInfo> titles;
        double minimum;
        std::vector<int> added;
    };
    const Case cases[] = {
        {Titles({11, 4, 12}), 10, {1, 3}},
        {Titles({11, 4, 12}), 0, {1, 2, 3}},
        {Titles({10, 9.96}), 10, {1}},         // exactly the minimum counts
        {Titles({3, 7.5, 2}), 10, {2}},        // none long enough: the longest
        {Titles({0, 0}), 10, {1}},
        {{}, 10, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(DvdTitlesToAdd(c.titles, c.minimum), c.added) << c.minimum;
}

TEST(DvdTitleJobs, names_carry_the_disc_title_and_length_and_outputs_stay_in_their_folder) {
    struct Case {
        std::string path;
        int number, seconds;
        const char* job;
        const char* output;
    };
    const Case cases[] = {
        {"/media/me/My Film/VIDEO_TS/VTS_01_0.IFO", 3, 12, "My Film – Title 3 (0:00:12)", "My Film – Title 3"},
        {"/home/me/rips/Holiday \"2023\"/video_ts/vts_01_0.ifo", 1, 3725, "Holiday \"2023\" – Title 1 (1:02:05)",
         "Holiday \"2023\" – Title 1"},
        // A second title set of the disc keeps its number in the name.
        {"/media/me/Box/VIDEO_TS/VTS_02_0.IFO", 12, 36000, "Box VTS_02 – Title 12 (10:00:00)", "Box VTS_02 – Title 12"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DvdJobTitle(c.path, c.number, c.seconds), c.job);
        EXPECT_EQ(DvdOutputName(c.path, c.number), c.output);
    }
}

class DvdTitleJobFile : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string command =
            "'" + qmtest::SourceDir() + "/tools/make_dvd_corpus.sh' '" + qmtest::DvdCorpus() + "' >/dev/null";
        s_made = std::system(command.c_str()) == 0;
    }
    void SetUp() override {
        if (!s_made) FAIL() << "cannot make the test media: ffmpeg and dvdauthor are needed to author the title sets";
        m_profilePath = m_dir.WriteFile("profile/pocket.pf",
                                        "[Main]\nName=Pocket\nSName=PKT\nFormat=mp4\nExtName=mp4\n"
                                        "[Parameter]\nvcodec=readonly,mpeg4,mpeg4\nt=,Full,Full\n");
    }

    /// A job for title `number` of the title set at `ifo`, as adding the title set makes it.
    std::unique_ptr<MediaItemData> Job(const std::string& ifo, int number) {
        auto job = std::make_unique<MediaItemData>();
        job->sourcePath = ifo;
        job->profile = std::make_unique<CProfileFromFile>(m_profilePath);
        EXPECT_EQ(GetAVFileInfo(ifo, job->fileInfo), 1) << ifo;
        EXPECT_TRUE(ChooseDvdTitle(*job, number));
        job->profile->SetOutputName(DvdOutputName(ifo, number));
        return job;
    }

    static bool s_made;
    qmtest::TempDir m_dir;
    std::string m_profilePath;
};

bool DvdTitleJobFile::s_made = false;

TEST_F(DvdTitleJobFile, each_job_keeps_its_title_angle_and_length_through_the_job_list_file) {
    const std::string tracks = qmtest::DvdCorpus() + "/titles_tracks/VIDEO_TS/VTS_01_0.IFO";
    // two_cells with its two cells made one block of two angles (4 s and 3 s).
    const std::string angles = m_dir.Path() + "/Angles/VIDEO_TS";
    qmtest::CopyTitleSet(qmtest::DvdCorpus() + "/two_cells/VIDEO_TS", angles);
    ASSERT_TRUE(qmtest::SetCellAngleBlock(angles, 0, 0, 1));
    ASSERT_TRUE(qmtest::SetCellAngleBlock(angles, 0, 1, 3));

    std::vector<std::unique_ptr<MediaItemData>> jobs;
    jobs.push_back(Job(tracks, 3));
    jobs.push_back(Job(tracks, 2));
    jobs.push_back(Job(angles + "/VTS_01_0.IFO", 1));
    // The title set holds 3 titles: a job for a fourth one cannot be made.
    MediaItemData fourth;
    fourth.profile = std::make_unique<CProfileFromFile>(m_profilePath);
    fourth.fileInfo = jobs[0]->fileInfo;
    EXPECT_FALSE(ChooseDvdTitle(fourth, 4));

    // Titles of one angle offer none; the angle block offers both, and the second is chosen.
    EXPECT_FALSE(jobs[0]->profile->HasOption("angle"));
    std::vector<std::string> offered;
    jobs[2]->profile->GetListVal("angle", offered);
    EXPECT_EQ(offered, (std::vector<std::string>{"1", "2"}));
    ASSERT_TRUE(jobs[2]->profile->SetVal("angle", "2"));

    JobList list;
    for (const auto& job : jobs) list.push_back(job.get());
    const std::string queue = m_dir.Path() + "/config/queue.ini";
    ASSERT_TRUE(CJobListFile(queue).Save(list));
    CJobListFile reader(queue);
    const auto restored = reader.Load(nullptr);
    ASSERT_EQ(restored.size(), 3u);

    struct Expected {
        int chain, seconds;
        const char* angle;  // null: the profile holds no angle
        const char* row;
    };
    const Expected expected[] = {
        {3, 12, nullptr, "titles_tracks – Title 3 (0:00:12)"},
        {2, 4, nullptr, "titles_tracks – Title 2 (0:00:04)"},
        {1, 4, "2", "Angles – Title 1 (0:00:04)"},
    };
    for (size_t index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        MediaItemData& job = *restored[index];
        EXPECT_EQ(job.status, JOB_READY);
        EXPECT_EQ(JobDvdChain(*job.profile), expected[index].chain);
        EXPECT_EQ(job.duration, expected[index].seconds);
        EXPECT_EQ(job.fileInfo.seconds, expected[index].seconds) << "the title's length, not the first title's";
        EXPECT_EQ(job.profile->HasOption("angle"), expected[index].angle != nullptr);
        if (expected[index].angle) {
            EXPECT_EQ(job.profile->GetVal("angle"), expected[index].angle);
        }
        EXPECT_EQ(JobRowTitle(job), expected[index].row);
        EXPECT_EQ(job.profile->GetOutputName(), jobs[index]->profile->GetOutputName());
        // The converter's command line names the title, and the angle where one is chosen.
        const std::string options = job.profile->GetOptionString();
        EXPECT_NE(options.find("-pgc \"" + std::to_string(expected[index].chain) + "\""), std::string::npos) << options;
        EXPECT_EQ(options.find("-angle \"2\"") != std::string::npos, expected[index].angle != nullptr) << options;
    }

    // A title the title set no longer holds leaves its job unusable.
    ASSERT_TRUE(restored[0]->profile->SetVal("pgc", "7"));
    list.assign({restored[0].get()});
    ASSERT_TRUE(CJobListFile(queue).Save(list));
    const auto gone = CJobListFile(queue).Load(nullptr);
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0]->status, JOB_UNUSABLE);
}
