/*
 * Turns the command line into one run of the program and its exit code. Options are declared on a
 * single CLI11 app whose subcommands bind to local option structs in RunCli; parsing fills those
 * structs, and a chain of ifs after it copies over what needs translating and calls the runner of
 * the parsed subcommand. The folder options and window mode land in one CommonOptions shared by
 * all the subcommands, which works because at most one of them may be given. Validators reject bad
 * values during the parse, while tap files and race codes are read after it, still as usage
 * errors. Failures thrown by a runner are caught in one wrapper and become a message on stderr and
 * a different exit code.
 */
#include "app/Cli.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>

#include "app/PlayCommand.h"
#include "app/PreviewCommand.h"
#include "app/SettingsCommand.h"
#include "app/SimCommand.h"
#include "app/TrackCommand.h"
#include "app/ValidateCommand.h"
#include "platform/content/ContentError.h"
#include "race/ShareCode.h"
#include "track/DailyTrack.h"

namespace lanerush {

namespace {

// Returned when the command line itself is at fault: a parse error, a bad tap file or race code,
// or window flags that contradict each other. It is decided before a runner starts, so a script
// can tell it from a run that began and failed.
constexpr int EXIT_USAGE = 2;
constexpr int EXIT_FAILURE_RUN = 1;

// A folder given on the command line: never empty (which would quietly mean the default), and
// a folder if it exists; `mustExist` for one that is read from.
CLI::Validator FolderOption(bool mustExist) {
    // CLI11 takes an empty string from a validator as acceptance and any other text as the error
    // to show. With `mustExist` false a missing folder passes, but a path that names an existing
    // plain file is still refused.
    return CLI::Validator(
        [mustExist](std::string& value) -> std::string {
            if (value.empty()) return "expected a folder, got an empty name";
            // The error_code overloads report a failed lookup as false instead of throwing out of
            // the validator.
            std::error_code ec;
            const bool exists = std::filesystem::exists(value, ec);
            if (exists && !std::filesystem::is_directory(value, ec)) return "'" + value + "' is not a folder";
            if (!exists && mustExist) return "the folder '" + value + "' does not exist";
            return {};
        },
        "DIR");
}

void AddCommonOptions(CLI::App& command, CommonOptions& common) {
    command.add_option("--content", common.contentDir, "Content folder (default: the installed or source content/)")
        ->check(FolderOption(true));
    command
        .add_option("--data-dir", common.dataDir,
                    "Folder for saved progress and settings (default: the user's data directory)")
        ->check(FolderOption(false));
}

// Seconds of simulated time: a number above 0, finite (a NaN limit is never reached).
CLI::Validator RaceSeconds() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            double seconds = 0.0;
            try {
                // stod stops at the first character it can't use and doesn't complain about the
                // rest, so the count of characters read is compared with the length: "12abc" gives
                // 12 with `used` at 2 of 5 and is refused.
                size_t used = 0;
                seconds = std::stod(value, &used);
                if (used != value.size()) return "expected a number of seconds, got '" + value + "'";
            } catch (const std::exception&) {
                return "expected a number of seconds, got '" + value + "'";
            }
            // stod accepts "nan" and "inf". NaN makes both comparisons false, so without isfinite
            // it would pass the range test.
            if (!std::isfinite(seconds) || seconds <= 0.0 || seconds > 86400.0)
                return "expected seconds above 0 and at most 86400, got '" + value + "'";
            return {};
        },
        "SECONDS");
}

// The keys must cover the names that the IsMember check of `track --mode` lets through: the lookup
// uses at(), outside Guarded, so a name accepted there and absent here would end in an uncaught
// exception.
const std::map<std::string, VNGameplay::ScenarioManager::Loader> MODES{
    {"override", VNGameplay::ScenarioManager::OVERRIDE_DIFFICULTY},
    {"simple", VNGameplay::ScenarioManager::LOAD_SIMPLE},
    {"scale", VNGameplay::ScenarioManager::SCALE_DIFFICULTY},
};

