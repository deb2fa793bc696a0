/*
 * Runs the screens around a race: the start screen, the race HUD, the two result screens and the
 * countdown between them. The start screen turns a press into a race once the level is ready, and
 * the countdown then announces the start through GameplayEvents, which the HUD listens to for its
 * hints. The result screens put the game back in its menu state, and the level-complete screen
 * also stores the finish before it shows the stars. GameManager holds the race they all read, and
 * most lookups allow for it being absent.
 */
#include "ui/RaceScreens.h"

#include <algorithm>

#include "core/GameplayEvents.h"
#include "core/Helpers.h"
#include "core/ReducedMotion.h"
#include "core/StoredKeys.h"
#include "core/Tessary.h"
#include "platform/loop/Engine.h"
#include "platform/object/GameObject.h"
#include "progression/Experience.h"
#include "progression/LevelStars.h"
#include "progression/SimpleBank.h"
#include "race/GameManager.h"
#include "race/RaceRecorder.h"
#include "racers/Runner.h"
#include "track/DailyTrack.h"
#include "ui/GameScreenManager.h"
#include "ui/MenuScreens.h"

namespace {
// A one-off race is named by its kind. The switch has no default, so a kind without a case would
// fall through to the ordinary level number.
std::string LevelLabel() {
    GameManager* game = GameManager::InstanceIfAny();
    if (game && game->OneOff()) {
        switch (game->OneOff()->kind) {
            case GameManager::OneOffRace::Kind::Daily:
                return "Daily race";
            case GameManager::OneOffRace::Kind::Sent:
                return "Sent race";
            case GameManager::OneOffRace::Kind::Replay:
                // The replayed level counts from 0, so a stored 4 reads "Level 5"; DisplayLevel
                // below is printed as it comes.
                return "Level " + std::to_string(game->OneOff()->level + 1);
        }
    }
    return "Level " + std::to_string(game ? game->DisplayLevel() : 1);
}

// The coins, then the player's level; the day's race shows its own best instead.
std::string CoinsLine() {
    const auto* bank = VNGameplay::SimpleBank::InstanceIfAny();
    const std::string coins = std::to_string(bank ? bank->Money() : 0) + " coins   \u00b7   ";
    const GameManager* game = GameManager::InstanceIfAny();
    if (game && game->IsOneOff(GameManager::OneOffRace::Kind::Daily)) {
        // Looked up under the race's own day, not the current date, so a race still open after
        // midnight shows the best for the day it belongs to. A best of 0 or less is read as no
        // result yet.
        const int best = LevelStars::DailyBestPlace(DailyTrack::DateOf(game->OneOff()->day));
        return coins + (best > 0 ? "today's best " + Helpers::GetOrdinalPosition(best, "", "") : "first try today");
    }
    // The stored experience level counts from 0; the player reads it from 1, as the experience
    // bar on the level-complete screen shows it.
    const auto* experience = VNGameplay::ExperienceManager::InstanceIfAny();
    return coins + "player LV " + std::to_string((experience ? experience->Level() : 0) + 1);
}
}  // namespace

// ---- start ------------------------------------------------------------------------------

namespace {
// The race can start once its level is built and a frame has passed since, so that the
// recorder counts the press in the race's own frames.
bool RaceCanStart() {
    const GameManager* game = GameManager::InstanceIfAny();
    // Only a manager that says its level is unfinished holds the start back; with no manager, or
    // no recorder below, there is nothing to wait for.
    if (game && !game->IsLevelReady()) return false;
    const RaceRecorder* recorder = RaceRecorder::InstanceIfAny();
    return !recorder || recorder->FramesSinceBuild() > 0;
}
}  // namespace

void StartScreen::Awake() {
    m_animator = GetComponent<engine::UIAnimator>();
    Update();  // still from the first frame, not one frame later
    ShowLabels();
}

void StartScreen::ShowLabels() {
    if (m_levelNumber) m_levelNumber->text = LevelLabel();
    if (m_coins) m_coins->text = CoinsLine();
}

bool StartScreen::HoldsAPress() const {
    // A start already asked for counts as a held press even after the finger has lifted, until the
    // level is ready and the race begins.
    return m_startWhenReady || GetEngine().GetControls().IsPointerHeld();
}

void StartScreen::LevelBuilt() {
    // Awake wrote the labels for the race current at that moment. A build can bring in another,
    // such as the day's race, so they are read again.
    ShowLabels();
}

