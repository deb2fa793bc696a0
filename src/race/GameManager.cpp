#include "race/GameManager.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/GameplayEvents.h"
#include "core/StoredKeys.h"
#include "core/Tessary.h"
#include "race/RaceCamera.h"
#include "race/RaceRecorder.h"
#include "racers/Obstacle.h"
#include "racers/Runner.h"
#include "track/ChunkSpline.h"
#include "track/DailyTrack.h"
#include "track/GameProgressManager.h"

using VNCore::Varnel;
using VNGameplay::GameProgressManager;
using VNGameplay::ScenarioManager;

namespace {
// The last this many records of the difficulty table are replayed in a loop.
constexpr int LOOPED_LEVELS = 20;
constexpr float PLAYER_START = 0.5f;
constexpr float CAMERA_START = 0.6f;
constexpr float OPPONENT_GAP_MIN = 5.0f;
constexpr float OPPONENT_GAP_MAX = 20.0f;
}  // namespace

// ---- race data ---------------------------------------------------------------------------

void GameManager::Init() {
    RaceView::SetFinder([]() -> RaceView* { return GameManager::InstanceIfAny(); });
    GameplayEvents::RaceStartedEvent.Subscribe(BasicDelegate::Of<&GameManager::GameplayEvents_RaceStartedEvent>(this));
    GameplayEvents::LevelComplete.Subscribe(BasicDelegate::Of<&GameManager::GameplayEvents_LevelComplete>(this));
    m_displayLevel = Varnel::GetInt(StoredKeys::DISPLAY_LEVEL, 1);
    if (!m_canvas) spdlog::error("the GameManager has no canvas: the race runs without its screens");
    // The screens take the canvas and show the start screen.
    GameplayEvents::SendGameSceneReadyEvent();
    SetGameState(STATE_MENU);
    m_scenarioDifficulty = ScenarioManager::Instance()->ScenarioDifficulty();
    GenerateScenario(true);
}

void GameManager::OnDestroy() {
    GameplayEvents::RaceStartedEvent.Unsubscribe(
        BasicDelegate::Of<&GameManager::GameplayEvents_RaceStartedEvent>(this));
    GameplayEvents::LevelComplete.Unsubscribe(BasicDelegate::Of<&GameManager::GameplayEvents_LevelComplete>(this));
    MonoSingleton<GameManager>::OnDestroy();
}

void GameManager::GameplayEvents_RaceStartedEvent() {
    SetGameState(STATE_PLAY);
}

// ---- track queries -----------------------------------------------------------------------

ChunkSpline* GameManager::ChunkSplineAt(size_t index) const {
    const auto& chunks = *m_currentRaceChunks;
    if (index >= chunks.size() || !chunks[index]) return nullptr;
    return chunks[index]->GetComponent<ChunkSpline>();
}

float GameManager::SplineLength(size_t index) const {
    ChunkSpline* chunk = ChunkSplineAt(index);
    return chunk && chunk->Spline() ? static_cast<float>(chunk->Spline()->Length()) : 0.0f;
}

