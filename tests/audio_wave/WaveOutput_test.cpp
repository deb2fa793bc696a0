// What a player hears, measured: the game runs with audio on through OpenAL Soft's wave
// backend, which writes the final mix to a WAV file in real time, and the file is read back.
//
// OpenAL reads its configuration once per process, so each run is a child process (this test
// program started again with a configuration naming the output file) that plays in real time
// for a few seconds and notes when things happened; the parent measures the file around those
// moments.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <cstring>
#include <map>
#include <thread>

#include "app/Autopilot.h"
#include "app/CliSupport.h"
#include "audio/AudioManager.h"
#include "core/Tessary.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "race/GameManager.h"
#include "race/GameplayEvents.h"
#include "support/ScratchDir.h"

namespace {

constexpr int RATE = 44100;
constexpr const char* SCENARIO_ENV = "LANERUSH_WAVE_SCENARIO";
constexpr const char* RESULT_ENV = "LANERUSH_WAVE_RESULT";
constexpr const char* DATA_ENV = "LANERUSH_WAVE_DATA";
// How late a change may reach the file: a frame plus OpenAL's mixing period and a margin for a
// busy machine.
constexpr double MIX_LATENCY = 0.06;
// The backend's clock and this process's start a few milliseconds apart: the file may run that
// much ahead of the notes.
constexpr double CLOCK_SKEW = 0.02;

// ---- the child: the game in real time -----------------------------------------------------

using Clock = std::chrono::steady_clock;

struct Notes {
    std::map<std::string, double> times;
    std::map<std::string, int> counts;
    void Write(const char* path) const {
        std::ofstream out(path);
        for (const auto& [k, v] : times) out << k << ' ' << v << '\n';
        for (const auto& [k, v] : counts) out << k << ' ' << v << '\n';
    }
};

Notes* g_notes = nullptr;
Clock::time_point g_start;
double Since() { return std::chrono::duration<double>(Clock::now() - g_start).count(); }
struct Listener {
    void Countdown() {
        if (!g_notes->times.count("countdown")) g_notes->times["countdown"] = Since();
    }
    void Started() {
        if (!g_notes->times.count("started")) g_notes->times["started"] = Since();
    }
};

void RunChild(const std::string& scenario) {
    Notes notes;
    g_notes = &notes;
    Listener listener;
    lanerush::RegisterAllTypes();
    engine::EngineOptions options{LANERUSH_TEST_CONTENT_DIR, std::getenv(DATA_ENV), true};
    options.audio = true;
    engine::Engine game(options);
    g_start = Clock::now();  // the device opened with the engine: the file starts here
    ASSERT_TRUE(game.Audio().HasDevice());
    GameplayEvents::RaceCountdownEvent.Subscribe(BasicDelegate::Of<&Listener::Countdown>(&listener));
    GameplayEvents::RaceStartedEvent.Subscribe(BasicDelegate::Of<&Listener::Started>(&listener));
    game.Scenes().LoadScene("Game", engine::LoadSceneMode::Single);
    lanerush::Autopilot bot(game, {true, true});
    const bool focusTest = scenario == "all";
    const double seconds = focusTest ? 5.0 : 4.2;
    auto frameStart = Clock::now();
    for (int frame = 0; Since() < seconds; ++frame) {
        bot.BeforeFrame();
        const double at = Since();
        game.Tick();
        if (game.GetInput().GetPointerDown() && !notes.times.count("press")) {
            notes.times["press"] = at;
            auto* sfx = VNCore::Tessary::Instance().Audio()->Manager()->GetAudioSourceForChannel(VNAudio::AudioManager::CHANNEL_SFX);
            notes.counts["clicks_in_press_frame"] = sfx->OneShotsPlaying();
        }
        if (focusTest && notes.times.count("started") && !notes.times.count("focus_lost") && at > notes.times["started"] + 0.6) {
            // Noted once the call has returned: from then on the mix must fall silent.
            game.GetWorld().SendApplicationFocus(false);
            notes.times["focus_lost"] = Since();
        }
        if (focusTest && notes.times.count("focus_lost") && !notes.times.count("focus_back") && at > notes.times["focus_lost"] + 0.5) {
            notes.times["focus_back"] = Since();  // noted before: nothing may sound earlier
            game.GetWorld().SendApplicationFocus(true);
        }
        frameStart += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(frameStart);
    }
    GameManager* manager = GameManager::InstanceIfAny();
    notes.counts["racing"] = manager && manager->GameState() == STATE_PLAY;
    notes.counts["music_enabled"] = VNCore::Tessary::Instance().Audio()->MusicEnabled();
    notes.counts["sfx_enabled"] = VNCore::Tessary::Instance().Audio()->SFXEnabled();
    GameplayEvents::RaceCountdownEvent.Unsubscribe(BasicDelegate::Of<&Listener::Countdown>(&listener));
    GameplayEvents::RaceStartedEvent.Unsubscribe(BasicDelegate::Of<&Listener::Started>(&listener));
    notes.Write(std::getenv(RESULT_ENV));
}

// Not a test of its own: the parent runs it in a child process with the wave configuration.
TEST(DISABLED_WaveChild, Run) {
    const char* scenario = std::getenv(SCENARIO_ENV);
    ASSERT_NE(scenario, nullptr);
    RunChild(scenario);
}

// ---- the parent: run, then measure --------------------------------------------------------

struct Recording {
    std::vector<int16_t> samples;  // mono
    std::map<std::string, double> notes;

