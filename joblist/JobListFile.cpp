#include "joblist/JobListFile.h"

#include "joblist/FileNames.h"
#include "joblist/DvdTitles.h"
#include "joblist/MediaProbe.h"
#include "joblist/MediaProber.h"
#include "joblist/TrackChoices.h"
#include "lang/TextIds.h"
#include "lang/ZemLanguage.h"
#include "profile/ProfileFromFile.h"
#include "settings/WholeFile.h"
#include "text/WxText.h"

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const char* const kJobGroupPrefix = "Job";

std::string Read(const wxFileConfig& file, const std::string& key) { return FromWx(file.Read(ToWx(key), wxString())); }

long ReadNumber(const wxFileConfig& file, const std::string& key, long fallback) {
    long number = fallback;
    return file.Read(ToWx(key), &number, fallback) ? number : fallback;
}

void WriteEntries(wxFileConfig& file, const std::string& group, const CProfileFromFile::Entries& entries) {
    file.SetPath(ToWx(group));
    for (const auto& [key, value] : entries) file.Write(ToWx(key), ToWx(value));
}

CProfileFromFile::Entries ReadEntries(wxFileConfig& file, const std::string& group) {
    CProfileFromFile::Entries entries;
    if (!file.HasGroup(ToWx(group))) return entries;
    file.SetPath(ToWx(group));
    wxString key;
    long cookie = 0;
    for (bool more = file.GetFirstEntry(key, cookie); more; more = file.GetNextEntry(key, cookie))
        entries.emplace_back(FromWx(key), FromWx(file.Read(key, wxString())));
    return entries;
}

/// Lines that are not UTF-8 text are dropped, so one damaged line costs at most its own job.
std::string ReadableLines(const std::string& text, int& dropped) {
    std::string kept;
    std::istringstream lines(text);
    std::string line;
    dropped = 0;
    while (std::getline(lines, line)) {
        const bool readable = line.find('\0') == std::string::npos &&
                              (line.empty() || !wxString::FromUTF8(line.data(), line.size()).empty());
        if (readable)
            kept += line + "\n";
        else
            ++dropped;
    }
    return kept;
}

/// The job's profile copy from its entries; when they are damaged, a fresh load of the job's
/// profile file, else a copy of `fallback`.
std::unique_ptr<CProfile> ReadProfile(wxFileConfig& file, const std::string& group, const CProfile* fallback,
                                      bool& whole) {
    file.SetPath(ToWx(group));
    const std::string path = Read(file, "ProfileFile");
    const long mainCount = ReadNumber(file, "MainCount", -1);
    const long parameterCount = ReadNumber(file, "ParameterCount", -1);
    const CProfileFromFile::Entries main = ReadEntries(file, group + "/Main");
    const CProfileFromFile::Entries parameters = ReadEntries(file, group + "/Parameter");
    if (static_cast<long>(main.size()) == mainCount && static_cast<long>(parameters.size()) == parameterCount) {
        auto profile = std::make_unique<CProfileFromFile>();
        if (profile->SetProfileEntries(path, main, parameters)) {
            for (const auto& [name, value] : ReadEntries(file, group + "/Values")) profile->SetVal(name, value);
            return profile;
        }
    }
    wxLogDebug("Job list file: the profile of %s is damaged; its profile file is read again", ToWx(group));
    whole = false;
    if (!path.empty()) {
        auto profile = std::make_unique<CProfileFromFile>(path);
        if (!profile->GetProfileName(false).empty()) return profile;
    }
    return fallback ? fallback->Clone() : nullptr;
}

bool WriteWhole(const std::string& path, const std::string& text) {
    std::error_code error;
    const fs::path target(path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), error);
    return WriteWholeFile(path, text);
}

}  // namespace

