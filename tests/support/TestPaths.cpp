/*
 * Returns the locations the build compiles in as QM_ macros, as a new string on each call.
 */
#include "tests/support/TestPaths.h"

namespace qmtest {

std::string SourceDir() { return QM_SOURCE_DIR; }
std::string BundleDir() { return QM_BUNDLE_DIR; }
std::string DvdCorpus() { return QM_DVD_CORPUS; }
std::string ProcessTestChild() { return QM_TEST_CHILD; }
std::string ProcessTestParent() { return QM_TEST_PARENT; }
std::string DesktopFile() { return QM_DESKTOP_FILE; }

}  // namespace qmtest
