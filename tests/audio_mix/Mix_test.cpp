// What a player hears, measured on the samples themselves: the game runs with its sound mixed
// by OpenAL Soft's loopback device, and after every fixed step exactly one step of samples is
// rendered. So "the click starts in the press frame" and "silent from the frame of the focus
// loss" are questions about sample positions, whatever the machine is doing meanwhile.
//
// One more test opens a real device (OpenAL Soft's wave-file backend, in a child process, as
// OpenAL reads its configuration once per process) and only asks that sound came out of it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <thread>

#include "app/Autopilot.h"
#include "app/Boot.h"
#include "app/CliSupport.h"
#include "audio/AudioManager.h"
#include "core/GameplayEvents.h"
#include "core/Tessary.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "race/GameManager.h"
#include "support/ScratchDir.h"

namespace {

constexpr int RATE = engine::AudioSystem::LOOPBACK_RATE;
constexpr int STEP_SAMPLES = RATE / 60;  // one fixed step of the game
static_assert(STEP_SAMPLES * 60 == RATE, "a step is a whole number of samples");

// The mix of a run, one step of samples per frame, and the frames at which things happened.
struct Recording {
    std::vector<float> samples;  // full scale ±1
    std::map<std::string, int> frames;
    std::map<std::string, int> counts;

    static size_t At(int frame) { return static_cast<size_t>(std::max(frame, 0)) * STEP_SAMPLES; }
    static size_t AtSeconds(double seconds) { return static_cast<size_t>(std::max(seconds, 0.0) * RATE); }
    size_t Start(const std::string& what) const { return At(frames.at(what)); }

    double Db(size_t from, size_t to) const {
        to = std::min(to, samples.size());
        if (to <= from) return -200.0;
        double sum = 0.0;
        for (size_t i = from; i < to; ++i) sum += double(samples[i]) * samples[i];
        double rms = std::sqrt(sum / double(to - from));
        return rms <= 0.0 ? -200.0 : 20.0 * std::log10(rms);
    }
    float Peak(size_t from, size_t to) const {
        float peak = 0.0f;
        for (size_t i = from; i < std::min(to, samples.size()); ++i) peak = std::max(peak, std::abs(samples[i]));
        return peak;
    }
    // The first sample from `from` on that rises above `level` (the end when none does).
    size_t Onset(size_t from, float level) const {
        for (size_t i = from; i < samples.size(); ++i)
            if (std::abs(samples[i]) > level) return i;
        return samples.size();
    }
};

struct Listener {
    std::map<std::string, int>* frames = nullptr;
    const int* frame = nullptr;  // the frame being stepped
    void Note(const char* what) { frames->try_emplace(what, *frame); }
    void Countdown() { Note("countdown"); }
    void Started() { Note("started"); }
};

class MixTest : public ::testing::Test {
protected:
    void Store(const std::string& settings) {
        auto r = testsupport::RunLanerush("settings " + settings, m_scratch.Path() / "data");
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }

    // Boots the game on a loopback device and plays `frames` frames with the bot pressing the
    // buttons and racing. `beforeFrame(frame, recording)` may act on the game before each step.
    Recording Run(int frames, const std::function<void(engine::Engine&, int, Recording&)>& beforeFrame = {}) {
        Recording r;
        lanerush::RegisterAllTypes();
        engine::EngineOptions options{LANERUSH_TEST_CONTENT_DIR, m_scratch.Path() / "data", true};
        options.audio = engine::AudioOutput::Loopback;
        engine::Engine game(options);
        EXPECT_TRUE(game.GetAudio().HasDevice()) << "OpenAL Soft offers a loopback device";
        if (!game.GetAudio().HasDevice()) return r;
        int frame = 0;
        Listener listener{&r.frames, &frame};
        GameplayEvents::RaceCountdownEvent.Subscribe(BasicDelegate::Of<&Listener::Countdown>(&listener));
        GameplayEvents::RaceStartedEvent.Subscribe(BasicDelegate::Of<&Listener::Started>(&listener));
        game.GetScenes().LoadScene("Game", engine::LoadSceneMode::Single);
        lanerush::Autopilot bot(game, {true, true});
        r.samples.resize(Recording::At(frames));
        for (; frame < frames; ++frame) {
            if (beforeFrame) beforeFrame(game, frame, r);
            bot.BeforeFrame();
            game.Tick();
            if (game.GetInput().GetPointerDown() && !r.frames.count("press")) {
                r.frames["press"] = frame;
                auto* sfx = VNCore::Tessary::Instance().Audio()->Manager()->GetAudioSourceForChannel(
                    VNAudio::AudioManager::CHANNEL_SFX);
                r.counts["clicks_in_press_frame"] = sfx->OneShotsPlaying();
            }
            EXPECT_TRUE(game.GetAudio().RenderLoopback(r.samples.data() + Recording::At(frame), STEP_SAMPLES));
        }
        GameManager* manager = GameManager::InstanceIfAny();
        r.counts["racing"] = manager && manager->GameState() == STATE_PLAY;
        r.counts["music_enabled"] = VNCore::Tessary::Instance().Audio()->MusicEnabled();
        r.counts["sfx_enabled"] = VNCore::Tessary::Instance().Audio()->SFXEnabled();
        GameplayEvents::RaceCountdownEvent.Unsubscribe(BasicDelegate::Of<&Listener::Countdown>(&listener));
        GameplayEvents::RaceStartedEvent.Unsubscribe(BasicDelegate::Of<&Listener::Started>(&listener));
        return r;
    }