    double Rms(double from, double to) const {
        size_t a = std::min(samples.size(), static_cast<size_t>(std::max(0.0, from) * RATE));
        size_t b = std::min(samples.size(), static_cast<size_t>(std::max(0.0, to) * RATE));
        if (b <= a) return 0.0;
        double sum = 0.0;
        for (size_t i = a; i < b; ++i) sum += double(samples[i]) * samples[i];
        return std::sqrt(sum / double(b - a));
    }
    double Db(double from, double to) const {
        double rms = Rms(from, to);
        return rms <= 0.0 ? -200.0 : 20.0 * std::log10(rms / 32768.0);
    }
    int Peak(double from, double to) const {
        int peak = 0;
        size_t b = std::min(samples.size(), static_cast<size_t>(to * RATE));
        for (size_t i = static_cast<size_t>(std::max(0.0, from) * RATE); i < b; ++i) peak = std::max(peak, std::abs(int(samples[i])));
        return peak;
    }
    // The first moment from `from` on where the sound rises above `level`.
    double Onset(double from, int level) const {
        for (size_t i = static_cast<size_t>(from * RATE); i < samples.size(); ++i)
            if (std::abs(int(samples[i])) > level) return double(i) / RATE;
        return -1.0;
    }
    double Seconds() const { return double(samples.size()) / RATE; }
};

uint32_t U32(const std::string& s, size_t at) {
    return uint8_t(s[at]) | (uint8_t(s[at + 1]) << 8) | (uint8_t(s[at + 2]) << 16) | (uint32_t(uint8_t(s[at + 3])) << 24);
}

// The backend's file: RIFF with an (extensible) format chunk; 16-bit mono as configured.
std::vector<int16_t> ReadWave(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_GE(bytes.size(), 44u);
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0) return {};
    std::vector<int16_t> samples;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size = U32(bytes, at + 4);
        if (bytes.compare(at, 4, "fmt ") == 0) {
            EXPECT_EQ(uint8_t(bytes[at + 10]), 1) << "mono";
            EXPECT_EQ(U32(bytes, at + 12), uint32_t(RATE));
            EXPECT_EQ(uint8_t(bytes[at + 22]), 16) << "16-bit";
        } else if (bytes.compare(at, 4, "data") == 0) {
            size_t n = std::min<size_t>(size, bytes.size() - at - 8) / 2;
            samples.resize(n);
            std::memcpy(samples.data(), bytes.data() + at + 8, n * 2);
            break;
        }
        at += 8 + size + (size & 1);
    }
    return samples;
}

class WaveOutputTest : public ::testing::Test {
protected:
    void Store(const std::string& settings) {
        auto r = testsupport::RunLanerush("settings " + settings, m_scratch.Path() / "data");
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }

