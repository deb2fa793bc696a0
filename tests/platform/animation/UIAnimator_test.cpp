#include <gtest/gtest.h>

#include "platform/animation/AnimationTestSupport.h"

namespace {

using animtest::AnimationFixture;
using animtest::Controller;
using animtest::MoveState;

using UIAnimatorTest = AnimationFixture;

const std::string UI_CONTROLLER =
    Controller("Show", MoveState("Show", 1.0, false, 2.0) + "," + MoveState("Hide", 0.5, false, -1.0) + "," +
                           MoveState("Pulse", 1.0, true, 1.0));

TEST_F(UIAnimatorTest, RunsOnUnscaledTimeWhileTheGameIsPausedOrSlowed) {
    for (float scale : {0.0f, 0.25f}) {
        engine::GameObject& game = Spawn(UI_CONTROLLER);
        engine::GameObject& menu = Spawn(UI_CONTROLLER, "UIAnimator");
        menu.GetComponent<engine::UIAnimator>()->PlayAnimation("Show");
        GetEngine().GetTime().SetTimeScale(scale);
        Ticks(31);
        // The first frame shows the start of both; the animator's clock is scaled, the UI's not.
        EXPECT_NEAR(Arm(menu).LocalPosition().x, 2 * StateSeconds(31), 2e-4) << scale;
        EXPECT_NEAR(Arm(game).LocalPosition().x, 2 * scale * StateSeconds(31), 2e-4) << scale;
        GetEngine().GetTime().SetTimeScale(1.0f);
        GetWorld().Destroy(game);
        GetWorld().Destroy(menu);
        Ticks(1);
    }
}

TEST_F(UIAnimatorTest, PlaysItsDefaultStateOrWaitsForARequest) {
    // With a default state it plays that one from the start (a countdown needs nobody to ask).
    engine::GameObject& counter = Spawn(UI_CONTROLLER, "UIAnimator");
    Ticks(10);
    EXPECT_TRUE(counter.GetComponent<engine::UIAnimator>()->IsPlaying("Show"));
    EXPECT_GT(Arm(counter).LocalPosition().x, 0.1f);

    const std::string idle =
        Controller("", MoveState("Show", 1.0, false, 2.0) + "," + MoveState("Hide", 0.5, false, -1.0));
    engine::GameObject& menu = Spawn(idle, "UIAnimator");
    auto& ui = *menu.GetComponent<engine::UIAnimator>();
    Ticks(10);
    EXPECT_TRUE(enginetest::Near(Arm(menu).LocalPosition(), {0, 5, 7}));
    EXPECT_FALSE(ui.IsPlaying("Show"));
    ui.PlayAnimation("Hide", {}, 0.5f);
    Ticks(1);
    EXPECT_NEAR(Arm(menu).LocalPosition().x, -0.5, 2e-4);  // half of Hide's way, at once
}

TEST_F(UIAnimatorTest, OnFinishedRunsOnceAtTheEnd) {
    struct Case {
        float startTime;
        int finishesAtTick;  // Show lasts 1 s: the first frame shows the start, then 1/60 s a frame
    };
    for (const Case& c : {Case{0.0f, 61}, Case{0.5f, 31}, Case{1.0f, 1}}) {
        engine::GameObject& menu = Spawn(UI_CONTROLLER, "UIAnimator");
        auto& ui = *menu.GetComponent<engine::UIAnimator>();
        int calls = 0;
        ui.PlayAnimation(
            "Show", [&] { ++calls; }, c.startTime);
        EXPECT_TRUE(ui.IsPlaying("Show"));
        Ticks(c.finishesAtTick - 1);
        EXPECT_EQ(calls, 0) << c.startTime;
        EXPECT_TRUE(ui.IsPlaying("Show"));
        Ticks(1);
        EXPECT_EQ(calls, 1) << c.startTime;
        EXPECT_FALSE(ui.IsPlaying("Show"));
        Ticks(60);
        EXPECT_EQ(calls, 1) << c.startTime;
        EXPECT_NEAR(Arm(menu).LocalPosition().x, 2.0, 2e-4);  // holds the last pose
        GetWorld().Destroy(menu);
        Ticks(1);
    }
}

TEST_F(UIAnimatorTest, ReplacedOrRepeatedPlays) {
    engine::GameObject& menu = Spawn(UI_CONTROLLER, "UIAnimator");
    auto& ui = *menu.GetComponent<engine::UIAnimator>();
    int first = 0, second = 0, ignored = 0;
    ui.PlayAnimation("Show", [&] { ++first; });
    Ticks(21);
    // Already playing: with the check, nothing changes (not even the callback).
    ui.PlayAnimation(
        "Show", [&] { ++ignored; }, 0, true);
    Ticks(10);
    EXPECT_NEAR(Arm(menu).LocalPosition().x, 2 * StateSeconds(31), 2e-4);
    // Without the check it starts over, and the first caller is not told of an end it never had.
    ui.PlayAnimation("Show", [&] { ++second; });
    Ticks(61);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(ignored, 0);
    EXPECT_EQ(second, 1);
    // Once it has ended, the check lets it play again.
    ui.PlayAnimation(
        "Show", [&] { ++ignored; }, 0, true);
    Ticks(61);
    EXPECT_EQ(ignored, 1);
}

TEST_F(UIAnimatorTest, CallbackMayPlayTheNextState) {
    engine::GameObject& menu = Spawn(UI_CONTROLLER, "UIAnimator");
    auto& ui = *menu.GetComponent<engine::UIAnimator>();
    std::vector<std::string> ended;
    ui.PlayAnimation("Show", [&] {
        ended.push_back("Show");
        ui.PlayAnimation("Hide", [&] { ended.push_back("Hide"); });
    });
    Ticks(61);
    EXPECT_EQ(ended, std::vector<std::string>{"Show"});
    EXPECT_TRUE(ui.IsPlaying("Hide"));
    Ticks(31);  // Hide shows its start in the next frame, then 0.5 s
    EXPECT_EQ(ended, (std::vector<std::string>{"Show", "Hide"}));
    EXPECT_NEAR(Arm(menu).LocalPosition().x, -1.0, 2e-4);
}

TEST_F(UIAnimatorTest, LoopsNeverFinish) {
    engine::GameObject& menu = Spawn(UI_CONTROLLER, "UIAnimator");
    auto& ui = *menu.GetComponent<engine::UIAnimator>();
    int calls = 0;
    ui.PlayAnimation("Pulse", [&] { ++calls; });
    Ticks(200);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(ui.IsPlaying("Pulse"));
}

TEST_F(UIAnimatorTest, WhatCannotPlayCountsAsFinishedNextFrame) {
    engine::GameObject& bare = GetWorld().CreateGameObject("Bare");
    auto& noController = bare.AddComponent<engine::UIAnimator>();
    engine::GameObject& menu = Spawn(UI_CONTROLLER, "UIAnimator");
    auto& unknownState = *menu.GetComponent<engine::UIAnimator>();
    int calls[2] = {0, 0};
    noController.PlayAnimation("Show", [&] { ++calls[0]; });
    unknownState.PlayAnimation("Vanish", [&] { ++calls[1]; });
    EXPECT_EQ(calls[0] + calls[1], 0);  // never inside the call itself
    Ticks(1);
    EXPECT_EQ(calls[0], 1);
    EXPECT_EQ(calls[1], 1);
    Ticks(5);
    EXPECT_EQ(calls[0] + calls[1], 2);
    EXPECT_FALSE(unknownState.IsPlaying("Vanish"));
}

TEST_F(UIAnimatorTest, DisabledIsFrozen) {
    engine::GameObject& menu = Spawn(UI_CONTROLLER, "UIAnimator");
    auto& ui = *menu.GetComponent<engine::UIAnimator>();
    int calls = 0;
    ui.PlayAnimation("Show", [&] { ++calls; });
    Ticks(11);
    ui.SetEnabled(false);
    Ticks(100);
    EXPECT_EQ(calls, 0);
    EXPECT_NEAR(Arm(menu).LocalPosition().x, 2 * StateSeconds(11), 2e-4);
    ui.SetEnabled(true);
    Ticks(50);
    EXPECT_EQ(calls, 1);
}

}  // namespace