std::string CJobListFile::Format(const JobList& jobs) {
    wxMemoryInputStream empty("", 0);
    wxFileConfig file(empty, wxConvUTF8);
    file.Write("/Queue/Count", static_cast<long>(jobs.size()));
    int number = 0;
    for (const MediaItemData* job : jobs) {
        if (!job) continue;
        const std::string group = "/" + std::string(kJobGroupPrefix) + std::to_string(++number);
        file.SetPath(ToWx(group));
        file.Write("Source", ToWx(job->sourcePath));
        file.Write("Target", ToWx(job->targetPath));
        file.Write("Status", static_cast<long>(job->status));
        // A running job's percentage changes all the time and means nothing after a restart.
        const bool ended = job->status == JOB_DONE || job->status == JOB_STOPPED || job->status == JOB_FAILED;
        file.Write("Progress", static_cast<long>(ended ? job->progress : 0));
        file.Write("ImageFlag", static_cast<long>(job->imageFlag));
        file.Write("Duration", static_cast<long>(job->duration));
        const auto* profile = dynamic_cast<const CProfileFromFile*>(job->profile.get());
        if (!profile) continue;
        file.Write("OutputName", ToWx(profile->GetOutputName()));
        file.Write("ProfileFile", ToWx(profile->GetFilename()));
        const CProfileFromFile::Entries main = profile->GetMainEntries();
        const CProfileFromFile::Entries parameters = profile->GetParameterEntries();
        // The counts tell a complete job from one whose lines were cut off or damaged.
        file.Write("MainCount", static_cast<long>(main.size()));
        file.Write("ParameterCount", static_cast<long>(parameters.size()));
        WriteEntries(file, group + "/Main", main);
        WriteEntries(file, group + "/Parameter", parameters);
        // The entry form cannot carry every value (a double quote, a brace, blanks at the ends):
        // such values are kept as they are beside it.
        CProfileFromFile::Entries exact;
        for (const _ArgOptionVal& record : profile->GetValues()) {
            _ArgOptionVal readBack;
            if (!CProfileFromFile::ParseEntry(CProfileFromFile::FormatEntry(record), readBack) ||
                readBack.value != record.value)
                exact.emplace_back(record.name, record.value);
        }
        if (!exact.empty()) WriteEntries(file, group + "/Values", exact);
    }
    wxMemoryOutputStream out;
    file.Save(out, wxConvUTF8);
    std::string text(out.GetLength(), '\0');
    out.CopyTo(text.data(), text.size());
    return text;
}

std::vector<std::unique_ptr<MediaItemData>> CJobListFile::Parse(const std::string& text, const CProfile* fallback,
                                                                bool* whole) {
    std::vector<std::unique_ptr<MediaItemData>> jobs;
    int dropped = 0;
    const std::string readable = ReadableLines(text, dropped);
    if (dropped) wxLogDebug("Job list file: %d unreadable lines skipped", dropped);
    bool complete = dropped == 0;

    wxLogNull quiet;  // the reader reports lines it cannot parse; they only cost their own values
    wxMemoryInputStream in(readable.data(), readable.size());
    wxFileConfig file(in, wxConvUTF8);
    std::map<long, std::string> groups;  // in list order, whatever order the groups stand in
    wxString name;
    long cookie = 0;
    file.SetPath("/");
    for (bool more = file.GetFirstGroup(name, cookie); more; more = file.GetNextGroup(name, cookie)) {
        long number = 0;
        if (name.StartsWith(kJobGroupPrefix) && name.Mid(3).ToLong(&number) && number > 0)
            groups.emplace(number, "/" + FromWx(name));
    }
    // A file cut off after some jobs names more than it holds.
    if (file.ReadLong("/Queue/Count", 0) != static_cast<long>(groups.size())) complete = false;
    for (const auto& [number, group] : groups) {
        file.SetPath(ToWx(group));
        auto job = std::make_unique<MediaItemData>();
        job->sourcePath = Read(file, "Source");
        job->targetPath = Read(file, "Target");
        job->status = static_cast<int>(ReadNumber(file, "Status", JOB_READY));
        job->progress = static_cast<int>(ReadNumber(file, "Progress", 0));
        job->imageFlag = ReadNumber(file, "ImageFlag", -1) == 4 ? 4 : -1;
        job->duration = static_cast<int>(std::max(0L, ReadNumber(file, "Duration", 0)));
        const std::string outputName = Read(file, "OutputName");
        if (job->status < JOB_FAILED || job->status > JOB_UNUSABLE) job->status = JOB_READY;
        job->progress = std::clamp(job->progress, 0, 100);
        if (job->sourcePath.empty()) {
            wxLogDebug("Job list file: %s names no source and is left out", ToWx(group));
            complete = false;
            continue;
        }
        job->profile = ReadProfile(file, group, fallback, complete);
        if (!job->profile) {
            wxLogDebug("Job list file: %s has no profile and is left out", ToWx(group));
            complete = false;
            continue;
        }
        job->profile->SetOutputName(outputName.empty() ? JobTitleOf(job->sourcePath) : outputName);
        jobs.push_back(std::move(job));
    }
    if (whole) *whole = complete;
    return jobs;
}

