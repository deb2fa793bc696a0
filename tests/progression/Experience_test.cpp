/*
 * Tests how awards turn into levels and bar progress, how the manager announces and stores them,
 * and which level tables load. The rules are tried on a bare Experience with small tables in
 * memory; the manager tests use the game's own table and restart the game to see what was kept.
 * Table errors are provoked with files in a scratch directory. Level numbers here are indexes into
 * the table, starting at 0.
 */
#include "progression/Experience.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/content/ContentError.h"
#include "platform/content/ResourceStore.h"
#include "platform/store/KeyValueStore.h"
#include "support/EconomyFixture.h"
#include "support/ScratchDir.h"

using VNGameplay::ExpData;
using VNGameplay::Experience;
using VNGameplay::ExperienceManager;

namespace {

// Wraps the targets as a ready asset, so the rule tests read no file.
engine::AssetRef<ExpData> Table(std::vector<int> targets) {
    auto data = std::make_shared<ExpData>();
    for (int t : targets) data->levelData.push_back({t});
    return {"Tables/Test", data};
}

class ExperienceTest : public testsupport::EconomyFixture {
protected:
    // The table and the counting mode are set before Init(), which starts at level 0 with no XP.
    // Each call makes a new component, so cases don't inherit XP from one another.
    Experience& Xp(std::vector<int> targets, bool accumulative) {
        Experience& xp = Add<Experience>("Xp");
        xp.SetData(Table(std::move(targets)));
        xp.SetAccumulative(accumulative);
        xp.Init(0, 0);
        return xp;
    }
    // A manager on an object that carries its Experience with the game's table (100, 300,
    // 600, ...), as the game scene has it.
    ExperienceManager& Manager(bool save) {
        // The flag is joined in without quotes, because JSON needs the bare word true or false
        // here.
        std::string node = R"({"name": "ExperienceManager", "components": [
            {"type": "Experience", "m_xpData": "Tables/Experience"},
            {"type": "ExperienceManager", "m_saveBetweenBoots": )" +
                           std::string(save ? "true" : "false") + "}]}";
        return *Build(node).GetComponent<ExperienceManager>();
    }
};

TEST_F(ExperienceTest, AnAwardEndsAtMostOneLevelAndTheSurplusWaits) {
    struct Case {
        const char* what;
        bool accumulative;
        std::vector<int> awards;
        int level;
        int xp;
        float normalized;
        int levelUps;
    };
    // With targets 100, 250 and 500, cumulative counting keeps the total: 300 sits at level 1 with
    // (300 - 100) / 150, above 1, until an award of 0 moves it on to level 2. Per level, the
    // target is taken off: 360 leaves 260, and the next award leaves 260 - 250 = 10 of 500. A
    // negative award can push XP and progress below zero while the level stays.
    const Case cases[] = {
        {"cumulative", true, {120}, 1, 120, (120.0f - 100) / 150, 1},
        {"per level", false, {120}, 1, 20, 20.0f / 250, 1},
        {"two targets in one award", true, {300}, 1, 300, 200.0f / 150, 1},
        {"the surplus ends the next level on the next award", true, {300, 0}, 2, 300, 50.0f / 250, 2},
        {"per level, carried over two awards", false, {360, 0}, 2, 10, 10.0f / 500, 2},
        {"a negative award never lowers the level", true, {120, -200}, 1, -80, (-80.0f - 100) / 150, 1},
    };
    for (const Case& c : cases) {
        Experience& xp = Xp({100, 250, 500}, c.accumulative);
        int levelUps = 0;
        // GiveXP() tells whether this award ended a level, so the sum counts level-ups and not
        // awards.
        for (int award : c.awards) levelUps += xp.GiveXP(award) ? 1 : 0;
        EXPECT_EQ(xp.Level(), c.level) << c.what;
        EXPECT_EQ(xp.CurrentXP(), c.xp) << c.what;
        EXPECT_NEAR(xp.CurrentXPNormalized(), c.normalized, 1e-5) << c.what;
        EXPECT_EQ(levelUps, c.levelUps) << c.what;
    }
}

TEST_F(ExperienceTest, TheLastLevelKeepsItsNumberAndShowsAFullBar) {
    Experience& xp = Xp({100, 250}, true);
    // Reaching a target exactly is enough: 100 of 100 ends level 0.
    EXPECT_TRUE(xp.GiveXP(100));
    // The total of 300 passes 250, so the award reports a level-up although the table has no
    // further level to move to.
    EXPECT_TRUE(xp.GiveXP(200));
    EXPECT_EQ(xp.Level(), 1);
    EXPECT_TRUE(xp.GiveXP(0)) << "at the last level every award past the target counts as a level-up";
    EXPECT_EQ(xp.Level(), 1);
    // (300 - 100) / 150 would be 1.33, as the table with three levels gives above; on the last
    // level the result is held at 1.
    EXPECT_FLOAT_EQ(xp.CurrentXPNormalized(), 1.0f);
    // 300 plus the largest int would overflow, so the sum has to stop at that limit.
    xp.GiveXP(std::numeric_limits<int>::max());
    EXPECT_EQ(xp.CurrentXP(), std::numeric_limits<int>::max()) << "XP saturates instead of wrapping negative";
}

TEST_F(ExperienceTest, TheManagerAnnouncesEveryAwardAndRestoresWhatItStored) {
    testsupport::Heard<int> levelUps;
    testsupport::Heard<float> changes;
    // Both events are static, so listeners can be attached before a manager exists and hear it
    // from its first award.
    ExperienceManager::LevelUp.Subscribe(ExperienceManager::IntDelegate::Of<&testsupport::Heard<int>::On>(&levelUps));
    ExperienceManager::XPChanged.Subscribe(
        ExperienceManager::FloatDelegate::Of<&testsupport::Heard<float>::On>(&changes));
    ExperienceManager& manager = Manager(true);
    EXPECT_EQ(manager.Level(), 0);
    manager.GiveXP(0);
    // 400 passes both 100 and 300 but ends one level; the award of 0 that follows ends the second.
    // That is why the levels heard are 1 and then 2.
    manager.GiveXP(400);
    manager.GiveXP(0);
    EXPECT_EQ(levelUps.values, (std::vector<int>{1, 2}));
    ASSERT_EQ(changes.values.size(), 3u) << "every award, also one of 0";
    EXPECT_FLOAT_EQ(changes.values[0], 0.0f);
    EXPECT_EQ(Game().GetStore().GetInt("current_level", -1), 2);
    EXPECT_EQ(Game().GetStore().GetInt("current_xp", -1), 400);
    // The listeners are locals of this test, so they are taken off while they still exist.
    ExperienceManager::LevelUp.Unsubscribe(ExperienceManager::IntDelegate::Of<&testsupport::Heard<int>::On>(&levelUps));
    ExperienceManager::XPChanged.Unsubscribe(
        ExperienceManager::FloatDelegate::Of<&testsupport::Heard<float>::On>(&changes));

    Restart();
    ExperienceManager& again = Manager(true);
    EXPECT_EQ(again.Level(), 2);
    EXPECT_EQ(again.CurrentXP(), 400);
    // Level 2 runs from 300 to 600, so 400 stands at (400 - 300) / 300.
    EXPECT_NEAR(again.CurrentXPNormalized(), 100.0f / 300, 1e-6);

    Restart();
    // The store was written by the first manager, so level 0 shows that the flag also stops
    // reading and not just saving.
    EXPECT_EQ(Manager(false).Level(), 0) << "without saving, every launch starts over";
}

TEST_F(ExperienceTest, ABadTableFailsToLoadNamingTheFileAndThePath) {
    struct Case {
        const char* what;
        const char* json;
        const char* path;
    };
    const Case cases[] = {
        {"no levels", R"({"levelData": []})", "/levelData"},
        {"negative", R"({"levelData": [{"nextLevelXP": -5}]})", "/levelData/0/nextLevelXP"},
    };
    testsupport::ScratchDir dir("lanerush-exp");
    for (const Case& c : cases) {
        dir.Write("content/Tables/Bad.json", c.json);
        // Both cases write the same file name, so each gets its own store and no earlier load can
        // answer for it.
        engine::ResourceStore store(dir.Path() / "content");
        try {
            store.LoadAsset<ExpData>("Tables/Bad");
            // Reached when the load did not throw; without it a table that is accepted by mistake
            // would pass unnoticed.
            ADD_FAILURE() << c.what << " loaded";
        } catch (const engine::ContentError& e) {
            std::string message = e.what();
            EXPECT_NE(message.find("Bad.json"), std::string::npos) << message;
            // The path counts entries from 0, so the first level's target is
            // /levelData/0/nextLevelXP.
            EXPECT_NE(message.find(c.path), std::string::npos) << c.what << ": " << message;
        }
    }
    // The game's own table loads.
    auto table = Game().GetResources().LoadAsset<ExpData>("Tables/Experience");
    EXPECT_GE(table->levelData.size(), 20u);
}

TEST_F(ExperienceTest, EqualOrFallingTargetsServeATableCountedPerLevel) {
    // Each target is that level's own: 100, 100, 100 is three levels of 100 each. Whether a
    // table must rise depends on the Experience counting it (validate checks that pair).
    testsupport::ScratchDir dir("lanerush-exp");
    dir.Write(
        "content/Tables/Flat.json",
        R"({"levelData": [{"nextLevelXP": 100}, {"nextLevelXP": 100}, {"nextLevelXP": 50}, {"nextLevelXP": 100}]})");
    engine::ResourceStore store(dir.Path() / "content");
    std::shared_ptr<const ExpData> flat = store.LoadAsset<ExpData>("Tables/Flat");
    ASSERT_NE(flat, nullptr);
    // The index of the first target that is not above the one before it: entry 1 repeats the 100
    // of entry 0.
    EXPECT_EQ(flat->FirstTargetNotRising(), 1);
    auto& xp = Game().GetWorld().CreateGameObject("Flat").AddComponent<VNGameplay::Experience>();
    xp.SetData({"Tables/Flat", flat});
    // Per-level counting takes each target off when it is met, so a later target may be equal or
    // smaller.
    xp.SetAccumulative(false);
    xp.Init(0, 0);
    for (int level : {1, 2, 3}) {
        // Awards match the targets exactly, 100, 100 and 50, so nothing is carried over and each
        // award ends one level.
        EXPECT_TRUE(xp.GiveXP(level == 3 ? 50 : 100));
        EXPECT_EQ(xp.Level(), level);
    }
}

}  // namespace
