// Frame and level-build costs of a race, headless (no renderer): what the simulation itself
// spends of a 16.7 ms frame.
//
// A racing frame is measured in one phase only: the race under way and the player alive,
// steered by the autopilot as in `sim --autoplay`. The crowd grows with the track: at a
// multiple of N the standard level has N times its middle chunks, and the game's own spawning
// then places N times the opponents and obstacles at the race's usual spacing. Every N
// measures the same frames of a race, the MEASURED_FRAMES after SETTLE_FRAMES, so that their
// times compare like for like; should the player crash or finish sooner, the race is built
// anew outside the timing and the rest are taken from the same frames of the new one.
//
// Counters beside each time:
//   allocs_per_frame   heap allocations (global operator new) per measured frame
//   raycasts_per_frame ray casts asked of the physics world per measured frame
//   overlaps_per_frame capsule overlap queries per measured frame
//   pairs              pairs in the broadphase's pair cache at the end
//   objects            objects in the world
// Under callgrind, run with --collect-atstart=no: only the measured frames (and level builds)
// are collected.
#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>

#include "app/Autopilot.h"
#include "app/Boot.h"
#include "platform/object/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/store/KeyValueStore.h"
#include "race/GameManager.h"
#include "racers/Runner.h"
#include "support/AllocationCounter.h"
#include "track/ScenarioDifficulty.h"
#include "track/ScenarioManager.h"

namespace {

constexpr int STANDARD_LEVEL = 25;
// Frames from the start of a race before measuring: the first looks of every runner ahead.
constexpr int SETTLE_FRAMES = 30;
// Frames allowed for the start screen, the countdown and a level build.
constexpr int MAX_WAIT_FRAMES = 2400;
// The frames of a race each N measures, after the settling ones.
constexpr int MEASURED_FRAMES = 600;

std::filesystem::path ScratchDir() {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() / ("lanerush-bench-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir;
}

// The standard level with `multiple` times its middle chunks.
void GrowTrack(const std::vector<engine::GameObject*>& objects, int multiple) {
    for (engine::GameObject* object : objects) {
        auto* scenarios = object->GetComponent<VNGameplay::ScenarioManager>();
        if (!scenarios || !scenarios->ScenarioDifficulty()) continue;
        auto table = std::make_shared<ScenarioDifficulty>(*scenarios->ScenarioDifficulty());
        auto& chunks = table->Levels.at(STANDARD_LEVEL).m_chunkDifficulties;
        const auto once = chunks;
        for (int i = 1; i < multiple; ++i) chunks.insert(chunks.end(), once.begin(), once.end());
        scenarios->Configure(scenarios->Mode(), {scenarios->DifficultyAsset().path, table},
                             scenarios->AssureEveryChunk());
    }
}

struct Race {
    std::filesystem::path data = ScratchDir();
    std::unique_ptr<engine::Engine> game;
    std::unique_ptr<lanerush::Autopilot> bot;
    GameManager* manager = nullptr;

    explicit Race(int multiple, bool start = true) {
        lanerush::CommonOptions options;
        options.contentDir = LANERUSH_BENCH_CONTENT_DIR;
        options.dataDir = data;
        auto prepare = [](engine::Engine& e) {
            e.GetStore().SetInt("CurrentLevel", STANDARD_LEVEL);
            // The tutorial prompts would stop the clock; a benchmark race is a seasoned player's.
            for (const char* key : {"ChangedLanes", "AvoidedObstacles", "BumpedAI"}) e.GetStore().SetInt(key, 1);
        };
        auto grow = [multiple](const std::vector<engine::GameObject*>& objects) { GrowTrack(objects, multiple); };
        game = lanerush::BootGame(options, true, prepare, grow);
        bot = std::make_unique<lanerush::Autopilot>(*game, lanerush::Autopilot::Settings{});
        manager = GameManager::Instance();
        bool built = false;
        manager->OnLevelBuilt = [&] { built = true; };
        for (int i = 0; i < MAX_WAIT_FRAMES && !built; ++i) Frame();
        manager->OnLevelBuilt = nullptr;
        if (!built) throw std::runtime_error("the benchmark level was never built");
        if (!start) return;
        // The autopilot presses start and the countdown runs, as for a player.
        for (int i = 0; i < MAX_WAIT_FRAMES && manager->GameState() != STATE_PLAY; ++i) Frame();
        for (int i = 0; i < SETTLE_FRAMES; ++i) Frame();
        if (!Racing()) throw std::runtime_error("the benchmark race did not get under way");
    }
    ~Race() {
        bot.reset();
        game.reset();
        std::filesystem::remove_all(data);
    }

    void Frame() {
        bot->BeforeFrame();
        game->Tick();
    }

    bool Racing() const {
        const Runner* player = manager->PlayerRunner.Get();
        return manager->GameState() == STATE_PLAY && player && !player->Killed() && !player->HasFinishedRace();
    }
};

void BM_RacingFrame(benchmark::State& state) {
    const int multiple = static_cast<int>(state.range(0));
    auto race = std::make_unique<Race>(multiple);
    uint64_t allocations = 0, raycasts = 0, overlaps = 0, frames = 0, rebuilds = 0;
    int raceFrames = 0;
    for (auto _ : state) {
        const engine::PhysicsCounters before = race->game->GetPhysics().Counters();
        const uint64_t allocated = testsupport::Allocations();
        CALLGRIND_TOGGLE_COLLECT;
        {
            testsupport::CountAllocations counting;
            race->Frame();
        }
        CALLGRIND_TOGGLE_COLLECT;
        allocations += testsupport::Allocations() - allocated;
        const engine::PhysicsCounters& after = race->game->GetPhysics().Counters();
        raycasts += after.raycasts - before.raycasts;
        overlaps += after.overlaps - before.overlaps;
        ++frames;
        const bool windowDone = !race->Racing() || ++raceFrames >= MEASURED_FRAMES;
        if (windowDone && frames < static_cast<uint64_t>(state.max_iterations)) {
            raceFrames = 0;
            state.PauseTiming();
            race.reset();
            race = std::make_unique<Race>(multiple);
            ++rebuilds;
            state.ResumeTiming();
        }
    }
    const double n = static_cast<double>(std::max<uint64_t>(frames, 1));
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / n;
    state.counters["raycasts_per_frame"] = static_cast<double>(raycasts) / n;
    state.counters["overlaps_per_frame"] = static_cast<double>(overlaps) / n;
    state.counters["pairs"] = static_cast<double>(race->game->GetPhysics().BroadphasePairs());
    state.counters["objects"] = static_cast<double>(race->game->GetWorld().ObjectCount());
    state.counters["rebuilds"] = static_cast<double>(rebuilds);
}
// One window of frames at each N; under callgrind an instruction count that repeats run to run.
BENCHMARK(BM_RacingFrame)->Arg(1)->Arg(10)->Arg(100)->Iterations(MEASURED_FRAMES)->Unit(benchmark::kMillisecond);

// A clean level built anew: unload, generate, load the chunks, join them, spawn the race.
void BM_BuildLevel(benchmark::State& state) {
    Race race(1, false);
    for (auto _ : state) {
        bool built = false;
        race.manager->OnLevelBuilt = [&] { built = true; };
        CALLGRIND_TOGGLE_COLLECT;
        race.manager->CleanScenario(true);
        while (!built) race.game->Tick();
        CALLGRIND_TOGGLE_COLLECT;
        race.manager->OnLevelBuilt = nullptr;
    }
}
BENCHMARK(BM_BuildLevel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