void StartScreen::Update() {
    // Set every frame, so a change of the setting while this screen is open takes effect without
    // reopening it.
    if (m_animator) m_animator->SetStill(ReducedMotion::IsOn());
    // A press that came too early is tried again here each frame. The return keeps a tap in the
    // same frame from starting the race a second time.
    if (m_startWhenReady && RaceCanStart()) {
        StartGame();
        return;
    }
    StartOnATapOffTheButtons();
}

// Only a press that went down here counts: a finger still down from the screen before, or one
// that went down on a button or on the settings panel over this screen, starts nothing.
void StartScreen::StartOnATapOffTheButtons() {
    const engine::Controls& controls = GetEngine().GetControls();
    // Down, up and still held: the release of an earlier press came first, then a new press.
    const bool releaseFirst = controls.GetPointerDown() && controls.GetPointerUp() && controls.IsPointerHeld();
    // The place of the press is noted before the release is looked at, so a tap that goes down and
    // up within one frame still counts.
    if (controls.GetPointerDown() && !releaseFirst) m_pressedOffTheUI = !controls.pressOnUI;
    if (controls.GetPointerUp()) {
        // A tap on open screen obeys the start button's own state: if the button is missing or
        // cannot be used, the tap starts nothing.
        const bool start = m_pressedOffTheUI && !controls.IsButtonTap() && m_startButton && m_startButton->CanBeUsed();
        // The release uses up the press whether or not it starts a race, so a later release cannot
        // count it again.
        m_pressedOffTheUI = false;
        if (start) {
            StartGame();
            return;
        }
    }
    // The new press is noted only after the old one is settled. Noted earlier, it would have the
    // old release judged by where the new finger landed.
    if (releaseFirst) m_pressedOffTheUI = !controls.pressOnUI;
}

void StartScreen::StartGame() {
    // Too early, the press is only remembered and Update calls back here; once the race can start,
    // the same line clears the flag.
    m_startWhenReady = !RaceCanStart();
    if (m_startWhenReady) return;
    // The recorder hears of the press before the gameplay screen is asked for, so whatever that
    // screen sets off comes after it.
    if (RaceRecorder* recorder = RaceRecorder::Instance()) recorder->StartPressed();
    GameScreenManager::ReplaceScreen(GameScreenManager::ScreenID::GAMEPLAY_SCREEN, false);
}

void StartScreen::OpenMap() {
    GameScreenManager::PushScreen(GameScreenManager::ScreenID::LEVEL_SELECT, false);
}

void StartScreen::OpenShop() {
    GameScreenManager::PushScreen(GameScreenManager::ScreenID::SHOP, false);
}

void StartScreen::PlayDaily() {
    GameManager* game = GameManager::InstanceIfAny();
    if (!game) return;
    // A second press while the day's race stands ready starts nothing new.
    if (game->IsOneOff(GameManager::OneOffRace::Kind::Daily)) return;
    // The buttons lock only if the manager took the race on; a refusal leaves the screen usable.
    if (game->PlayOneOff(GameManager::DailyRace(DailyTrack::Today()))) LockButtons(GetGameObject());
}

void StartScreen::Reflect(engine::Reflector<StartScreen>& r) {
    ReflectScreen(r);
    // Fields and operations are registered under these strings, so renaming a member in code need
    // not, and should not, change the string that content may refer to.
    r.Field("m_levelNumber", &StartScreen::m_levelNumber)
        .Field("m_coins", &StartScreen::m_coins)
        .Field("m_startButton", &StartScreen::m_startButton)
        .Operation("StartGame", &StartScreen::StartGame)
        .Operation("OpenMap", &StartScreen::OpenMap)
        .Operation("OpenShop", &StartScreen::OpenShop)
        .Operation("PlayDaily", &StartScreen::PlayDaily);
}

// ---- gameplay ---------------------------------------------------------------------------

void GameScreen::Awake() {
    GameplayEvents::UpdatePlaceEvent.Subscribe(BasicDelegate::Of<&GameScreen::GameplayEvents_UpdatePlaceEvent>(this));
    GameplayEvents::RaceStartedEvent.Subscribe(BasicDelegate::Of<&GameScreen::GameplayEvents_RaceStartedEvent>(this));
    GameplayEvents::FTUE_AvoidObstacleEvent.Subscribe(
        BasicDelegate::Of<&GameScreen::GameplayEvents_FTUE_AvoidObstacleEvent>(this));
    GameplayEvents::FTUE_BumpEnemyEvent.Subscribe(
        BasicDelegate::Of<&GameScreen::GameplayEvents_FTUE_BumpEnemyEvent>(this));
    // The labels are filled once here, so they are right before any event arrives.
    SetPlayerPosition();
    if (m_levelNumber) m_levelNumber->text = LevelLabel();
}

