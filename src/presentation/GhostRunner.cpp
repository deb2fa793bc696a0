/*
 * Replays a shared race as a translucent figure on the current track. Follow only stores the race;
 * the next race start turns its tap frames into seconds, copies the player's distance, speed and
 * lane, and builds the figure. From then on LateUpdate advances the distance and the lane, and
 * Place turns these two numbers into a pose on the chunk splines. Stop, or a race start of another
 * kind, drops both the stored race and the figure.
 */
#include "presentation/GhostRunner.h"

#include <algorithm>
#include <cmath>

#include "core/GameplayEvents.h"
#include "platform/loop/Engine.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/object/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/spline/TrackSpline.h"
#include "race/GameManager.h"
#include "race/RaceRecorder.h"
#include "racers/Runner.h"
#include "track/ChunkSpline.h"

namespace {
constexpr double FRAMES_PER_SECOND = 60.0;

// Made on the first call and kept in a static, so the parts of every ghost share one material.
engine::AssetRef<engine::Material> GhostMaterial() {
    static engine::AssetRef<engine::Material> material;
    if (!material) {
        auto own = std::make_shared<engine::Material>();
        own->color = {0.75f, 0.9f, 1.0f, GhostRunner::SEE_THROUGH};
        own->gloss = 0.6f;
        material.path = "Looks/ghost";
        material.asset = std::move(own);
    }
    return material;
}
}  // namespace

void GhostRunner::Init() {
    GameplayEvents::RaceStartedEvent.Subscribe(BasicDelegate::Of<&GhostRunner::GameplayEvents_RaceStartedEvent>(this));
}

void GhostRunner::OnDestroy() {
    GameplayEvents::RaceStartedEvent.Unsubscribe(
        BasicDelegate::Of<&GhostRunner::GameplayEvents_RaceStartedEvent>(this));
    // This override replaces the base's OnDestroy, so the base has to be called by hand for its
    // part to run.
    MonoSingleton<GhostRunner>::OnDestroy();
}

void GhostRunner::Follow(const SharedRace& race) {
    m_race = race;
}

void GhostRunner::Stop() {
    // With the race gone, later race starts return early until Follow is called again.
    m_race.reset();
    m_running = false;
    if (m_root) GetWorld().Destroy(*m_root);
    m_root.Reset();
}

void GhostRunner::GameplayEvents_RaceStartedEvent() {
    GameManager* game = GameManager::InstanceIfAny();
    const RaceRecorder* recorder = RaceRecorder::InstanceIfAny();
    if (!m_race || !game || !game->PlayerRunner || !recorder) return;
    // Only the sent race's track has its ghost: once the player is back on their own, it goes.
    if (!game->IsOneOff(GameManager::OneOffRace::Kind::Sent)) {
        Stop();
        return;
    }
    // The countdown is as long in both races: the sent race started as long after its start
    // press (or its build, for a retry) as this one did after its own.
    const int mine = recorder->Race().startPress;
    // Example: a start press at frame 120 and a race start at frame 300 give a countdown of 180.
    // If the sent race's press was at frame 90, it started at 270, and its tap at frame 330 falls
    // due 1.0 s into the race. Taps at or before 270 are left out.
    const int countdown = recorder->FramesSinceBuild() - mine;
    const int sentStart = m_race->startPress + countdown;
    m_tapTimes.clear();
    for (int tap : m_race->taps)
        if (tap > sentStart) m_tapTimes.push_back((tap - sentStart) / FRAMES_PER_SECOND);
    m_nextTap = 0;
    m_elapsed = 0.0;
    Runner& player = *game->PlayerRunner;
    m_distance = game->GetRunnerDistanceOnTrack(player);
    m_speed = player.Speed();
    m_rightLane = player.InRightLane();
    // Starts fully on the player's side, so the ghost does not slide in from the middle.
    m_lane = m_rightLane ? 1.0f : -1.0f;
    Build();
    m_running = true;
    // Place needs the figure from Build and the distance and lane set above. Calling it here puts
    // the ghost on the track at once, without waiting for the first LateUpdate in play.
    Place();
}

