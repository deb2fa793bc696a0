// The map of levels and the shop, driven through the pointer as a finger would: the map shows
// every level reached with its stars, drags without racing, and races a past level again
// without moving progress; the shop buys and wears a look the player's runner then wears.
#include "ui/MenuScreens.h"

#include <gtest/gtest.h>

#include "core/GameplayEvents.h"
#include "core/StoredKeys.h"
#include "core/Tessary.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Button.h"
#include "progression/LevelStars.h"
#include "progression/LookShop.h"
#include "progression/SimpleBank.h"
#include "race/RaceRecorder.h"
#include "race/ShareCode.h"
#include "support/RaceFixture.h"
#include "track/GameProgressManager.h"
#include "ui/GameScreenManager.h"
#include "ui/RaceScreens.h"
#include "ui/ScreenManager.h"

namespace {

class MenuScreensTest : public testsupport::RaceFixture {
protected:
    UI::Screen* Current() { return UI::ScreenManager::Instance()->GetCurrentScreen(); }
    // The rows a finger can see now, top to bottom, each with its texts.
    struct Row {
        engine::GameObject* object;
        std::vector<std::string> texts;
    };
    std::vector<Row> VisibleRows() {
        std::vector<Row> rows;
        engine::Transform* viewport = Current()->GetGameObject().GetTransform().Find("Viewport");
        if (!viewport) return rows;
        for (engine::Transform* child : viewport->Children()) {
            if (!child->GetGameObject().ActiveSelf()) continue;
            Row row{&child->GetGameObject(), {}};
            for (engine::Transform* part : child->Children())
                if (auto* text = part->GetGameObject().GetComponent<engine::Text>()) row.texts.push_back(text->text);
            rows.push_back(row);
        }
        return rows;
    }
    glm::vec2 CentreOf(engine::GameObject& object) {
        return object.GetComponent<engine::RectTransform>()->ScreenRect().Center();
    }
    void TapAt(glm::vec2 at) {
        Game().GetInput().QueueTap(at);
        Frames(1);
    }
    void TapButton(const char* path) {
        TapAt(CentreOf(Current()->GetGameObject().GetTransform().Find(path)->GetGameObject()));
    }
    bool WaitForBuild() {
        bool built = false;
        m_game->OnLevelBuilt = [&] { built = true; };
        for (int i = 0; i < 30 && !built; ++i) Frames(1);
        m_game->OnLevelBuilt = nullptr;
        return built;
    }
    std::string StartLabel() {
        auto* start = dynamic_cast<StartScreen*>(Current());
        if (!start) return "<not the start screen>";
        return start->GetGameObject()
            .GetTransform()
            .Find("LevelNumber")
            ->GetGameObject()
            .GetComponent<engine::Text>()
            ->text;
    }
};

TEST_F(MenuScreensTest, TheMapShowsTheLevelsReachedAndRacesOneAgainWithoutMovingProgress) {
    Game().GetStore().SetInt("DisplayLevel", 12);
    // Level 3's best as every build has stored it; level 1 has none.
    Game().GetStore().SetInt("bestScoreLevel2", 1234);
    BootLevel(11);
    LevelStars::Record(2, 2);
    LevelStars::Record(4, 1);
    TapButton("MapButton");
    ASSERT_NE(dynamic_cast<LevelSelectScreen*>(Current()), nullptr);
    std::vector<Row> rows = VisibleRows();
    ASSERT_FALSE(rows.empty());
    // The current level is in view on open, marked to play.
    ASSERT_EQ(rows.back().texts.size(), 3u);
    const auto current = std::find_if(rows.begin(), rows.end(), [](const Row& r) { return r.texts[0] == "Level 12"; });
    ASSERT_NE(current, rows.end());
    EXPECT_EQ(current->texts[2], "PLAY");
    // Nothing past the level reached is listed, and each row is big enough for a thumb.
    for (const Row& row : rows) {
        EXPECT_NE(row.texts[0], "Level 13");
        EXPECT_GE(row.object->GetComponent<engine::RectTransform>()->ScreenRect().Height(), 80.0f);
    }
    EXPECT_TRUE(std::none_of(rows.begin(), rows.end(), [](const Row& r) { return r.texts[0] == "Level 1"; }))
        << "the first levels lie above, out of view";

    // A drag down brings the first levels into view, and races nothing.
    for (int drag = 0; drag < 4; ++drag) {
        const glm::vec2 from = CentreOf(*VisibleRows()[1].object);
        Game().GetInput().QueuePress(from);
        Frames(1);
        for (int step = 1; step <= 10; ++step) {
            Game().GetInput().QueueMove(from - glm::vec2(0.0f, 30.0f * static_cast<float>(step)));
            Frames(1);
        }
        Game().GetInput().QueueRelease(from - glm::vec2(0.0f, 300.0f));
        Frames(1);
        ASSERT_NE(dynamic_cast<LevelSelectScreen*>(Current()), nullptr) << "a drag raced a level";
        ASSERT_FALSE(m_game->OneOff()) << "a drag raced a level";
    }
    rows = VisibleRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().texts[0], "Level 1");
    const auto level3 = std::find_if(rows.begin(), rows.end(), [](const Row& r) { return r.texts[0] == "Level 3"; });
    ASSERT_NE(level3, rows.end());
    EXPECT_EQ(level3->texts[1], LevelStars::Text(2));
    EXPECT_EQ(level3->texts[2], "best 1234");
    EXPECT_EQ(rows.front().texts[2], "") << "no best shown where none was made";

