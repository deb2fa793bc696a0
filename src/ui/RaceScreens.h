#pragma once
// The screens of the level loop. They show values and forward the player's choices to the
// game manager and the screen stack; when each is shown is decided by the race flow.
#include <string>
#include <vector>

#include "platform/animation/UIAnimator.h"
#include "platform/content/Reflection.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"
#include "ui/FTUEController.h"
#include "ui/Screen.h"

class GameManager;

// A tap anywhere off the screen's buttons and panels starts the race as the start button does
// (and only while that button could be pressed), so a newcomer who taps the road starts.
class StartScreen : public UI::Screen {
public:
    void Awake() override;
    // The start button's pulse follows the reduce-motion switch, also while the settings
    // panel over this screen changes it.
    void Update() override;
    // A press while the level is still being built (the first start screen comes up before
    // it) is kept and acted on as soon as the race can be started, instead of being lost.
    void StartGame();
    // The level this screen stood over while it was built is ready: the labels read it again.
    void LevelBuilt();
    // A start is waiting for the level, or a press on the screen is still down.
    bool HoldsAPress() const;
    // The ways to a race other than the next level: the map of levels, the shop, the day's race.
    void OpenMap();
    void OpenShop();
    void PlayDaily();
    static void Reflect(engine::Reflector<StartScreen>& r);

private:
    void StartOnATapOffTheButtons();

    engine::Ref<engine::Text> m_levelNumber;
    engine::Ref<engine::Text> m_coins;  // the bank's coins and the player's experience level
    engine::Ref<engine::Button> m_startButton;
    engine::Ref<engine::UIAnimator> m_animator;
    bool m_startWhenReady = false;
    // The pointer went down on this screen off its UI: its release is a tap for the start.
    bool m_pressedOffTheUI = false;

    void ShowLabels();
};

class GameScreen : public UI::Screen {
public:
    static constexpr float FTUE_DELAY = 0.3f;

    void Awake() override;
    void OnDestroy() override;
    void SetPlayerPosition();
    void DEBUG_CompleteLevel();

    void GameplayEvents_UpdatePlaceEvent() { SetPlayerPosition(); }
    void GameplayEvents_RaceStartedEvent();
    void GameplayEvents_FTUE_AvoidObstacleEvent();
    void GameplayEvents_FTUE_BumpEnemyEvent();
    FTUEController* Tutorial() const { return m_FTUE.Get(); }
    static void Reflect(engine::Reflector<GameScreen>& r);

private:
    engine::Routine DelayFTUE();
    void ShowTutorial();

    engine::Ref<engine::Text> m_position;
    engine::Ref<engine::Text> m_levelNumber;
    engine::Ref<FTUEController> m_FTUE;
};

class GameOverScreen : public UI::Screen {
public:
    static constexpr const char* FADEINFROMBLACK_ANIM = "FadeInFromBlack";
    // A steering tap right after the crash must not land on Retry.
    static constexpr float INPUT_LOCKOUT_SECONDS = 0.6f;

    void Awake() override;
    void ResetGame();
    static void Reflect(engine::Reflector<GameOverScreen>& r);

private:
    engine::Routine PlayFadeInFromBlack();
    engine::Routine UnlockInput();
    engine::Ref<engine::UIAnimator> m_animator;
    engine::Ref<engine::Button> m_retryButton;
};

// Says how the race went: the player's place, a line for that place (the designer's list, the
// first for a win, the last for every place past the list), and the winner's crown only for
// a win.
class LevelCompleteScreen : public UI::Screen {
public:
    static constexpr const char* OUTRO_ANIM = "LevelCompleteOutro";

    void Awake() override;
    void FadeOut();
    void LoadNextLevel();
    // The line of `place` (1 = first) from `lines`; empty when there are none.
    static std::string LineForPlace(const std::vector<std::string>& lines, int place);
    static void Reflect(engine::Reflector<LevelCompleteScreen>& r);

private:
    void ShowPlace(int place);

    engine::Ref<engine::Text> m_place;
    engine::Ref<engine::Text> m_line;
    std::vector<std::string> m_placeLines;
    std::vector<engine::Ref<engine::GameObject>> m_winnerOnly;

    // Keeps the finish's stars for its level (or its place for the day's race).
    static void RecordFinish(const GameManager& game);
    // The finish's stars, earned ones filled and the rest hollow; nothing for a race that has none.
    void ShowStars(int stars);
    engine::Ref<engine::UIAnimator> m_animator;
    engine::Ref<engine::Text> m_stars;
    bool m_leaving = false;
};

// Announces the countdown when it appears; its animation's last event starts the race.
class RaceCountdown : public engine::Component {
public:
    void Awake() override;
    void CountdownFinished();
    static void Reflect(engine::Reflector<RaceCountdown>& r);
};
