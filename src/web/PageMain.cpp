// The game as a web page: the same boot, window loop and renderer as `lanerush play`, driven by
// the browser's frame callback instead of a loop of our own. The page script (page.js) mounts
// the saves' folder and loads it before main runs, holds the audio until the first touch, and
// writes the saves back after every save point this file reports. The portal interface
// (portal.js) pauses and resumes through the functions below and hears the race's moments.
#include <emscripten.h>
#include <emscripten/html5.h>
#include <malloc.h>
#include <spdlog/fmt/fmt.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/Autopilot.h"
#include "app/Boot.h"
#include "app/OneOffStart.h"
#include "app/PlayLoop.h"
#include "audio/SimpleHaptics.h"
#include "core/GameplayEvents.h"
#include "core/ReducedMotion.h"
#include "core/StoredKeys.h"
#include "core/Tessary.h"
#include "platform/loop/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderScale.h"
#include "platform/render/Renderer.h"
#include "platform/store/SavedFiles.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/window/BrowserWindow.h"
#include "platform/window/Window.h"
#include "presentation/GhostRunner.h"
#include "race/GameManager.h"
#include "race/ShareCode.h"
#include "racers/RandomAINameManager.h"
#include "racers/Runner.h"
#include "ui/MenuScreens.h"
#include "ui/Screen.h"
#include "ui/ScreenManager.h"

namespace {

// Where page.js mounts the browser's persistent storage, and where the data is preloaded.
const char* DATA_DIR = "/data";
const char* CONTENT_DIR = "/content";

// How many pixels the 3D scene may be drawn at. It starts at 720x1280 worth (a phone's picture
// at a sensible sharpness) and follows the measured frame time: frames that come too slow for
// the target frame rate get fewer pixels, down to 360x640 worth, and fast ones get them back.
// The UI is drawn at the screen's own resolution (the canvas at the device pixel ratio), the
// scene at the render scale that fits the budget; only a screen so large that even the least
// render scale would not fit has its canvas drawn at fewer pixels too. The race itself never
// slows for any of it (PlayLoopSettings::maxStepsPerFrame).
class PixelBudget {
public:
    static constexpr double MOST = 720.0 * 1280.0;
    static constexpr double LEAST = 360.0 * 640.0;
    static constexpr int FRAMES_MEASURED = 30;

    explicit PixelBudget(double fixed) : m_pixels(fixed > 0.0 ? fixed : MOST), m_fixed(fixed > 0.0) {}
    double Pixels() const { return m_pixels; }

    // One drawn frame at `now` (seconds) with a target of `targetFps` frames a second.
    void FrameAt(double now, int targetFps) {
        if (m_fixed) return;
        if (m_count == 0) m_since = now;
        if (++m_count <= FRAMES_MEASURED) return;
        const double interval = (now - m_since) / FRAMES_MEASURED;
        const double wanted = 1.0 / std::max(1, targetFps);
        m_count = 0;
        if (interval > 1.5 * wanted)
            m_pixels = std::max(LEAST, m_pixels * 0.7);
        else if (interval < 1.15 * wanted)
            m_pixels = std::min(MOST, m_pixels * 1.2);
    }

private:
    double m_pixels;
    bool m_fixed;
    int m_count = 0;
    double m_since = 0.0;
};

// A race opened from a link (`#race=CODE`): watched in a data folder of its own, so that the
// player's saves are neither read nor written, or raced (`?raceit`) on the player's own saves
// with the sent race beside as a ghost. The sent taps and the start press count from the frame
// the race's level is built, as in `lanerush play --code`.
struct SentRace {
    SharedRace race;
    bool watching = true;
    lanerush::ReplayFrames replayFrames;
    // How the watched race ended, as `lanerush sim` tells it: empty while it runs.
    std::string result;
    int place = 0;
    int frames = 0;
};

struct Page {
    std::unique_ptr<engine::Engine> game;
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Renderer> renderer;
    std::unique_ptr<lanerush::Autopilot> bot;
    std::unique_ptr<lanerush::PlayLoop> loop;
    std::unique_ptr<PixelBudget> pixels;
    // Tells of each save point, after which the page writes the saves back.
    std::unique_ptr<engine::SavedFilesWatch> saves;
    bool announcedReady = false;
    // What the portal was last told: whether the race is being played.
    bool inGameplay = false;
    // The frames at which the last race started and ended, for the page's tests.
    int raceStartFrame = -1;
    int raceEndFrame = -1;
    std::optional<SentRace> sent;
    // A watched race's data folder, in the page's memory only.
    std::optional<lanerush::ScratchDataDir> scratch;
    // The last link the share panel gave.
    std::string sharedLink;

