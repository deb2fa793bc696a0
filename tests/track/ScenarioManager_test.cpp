/*
 * Checks how levels are generated as chains of chunk scenes and cleaned away again. Each fixture
 * test boots the Game scene without its game manager, then drives the ScenarioManager instance
 * directly. Generating and cleaning only make requests: scenes and callbacks arrive in later
 * frames, so a test must run frames before it looks at the result. Some tests also seed or compare
 * the game's random stream, which the manager's scale mode draws from. The final test needs no
 * game: it writes difficulty tables to a temporary folder and checks that the loader refuses them.
 */
#include "track/ScenarioManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "platform/content/ContentError.h"
#include "support/GameFixture.h"
#include "track/Chunks.h"

using VNGameplay::ScenarioManager;

namespace {

class ScenarioTest : public testsupport::GameFixture {
protected:
    // The base goes first, because Boot needs the game it sets up.
    void SetUp() override {
        GameFixture::SetUp();
        Boot();
    }
    void Boot() {
        // The generator on its own: the game manager would build a level of its own at start-up.
        // Destroyed rather than hidden: the start-up would activate a hidden one.
        auto withoutRace = [this](const std::vector<engine::GameObject*>& roots) {
            // Only the roots handed over by the load are looked at, and the manager is found by
            // its object name, so renaming that object in the scene would let it start a race
            // here.
            for (engine::GameObject* root : roots)
                if (root->Name() == "GameManager") Game().GetWorld().Destroy(*root);
        };
        ASSERT_TRUE(Game().GetScenes().LoadScene("Game", engine::LoadSceneMode::Single, withoutRace));
        Frames(1);
        m_scenario = ScenarioManager::Instance();
        // A fatal failure only returns from Boot, but it happens within SetUp, so GoogleTest skips
        // the test body and no test runs with a null m_scenario.
        ASSERT_NE(m_scenario, nullptr);
        ASSERT_NE(m_scenario->ScenarioDifficulty(), nullptr);
    }
    // Changes the loader alone: the asset and the every-chunk flag are passed back as they stand.
    void SetMode(ScenarioManager::Loader mode) {
        m_scenario->Configure(mode, m_scenario->DifficultyAsset(), m_scenario->AssureEveryChunk());
    }
    // Generates a level, runs frames until the loaded callback, and returns the frames it took.
    int Generate(int level, bool resetPosition = true) {
        bool loaded = false;
        int frames = 0;
        m_scenario->GenerateScenario(
            level, [&] { loaded = true; }, resetPosition);
        // The limit of ten frames turns a callback that never comes into a failed test instead of
        // an endless loop.
        while (!loaded && frames < 10) {
            Frames(1);
            ++frames;
        }
        EXPECT_TRUE(loaded) << "level " << level << " never called back";
        return frames;
    }
    // A request made between frames belongs to the next frame, so its callback comes in the
    // frame after that one.
    void ExpectCallbackAfterTwoFrames(bool& called) {
        // The flag is taken by reference because the callback sets the caller's variable while
        // these frames run.
        Frames(1);
        EXPECT_FALSE(called);
        Frames(1);
        EXPECT_TRUE(called);
    }
    // Reads the live chunks in track order, whereas GetLoadedChunkNames reads the manager's record
    // of names; the two can differ. A level without chunks makes GetChunksForLevel throw, so call
    // this before cleaning.
    std::vector<std::string> ChunkNames(int level) {
        std::vector<std::string> names;
        for (const auto& chunk : *m_scenario->GetChunksForLevel(level))
            names.push_back(chunk ? chunk->GetGameObject().Name() : "<destroyed>");
        return names;
    }
    using Names = std::vector<std::string>;
    ScenarioManager* m_scenario = nullptr;
};

TEST_F(ScenarioTest, FixedLevelsLoadTheirChunksInEveryModeButSimple) {
    struct Case {
        ScenarioManager::Loader mode;
        int level;
        Names names;
        int size;
    };
    // The size of a fixed level counts the chunks between START and END: level 4 has JS05, B08 and
    // B09, hence 3.
    const Case cases[] = {
        {ScenarioManager::OVERRIDE_DIFFICULTY, 0, {"START", "JS01", "END"}, 1},
        {ScenarioManager::SCALE_DIFFICULTY, 0, {"START", "JS01", "END"}, 1},
        {ScenarioManager::OVERRIDE_DIFFICULTY, 4, {"START", "JS05", "B08", "B09", "END"}, 3},
        {ScenarioManager::SCALE_DIFFICULTY, 7, {"START", "JS04", "JS07", "JS11", "END"}, 3},
        {ScenarioManager::OVERRIDE_DIFFICULTY, 8, {"START", "JS09", "JS17", "END"}, 2},
    };
    for (const Case& c : cases) {
        SetMode(c.mode);
        // The fixed levels draw nothing: the generator's stream is where it was.
        engine::Random before = Game().GetRandom();
        Generate(c.level);
        EXPECT_EQ(ChunkNames(c.level), c.names) << "level " << c.level;
        EXPECT_EQ(m_scenario->GetLoadedChunkNames(c.level), c.names);
        EXPECT_EQ(m_scenario->GetScenarioSize(c.level), c.size);
        // The next draws match only if generating drew nothing. `before` is a copy, so drawing
        // from it leaves the game's stream alone.
        EXPECT_EQ(Game().GetRandom().Range(0, 1000000), before.Range(0, 1000000));
        bool cleaned = false;
        // The first two cases share level 0, so each case must clear its chunks before the next
        // begins.
        m_scenario->CleanScenario(c.level, [&] { cleaned = true; });
        ExpectCallbackAfterTwoFrames(cleaned);
    }
}

TEST_F(ScenarioTest, TheCallbackComesOneFrameLaterWithEveryChunkRegistered) {
    bool loaded = false;
    size_t chunksAtCallback = 0;
    m_scenario->GenerateScenario(
        4,
        [&] {
            loaded = true;
            // Counted inside the callback, so a chunk registered any later would be missed and
            // fail the check below.
            chunksAtCallback = m_scenario->GetChunksForLevel(4)->size();
        },
        true);
    EXPECT_FALSE(loaded);
    Frames(1);  // the scenes come alive at the end of this frame
    EXPECT_FALSE(loaded);
    Frames(1);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(chunksAtCallback, 5u);
}

TEST_F(ScenarioTest, OverrideModeIsSeededByTheLevelAndRepeatsItself) {
    const auto& record = m_scenario->ScenarioDifficulty()->Levels[9];
    // What the seeded stream must pick: one draw per entry of the record.
    engine::Random expected(9 + Chunks::RandomSeedFudge);
    Names names{"START"};
    for (auto d : record.m_chunkDifficulties) {
        // This draw can reach the last name of a group, unlike the one in scale mode. It is made
        // for one-name groups too, to keep in step with the generator.
        const auto& group = Chunks::ChunksByDifficulty()[static_cast<size_t>(d)];
        names.push_back(group[static_cast<size_t>(expected.Range(0, static_cast<int>(group.size())))]);
    }
    names.push_back("END");

    // No mode is set first, so this runs in the mode the scene boots with.
    Generate(9);
    EXPECT_EQ(ChunkNames(9), names);
    // Seeded levels report 0 here, though chunks are loaded; do not take this size as a chunk
    // count in every mode.
    EXPECT_EQ(m_scenario->GetScenarioSize(9), 0);
    bool cleaned = false;
    m_scenario->CleanScenario(9, [&] { cleaned = true; });
    ExpectCallbackAfterTwoFrames(cleaned);
    Game().GetRandom().Seed(12345);  // whatever ran before, the level is the same
    Generate(9);
    EXPECT_EQ(ChunkNames(9), names);
}

TEST_F(ScenarioTest, ScaleModePlansAroundTheLevelsTotalDifficulty) {
    SetMode(ScenarioManager::SCALE_DIFFICULTY);
    for (int attempt = 0; attempt < 5; ++attempt) {
        Game().GetRandom().Seed(static_cast<uint32_t>(attempt));
        Generate(9);
        const auto& plan = m_scenario->DifficultyArray();
        // Level 9 has size 4 and total difficulty 9 / 5 = 1, so the plan holds four entries and
        // the chain six names with START and END.
        ASSERT_EQ(plan.size(), 4u);
        Names names = ChunkNames(9);
        ASSERT_EQ(names.size(), 6u);
        for (size_t i = 0; i < plan.size(); ++i) {
            EXPECT_TRUE(plan[i] == 0 || plan[i] == 1) << plan[i];
            // Plan entry i belongs to name i + 1, since START comes first. Difficulty 1 has a
            // single name to offer, Template.
            if (plan[i] == 1) {
                EXPECT_EQ(names[i + 1], "Template");
            }
            // The draw stops one short of the easy group, so its last name never comes up.
            EXPECT_NE(names[i + 1], "JS20");
        }
        EXPECT_EQ(m_scenario->GetScenarioSize(9), 4);
        m_scenario->CleanScenario(9, nullptr);
        Frames(1);
    }
}

TEST_F(ScenarioTest, SimpleModeUsesOneFixedChunkAndLoopsPastItsTable) {
    SetMode(ScenarioManager::LOAD_SIMPLE);
    Generate(3);
    // Level 3 gets B04 and level 12 gets B07, so a level past the table still gets a chunk from
    // it.
    EXPECT_EQ(ChunkNames(3), (Names{"START", "B04", "END"}));
    EXPECT_EQ(m_scenario->GetScenarioSize(3), 0);
    m_scenario->CleanScenario(3, nullptr);
    Frames(1);

    Generate(12);
    EXPECT_EQ(ChunkNames(12), (Names{"START", "B07", "END"}));
    // Past the table the later names are filed under the last simple level.
    EXPECT_EQ(m_scenario->GetLoadedChunkNames(12), (Names{"START"}));
    EXPECT_EQ(m_scenario->GetLoadedChunkNames(6), (Names{"B07", "END"}));
    // Cleaning is asked for level 12 although two of its names are filed under 6; both of those
    // scenes must be unloaded all the same.
    m_scenario->CleanScenario(12, nullptr);
    Frames(2);
    EXPECT_FALSE(Game().GetScenes().IsLoaded("B07"));
    EXPECT_FALSE(Game().GetScenes().IsLoaded("END"));
}

TEST_F(ScenarioTest, ChunksArePlacedEndToEndFromTheCursor) {
    Generate(4);
    auto chunks = m_scenario->GetChunksForLevel(4);
    glm::vec3 expected(0.0f);
    for (const auto& chunk : *chunks) {
        glm::vec3 position = chunk->GetTransform().Position();
        EXPECT_NEAR(glm::distance(position, expected), 0.0f, 1e-4f) << chunk->GetGameObject().Name();
        // The end point is an offset from the chunk's root: a chunk at (0, 0, 30) with end point
        // (0, 0, 40) puts the next at (0, 0, 70).
        expected = position + chunk->EndPoint();
    }
    EXPECT_NEAR(glm::distance(ScenarioManager::NextChunkPosition(), expected), 0.0f, 1e-4f);
    EXPECT_EQ(ScenarioManager::CurrentChunkPosition(), glm::vec3(0.0f));

    // Without a reset the next level begins where this one ended.
    Generate(0, false);
    // Level 4 is still loaded here, so both levels have a START; asking by level picks the right
    // one.
    glm::vec3 start = m_scenario->GetChunksForLevel(0)->front()->GetTransform().Position();
    EXPECT_NEAR(glm::distance(start, expected), 0.0f, 1e-4f);
}

TEST_F(ScenarioTest, CleaningDestroysTheChunksUnloadsTheScenesAndCallsBackNextFrame) {
    Generate(4);
    // These references turn false once their object is destroyed, so they are taken before
    // cleaning and tested after it.
    engine::Ref<VNGameplay::Chunk> first = m_scenario->GetChunksForLevel(4)->front();
    engine::GameObject& rider = Game().GetWorld().CreateGameObject("rider", &first->GetTransform());
    engine::Ref<engine::GameObject> riderRef = &rider;
    bool cleaned = false;
    m_scenario->CleanScenario(4, [&] { cleaned = true; });
    EXPECT_FALSE(cleaned);
    ExpectCallbackAfterTwoFrames(cleaned);
    EXPECT_FALSE(first);
    EXPECT_FALSE(riderRef);  // what hangs under a chunk goes with it
    EXPECT_TRUE(Game().GetScenes().LoadedSceneNames() == (Names{"Game"}));
    // A cleaned level has no chunk list and asking for it throws, while asking for the loaded
    // names of a level without chunks gives an empty list.
    EXPECT_THROW(m_scenario->GetChunksForLevel(4), std::out_of_range);
}

TEST_F(ScenarioTest, CleaningALevelWithoutChunksStillCallsBack) {
    bool cleaned = false;
    // Level 33 was never generated. The callback must still come, or a caller that waits for it
    // would never go on.
    m_scenario->CleanScenario(33, [&] { cleaned = true; });
    ExpectCallbackAfterTwoFrames(cleaned);
    EXPECT_TRUE(m_scenario->GetLoadedChunkNames(33).empty());
}

TEST_F(ScenarioTest, CleanAllUnloadsEveryLevel) {
    Generate(0, true);
    // Both levels bring their own START and END, so cleaning has to remove scenes loaded twice
    // under one name.
    Generate(1, false);
    bool cleaned = false;
    m_scenario->CleanAll([&] { cleaned = true; });
    ExpectCallbackAfterTwoFrames(cleaned);
    EXPECT_TRUE(Game().GetScenes().LoadedSceneNames() == (Names{"Game"}));
}

TEST_F(ScenarioTest, CatalogueTables) {
    const int sizes[] = {3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4};
    for (int level = 0; level < 12; ++level) EXPECT_EQ(ScenarioManager::GetLevelSize(level), sizes[level]);
    EXPECT_EQ(ScenarioManager::GetLevelSize(500), 4);
    // Integer division raises the total by one every five levels: level 4 gives 0, level 5 gives 1
    // and level 14 gives 2.
    for (int level = 0; level < 30; ++level) EXPECT_EQ(ScenarioManager::GetTotalDifficulty(level), level / 5);
    const auto& groups = Chunks::ChunksByDifficulty();
    EXPECT_EQ(groups[0].size(), 40u);
    EXPECT_EQ(groups[0].front(), "B01");
    EXPECT_EQ(groups[0][20], "JS01");
    EXPECT_EQ(groups[0].back(), "JS20");
    for (size_t d = 1; d < groups.size(); ++d) EXPECT_EQ(groups[d], (Names{"Template"}));
    // This fits the forty easy names plus START, END and Template.
    EXPECT_EQ(Chunks::AllChunkNames().size(), 43u);
    for (const std::string& name : Chunks::AllChunkNames()) EXPECT_TRUE(Game().GetScenes().IsSceneValid(name)) << name;
}

TEST_F(ScenarioTest, TheShippedDifficultyTableRisesGently) {
    const auto& levels = m_scenario->ScenarioDifficulty()->Levels;
    ASSERT_GE(levels.size(), 30u);
    for (size_t i = 0; i < levels.size(); ++i) {
        const auto& l = levels[i];
        EXPECT_GT(l.m_obstacleRangeMin, 0.0f) << i;
        EXPECT_LE(l.m_obstacleRangeMin, l.m_obstacleRangeMax) << i;
        EXPECT_LT(l.m_aiSpeed, l.m_playerSpeed) << i;
        EXPECT_FALSE(l.m_chunkDifficulties.empty()) << i;
        // The first record has no predecessor to compare with.
        if (i == 0) continue;
        const auto& prev = levels[i - 1];
        EXPECT_GE(l.m_playerSpeed, prev.m_playerSpeed) << i;
        EXPECT_LE(l.m_playerSpeed - prev.m_playerSpeed, 0.5f) << i;
        // Both ends of the range may only shrink or stay from level to level. A flat table would
        // pass these steps, so the check after the loop requires a real drop.
        EXPECT_LE(l.m_obstacleRangeMin, prev.m_obstacleRangeMin) << i;
        EXPECT_LE(l.m_obstacleRangeMax, prev.m_obstacleRangeMax) << i;
    }
    EXPECT_LT(levels.back().m_obstacleRangeMax, levels.front().m_obstacleRangeMax);
}

// Values that would stall the obstacle loop, make it place millions of obstacles, or give a
// race that can only run out of time.
TEST(ScenarioDifficultyContent, ATableOutOfRangeIsRefusedAtTheRecordsField) {
    struct Case {
        const char* field;
        const char* value;
    };
    // Values such as 1e-30 and 1e30 are finite floats and valid JSON, so only a range check can
    // refuse them. 0.001 shows that being above zero is not enough.
    const Case cases[] = {
        {"m_obstacleRangeMin", "0"},     {"m_obstacleRangeMin", "1e-30"},
        {"m_obstacleRangeMin", "0.001"}, {"m_obstacleRangeMax", "1e30"},
        {"m_playerSpeed", "0"},          {"m_playerSpeed", "-5"},
        {"m_playerSpeed", "1e30"},       {"m_aiSpeed", "-1"},
        {"m_aiSpeed", "1e30"},
    };
    auto content = testsupport::MakeTempDir("lanerush-badtable");
    std::filesystem::create_directories(content / "Tables");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.value);
        std::string levels;
        for (int i = 0; i < 20; ++i) {
            std::map<std::string, std::string> record{
                {"m_playerSpeed", "10"}, {"m_aiSpeed", "8"}, {"m_obstacleRangeMin", "5"}, {"m_obstacleRangeMax", "9"}};
            // One record of twenty is spoilt and the rest stay valid, so the reported path has to
            // single out index 7.
            if (i == 7) record[c.field] = c.value;
            std::string text;
            for (const auto& [key, value] : record) text += (text.empty() ? "\"" : ", \"") + key + "\": " + value;
            levels += std::string(i ? "," : "") + "{" + text + "}";
        }
        // The temporary stream is closed at the end of this statement, so the whole file is on
        // disk before the store reads it.
        std::ofstream(content / "Tables" / "Difficulty.json") << R"({"Levels": [)" + levels + "]}";
        engine::ResourceStore store(content);
        try {
            store.LoadAsset<ScenarioDifficulty>("Tables/Difficulty");
            ADD_FAILURE() << "accepted";
        } catch (const engine::ContentError& e) {
            // For a bad m_aiSpeed the expected path is /Levels/7/m_aiSpeed, which leads whoever
            // edits the table to the exact value.
            EXPECT_EQ(e.JsonPath(), std::string("/Levels/7/") + c.field) << e.what();
        }
    }
    std::filesystem::remove_all(content);
}

}  // namespace
