/*
 * Checks the score keeper: the running score, the best per placement in the store, and the best of
 * the current run in memory. UpdateScores is the step that records: it raises the bests that were
 * beaten, stores a new best and sets the score back to 0. Tests add points and then record, either
 * directly or by starting the result panel. Restart begins a new run, in which stored bests come
 * back and run bests do not.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/store/KeyValueStore.h"
#include "platform/ui/Graphics.h"
#include "ranking/ScoreManager.h"
#include "support/EconomyFixture.h"

using VNGameplay::ScoreManager;

namespace {

class ScoreTest : public testsupport::EconomyFixture {
protected:
    // Looks the instance up on each call, so the fixture holds no reference to one across a
    // Restart.
    ScoreManager& Keeper() { return *ScoreManager::Instance(); }
    // The result screen's score panel, as the game builds it; its recording runs on its start.
    engine::GameObject& ResultPanel() {
        engine::GameObject& panel = BuildTemplate("Prefabs/UI/ResultScore");
        Frames(1);
        return panel;
    }
    // Works on inactive objects too, so the text of a hidden part can be read. The path must
    // exist, as the result of Find is not checked.
    static std::string TextOf(engine::GameObject& root, const std::string& path) {
        return root.GetTransform().Find(path)->GetGameObject().GetComponent<engine::Text>()->text;
    }
    static bool Shown(engine::GameObject& root, const std::string& path) {
        return root.GetTransform().Find(path)->GetGameObject().ActiveSelf();
    }
    testsupport::Heard<int> m_scores;
};

TEST_F(ScoreTest, BestScoresAreKeptPerPlacementUnderTheirKeys) {
    // The placement in force before any change. Its name forms the end of the store key read
    // below, so the two must be spelled alike.
    EXPECT_EQ(Keeper().Placement(), "Detaulf");
    Keeper().AddScore(70);
    Keeper().UpdateScores();
    // The fallback of -1 tells a missing key from a stored 0.
    EXPECT_EQ(Game().GetStore().GetInt("bestScoreDetaulf", -1), 70);
    EXPECT_EQ(Keeper().Score(), 0);

    Keeper().ChangePlacement("Level3");
    EXPECT_EQ(Keeper().BestScore(), 0);
    Keeper().AddScore(40);
    Keeper().UpdateScores();
    Keeper().ChangePlacement("Level7");
    Keeper().AddScore(90);
    Keeper().UpdateScores();
    EXPECT_EQ(Game().GetStore().GetInt("bestScoreLevel3", -1), 40);
    EXPECT_EQ(Game().GetStore().GetInt("bestScoreLevel7", -1), 90);

    // Back to an earlier placement: its run best from memory, its best from the store.
    Keeper().ChangePlacement("Level3");
    EXPECT_EQ(Keeper().BestScore(), 40);
    EXPECT_EQ(Keeper().BestSessionScore(), 40);
    const std::string other = "Level7", never = "Level99";
    // Asks for another placement's best without switching to it. A placement that was never played
    // gives 0, and a null pointer means the current placement.
    EXPECT_EQ(Keeper().GetBestScore(&other), 90);
    EXPECT_EQ(Keeper().GetBestScore(&never), 0);
    EXPECT_EQ(Keeper().GetBestScore(nullptr), 40);

    Restart();
    ScoreManager::Instance()->ChangePlacement("Level3");
    EXPECT_EQ(ScoreManager::Instance()->BestScore(), 40);
    EXPECT_EQ(ScoreManager::Instance()->BestSessionScore(), 0) << "a run best lives for one run";
}

TEST_F(ScoreTest, EventsOnlyForRealChangesExceptAnAddOfZero) {
    ScoreManager::ScoreChanged.Subscribe(ScoreManager::IntDelegate::Of<&testsupport::Heard<int>::On>(&m_scores));
    Keeper().SetScore(0);
    Keeper().SetScore(5);
    Keeper().SetScore(5);
    Keeper().AddScore(0);
    // Setting 0 over 0 and 5 over 5 is silent. The two values come from the first SetScore(5) and
    // from AddScore(0), which announces the unchanged 5.
    EXPECT_EQ(m_scores.values, (std::vector<int>{5, 5}));
    Keeper().AddScore(3);
    Keeper().ChangePlacement("Detaulf");
    EXPECT_EQ(Keeper().Score(), 8) << "changing to the current placement resets nothing";
    // ScoreChanged is static, so the listener is removed before m_scores goes away with the
    // fixture.
    ScoreManager::ScoreChanged.Unsubscribe(ScoreManager::IntDelegate::Of<&testsupport::Heard<int>::On>(&m_scores));
}

TEST_F(ScoreTest, ResultPanelMarksOnlyAScoreStrictlyBetterThanAnEarlierBest) {
    struct Case {
        const char* what;
        int best;
        int score;
        bool newRecord;
        bool bestShown;
        int storedAfter;
    };
    const Case cases[] = {
        {"equal to the best", 50, 50, false, true, 50},
        {"below the best", 50, 20, false, true, 50},
        {"above the best", 50, 51, true, false, 51},
        {"a first game: nothing to beat, nothing to compare", 0, 40, false, false, 40},
    };
    for (const Case& c : cases) {
        // The stored best is written before Restart so that the new run starts with it as the best
        // to beat.
        Game().GetStore().SetInt("bestScoreDetaulf", c.best);
        Restart();
        ScoreManager::Instance()->AddScore(c.score);
        engine::GameObject& panel = ResultPanel();
        EXPECT_EQ(Shown(panel, "NewRecord"), c.newRecord) << c.what;
        EXPECT_EQ(Shown(panel, "Best"), c.bestShown) << c.what;
        // The panel keeps showing the score of the game although the keeper itself has already
        // gone back to 0.
        EXPECT_EQ(TextOf(panel, "Score/Value"), std::to_string(c.score)) << c.what;
        // For a score of 51 against 50 this text stays at 50 while the store already holds 51. It
        // is filled in even where the "Best" part is hidden.
        EXPECT_EQ(TextOf(panel, "Best/Value"), std::to_string(c.best)) << c.what << ": the best before this game";
        EXPECT_EQ(Game().GetStore().GetInt("bestScoreDetaulf", -1), c.storedAfter) << c.what;
        EXPECT_EQ(ScoreManager::Instance()->Score(), 0) << c.what;
    }
}

TEST_F(ScoreTest, BeatingTheRunBestButNotTheBest) {
    Game().GetStore().SetInt("bestScoreDetaulf", 100);
    Restart();
    ScoreManager::Instance()->AddScore(30);
    ScoreManager::Instance()->UpdateScores();
    EXPECT_EQ(ScoreManager::Instance()->BestSessionScore(), 30);
    // Recording set the score back to 0, so this game counts 60 and not 90. The run best goes from
    // 30 to 60, while the stored 100 is not beaten and stays.
    ScoreManager::Instance()->AddScore(60);
    ScoreManager::Instance()->UpdateScores();
    EXPECT_EQ(ScoreManager::Instance()->BestSessionScore(), 60);
    EXPECT_EQ(ScoreManager::Instance()->BestScore(), 100);
    EXPECT_EQ(Game().GetStore().GetInt("bestScoreDetaulf", -1), 100);
}

}  // namespace
