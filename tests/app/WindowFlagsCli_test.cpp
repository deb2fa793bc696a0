#include <gtest/gtest.h>

#include <string>

#include "app/CliSupport.h"

namespace {

using testsupport::CliResult;
using testsupport::RunLanerush;

// The window flags are settled by the command line alone, before a window could open: a
// contradiction is a usage error wherever the flags stand, and either flag leaves the other
// commands as they are.
TEST(WindowFlags, FullscreenAndWindowedTogetherAreAUsageError) {
    for (const char* arguments : {"--fullscreen --windowed", "--windowed --fullscreen play", "play --fullscreen --windowed",
                                  "--fullscreen play --windowed"}) {
        CliResult r = RunLanerush(arguments);
        EXPECT_EQ(r.exitCode, 2) << arguments;
        EXPECT_NE(r.err.find("excludes"), std::string::npos) << arguments << ": " << r.err;
        EXPECT_EQ(r.out, "") << arguments;
    }
}

TEST(WindowFlags, EitherFlagIsAcceptedBeforeAndAfterPlay) {
    for (const char* arguments : {"--fullscreen play --help", "play --windowed --help", "--windowed --help"}) {
        CliResult r = RunLanerush(arguments);
        EXPECT_EQ(r.exitCode, 0) << arguments << ": " << r.err;
    }
    CliResult r = RunLanerush("--fullscreen track 4");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "START JS05 B08 B09 END\n");
    EXPECT_NE(RunLanerush("--help").out.find("--fullscreen"), std::string::npos);
}

}  // namespace
