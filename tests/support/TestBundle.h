#pragma once

#include "tests/support/TempDir.h"

namespace qmtest {

/// A bundle of the test's own in a fresh folder that becomes the working directory: the
/// build's executables and shipped data, a Resources folder of its own (for config.ini and
/// preferences.ini) and a home folder of its own (HOME) for the output. The preferences, the
/// language table (English) and the skin catalogue are pointed at it.
class TestBundle {
public:
    TestBundle();
    const TempDir& Dir() const { return m_dir; }
    std::string Home() const { return m_dir.Path() + "/home"; }

private:
    TempDir m_dir;
    ScopedEnv m_home;
    ScopedCwd m_cwd;
};

}  // namespace qmtest
