/*
 * Runs the game in a window, or offscreen for a picture, from command line to exit code.
 * AddPlayCommand fills a PlayOptions; RunPlay refuses bad input first, then checks the content on
 * a second thread while the window opens, boots the game and hands it to a PlayLoop. The loop then
 * runs to a given frame for a screenshot, for a number of frames for a benchmark, or until the
 * player quits. With no display, plain play falls back to the simulation. The objects in RunPlay
 * lean on each other, so the order they are declared in matters.
 */
#include "app/PlayCommand.h"

#include <signal.h>
#include <spdlog/cfg/env.h>
#include <spdlog/fmt/fmt.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <regex>

#include "app/Autopilot.h"
#include "app/Cli.h"
#include "app/ContentCheckMemo.h"
#include "app/OneOffStart.h"
#include "app/PlayLoop.h"
#include "app/SimCommand.h"
#include "audio/SettingsPanel.h"
#include "core/StoredKeys.h"
#include "core/Tessary.h"
#include "platform/loop/Engine.h"
#include "platform/media/PngFile.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderScale.h"
#include "platform/render/Renderer.h"
#include "platform/render/gl/GlBuffer.h"
#include "platform/window/Window.h"
#include "presentation/GhostRunner.h"
#include "race/GameManager.h"
#include "racers/RandomAINameManager.h"
#include "track/DailyTrack.h"
#include "ui/GameScreenManager.h"

