// Drawing cost of a race frame in whatever GL the display offers (Mesa's software GL under Xvfb
// in CI: scripts/test_window.sh build/bench/render_bench), at the phone's default window size
// (540x960) and at a phone's real one (1080x1920). The goal is at least 60 drawn frames a
// second, so a frame's drawing, GPU work included (glFinish), must stay well under 16.7 ms.
//
// A time alone says little on a shared machine, so each measured frame is paired with two
// floors drawn at the same size in the same iteration: a frame that only clears, and one that
// draws a single textured quad over the whole screen. The counters `x_clear` and `x_quad` are
// the race frame's time over each floor's, summed over the same iterations.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "app/Autopilot.h"
#include "app/Boot.h"
#include "app/PlayCommand.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/gl/GlBuffer.h"
#include "platform/render/gl/GlShader.h"
#include "platform/render/gl/GlTexture.h"

namespace {

// Mid-race on the first level: runners, obstacles, shadows and the screen's text in view.
constexpr int RACE_FRAME = 300;
constexpr int WARM_UP_FRAMES = 5;

constexpr char QUAD_VERT[] = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
out vec2 vUv;
void main() {
    vUv = aPosition * 0.5 + 0.5;
    gl_Position = vec4(aPosition, 0.0, 1.0);
}
)";
constexpr char QUAD_FRAG[] = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv); }
)";

// The floors: what a frame costs that does nothing but clear, and one that also covers the
// screen once with a textured quad (the least a frame of a game can draw).
class Floors {
public:
    bool Build(std::string& error) {
        if (!m_shader.Build("floor quad", QUAD_VERT, QUAD_FRAG)) {
            error = m_shader.Error();
            return false;
        }
        const engine::gl::VertexAttribute attributes[] = {{0, 2, 0}};
        const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
        m_quad.Create(2, attributes);
        m_quad.SetVertices(corners);
        std::vector<uint8_t> pixels(256 * 256 * 4);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 37 % 251);
        m_texture.Create(256, 256, engine::gl::TextureFormat::RGBA8, pixels.data());
        return true;
    }
    static void Clear(glm::ivec2 size) {
        engine::gl::BindDefaultTarget();
        engine::gl::SetScissor(false);
        engine::gl::SetViewport(0, 0, size.x, size.y);
        engine::gl::SetDepth(true, true);
        engine::gl::Clear(0.4f, 0.6f, 0.9f, 1.0f);
    }
    void Quad(glm::ivec2 size) {
        Clear(size);
        engine::gl::SetDepth(false, false);
        engine::gl::SetBlend(engine::gl::BlendMode::Off);
        m_shader.Use();
        m_shader.Set("uTexture", 0);
        m_texture.Bind(0);
        m_quad.Draw();
    }

private:
    engine::gl::GlShader m_shader;
    engine::gl::GlMesh m_quad;
    engine::gl::GlTexture m_texture;
};

template <typename F>
double Seconds(F&& draw) {
    auto start = std::chrono::steady_clock::now();
    draw();
    engine::gl::Finish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Arguments: width, height, the 3D scene's render scale in percent (0: automatic), and whether
// shadow edges are soft (1) or hard (0).
void BM_DrawRaceFrame(benchmark::State& state) {
    const glm::ivec2 size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    const float scale = static_cast<float>(state.range(2)) / 100.0f;
    std::string error;
    bool noDisplay = false;
    auto surface = lanerush::OpenOffscreen(size, error, noDisplay);
    if (!surface) {
        state.SkipWithError(("no GL context: " + error).c_str());
        return;
    }
    std::random_device rd;
    auto data = std::filesystem::temp_directory_path() / ("lanerush-render-bench-" + std::to_string(rd()));
    engine::Camera::SetScreenSize(size);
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
        Floors floors;
        if (!renderer.Initialise() || !floors.Build(error)) {
            state.SkipWithError(renderer.Error().empty() ? error.c_str() : renderer.Error().c_str());
            return;
        }
        renderer.SetRenderScale(scale);
        renderer.SetSoftShadows(state.range(3) != 0);
        // Software GL compiles a program's variant for each state it meets on first use: those
        // first frames measure the compiler, not the drawing.
        for (int i = 0; i < WARM_UP_FRAMES; ++i) {
            Seconds([&] { renderer.Draw(game->GetWorld(), size); });
            Seconds([&] { Floors::Clear(size); });
            Seconds([&] { floors.Quad(size); });
        }
        double race = 0.0, clear = 0.0, quad = 0.0;
        for (auto _ : state) {
            double frame = Seconds([&] { renderer.Draw(game->GetWorld(), size); });
            state.SetIterationTime(frame);
            race += frame;
            state.PauseTiming();
            clear += Seconds([&] { Floors::Clear(size); });
            quad += Seconds([&] { floors.Quad(size); });
            state.ResumeTiming();
        }
        state.counters["draw_calls"] = renderer.Stats().drawCalls;
        state.counters["scale"] = renderer.RenderScale();
        state.counters["x_clear"] = clear > 0.0 ? race / clear : 0.0;
        state.counters["x_quad"] = quad > 0.0 ? race / quad : 0.0;
        state.counters["fps"] = race > 0.0 ? static_cast<double>(state.iterations()) / race : 0.0;
    }
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
}
BENCHMARK(BM_DrawRaceFrame)
    ->Args({540, 960, 100, 1})
    ->Args({540, 960, 100, 0})
    ->Args({1080, 1920, 100, 1})
    ->Args({1080, 1920, 100, 0})
    // Where the automatic scale starts on this screen (RenderScale::PIXEL_BUDGET), and the least.
    ->Args({1080, 1920, 60, 1})
    ->Args({1080, 1920, 50, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
