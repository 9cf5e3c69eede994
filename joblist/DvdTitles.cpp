/*
 * Turns a DVD title set into one job per title. It picks which titles to add, names each job and
 * its output in the current language, and records the chosen chain and angle as "pgc" and "angle"
 * options in the job's profile. JobDvdChain reads that choice back, both for the row's name
 * through JobRowTitle and, converted to the reader's numbering, for previews through
 * PointDvdParameters.
 */
#include "joblist/DvdTitles.h"

#include "dvd/IfoFormat.h"
#include "joblist/FileNames.h"
#include "joblist/MediaItemData.h"
#include "lang/TextIds.h"
#include "lang/ZemLanguage.h"
#include "profile/Profile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

std::string Length(int seconds) {
    char text[32];
    seconds = std::max(seconds, 0);
    // Example: 3725 seconds reads "1:02:05"; negative lengths read "0:00:00".
    std::snprintf(text, sizeof text, "%d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

std::string Named(uint32_t id, const char* fallback, const std::string& path, int number) {
    std::string pattern = g_language.GetString(id);
    // An empty translation falls back to the built-in English pattern.
    if (pattern.empty()) pattern = fallback;
    return FillPlaceholder(FillPlaceholder(pattern, "{disc}", JobTitleOf(path)), "{number}", std::to_string(number));
}

}  // namespace

int JobDvdChain(const CProfile& profile) {
    if (!profile.HasOption("pgc")) return 0;
    // A value that is not a number, or a negative one, reads as 0 (no chain).
    return std::max(std::atoi(profile.GetVal("pgc").c_str()), 0);
}

std::vector<int> DvdTitlesToAdd(const std::vector<_DvdTitleInfo>& titles, double minimumSeconds) {
    std::vector<int> chosen;
    for (const _DvdTitleInfo& title : titles)
        if (title.seconds >= minimumSeconds) chosen.push_back(title.number);
    // When no title is long enough, max_element takes the first of the longest. Titles of 5 and 8
    // seconds with a minimum of 10 add only the 8-second one.
    if (chosen.empty() && !titles.empty())
        chosen.push_back(std::max_element(titles.begin(), titles.end(), [](const auto& a, const auto& b) {
                             return a.seconds < b.seconds;
                         })->number);
    return chosen;
}

std::string DvdJobTitle(const std::string& path, int number, int seconds) {
    return FillPlaceholder(Named(kText_DvdJobName, "{disc} – Title {number} ({length})", path, number), "{length}",
                    Length(seconds));
}

std::string DvdOutputName(const std::string& path, int number) {
    std::string name = Named(kText_DvdOutputName, "{disc} – Title {number}", path, number);
    // Slashes in the disc name would create folders, so they become dashes.
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
}

bool ChooseDvdTitle(MediaItemData& job, int number) {
    const std::vector<_DvdTitleInfo>& titles = job.fileInfo.dvd_titles;
    const auto title = std::find_if(titles.begin(), titles.end(), [number](const auto& t) { return t.number == number; });
    // A profile is required to hold the choice.
    if (title == titles.end() || !job.profile) return false;
    CProfile& profile = *job.profile;
    profile.AddOption("pgc");
    profile.SetVal("pgc", std::to_string(number));
    if (title->angles > 1) {
        std::vector<std::string> angles;
        for (int angle = 1; angle <= title->angles; ++angle) angles.push_back(std::to_string(angle));
        // The earlier choice is read before the angle option is set again and is kept only if this
        // chain offers it. Angle 3 is kept for a chain of 4 angles but reset to 1 for a chain of
        // 2.
        const std::string chosen = profile.HasOption("angle") ? profile.GetVal("angle") : std::string();
        profile.AddOption("angle", angles);
        if (std::find(angles.begin(), angles.end(), chosen) == angles.end()) profile.SetVal("angle", "1");
    }
    // The duration as the probe gives it, for the chain.
    _ZemFileInfo& info = job.fileInfo;
    // The length is rounded to whole microseconds, then split. 5025.5 seconds gives 1 hour, 23
    // minutes, 45 seconds and 500000 microseconds; the job's length keeps only the 5025 whole
    // seconds.
    const int64_t microseconds = std::llround(std::max(title->seconds, 0.0) * 1e6);
    const int64_t whole = microseconds / 1000000;
    info.hours = int(whole / 3600);
    info.minutes = int(whole / 60 % 60);
    info.seconds = int(whole % 60);
    info.microseconds = int(microseconds % 1000000);
    job.duration = int(whole);
    return true;
}

std::string JobRowTitle(const MediaItemData& job) {
    const int chain = job.profile ? JobDvdChain(*job.profile) : 0;
    return chain > 0 ? DvdJobTitle(job.sourcePath, chain, job.duration) : JobTitleOf(job.sourcePath);
}

void PointDvdParameters(const MediaItemData& job, IfoParameters& parameters) {
    const CProfile* profile = job.profile.get();
    // Chain 3 becomes ifo_pgc 2; no chain, chain 0 or no profile all give 0.
    parameters.ifo_pgc = std::max(profile ? JobDvdChain(*profile) : 0, 1) - 1;
    parameters.ifo_angle =
        profile && profile->HasOption("angle") ? std::max(std::atoi(profile->GetVal("angle").c_str()), 1) : 1;
}