CLI::Validator NonNegativeLevel() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            // Parsed wider than the int that stores it, so 3000000000 gets the message about the
            // range, not the one about a whole number. "1.5" stops after one character and fails
            // the length test.
            long long level = 0;
            try {
                size_t used = 0;
                level = std::stoll(value, &used);
                if (used != value.size()) return "expected a whole number, got '" + value + "'";
            } catch (const std::exception&) {
                return "expected a whole number, got '" + value + "'";
            }
            if (level < 0) return "a level index is 0 or more, got " + value;
            if (level > 1000000) return "a level index is at most 1000000, got " + value;
            return {};
        },
        "LEVEL >= 0");
}

}  // namespace

// A day as YYYY-MM-DD; anything else is a usage error.
CLI::Option* AddDailyOption(CLI::App& command, std::string& date) {
    return command.add_option("--daily", date, "Race the daily race of this date (YYYY-MM-DD) first")
        ->check(CLI::Validator(
            [](std::string& value) -> std::string {
                return DailyTrack::DayOf(value) ? "" : "expected a date YYYY-MM-DD from 1970 on, got '" + value + "'";
            },
            "YYYY-MM-DD"));
}

// No check is attached, so a malformed code passes the parse and is refused only when
// DecodeCodeOption runs.
CLI::Option* AddCodeOption(CLI::App& command, std::string& code) {
    return command.add_option("--code", code, "Replay the race of this race code, exactly");
}

// Catches here so that an unreadable file reaches the caller as nullopt and ends with the usage
// code; thrown inside Guarded it would count as a failed run.
std::optional<std::vector<int>> ReadTapsOption(const std::string& path) {
    try {
        return ReadTapFile(path);
    } catch (const std::exception& e) {
        std::cerr << "lanerush: --taps: " << e.what() << '\n';
        return std::nullopt;
    }
}

std::optional<SharedRace> DecodeCodeOption(const std::string& code) {
    ShareCode::Decoded decoded = ShareCode::Decode(code, LANERUSH_VERSION);
    if (!decoded.race) std::cerr << "lanerush: --code: " << decoded.problem << '\n';
    // The race is a member of a local, which a plain return would copy, so the move is spelled
    // out.
    return std::move(decoded.race);
}

namespace {

// Runs a subcommand, turning the failures that bad content or bad data cause into one line
// on stderr and an exit code instead of a crash.
template <class F>
int Guarded(F&& run) {
    // Handlers are tried in order, so the one for std::exception has to stay last or it would
    // swallow the types derived from it.
    try {
        return run();
    } catch (const ContentInvalid& e) {
        for (const ContentProblem& p : e.Problems()) std::cerr << "lanerush: broken content: " << p.Text() << '\n';
    } catch (const engine::ContentError& e) {
        std::cerr << "lanerush: broken content: " << e.what() << '\n';
    } catch (const engine::ResourceError& e) {
        std::cerr << "lanerush: " << e.what() << '\n';
    } catch (const std::exception& e) {
        std::cerr << "lanerush: " << e.what() << '\n';
    }
    return EXIT_FAILURE_RUN;
}

// `lanerush` alone is `lanerush play`, options and all: arguments that open with an option and
// name no command are play's. Help and the version stay the whole program's.
std::vector<std::string> WithImpliedPlay(int argc, char** argv, const CLI::App& app) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // An empty list stays empty: no subcommand is then parsed and RunCli falls through to play by
    // itself. A first word that isn't an option is left for the parser to accept or refuse.
    if (args.empty() || args.front().empty() || args.front()[0] != '-') return args;
    for (const char* own : {"-h", "--help", "--help-all", "--version"})
        if (args.front() == own) return args;
    // The whole list is searched, because a program-level flag may precede the command:
    // `--windowed play` stays as it is, while `--windowed` alone becomes `play --windowed`.
    for (const std::string& arg : args)
        if (!app.get_subcommands([&](const CLI::App* command) { return command->check_name(arg); }).empty())
            return args;
    args.insert(args.begin(), "play");
    return args;
}

}  // namespace