namespace lanerush {

namespace {

// Ctrl-C or a polite kill ends the game the way closing its window does: everyone hears the
// quit and saves, and the exit code is 0.
std::atomic<bool> g_stopRequested{false};
// Sets a flag and nothing more, because little else is allowed inside a signal handler. The play
// loop in RunPlay looks at the flag before each frame and asks the window to close.
extern "C" void RequestStop(int) {
    g_stopRequested = true;
}

// For a run that could not be done, such as an unwritable file or a window that fails to open.
constexpr int EXIT_FAILED = 1;
// For a command line that cannot be used: a bad frame number, tap file or race code.
constexpr int EXIT_USAGE = 2;

// The folder must exist and take new files; checked before a run, so a long run does not end
// in a picture that cannot be written.
}  // namespace

// Answers without creating the file. A bare name such as shot.png has no parent path, so the
// current folder is tested. A folder of that name is refused, and a file that already exists must
// itself be writable, since the folder's rights do not cover overwriting it.
bool CanWriteFile(const std::string& path) {
    std::filesystem::path p(path);
    std::filesystem::path dir = p.parent_path().empty() ? std::filesystem::path(".") : p.parent_path();
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return false;
    if (std::filesystem::is_directory(p, ec)) return false;
    return ::access(dir.c_str(), W_OK) == 0 && (!std::filesystem::exists(p, ec) || ::access(p.c_str(), W_OK) == 0);
}

namespace {

// Reads from whatever target is bound, so the caller binds the right one first. Pixels are four
// bytes each, so alpha sits at 3, 7, 11 and so on.
bool WritePng(const std::string& path, glm::ivec2 size) {
    std::vector<uint8_t> pixels = engine::gl::ReadPixelsTopDown(size.x, size.y);
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;  // the screen has no see-through
    return engine::WritePng(path, size.x, size.y, pixels);
}

bool WriteTaps(const std::string& path, const std::vector<int>& taps) {
    std::ofstream out(path, std::ios::trunc);
    if (!out) return false;
    out << "# race taps by frame number, as `lanerush sim --taps` and `lanerush play --taps` read them\n";
    for (int frame : taps) out << frame << '\n';
    // Writes are buffered, so a full disk may show up no earlier than the flush; testing the
    // stream before it could report success for a lost file.
    return static_cast<bool>(out.flush());
}

// `common` has its content checked already, and `oneOff` is the command line's race, decoded.
int Headless(const CommonOptions& common, const PlayOptions& options, const OneOffStart& oneOff,
             const std::string& why) {
    spdlog::debug("no window: {}", why);
    std::cerr << "lanerush: no window can be opened here; running `lanerush sim --autoplay --races 3` instead\n";
    SimOptions demo;
    // A sent race is one race to watch; without one the demo runs three.
    demo.races = oneOff.replay ? 1 : 3;
    demo.seed = options.seed;
    demo.startLevel = options.startLevel;
    // The decoded day and race are passed on, so the simulation does not parse the command line's
    // text again.
    demo.dailyDay = oneOff.dailyDay;
    demo.replay = oneOff.replay;
    return RunSim(common, demo, std::cout);
}

}  // namespace

// The body runs before the members are destroyed, so the window and its context are still there
// when the target is released. The screen target is cleared first so that nothing keeps a pointer
// to it.
OffscreenSurface::~OffscreenSurface() {
    engine::gl::SetScreenTarget(nullptr);
    target.Destroy();  // while its context lives
}

// Opens a small hidden window just for its drawing context and draws into a target of the asked
// size, so the picture does not depend on the size of the display. On failure it returns null with
// the reason in `error`; `noDisplay` tells a machine without a display from other window failures.
std::unique_ptr<OffscreenSurface> OpenOffscreen(glm::ivec2 size, std::string& error, bool& noDisplay) {
    engine::WindowOptions windowOptions;
    windowOptions.size = {64, 64};
    windowOptions.visible = false;
    windowOptions.vsync = false;
    engine::WindowFailure failure = engine::WindowFailure::None;
    auto surface = std::make_unique<OffscreenSurface>();
    surface->window = engine::Window::Open(windowOptions, failure, error);
    noDisplay = failure == engine::WindowFailure::NoDisplay;
    if (!surface->window) return nullptr;
    if (!surface->target.CreateColorDepth(size.x, size.y)) {
        error = "the driver cannot draw offscreen at " + std::to_string(size.x) + "x" + std::to_string(size.y);
        return nullptr;
    }
    surface->size = size;
    // The pointer stays good when the surface is returned: the unique_ptr changes hands, while the
    // object it owns stays where it is on the heap.
    engine::gl::SetScreenTarget(&surface->target);
    return surface;
}

bool WriteOffscreenPng(OffscreenSurface& surface, const std::string& path) {
    // Drawing may have left another target bound, and the pixels are read from the bound one.
    surface.target.Bind();
    return WritePng(path, surface.size);
}

std::optional<glm::ivec2> ParseSize(const std::string& text) {
    // Five digits at most, so stoi below cannot overflow. 540x960 passes both tests; 20000x10 fits
    // the pattern but is over 16384, and 0x960 is under 1.
    static const std::regex SIZE(R"(^([0-9]{1,5})[xX]([0-9]{1,5})$)");
    std::smatch m;
    if (!std::regex_match(text, m, SIZE)) return std::nullopt;
    glm::ivec2 size{std::stoi(m[1].str()), std::stoi(m[2].str())};
    if (size.x < 1 || size.y < 1 || size.x > 16384 || size.y > 16384) return std::nullopt;
    return size;
}

// The callback keeps a reference to `size`, which must therefore outlive the parsing. Until the
// option is given, `size` keeps the default it came with.
void AddSizeOption(CLI::App& command, glm::ivec2& size, const std::string& description) {
    command.add_option_function<std::string>(
        "--size",
        [&size](const std::string& s) {
            auto parsed = ParseSize(s);
            if (!parsed) throw CLI::ValidationError("--size", "expected WIDTHxHEIGHT in pixels, got '" + s + "'");
            size = *parsed;
        },
        description);
}

// The callbacks write into `o` when the command line is parsed, after this function has returned,
// so `o` must live until then. Rules between options, such as needs and excludes, are set here,
// which spares RunPlay from testing those combinations.
CLI::App* AddPlayCommand(CLI::App& app, PlayOptions& o) {
    CLI::App* play = app.add_subcommand("play", "Play in a window (without a display: runs sim --autoplay)");
    play->add_flag("--autoplay", o.autoplay, "The bot plays (a demo to watch)");
    // Set through a callback into an optional, so that a seed of 0 can be told from no seed at
    // all. The start level, frame numbers and render scale work the same way.
    play->add_option_function<uint32_t>(
        "--seed", [&o](const uint32_t& s) { o.seed = s; }, "Seed of the random generator");
    play->add_option_function<int>(
            "--start-level", [&o](const int& l) { o.startLevel = l; }, "Store this level index before the game starts")
        ->check(CLI::Range(0, 1000000));
    AddSizeOption(*play, o.size, "Window (or picture) size in pixels, WIDTHxHEIGHT (default 540x960)");
    play->add_flag("--fullscreen", o.fullscreen, "Fill the primary monitor");
    auto* shot = play->add_option("--screenshot", o.screenshot, "Write the drawn frame to this PNG and exit");
    auto* frames = play->add_option_function<int>(
        "--frames", [&o](const int& n) { o.frames = n; },
        "With --screenshot: the frame to picture (one step per frame)");
    // Each needs the other: a picture needs to know its frame, and a frame number has no use
    // without a picture.
    shot->needs(frames);
    frames->needs(shot);
    auto* taps = play->add_option("--taps", o.tapFile, "Race taps to replay: frame numbers, one per line (as sim)");
    play->add_option("--record", o.recordFile, "Write the race taps of this run in the --taps format");
    play->add_option_function<int>(
            "--benchmark-frames", [&o](const int& n) { o.benchmarkFrames = n; },
            "Draw this many frames as fast as possible and print the frame rate")
        ->check(CLI::PositiveNumber);
    play->add_option_function<std::string>(
        "--render-scale",
        [&o](const std::string& text) {
            if (text == "auto") {
                o.renderScale = engine::RenderScale::AUTOMATIC;
                return;
            }
            float scale = 0.0f;
            try {
                scale = std::stof(text);
            } catch (const std::exception&) {
                // Text that is no number becomes 0, which falls below the minimum and gets the
                // same message as a number out of range.
                scale = 0.0f;
            }
            // Written as "not within" rather than "below or above", so that nan, which stof
            // accepts and which fails every comparison, is refused too.
            if (!(scale >= engine::RenderScale::MINIMUM && scale <= 1.0f))
                throw CLI::ValidationError("--render-scale",
                                           "expected auto or a number from 0.5 to 1, got '" + text + "'");
            o.renderScale = scale;
        },
        "The 3D scene's pixels per screen pixel, each way: auto (from the frame time; the default when playing) "
        "or 0.5 to 1 (1 for --screenshot and --benchmark-frames unless given); the UI is always drawn at 1");
    taps->excludes(play->get_option("--autoplay"));
    auto* daily = AddDailyOption(*play, o.daily);
    auto* code = AddCodeOption(*play, o.code);
    // A code brings its own level, seed and taps, so the options that would set these are shut
    // out.
    code->excludes(daily)->excludes(taps)->excludes(play->get_option("--autoplay"));
    code->excludes(play->get_option("--seed"))->excludes(play->get_option("--start-level"));
    play->add_flag("--race-it", o.raceIt,
                   "With --code: race the sent race's track yourself (its level, its opponents) instead of watching it")
        ->needs(code);
    play->add_option("--menu", o.menu, "Open the map of levels, the shop or the settings over the start screen")
        ->check(CLI::IsMember({"map", "shop", "settings"}))
        ->excludes(code);
    return play;
}

// Cheap checks of the command line come first, so a mistake is reported before a window opens.
// After that the order is fixed by what depends on what: content check, window, game, renderer,
// loop. Failures before the loop return at once; later ones are kept in `status` so that the game
// still gets its Quit.
int RunPlay(const CommonOptions& common, const PlayOptions& options) {
    spdlog::cfg::load_env_levels();
    if (options.frames && *options.frames <= 0) {
        std::cerr << "lanerush: --frames must be 1 or more, got " << *options.frames << '\n';
        return EXIT_USAGE;
    }
    const bool screenshot = !options.screenshot.empty();
    if (screenshot && !CanWriteFile(options.screenshot)) {
        std::cerr << "lanerush: cannot write the screenshot '" << options.screenshot << "'\n";
        return EXIT_FAILED;
    }
    if (!options.recordFile.empty() && !CanWriteFile(options.recordFile)) {
        std::cerr << "lanerush: cannot write the tap record '" << options.recordFile << "'\n";
        return EXIT_FAILED;
    }
    std::vector<int> tapFrames;
    if (!options.tapFile.empty()) {
        std::optional<std::vector<int>> taps = ReadTapsOption(options.tapFile);
        if (!taps) return EXIT_USAGE;
        tapFrames = std::move(*taps);
    }
    OneOffStart oneOff;
    if (!options.daily.empty()) oneOff.dailyDay = DailyTrack::DayOf(options.daily);
    // Decodes and tests in one step: the result is stored in oneOff.replay, and an empty one ends
    // the run.
    if (!options.code.empty() && !(oneOff.replay = DecodeCodeOption(options.code))) return EXIT_USAGE;

    // The content is checked while the window opens, the longest wait of a launch (the
    // driver's start-up). Broken content still stops the run, with every problem named,
    // before the window shows or the game starts.
    const std::filesystem::path contentDir = common.contentDir.empty() ? DefaultContentDir() : common.contentDir;
    // The thread gets its own copy of the path. An exception thrown by the check is kept in the
    // future and comes out at get() below.
    std::future<void> contentCheck = std::async(std::launch::async, [contentDir] { CheckContentOnce(contentDir); });
    CommonOptions checked = common;
    // True ahead of time: the check is still running here, but `checked` is first used after
    // contentCheck.get() has returned without throwing. Using it earlier would start the game on
    // content nobody has checked yet.
    checked.contentChecked = true;

    const bool offscreen = screenshot;
    const bool benchmark = options.benchmarkFrames.has_value();
    std::unique_ptr<OffscreenSurface> surface;
    std::unique_ptr<engine::Window> ownWindow;
    std::string error;
    bool noDisplay = false;
    if (offscreen) {
        surface = OpenOffscreen(options.size, error, noDisplay);
    } else {
        engine::WindowOptions windowOptions;
        windowOptions.size = options.size;
        windowOptions.fullscreen = options.fullscreen;
        // A benchmark turns vsync off, or the display's refresh rate would cap the frame rate it
        // measures.
        windowOptions.vsync = !benchmark;
        windowOptions.visible = false;  // until the content has passed
        engine::WindowFailure failure = engine::WindowFailure::None;
        ownWindow = engine::Window::Open(windowOptions, failure, error);
        noDisplay = failure == engine::WindowFailure::NoDisplay;
    }
    // Waited for before looking at whether a window opened, so broken content is named even on a
    // machine with no display.
    contentCheck.get();  // throws ContentInvalid, naming every problem
    if (ownWindow) ownWindow->Show();
    engine::Window* window = surface ? surface->window.get() : ownWindow.get();
    if (!window) {
        // Three ways out: a window that failed on a machine with a display is an error, a picture
        // or benchmark without a display is an error too, and plain play goes on as a simulation.
        if (!noDisplay) {
            std::cerr << "lanerush: " << error << '\n';
            return EXIT_FAILED;
        }
        if (screenshot || benchmark) {
            std::cerr << "lanerush: no display to draw on (" << error << ")\n";
            return EXIT_FAILED;
        }
        return Headless(checked, options, oneOff, error);
    }
    // The offscreen window is 64x64 whatever picture was asked for, so its framebuffer size would
    // be wrong here.
    glm::ivec2 drawSize = offscreen ? options.size : window->FramebufferSize();
    engine::Camera::SetScreenSize(drawSize);

    // A sent race is watched, not played: it runs in a data folder of its own, as in sim.
    // Raced rather than watched, the sent race's track is the player's own one-off race.
    const bool watching = oneOff.replay && !options.raceIt;
    // Declared outside the test below and before the game, so the scratch folder outlives the game
    // that keeps its data there.
    std::optional<ScratchDataDir> scratch;
    CommonOptions gameOptions = checked;
    if (watching) gameOptions.dataDir = scratch.emplace(REPLAY_FOLDER_PREFIX).Path();
    // Handed to BootGame along with the scene hook. Its captures are references to locals of
    // RunPlay, which are still alive while BootGame runs.
    auto prepare = [&](engine::Engine& e) {
        if (options.seed) e.GetRandom().Seed(*options.seed);
        // A person at the window meets other names each launch; a seeded game, a sent race and
        // the pictures and benchmarks come out the same every time.
        if (!options.seed && !oneOff.replay && !screenshot && !benchmark) RandomAINameManager::SeedLaunchFromEntropy();
        if (options.startLevel) VNCore::Varnel::SetInt(StoredKeys::CURRENT_LEVEL, *options.startLevel);
        if (watching) StoreReplayLessons(*oneOff.replay);
    };
    // A game being played is heard; screenshots and benchmarks stay silent.
    gameOptions.audio = screenshot || benchmark ? engine::AudioOutput::Silent : engine::AudioOutput::Device;
    // Declared before the game, which holds a callback into it, so it is destroyed after the game.
    // Its lists are empty until the level is built; the loop is given pointers to them and so sees
    // the frames that are added later.
    ReplayFrames replayFrames;
    auto followReplay = [&](GameManager& manager) {
        if (watching) manager.OnLevelBuilt = [&] { replayFrames.LevelBuilt(*oneOff.replay); };
    };
    auto game = BootGame(gameOptions, true, prepare, StartOneOff(oneOff, followReplay));
    // Asked after boot, because the table of levels is in the scene and cannot be consulted when
    // the code is decoded.
    if (oneOff.replay && !StartsOnReplay(*GameManager::Instance(), *oneOff.replay)) {
        std::cerr << "lanerush: --code: " << ShareCode::UnknownLevelProblem(oneOff.replay->level) << '\n';
        return EXIT_USAGE;
    }
    // Raced, the sent race runs beside the player as a see-through ghost.
    if (oneOff.replay && options.raceIt)
        if (GhostRunner* ghost = GhostRunner::Instance()) ghost->Follow(*oneOff.replay);
    // The menu opens over the start screen once the level's build has put that screen up.
    bool menuOpened = false;
    auto openMenu = [&] {
        // OnLevelBuilt may be called again for later levels, and the menu must not open over
        // those.
        if (menuOpened || options.menu.empty()) return;
        menuOpened = true;
        if (options.menu == "settings") {
            // The panel the gear button opens; it is no screen of its own.
            if (auto* gear = game->GetWorld().FindFirstComponent<VNGameplay::SettingsPanelOpener>()) gear->Open();
            return;
        }
        GameScreenManager::PushScreen(
            options.menu == "map" ? GameScreenManager::ScreenID::LEVEL_SELECT : GameScreenManager::ScreenID::SHOP,
            false);
    };
    if (GameManager* manager = GameManager::InstanceIfAny(); manager && !options.menu.empty()) {
        // A player runner means that the level was built during boot, so waiting for the callback
        // would miss it. The hook is free to take otherwise: a watched replay uses it too, but
        // --menu and --code exclude each other.
        if (manager->PlayerRunner)
            openMenu();
        else
            manager->OnLevelBuilt = openMenu;
    }
    // Declared after the window and the game, so it is destroyed while the drawing context and the
    // game's resources still exist.
    engine::Renderer renderer(game->GetResources());
    if (!renderer.Initialise()) {
        std::cerr << "lanerush: " << renderer.Error() << '\n';
        return EXIT_FAILED;
    }
    renderer.SetRenderScale(
        options.renderScale.value_or(screenshot || benchmark ? 1.0f : engine::RenderScale::AUTOMATIC));

    // Replays and screenshots press the screens' buttons the way `sim` does, so a tap list
    // gives the same race in both.
    const bool scripted = options.autoplay || !tapFrames.empty() || screenshot || benchmark || watching;
    std::unique_ptr<Autopilot> bot;
    // The first setting is off for a watched replay, whose start press comes from buttonFrames
    // instead.
    if (scripted) bot = std::make_unique<Autopilot>(*game, Autopilot::Settings{!watching, options.autoplay});
    std::vector<int> recorded;
    PlayLoopSettings settings;
    // One step per drawn frame makes frame 300 the same moment on a slow machine and a fast one;
    // on a clock, the picture would depend on the speed of the drawing.
    settings.stepPerFrame = screenshot || benchmark;
    settings.pauseOnFocusLoss = !screenshot && !benchmark;
    settings.bot = bot.get();
    // A watched replay's own taps come first, then the tap file. With neither, the loop gets null
    // rather than an empty list.
    settings.tapFrames = watching ? &replayFrames.taps : tapFrames.empty() ? nullptr : &tapFrames;
    settings.buttonFrames = watching ? &replayFrames.presses : nullptr;
    settings.recordedTaps = options.recordFile.empty() ? nullptr : &recorded;
    PlayLoop loop(*game, *window, renderer, settings);
    if (offscreen) loop.SetDrawSize(options.size);

    int status = 0;
    if (screenshot) {
        // Ends at the asked frame, or earlier if the loop says it is over.
        while (game->GetTime().FrameCount() < *options.frames && loop.RunFrame()) {
        }
        // If the game has already counted enough frames when the loop above is reached, nothing
        // has been drawn, so one drawing is made without a further step.
        if (loop.GetFigures().drawnFrames == 0) loop.DrawOnly();
        if (!WriteOffscreenPng(*surface, options.screenshot)) {
            std::cerr << "lanerush: cannot write the screenshot '" << options.screenshot << "'\n";
            status = EXIT_FAILED;
        }
    } else if (benchmark) {
        loop.SetFinishEachFrame(true);
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < *options.benchmarkFrames && loop.RunFrame(); ++i) {
        }
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const PlayLoop::Figures& f = loop.GetFigures();
        // At least 1, and the time below at least a billionth of a second, so a run that ends
        // before its first frame prints zeros instead of dividing by zero. For 600 frames in 4 s
        // with 1.2 s of simulation, the line reads 150.0 fps and 2.000 ms.
        int n = std::max(f.drawnFrames, 1);
        glm::ivec2 fb = window->FramebufferSize();
        std::cout << fmt::format(
            "{} frames at {}x{} in {:.3f} s: {:.1f} fps; per frame: simulation {:.3f} ms, drawing {:.3f} ms, {:.1f} "
            "draw calls\n",
            f.drawnFrames, fb.x, fb.y, wall, f.drawnFrames / std::max(wall, 1e-9), 1000.0 * f.simSeconds / n,
            1000.0 * f.drawSeconds / n, static_cast<double>(f.drawCalls) / n);
        std::cout << "renderer: " << window->ContextDescription() << '\n';
    } else {
        // Cleared so that a signal from an earlier run in the same process does not end this one.
        g_stopRequested = false;
        struct sigaction action {};
        action.sa_handler = RequestStop;
        sigemptyset(&action.sa_mask);
        struct sigaction oldInt {
        }, oldTerm{};
        // The handlers are in place for the loop alone, and the old ones are kept to be put back
        // after it. Until this point a Ctrl-C has the effect it had before, so a launch can be
        // broken off during boot.
        sigaction(SIGINT, &action, &oldInt);
        sigaction(SIGTERM, &action, &oldTerm);
        while (true) {
            // Asked before the frame, so the RunFrame that follows meets the request and can end
            // the loop by the usual way out.
            if (g_stopRequested) window->RequestClose();
            if (!loop.RunFrame()) break;
        }
        sigaction(SIGINT, &oldInt, nullptr);
        sigaction(SIGTERM, &oldTerm, nullptr);
    }
    // Written in all three modes, after the loop has collected its taps. A failure changes the
    // exit code but does not skip the Quit below.
    if (!options.recordFile.empty() && !WriteTaps(options.recordFile, recorded)) {
        std::cerr << "lanerush: cannot write the tap record '" << options.recordFile << "'\n";
        status = EXIT_FAILED;
    }
    game->Quit();
    return status;
}

}  // namespace lanerush
