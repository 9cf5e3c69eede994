#pragma once

#include <string>

namespace qmtest {

/// A DVD title set in `folder` (made there) whose title set information claims 255 program
/// chains where it holds one: the count libdvdread trusts, writing through a null pointer while
/// it reads the table. The title set is the authored corpus's PAL one (tools/make_dvd_corpus.sh,
/// made first when needed) with only that count changed. Returns the path of its VTS_01_0.IFO,
/// or an empty string when the title set could not be made (dvdauthor or ffmpeg missing).
std::string MakeTitleSetWithImpossibleChainCount(const std::string& folder);

}  // namespace qmtest