int RunCli(int argc, char** argv) {
    // Logs go to stderr, so that what a command prints on stdout stays machine-readable.
    spdlog::set_default_logger(spdlog::stderr_color_mt("lanerush"));
    spdlog::set_pattern("%^%l%$: %v");

    CLI::App app{"Lane Rush: a one-finger, two-lane racing game", "lanerush"};
    app.set_version_flag("--version", std::string(LANERUSH_VERSION));
    // Zero is allowed so that the bare program name parses; the upper limit of one keeps two
    // subcommands from writing to the same CommonOptions.
    app.require_subcommand(0, 1);

    CommonOptions common;
    auto* fullscreen = app.add_flag_callback(
        "--fullscreen", [&] { common.window = WindowMode::Fullscreen; }, "Play full screen");
    app.add_flag_callback(
           "--windowed", [&] { common.window = WindowMode::Windowed; }, "Play in a window")
        ->excludes(fullscreen);
    TrackOptions track;
    // Kept as text and translated after the parse, so that leaving the option out doesn't touch
    // `track.mode`.
    std::string mode;
    CLI::App* trackCommand = app.add_subcommand("track", "Build a level's track and print its chunk names");
    trackCommand->add_option("LEVEL", track.level, "Level index, from 0")->required()->check(NonNegativeLevel());
    trackCommand->add_option("--mode", mode, "Generation mode: override, simple or scale (default: the game scene's)")
        ->check(CLI::IsMember({"override", "simple", "scale"}));
    trackCommand->add_flag("--json", track.json, "Print the joined track as JSON");
    AddCommonOptions(*trackCommand, common);

    SimOptions sim;
    bool autoplay = false, noInput = false, answerPrompts = false;
    std::string tapFile;
    // This value and `startLevel` are placeholders, copied into `sim` only if their option was
    // given. That keeps `--seed 0` distinct from no seed.
    uint32_t seed = 0;
    int startLevel = -1;
    CLI::App* simCommand = app.add_subcommand("sim", "Run headless races through the real frame loop and screens");
    simCommand->add_option("--races", sim.races, "Number of races (default 1)")->check(CLI::Range(1, 100000));
    auto* autoplayFlag = simCommand->add_flag("--autoplay", autoplay,
                                              "A bot plays: steers round obstacles, shoves, presses the buttons");
    auto* tapsOption =
        simCommand->add_option("--taps", tapFile, "A file of frame numbers, one per line, at which to tap")
            ->check(CLI::ExistingFile);
    auto* noInputFlag =
        simCommand->add_flag("--no-input", noInput, "No taps at all (the screens' buttons are still pressed)");
    auto* answerFlag =
        simCommand->add_flag("--answer-prompts", answerPrompts,
                             "A newcomer: one tap for each tutorial prompt, 0.4 s after it shows, and no other tap");
    // The four ways to give input exclude each other pairwise: three pairs here, then two, then
    // one, which makes all six.
    autoplayFlag->excludes(tapsOption)->excludes(noInputFlag)->excludes(answerFlag);
    tapsOption->excludes(noInputFlag)->excludes(answerFlag);
    noInputFlag->excludes(answerFlag);
    auto* seedOption = simCommand->add_option("--seed", seed, "Seed of the random generator, set once at start-up");
    auto* startLevelOption =
        simCommand->add_option("--start-level", startLevel, "Store this level index before the game starts")
            ->check(NonNegativeLevel());
    simCommand
        ->add_option("--max-seconds", sim.maxSeconds,
                     "End a race as a timeout after this many simulated seconds (default 300)")
        ->check(RaceSeconds());
    simCommand->add_flag("--json", sim.json, "One JSON object per race");
    simCommand
        ->add_option("--reaction-ms", sim.reactionMs, "The bot sees the race this many milliseconds late (default 0)")
        ->check(CLI::Range(0.0, 5000.0));
    std::string simDaily, simCode;
    auto* dailyOption = AddDailyOption(*simCommand, simDaily);
    auto* codeOption = AddCodeOption(*simCommand, simCode);
    codeOption->excludes(dailyOption)->excludes(autoplayFlag)->excludes(tapsOption)->excludes(noInputFlag);
    // Excluding by name makes CLI11 look the option up at once, so `--races` must already have
    // been added to this command.
    codeOption->excludes(seedOption)->excludes(startLevelOption)->excludes("--races");
    AddCommonOptions(*simCommand, common);

    PlayOptions play;
    CLI::App* playCommand = AddPlayCommand(app, play);
    AddCommonOptions(*playCommand, common);
    playCommand->fallthrough();  // `lanerush play --windowed` as well as `lanerush --windowed play`
    PreviewOptions preview;
    CLI::App* previewCommand = AddPreviewCommand(app, preview);
    AddCommonOptions(*previewCommand, common);
    SettingsOptions settings;
    CLI::App* settingsCommand = AddSettingsCommand(app, common, settings);
    AddCommonOptions(*settingsCommand, common);
    CLI::App* validateCommand = AddValidateCommand(app, common);
    AddCommonOptions(*validateCommand, common);

    try {
        // Runs after every subcommand is registered, since it asks the app which words are command
        // names.
        std::vector<std::string> args = WithImpliedPlay(argc, argv, app);
        std::reverse(args.begin(), args.end());  // the order CLI11 takes a list in
        app.parse(args);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::string message = e.what();
        // Keeps the first line of the message; without a newline, find gives npos and substr takes
        // it whole.
        std::cerr << "lanerush: " << message.substr(0, message.find('\n')) << " (see --help)\n";
        return EXIT_USAGE;
    }

    if (trackCommand->parsed()) {
        if (!mode.empty()) track.mode = MODES.at(mode);
        return Guarded([&] { return RunTrack(common, track, std::cout); });
    }
    if (validateCommand->parsed()) return Guarded([&] { return RunValidate(common, std::cout); });
    if (simCommand->parsed()) {
        // An option pointer tests true when the option was given. With none of the input options
        // the last branch applies, so the bot plays just as it does with `--autoplay`.
        if (*tapsOption)
            sim.input = SimInput::Taps;
        else if (noInput)
            sim.input = SimInput::None;
        else if (answerPrompts)
            sim.input = SimInput::AnswerPrompts;
        else
            sim.input = SimInput::Autoplay;
        if (*seedOption) sim.seed = seed;
        if (*startLevelOption) sim.startLevel = startLevel;
        // The validator only passed or refused the text, so the day is worked out from it again
        // here.
        if (*dailyOption) sim.dailyDay = DailyTrack::DayOf(simDaily);
        // A code is untrusted input: one message and a usage exit, before anything starts.
        if (*codeOption && !(sim.replay = DecodeCodeOption(simCode))) return EXIT_USAGE;
        if (sim.input == SimInput::Taps) {
            std::optional<std::vector<int>> taps = ReadTapsOption(tapFile);
            if (!taps) return EXIT_USAGE;
            sim.tapFrames = std::move(*taps);
        }
        return Guarded([&] { return RunSim(common, sim, std::cout); });
    }
    if (previewCommand->parsed()) return Guarded([&] { return RunPreview(common, preview); });
    if (settingsCommand->parsed()) return Guarded([&] { return RunSettings(common, settings, std::cout); });
    // The excludes() above ties only the two program-level flags to each other, so a
    // `play.fullscreen` set during the parse is compared with `--windowed` by hand.
    if (play.fullscreen && common.window == WindowMode::Windowed) {
        std::cerr << "lanerush: --fullscreen excludes --windowed (see --help)\n";
        return EXIT_USAGE;
    }
    // Default means neither program-level flag was given, and `play.fullscreen` then keeps its
    // value.
    if (common.window != WindowMode::Default) play.fullscreen = common.window == WindowMode::Fullscreen;
    // Reached both for `play` and when no subcommand was parsed, which is why `parsed()` isn't
    // asked.
    return Guarded([&] { return RunPlay(common, play); });
}

}  // namespace lanerush
