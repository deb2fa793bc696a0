// What building the UI's quads costs a drawn frame (the CPU side of UIRenderer, without GL):
// the gameplay screen over a race with its place labels, steady and with the place changing.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <random>

#include "app/Boot.h"
#include "platform/loop/Engine.h"
#include "platform/render/UIAssets.h"
#include "platform/render/UIDrawList.h"
#include "platform/render/text/Font.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/Graphics.h"
#include "race/GameManager.h"
#include "ui/GameScreenManager.h"

namespace {

struct RaceScreen {
    std::filesystem::path data;
    std::unique_ptr<engine::Engine> game;
    std::unique_ptr<engine::UIAssets> assets;
    std::unique_ptr<engine::UIDrawList> list;
    glm::mat4 view = glm::lookAtLH(glm::vec3(0, 8, -12), glm::vec3(0, 0, 10), glm::vec3(0, 1, 0));
    // The aspect 0.5625 is 540 / 960, the canvas size given in Build.
    glm::mat4 projection = glm::perspectiveLH_NO(glm::radians(50.0f), 0.5625f, 0.3f, 1000.0f);

    RaceScreen() {
        std::random_device rd;
        data = std::filesystem::temp_directory_path() / ("lanerush-ui-bench-" + std::to_string(rd()));
        std::filesystem::create_directories(data);
        lanerush::CommonOptions options;
        options.contentDir = LANERUSH_BENCH_CONTENT_DIR;
        options.dataDir = data;
        game = lanerush::BootGame(options, true, [](engine::Engine& e) {
            e.GetStore().SetInt("CurrentLevel", 25);
            for (const char* key : {"ChangedLanes", "AvoidedObstacles", "BumpedAI"}) e.GetStore().SetInt(key, 1);
        });
        for (int i = 0; i < 10 && !(GameManager::Instance() && GameManager::Instance()->PlayerRunner); ++i)
            game->Tick();
        GameScreenManager::ReplaceScreen(GameScreenManager::ScreenID::GAMEPLAY_SCREEN, false);
        game->TickFrames(200);  // past the countdown
        assets = std::make_unique<engine::UIAssets>(game->GetResources());
        list = std::make_unique<engine::UIDrawList>(*assets);
    }
    ~RaceScreen() {
        list.reset();
        assets.reset();
        game.reset();
        std::filesystem::remove_all(data);
    }
    void Build() {
        list->Clear();
        list->AddTextMeshes(game->GetWorld(), view, projection);
        list->AddCanvases(game->GetWorld(), {540, 960});
    }
};

void BM_UIFrame(benchmark::State& state) {
    RaceScreen screen;
    // One untimed build keeps first-use work, such as laying out each label, out of the steady
    // figure.
    screen.Build();
    for (auto _ : state) {
        screen.Build();
        benchmark::DoNotOptimize(screen.list->Quads().data());
    }
    // The list still holds the last build, so these are counts for one frame, not sums.
    state.counters["quads"] = static_cast<double>(screen.list->Quads().size());
    state.counters["draw calls"] = static_cast<double>(screen.list->Batches().size());
}
BENCHMARK(BM_UIFrame)->Unit(benchmark::kMicrosecond);

// A frame in which a label's text changes, so its layout is made again.
void BM_UIFrameWithNewPlace(benchmark::State& state) {
    RaceScreen screen;
    // Stays null if no text object has this name; with several, the last one found is used.
    engine::Text* position = nullptr;
    for (engine::Text* text : screen.game->GetWorld().FindComponents<engine::Text>())
        if (text->GetGameObject().Name() == "Position") position = text;
    int place = 1;
    for (auto _ : state) {
        // The number runs 2, 3, up to 9, then 1 (place 9 gives 1 + 0), so successive builds never
        // see the same text.
        if (position) position->text = "Place: " + std::to_string(1 + (place++ % 9)) + "th";
        screen.Build();
    }
}
BENCHMARK(BM_UIFrameWithNewPlace)->Unit(benchmark::kMicrosecond);

// A screen's first frame: the fields of its new glyphs drawn one by one as its texts are laid
// out (/0), or drawn together first on several threads (/1), then placed in the same order.
void BM_FirstGlyphsOfAScreen(benchmark::State& state) {
    const std::filesystem::path file = std::filesystem::path(LANERUSH_BENCH_CONTENT_DIR) / "Fonts/DejaVuSans-Bold.ttf";
    const std::u32string text = U"LEVEL 12 TAP TO PLAY Best: 3rd 0123456789 Coins Shop";
    const bool prepared = state.range(0) == 1;
    for (auto _ : state) {
        engine::Font font({file}, 64.0f, nullptr);
        if (prepared) font.Prepare(text);
        for (char32_t c : text) benchmark::DoNotOptimize(font.Glyph(c).page);
    }
}
BENCHMARK(BM_FirstGlyphsOfAScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
