#include "app/SimCommand.h"

#include <spdlog/fmt/fmt.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "app/Autopilot.h"
#include "app/OneOffStart.h"
#include "app/SimEconomy.h"
#include "core/GameplayEvents.h"
#include "core/StoredKeys.h"
#include "core/Tessary.h"
#include "progression/LevelStars.h"
#include "race/GameManager.h"
#include "race/RaceRecorder.h"
#include "racers/Runner.h"
#include "ui/GameScreenManager.h"

namespace lanerush {

namespace {

// A level is built a few frames after the previous race's screens ask for it; a flow that
// takes longer than this has stalled.
constexpr int MAX_FRAMES_BETWEEN_RACES = 60 * 60;
// How long the newcomer of --answer-prompts reads a prompt before tapping.
constexpr double PROMPT_READ_SECONDS = 0.4;

struct RaceRecord {
    int race = 0;
    int level = 0;
    int displayLevel = 0;
    std::vector<std::string> chunks;
    std::string result;
    int place = 0;
    int opponents = 0;
    int thrown = 0;
    int taps = 0;
    double seconds = 0.0;
    int frames = 0;
    RaceEconomy economy;
    int stars = 0;
    std::string code;
};

// Hears how a race ends.
struct ResultListener {
    // The first end heard wins: a game over after a completion leaves "complete" standing. RunRace
    // has to clear this before each race.
    std::string result;
    void HeardLevelComplete() {
        if (result.empty()) result = "complete";
    }
    void HeardGameOver() {
        if (result.empty()) result = "crash";
    }
};

// New fields go after the older ones, so a reader of the older records still finds them.
void AppendEconomy(nlohmann::ordered_json& j, const RaceEconomy& e) {
    j["score"] = e.score;
    j["best"] = e.best;
    j["coins"] = e.coins;
    j["xp_level"] = e.xpLevel;
    j["xp"] = e.xp;
}

std::string Format(const RaceRecord& r, bool json) {
    if (json) {
        nlohmann::ordered_json j{{"race", r.race},
                                 {"level", r.level},
                                 {"display_level", r.displayLevel},
                                 {"chunks", r.chunks},
                                 {"result", r.result},
                                 {"place", r.place},
                                 {"opponents", r.opponents},
                                 {"thrown", r.thrown},
                                 {"taps", r.taps},
                                 {"seconds", std::round(r.seconds * 1000.0) / 1000.0},
                                 {"frames", r.frames}};
        AppendEconomy(j, r.economy);
        j["stars"] = r.stars;
        j["code"] = r.code;
        return j.dump();
    }
    std::string chunks;
    for (const std::string& c : r.chunks) chunks += (chunks.empty() ? "" : " ") + c;
    return fmt::format(
        "race {}: level {} (display {}) [{}]: {}, place {} of {}, {} thrown, {} taps, {:.3f} s, {} frames", r.race,
        r.level, r.displayLevel, chunks, r.result, r.place, r.opponents + 1, r.thrown, r.taps, r.seconds, r.frames);
}

class SimDriver {
public:
    SimDriver(engine::Engine& engine, const SimOptions& options, std::ostream& out)
        : m_engine(engine),
          m_options(options),
          m_out(out),
          m_bot(engine, {!options.replay, options.input == SimInput::Autoplay && !options.replay,
                         options.reactionMs / 1000.0}) {}

