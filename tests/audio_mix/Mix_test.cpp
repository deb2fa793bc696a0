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
#include "audio/AudioChannel.h"
#include "audio/AudioManager.h"
#include "audio_mix/Loudness.h"
#include "core/GameplayEvents.h"
#include "core/StoredKeys.h"
#include "core/Tessary.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "race/GameManager.h"
#include "racers/Runner.h"
#include "support/ScratchDir.h"

namespace {

constexpr int RATE = engine::AudioSystem::LOOPBACK_RATE;
constexpr int STEP_SAMPLES = RATE / 60;  // one fixed step of the game
static_assert(STEP_SAMPLES * 60 == RATE, "a step is a whole number of samples");

// The mix of a run, one step of samples per frame, and the frames at which things happened.
struct Recording {
    std::vector<float> left, right;  // full scale ±1
    std::vector<float> samples;      // the middle of the two, (left + right) / 2
    std::map<std::string, int> frames;
    std::map<std::string, int> counts;
    std::vector<std::pair<int, bool>> laneChanges;  // frame, towards the right lane
    std::vector<float> musicDuckAfterShove;         // the music group's duck gain the frame after

    static size_t At(int frame) { return static_cast<size_t>(std::max(frame, 0)) * STEP_SAMPLES; }
    static size_t AtSeconds(double seconds) { return static_cast<size_t>(std::max(seconds, 0.0) * RATE); }
    size_t Start(const std::string& what) const { return At(frames.at(what)); }

    double Db(size_t from, size_t to) const { return Db(samples, from, to); }
    static double Db(const std::vector<float>& channel, size_t from, size_t to) {
        to = std::min(to, channel.size());
        if (to <= from) return -200.0;
        double sum = 0.0;
        for (size_t i = from; i < to; ++i) sum += double(channel[i]) * channel[i];
        double rms = std::sqrt(sum / double(to - from));
        return rms <= 0.0 ? -200.0 : 20.0 * std::log10(rms);
    }
    // The level of both channels together, as loud as the mix sounds however it is panned.
    double Power(size_t from, size_t to) const {
        to = std::min(to, left.size());
        if (to <= from) return -200.0;
        double sum = 0.0;
        for (size_t i = from; i < to; ++i) sum += (double(left[i]) * left[i] + double(right[i]) * right[i]) / 2.0;
        return sum <= 0.0 ? -200.0 : 10.0 * std::log10(sum / double(to - from));
    }
    // The highest sample of either channel.
    float Peak(size_t from, size_t to) const {
        float peak = 0.0f;
        for (size_t i = from; i < std::min(to, left.size()); ++i)
            peak = std::max({peak, std::abs(left[i]), std::abs(right[i])});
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
    void PhotoFinish() { Note("photo_finish"); }
    void LevelComplete() { Note("level_complete"); }
    void GameOver() { Note("game_over"); }
};

template <auto Handler>
void Listen(GameEvent& event, Listener& listener, bool on) {
    if (on)
        event.Subscribe(BasicDelegate::Of<Handler>(&listener));
    else
        event.Unsubscribe(BasicDelegate::Of<Handler>(&listener));
}

void ListenToRace(Listener& listener, bool on) {
    Listen<&Listener::Countdown>(GameplayEvents::RaceCountdownEvent, listener, on);
    Listen<&Listener::Started>(GameplayEvents::RaceStartedEvent, listener, on);
    Listen<&Listener::PhotoFinish>(GameplayEvents::PhotoFinishEvent, listener, on);
    Listen<&Listener::LevelComplete>(GameplayEvents::LevelComplete, listener, on);
    Listen<&Listener::GameOver>(GameplayEvents::GameOver, listener, on);
}

engine::AudioMixerGroup* MusicGroup() {
    VNAudio::AudioManager* manager = VNCore::Tessary::Instance().Audio()->Manager();
    return manager->GetChannel(VNAudio::AudioManager::CHANNEL_MUSIC)->GetAudioMixerGroup();
}

// What the player's runner did in the frame just stepped.
struct RunnerWatch {
    bool wasChanging = false;
    int thrownSeen = 0;
    void Look(int frame, Recording& r) {
        const GameManager* game = GameManager::InstanceIfAny();
        const Runner* player = game ? game->PlayerRunner.Get() : nullptr;
        if (!player) return;
        const bool changing = player->IsChangingLanes();
        if (changing && !wasChanging) r.laneChanges.emplace_back(frame, player->InRightLane());
        wasChanging = changing;
        int thrown = 0;
        for (const auto& opponent : game->AIRacers()) thrown += opponent && opponent->IsThrown();
        if (thrown > thrownSeen)
            r.musicDuckAfterShove.push_back(MusicGroup()->Duck());
        else if (!r.musicDuckAfterShove.empty() && MusicGroup()->Duck() == 1.0f)
            r.counts["music_back_after_shove"] = 1;
        thrownSeen = thrown;
    }
};

class MixTest : public ::testing::Test {
protected:
    void Store(const std::string& settings) {
        auto r = testsupport::RunLanerush("settings " + settings, m_data);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }

    // Boots the game on a loopback device and plays `frames` frames with the bot pressing the
    // buttons and racing (or, without `steer`, letting the runner run straight).
    // `beforeFrame(frame, recording)` may act on the game before each step.
    Recording Run(int frames, const std::function<void(engine::Engine&, int, Recording&)>& beforeFrame = {},
                  bool steer = true) {
        Recording r;
        lanerush::RegisterAllTypes();
        engine::EngineOptions options{LANERUSH_TEST_CONTENT_DIR, m_data, true};
        options.audio = engine::AudioOutput::Loopback;
        engine::Engine game(options);
        EXPECT_TRUE(game.GetAudio().HasDevice()) << "OpenAL Soft offers a loopback device";
        if (!game.GetAudio().HasDevice()) return r;
        int frame = 0;
        Listener listener{&r.frames, &frame};
        ListenToRace(listener, true);
        game.GetScenes().LoadScene("Game", engine::LoadSceneMode::Single);
        lanerush::Autopilot bot(game, {true, steer});
        RunnerWatch watch;
        std::vector<float> step(size_t(STEP_SAMPLES) * engine::AudioSystem::LOOPBACK_CHANNELS);
        r.samples.resize(Recording::At(frames));
        r.left.resize(r.samples.size());
        r.right.resize(r.samples.size());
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
            watch.Look(frame, r);
            EXPECT_TRUE(game.GetAudio().RenderLoopback(step.data(), STEP_SAMPLES));
            for (size_t i = 0, at = Recording::At(frame); i < size_t(STEP_SAMPLES); ++i, ++at) {
                r.left[at] = step[2 * i];
                r.right[at] = step[2 * i + 1];
                r.samples[at] = (step[2 * i] + step[2 * i + 1]) / 2.0f;
            }
        }
        GameManager* manager = GameManager::InstanceIfAny();
        r.counts["racing"] = manager && manager->GameState() == STATE_PLAY;
        r.counts["music_enabled"] = VNCore::Tessary::Instance().Audio()->MusicEnabled();
        r.counts["sfx_enabled"] = VNCore::Tessary::Instance().Audio()->SFXEnabled();
        ListenToRace(listener, false);
        return r;
    }