void GameScreen::OnDestroy() {
    GameplayEvents::UpdatePlaceEvent.Unsubscribe(BasicDelegate::Of<&GameScreen::GameplayEvents_UpdatePlaceEvent>(this));
    GameplayEvents::RaceStartedEvent.Unsubscribe(BasicDelegate::Of<&GameScreen::GameplayEvents_RaceStartedEvent>(this));
    GameplayEvents::FTUE_AvoidObstacleEvent.Unsubscribe(
        BasicDelegate::Of<&GameScreen::GameplayEvents_FTUE_AvoidObstacleEvent>(this));
    GameplayEvents::FTUE_BumpEnemyEvent.Unsubscribe(
        BasicDelegate::Of<&GameScreen::GameplayEvents_FTUE_BumpEnemyEvent>(this));
}

void GameScreen::SetPlayerPosition() {
    GameManager* game = GameManager::InstanceIfAny();
    // With no player yet, the label keeps the text it has.
    if (!m_position || !game || !game->PlayerRunner) return;
    m_position->text = Helpers::GetOrdinalPosition(game->PlayerRunner->CurrentPlace(), "", "Place: ");
}

void GameScreen::GameplayEvents_RaceStartedEvent() {
    // The lane hint is for players with no stored lane change; a missing key reads as false, so a
    // first-time player gets it.
    if (!VNCore::Varnel::GetBool(StoredKeys::CHANGED_LANES, false)) StartRoutine(DelayFTUE());
}

engine::Routine GameScreen::DelayFTUE() {
    co_await engine::WaitSeconds{FTUE_DELAY};
    ShowTutorial();
    if (m_FTUE) m_FTUE->PlayChangeLanesFTUE();
}

void GameScreen::ShowTutorial() {
    // The three hints share one object, so each caller switches it on first and a later hint takes
    // it over from an earlier one.
    if (m_FTUE) m_FTUE->GetGameObject().SetActive(true);
}

void GameScreen::GameplayEvents_FTUE_AvoidObstacleEvent() {
    ShowTutorial();
    if (m_FTUE) m_FTUE->PlayAvoidObstacleFTUE();
}

void GameScreen::GameplayEvents_FTUE_BumpEnemyEvent() {
    ShowTutorial();
    if (m_FTUE) m_FTUE->PlayHitEnemyFTUE();
}

void GameScreen::DEBUG_CompleteLevel() {
    if (GameManager* game = GameManager::InstanceIfAny()) game->DEBUG_CompleteRace();
}

void GameScreen::Reflect(engine::Reflector<GameScreen>& r) {
    ReflectScreen(r);
    r.Field("m_position", &GameScreen::m_position)
        .Field("m_levelNumber", &GameScreen::m_levelNumber)
        .Field("m_FTUE", &GameScreen::m_FTUE)
        .Operation("DEBUG_CompleteLevel", &GameScreen::DEBUG_CompleteLevel);
}

// ---- game over --------------------------------------------------------------------------

void GameOverScreen::Awake() {
    m_animator = GetComponent<engine::UIAnimator>();
    if (GameManager* game = GameManager::InstanceIfAny()) game->SetGameState(STATE_MENU);
    if (m_retryButton) {
        // Locked as the screen opens, so taps still meant for the race do not press retry by
        // accident.
        m_retryButton->SetInteractable(false);
        StartRoutine(UnlockInput());
    }
}

engine::Routine GameOverScreen::UnlockInput() {
    // Waits in real seconds, so the length of the lock does not hang on the speed of game time.
    co_await engine::WaitRealSeconds{INPUT_LOCKOUT_SECONDS};
    // Checked again because the button may have gone during the wait.
    if (m_retryButton) m_retryButton->SetInteractable(true);
}

void GameOverScreen::ResetGame() {
    if (GameManager* game = GameManager::InstanceIfAny()) game->CleanScenario(false);
    StartRoutine(PlayFadeInFromBlack());
}

engine::Routine GameOverScreen::PlayFadeInFromBlack() {
    // The fade begins a frame after ResetGame has asked for the clean-up, not in the same frame as
    // that work.
    co_await engine::NextFrame{};
    if (m_animator) m_animator->PlayAnimation(FADEINFROMBLACK_ANIM);
}

void GameOverScreen::Reflect(engine::Reflector<GameOverScreen>& r) {
    ReflectScreen(r);
    r.Field("m_retryButton", &GameOverScreen::m_retryButton).Operation("ResetGame", &GameOverScreen::ResetGame);
}

// ---- level complete ---------------------------------------------------------------------