const GameManager::TrackTable& GameManager::Table() const {
    const VNGameplay::ChunkList& chunks = *m_currentRaceChunks;
    TrackTable& t = m_table;
    if (t.list == &chunks && t.data == chunks.data() && t.size == chunks.size() &&
        t.epoch == engine::Transform::WatchedEpoch())
        return t;
    t.ends.clear();
    t.byChunk.clear();
    t.bySpline.clear();
    t.ordered = true;
    float total = 0.0f;
    for (size_t i = 0; i < chunks.size(); ++i) {
        if (ChunkSpline* chunk = ChunkSplineAt(i); chunk && chunk->Spline()) chunk->Spline()->GetTransform().Watch();
        total += SplineLength(i);
        t.ends.push_back(total);
        // A length that is not a number (a broken spline) stops every later end from
        // passing a distance: such a table is searched the long way.
        if (!(total >= (t.ends.size() > 1 ? t.ends[t.ends.size() - 2] : 0.0f))) t.ordered = false;
        if (const VNGameplay::Chunk* owner = chunks[i].Get()) t.byChunk.emplace_back(owner, static_cast<int>(i));
    }
    // By address, then by index: a chunk listed twice is found at its first place.
    std::sort(t.byChunk.begin(), t.byChunk.end());
    for (size_t i = 0; i < chunks.size(); ++i)
        if (ChunkSpline* chunk = ChunkSplineAt(i); chunk && chunk->Spline()) {
            const engine::TrackSpline* spline = chunk->Spline();
            t.bySpline.emplace_back(spline,
                                    IndexOfChunk(t, spline->GetGameObject().GetComponentInParent<VNGameplay::Chunk>()));
        }
    std::sort(t.bySpline.begin(), t.bySpline.end());
    t.list = &chunks;
    t.data = chunks.data();
    t.size = chunks.size();
    // Read last: reading the lengths may have built curves, which moves nothing watched.
    t.epoch = engine::Transform::WatchedEpoch();
    return t;
}

float GameManager::GetTotalTrackLength() const {
    const TrackTable& t = Table();
    return t.ends.empty() ? 0.0f : t.ends.back();
}

float GameManager::GetDistanceUpToSpline(int chunkIndex) const {
    const TrackTable& t = Table();
    if (chunkIndex < 0 || t.ends.empty()) return 0.0f;
    return t.ends[std::min(static_cast<size_t>(chunkIndex), t.ends.size() - 1)];
}

void GameManager::GetSplineAndDistance(float distance, int& chunkIndex, float& relativePosition) const {
    const TrackTable& t = Table();
    // The ends never fall (lengths are not negative), so the first end past the distance is
    // the chunk a walk from the start would stop at; NaN passes none, as in such a walk.
    auto it = t.ordered ? std::upper_bound(t.ends.begin(), t.ends.end(), distance)
                        : std::find_if(t.ends.begin(), t.ends.end(), [distance](float end) { return end > distance; });
    if (it != t.ends.end()) {
        size_t i = static_cast<size_t>(it - t.ends.begin());
        float start = i > 0 ? t.ends[i - 1] : 0.0f;
        float end = *it;
        chunkIndex = static_cast<int>(i);
        relativePosition = (distance - start) / (end - start);
        return;
    }
    // Past the end of the track no chunk holds the distance; callers place nothing at index 0,
    // and the position (which would be a division by zero) is left at 0.
    chunkIndex = 0;
    relativePosition = 0.0f;
}

float GameManager::GetPlayerDistanceToEndOfTrack() const {
    return GetTotalTrackLength() - PLAYER_START * SplineLength(0);
}

float GameManager::GetRunnerDistanceOnTrack(const Runner& runner) const {
    engine::TrackSpline* spline = runner.ActiveSpline();
    return spline ? GetDistanceOnTrack(*spline, runner.GetDistanceAlongSpline()) : 0.0f;
}

int GameManager::ChunkIndexOf(const engine::TrackSpline& spline) const {
    const TrackTable& t = Table();
    auto known = std::lower_bound(t.bySpline.begin(), t.bySpline.end(), std::make_pair(&spline, -1));
    if (known != t.bySpline.end() && known->first == &spline) return known->second;
    return IndexOfChunk(t, spline.GetGameObject().GetComponentInParent<VNGameplay::Chunk>());
}

int GameManager::IndexOfChunk(const TrackTable& t, const VNGameplay::Chunk* owner) const {
    if (!owner) return -1;
    auto it = std::lower_bound(t.byChunk.begin(), t.byChunk.end(), std::make_pair(owner, -1));
    return it != t.byChunk.end() && it->first == owner ? it->second : -1;
}

