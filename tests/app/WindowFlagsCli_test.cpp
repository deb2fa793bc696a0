#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "app/CliSupport.h"

namespace {

using testsupport::CliResult;
using testsupport::RunLanerush;

// The window flags are settled by the command line alone, before a window could open: a
// contradiction is a usage error wherever the flags stand, and either flag leaves the other
// commands as they are.
TEST(WindowFlags, FullscreenAndWindowedTogetherAreAUsageError) {
    for (const char* arguments : {"--fullscreen --windowed", "--windowed --fullscreen play",
                                  "play --fullscreen --windowed", "--fullscreen play --windowed"}) {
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

// The size the window was drawn at, from the frame-rate line of a short benchmark.
std::string DrawnSize(const std::string& arguments) {
    CliResult r = RunLanerush(arguments + " play --benchmark-frames 2 --size 300x500");
    std::smatch m;
    if (r.exitCode != 0 || !std::regex_search(r.out, m, std::regex(R"(frames at (\d+x\d+))")))
        return "failed: " + r.err;
    return m[1].str();
}

TEST(WindowFlags, FullscreenFillsTheScreenAndWindowedKeepsTheWindowSize) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display (scripts/test.sh starts Xvfb)";
    std::string windowed = DrawnSize("--windowed");
    if (windowed.find("OpenGL") != std::string::npos) GTEST_SKIP() << windowed;
    EXPECT_EQ(windowed, "300x500");
    EXPECT_EQ(DrawnSize(""), "300x500");
    std::string fullscreen = DrawnSize("--fullscreen");
    EXPECT_NE(fullscreen, "300x500");
    EXPECT_EQ(fullscreen.find("failed"), std::string::npos) << fullscreen;
}

// `lanerush` alone is play, so it takes play's options as well as the window flags.
TEST(WindowFlags, TheBareCommandTakesPlaysOptions) {
    CliResult help = RunLanerush("--start-level 2 --help");
    EXPECT_EQ(help.exitCode, 0) << help.err;
    EXPECT_NE(help.out.find("--benchmark-frames"), std::string::npos) << "play's own help";
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display (scripts/test.sh starts Xvfb)";
    for (const char* arguments : {"", "--fullscreen "}) {
        // RunLanerush puts --data-dir last: `lanerush [--fullscreen] ... --data-dir D`.
        CliResult r = RunLanerush(std::string(arguments) + "--benchmark-frames 2 --size 300x500");
        if (r.err.find("OpenGL") != std::string::npos) GTEST_SKIP() << r.err;
        EXPECT_EQ(r.exitCode, 0) << arguments << ": " << r.err;
        EXPECT_NE(r.out.find("frames at"), std::string::npos) << arguments << ": " << r.out;
    }
}

}  // namespace
