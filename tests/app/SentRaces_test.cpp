// Races sent as codes and the daily race, through the real program: every race's code replays
// that race exactly, a daily race is the same for everyone on its date and moves no progress,
// and a code that is damaged, foreign or names no level is refused with one line.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/CliSupport.h"
#include "race/ShareCode.h"
#include "support/SqliteClient.h"

namespace {

using testsupport::CliResult;
using testsupport::JsonLines;
using testsupport::RunLanerush;

class SentRaceTest : public ::testing::Test {
protected:
    void SetUp() override { m_data = testsupport::MakeTempDir("lanerush-sent"); }
    void TearDown() override { std::filesystem::remove_all(m_data); }
    CliResult Sim(const std::string& arguments) { return RunLanerush("sim --json " + arguments, m_data); }
    // Replays a code in a data folder that is not the one raced in.
    CliResult Replay(const std::string& code) { return RunLanerush("sim --json --code " + code); }
    void ExpectReplaysExactly(const nlohmann::json& race) {
        CliResult replay = Replay(race["code"]);
        ASSERT_EQ(replay.exitCode, 0) << replay.err;
        const auto again = JsonLines(replay);
        ASSERT_EQ(again.size(), 1u);
        for (const char* field : {"level", "chunks", "result", "place", "opponents", "thrown", "taps", "frames",
                                  "seconds", "stars", "code"})
            EXPECT_EQ(again[0][field], race[field]) << field << " of " << race.dump();
    }
    std::filesystem::path m_data;
};

// A session's races, each after what the ones before it drew from the generator: a first level
// with its prompts, wins, and crashes whose retries begin at the countdown.
TEST_F(SentRaceTest, EveryRaceOfASessionReplaysFromItsCodeAlone) {
    CliResult bot = Sim("--races 4 --seed 99");
    ASSERT_EQ(bot.exitCode, 0) << bot.err;
    auto taps = m_data / "taps.txt";
    std::ofstream(taps) << "40\n77\n114\n151\n188\n600\n640\n900\n";
    CliResult tapped = Sim("--races 3 --taps " + taps.string());
    ASSERT_EQ(tapped.exitCode, 0) << tapped.err;
    std::vector<nlohmann::json> races = JsonLines(bot);
    for (const auto& race : JsonLines(tapped)) races.push_back(race);
    ASSERT_EQ(races.size(), 7u);
    bool crashed = false;
    for (const auto& race : races) {
        crashed = crashed || race["result"] == "crash";
        EXPECT_EQ(race["stars"], race["result"] == "complete" ? (race["place"] == 1   ? 3
                                                                 : race["place"] == 2 ? 2
                                                                                      : 1)
                                                              : 0);
        ExpectReplaysExactly(race);
    }
    EXPECT_TRUE(crashed) << "the taps were meant to crash at least once";
}

// A tap on the start screen off its buttons (frame 10, before the bot would press the button)
// starts the race: the code keeps it as the start press, not as a tap of the race, so the
// replay, which presses the start button in that frame, races and writes the same code.
TEST_F(SentRaceTest, ARaceStartedByATapOffTheButtonsReplaysAsIfTheButtonWerePressed) {
    std::string laterTaps;
    for (int frame = 300; frame < 2400; frame += 41) laterTaps += std::to_string(frame) + "\n";
    auto run = [&](const std::string& name, const std::string& taps) {
        const auto file = m_data / name;
        std::ofstream(file) << taps;
        const auto data = m_data / ("data-" + name);
        std::filesystem::create_directories(data);
        CliResult r = RunLanerush("sim --json --races 1 --seed 5 --start-level 4 --taps " + file.string(), data);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const auto lines = JsonLines(r);
        return lines.size() == 1 ? lines[0] : nlohmann::json{};
    };
    const nlohmann::json tapped = run("tap-start.txt", "10\n" + laterTaps);
    const nlohmann::json pressed = run("button-start.txt", laterTaps);
    ASSERT_FALSE(tapped.is_null());
    ASSERT_FALSE(pressed.is_null());
    const auto tappedCode = ShareCode::Decode(tapped["code"].get<std::string>(), LANERUSH_VERSION);
    const auto pressedCode = ShareCode::Decode(pressed["code"].get<std::string>(), LANERUSH_VERSION);
    ASSERT_TRUE(tappedCode.race && pressedCode.race);
    EXPECT_LT(tappedCode.race->startPress, pressedCode.race->startPress) << "the tap started before the bot's press";
    ASSERT_FALSE(tappedCode.race->taps.empty());
    EXPECT_GT(tappedCode.race->taps.front(), tappedCode.race->startPress);
    ExpectReplaysExactly(tapped);

    // A code written before a tap anywhere started the race kept the taps off the start screen's
    // buttons from before the start press; they started nothing then and start nothing now.
    SharedRace older = *tappedCode.race;
    ASSERT_GT(older.startPress, 2);
    older.taps.insert(older.taps.begin(), {1, older.startPress - 1});
    CliResult replay = Replay(ShareCode::Encode(older));
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    const auto again = JsonLines(replay);
    ASSERT_EQ(again.size(), 1u);
    for (const char* field : {"result", "place", "thrown", "taps", "frames"})
        EXPECT_EQ(again[0][field], tapped[field]) << field;
}

TEST_F(SentRaceTest, TheDailyRaceIsTheDatesAloneAndLeavesProgressWhereItWas) {
    CliResult first = Sim("--daily 2027-01-03 --races 2");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const auto races = JsonLines(first);
    ASSERT_EQ(races.size(), 2u);
    // Another player, with progress of their own and another seed, races the same track.
    std::filesystem::path other = testsupport::MakeTempDir("lanerush-daily");
    ASSERT_EQ(RunLanerush("sim --races 3", other).exitCode, 0);
    CliResult theirs = RunLanerush("sim --json --seed 5 --daily 2027-01-03", other);
    ASSERT_EQ(theirs.exitCode, 0) << theirs.err;
    const auto their = JsonLines(theirs);
    ASSERT_EQ(their.size(), 1u);
    EXPECT_EQ(their[0]["level"], races[0]["level"]);
    EXPECT_EQ(their[0]["chunks"], races[0]["chunks"]);
    EXPECT_EQ(their[0]["opponents"], races[0]["opponents"]);
    std::filesystem::remove_all(other);
    // Another day, most likely another track.
    CliResult tomorrow = RunLanerush("sim --json --daily 2027-01-04");
    ASSERT_EQ(tomorrow.exitCode, 0);
    EXPECT_NE(JsonLines(tomorrow)[0]["chunks"], races[0]["chunks"]);

    // The first race was the day's; the player's own first level came after it.
    EXPECT_EQ(races[1]["level"], 0);
    EXPECT_EQ(races[1]["display_level"], 1);
    const std::filesystem::path store = m_data / "store.sqlite";
    EXPECT_EQ(testsupport::StoredWithSqlite3(store, "CurrentLevel"), "1");
    EXPECT_NE(testsupport::StoredWithSqlite3(store, "save-bucket/Player").find("\"DailyBestPlace2027-01-03\""),
              std::string::npos);
    ExpectReplaysExactly(races[0]);
}

TEST_F(SentRaceTest, ACodeThatIsNotASoundRaceOfThisGameIsRefusedWithOneLine) {
    CliResult made = Sim("--races 1");
    ASSERT_EQ(made.exitCode, 0);
    const std::string code = JsonLines(made)[0]["code"];
    std::string flipped = code;
    flipped[code.size() / 2] = flipped[code.size() / 2] == '7' ? '8' : '7';
    SharedRace foreign;
    foreign.version = "9.9.9";
    SharedRace nowhere;
    nowhere.version = LANERUSH_VERSION;
    nowhere.level = 999999;
    struct Case {
        std::string code;
        std::string says;
    };
    const Case cases[] = {
        {flipped, "damaged"},
        {code.substr(0, code.size() - 2), "damaged"},
        {"'" + code + "?'", "characters"},
        {std::string(ShareCode::MAX_CHARS + 10, 'A'), "too long"},
        {ShareCode::Encode(foreign), "version 9.9.9"},
        {ShareCode::Encode(nowhere), "level index 999999"},
        {"''", "no race code"},
    };
    for (const Case& c : cases) {
        CliResult r = Sim("--code " + c.code);
        EXPECT_EQ(r.exitCode, 2) << c.code;
        EXPECT_TRUE(r.out.empty()) << c.code;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.code << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.code << ": " << r.err;
    }
    // A code is a race of its own: it takes no other choice of race.
    for (const char* other : {"--daily 2027-01-03", "--seed 3", "--races 2", "--autoplay", "--start-level 2"}) {
        CliResult r = Sim("--code " + code + " " + other);
        EXPECT_EQ(r.exitCode, 2) << other;
    }
    // Nothing a refused code names was stored: the data folder holds what the one race left.
    EXPECT_EQ(testsupport::StoredWithSqlite3(m_data / "store.sqlite", "CurrentLevel"), "1");
}

}  // namespace