float GameManager::GetDistanceOnTrack(const engine::TrackSpline& spline, float relativePosition) const {
    float endOfChunk = GetDistanceUpToSpline(ChunkIndexOf(spline));
    float travelled = static_cast<float>(spline.DistanceAt(relativePosition));
    return endOfChunk - (static_cast<float>(spline.Length()) - travelled);
}

// ---- race lifecycle ----------------------------------------------------------------------

const ScenarioDifficulty::LevelDifficulty* GameManager::CurrentRecord() const {
    int level = LevelBeingRaced();
    if (level < 0 || level >= LevelCount()) return nullptr;
    return &m_scenarioDifficulty->Levels[static_cast<size_t>(level)];
}

int GameManager::LoopBackLevel() const {
    return std::max(0, LevelCount() - LOOPED_LEVELS);
}

int GameManager::LevelBeingRaced() const {
    return m_oneOff ? m_oneOff->level : GameProgressManager::Level();
}

int GameManager::LevelCount() const {
    return m_scenarioDifficulty ? static_cast<int>(m_scenarioDifficulty->Levels.size()) : 0;
}

GameManager::OneOffRace GameManager::DailyRace(int64_t day) {
    OneOffRace race;
    race.kind = OneOffRace::Kind::Daily;
    race.day = day;
    return race;
}

bool GameManager::SetOneOff(const OneOffRace& wanted) {
    OneOffRace race = wanted;
    // Before the manager has started the table is not known yet: the build checks then.
    if (m_scenarioDifficulty) {
        if (race.kind == OneOffRace::Kind::Daily) {
            const DailyTrack::Choice choice = DailyTrack::ForDay(race.day, std::max(1, LevelCount()));
            race.level = choice.level;
            race.seed = choice.seed;
            race.draws = 0;
        }
        if (race.level < 0 || race.level >= LevelCount()) return false;
    }
    m_oneOff = race;
    return true;
}

bool GameManager::PlayOneOff(const OneOffRace& race) {
    if (!SetOneOff(race)) return false;
    CleanScenario(true);
    return true;
}

void GameManager::PlayOwnLevel() {
    m_oneOff.reset();
    CleanScenario(true);
}

void GameManager::GenerateScenario(bool reset) {
    if (m_oneOff && !SetOneOff(OneOffRace(*m_oneOff))) {
        spdlog::error("level index {} is not in the difficulty table; playing the player's own level", m_oneOff->level);
        m_oneOff.reset();
    }
    if (m_oneOff && m_oneOff->seed) engine::Rng().Restore(*m_oneOff->seed, m_oneOff->draws);
    m_levelReady = false;
    if (RaceRecorder* recorder = RaceRecorder::Instance()) recorder->BuildBegan();
    int level = LevelBeingRaced();
    // An index past the table (from the debug completion, or a build with a longer table)
    // loops back the way a completed race does, instead of reading past the records.
    if (const int count = LevelCount(); !m_oneOff && count > 0 && (level >= count || level < 0)) {
        int looped = LoopBackLevel();
        spdlog::warn("level index {} is outside the difficulty table; playing {}", level, looped);
        GameProgressManager::Instance()->SetLevel(looped);
        level = looped;
    }
    ScenarioManager::Instance()->GenerateScenario(
        level, [this] { FinishedLoading_callback(); }, reset);
    m_currentScenarioGenerated = level;
    if (level == 0) {
        Varnel::SetBool(StoredKeys::AVOIDED_OBSTACLES, false);
        Varnel::SetBool(StoredKeys::CHANGED_LANES, false);
        Varnel::SetBool(StoredKeys::BUMPED_AI, false);
    }
}