    void GameplayEvents_RaceStartedEvent();
    void GameplayEvents_LevelComplete();
    void GameplayEvents_GameOver();
};
Page* g_page = nullptr;

void Tell(const char* what) {
    EM_ASM(
        {
            if (Module.lanerushPortalEvent) Module.lanerushPortalEvent(UTF8ToString($0));
        },
        what);
}

void Page::GameplayEvents_RaceStartedEvent() {
    raceStartFrame = game->GetTime().FrameCount();
    raceEndFrame = -1;
}

// The end of a watched race, heard once.
void EndSentRace(const char* result) {
    SentRace* sent = g_page->sent ? &*g_page->sent : nullptr;
    if (!sent || !sent->watching || sent->replayFrames.builtFrame < 0 || !sent->result.empty()) return;
    const GameManager* manager = GameManager::InstanceIfAny();
    sent->result = result;
    sent->place = manager && manager->PlayerRunner ? manager->PlayerRunner->CurrentPlace() : 0;
    sent->frames = g_page->game->GetTime().FrameCount() - sent->replayFrames.builtFrame;
    EM_ASM({
        if (Module.lanerushSentRaceOver) Module.lanerushSentRaceOver();
    });
}

void Page::GameplayEvents_LevelComplete() {
    raceEndFrame = game->GetTime().FrameCount();
    EndSentRace("complete");
    Tell("levelcomplete");
}

void Page::GameplayEvents_GameOver() {
    raceEndFrame = game->GetTime().FrameCount();
    EndSentRace("crash");
}

// Gameplay is a race running and not paused: the portal hears each change, as its SDK's
// "gameplay started" and "gameplay stopped".
void TellGameplay() {
    const GameManager* manager = GameManager::InstanceIfAny();
    const bool playing = manager && manager->GameState() == STATE_PLAY && !g_page->loop->IsPaused();
    if (playing == g_page->inGameplay) return;
    g_page->inGameplay = playing;
    Tell(playing ? "gameplaystart" : "gameplaystop");
}

// Hands the saves to the page after a save point, as one file: the journal is emptied into
// the store first, so the browser's storage never receives a journal that grows all session.
void PersistAfterSavePoint() {
    if (!g_page->saves->SettledSinceLastLook()) return;
    if (g_page->sent && g_page->sent->watching) return;  // a watched race is nobody's progress
    EM_ASM({
        if (Module.lanerushPersist) Module.lanerushPersist();
    });
}

// The canvas at the device pixel ratio (within what the least render scale can bring to the
// budget), and the scene at the render scale that fits the budget.
void FitToPixelBudget() {
    constexpr double LEAST_SCALE = engine::RenderScale::MINIMUM;
    const double budget = g_page->pixels->Pixels();
    engine::browser::FitCanvasToPage(*g_page->window, budget / (LEAST_SCALE * LEAST_SCALE));
    const glm::ivec2 size = g_page->window->FramebufferSize();
    const double scale = std::sqrt(budget / std::max(1.0, static_cast<double>(size.x) * size.y));
    g_page->renderer->SetRenderScale(static_cast<float>(std::clamp(scale, LEAST_SCALE, 1.0)));
}

void Frame() {
    FitToPixelBudget();
    const int drawnBefore = g_page->loop->GetFigures().drawnFrames;
    g_page->loop->RunFrame();
    if (g_page->loop->GetFigures().drawnFrames != drawnBefore)
        g_page->pixels->FrameAt(g_page->window->Time(), g_page->game->GetTime().TargetFrameRate());
    PersistAfterSavePoint();
    TellGameplay();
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
    PersistAfterSavePoint();
    TellGameplay();
    return EM_FALSE;
}

const char* OnUnload(int, const void*, void*) {
    if (g_page && !g_page->game->IsQuitting()) {
        g_page->game->Quit();
        PersistAfterSavePoint();
    }
    return nullptr;
}

bool PageOption(const char* name) {
    return EM_ASM_INT({ return new URLSearchParams(location.search).has(UTF8ToString($0)) ? 1 : 0; }, name) != 0;
}

// A positive number given as `?name=N`, else 0.
double PageNumber(const char* name) {
    return EM_ASM_DOUBLE(
        {
            var n = Number(new URLSearchParams(location.search).get(UTF8ToString($0)));
            return isFinite(n) && n > 0 ? n : 0;
        },
        name);
}

// A text the page script (page.js) holds on the module, or empty.
std::string ModuleText(const char* name) {
    const int bytes = EM_ASM_INT(
        {
            var v = Module[UTF8ToString($0)];
            return typeof v == 'string' ? lengthBytesUTF8(v) + 1 : 0;
        },
        name);
    if (bytes <= 1) return {};
    std::string text(static_cast<size_t>(bytes), '\0');
    EM_ASM({ stringToUTF8(Module[UTF8ToString($0)], $1, $2); }, name, text.data(), bytes);
    text.resize(static_cast<size_t>(bytes - 1));
    return text;
}

void Notice(const std::string& text) {
    EM_ASM(
        {
            if (Module.lanerushNotice) Module.lanerushNotice(UTF8ToString($0));
        },
        text.c_str());
}

// The race in the page's fragment, when there is one and it decodes; otherwise the player's
// own game, with the decoder's message on screen for a link that does not.
std::optional<SentRace> SentRaceOfPage() {
    const std::string code = ShareCode::CodeFromFragment(ModuleText("lanerushFragment"));
    if (code.empty()) return std::nullopt;
    ShareCode::Decoded decoded = ShareCode::Decode(code, LANERUSH_VERSION);
    if (!decoded.race) {
        spdlog::warn("race link: {}", decoded.problem);
        Notice(decoded.problem);
        return std::nullopt;
    }
    SentRace sent;
    sent.race = std::move(*decoded.race);
    sent.watching = !PageOption("raceit");
    return sent;
}

// Boots the game on the sent race (if any): watched, in a scratch folder with the sent race's
// lessons and the sent taps queued from its level's build; raced, on the player's saves.
std::unique_ptr<engine::Engine> BootPage(lanerush::CommonOptions common, SentRace* sent) {
    lanerush::OneOffStart oneOff;
    if (sent) oneOff.replay = sent->race;
    const bool watching = sent && sent->watching;
    if (watching) common.dataDir = g_page->scratch.emplace(lanerush::REPLAY_FOLDER_PREFIX).Path();
    auto prepare = [&](engine::Engine&) {
        if (watching) lanerush::StoreReplayLessons(sent->race);
    };
    auto follow = [sent, watching](GameManager& manager) {
        if (watching) manager.OnLevelBuilt = [sent] { sent->replayFrames.LevelBuilt(sent->race); };
    };
    return lanerush::BootGame(common, true, prepare, lanerush::StartOneOff(oneOff, follow));
}

// Steps one drawn frame may run: a quarter of a second's worth, so that down to 4 frames a
// second the race keeps real time while the pixels are cut (PixelBudget).
constexpr int PAGE_MAX_STEPS_PER_FRAME = 15;

}  // namespace

