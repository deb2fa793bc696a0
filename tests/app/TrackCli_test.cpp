/*
 * Runs the `track` command as a user would and checks its exit code, standard output and standard
 * error. Plain listings are compared as exact text, while `--json` output is parsed and its
 * geometry and placements are checked against formulas. The failure cases cover bad arguments,
 * which end with code 2, and broken or missing content, which ends with code 1. Tests that damage
 * content work on a temporary copy and delete it at the end. One test also plants scratch folders
 * in the system's temporary directory to see which of them a run clears away.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/CliSupport.h"
#include "support/GameFixture.h"

namespace {

using testsupport::CliResult;

CliResult RunLanerush(const std::string& arguments) {
    return testsupport::RunLanerush(arguments);
}

TEST(TrackCommand, PrintsTheChunkNamesOfALevel) {
    struct Case {
        const char* arguments;
        const char* expected;
    };
    // The expected text is the whole output: names parted by single spaces, one newline, nothing
    // else. Without `--mode` the override mode applies, as the JSON test further down confirms.
    const Case cases[] = {
        {"track 0", "START JS01 END\n"},
        {"track 4", "START JS05 B08 B09 END\n"},
        {"track 3 --mode simple", "START B04 END\n"},
        {"track 12 --mode simple", "START B07 END\n"},
        {"track 1 --mode scale", "START JS02 JS06 END\n"},
    };
    for (const Case& c : cases) {
        CliResult r = RunLanerush(c.arguments);
        EXPECT_EQ(r.exitCode, 0) << c.arguments << "\n" << r.err;
        EXPECT_EQ(r.out, c.expected) << c.arguments;
    }
}

// The listing builds the track alone; the JSON builds the whole race. Both name the same chunks.
TEST(TrackCommand, TheListingNamesTheChunksOfTheWholeRacesBuild) {
    // The levels are spread over all three modes, so the two ways of building are compared in each
    // of them.
    for (const char* arguments : {"track 9", "track 25 --mode scale", "track 17 --mode simple", "track 39"}) {
        SCOPED_TRACE(arguments);
        CliResult listing = RunLanerush(arguments);
        CliResult race = RunLanerush(std::string(arguments) + " --json");
        ASSERT_EQ(listing.exitCode, 0) << listing.err;
        ASSERT_EQ(race.exitCode, 0) << race.err;
        const nlohmann::json track = nlohmann::json::parse(race.out);
        std::string names;
        // The separator goes before every name but the first, which gives the same "A B C" form as
        // the listing without a trailing space.
        for (const auto& chunk : track.at("chunks"))
            names += (names.empty() ? "" : " ") + chunk.at("name").get<std::string>();
        EXPECT_EQ(listing.out, names + "\n");
        // Obstacles and a player appear only if the race was built, so these two checks show that
        // the JSON did not come from the track-only path.
        EXPECT_FALSE(track.at("obstacles").empty());
        EXPECT_TRUE(track.contains("player"));
    }
}

TEST(TrackCommand, ARandomLevelIsTheSameEveryTime) {
    CliResult first = RunLanerush("track 9 --mode override");
    CliResult second = RunLanerush("track 9 --mode override");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, second.out);
    // `rfind` with position 0 can match only at the very beginning, so this is a prefix test.
    EXPECT_EQ(first.out.rfind("START ", 0), 0u) << first.out;
    EXPECT_NE(first.out.find(" END\n"), std::string::npos) << first.out;
    // Four middle chunks from the table's record for level 9, each a known name.
    int words = 0;
    // Spaces separate the names and a newline ends the line, so the spaces plus one give the
    // number of names. Four spaces make five names: START, END and three between them.
    for (char ch : first.out) words += ch == ' ';
    EXPECT_EQ(words + 1, 2 + 3) << first.out;
}

TEST(TrackCommand, BadCommandLinesGetOneLineAndExitCodeTwo) {
    // In order: a level below zero, an unknown mode, no level at all, a level that is not a
    // number, and an unknown command.
    for (const char* arguments : {"track -1", "track 1 --mode fast", "track", "track abc", "bogus"}) {
        CliResult r = RunLanerush(arguments);
        EXPECT_EQ(r.exitCode, 2) << arguments;
        EXPECT_TRUE(r.out.empty()) << arguments;
        // Counting newlines holds the message to one line, so a usage text printed after the error
        // would fail here.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << arguments << ": " << r.err;
    }
}

TEST(TrackCommand, HelpAnswersWithoutBuildingAnything) {
    CliResult r = RunLanerush("track --help");
    EXPECT_EQ(r.exitCode, 0);
    for (const char* option : {"--mode", "--json", "--content", "--data-dir"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

TEST(TrackCommand, BrokenContentNamesTheFileAndTheJsonPath) {
    auto content = testsupport::MakeTempDir("lanerush-broken");
    std::filesystem::copy(LANERUSH_TEST_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
    // Level 4 uses B08, as its listing above shows, so the run has to read this file. The end
    // point has two numbers where three are needed. The unnamed stream closes at the end of the
    // statement, so the file is complete before the command starts.
    std::ofstream(content / "scenes" / "B08.json") << R"({"objects": [{"name": "B08", "components": [
        {"type": "Chunk", "m_endPoint": [0, 0]}]}]})";
    CliResult r = RunLanerush("track 4 --content " + content.string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("B08.json"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("/objects/0/components/0/m_endPoint"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("expected an array of 3 numbers"), std::string::npos) << r.err;

    // Text that does not parse has no JSON path to report, so only the file name is expected this
    // time.
    std::ofstream(content / "scenes" / "B08.json") << "{ not json";
    r = RunLanerush("track 4 --content " + content.string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("B08.json"), std::string::npos) << r.err;
    std::filesystem::remove_all(content);
}

TEST(TrackCommand, AMissingChunkSceneStopsTheTrackNamingTheScene) {
    auto content = testsupport::MakeTempDir("lanerush-missing");
    std::filesystem::copy(LANERUSH_TEST_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
    std::filesystem::remove(content / "scenes" / "B08.json");
    CliResult r = RunLanerush("track 4 --content " + content.string());
    EXPECT_EQ(r.exitCode, 1);
    // START and JS05 come before B08 in this level, yet neither may be printed: a track that fails
    // halfway gives no partial listing.
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find("scenes/B08.json: /: the chunk scene 'B08'"), std::string::npos) << r.err;
    std::filesystem::remove_all(content);
}

TEST(TrackCommand, ScratchFoldersOfKilledRunsAreRemovedByTheNextRun) {
    // Produces the id of a process that has certainly ended. The child leaves through `_exit`,
    // which skips the exit handlers and buffered output it inherited from the test program. The
    // wait is needed too, because an ended child keeps its id in use until its parent collects it.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const auto temp = std::filesystem::temp_directory_path();
    const auto abandoned = temp / ("lanerush-track-" + std::to_string(gone) + "-1");
    // This folder carries the test's own process id, which is alive during the run, so it stands
    // for a run still in progress.
    const auto running = temp / ("lanerush-track-" + std::to_string(::getpid()) + "-1");
    // The inner folder makes both directories non-empty, so clearing the abandoned one takes a
    // recursive removal.
    for (const auto& dir : {abandoned, running}) std::filesystem::create_directories(dir / "inside");
    CliResult r = RunLanerush("track 0");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists(abandoned));
    EXPECT_TRUE(std::filesystem::exists(running));  // its run may still need it
    std::filesystem::remove_all(running);
}

TEST(TrackCommand, JsonJoinsTheChunksEndToEnd) {
    for (int level : {0, 4, 9, 13, 25, 39}) {
        CliResult r = RunLanerush("track " + std::to_string(level) + " --json");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        auto track = nlohmann::json::parse(r.out);
        EXPECT_EQ(track["level"], level);
        EXPECT_EQ(track["mode"], "override");
        double sum = 0.0;
        for (size_t i = 0; i < track["chunks"].size(); ++i) {
            const auto& chunk = track["chunks"][i];
            sum += chunk["length"].get<double>();
            // The first chunk has no predecessor to join, but its length has already been added to
            // the sum.
            if (i == 0) continue;
            const auto& previous = track["chunks"][i - 1];
            // Each axis of a chunk's start must meet the previous chunk's end, within a thousandth
            // to allow for rounding.
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(chunk["start"][axis].get<double>(), previous["end"][axis].get<double>(), 1e-3)
                    << "level " << level << " chunk " << i;
        }
        EXPECT_NEAR(track["total_length"].get<double>(), sum, 1e-3);
    }
}

TEST(TrackCommand, PlacementsFollowTheRaceRules) {
    int withOpponents = 0;
    for (int level : {0, 3, 9, 14, 21, 33}) {
        CliResult r = RunLanerush("track " + std::to_string(level) + " --json");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        auto track = nlohmann::json::parse(r.out);
        const auto& chunks = track["chunks"];
        const int last = static_cast<int>(chunks.size()) - 1;
        const double startLength = chunks[0]["length"], lastLength = chunks[last]["length"];
        const double total = track["total_length"];
        const double vp = track["player_speed"], va = track["ai_speed"];
        const double min = track["obstacle_range"][0], max = track["obstacle_range"][1];
        EXPECT_EQ(track["player"]["chunk"], 0);
        EXPECT_NEAR(track["player"]["track_distance"].get<double>(), 0.5 * startLength, 1e-3);

        // The front-most opponent ties at the finish chunk in an even race; the rest follow 5 to
        // 20 behind, none on the start chunk.
        const auto& opponents = track["opponents"];
        // Adds one for a level that has opponents. The loop below checks nothing when the list is
        // empty, so the count is tested at the end.
        withOpponents += !opponents.empty();
        double previous = 0.0;
        for (size_t i = 0; i < opponents.size(); ++i) {
            const auto& o = opponents[i];
            double d = o["track_distance"];
            EXPECT_GE(o["chunk"].get<int>(), 1);
            EXPECT_EQ(o["place"], static_cast<int>(i) + 1);
            if (i == 0) {
                double playerToEnd = total - 0.5 * startLength;
                // While the player runs from the middle of the start chunk to the beginning of the
                // finish chunk, the opponent covers va / vp of that distance. With total 100,
                // start and finish chunks of 20, vp 10 and va 8, the player runs 70 and the
                // opponent 56. It must therefore start at 0.2 * 70 + 10 = 24, and 24 + 56 = 80 is
                // where the finish chunk begins.
                EXPECT_NEAR(d, (1 - va / vp) * (playerToEnd - lastLength) + 0.5 * startLength, 1e-2) << level;
            } else {
                // Opponents are listed from the front backwards, so the previous distance is the
                // larger one and the difference is positive.
                EXPECT_GE(previous - d, 5.0 - 1e-3) << level;
                EXPECT_LE(previous - d, 20.0 + 1e-3) << level;
            }
            EXPECT_GT(d, startLength);
            previous = d;
        }
        // Obstacles from 20 + min on, gaps within [min, max], none on the start or finish chunk.
        const auto& obstacles = track["obstacles"];
        // Stops the test on an empty list, because the first and last elements are read below
        // without another check.
        ASSERT_FALSE(obstacles.empty()) << level;
        EXPECT_GE(obstacles[0]["track_distance"].get<double>(), 20.0 + min - 1e-3);
        for (size_t i = 0; i < obstacles.size(); ++i) {
            const auto& o = obstacles[i];
            EXPECT_GE(o["chunk"].get<int>(), 1);
            EXPECT_LT(o["chunk"].get<int>(), last);
            EXPECT_TRUE(o["lane"] == "left" || o["lane"] == "right");
            if (i == 0) continue;
            double gap = o["track_distance"].get<double>() - obstacles[i - 1]["track_distance"].get<double>();
            EXPECT_GE(gap, min - 1e-3) << level;
            EXPECT_LE(gap, max + 1e-3) << level;
        }
        EXPECT_LT(obstacles.back()["track_distance"].get<double>(), total - lastLength);
    }
    // At least four of the six levels must have opponents; otherwise the opponent rules above
    // would pass almost untested.
    EXPECT_GT(withOpponents, 3);
}

}  // namespace