void GameManager::FinishedLoading_callback() {
    m_finish = Finish{};
    // A race always starts at normal speed, whatever slowed the last one down (its photo finish
    // may not have run its speed-up to the end).
    GetEngine().GetTime().SetTimeScale(1.0f);
    m_currentRaceChunks->clear();
    m_currentRaceChunks = ScenarioManager::Instance()->GetChunksForLevel(m_currentScenarioGenerated);
    RejigChunks();
    if (m_trackOnly) {
        if (OnLevelBuilt) OnLevelBuilt();
        return;
    }
    GenerateRunners();
    GenerateObstacles();
    m_levelReady = true;
    // The screens show the new race's first screen.
    GameplayEvents::SendLevelBuiltEvent();
    if (RaceRecorder* recorder = RaceRecorder::Instance()) recorder->LevelBuilt(m_isNewLevel);
    if (OnLevelBuilt) OnLevelBuilt();
}

void GameManager::RejigChunks() {
    const auto& chunks = *m_currentRaceChunks;
    for (size_t i = 1; i < chunks.size(); ++i) {
        ChunkSpline* current = ChunkSplineAt(i);
        ChunkSpline* previous = ChunkSplineAt(i - 1);
        if (current && previous) current->InitChunkSegment(*previous);
    }
}

void GameManager::GenerateRunners() {
    const ScenarioDifficulty::LevelDifficulty* record = CurrentRecord();
    ChunkSpline* start = ChunkSplineAt(0);
    if (!record || !start || !start->Spline() || !m_bolvo) return;
    const float playerSpeed = record->m_playerSpeed;
    const float aiSpeed = record->m_aiSpeed;
    engine::World& world = GetWorld();
    engine::ResourceStore& resources = world.GetEngine().GetResources();
    const glm::vec3 origin(0.0f);
    const glm::quat noRotation(1.0f, 0.0f, 0.0f, 0.0f);
    auto spawnRunner = [&](ChunkSpline& chunk) -> Runner* {
        engine::GameObject& object =
            engine::Instantiate(world, *m_bolvo.target, &chunk.GetTransform(), &origin, &noRotation, &resources);
        return object.GetComponent<Runner>();
    };

    Runner* player = spawnRunner(*start);
    PlayerRunner = player;
    if (player) player->InitialiseRunner(true, start, PLAYER_START, playerSpeed);
    if (m_cameraController) {
        engine::GameObject& rig = engine::Instantiate(world, *m_cameraController.target, &start->GetTransform(),
                                                      &origin, &noRotation, &resources);
        if (auto* camera = rig.GetComponent<RaceCamera>()) camera->InitCamera(start, CAMERA_START, playerSpeed);
    }

    m_aiRunners.clear();
    engine::TrackSpline& startSpline = *start->Spline();
    const float startLength = static_cast<float>(startSpline.Length());
    const size_t last = m_currentRaceChunks->size() - 1;
    float distance = (1.0f - aiSpeed / playerSpeed) * (GetPlayerDistanceToEndOfTrack() - SplineLength(last));
    bool first = true;
    // Each candidate after the first steps back at least OPPONENT_GAP_MIN, so the walk back to
    // the start chunk ends; a distance that is not finite (a zero speed) places no one.
    for (;;) {
        if (first)
            distance +=
                static_cast<float>(startSpline.DistanceAt(player ? player->GetDistanceAlongSpline() : PLAYER_START));
        else
            distance -= engine::Rng().Range(OPPONENT_GAP_MIN, OPPONENT_GAP_MAX);
        first = false;
        if (!std::isfinite(distance) || !(distance > startLength)) break;
        int index = 0;
        float relative = 0.0f;
        GetSplineAndDistance(distance, index, relative);
        if (index < 1) continue;
        ChunkSpline* chunk = ChunkSplineAt(static_cast<size_t>(index));
        if (!chunk) continue;
        if (Runner* opponent = spawnRunner(*chunk)) {
            opponent->InitialiseRunner(false, chunk, relative, aiSpeed);
            m_aiRunners.push_back(opponent);
        }
    }
    if (player) player->SetCurrentPlaceValue(static_cast<int>(m_aiRunners.size()) + 1);
}

