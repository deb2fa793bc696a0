/*
 * Runs whole races through the sim command and checks the exit code, the JSON line printed for
 * each race and the one error line of a refusal. Input comes from the bot, from one answer per
 * prompt, from a list of tap frames, or not at all. Runs within a test share one temporary data
 * folder, and progress is stored there, so their order matters: a run begins from what the one
 * before it left, unless the test wipes the folder or names a start level.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/CliSupport.h"

namespace {

using testsupport::CliResult;
using testsupport::RunLanerush;

std::vector<nlohmann::json> Races(const CliResult& r) {
    return testsupport::JsonLines(r);
}

class SimTest : public ::testing::Test {
protected:
    void SetUp() override { m_data = testsupport::MakeTempDir("lanerush-sim"); }
    void TearDown() override { std::filesystem::remove_all(m_data); }
    CliResult Sim(const std::string& arguments) { return RunLanerush("sim --json " + arguments, m_data); }
    std::filesystem::path m_data;
};

TEST_F(SimTest, TheBotCompletesTwentyLevelsTheSameWayTwice) {
    CliResult first = Sim("--races 20 --autoplay");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    auto races = Races(first);
    ASSERT_EQ(races.size(), 20u);
    // The level is an index from 0, while race and display_level count from 1: the third race must
    // report level 2, race 3 and display_level 3. A skipped or repeated level breaks the match
    // with i.
    for (int i = 0; i < 20; ++i) {
        const auto& race = races[static_cast<size_t>(i)];
        EXPECT_EQ(race["race"], i + 1);
        EXPECT_EQ(race["result"], "complete") << race.dump();
        EXPECT_EQ(race["level"], i);
        EXPECT_EQ(race["display_level"], i + 1);
        EXPECT_EQ(race["chunks"].front(), "START");
        EXPECT_EQ(race["chunks"].back(), "END");
        EXPECT_GE(race["place"].get<int>(), 1);
        // The player takes a place too, so last place against 3 opponents is 4.
        EXPECT_LE(race["place"].get<int>(), race["opponents"].get<int>() + 1);
        EXPECT_LE(race["thrown"].get<int>(), race["opponents"].get<int>());
        // Time is counted in frames of 1/60 s: 90 frames must report 1.5 seconds.
        EXPECT_NEAR(race["seconds"].get<double>(), race["frames"].get<int>() / 60.0, 1e-3);
    }
    // The first level teaches: changing lanes and the obstacle in the lane, each prompt
    // answered with a tap (the bump waits until an opponent is beside the player).
    EXPECT_GE(races[0]["taps"].get<int>(), 2);

    // Without this wipe the second run would continue from the stored progress of the first, and
    // the outputs could not match.
    std::filesystem::remove_all(m_data);
    CliResult second = Sim("--races 20 --autoplay");
    EXPECT_EQ(second.out, first.out);
}

// A newcomer follows the tutorial literally: one tap for each prompt, a moment after it
// shows, and nothing else. Each prompt's tap makes its move, so that is enough for level 1,
// whatever lanes the opponents and obstacles drew.
TEST_F(SimTest, ANewcomerWhoAnswersEachPromptWithOneTapCompletesTheFirstLevel) {
    for (const char* seed : {"", "--seed 1", "--seed 12", "--seed 77"}) {
        SCOPED_TRACE(seed);
        // Each seed needs a first level whose prompts have not been seen, so the progress of the
        // previous pass has to go.
        std::filesystem::remove_all(m_data);
        CliResult r = Sim(std::string("--races 1 --answer-prompts ") + seed);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        auto races = Races(r);
        ASSERT_EQ(races.size(), 1u);
        EXPECT_EQ(races[0]["result"], "complete") << races[0].dump();
        EXPECT_GE(races[0]["taps"].get<int>(), 1) << "the change-lanes prompt, at least";
    }
    EXPECT_EQ(Sim("--answer-prompts --autoplay").exitCode, 2) << "one way of input at a time";
}

TEST_F(SimTest, WithoutInputTheFirstRaceWaitsAtTheChangeLanesPrompt) {
    CliResult r = Sim("--races 2 --no-input --max-seconds 12");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto races = Races(r);
    ASSERT_EQ(races.size(), 2u);
    for (const auto& race : races) {
        EXPECT_EQ(race["result"], "timeout");
        EXPECT_EQ(race["level"], 0);  // a timeout is retried
        EXPECT_EQ(race["display_level"], 1);
        EXPECT_EQ(race["taps"], 0);
        // The tolerance allows no extra frame: one more would add about 0.017 seconds.
        EXPECT_NEAR(race["seconds"].get<double>(), 12.0, 1e-9);
    }
}

TEST_F(SimTest, WithoutInputLaterLevelsCrashAndARetryKeepsTheLevel) {
    // A player who has seen the prompts: the race is not held for them.
    ASSERT_EQ(Sim("--races 1 --autoplay").exitCode, 0);
    CliResult r = Sim("--races 6 --no-input --start-level 5");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto races = Races(r);
    ASSERT_EQ(races.size(), 6u);
    int crashes = 0;
    for (const auto& race : races) {
        // The comparison adds 1 for a crash and 0 for any other result.
        crashes += race["result"] == "crash";
        EXPECT_EQ(race["taps"], 0);
    }
    EXPECT_GE(crashes, 5);
    // Each race is compared with the one before it, and only where that one crashed. With at least
    // 5 crashes in 6 races, at least 4 of the 5 pairs are checked.
    for (size_t i = 1; i < races.size(); ++i) {
        if (races[i - 1]["result"] != "crash") continue;
        EXPECT_EQ(races[i]["level"], races[i - 1]["level"]);
        EXPECT_EQ(races[i]["display_level"], races[i - 1]["display_level"]);
    }
}

TEST_F(SimTest, CompletingTheLastRecordLoopsBackTwentyLevels) {
    ASSERT_EQ(Sim("--races 1 --autoplay").exitCode, 0);
    CliResult r = Sim("--races 3 --autoplay --start-level 38");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto races = Races(r);
    ASSERT_EQ(races.size(), 3u);
    // Only the growth of the display number is tested, so its starting value is read from the
    // first race. It keeps rising by one while the level index jumps from 39 back to 20, which is
    // 40 - 20.
    const int display = races[0]["display_level"];
    EXPECT_EQ(races[0]["level"], 38);
    EXPECT_EQ(races[1]["level"], 39);
    EXPECT_EQ(races[2]["level"], 20);  // the table has 40 records
    EXPECT_EQ(races[1]["display_level"], display + 1);
    EXPECT_EQ(races[2]["display_level"], display + 2);
}

TEST_F(SimTest, ATapListDrivesTheRaceFrameByFrame) {
    auto taps = m_data / "taps.txt";
    // The comment line and the blank line must be skipped without counting as taps, which leaves
    // the two frames 200 and 260.
    std::ofstream(taps) << "# frames\n200\n\n260\n";
    ASSERT_EQ(Sim("--races 1 --autoplay").exitCode, 0);
    CliResult r = Sim("--races 1 --start-level 2 --taps " + taps.string());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto races = Races(r);
    ASSERT_EQ(races.size(), 1u);
    EXPECT_EQ(races[0]["taps"], 2);
    // The folder is not wiped here, so equal output also shows that nothing stored by the run
    // before changes this race.
    CliResult again = Sim("--races 1 --start-level 2 --taps " + taps.string());
    EXPECT_EQ(again.out, r.out);
}

TEST_F(SimTest, BadInputIsRefusedWithOneLine) {
    auto taps = m_data / "bad.txt";
    // The bad entry is on the second line, and the error must point there as bad.txt:2, counting
    // from 1.
    std::ofstream(taps) << "12\nsoon\n";
    CliResult bad = Sim("--taps " + taps.string());
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("bad.txt:2"), std::string::npos) << bad.err;
    const std::string folder = m_data.string();
    const std::string file = taps.string();
    // The list mixes wrong values with paths of the wrong kind, such as a folder given as the tap
    // list or a file as the data folder. NaN needs its own case because every ordered comparison
    // with it is false, so a plain range check can let it through; 1e400 is beyond the range of a
    // double.
    const std::vector<std::string> cases{"--autoplay --no-input", "--races 0",         "--max-seconds -1",
                                         "--start-level -3",      "--max-seconds nan", "--max-seconds inf",
                                         "--max-seconds 1e400",   "--taps " + folder,  "--taps ''",
                                         "--content ''",          "--content " + file, "--content " + folder + "/none",
                                         "--data-dir ''",         "--data-dir " + file};
    for (const std::string& arguments : cases) {
        // Sim passes m_data as the data folder, so cases about --data-dir call the helper directly
        // with an empty path, leaving the option in the arguments as the one under test.
        CliResult r =
            arguments.rfind("--data-dir", 0) == 0 ? RunLanerush("sim --json " + arguments, {}, false) : Sim(arguments);
        EXPECT_EQ(r.exitCode, 2) << arguments;
        EXPECT_TRUE(r.out.empty()) << arguments;
        // Exactly one newline means that a second message or a usage text after the error would
        // fail the case.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << arguments << ": " << r.err;
    }
}

}  // namespace