    int Run() {
        GameManager* game = GameManager::InstanceIfAny();
        if (!game) throw std::runtime_error("the game scene has no GameManager");
        game->OnLevelBuilt = [this] { m_built = true; };
        m_built = static_cast<bool>(game->PlayerRunner);
        if (m_options.replay && !StartReplay(*game)) return EXIT_UNKNOWN_LEVEL;
        GameplayEvents::LevelComplete.Subscribe(BasicDelegate::Of<&ResultListener::HeardLevelComplete>(&m_listener));
        GameplayEvents::GameOver.Subscribe(BasicDelegate::Of<&ResultListener::HeardGameOver>(&m_listener));
        for (int race = 1; race <= m_options.races; ++race) {
            WaitForLevel(*game);
            RaceRecord record = RunRace(*game, race);
            m_out << Format(record, m_options.json) << '\n';
            m_out.flush();
            if (record.result == "timeout" && race < m_options.races) AbandonRace();
        }
        GameplayEvents::LevelComplete.Unsubscribe(BasicDelegate::Of<&ResultListener::HeardLevelComplete>(&m_listener));
        GameplayEvents::GameOver.Unsubscribe(BasicDelegate::Of<&ResultListener::HeardGameOver>(&m_listener));
        game->OnLevelBuilt = nullptr;
        return 0;
    }

private:
    // Queues the frame's input and runs it; true when a tap for the race was queued.
    bool Frame() {
        const int frame = m_engine.GetTime().FrameCount() + 1;
        bool raceTap = false;
        if (m_options.replay) {
            if (m_options.replay->startPress > 0 && frame - m_buildFrame == m_options.replay->startPress)
                m_bot.PressButtonNow();
            raceTap = TapListed(m_replayTaps, frame);
        } else if (m_options.input == SimInput::Taps) {
            raceTap = TapListed(m_options.tapFrames, frame);
            m_bot.BeforeFrame();  // buttons only: steering is off with a tap list
        } else if (m_options.input == SimInput::AnswerPrompts) {
            raceTap = AnswerPrompt();
            m_bot.BeforeFrame();  // buttons only
        } else {
            raceTap = m_bot.BeforeFrame();
        }
        m_engine.Tick();
        return raceTap && !StartedThisFrame();
    }

    // A tap that started the race from the start screen was the start press, not the race's.
    static bool StartedThisFrame() {
        const RaceRecorder* recorder = RaceRecorder::InstanceIfAny();
        return recorder && recorder->Race().startPress > 0 &&
               recorder->Race().startPress == recorder->FramesSinceBuild();
    }

    // Taps for the race when `frame` is in the list (ascending, read once from the front).
    bool TapListed(const std::vector<int>& frames, int frame) {
        bool tapped = false;
        while (m_nextTap < frames.size() && frames[m_nextTap] <= frame) {
            if (frames[m_nextTap] == frame) {
                m_bot.TapRace();
                tapped = true;
            }
            ++m_nextTap;
        }
        return tapped;
    }

    // Taps once for a prompt that has been up PROMPT_READ_SECONDS (real time: the prompt
    // holds the race's clock), and not again until the next prompt.
    bool AnswerPrompt() {
        const GameManager* game = GameManager::InstanceIfAny();
        const bool up = game && game->GameState() == STATE_MENU && game->FTUEActive;
        const double now = m_engine.GetTime().UnscaledTime();
        if (!up) {
            m_promptSince.reset();
            m_answered = false;
            return false;
        }
        if (!m_promptSince) m_promptSince = now;
        if (m_answered || now - *m_promptSince < PROMPT_READ_SECONDS - 1e-9) return false;
        m_answered = true;
        m_bot.TapRace();
        return true;
    }

    void WaitForLevel(GameManager&) {
        for (int i = 0; i < MAX_FRAMES_BETWEEN_RACES && !m_built; ++i) Frame();
        if (!m_built) throw std::runtime_error("the next race was never built");
        m_built = false;
        m_buildFrame = m_engine.GetTime().FrameCount();
        if (m_options.replay) FollowReplay();
    }

    // The one-off race the game started on must be the code's level: a level the table does not
    // have was dropped for the player's own.
    bool StartReplay(const GameManager& game) const {
        const SharedRace& replay = *m_options.replay;
        if (StartsOnReplay(game, replay)) return true;
        std::cerr << "lanerush: --code: " << ShareCode::UnknownLevelProblem(replay.level) << '\n';
        return false;
    }

    void FollowReplay() {
        const SharedRace& replay = *m_options.replay;
        m_replayTaps.clear();
        m_nextTap = 0;
        for (int tap : RaceTapsOf(replay)) m_replayTaps.push_back(m_buildFrame + tap);
        ShowReplayStart(replay);
    }