void LevelCompleteScreen::Awake() {
    m_animator = GetComponent<engine::UIAnimator>();
    GameManager* game = GameManager::InstanceIfAny();
    if (game) game->SetGameState(STATE_MENU);
    // The place text comes from the runner itself, while the record and the stars below use the
    // manager's last finish. Without a player the texts stay as they were.
    if (const Runner* player = game ? game->PlayerRunner.Get() : nullptr) ShowPlace(player->CurrentPlace());
    if (!game) return;
    // Kept now, before the result's new best score is saved, so the two reach the disk together.
    if (game->TakeFinishToRecord()) RecordFinish(*game);
    // Shown whether or not anything was recorded, so a sent race still gets its stars on screen.
    ShowStars(LevelStars::ForPlace(game->LastFinish().place));
}

void LevelCompleteScreen::RecordFinish(const GameManager& game) {
    const int place = game.LastFinish().place;
    // The day's race is kept under its date and not under a level, since the second test lets
    // through only ordinary races and replays.
    if (game.IsOneOff(GameManager::OneOffRace::Kind::Daily))
        LevelStars::RecordDaily(DailyTrack::DateOf(game.OneOff()->day), place);
    // A sent race is someone else's: it keeps nothing.
    if (!game.OneOff() || game.IsOneOff(GameManager::OneOffRace::Kind::Replay))
        LevelStars::Record(game.LevelBeingRaced(), place);
}

void LevelCompleteScreen::ShowStars(int stars) {
    // No stars means an empty text, which also clears whatever the content had in the label.
    if (m_stars) m_stars->text = stars > 0 ? LevelStars::Text(stars) : std::string();
}

std::string LevelCompleteScreen::LineForPlace(const std::vector<std::string>& lines, int place) {
    // Needed before the last line's index is worked out: size() - 1 on an empty list would wrap
    // round to a huge number.
    if (lines.empty()) return {};
    // Places count from 1 and the last line serves every place beyond the list. With three lines,
    // place 1 takes index 0, and places 3 and 8 both take index 2. A place of 0 is raised to 1
    // first, so the cast never sees a negative number.
    const size_t index = static_cast<size_t>(std::max(place, 1) - 1);
    return lines[std::min(index, lines.size() - 1)];
}

void LevelCompleteScreen::ShowPlace(int place) {
    if (m_place) m_place->text = Helpers::GetOrdinalPosition(place, "", "") + " PLACE";
    if (m_line) m_line->text = LineForPlace(m_placeLines, place);
    // Set both ways, so objects the content left on are switched off for anyone but the winner.
    // Empty entries are skipped.
    for (const auto& o : m_winnerOnly)
        if (o) o->SetActive(place == 1);
}

void LevelCompleteScreen::FadeOut() {
    // Only plays the outro; moving on is left to LoadNextLevel, which the outro's event calls.
    if (m_animator) m_animator->PlayAnimation(OUTRO_ANIM);
}

void LevelCompleteScreen::LoadNextLevel() {
    // The outro's event and an impatient second press must not advance two levels.
    if (m_leaving) return;
    // Set before CompleteRace, so a call that arrives while it is still running is turned away
    // too.
    m_leaving = true;
    if (GameManager* game = GameManager::InstanceIfAny()) game->CompleteRace();
}

void LevelCompleteScreen::Reflect(engine::Reflector<LevelCompleteScreen>& r) {
    ReflectScreen(r);
    r.Field("m_stars", &LevelCompleteScreen::m_stars)
        .Field("m_place", &LevelCompleteScreen::m_place)
        .Field("m_line", &LevelCompleteScreen::m_line)
        .Field("m_placeLines", &LevelCompleteScreen::m_placeLines)
        .Field("m_winnerOnly", &LevelCompleteScreen::m_winnerOnly)
        .Operation("FadeOut", &LevelCompleteScreen::FadeOut)
        .Operation("LoadNextLevel", &LevelCompleteScreen::LoadNextLevel);
}

// ---- countdown --------------------------------------------------------------------------

void RaceCountdown::Awake() {
    // Waking this component is itself what announces the countdown; nothing else has to be called.
    GameplayEvents::SendRaceCountdownEvent();
}

void RaceCountdown::CountdownFinished() {
    // Reached by name through Reflect when the count is over. The event sent here starts the
    // RaceClock timer and lets GameScreen decide on the lane hint.
    GameplayEvents::SendRaceStartedEvent();
}

void RaceCountdown::Reflect(engine::Reflector<RaceCountdown>& r) {
    r.Operation("CountdownFinished", &RaceCountdown::CountdownFinished);
}