void CJobListFile::Restore(MediaItemData& job, CMediaProber* prober) {
    switch (job.status) {
    case JOB_CONVERTING:
    case JOB_WAITING:
    case JOB_PAUSED:
    case JOB_RESUMING:
        // Cut short when the application ended: the user queues it again.
        job.status = JOB_READY;
        job.targetPath.clear();
        job.progress = 0;
        break;
    default: break;
    }
    std::error_code error;
    const bool present = fs::exists(job.sourcePath, error);
    const bool probed = present && (prober ? prober->Probe(job.sourcePath, job.fileInfo)
                                           : GetAVFileInfo(job.sourcePath, job.fileInfo)) == 1;
    _ZemFileInfo& info = job.fileInfo;
    // A DVD title's job takes its own title's length; a title the title set no longer has
    // leaves the job unusable.
    const int dvdChain = job.profile ? JobDvdChain(*job.profile) : 0;
    const bool titleFound = !probed || dvdChain == 0 || ChooseDvdTitle(job, dvdChain);
    if (probed && titleFound) {
        job.duration = info.hours * 3600 + info.minutes * 60 + info.seconds;
        // A track chosen in a source that has fewer tracks now would fail the conversion.
        if (job.profile) {
            for (const std::string& track : FitTrackChoices(*job.profile, info)) {
                const std::string line = FillPlaceholder(
                    FillPlaceholder(g_language.GetString(kText_TrackFallback), "{file}", GetFileName(job.sourcePath)),
                    "{track}", track);
                wxLogMessage("%s", ToWx(line));
            }
        }
    } else if (!probed) {
        // The length it had, for the duration column.
        info.hours = job.duration / 3600;
        info.minutes = job.duration / 60 % 60;
        info.seconds = job.duration % 60;
    }
    if (job.status == JOB_DONE) return;  // its output exists, whatever became of the source
    if (!present) {
        job.status = JOB_FAILED;
        job.converter = std::make_unique<ZemRedir>();
        job.converter->OnChildStdErrWrite("|Error>>> " + g_language.GetString(kText_SourceMissing) + " \"" +
                                          job.sourcePath + "\"");
        return;
    }
    const bool usable = probed && titleFound && (info.hours > 0 || info.minutes > 0 || info.seconds > 0);
    if (!usable)
        job.status = JOB_UNUSABLE;
    else if (job.status == JOB_UNUSABLE)
        job.status = JOB_READY;
}

bool CJobListFile::Save(const JobList& jobs) {
    const std::string text = Format(jobs);
    if (text == m_written) return true;
    // A file that was skipped is moved aside, not written over: it may hold the user's jobs.
    if (m_refused && !KeepAsDamaged(m_path)) return false;
    m_refused = false;
    if (!WriteWhole(m_path, text)) {
        wxLogDebug("Job list file: %s could not be written", ToWx(m_path));
        return false;
    }
    m_written = text;
    return true;
}

std::vector<std::unique_ptr<MediaItemData>> CJobListFile::Load(const CProfile* fallback, CMediaProber* prober) {
    std::string text;
    m_refused = ReadWholeFile(m_path, kTextFileLimit, text) == FileCheck::refused;
    m_written = text;
    bool whole = true;
    std::vector<std::unique_ptr<MediaItemData>> jobs = Parse(text, fallback, &whole);
    // What could not be read is kept for the user before the file is rewritten without it.
    if (!whole) KeepCopyAsDamaged(m_path, text);
    m_outputFolders.clear();
    for (const auto& job : jobs) {
        const std::string folder = fs::path(job->targetPath).parent_path().string();
        if (!job->targetPath.empty() &&
            std::find(m_outputFolders.begin(), m_outputFolders.end(), folder) == m_outputFolders.end())
            m_outputFolders.push_back(folder);
    }
    for (auto& job : jobs) Restore(*job, prober);
    return jobs;
}