void GameManager::GenerateObstacles() {
    const ScenarioDifficulty::LevelDifficulty* record = CurrentRecord();
    if (!record || !m_obstsacle || m_currentRaceChunks->empty()) return;
    const float min = record->m_obstacleRangeMin;
    const float max = record->m_obstacleRangeMax;
    // The table's own check keeps min above 0; this guards a table made in code.
    if (!(min > 0.0f) || !(max >= min)) return;
    engine::World& world = GetWorld();
    engine::ResourceStore& resources = world.GetEngine().GetResources();
    const glm::vec3 origin(0.0f);
    const glm::quat noRotation(1.0f, 0.0f, 0.0f, 0.0f);
    const float last = SplineLength(m_currentRaceChunks->size() - 1);
    const float end = GetTotalTrackLength() - last;
    for (float distance = engine::Rng().Range(min, max) + 20.0f, previous = -1.0f;
         distance < end && distance > previous; previous = distance, distance += engine::Rng().Range(min, max)) {
        // A gap too small to move a float this far along (a table made in code) ends the walk.
        int index = 0;
        float relative = 0.0f;
        GetSplineAndDistance(distance, index, relative);
        if (index < 1 || index >= static_cast<int>(m_currentRaceChunks->size())) continue;
        ChunkSpline* chunk = ChunkSplineAt(static_cast<size_t>(index));
        if (!chunk) continue;
        engine::GameObject& object =
            engine::Instantiate(world, *m_obstsacle.target, &chunk->GetTransform(), &origin, &noRotation, &resources);
        if (auto* obstacle = object.GetComponent<Obstacle>()) obstacle->InitialiseObstacle(chunk, relative);
    }
}

void GameManager::CleanScenario(bool newLevel) {
    m_isNewLevel = newLevel;
    ScenarioManager::Instance()->CleanScenario(m_currentScenarioGenerated, [this] { FinishedCleaning_callback(); });
}

void GameManager::FinishedCleaning_callback() {
    GenerateScenario(true);
}

int GameManager::LevelAfter(int level) const {
    int next = level + 1;
    if (next == LevelCount()) next = LoopBackLevel();
    return next;
}

// The finish is where the level is won: it is stored now, so a player who closes the game on
// the level-complete screen comes back on the next level. What the game shows and builds moves
// on with the screen's Next, which then stores the very same values.
void GameManager::GameplayEvents_LevelComplete() {
    m_finish = Finish{PlayerRunner ? PlayerRunner->CurrentPlace() : 0, false};
    if (m_oneOff) return;
    Varnel::SetInt(StoredKeys::CURRENT_LEVEL, LevelAfter(GameProgressManager::Level()));
    Varnel::SetInt(StoredKeys::DISPLAY_LEVEL, NextDisplayLevel());
}

bool GameManager::TakeFinishToRecord() {
    if (m_finish.place <= 0 || m_finish.recorded) return false;
    m_finish.recorded = true;
    return true;
}

void GameManager::CompleteRace() {
    if (m_oneOff) {
        PlayOwnLevel();
        return;
    }
    const int next = LevelAfter(GameProgressManager::Level());
    DEBUG_CompleteRace();
    if (GameProgressManager::Level() != next) GameProgressManager::Instance()->SetLevel(next);
    CleanScenario(true);
}

int GameManager::NextDisplayLevel() const {
    // The number only counts up; at the top of the int range it stays there.
    return m_displayLevel < std::numeric_limits<int>::max() ? m_displayLevel + 1 : m_displayLevel;
}

void GameManager::DEBUG_CompleteRace() {
    GameProgressManager::Instance()->LevelCompleted();
    m_displayLevel = NextDisplayLevel();
    Varnel::SetInt(StoredKeys::DISPLAY_LEVEL, m_displayLevel);
}

void GameManager::Reflect(engine::Reflector<GameManager>& r) {
    r.Field("m_canvas", &GameManager::m_canvas)
        .Field("m_bolvo", &GameManager::m_bolvo)
        .Field("m_obstsacle", &GameManager::m_obstsacle)
        .Field("m_cameraController", &GameManager::m_cameraController);
}
