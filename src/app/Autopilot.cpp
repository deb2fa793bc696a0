#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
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
    if (!game || !game->PlayerRunner) {
        m_viewsCount = 0;
        return false;
    }
    Runner& player = *game->PlayerRunner;
    const bool playing = game->GameState() == STATE_PLAY;
    if (m_gatheredFor != &player || (playing && !m_wasPlaying)) GatherObstacles(*game);
    m_gatheredFor = &player;
    m_wasPlaying = playing;
    const View* view = Seen();
    if (!view) return false;
    // A tap is still on its way into the view: a person waits to see what it did.
    if (m_settings.reactionSeconds > 0.0 && view->time <= m_lastTapAt) return false;
    if (game->GameState() == STATE_MENU && game->FTUEActive) {
        if (!view->prompt) return false;
        Tap();
        return true;
    }
    if (game->GameState() != STATE_PLAY || player.Killed() || player.HasFinishedRace()) return false;
    // Seeing late, a person looks further ahead by as much: the move starts from what was
    // seen, so the obstacle must be in view that much earlier to leave the same room.
    if (!view->racing || !ShouldChangeLane(*view, REACT_SECONDS + static_cast<float>(m_settings.reactionSeconds)))
        return false;
    Tap();
    return true;
}

void Autopilot::Tap() {
    TapRace();
    m_lastTapAt = m_engine.GetTime().UnscaledTime();
}

void Autopilot::Look(View& view) const {
    view.time = m_engine.GetTime().UnscaledTime();
    GameManager& game = *GameManager::InstanceIfAny();
    Runner& player = *game.PlayerRunner;
    view.prompt = game.GameState() == STATE_MENU && game.FTUEActive;
    view.racing = game.GameState() == STATE_PLAY && !player.Killed() && !player.HasFinishedRace();
    view.changingLanes = player.IsChangingLanes();
    view.rightLane = player.InRightLane();
    view.here = game.GetRunnerDistanceOnTrack(player);
    view.speed = player.Speed();
    view.opponents.clear();
    // Room for every opponent at once: a view kept in the ring then never grows mid-race.
    view.opponents.reserve(game.AIRacers().size());
    for (const auto& opponent : game.AIRacers()) {
        if (!opponent || opponent->IsThrown() || opponent->HasFinishedRace()) continue;
        if (!MayBeBeside(*opponent, view.here)) continue;
        view.opponents.emplace_back(opponent->InRightLane(), game.GetRunnerDistanceOnTrack(*opponent));
    }
}

const Autopilot::View* Autopilot::Seen() {
    if (m_viewsCount == m_views.size()) {
        // Full: unroll the ring so the new slot goes at the end.
        std::rotate(m_views.begin(), m_views.begin() + static_cast<std::ptrdiff_t>(m_viewsHead), m_views.end());
        m_viewsHead = 0;
        m_views.emplace_back();
    }
    View& newest = m_views[(m_viewsHead + m_viewsCount) % m_views.size()];
    ++m_viewsCount;
    Look(newest);
    const double seenBy = newest.time - m_settings.reactionSeconds + 1e-9;
    auto at = [this](size_t i) -> View& { return m_views[(m_viewsHead + i) % m_views.size()]; };
    // Keep the newest view that is old enough, and everything after it.
    while (m_viewsCount > 1 && at(1).time <= seenBy) {
        m_viewsHead = (m_viewsHead + 1) % m_views.size();
        --m_viewsCount;
    }
    const View& oldest = at(0);
    return oldest.time <= seenBy ? &oldest : nullptr;
}

bool Autopilot::ShouldChangeLane(const View& view, float reactSeconds) const {
    if (view.changingLanes) return false;
    const float here = view.here;
    const float speed = std::max(view.speed, 1.0f);
    const bool lane = view.rightLane;
    const bool otherLaneSafe = !ObstacleInLane(!lane, here - SAFE_BEHIND, here + speed * SAFE_SECONDS + SAFE_MARGIN);
    if (!otherLaneSafe) return false;
    if (ObstacleInLane(lane, here, here + speed * reactSeconds + REACT_MARGIN)) return true;
    for (const auto& [opponentLane, distance] : view.opponents) {
        if (opponentLane == lane) continue;
        if (std::abs(distance - here) < BESIDE) return true;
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
    // A player presses the button they see: one under something else (the settings panel
    // open over the screen) waits, or the press would land on whatever covers it.
    engine::Button* button = ScreenButton(*screen);
    if (!button || engine::ButtonAtScreenPoint(m_engine.GetWorld(), Centre(*button)) != button) return false;
    return QueueButtonPress(*screen);
}

bool Autopilot::PressButtonNow() {
    if (!UI::ScreenManager::HasInstance()) return false;
    UI::Screen* screen = UI::ScreenManager::Instance()->GetCurrentScreen();
    return screen && QueueButtonPress(*screen);
}

engine::Button* Autopilot::ScreenButton(UI::Screen& screen) {
    engine::Button* button = screen.GetGameObject().GetComponentInChildren<engine::Button>();
    return button && button->IsInteractable() && button->GetComponent<engine::RectTransform>() ? button : nullptr;
}

glm::vec2 Autopilot::Centre(const engine::Button& button) {
    return button.GetComponent<engine::RectTransform>()->ScreenRect().Center();
}

bool Autopilot::QueueButtonPress(UI::Screen& screen) {
    engine::Button* button = ScreenButton(screen);
    if (!button) return false;
    m_engine.GetInput().QueueTap(Centre(*button));
    m_lastPressAt = m_engine.GetTime().UnscaledTime();
    return true;
}

}  // namespace lanerush