    RaceRecord RunRace(GameManager& game, int race) {
        RaceRecord r;
        r.race = race;
        r.level = game.CurrentScenarioGenerated();
        r.displayLevel = game.DisplayLevel();
        for (const auto& chunk : *game.CurrentRaceChunks())
            if (chunk) r.chunks.push_back(chunk->GetGameObject().Name());
        r.opponents = game.Racers();
        m_listener.result.clear();
        const double start = m_engine.GetTime().UnscaledTime();
        const int startFrame = m_engine.GetTime().FrameCount();
        while (m_listener.result.empty()) {
            if (m_engine.GetTime().UnscaledTime() - start >= m_options.maxSeconds - 1e-9) {
                m_listener.result = "timeout";
                break;
            }
            if (Frame()) ++r.taps;
        }
        r.result = m_listener.result;
        r.seconds = m_engine.GetTime().UnscaledTime() - start;
        r.frames = m_engine.GetTime().FrameCount() - startFrame;
        if (game.PlayerRunner) r.place = game.PlayerRunner->CurrentPlace();
        for (const auto& opponent : game.AIRacers())
            if (opponent && opponent->IsThrown()) ++r.thrown;
        r.economy = ReadRaceEconomy();
        if (r.result == "complete") r.stars = LevelStars::ForPlace(r.place);
        // The code the game itself wrote down, as a player's Share would give it.
        if (const RaceRecorder* recorder = RaceRecorder::InstanceIfAny()) r.code = recorder->Code();
        return r;
    }

    // A race that ran out of time (a prompt no one dismissed, a runner that never arrived) is
    // ended the way a crash ends one, so the next race is a retry through the real screens.
    void AbandonRace() {
        GameManager* game = GameManager::Instance();
        game->FTUEActive = false;
        // A time scale changed during the abandoned race would otherwise carry over into the next
        // one.
        m_engine.GetTime().SetTimeScale(1.0f);
        GameScreenManager::ReplaceScreen(GameScreenManager::ScreenID::GAME_OVER, false);
    }

    engine::Engine& m_engine;
    const SimOptions& m_options;
    std::ostream& m_out;
    Autopilot m_bot;
    ResultListener m_listener;
    bool m_built = false;
    std::optional<double> m_promptSince;  // when the prompt now up appeared (unscaled seconds)
    bool m_answered = false;              // the prompt now up has had its tap
    size_t m_nextTap = 0;
    int m_buildFrame = 0;
    std::vector<int> m_replayTaps;
};

}  // namespace

std::vector<int> ReadTapFile(const std::string& path) {
    // A tap list is a few kilobytes; a device or a pipe that never ends is not one.
    constexpr std::streamsize MAX_BYTES = 16 << 20;
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) throw std::runtime_error("'" + path + "' is a folder, not a tap file");
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read the tap file '" + path + "'");
    std::string text;
    std::array<char, 1 << 16> chunk;
    while (file.read(chunk.data(), chunk.size()) || file.gcount() > 0) {
        text.append(chunk.data(), static_cast<size_t>(file.gcount()));
        if (static_cast<std::streamsize>(text.size()) > MAX_BYTES)
            throw std::runtime_error("the tap file '" + path + "' is larger than 16 MB");
    }
    if (file.bad()) throw std::runtime_error("cannot read the tap file '" + path + "'");
    std::istringstream in(text);
    std::vector<int> frames;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        size_t last = line.find_last_not_of(" \t\r");
        std::string text = line.substr(first, last - first + 1);
        size_t used = 0;
        long value = -1;
        try {
            value = std::stol(text, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used != text.size() || value < 0 || value > 100000000)
            throw std::runtime_error(fmt::format("{}:{}: expected a frame number, got '{}'", path, number, text));
        frames.push_back(static_cast<int>(value));
    }
    std::sort(frames.begin(), frames.end());
    return frames;
}

int RunSim(const CommonOptions& common, const SimOptions& options, std::ostream& out) {
    std::optional<ScratchDataDir> scratch;
    CommonOptions where = common;
    if (options.replay) {
        scratch.emplace(REPLAY_FOLDER_PREFIX);
        where.dataDir = scratch->Path();
    }
    auto prepare = [&](engine::Engine& e) {
        if (options.seed) e.GetRandom().Seed(*options.seed);
        if (options.startLevel) VNCore::Varnel::SetInt(StoredKeys::CURRENT_LEVEL, *options.startLevel);
        if (options.replay) StoreReplayLessons(*options.replay);
    };
    auto beforeAwake = StartOneOff({options.dailyDay, options.replay}, {});
    auto game = BootGame(where, true, prepare, beforeAwake);
    SimDriver driver(*game, options, out);
    return driver.Run();
}

}  // namespace lanerush
