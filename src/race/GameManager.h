#pragma once
// GameManager: owns the race from level to level, and holds the race data the rest of the
// game reads while a level runs (state, runners, chunk list, tutorial flag, display level).
//
// A level's runners, camera rig and obstacles are created under its chunks, so the engine
// destroys them with the chunks when the level is cleaned. PlayerRunner and AIRacers keep
// naming the previous race's runners (now empty Refs) until the next spawn replaces them.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/MonoSingleton.h"
#include "platform/content/ResourceStore.h"
#include "platform/content/Template.h"
#include "platform/ui/Canvas.h"
#include "racers/RaceView.h"
#include "track/ScenarioDifficulty.h"
#include "track/ScenarioManager.h"

class Runner;
namespace engine {
class TrackSpline;
}
class ChunkSpline;

class GameManager : public VNCore::MonoSingleton<GameManager>, public RaceView {
public:
    // Race data.
    GameStates GameState() const override { return m_gameState; }
    void SetGameState(GameStates state) { m_gameState = state; }
    const RunnerList& AIRacers() const override { return m_aiRunners; }
    int Racers() const { return static_cast<int>(m_aiRunners.size()); }
    int DisplayLevel() const { return m_displayLevel; }
    const VNGameplay::ChunkListPtr& CurrentRaceChunks() const { return m_currentRaceChunks; }
    // Replaces the chunk list the queries and runners read (a level assembled by hand).
    void SetCurrentRaceChunks(VNGameplay::ChunkListPtr chunks) { m_currentRaceChunks = std::move(chunks); }
    int CurrentScenarioGenerated() const { return m_currentScenarioGenerated; }
    bool IsNewLevel() const { return m_isNewLevel; }
    // Whether the level being raced is built: false from a build's start to its end.
    bool IsLevelReady() const { return m_levelReady; }
    // The canvas the screens stand on; null when the designer set none.
    engine::Canvas* GetCanvas() const { return m_canvas.Get(); }
    engine::Ref<Runner> PlayerRunner;
    bool FTUEActive = false;
    Runner* GetPlayerRunner() const override { return PlayerRunner.Get(); }
    bool IsFTUEActive() const override { return FTUEActive; }
    // Called once a level's race has been built (tools and tests wait for it).
    std::function<void()> OnLevelBuilt;
    // For a tool that only reads the track (the chunk listing): the next level built stops once
    // its chunks are placed and joined, with no runner or obstacle made and nothing announced
    // to the screens, and calls OnLevelBuilt then. The chunks come out as they would for the race.
    void BuildTrackOnly(bool only) { m_trackOnly = only; }

    // A race off the player's path: a level replayed from the map, the day's race, or a race
    // someone sent. It is built on the level given, from the generator's place given (if any);
    // its finish pays as every finish does but moves no progress, and the Next after it goes
    // back to the player's own level. A crash retries it. A daily race's level and seed come
    // from its day (DailyTrack), and its best place is kept for the day; a replayed level's
    // stars are kept as a level's always are; a sent race keeps nothing.
    struct OneOffRace {
        enum class Kind { Replay, Daily, Sent };
        Kind kind = Kind::Replay;
        int level = 0;
        std::optional<uint32_t> seed;  // restores the generator to this seed and draws
        uint64_t draws = 0;
        int64_t day = -1;  // the day of a daily race, or of the daily a sent race was; -1 none
    };
    static OneOffRace DailyRace(int64_t day);
    // Sets the next build to be the one-off race (false, and nothing changes, for a level the
    // table does not have); PlayOneOff also cleans the race that stands and builds it.
    bool SetOneOff(const OneOffRace& race);
    bool PlayOneOff(const OneOffRace& race);
    // Leaves a one-off race that has not been run for the player's own level.
    void PlayOwnLevel();
    const std::optional<OneOffRace>& OneOff() const { return m_oneOff; }
    // Whether the race that stands is a one-off of this kind.
    bool IsOneOff(OneOffRace::Kind kind) const { return m_oneOff && m_oneOff->kind == kind; }
    // The level index the race being built or run is on: the player's own, or the one-off's.
    int LevelBeingRaced() const;
    // How many levels the difficulty table has.
    int LevelCount() const;