// The portal interface's pause and resume (portal.js): a pause shows the pause overlay, as a
// hidden tab does, and saves; resume goes on without waiting for a tap.
extern "C" EMSCRIPTEN_KEEPALIVE void lanerush_portal_pause() {
    if (!g_page || !g_page->loop) return;
    g_page->loop->Pause();
    PersistAfterSavePoint();
    TellGameplay();
}

extern "C" EMSCRIPTEN_KEEPALIVE void lanerush_portal_resume() {
    if (!g_page || !g_page->loop) return;
    g_page->loop->Resume();
    TellGameplay();
}

namespace {

// The race the page was opened on: null, or how it is run and, once a watched one is over,
// its result, place and frames as `lanerush sim --json` gives them.
std::string SentStatus() {
    if (!g_page->sent) return "null";
    const SentRace& sent = *g_page->sent;
    if (!sent.watching) return R"({"mode":"racing"})";
    if (sent.result.empty()) return R"({"mode":"watching","result":null})";
    return fmt::format(R"({{"mode":"watching","result":"{}","place":{},"frames":{}}})", sent.result, sent.place,
                       sent.frames);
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
                // Drawable pixels from the bottom left to page pixels from the top left, where
                // the canvas's own place on the page counts too.
                glm::vec2 centre = rect->ScreenRect().Center();
                glm::ivec2 size = g_page->window->FramebufferSize();
                double cssW = 0, cssH = 0;
                emscripten_get_element_css_size("#canvas", &cssW, &cssH);
                const double left = EM_ASM_DOUBLE({ return Module.canvas.getBoundingClientRect().left; });
                const double top = EM_ASM_DOUBLE({ return Module.canvas.getBoundingClientRect().top; });
                button = fmt::format("[{:.1f},{:.1f}]", left + centre.x * cssW / size.x,
                                     top + (size.y - centre.y) * cssH / size.y);
            }
        }
    }
    text = fmt::format(
        R"({{"frames":{},"drawn":{},"presses":{},"state":"{}","screen":"{}","button":{},"level":{},"paused":{},)"
        R"("haptics":{},"width":{},"height":{},"renderScale":{:.3f},"pixelBudget":{:.0f},"targetFps":{},"reduceMotion":{},)"
        R"("raceStart":{},"raceEnd":{},"sent":{},"link":{},)"
        R"("savedWrites":{},"meshCacheBytes":{},"heapInUse":{}}})",
        game.GetTime().FrameCount(), g_page->loop->GetFigures().drawnFrames, game.GetInput().PressCount(),
        manager && manager->GameState() == STATE_PLAY ? "play" : "menu", screen, button,
        VNCore::Varnel::GetInt(StoredKeys::CURRENT_LEVEL), g_page->loop->IsPaused() ? "true" : "false",
        VNGameplay::SimpleHaptics::Enabled() ? "true" : "false", g_page->window->FramebufferSize().x,
        g_page->window->FramebufferSize().y, g_page->renderer->RenderScale(), g_page->pixels->Pixels(),
        game.GetTime().TargetFrameRate(), ReducedMotion::IsOn() ? "true" : "false", g_page->raceStartFrame,
        g_page->raceEndFrame, SentStatus(), nlohmann::json(g_page->sharedLink).dump(), g_page->saves->Writes(),
        game.GetPhysics().CachedMeshBytes(), mallinfo().uordblks);
    return text.c_str();
}

