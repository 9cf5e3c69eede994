#pragma once

#include "joblist/JobQueue.h"

#include <memory>
#include <string>
#include <vector>

class CMediaProber;
class CProfile;

/// The job list kept in a file, so that it survives a restart: each job's source, its own
/// profile in the profile file form (section "Main" and one "Parameter" entry per option, with
/// the job's edits), its output name and file, its trim marker and its state.
///
/// The file is replaced whole (a temporary file renamed over it), so a crash leaves either the
/// old list or the new one. Reading never fails: a missing file is an empty list, and a damaged
/// or cut-off one gives the jobs that can still be read, its text kept as `<file>.damaged`. A
/// file that is not a regular one or is too large is skipped (an empty list) and moved aside to
/// that name when the list is next written. Main thread only.
class CJobListFile {
public:
    explicit CJobListFile(std::string path) : m_path(std::move(path)) {}

    const std::string& GetPath() const { return m_path; }

    /// Writes the jobs unless the file already holds exactly them; false when it could not be
    /// written (the previous file then stays as it was).
    bool Save(const JobList& jobs);

    /// The jobs of the file, in list order, each source examined again. A job that was
    /// converting, paused or queued comes back ready to be queued; finished, stopped and failed
    /// jobs keep their state and output file. A job whose source is gone comes back as failed,
    /// with the reason in its log. `fallback` stands in for a job profile that cannot be read
    /// when the job's profile file cannot be read either (null: such a job is left out). The
    /// sources are probed through `prober`; without one, in this process (GetAVFileInfo).
    std::vector<std::unique_ptr<MediaItemData>> Load(const CProfile* fallback, CMediaProber* prober = nullptr);
    /// The folders the outputs of the jobs Load read went to, as the file named them (a job
    /// cut short comes back without its output file, but its converter wrote there).
    const std::vector<std::string>& GetOutputFolders() const { return m_outputFolders; }

    /// The file's text for the jobs.
    static std::string Format(const JobList& jobs);
    /// The jobs in `text`, before their sources are examined again: states as stored. `whole`
    /// (when given) tells whether every job and every line could be read as written.
    static std::vector<std::unique_ptr<MediaItemData>> Parse(const std::string& text, const CProfile* fallback,
                                                             bool* whole = nullptr);
    /// Examines the job's source again (through `prober`, as Load does) and settles the state it
    /// comes back in.
    static void Restore(MediaItemData& job, CMediaProber* prober = nullptr);

private:
    std::string m_path;
    std::string m_written;   ///< the text the file holds as far as this object knows
    bool m_refused = false;  ///< the file was skipped unread: moved aside before it is rewritten
    std::vector<std::string> m_outputFolders;
};
