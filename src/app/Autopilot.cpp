#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "race/GameManager.h"
#include "racers/Obstacle.h"
#include "racers/Runner.h"
#include "track/ChunkSpline.h"
#include "ui/RaceScreens.h"
#include "ui/ScreenManager.h"

namespace lanerush {

namespace {
// A player needs a moment to read a new screen before pressing its button.
constexpr double READ_SCREEN_SECONDS = 0.4;
constexpr double PRESS_INTERVAL_SECONDS = 0.5;
// How far ahead an obstacle in the runner's lane makes it move over: the slide plus a margin,
// in seconds of running.
constexpr float REACT_SECONDS = 0.4f;
constexpr float REACT_MARGIN = 1.5f;
// A lane is safe to enter when no obstacle lies in it from just behind the body to this far
// ahead (seconds of running plus a margin).
constexpr float SAFE_BEHIND = 1.0f;
constexpr float SAFE_SECONDS = 0.6f;
constexpr float SAFE_MARGIN = 2.0f;
// An opponent this close along the track in the other lane is beside the runner: a shove
// reaches it.
constexpr float BESIDE = 1.0f;

float ObstacleDistance(const GameManager& game, const Obstacle& obstacle) {
    engine::SplineFollower* follower = obstacle.Follower();
    if (!follower || !follower->Spline()) return -1e9f;
    return game.GetDistanceOnTrack(*follower->Spline(), static_cast<float>(follower->GetPercent()));
}

}  // namespace

void Autopilot::TapRace() {
    glm::ivec2 screen = engine::Camera::ScreenSize();
    m_engine.GetInput().QueueTap({screen.x * 0.5f, screen.y * 0.45f});
}

bool Autopilot::BeforeFrame() {
    if (m_settings.pressButtons && PressScreenButton()) return false;
    if (!m_settings.steer) return false;
    GameManager* game = GameManager::InstanceIfAny();
    if (!game || !game->PlayerRunner) return false;
    Runner& player = *game->PlayerRunner;
    const bool playing = game->GameState() == STATE_PLAY;
    if (m_gatheredFor != &player || (playing && !m_wasPlaying)) GatherObstacles(*game);
    m_gatheredFor = &player;
    m_wasPlaying = playing;
    if (game->GameState() == STATE_MENU && game->FTUEActive) {
        TapRace();
        return true;
    }
    if (game->GameState() != STATE_PLAY || player.Killed() || player.HasFinishedRace()) return false;
    if (!ShouldChangeLane()) return false;
    TapRace();
    return true;
}

bool Autopilot::ShouldChangeLane() const {
    GameManager& game = *GameManager::InstanceIfAny();
    Runner& player = *game.PlayerRunner;
    if (player.IsChangingLanes()) return false;
    const float here = game.GetRunnerDistanceOnTrack(player);
    const float speed = std::max(player.Speed(), 1.0f);
    const bool lane = player.InRightLane();
    const bool otherLaneSafe =
        !ObstacleInLane(!lane, here - SAFE_BEHIND, here + speed * SAFE_SECONDS + SAFE_MARGIN);
    if (!otherLaneSafe) return false;
    if (ObstacleInLane(lane, here, here + speed * REACT_SECONDS + REACT_MARGIN)) return true;
    for (const auto& opponent : game.AIRacers()) {
        if (!opponent || opponent->IsThrown() || opponent->HasFinishedRace() || opponent->InRightLane() == lane) continue;
        if (!MayBeBeside(*opponent, here)) continue;
        if (std::abs(game.GetRunnerDistanceOnTrack(*opponent) - here) < BESIDE) return true;
    }
    return false;
}

void Autopilot::GatherObstacles(const GameManager& game) {
    m_obstacles.clear();
    for (Obstacle* obstacle : m_engine.GetWorld().FindComponents<Obstacle>())
        m_obstacles.push_back({ObstacleDistance(game, *obstacle), engine::Ref<Obstacle>(obstacle)});
    std::stable_sort(m_obstacles.begin(), m_obstacles.end(),
                     [](const Placed& a, const Placed& b) { return a.distance < b.distance; });
    m_spans.clear();
    float start = 0.0f;
    for (const auto& chunk : *game.CurrentRaceChunks()) {
        ChunkSpline* chunkSpline = chunk ? chunk->GetComponent<ChunkSpline>() : nullptr;
        engine::TrackSpline* spline = chunkSpline ? chunkSpline->Spline() : nullptr;
        float end = start + (spline ? static_cast<float>(spline->Length()) : 0.0f);
        // A spline listed twice is measured where it is first listed, as the track does.
        if (spline && std::none_of(m_spans.begin(), m_spans.end(), [&](const Span& s) { return s.spline == spline; }))
            m_spans.push_back({spline, start, end});
        start = end;
    }
    std::sort(m_spans.begin(), m_spans.end(), [](const Span& a, const Span& b) { return a.spline < b.spline; });
}

bool Autopilot::MayBeBeside(const Runner& opponent, float here) const {
    // Rounding in the sums of chunk lengths is far below this.
    constexpr float SLACK = 0.5f;
    const void* spline = opponent.ActiveSpline();
    auto it = std::lower_bound(m_spans.begin(), m_spans.end(), spline,
                               [](const Span& s, const void* wanted) { return s.spline < wanted; });
    if (it == m_spans.end() || it->spline != spline) return true;  // off the listed chunks: ask
    return here > it->start - BESIDE - SLACK && here < it->end + BESIDE + SLACK;
}

bool Autopilot::ObstacleInLane(bool rightLane, float from, float to) const {
    auto it = std::lower_bound(m_obstacles.begin(), m_obstacles.end(), from,
                               [](const Placed& p, float d) { return p.distance < d; });
    for (; it != m_obstacles.end() && it->distance <= to; ++it) {
        const Obstacle* obstacle = it->obstacle.Get();
        if (obstacle && !obstacle->IsGoing() && obstacle->IsActiveAndEnabled() && obstacle->InRightLane() == rightLane)
            return true;
    }
    return false;
}

bool Autopilot::PressScreenButton() {
    if (!UI::ScreenManager::HasInstance()) return false;
    UI::Screen* screen = UI::ScreenManager::Instance()->GetCurrentScreen();
    const double now = m_engine.GetTime().UnscaledTime();
    if (screen != m_lastScreen) {
        m_lastScreen = screen;
        m_screenSeenAt = now;
    }
    if (!screen) return false;
    bool pressable = dynamic_cast<StartScreen*>(screen) || dynamic_cast<GameOverScreen*>(screen) ||
                     dynamic_cast<LevelCompleteScreen*>(screen);
    if (!pressable || now - m_screenSeenAt < READ_SCREEN_SECONDS || now - m_lastPressAt < PRESS_INTERVAL_SECONDS)
        return false;
    engine::Button* button = screen->GetGameObject().GetComponentInChildren<engine::Button>();
    if (!button || !button->IsInteractable()) return false;
    auto* rect = button->GetComponent<engine::RectTransform>();
    if (!rect) return false;
    m_engine.GetInput().QueueTap(rect->ScreenRect().Center());
    m_lastPressAt = now;
    return true;
}

}  // namespace lanerush