    Recording Run(const std::string& scenario) {
        const std::filesystem::path dir = m_scratch.Path();
        const std::string wav = (dir / "mix.wav").string(), result = (dir / "notes.txt").string(),
                          conf = (dir / "alsoft.conf").string(), data = (dir / "data").string();
        std::ofstream(conf) << "[general]\ndrivers=wave\nchannels=mono\nsample-type=int16\ndither=false\nfrequency=" << RATE
                            << "\n[wave]\nfile=" << wav << "\n";
        pid_t child = ::fork();
        if (child == 0) {
            ::setenv("ALSOFT_CONF", conf.c_str(), 1);
            ::setenv("ALSOFT_DRIVERS", "wave", 1);
            ::setenv(SCENARIO_ENV, scenario.c_str(), 1);
            ::setenv(RESULT_ENV, result.c_str(), 1);
            ::setenv(DATA_ENV, data.c_str(), 1);
            ::execl("/proc/self/exe", "wave-child", "--gtest_also_run_disabled_tests", "--gtest_filter=DISABLED_WaveChild.Run",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child run failed";
        Recording r;
        r.samples = ReadWave(wav);
        std::ifstream in(result);
        std::string key;
        double value;
        while (in >> key >> value) r.notes[key] = value;
        return r;
    }

    testsupport::ScratchDir m_scratch{"lanerush-wave"};
};

TEST_F(WaveOutputTest, MusicAndCuesAreHeardAndFocusLossSilencesThemAtOnce) {
    Recording r = Run("all");
    ASSERT_GT(r.Seconds(), 4.0);
    ASSERT_TRUE(r.notes.count("started") && r.notes.count("focus_lost") && r.notes.count("focus_back"));
    EXPECT_EQ(r.notes["racing"], 1);
    const double started = r.notes["started"], lost = r.notes["focus_lost"], back = r.notes["focus_back"];
    double menuMusic = r.Db(0.3, r.notes["press"]);
    double raceMusic = r.Db(started + 0.1, lost);
    RecordProperty("menu_music_dbfs", std::to_string(menuMusic));
    RecordProperty("race_music_dbfs", std::to_string(raceMusic));
    EXPECT_GT(menuMusic, -35.0);
    EXPECT_GT(raceMusic, -35.0);
    EXPECT_LT(r.Peak(0.0, r.Seconds()), 32767) << "the mix clips";
    // Silent from one mixing period after the focus went, loud again after it came back. The
    // music's return has been seen up to 25 ms ahead of the note in the file (the two clocks
    // drift within a run): the silence is checked up to one mixing period before it.
    EXPECT_EQ(r.Peak(lost + MIX_LATENCY, back - MIX_LATENCY), 0);
    EXPECT_GT(r.Db(back + MIX_LATENCY, back + 0.5), -35.0);
    double silentFrom = lost;
    for (size_t i = static_cast<size_t>(lost * RATE); i < static_cast<size_t>((back - MIX_LATENCY) * RATE) && i < r.samples.size(); ++i)
        if (r.samples[i] != 0) silentFrom = double(i + 1) / RATE;
    std::cout << "silent " << (silentFrom - lost) * 1000.0 << " ms after the focus loss was handled\n";
    std::cout << "levels: menu music " << menuMusic << " dBFS, race music " << raceMusic << " dBFS, after focus back "
              << r.Db(back + MIX_LATENCY, back + 0.5) << " dBFS, peak " << r.Peak(0.0, r.Seconds()) << "\n";
}

TEST_F(WaveOutputTest, WithMusicOffTheCuesStandAloneAndTheClickLandsInThePressFrame) {
    Store("--music off");
    Recording r = Run("cues");
    ASSERT_TRUE(r.notes.count("press") && r.notes.count("countdown") && r.notes.count("started"));
    EXPECT_EQ(r.notes["music_enabled"], 0);
    EXPECT_GE(r.notes["clicks_in_press_frame"], 1);
    const double press = r.notes["press"], countdown = r.notes["countdown"];
    EXPECT_EQ(r.Peak(0.0, press - CLOCK_SKEW), 0) << "music is off: nothing before the first press";
    double onset = r.Onset(0.0, 300);
    EXPECT_GE(onset, press - CLOCK_SKEW);
    EXPECT_LE(onset, press + MIX_LATENCY);
    // Three countdown beeps, each heard at its time, with quiet between them.
    for (double beep : {0.0, 0.8, 1.6}) {
        SCOPED_TRACE(beep);
        EXPECT_GT(r.Db(countdown + beep + 0.02, countdown + beep + 0.12), -30.0);
        EXPECT_LT(r.Db(countdown + beep + 0.35, countdown + beep + 0.7), -60.0);
    }
    EXPECT_GT(r.Db(r.notes["started"], r.notes["started"] + 0.3), -30.0) << "the go signal";
    std::cout << "levels: first beep " << r.Db(countdown + 0.02, countdown + 0.12) << " dBFS, go "
              << r.Db(r.notes["started"], r.notes["started"] + 0.3) << " dBFS, click onset " << (onset - press) * 1000.0
              << " ms after the press frame began\n";
}

TEST_F(WaveOutputTest, WithBothSwitchesOffTheRaceRunsInSilence) {
    Store("--music off --sound off");
    Recording r = Run("silent");
    ASSERT_GT(r.Seconds(), 3.5);
    EXPECT_EQ(r.notes["music_enabled"], 0);
    EXPECT_EQ(r.notes["sfx_enabled"], 0);
    EXPECT_EQ(r.notes["racing"], 1) << "the race still runs";
    EXPECT_EQ(r.Peak(0.0, r.Seconds()), 0);
}

TEST_F(WaveOutputTest, SimAndTrackNeverOpenADevice) {
    const std::filesystem::path wav = m_scratch.Path() / "sim.wav", conf = m_scratch.Path() / "sim.conf";
    std::ofstream(conf) << "[general]\ndrivers=wave\n[wave]\nfile=" << wav.string() << "\n";
    ::setenv("ALSOFT_CONF", conf.c_str(), 1);
    ::setenv("ALSOFT_DRIVERS", "wave", 1);
    auto sim = testsupport::RunLanerush("sim --races 1", m_scratch.Path() / "data");
    auto track = testsupport::RunLanerush("track 3", m_scratch.Path() / "data");
    ::unsetenv("ALSOFT_CONF");
    ::unsetenv("ALSOFT_DRIVERS");
    EXPECT_EQ(sim.exitCode, 0) << sim.err;
    EXPECT_EQ(track.exitCode, 0) << track.err;
    EXPECT_EQ(sim.err.find("audio"), std::string::npos) << sim.err;
    EXPECT_FALSE(std::filesystem::exists(wav));
}

}  // namespace