    // The player's finish: its place, and whether its stars and the day's best have been kept.
    // The result screen keeps them as it shows (not the finish frame itself, which the save
    // data's item writes would make allocate); TakeFinishToRecord answers true once a finish.
    struct Finish {
        int place = 0;  // 0: no finish yet in this race
        bool recorded = false;
    };
    const Finish& LastFinish() const { return m_finish; }
    bool TakeFinishToRecord();

    // Track queries: track distance is measured along the joined chunk splines from the start
    // of the first chunk; a point is also (chunk index, relative position on its spline).
    float GetTotalTrackLength() const;
    float GetDistanceUpToSpline(int chunkIndex) const;
    void GetSplineAndDistance(float distance, int& chunkIndex, float& relativePosition) const;
    float GetPlayerDistanceToEndOfTrack() const;
    float GetRunnerDistanceOnTrack(const Runner& runner) const override;
    // The track distance of a point on one chunk's spline (anything that rides a follower).
    float GetDistanceOnTrack(const engine::TrackSpline& spline, float relativePosition) const;

    // Race lifecycle.
    void GenerateScenario(bool reset);
    void FinishedLoading_callback();
    void RejigChunks();
    void GenerateRunners();
    void GenerateObstacles();
    void CleanScenario(bool newLevel);
    void FinishedCleaning_callback();
    void ResetLevel() { CleanScenario(false); }
    void CompleteRace();
    void DEBUG_CompleteRace();

    void GameplayEvents_RaceStartedEvent();
    void GameplayEvents_LevelComplete();

    // The difficulty record of the current level index; null when there is none.
    const ScenarioDifficulty::LevelDifficulty* CurrentRecord() const;
    // The index in the chunk list of the chunk that owns `spline`; -1 when none does.
    int ChunkIndexOf(const engine::TrackSpline& spline) const;

    static void Reflect(engine::Reflector<GameManager>& r);

protected:
    void Init() override;
    void OnDestroy() override;

private:
    // Where the level index goes once it has run past the table: the start of its last 20.
    int LoopBackLevel() const;
    // The level index that completing `level` leads to, looped back past the table's end.
    int LevelAfter(int level) const;
    int NextDisplayLevel() const;
    ChunkSpline* ChunkSplineAt(size_t index) const;
    float SplineLength(size_t index) const;

    // Every runner asks for its track distance every frame, so the distance at the end of
    // each chunk (summed in chunk order, as a walk of the list would) is kept, with the
    // chunks sorted by address for finding a spline's chunk. It is rebuilt when the list or
    // any placement, spline or chunk it was read from changes (Transform::WatchedEpoch).
    struct TrackTable {
        const VNGameplay::ChunkList* list = nullptr;
        const void* data = nullptr;
        size_t size = 0;
        uint64_t epoch = 0;
        bool ordered = true;
        std::vector<float> ends;
        std::vector<std::pair<const VNGameplay::Chunk*, int>> byChunk;
        // The chunks' own splines (the ones runners ride) with the index ChunkIndexOf gives.
        std::vector<std::pair<const engine::TrackSpline*, int>> bySpline;
    };
    int IndexOfChunk(const TrackTable& table, const VNGameplay::Chunk* owner) const;
    const TrackTable& Table() const;
    mutable TrackTable m_table;

    engine::Ref<engine::Canvas> m_canvas;
    engine::TemplateRef m_bolvo;
    engine::TemplateRef m_obstsacle;
    engine::TemplateRef m_cameraController;
    bool m_isNewLevel = true;
    bool m_levelReady = false;
    bool m_trackOnly = false;
    const ScenarioDifficulty* m_scenarioDifficulty = nullptr;
    GameStates m_gameState = STATE_MENU;
    VNGameplay::ChunkListPtr m_currentRaceChunks = std::make_shared<VNGameplay::ChunkList>();
    RunnerList m_aiRunners;
    int m_currentScenarioGenerated = -1;
    int m_displayLevel = 1;
    std::optional<OneOffRace> m_oneOff;
    Finish m_finish;
};