void GhostRunner::Build() {
    // A race start can come while an earlier ghost still stands; removing it first keeps a single
    // figure.
    if (m_root) GetWorld().Destroy(*m_root);
    // Under the first chunk, so the level's clean-up takes the ghost with the race.
    GameManager* game = GameManager::InstanceIfAny();
    engine::Transform* parent = nullptr;
    if (game && !game->CurrentRaceChunks()->empty() && (*game->CurrentRaceChunks())[0])
        parent = &(*game->CurrentRaceChunks())[0]->GetTransform();
    engine::GameObject& root = GetWorld().CreateGameObject("Ghost", parent);
    // Two levels: the root follows the spline and its heading, while the body below it carries the
    // lane shift and height, so a lane change is always sideways to the track.
    engine::GameObject& body = GetWorld().CreateGameObject("GhostBody", &root.GetTransform());
    struct Part {
        const char* mesh;
        glm::vec3 position, scale;
    };
    for (const Part& part :
         {Part{"capsule", {0, 0.35f, 0}, {0.6f, 0.45f, 0.45f}}, Part{"sphere", {0, 0.9f, 0}, {0.42f, 0.42f, 0.42f}},
          Part{"capsule", {-0.13f, -0.55f, 0}, {0.2f, 0.45f, 0.2f}},
          Part{"capsule", {0.13f, -0.55f, 0}, {0.2f, 0.45f, 0.2f}}}) {
        engine::GameObject& piece = GetWorld().CreateGameObject("GhostPart", &body.GetTransform());
        piece.GetTransform().SetLocalPosition(part.position);
        piece.GetTransform().SetLocalScale(part.scale);
        auto& renderer = piece.AddComponent<engine::MeshRenderer>();
        renderer.SetMesh(part.mesh);
        renderer.SetMaterial(GhostMaterial());
    }
    m_root = &root;
    m_body = &body;
}

void GhostRunner::LateUpdate() {
    if (!m_running || !m_root) return;
    GameManager* game = GameManager::InstanceIfAny();
    // Outside play neither the clock nor the distance moves, so the taps stay in step with the
    // ghost's run.
    if (!game || game->GameState() != STATE_PLAY) return;
    const float dt = GetEngine().GetTime().DeltaTime();
    m_elapsed += dt;
    // A loop, since one long frame can cover several taps. Two taps due together flip the lane
    // twice and leave it as it was.
    while (m_nextTap < m_tapTimes.size() && m_tapTimes[m_nextTap] <= m_elapsed) {
        m_rightLane = !m_rightLane;
        ++m_nextTap;
    }
    const float target = m_rightLane ? 1.0f : -1.0f;
    // The same time across as the runner's own slide.
    const float step = dt * 2.0f / Runner::LANE_CHANGE_SECONDS;
    m_lane = m_lane < target ? std::min(target, m_lane + step) : std::max(target, m_lane - step);
    // Held at the track's total length, so the ghost waits at the end and does not run past the
    // last chunk.
    m_distance = std::min(m_distance + m_speed * dt, game->GetTotalTrackLength());
    Place();
}

void GhostRunner::Place() {
    GameManager* game = GameManager::InstanceIfAny();
    if (!game || !m_root || !m_body) return;
    int index = 0;
    float relative = 0.0f;
    // Splits the distance along the whole track into a chunk index and a position on that chunk's
    // spline. If the chunk or its spline is absent, the ghost keeps its last pose.
    game->GetSplineAndDistance(m_distance, index, relative);
    const auto& chunks = *game->CurrentRaceChunks();
    if (index < 0 || static_cast<size_t>(index) >= chunks.size() || !chunks[static_cast<size_t>(index)]) return;
    const ChunkSpline* chunk = chunks[static_cast<size_t>(index)]->GetComponent<ChunkSpline>();
    if (!chunk || !chunk->Spline()) return;
    glm::vec3 position, direction;
    chunk->Spline()->EvaluatePose(relative, position, direction);
    engine::Transform& root = m_root->GetTransform();
    root.SetPosition(position);
    // A near-zero direction gives no heading, so the previous one is kept.
    if (glm::length(direction) > 1e-4f) root.LookAt(position + direction);
    m_body->GetTransform().SetLocalPosition({m_lane * LANE_X, 1.0f, 0.0f});
}
