// Failures whose clean-up races with the pipeline's threads, run many times over. Each run must
// end with the converter's own failure code: in a sanitizer build a leak or undefined behaviour
// during the clean-up changes the exit code, so a fault seen in only a few runs still fails.
#include "joblist/ConvertCommand.h"
#include "tests/support/TempDir.h"
#include "tests/vemto/ConversionRun.h"

#include <gtest/gtest.h>

#include <string>

using namespace qmtest;

TEST(ConverterRepeatedFailures, first_pass_without_a_statistics_folder_fails_cleanly_every_time) {
    TempDir dir;
    const std::string clip = dir.Path() + "/clip.mp4";
    if (!MakeClip(clip,
                  "-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine=frequency=440:sample_rate=44100 -t 2 "
                  "-c:v libx264 -preset ultrafast -c:a aac -shortest"))
        FAIL() << "cannot make the test media: the ffmpeg program is needed to make the test clip";
    // The encoders are open and the stages running when the statistics file cannot be made,
    // so the whole pipeline is torn down with messages still queued between its stages. The
    // window is narrow: with one thread per codec, where it is widest, about one run in ten of a
    // sanitizer build meets it, hence forty runs.
    const std::string arguments = " -@ -y -threads 1 -vcodec \"mpeg4\" -pass \"1\" -passlogfile " +
                                  QuotedPath(dir.Path() + "/missing/x") + " -i " + QuotedPath(clip) + " " +
                                  QuotedPath(dir.Path() + "/out.mp4");
    for (int run = 0; run < 40; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        ConversionRun conversion;
        ASSERT_TRUE(conversion.Run(arguments, 60));
        EXPECT_EQ(conversion.GetExitCode(), 1) << conversion.ErrorText();
        EXPECT_NE(conversion.ErrorText().find("first pass"), std::string::npos) << conversion.ErrorText();
    }
}
