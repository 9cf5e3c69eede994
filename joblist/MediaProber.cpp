#include "joblist/MediaProber.h"

#include "joblist/ProbeReport.h"
#include "text/WxText.h"

#include <wx/log.h>

#include <cstring>

CMediaProber::CMediaProber(std::string helperPath, std::chrono::milliseconds timeLimit)
    : m_helper(std::move(helperPath), {}), m_timeLimit(timeLimit) {}

int CMediaProber::Probe(const std::string& path, _ZemFileInfo& info, const std::function<bool()>& keepWaiting) {
    // `path` may be `info.path` itself; copy it before `info` is emptied.
    std::string probedPath = path;
    info = _ZemFileInfo();
    info.path = std::move(probedPath);
    // The helper reads names ended by a zero byte; a name holding one is no file's name.
    if (info.path.find('\0') != std::string::npos) return 0;

    // A helper that went away since its last answer is replaced by a new one (Send stops it).
    const std::string request = info.path + '\0';
    if (!m_helper.Send(request) && !m_helper.Send(request)) {
        wxLogDebug("Probe helper: cannot start (%s)", ToWx(std::strerror(m_helper.LaunchError())));
        return 0;
    }
    const auto deadline = ZemHelperProcess::Clock::now() + m_timeLimit;
    ProbeReport::Reader reader;
    _ZemFileInfo facts;
    std::string line;
    for (;;) {
        const ZemHelperProcess::Outcome outcome = m_helper.ReadLine(line, deadline, keepWaiting);
        if (outcome != ZemHelperProcess::Outcome::Line) {
            wxLogDebug("Probe helper: no report on %s (%d)", ToWx(info.path), static_cast<int>(outcome));
            return 0;
        }
        const ProbeReport::Reader::State state = reader.Take(line, facts);
        if (state == ProbeReport::Reader::State::Garbage) {
            // What the helper says next cannot be trusted to belong to the next file.
            m_helper.Stop();
            wxLogDebug("Probe helper: no report on %s", ToWx(info.path));
            return 0;
        }
        if (state == ProbeReport::Reader::State::Done) break;
    }
    if (reader.Result() != 1) return 0;
    facts.path = std::move(info.path);
    info = std::move(facts);
    return 1;
}
