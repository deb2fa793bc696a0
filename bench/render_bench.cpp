// Drawing cost of a race frame at the phone's default window size (540x960) in whatever GL the
// display offers (Mesa's software GL under Xvfb in CI: scripts/test_window.sh
// build/bench/render_bench). The goal is at least 60 drawn frames a second, so a frame's
// drawing, GPU work included (glFinish), must stay well under 16.7 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>

#include "app/Autopilot.h"
#include "app/Boot.h"
#include "app/PlayCommand.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/gl/GlBuffer.h"

namespace {

constexpr glm::ivec2 SIZE{540, 960};
// Mid-race on the first level: runners, obstacles, shadows and the screen's text in view.
constexpr int RACE_FRAME = 300;

void BM_DrawRaceFrame(benchmark::State& state) {
    std::string error;
    bool noDisplay = false;
    auto surface = lanerush::OpenOffscreen(SIZE, error, noDisplay);
    if (!surface) {
        state.SkipWithError(("no GL context: " + error).c_str());
        return;
    }
    std::random_device rd;
    auto data = std::filesystem::temp_directory_path() / ("lanerush-render-bench-" + std::to_string(rd()));
    engine::Camera::SetScreenSize(SIZE);
    {
        lanerush::CommonOptions options;
        options.contentDir = LANERUSH_BENCH_CONTENT_DIR;
        options.dataDir = data;
        auto game = lanerush::BootGame(options, true, [](engine::Engine& e) { e.GetRandom().Seed(1); });
        lanerush::Autopilot bot(*game, {true, true});
        while (game->GetTime().FrameCount() < RACE_FRAME) {
            bot.BeforeFrame();
            game->Tick();
        }
        engine::Renderer renderer(game->GetResources());
        if (!renderer.Initialise()) {
            state.SkipWithError(renderer.Error().c_str());
            return;
        }
        for (auto _ : state) {
            renderer.Draw(game->GetWorld(), SIZE);
            engine::gl::Finish();
        }
        state.counters["draw_calls"] = renderer.Stats().drawCalls;
        state.counters["fps"] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    }
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
}
BENCHMARK(BM_DrawRaceFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