    testsupport::ScratchDir m_scratch{"lanerush-mix"};
    // A run keeps its progress here; a test that compares runs of the same level gives each
    // its own.
    std::filesystem::path m_data = m_scratch.Path() / "data";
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

TEST(LoudnessMeter, ReadsASineAsTheStandardDoesAndGatesSilenceOut) {
    // A 997-Hz sine of amplitude A in both channels reads 20·log10(A) LUFS; adding as long again
    // of silence changes nothing (gated out), while a quieter stretch within 10 LU counts.
    constexpr double rate = 44100.0;
    auto sine = [&](double amplitude, double seconds) {
        std::vector<float> s(size_t(seconds * rate));
        for (size_t i = 0; i < s.size(); ++i) s[i] = float(amplitude * std::sin(2.0 * M_PI * 997.0 * double(i) / rate));
        return s;
    };
    const std::vector<float> loud = sine(0.1, 4.0);
    EXPECT_NEAR(testsupport::IntegratedLoudness(loud, loud, rate), -20.0, 0.2);
    std::vector<float> withSilence = loud;
    withSilence.resize(loud.size() * 2, 0.0f);
    // (the blocks that straddle the edge are partly loud, and count)
    EXPECT_NEAR(testsupport::IntegratedLoudness(withSilence, withSilence, rate), -20.0, 0.5);
    std::vector<float> withQuiet = loud;
    const std::vector<float> quiet = sine(0.05, 4.0);
    withQuiet.insert(withQuiet.end(), quiet.begin(), quiet.end());
    const double mixed = testsupport::IntegratedLoudness(withQuiet, withQuiet, rate);
    EXPECT_LT(mixed, -21.0);
    EXPECT_GT(mixed, -26.0);
    const std::vector<float> silence(loud.size(), 0.0f);
    EXPECT_EQ(testsupport::IntegratedLoudness(silence, silence, rate), -200.0);
}

// Seconds of a level-1 race, its photo finish and the level-complete screen, at the rate the
// game steps.
constexpr int RACE_FRAMES = 60 * 45;

TEST_F(MixTest, ARaceIsLoudEnoughForAPhoneWithoutClippingAndTheMusicMakesRoomForAShove) {
    Recording r = Run(RACE_FRAMES);
    ASSERT_TRUE(r.frames.count("started") && r.frames.count("level_complete")) << "the bot finishes level 1";
    const double lufs = testsupport::IntegratedLoudness(r.left, r.right, RATE);
    const float peak = r.Peak(0, r.left.size());
    std::cout << "whole session: " << lufs << " LUFS integrated, peak " << 20.0 * std::log10(peak) << " dBFS\n";
    EXPECT_GT(lufs, -18.0);
    EXPECT_LT(lufs, -14.0);
    EXPECT_LE(peak, std::pow(10.0f, -1.0f / 20.0f)) << "peaks stay 1 dB under full scale";
    ASSERT_FALSE(r.musicDuckAfterShove.empty()) << "the bot shoves on level 1";
    for (float duck : r.musicDuckAfterShove) EXPECT_LT(duck, 0.8f) << "the music ducks under a shove";
    EXPECT_EQ(r.counts["music_back_after_shove"], 1) << "and comes back";
}

TEST_F(MixTest, CuesStandOverTheMusicAndALaneChangeIsHeardOnItsSide) {
    // The same race twice, the bot playing it the same way: once with the cues alone, once
    // with the music alone, so each is measured without the other.
    m_data = m_scratch.Path() / "cues";
    Store("--music off");
    const Recording cues = Run(RACE_FRAMES);
    m_data = m_scratch.Path() / "music";
    Store("--sound off");
    const Recording music = Run(RACE_FRAMES);
    ASSERT_GE(cues.laneChanges.size(), 2u);
    ASSERT_EQ(cues.laneChanges, music.laneChanges) << "the two runs raced alike";
    const size_t cue = Recording::AtSeconds(0.2);
    for (auto [frame, right] : cues.laneChanges) {
        SCOPED_TRACE(frame);
        const size_t at = Recording::At(frame);
        const double whoosh = cues.Power(at, at + cue), bed = music.Power(at, at + cue);
        const double side = Recording::Db(cues.right, at, at + cue) - Recording::Db(cues.left, at, at + cue);
        std::cout << "lane change at frame " << frame << ": " << whoosh << " dBFS over music at " << bed
                  << " dBFS, right − left " << side << " dB\n";
        EXPECT_GT(whoosh, bed + 3.0);
        EXPECT_GT(right ? side : -side, 3.0) << "heard on the side it goes to";
    }
}

TEST_F(MixTest, ACrashIsLouderThanAnyJingle) {
    m_data = m_scratch.Path() / "finish";
    Store("--music off");
    const Recording finish = Run(RACE_FRAMES);
    ASSERT_TRUE(finish.frames.count("photo_finish") && finish.frames.count("level_complete"));
    m_data = m_scratch.Path() / "crash";
    Store("--music off");
    // The tutorial is behind this player, so nothing holds the race, and it never steers.
    const Recording crash = Run(
        60 * 20,
        [](engine::Engine&, int frame, Recording&) {
            if (frame != 1) return;
            for (const char* lesson : {StoredKeys::CHANGED_LANES, StoredKeys::AVOIDED_OBSTACLES, StoredKeys::BUMPED_AI})
                VNCore::Varnel::SetBool(lesson, true);
        },
        false);
    ASSERT_TRUE(crash.frames.count("game_over")) << "a runner that never steers hits the first barrel";
    // Each over its first half second, but the swell, which rises over its whole length.
    auto level = [&](const Recording& r, const char* what, double seconds) {
        return r.Power(r.Start(what), r.Start(what) + Recording::AtSeconds(seconds));
    };
    const double crashDb = level(crash, "game_over", 0.5);
    const double swell = level(finish, "photo_finish", 1.6), fanfare = level(finish, "level_complete", 0.5);
    std::cout << "crash " << crashDb << " dBFS, photo-finish swell " << swell << " dBFS, fanfare " << fanfare
              << " dBFS\n";
    EXPECT_GT(crashDb, swell + 2.0);
    EXPECT_GT(crashDb, fanfare + 2.0);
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
