#pragma once

#include "joblist/ZemFileInfo.h"

#include <string>
#include <vector>

class CProfile;
class MediaItemData;
struct IfoParameters;

// A DVD title set becomes one job per program chain (title): each job's profile names its chain
// ("pgc", from 1) and, for a chain of several camera angles, offers them ("angle"); the job's
// length is its chain's.

/// The preferences key (section "Preferences") of the least length, in whole seconds, of a
/// title that adding a title set makes a job of, and its default.
constexpr const char* kDvdMinimumSecondsKey = "DvdMinimumTitleSeconds";
constexpr int kDvdMinimumSecondsDefault = 10;

/// The chain a job's profile names (from 1); 0 when it names none.
int JobDvdChain(const CProfile& profile);

/// The titles of a title set to add as jobs, by number, in the title set's order: those that
/// play at least `minimumSeconds`; when none does, the longest alone. Empty when there are none.
std::vector<int> DvdTitlesToAdd(const std::vector<_DvdTitleInfo>& titles, double minimumSeconds);

/// "<disc> – Title <n> (<h:mm:ss>)" in the current language, the disc named as the job list
/// names a title set (JobTitleOf).
std::string DvdJobTitle(const std::string& path, int number, int seconds);
/// The output name of that job: "<disc> – Title <n>", with nothing in it that would reach
/// another folder.
std::string DvdOutputName(const std::string& path, int number);

/// Makes `job` convert title `number` of its title set: its profile names the chain (and offers
/// the chain's angles when it has more than one, keeping an angle already chosen that the chain
/// has), and its length and its file information's duration become the chain's. False when its
/// file information lists no such title.
bool ChooseDvdTitle(MediaItemData& job, int number);

/// The name a job's row shows: its title's for a DVD title's job, else as JobTitleOf says.
std::string JobRowTitle(const MediaItemData& job);

/// The title and camera angle a preview of `job` plays: its own for a DVD title's job, else
/// the first; the DVD title reader takes them as `ifo_pgc` (from 0) and `ifo_angle` (from 1).
void PointDvdParameters(const MediaItemData& job, IfoParameters& parameters);