    // A tap races level 3 (index 2) again, from the start screen; a second tap while it builds
    // starts nothing.
    TapAt(CentreOf(*level3->object));
    TapAt(CentreOf(*rows.front().object));
    ASSERT_TRUE(WaitForBuild());
    EXPECT_EQ(m_game->CurrentScenarioGenerated(), 2);
    EXPECT_EQ(StartLabel(), "Level 3");
    GameplayEvents::SendLevelCompleteEvent();
    EXPECT_EQ(VNGameplay::GameProgressManager::Level(), 11);
    EXPECT_EQ(VNCore::Varnel::GetInt(StoredKeys::CURRENT_LEVEL), 11) << "a replay never moves progress";
    // Its Next goes back to the player's own level.
    m_game->CompleteRace();
    ASSERT_TRUE(WaitForBuild());
    EXPECT_EQ(m_game->CurrentScenarioGenerated(), 11);
    EXPECT_FALSE(m_game->OneOff());
    EXPECT_EQ(m_game->DisplayLevel(), 12);
}

TEST_F(MenuScreensTest, TheDailyButtonBuildsTheDaysTrack) {
    BootLevel(3);
    TapButton("DailyButton");
    ASSERT_TRUE(WaitForBuild());
    ASSERT_TRUE(m_game->OneOff());
    EXPECT_EQ(m_game->OneOff()->kind, GameManager::OneOffRace::Kind::Daily);
    EXPECT_GE(m_game->CurrentScenarioGenerated(), 5);
    EXPECT_EQ(StartLabel(), "Daily race");
}

TEST_F(MenuScreensTest, TheShopSellsALookForCoinsAndTheRunnerWearsIt) {
    BootLevel(3);
    auto* body = Player()
                     .GetGameObject()
                     .GetTransform()
                     .Find("Body/Spine")
                     ->GetGameObject()
                     .GetComponent<engine::MeshRenderer>();
    const engine::Color before = body->GetMaterial()->color;
    TapButton("ShopButton");
    ASSERT_NE(dynamic_cast<ShopScreen*>(Current()), nullptr);
    auto message = [&] {
        return Current()
            ->GetGameObject()
            .GetTransform()
            .Find("Message")
            ->GetGameObject()
            .GetComponent<engine::Text>()
            ->text;
    };
    std::vector<Row> rows = VisibleRows();
    ASSERT_FALSE(rows.empty());
    ASSERT_EQ(rows[0].texts[0], "Sky");
    TapAt(CentreOf(*rows[0].object));
    EXPECT_NE(message().find("Not enough coins"), std::string::npos) << message();
    EXPECT_FALSE(LookShop::Owns("colour.sky"));

    VNGameplay::SimpleBank::Instance()->AddMoney(500);
    TapAt(CentreOf(*VisibleRows()[0].object));
    EXPECT_EQ(message(), "Bought Sky!");
    EXPECT_TRUE(LookShop::Owns("colour.sky"));
    EXPECT_EQ(VNGameplay::SimpleBank::Instance()->Money(), 500 - LookShop::Find("colour.sky")->price);
    ASSERT_NE(LookShop::Worn(LookSlot::Colour), nullptr);
    EXPECT_EQ(VisibleRows()[0].texts.back(), "WORN");
    Frames(1);
    EXPECT_EQ(body->GetMaterial()->color, LookShop::Find("colour.sky")->colour) << "the runner wears it";
    EXPECT_NE(body->GetMaterial()->color, before);
    // Tapped again, it comes off.
    TapAt(CentreOf(*VisibleRows()[0].object));
    Frames(1);
    EXPECT_EQ(LookShop::Worn(LookSlot::Colour), nullptr);
    EXPECT_EQ(body->GetMaterial()->color, before);
}

// The race just run, as the result screen's Share gives it: a code of this race's level that
// reads back as the race the recorder wrote down, taps and start included.
TEST_F(MenuScreensTest, ShareShowsTheCodeOfTheRaceJustRun) {
    BootLevel(3);
    TapButton("StartButton");
    for (int i = 0; i < 240; ++i) {
        if (i % 50 == 49) TapAt({540, 860});
        Frames(1);
    }
    GameplayEvents::SendGameOverEvent();
    GameScreenManager::ReplaceScreen(GameScreenManager::ScreenID::GAME_OVER, false);
    Frames(1);
    engine::GameObject& panel = Current()->GetGameObject().GetTransform().Find("CodePanel")->GetGameObject();
    EXPECT_FALSE(panel.ActiveSelf());
    for (int i = 0; i < 60; ++i) Frames(1);  // past the lockout that keeps a steering tap off Retry
    TapButton("ShareButton");
    ASSERT_TRUE(panel.ActiveSelf());
    const std::string shown = panel.GetTransform().Find("Code")->GetGameObject().GetComponent<engine::Text>()->text;
    const ShareCode::Decoded code = ShareCode::Decode(shown, LANERUSH_VERSION);
    ASSERT_TRUE(code.race) << shown << ": " << code.problem;
    EXPECT_EQ(code.race->level, 3);
    EXPECT_GT(code.race->startPress, 0);
    EXPECT_EQ(code.race->taps.size(), 4u);
    EXPECT_EQ(*code.race, RaceRecorder::Instance()->Race());
    TapAt(CentreOf(panel));
    EXPECT_FALSE(panel.ActiveSelf());
    EXPECT_NE(dynamic_cast<GameOverScreen*>(Current()), nullptr) << "closing the code retried nothing";
}

}  // namespace
