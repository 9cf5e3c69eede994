#pragma once

#include <string>

namespace qmtest {

/// A fresh folder under the system's temporary folder, removed with everything in it when the
/// object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    /// Writes `content` to `relative` (folders are created as needed); returns the full path.
    std::string WriteFile(const std::string& relative, const std::string& content) const;
    std::string ReadFile(const std::string& relative) const;

private:
    std::string m_path;
};

/// Makes a folder the working directory for its lifetime and restores the previous one after.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::string& folder);
    ~ScopedCwd();
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;

private:
    std::string m_previous;
};

/// Sets (or, with `unset`, removes) an environment variable for its lifetime.
class ScopedEnv {
public:
    ScopedEnv(const std::string& name, const std::string& value, bool unset = false);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::string m_previous;
    bool m_hadPrevious;
};

}  // namespace qmtest
