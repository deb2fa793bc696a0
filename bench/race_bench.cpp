// Frame and level-build costs of a race, headless (no renderer): what the simulation itself
// spends of a 16.7 ms frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>

#include "app/Boot.h"
#include "platform/content/ResourceStore.h"
#include "platform/store/KeyValueStore.h"
#include "race/GameManager.h"
#include "race/GameplayEvents.h"
#include "racers/Obstacle.h"
#include "racers/Runner.h"
#include "track/ChunkSpline.h"

namespace {

constexpr int STANDARD_LEVEL = 25;

std::filesystem::path ScratchDir() {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() / ("lanerush-bench-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir;
}

struct Race {
    std::filesystem::path data = ScratchDir();
    std::unique_ptr<engine::Engine> game;
    GameManager* manager = nullptr;

    explicit Race(int level) {
        lanerush::CommonOptions options;
        options.contentDir = LANERUSH_BENCH_CONTENT_DIR;
        options.dataDir = data;
        auto prepare = [level](engine::Engine& e) {
            e.Store().SetInt("CurrentLevel", level);
            // The tutorial prompts would stop the clock; a benchmark race is a seasoned player's.
            for (const char* key : {"ChangedLanes", "AvoidedObstacles", "BumpedAI"}) e.Store().SetInt(key, 1);
        };
        game = lanerush::BootGame(options, true, prepare);
        manager = GameManager::Instance();
        bool built = false;
        manager->OnLevelBuilt = [&] { built = true; };
        for (int i = 0; i < 10 && !built; ++i) game->Tick();
        manager->OnLevelBuilt = nullptr;
    }
    ~Race() {
        game.reset();
        std::filesystem::remove_all(data);
    }

    // Adds copies of the level's opponents and obstacles, spread along the track, until there
    // are `factor` times as many of each.
    void Crowd(int factor) {
        engine::World& world = game->GetWorld();
        engine::ResourceStore& resources = game->Resources();
        auto runner = resources.LoadTemplate("Prefabs/Runner");
        auto obstacle = resources.LoadTemplate("Prefabs/Obstacle");
        const size_t opponents = manager->AIRacers().size();
        const size_t obstacles = world.FindComponents<Obstacle>().size();
        const float length = manager->GetTotalTrackLength();
        engine::Random& random = game->GetRandom();
        const glm::vec3 origin(0.0f);
        const glm::quat none(1, 0, 0, 0);
        auto place = [&](float distance) -> std::pair<ChunkSpline*, float> {
            int index = 0;
            float relative = 0.0f;
            manager->GetSplineAndDistance(distance, index, relative);
            auto& chunk = (*manager->CurrentRaceChunks())[static_cast<size_t>(index)];
            return {chunk->GetComponent<ChunkSpline>(), relative};
        };
        for (size_t i = 0; i < opponents * static_cast<size_t>(factor - 1); ++i) {
            auto [chunk, relative] = place(random.Range(20.0f, length - 10.0f));
            auto& object = engine::Instantiate(world, *runner, &chunk->GetTransform(), &origin, &none, &resources);
            object.GetComponent<Runner>()->InitialiseRunner(false, chunk, relative, manager->AIRacers().front()->Speed());
        }
        for (size_t i = 0; i < obstacles * static_cast<size_t>(factor - 1); ++i) {
            auto [chunk, relative] = place(random.Range(20.0f, length - 10.0f));
            auto& object = engine::Instantiate(world, *obstacle, &chunk->GetTransform(), &origin, &none, &resources);
            object.GetComponent<Obstacle>()->InitialiseObstacle(chunk, relative);
        }
    }
};

std::unique_ptr<Race> RunningRace(int factor) {
    auto race = std::make_unique<Race>(STANDARD_LEVEL);
    race->Crowd(factor);
    // The countdown is over: everyone runs.
    GameplayEvents::SendRaceStartedEvent();
    race->game->TickFrames(30);
    return race;
}

void BM_RaceFrame(benchmark::State& state) {
    const int factor = static_cast<int>(state.range(0));
    std::unique_ptr<Race> race = RunningRace(factor);
    const size_t objects = race->game->GetWorld().ObjectCount();
    int frames = 0;
    for (auto _ : state) {
        race->game->Tick();
        // Keep measuring a race in progress (10 s of it), not one whose runners have stopped.
        if (++frames == 600) {
            state.PauseTiming();
            race.reset();
            race = RunningRace(factor);
            frames = 0;
            state.ResumeTiming();
        }
    }
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_RaceFrame)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_BuildLevel(benchmark::State& state) {
    Race race(STANDARD_LEVEL);
    for (auto _ : state) {
        bool built = false;
        race.manager->OnLevelBuilt = [&] { built = true; };
        race.manager->CleanScenario(true);
        while (!built) race.game->Tick();
        race.manager->OnLevelBuilt = nullptr;
    }
}
BENCHMARK(BM_BuildLevel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