int main() {
    // As on the desktop, "level: message" on stderr: the page shows errors as console errors.
    spdlog::set_default_logger(spdlog::stderr_color_mt("lanerush"));
    spdlog::set_pattern("%l: %v");
    g_page = new Page();
    // `?pixels=N`: a fixed pixel budget instead of the measured one.
    g_page->pixels = std::make_unique<PixelBudget>(PageNumber("pixels"));
    try {
        engine::WindowOptions options;
        engine::WindowFailure failure = engine::WindowFailure::None;
        std::string error;
        g_page->window = engine::Window::Open(options, failure, error);
        if (!g_page->window) throw std::runtime_error("cannot draw here: " + error);
        engine::browser::RoutePointerEvents(*g_page->window);
        engine::browser::FitCanvasToPage(
            *g_page->window, g_page->pixels->Pixels() / (engine::RenderScale::MINIMUM * engine::RenderScale::MINIMUM));
        engine::Camera::SetScreenSize(g_page->window->FramebufferSize());

        lanerush::CommonOptions common;
        common.contentDir = CONTENT_DIR;
        common.dataDir = DATA_DIR;
        common.audio = engine::AudioOutput::Device;  // held by the browser until the first touch (page.js)
        g_page->sent = SentRaceOfPage();
        // Each visit meets other names; a sent race keeps the names it was raced with, as play --code.
        if (!g_page->sent) RandomAINameManager::SeedLaunchFromEntropy();
        g_page->game = BootPage(common, g_page->sent ? &*g_page->sent : nullptr);
        if (g_page->sent && !lanerush::StartsOnReplay(*GameManager::Instance(), g_page->sent->race)) {
            // A level this game does not have: the message, and the player's own game instead.
            const std::string problem = ShareCode::UnknownLevelProblem(g_page->sent->race.level);
            spdlog::warn("race link: {}", problem);
            Notice(problem);
            g_page->game.reset();
            g_page->sent.reset();
            g_page->scratch.reset();
            g_page->game = BootPage(common, nullptr);
        }
        if (g_page->sent && !g_page->sent->watching)
            if (GhostRunner* ghost = GhostRunner::Instance()) ghost->Follow(g_page->sent->race);
        g_page->renderer = std::make_unique<engine::Renderer>(g_page->game->GetResources());
        if (!g_page->renderer->Initialise()) throw std::runtime_error(g_page->renderer->Error());

        lanerush::PlayLoopSettings settings;
        settings.maxStepsPerFrame = PAGE_MAX_STEPS_PER_FRAME;
        // `?warp=N`: N steps every drawn frame, whatever the clock: minutes of play in less
        // time, for the page's check that a long session's memory stays flat.
        if (const double warp = PageNumber("warp"); warp >= 1) {
            settings.stepPerFrame = true;
            settings.stepsPerDrawnFrame = static_cast<int>(std::min(warp, 240.0));
        }
        // `?autoplay`: the bot plays, as `lanerush play --autoplay` (a demo, and the page's tests).
        // A watched race is played by its sent taps alone, whatever the page asks.
        if (SentRace* sent = g_page->sent ? &*g_page->sent : nullptr; sent && sent->watching) {
            g_page->bot =
                std::make_unique<lanerush::Autopilot>(*g_page->game, lanerush::Autopilot::Settings{false, false});
            settings.bot = g_page->bot.get();
            settings.tapFrames = &sent->replayFrames.taps;
            settings.buttonFrames = &sent->replayFrames.presses;
            settings.playerTaps = false;
        } else if (PageOption("autoplay")) {
            g_page->bot =
                std::make_unique<lanerush::Autopilot>(*g_page->game, lanerush::Autopilot::Settings{true, true});
            settings.bot = g_page->bot.get();
        }
        g_page->loop =
            std::make_unique<lanerush::PlayLoop>(*g_page->game, *g_page->window, *g_page->renderer, settings);
        // What boot wrote (a new store, a salvaged one) goes out with the first frame.
        g_page->saves = std::make_unique<engine::SavedFilesWatch>(*g_page->game);
        // Races go out as links to this page, handed to the browser's share sheet or clipboard.
        RaceCodePanel::SendAsLinks({ModuleText("lanerushPageAddress"), [](const std::string& link) {
                                        g_page->sharedLink = link;
                                        EM_ASM(
                                            {
                                                if (Module.lanerushSendRace) Module.lanerushSendRace(UTF8ToString($0));
                                            },
                                            link.c_str());
                                    }});
        if (g_page->sent)
            EM_ASM(
                {
                    if (Module.lanerushSentRace) Module.lanerushSentRace($0 ? 'watching' : 'racing');
                },
                g_page->sent->watching);
        GameplayEvents::RaceStartedEvent.Subscribe(BasicDelegate::Of<&Page::GameplayEvents_RaceStartedEvent>(g_page));
        GameplayEvents::LevelComplete.Subscribe(BasicDelegate::Of<&Page::GameplayEvents_LevelComplete>(g_page));
        GameplayEvents::GameOver.Subscribe(BasicDelegate::Of<&Page::GameplayEvents_GameOver>(g_page));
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
