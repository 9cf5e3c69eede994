/*
 * Gives tests a temporary folder that is deleted with its contents on destruction, plus guards
 * that put back the working directory or an environment variable. Each destructor ignores errors,
 * so none of them throws.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace qmtest {

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "qmtest-XXXXXX").string();
    // mkdtemp fills in the six X characters in place, so the string's own buffer must be writable;
    // on failure it throws and no object is made.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Folders a test made read-only must become writable again before they can be removed.
    for (auto it = fs::recursive_directory_iterator(m_path, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
        // Owner rights are added rather than set, so the other permission bits stay as they were.
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    // The iterator never visits its own root, so the root is handled on its own.
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(m_path, ignored);
}

std::string TempDir::WriteFile(const std::string& relative, const std::string& content) const {
    fs::path full = fs::path(m_path) / relative;
    fs::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary);
    out << content;
    return full.string();
}

std::string TempDir::ReadFile(const std::string& relative) const {
    std::ifstream in(fs::path(m_path) / relative, std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened reads as an empty string.
    text << in.rdbuf();
    return text.str();
}

// m_previous is taken in the initializer, before the change, so the destructor knows where to go
// back to.
ScopedCwd::ScopedCwd(const std::string& folder) : m_previous(fs::current_path().string()) { fs::current_path(folder); }

ScopedCwd::~ScopedCwd() {
    std::error_code ignored;
    fs::current_path(m_previous, ignored);
}

ScopedEnv::ScopedEnv(const std::string& name, const std::string& value, bool unset)
    : m_name(name), m_hadPrevious(std::getenv(name.c_str()) != nullptr) {
    // The value is copied because a later setenv or unsetenv may invalidate the pointer getenv
    // returned.
    if (m_hadPrevious) m_previous = std::getenv(name.c_str());
    if (unset)
        unsetenv(name.c_str());
    else
        setenv(name.c_str(), value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (m_hadPrevious)
        setenv(m_name.c_str(), m_previous.c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

}  // namespace qmtest
