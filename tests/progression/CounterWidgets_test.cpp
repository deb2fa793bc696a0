/*
 * Checks how numbers and progress appear on screen: the grouped number text, the coin counter, the
 * experience bar and a resource counter. The panel tests set up the balance and the experience
 * manager first, then build the panel, change a value and step frames while recording each
 * different text or fill. The recorded sequences pin down the animation, so a change to step size
 * or timing shows up here. `m_panel` is the shared state behind the lookup helpers.
 */
#include "progression/CounterWidgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "platform/ui/Graphics.h"
#include "progression/Experience.h"
#include "progression/ResourcesManager.h"
#include "progression/SimpleBank.h"
#include "support/EconomyFixture.h"

using VNGameplay::ExperienceManager;
using VNGameplay::SimpleBank;

namespace {

// Commas count digits from the right and ignore the sign, so -12 gets none. The smallest value is
// listed because its magnitude does not fit in int64_t.
TEST(NumberText, ThousandsAreGroupedWithCommas) {
    struct Case {
        int64_t value;
        const char* text;
    };
    const Case cases[] = {{0, "0"},
                          {999, "999"},
                          {1000, "1,000"},
                          {-1000, "-1,000"},
                          {1234567, "1,234,567"},
                          {-12, "-12"},
                          {std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808"}};
    for (const Case& c : cases) EXPECT_EQ(VNGameplay::FormatGrouped(c.value), c.text) << c.value;
}

class CounterTest : public testsupport::EconomyFixture {
protected:
    // The game's counter panel: coins (" coins" after the number) and the XP bar with levels.
    engine::GameObject& Panel() {
        // Must run before Coins(), Bar(), LevelText() or Find(), which all go through this
        // pointer.
        m_panel = &BuildTemplate("Prefabs/UI/Counters");
        return *m_panel;
    }
    engine::Text& Coins() { return *Find("Coins/Value").GetComponent<engine::Text>(); }
    engine::Image& Bar() { return *Find("Experience/Bar/Fill").GetComponent<engine::Image>(); }
    std::string LevelText(const char* path) { return Find(path).GetComponent<engine::Text>()->text; }
    engine::GameObject& Find(const std::string& path) { return m_panel->GetTransform().Find(path)->GetGameObject(); }

    // Runs frames until the text stops changing, collecting every number it showed.
    std::vector<std::string> CountCoins(int frames = 120) {
        // Starts with the text on show now, so the first entry is the value before the count. All
        // `frames` frames are run, even after the text has settled, and a text that stays the same
        // is entered once.
        std::vector<std::string> shown{Coins().text};
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            if (Coins().text != shown.back()) shown.push_back(Coins().text);
        }
        return shown;
    }
    // The same recording for the bar. An exact comparison works because a fill that was not
    // touched keeps its bits.
    std::vector<float> FillBar(int frames = 60) {
        std::vector<float> shown{Bar().FillAmount()};
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            if (Bar().FillAmount() != shown.back()) shown.push_back(Bar().FillAmount());
        }
        return shown;
    }
    // Writes plain digits without commas, so it fits expected values below 1000.
    static std::vector<std::string> Texts(std::vector<int> numbers) {
        std::vector<std::string> out;
        for (int n : numbers) out.push_back(std::to_string(n) + " coins");
        return out;
    }
    // The table is built in memory and both components share one object. Data and Init() come
    // before the manager is added, so the manager finds a ready Experience at level 0 with no XP.
    ExperienceManager& Experience(std::vector<int> targets) {
        engine::GameObject& o = Game().GetWorld().CreateGameObject("ExperienceManager");
        auto& xp = o.AddComponent<VNGameplay::Experience>();
        auto data = std::make_shared<VNGameplay::ExpData>();
        for (int t : targets) data->levelData.push_back({t});
        xp.SetData({"Tables/Test", data});
        xp.Init(0, 0);
        return o.AddComponent<ExperienceManager>();
    }
    engine::GameObject* m_panel = nullptr;
};

TEST_F(CounterTest, CoinsCountInShrinkingStepsBothWays) {
    SimpleBank::Instance()->OverrideMoney(100);
    Experience({1000});
    Panel();
    EXPECT_EQ(Coins().text, "100 coins") << "a new widget shows the balance without counting";
    SimpleBank::Instance()->AddMoney(50);
    // Each step is a quarter of what is left, rounded down, but at least 1: 50 left gives 12
    // (112), 38 gives 9 (121), 29 gives 7 (128). From 144 on, the quarter is 1 or less and the
    // count goes up by ones.
    EXPECT_EQ(CountCoins(), Texts({100, 112, 121, 128, 133, 137, 140, 142, 144, 145, 146, 147, 148, 149, 150}));
    SimpleBank::Instance()->OverrideMoney(100);
    // Counting down takes the same step sizes, 12, 9, 7 and so on, so the rounding does not depend
    // on direction.
    EXPECT_EQ(CountCoins(), Texts({150, 138, 129, 122, 117, 113, 110, 108, 106, 105, 104, 103, 102, 101, 100}));
}

TEST_F(CounterTest, ANewTargetMidCountJumpsToTheOldTargetFirst) {
    SimpleBank::Instance()->OverrideMoney(100);
    Experience({1000});
    Panel();
    SimpleBank::Instance()->OverrideMoney(150);
    // Four frames cover two steps, 112 and then 121, which leaves the count in the middle.
    Frames(4);
    EXPECT_EQ(Coins().text, "121 coins");
    SimpleBank::Instance()->OverrideMoney(150);
    EXPECT_EQ(Coins().text, "121 coins") << "the same value again leaves the count alone";
    SimpleBank::Instance()->OverrideMoney(200);
    // No frame has run since the override, so the jump to 150 happens inside the change itself.
    EXPECT_EQ(Coins().text, "150 coins");
    auto shown = CountCoins();
    // Entry 0 is the 150 it jumped to; a quarter of the 50 left is 12, hence 162.
    EXPECT_EQ(shown[1], "162 coins");
    EXPECT_EQ(shown.back(), "200 coins");
    SimpleBank::Instance()->OverrideMoney(1234567);
    // A gap of more than a million needs many more quarter steps than one of 50, so it gets more
    // frames.
    CountCoins(400);
    EXPECT_EQ(Coins().text, "1,234,567 coins");
}

TEST_F(CounterTest, TheXPBarFillsUpInStepsAndDropsAtOnce) {
    ExperienceManager& manager = Experience({1000, 2000});
    manager.GiveXP(200);
    Panel();
    EXPECT_FLOAT_EQ(Bar().FillAmount(), 0.2f);
    // Levels count from 0 inside and from 1 on screen, so level 0 reads "LV 1 ".
    EXPECT_EQ(LevelText("Experience/Level"), "LV 1 ");
    EXPECT_EQ(LevelText("Experience/NextLevel"), "LV 2 ");
    manager.GiveXP(400);
    // A quarter of the remaining gap per step, with a floor of 0.02: 0.4 left gives 0.1 (0.3),
    // then 0.3 left gives 0.075 (0.375). From 0.5288 the quarter is below 0.02, so the floor
    // applies, and the last step is cut short at 0.6.
    std::vector<float> expected{0.2f,    0.3f,    0.375f,  0.4313f, 0.4734f, 0.5051f,
                                0.5288f, 0.5488f, 0.5688f, 0.5888f, 0.6f};
    std::vector<float> shown = FillBar();
    ASSERT_EQ(shown.size(), expected.size());
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_NEAR(shown[i], expected[i], 1e-4) << i;

    // Up a level: both numbers move on and the bar snaps to the new level's progress.
    manager.GiveXP(500);
    EXPECT_EQ(LevelText("Experience/Level"), "LV 2 ");
    EXPECT_EQ(LevelText("Experience/NextLevel"), "LV 3 ");
    // 1100 XP in all, measured between the two targets: (1100 - 1000) / (2000 - 1000) = 0.1. No
    // frame has run, so the drop is immediate.
    EXPECT_NEAR(Bar().FillAmount(), 0.1f, 1e-6);
}

TEST_F(CounterTest, ARaceThatLevelsUpFillsTheOldLevelToTheEndThenCelebratesAndStartsTheNew) {
    ExperienceManager& manager = Experience({1000, 2000});
    manager.GiveXP(600);
    manager.GiveXP(600);  // 1200: level 2, 200 of its 2000
    // Built after both awards, so the panel starts out on the new level and PlayLevelUp() has to
    // take the display back.
    Panel();
    auto& widget = *Find("Experience").GetComponent<VNGameplay::ExperienceWidget>();
    engine::GameObject& tag = Find("Experience/Bar/LevelUp");
    EXPECT_EQ(Find("Experience/Caption").GetComponent<engine::Text>()->text, "PLAYER LEVEL");
    EXPECT_FALSE(tag.ActiveSelf());
    // The level index and the bar fill from before the race; the manager itself keeps its new
    // level.
    widget.PlayLevelUp(0, 0.6f);
    EXPECT_EQ(LevelText("Experience/Level"), "LV 1 ") << "the race began on level 1";
    EXPECT_FLOAT_EQ(Bar().FillAmount(), 0.6f);
    std::vector<float> shown = FillBar(150);
    ASSERT_GE(shown.size(), 3u);
    // The full bar has to be shown as exactly 1.0 for at least one frame, not passed over on the
    // way to the new level.
    EXPECT_TRUE(std::find(shown.begin(), shown.end(), 1.0f) != shown.end()) << "the old bar fills up";
    EXPECT_TRUE(tag.ActiveSelf()) << "and the level-up shows";
    EXPECT_EQ(LevelText("Experience/Level"), "LV 2 ");
    EXPECT_EQ(LevelText("Experience/NextLevel"), "LV 3 ");
    EXPECT_NEAR(shown.back(), manager.CurrentXPNormalized(), 1e-6) << "the new level's bar stands at its XP";
    // The new fill lies below the starting 0.6, so the final value can't be the old bar left
    // standing.
    EXPECT_LT(manager.CurrentXPNormalized(), 0.6f);
}

TEST_F(CounterTest, ABarPastFullShowsFull) {
    ExperienceManager& manager = Experience({100, 200});
    Panel();
    manager.GiveXP(350);  // one level only: 350 of the next 100..200 range
    FillBar();
    // Both targets are passed but one award ends one level, so progress is (350 - 100) / (200 -
    // 100) = 2.5 and the bar has to cap it.
    EXPECT_FLOAT_EQ(Bar().FillAmount(), 1.0f);
}

TEST_F(CounterTest, AResourceCounterIgnoresOtherResources) {
    VNGameplay::ResourcesManager::Instance()->RegisterResource("Gems");
    VNGameplay::ResourcesManager::Instance()->OverrideValue("Gems", 5);
    // The resource already has its value when the widget is built, so the text is right without a
    // frame being run.
    engine::GameObject& o = Build(R"({"name": "Gems", "components": [{"type": "Text"},
        {"type": "ResourcesWidget", "m_currentValue": "#:Text", "m_resource": "Gems", "m_resourcePrefix": "x"}]})");
    auto& text = *o.GetComponent<engine::Text>();
    EXPECT_EQ(text.text, "x5");
    VNGameplay::ResourcesManager::Instance()->OverrideValue("Keys", 90);
    // Long enough for a count to start if the widget had taken the 90 meant for "Keys".
    Frames(20);
    EXPECT_EQ(text.text, "x5");
    VNGameplay::ResourcesManager::Instance()->Add("Gems", 1);
    // With a gap of 1 the quarter rounds down to 0, so the smallest step of 1 is what gets it to
    // 6.
    Frames(4);
    EXPECT_EQ(text.text, "x6");
}

}  // namespace
