// The game as a web page: the same boot, window loop and renderer as `lanerush play`, driven by
// the browser's frame callback instead of a loop of our own. The page script (page.js) mounts
// the saves' folder and loads it before main runs, holds the audio until the first touch, and
// writes the saves back after every change this file reports.
#include <emscripten.h>
#include <emscripten/html5.h>
#include <spdlog/fmt/fmt.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "app/Autopilot.h"
#include "app/Boot.h"
#include "app/PlayLoop.h"
#include "audio/SimpleHaptics.h"
#include "core/StoredKeys.h"
#include "core/Tessary.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/window/BrowserWindow.h"
#include "platform/window/Window.h"
#include "race/GameManager.h"
#include "ui/Screen.h"
#include "ui/ScreenManager.h"

namespace {

// Where page.js mounts the browser's persistent storage, and where the data is preloaded.
const char* DATA_DIR = "/data";
const char* CONTENT_DIR = "/content";

struct Page {
    std::unique_ptr<engine::Engine> game;
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Renderer> renderer;
    std::unique_ptr<lanerush::Autopilot> bot;
    std::unique_ptr<lanerush::PlayLoop> loop;
    // What the saves' files looked like after the last write-back: a change means a save point
    // has written, and the page should persist it.
    std::string savedStamp;
    bool announcedReady = false;
};
Page* g_page = nullptr;

// Size and change time of every file of the store but SQLite's shared-memory index, which
// reads touch too and which SQLite rebuilds from the journal after a reload.
std::string SavesStamp() {
    std::string stamp;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(DATA_DIR, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 4 && name.compare(name.size() - 4, 4, "-shm") == 0) continue;
        std::error_code e2;
        auto size = entry.file_size(e2);
        auto time = entry.last_write_time(e2).time_since_epoch().count();
        stamp += fmt::format("{}:{}:{};", name, e2 ? 0 : size, e2 ? 0 : time);
    }
    return stamp;
}

void PersistIfChanged() {
    std::string stamp = SavesStamp();
    if (stamp == g_page->savedStamp) return;
    g_page->savedStamp = stamp;
    EM_ASM({
        if (Module.lanerushPersist) Module.lanerushPersist();
    });
}

void Frame() {
    engine::browser::FitCanvasToPage(*g_page->window);
    g_page->loop->RunFrame();
    PersistIfChanged();
    if (!g_page->announcedReady) {
        g_page->announcedReady = true;
        EM_ASM({
            if (Module.lanerushReady) Module.lanerushReady();
        });
    }
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (!g_page) return EM_FALSE;
    engine::World& world = g_page->game->GetWorld();
    // A hidden tab is a phone's app going to the background: pause (the game saves as it
    // pauses) and write back at once, since a hidden page may be ended without warning.
    // Coming back shows the pause overlay until the player taps.
    world.SendApplicationFocus(!e->hidden);
    if (e->hidden) g_page->loop->Pause();
    PersistIfChanged();
    return EM_FALSE;
}

const char* OnUnload(int, const void*, void*) {
    if (g_page && !g_page->game->IsQuitting()) {
        g_page->game->Quit();
        PersistIfChanged();
    }
    return nullptr;
}

bool PageOption(const char* name) {
    return EM_ASM_INT({ return new URLSearchParams(location.search).has(UTF8ToString($0)) ? 1 : 0; }, name) != 0;
}

}  // namespace

// For the page's tests and for anyone looking in from the console: where the game is, as JSON.
extern "C" EMSCRIPTEN_KEEPALIVE const char* lanerush_page_status() {
    static std::string text;
    if (!g_page) return "{}";
    engine::Engine& game = *g_page->game;
    const GameManager* manager = GameManager::InstanceIfAny();
    std::string screen, button = "null";
    if (UI::ScreenManager::HasInstance()) {
        if (UI::Screen* current = UI::ScreenManager::Instance()->GetCurrentScreen()) {
            screen = current->GetGameObject().Name();
            auto* b = current->GetGameObject().GetComponentInChildren<engine::Button>();
            auto* rect = b ? b->GetComponent<engine::RectTransform>() : nullptr;
            if (rect && b->IsInteractable()) {
                // Drawable pixels from the bottom left to page pixels from the top left.
                glm::vec2 centre = rect->ScreenRect().Center();
                glm::ivec2 size = g_page->window->FramebufferSize();
                double cssW = 0, cssH = 0;
                emscripten_get_element_css_size("#canvas", &cssW, &cssH);
                button = fmt::format("[{:.1f},{:.1f}]", centre.x * cssW / size.x, (size.y - centre.y) * cssH / size.y);
            }
        }
    }
    text = fmt::format(
        R"({{"frames":{},"presses":{},"state":"{}","screen":"{}","button":{},"level":{},"paused":{},"haptics":{},"width":{},"height":{}}})",
        game.GetTime().FrameCount(), game.GetInput().PressCount(),
        manager && manager->GameState() == STATE_PLAY ? "play" : "menu", screen, button,
        VNCore::Varnel::GetInt(StoredKeys::CURRENT_LEVEL), g_page->loop->IsPaused() ? "true" : "false",
        VNGameplay::SimpleHaptics::Enabled() ? "true" : "false", g_page->window->FramebufferSize().x,
        g_page->window->FramebufferSize().y);
    return text.c_str();
}

int main() {
    // As on the desktop, "level: message" on stderr: the page shows errors as console errors.
    spdlog::set_default_logger(spdlog::stderr_color_mt("lanerush"));
    spdlog::set_pattern("%l: %v");
    g_page = new Page();
    try {
        engine::WindowOptions options;
        engine::WindowFailure failure = engine::WindowFailure::None;
        std::string error;
        g_page->window = engine::Window::Open(options, failure, error);
        if (!g_page->window) throw std::runtime_error("cannot draw here: " + error);
        engine::browser::RoutePointerEvents(*g_page->window);
        engine::browser::FitCanvasToPage(*g_page->window);
        engine::Camera::SetScreenSize(g_page->window->FramebufferSize());

        lanerush::CommonOptions common;
        common.contentDir = CONTENT_DIR;
        common.dataDir = DATA_DIR;
        common.audio = engine::AudioOutput::Device;  // held by the browser until the first touch (page.js)
        g_page->game = lanerush::BootGame(common, true);
        g_page->renderer = std::make_unique<engine::Renderer>(g_page->game->GetResources());
        if (!g_page->renderer->Initialise()) throw std::runtime_error(g_page->renderer->Error());

        lanerush::PlayLoopSettings settings;
        // `?autoplay`: the bot plays, as `lanerush play --autoplay` (a demo, and the page's tests).
        if (PageOption("autoplay")) {
            g_page->bot =
                std::make_unique<lanerush::Autopilot>(*g_page->game, lanerush::Autopilot::Settings{true, true});
            settings.bot = g_page->bot.get();
        }
        g_page->loop =
            std::make_unique<lanerush::PlayLoop>(*g_page->game, *g_page->window, *g_page->renderer, settings);
        g_page->savedStamp = SavesStamp();
    } catch (const std::exception& e) {
        spdlog::error("{}", e.what());
        EM_ASM(
            {
                if (Module.lanerushFailed) Module.lanerushFailed(UTF8ToString($0));
            },
            e.what());
        return 1;
    }
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
    emscripten_set_beforeunload_callback(nullptr, OnUnload);
    emscripten_set_main_loop(Frame, 0, EM_FALSE);
    return 0;
}
