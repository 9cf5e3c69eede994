#pragma once

#include <string>

namespace qmtest {

// Where the tests find the tree, the build and its products. The folders are compiled into
// TestPaths.cpp alone, so that every other test source is the same in each clone of the tree
// and a clone at another path takes them from the shared compiler cache.

/// The root of the source tree.
std::string SourceDir();
/// The application bundle the build makes (Quillmark.app).
std::string BundleDir();
/// The folder the DVD title sets are authored into (tools/make_dvd_corpus.sh), kept between runs.
std::string DvdCorpus();
/// The stand-in converter the launcher tests start.
std::string ProcessTestChild();
/// The stand-in application that starts a converter through the launcher and waits to be killed.
std::string ProcessTestParent();
/// The desktop entry the package installs.
std::string DesktopFile();

}  // namespace qmtest