    testsupport::ScratchDir m_scratch{"lanerush-mix"};
};

TEST_F(MixTest, MusicAndCuesAreHeardAndFocusLossSilencesThemInItsFrame) {
    // The focus goes 36 frames into the race and comes back 30 frames later, as a window's
    // focus events do: before the frame's step, with the frame's input.
    Recording r = Run(300, [](engine::Engine& game, int frame, Recording& rec) {
        if (rec.frames.count("started") && !rec.frames.count("focus_lost") && frame >= rec.frames["started"] + 36) {
            rec.frames["focus_lost"] = frame;
            game.GetWorld().SendApplicationFocus(false);
        } else if (rec.frames.count("focus_lost") && !rec.frames.count("focus_back") &&
                   frame >= rec.frames["focus_lost"] + 30) {
            rec.frames["focus_back"] = frame;
            game.GetWorld().SendApplicationFocus(true);
        }
    });
    ASSERT_TRUE(r.frames.count("press") && r.frames.count("started") && r.frames.count("focus_back"));
    EXPECT_EQ(r.counts["racing"], 1);
    const size_t lost = r.Start("focus_lost"), back = r.Start("focus_back");
    const double menuMusic = r.Db(0, r.Start("press"));
    const double raceMusic = r.Db(r.Start("started") + Recording::AtSeconds(0.1), lost);
    const double afterBack = r.Db(back + STEP_SAMPLES, back + Recording::AtSeconds(0.5));
    EXPECT_GT(menuMusic, -35.0);
    EXPECT_GT(raceMusic, -35.0);
    EXPECT_LT(r.Peak(0, r.samples.size()), 1.0f) << "the mix clips";
    // Sound fades out over the frame of the focus loss (OpenAL ramps a gain change over the
    // samples it mixes, to spare a click) and is silent from the next frame until the focus
    // comes back; then it is heard in the frame of the return.
    EXPECT_GT(r.Peak(lost - STEP_SAMPLES, lost), 0.0f) << "the race was heard up to the focus loss";
    EXPECT_EQ(r.Peak(lost + STEP_SAMPLES, back), 0.0f) << "silent from the frame after the focus loss";
    EXPECT_GT(r.Peak(back, back + STEP_SAMPLES), 0.0f) << "heard again in the frame the focus came back";
    EXPECT_GT(afterBack, -35.0);
    size_t silentFrom = lost;
    for (size_t i = lost; i < back; ++i)
        if (r.samples[i] != 0) silentFrom = i + 1;
    std::cout << "silent " << silentFrom - lost << " samples after the focus loss; levels: menu music " << menuMusic
              << " dBFS, race music " << raceMusic << " dBFS, after focus back " << afterBack << " dBFS, peak "
              << r.Peak(0, r.samples.size()) << "\n";
}

TEST_F(MixTest, WithMusicOffTheCuesStandAloneAndTheClickStartsInThePressFrame) {
    Store("--music off");
    Recording r = Run(252);
    ASSERT_TRUE(r.frames.count("press") && r.frames.count("countdown") && r.frames.count("started"));
    EXPECT_EQ(r.counts["music_enabled"], 0);
    EXPECT_GE(r.counts["clicks_in_press_frame"], 1);
    const size_t press = r.Start("press"), countdown = r.Start("countdown"), started = r.Start("started");
    EXPECT_EQ(r.Peak(0, press), 0.0f) << "music is off: nothing before the first press";
    const size_t onset = r.Onset(0, 0.01f);
    EXPECT_GE(onset, press);
    EXPECT_LT(onset, press + STEP_SAMPLES) << "the click is heard in the frame of the press";
    // Three countdown beeps, 0.8 s apart, each heard at its time with quiet between them.
    for (double beep : {0.0, 0.8, 1.6}) {
        SCOPED_TRACE(beep);
        const size_t at = countdown + Recording::AtSeconds(beep);
        EXPECT_GT(r.Peak(at, at + STEP_SAMPLES), 0.01f) << "the beep starts in its frame";
        EXPECT_GT(r.Db(at, at + Recording::AtSeconds(0.1)), -30.0);
        EXPECT_LT(r.Db(at + Recording::AtSeconds(0.35), at + Recording::AtSeconds(0.7)), -60.0);
    }
    EXPECT_GT(r.Db(started, started + Recording::AtSeconds(0.3)), -30.0) << "the go signal";
    std::cout << "levels: first beep " << r.Db(countdown, countdown + Recording::AtSeconds(0.1)) << " dBFS, go "
              << r.Db(started, started + Recording::AtSeconds(0.3)) << " dBFS, click onset " << onset - press
              << " samples into the press frame\n";
}

TEST_F(MixTest, WithBothSwitchesOffTheRaceRunsInSilence) {
    Store("--music off --sound off");
    Recording r = Run(240);
    ASSERT_EQ(r.samples.size(), Recording::At(240));
    EXPECT_EQ(r.counts["music_enabled"], 0);
    EXPECT_EQ(r.counts["sfx_enabled"], 0);
    EXPECT_EQ(r.counts["racing"], 1) << "the race still runs";
    EXPECT_EQ(r.Peak(0, r.samples.size()), 0.0f);
}

// ---- a real device ------------------------------------------------------------------------

constexpr const char* WAVE_FILE_ENV = "LANERUSH_WAVE_FILE";
constexpr const char* DATA_ENV = "LANERUSH_WAVE_DATA";

// The samples of a wave file OpenAL Soft is writing or has written: whatever follows the data
// chunk's header (its size is filled in only when the device closes).
std::vector<int16_t> WaveSamples(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    size_t data = bytes.find("data");
    if (bytes.compare(0, 4, "RIFF") != 0 || data == std::string::npos || data + 8 > bytes.size()) return {};
    std::vector<int16_t> samples((bytes.size() - data - 8) / 2);
    std::memcpy(samples.data(), bytes.data() + data + 8, samples.size() * 2);
    return samples;
}

bool HasSound(const std::vector<int16_t>& samples) {
    return std::any_of(samples.begin(), samples.end(), [](int16_t s) { return s != 0; });
}

// Not a test of its own: the device test runs it in a child process configured for the wave
// backend. The game plays its start screen's music until the file holds sound.
TEST(DISABLED_DeviceChild, PlayUntilHeard) {
    const char* wave = std::getenv(WAVE_FILE_ENV);
    ASSERT_NE(wave, nullptr);
    lanerush::RegisterAllTypes();
    engine::EngineOptions options{LANERUSH_TEST_CONTENT_DIR, std::getenv(DATA_ENV), true};
    options.audio = engine::AudioOutput::Device;
    engine::Engine game(options);
    ASSERT_TRUE(game.GetAudio().HasDevice());
    game.GetScenes().LoadScene("Game", engine::LoadSceneMode::Single);
    game.TickFrames(10);
    // A generous ceiling: the backend writes in real time, however slowly this machine runs.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!HasSound(WaveSamples(wave)) && std::chrono::steady_clock::now() < giveUp) {
        game.Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TEST(OutputDevice, TheGamesSoundReachesTheSystemsDevice) {
    testsupport::ScratchDir scratch{"lanerush-device"};
    const std::string wav = (scratch / "mix.wav").string(), conf = (scratch / "alsoft.conf").string();
    std::ofstream(conf) << "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\n[wave]\nfile=" << wav << "\n";
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("ALSOFT_CONF", conf.c_str(), 1);
        ::setenv("ALSOFT_DRIVERS", "wave", 1);
        ::setenv(WAVE_FILE_ENV, wav.c_str(), 1);
        ::setenv(DATA_ENV, (scratch / "data").c_str(), 1);
        ::execl("/proc/self/exe", "device-child", "--gtest_also_run_disabled_tests",
                "--gtest_filter=DISABLED_DeviceChild.PlayUntilHeard", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child run failed";
    EXPECT_TRUE(HasSound(WaveSamples(wav))) << "no sound came out of the device";
}

TEST(OutputDevice, SimAndTrackNeverOpenOne) {
    testsupport::ScratchDir scratch{"lanerush-device"};
    const std::filesystem::path wav = scratch / "sim.wav", conf = scratch / "sim.conf";
    std::ofstream(conf) << "[general]\ndrivers=wave\n[wave]\nfile=" << wav.string() << "\n";
    ::setenv("ALSOFT_CONF", conf.c_str(), 1);
    ::setenv("ALSOFT_DRIVERS", "wave", 1);
    auto sim = testsupport::RunLanerush("sim --races 1", scratch / "data");
    auto track = testsupport::RunLanerush("track 3", scratch / "data");
    ::unsetenv("ALSOFT_CONF");
    ::unsetenv("ALSOFT_DRIVERS");
    EXPECT_EQ(sim.exitCode, 0) << sim.err;
    EXPECT_EQ(track.exitCode, 0) << track.err;
    EXPECT_EQ(sim.err.find("audio"), std::string::npos) << sim.err;
    EXPECT_FALSE(std::filesystem::exists(wav));
}

}  // namespace
