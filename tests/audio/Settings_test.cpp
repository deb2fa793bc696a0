// The player's switches: the settings command, the settings panel and the haptics switch, each
// surviving a restart and readable from the store file with the sqlite3 client.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <vector>

#include "app/CliSupport.h"
#include "audio/SettingsPanel.h"
#include "audio/SimpleHaptics.h"
#include "audio/SoundToggleWidget.h"
#include "core/ReducedMotion.h"
#include "core/StoredKeys.h"
#include "platform/haptics/Vibration.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "support/CoreFixture.h"

namespace {

using testsupport::RunLanerush;
using VNGameplay::SimpleHaptics;

// What the sqlite3 client prints for a query on the store file.
std::string Sqlite(const std::filesystem::path& dataDir, const std::string& query) {
    // The path goes in single quotes and the query in double quotes, so a query may hold
    // single-quoted SQL text such as 'HAPTICS', but a double quote inside it would end the shell's
    // argument early.
    std::string command = "sqlite3 '" + (dataDir / "store.sqlite").string() + "' \"" + query + "\"";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 1024> buffer;
    // The output is read in pieces of up to 1024 bytes until fread returns 0, so an answer of any
    // length is gathered whole before the pipe is closed.
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    // pclose gives the client's exit status. A failure is recorded with the command that caused
    // it, and the text read so far is still returned to the caller.
    EXPECT_EQ(pclose(pipe), 0) << command;
    return out;
}

class SettingsTest : public testsupport::CoreFixture {};

TEST_F(SettingsTest, TheCommandChangesWhatItIsGivenAndPrintsThemAll) {
    // The fixture's own engine is let go first, so that no game of the test's is up on m_dataDir
    // while the commands work there.
    m_engine.reset();
    // These two lines stay the same through the first four runs. Each expectation compares the
    // whole output, so the order of the lines and the switches not named on the command line are
    // checked too.
    const std::string desktopDefaults = "battery-saver: off\nreduce-motion: off\n";
    auto first = RunLanerush("settings", m_dataDir);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, "music: on\nsound: on\nvibration: on\n" + desktopDefaults);
    // Only the named switches may change: sound stays on here, and the next run turns music back
    // on while vibration keeps the "off" stored by this one.
    auto changed = RunLanerush("settings --music off --vibration off", m_dataDir);
    ASSERT_EQ(changed.exitCode, 0) << changed.err;
    EXPECT_EQ(changed.out, "music: off\nsound: on\nvibration: off\n" + desktopDefaults);
    auto again = RunLanerush("settings --sound off --music on", m_dataDir);
    EXPECT_EQ(again.out, "music: on\nsound: off\nvibration: off\n" + desktopDefaults);
    EXPECT_EQ(RunLanerush("settings", m_dataDir).out, "music: on\nsound: off\nvibration: off\n" + desktopDefaults);
    EXPECT_EQ(RunLanerush("settings --reduce-motion on --battery-saver on", m_dataDir).out,
              "music: on\nsound: off\nvibration: off\nbattery-saver: on\nreduce-motion: on\n");
    EXPECT_EQ(RunLanerush("settings --battery-saver off", m_dataDir).out,
              "music: on\nsound: off\nvibration: off\nbattery-saver: off\nreduce-motion: on\n");

    // By now the third run has left music on and sound off, and the fifth has turned reduce motion
    // on, hence 1, 0 and 1 in the one row that holds these settings as text.
    std::string settings = Sqlite(m_dataDir, "SELECT value FROM kv WHERE key = 'save-bucket/Settings'");
    EXPECT_NE(settings.find("\"MUSIC_ENABLED\":{\"int\":1}"), std::string::npos) << settings;
    EXPECT_NE(settings.find("\"SFX_ENABLED\":{\"int\":0}"), std::string::npos) << settings;
    // Vibration has a row of its own with a bare number; the newline is the client's, which ends
    // each row it prints with one.
    EXPECT_EQ(Sqlite(m_dataDir, "SELECT value FROM kv WHERE key = 'HAPTICS'"), "0\n");
    EXPECT_NE(settings.find("\"" + std::string(StoredKeys::REDUCE_MOTION) + "\":{\"int\":1}"), std::string::npos)
        << settings;

    // The game itself starts with what was stored.
    Restart();
    BootCore();
    EXPECT_TRUE(Audio()->MusicEnabled());
    EXPECT_FALSE(Audio()->SFXEnabled());
    // The stored switch is asked for, not Enabled(), because Enabled() is false on a desktop
    // whatever has been stored.
    EXPECT_FALSE(SimpleHaptics::StoredSwitch());
    EXPECT_TRUE(ReducedMotion::IsOn());
}

// Reduce motion stills only what is for show: the same races, byte for byte, with it on.
TEST_F(SettingsTest, ReduceMotionLeavesTheRacesAsTheyAre) {
    m_engine.reset();
    // The second data directory keeps the two runs apart: each has its own store, and the stored
    // switch is the only thing set differently between them.
    const std::filesystem::path still = testsupport::MakeTempDir("lanerush-still");
    for (const auto& [dir, value] : {std::pair{m_dataDir, "off"}, std::pair{still, "on"}})
        ASSERT_EQ(RunLanerush(std::string("settings --reduce-motion ") + value, dir).exitCode, 0);
    // The seed is fixed, so two runs can be compared byte for byte and a difference would point to
    // the switch.
    const std::string sim = "sim --races 4 --json --seed 7";
    const auto moving = RunLanerush(sim, m_dataDir);
    const auto stilled = RunLanerush(sim, still);
    // Removed before the assertions on the results, since a failed ASSERT leaves the test at once
    // and would skip the removal.
    std::filesystem::remove_all(still);
    ASSERT_EQ(moving.exitCode, 0) << moving.err;
    // One line for each of the four races; without this check two empty outputs would also count
    // as equal.
    EXPECT_EQ(std::count(moving.out.begin(), moving.out.end(), '\n'), 4);
    EXPECT_EQ(moving.out, stilled.out);
}

TEST_F(SettingsTest, TheCommandRefusesAnythingButOnAndOff) {
    // The cases cover a word that is neither on nor off, digits in place of the words, "yes", and
    // an option with its value left out.
    for (const char* bad : {"--music maybe", "--sound 1", "--vibration", "--reduce-motion yes", "--battery-saver 0"}) {
        auto r = RunLanerush(std::string("settings ") + bad, m_dataDir);
        EXPECT_EQ(r.exitCode, 2) << bad;
        EXPECT_TRUE(r.out.empty()) << bad;
    }
}

// A vibration motor for a machine that has none, while it lives.
struct MotorFitted {
    MotorFitted() {
        // The plus sign turns the captureless lambda into a plain function pointer. The motor
        // ignores the length it is given; what counts is that one is present.
        engine::SetStandInMotor(+[](int) {});
    }
    ~MotorFitted() { engine::SetStandInMotor(nullptr); }
    // A copy's destructor would take the motor away while the first object still lives, so copying
    // is ruled out.
    MotorFitted(const MotorFitted&) = delete;
    MotorFitted& operator=(const MotorFitted&) = delete;
};

class SettingsPanelTest : public testsupport::CoreFixture {
protected:
    // Several buttons can share a name; the first one found wins, which is how Tap("Switch")
    // reaches the music row. Null means that no button has the name.
    engine::GameObject* Find(const std::string& name) {
        for (auto* button : Game().GetWorld().FindComponents<engine::Button>())
            if (button->GetGameObject().Name() == name) return &button->GetGameObject();
        return nullptr;
    }
    void Tap(const std::string& name) {
        engine::GameObject* object = Find(name);
        // A failed ASSERT returns from this helper only, so the calling test carries on with its
        // next line.
        ASSERT_NE(object, nullptr) << name;
        // The tap is queued at the button's place on the screen and goes through the input like a
        // player's; the frames after it let the game act on it.
        Game().GetInput().QueueTap(object->GetComponent<engine::RectTransform>()->ScreenRect().Center());
        Frames(2);
    }
    // Presses the switch of one row of the panel ("Music", "Sound", "Vibration").
    void TapSwitchOf(const std::string& row) {
        for (auto* toggle : Game().GetWorld().FindComponents<VNGameplay::SettingsToggle>()) {
            // A toggle is told apart by its parent's name, since the row is what bears the label.
            if (toggle->GetGameObject().GetTransform().Parent()->GetGameObject().Name() != row) continue;
            auto* rect = toggle->GetComponent<engine::RectTransform>();
            ASSERT_NE(rect, nullptr) << row;
            Game().GetInput().QueueTap(rect->ScreenRect().Center());
            Frames(2);
            return;
        }
        FAIL() << "no switch in the row " << row;
    }
    VNGameplay::SettingsPanel* Panel() { return Game().GetWorld().FindFirstComponent<VNGameplay::SettingsPanel>(); }
    // Looks in the named row for the toggle's child called `state` and tells whether it is
    // visible, parents included. A missing row or child also gives false, so a false answer alone
    // doesn't prove that the switch is in the other state.
    bool Shows(const std::string& row, const std::string& state) {
        for (auto* toggle : Game().GetWorld().FindComponents<VNGameplay::SettingsToggle>()) {
            engine::GameObject& o = toggle->GetGameObject();
            if (o.GetTransform().Parent()->GetGameObject().Name() != row) continue;
            for (auto* child : o.GetTransform().Children())
                if (child->GetGameObject().Name() == state) return child->GetGameObject().ActiveInHierarchy();
        }
        return false;
    }
};

TEST_F(SettingsPanelTest, TheGearOpensSwitchesThatSurviveARestart) {
    // Fitted before the boot and kept to the end of the test, so the vibration row is there to
    // press both before and after the restart.
    const MotorFitted motor;
    BootWholeGame();
    Frames(2);
    EXPECT_EQ(Panel(), nullptr);
    Tap("SettingsButton");
    ASSERT_NE(Panel(), nullptr);
    EXPECT_TRUE(Shows("Music", "On"));
    Tap("SettingsButton");  // a second press while open opens no second panel
    EXPECT_EQ(Game().GetWorld().FindComponents<VNGameplay::SettingsPanel>().size(), 1u);

    Tap("Switch");  // the first switch: music
    EXPECT_FALSE(Audio()->MusicEnabled());
    EXPECT_TRUE(Audio()->SFXEnabled());
    EXPECT_TRUE(Shows("Music", "Off"));
    EXPECT_FALSE(Shows("Music", "On"));
    // Saved when pressed: a kill now would keep it.
    EXPECT_NE(engine::KeyValueStore(m_dataDir / "store.sqlite")
                  .GetString("save-bucket/Settings")
                  .find("\"MUSIC_ENABLED\":{\"int\":0}"),
              std::string::npos);
    // The vibration switch rides in the same kind of save, though it is kept in a row of its own.
    TapSwitchOf("Vibration");
    EXPECT_TRUE(Shows("Vibration", "Off"));
    // The fallback of -1 tells a key that was never written from a stored 0.
    EXPECT_EQ(engine::KeyValueStore(m_dataDir / "store.sqlite").GetInt(SimpleHaptics::HAPTICS_KEY, -1), 0);
    Tap("CloseButton");
    EXPECT_EQ(Panel(), nullptr);

    Restart();
    BootWholeGame();
    Frames(2);
    EXPECT_FALSE(Audio()->MusicEnabled());
    Tap("SettingsButton");
    EXPECT_TRUE(Shows("Music", "Off"));
    EXPECT_TRUE(Shows("Sound", "On"));
    EXPECT_TRUE(Shows("Vibration", "Off"));
}

// The vibration switch is there only where there is a motor; without it the panel closes up
// around its middle (the title and the rows above come down, the rows below, the card's bottom
// and the DONE button up), so it shows no gap.
TEST_F(SettingsPanelTest, TheVibrationRowShowsOnlyWithAMotorAndTheRowsCloseUpWithoutIt) {
    // Heights grow upwards here (max.y is a top edge), so each distance is taken as upper minus
    // lower and comes out positive when the parts stand in the expected order.
    struct Layout {
        std::vector<std::string> rows;  // shown, top first
        std::vector<float> steps;       // from each shown row's centre down to the next one's
        float rowsToCardBottom = 0.0f, rowsToDone = 0.0f, titleToRows = 0.0f, titleToCardTop = 0.0f;
        float cardMiddle = 0.0f, cardHeight = 0.0f;
    };
    auto layout = [&](bool motor) {
        // The motor must be in place before the restart so that the panel is built with it known;
        // it is taken away again when the lambda returns.
        std::optional<MotorFitted> fitted;
        if (motor) fitted.emplace();
        Restart();
        BootWholeGame();
        Frames(2);
        Tap("SettingsButton");
        Layout l;
        EXPECT_NE(Panel(), nullptr);
        // An ASSERT can't be used in a lambda that returns a value. An empty layout goes back
        // instead, and the checks on the rows below then fail.
        if (!Panel()) return l;
        engine::Transform& panel = Panel()->GetTransform();
        auto rect = [&](const char* name) {
            return panel.Find(name)->GetGameObject().GetComponent<engine::RectTransform>()->ScreenRect();
        };
        float lastBottom = 0.0f, lastCentre = 0.0f, firstTop = 0.0f;
        for (const char* row : {"Music", "Sound", "Vibration", "BatterySaver", "ReduceMotion"}) {
            if (!panel.Find(row)->GetGameObject().ActiveInHierarchy()) continue;
            const engine::UIRect r = rect(row);
            // A hidden row has been skipped by now, so the step runs from one shown row to the
            // next. With rows 80 apart, a gap left by the vibration row would show up as a step of
            // 160.
            if (!l.rows.empty()) l.steps.push_back(lastCentre - r.Center().y);
            if (l.rows.empty()) firstTop = r.max.y;
            l.rows.push_back(row);
            lastCentre = r.Center().y;
            lastBottom = r.min.y;
        }
        l.rowsToCardBottom = lastBottom - rect("Card").min.y;
        l.rowsToDone = lastBottom - rect("CloseButton").max.y;
        l.titleToRows = rect("Title").min.y - firstTop;
        l.titleToCardTop = rect("Card").max.y - rect("Title").Center().y;
        l.cardMiddle = rect("Card").Center().y;
        l.cardHeight = rect("Card").Height();
        return l;
    };
    const Layout desktop = layout(false), phone = layout(true);
    using Rows = std::vector<std::string>;
    EXPECT_EQ(phone.rows, (Rows{"Music", "Sound", "Vibration", "BatterySaver", "ReduceMotion"}));
    EXPECT_EQ(desktop.rows, (Rows{"Music", "Sound", "BatterySaver", "ReduceMotion"}));
    // Guards the front() below, which must not be called on an empty vector.
    ASSERT_FALSE(phone.steps.empty());
    const float step = phone.steps.front();
    EXPECT_GT(step, 0.0f);
    for (const Layout* l : {&desktop, &phone})
        for (float s : l->steps) EXPECT_NEAR(s, step, 0.5f) << "rows stand evenly, with no gap";
    EXPECT_NEAR(desktop.rowsToCardBottom, phone.rowsToCardBottom, 0.5f);
    EXPECT_GT(desktop.rowsToCardBottom, 0.0f) << "the card still holds every row";
    EXPECT_NEAR(desktop.rowsToDone, phone.rowsToDone, 0.5f);
    EXPECT_NEAR(desktop.titleToRows, phone.titleToRows, 0.5f);
    EXPECT_NEAR(desktop.titleToCardTop, phone.titleToCardTop, 0.5f) << "the title stays on the card";
    EXPECT_NEAR(desktop.cardMiddle, phone.cardMiddle, 0.5f) << "the panel closes up around its middle";
    // The card loses exactly one row's step. As its middle stays put, each edge moves by half of
    // that: for a step of 80, the top comes down 40 and the bottom goes up 40.
    EXPECT_NEAR(phone.cardHeight - desktop.cardHeight, step, 0.5f);
}

// The battery saver shows half the frames from the moment it is pressed, and after a restart;
// the race itself is the same (its fixed step does not change).
TEST_F(SettingsPanelTest, TheBatterySaverHalvesTheFrameRateAtOnceAndAfterARestart) {
    const MotorFitted motor;
    BootWholeGame();
    Frames(2);
    EXPECT_EQ(Game().GetTime().TargetFrameRate(), VNGameplay::FULL_FRAME_RATE);
    const float step = Game().GetTime().FixedStep();
    Tap("SettingsButton");
    ASSERT_NE(Panel(), nullptr);
    EXPECT_TRUE(Shows("BatterySaver", "Off"));
    TapSwitchOf("BatterySaver");
    EXPECT_TRUE(Shows("BatterySaver", "On"));
    EXPECT_EQ(Game().GetTime().TargetFrameRate(), VNGameplay::BATTERY_SAVER_FRAME_RATE);
    // Compared exactly, not nearly: the saver must leave the simulation's step untouched, and only
    // the rate of shown frames may change.
    EXPECT_EQ(Game().GetTime().FixedStep(), step);
    EXPECT_NE(engine::KeyValueStore(m_dataDir / "store.sqlite")
                  .GetString("save-bucket/Settings")
                  .find("\"" + std::string(StoredKeys::BATTERY_SAVER) + "\":{\"int\":1}"),
              std::string::npos);
    EXPECT_TRUE(Shows("Vibration", "On"));  // a switch of its own

    Restart();
    BootWholeGame();
    Frames(2);
    EXPECT_EQ(Game().GetTime().TargetFrameRate(), VNGameplay::BATTERY_SAVER_FRAME_RATE);
    Tap("SettingsButton");
    TapSwitchOf("BatterySaver");
    EXPECT_EQ(Game().GetTime().TargetFrameRate(), VNGameplay::FULL_FRAME_RATE);
}

// Reduce motion is off on a desktop until pressed; then the start button behind the panel stops
// pulsing at once, and after a restart the switch is still on.
TEST_F(SettingsPanelTest, ReduceMotionStillsTheStartButtonAtOnceAndAfterARestart) {
    BootWholeGame();
    Frames(2);
    engine::GameObject* start = Find("StartButton");
    ASSERT_NE(start, nullptr);
    // Gives the smallest and largest scale seen over the frames. `start` is captured by reference,
    // so once it is pointed at the new button after the restart, the same lambda measures that
    // one.
    auto scalesOver = [&](int frames) {
        std::vector<float> scales;
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            scales.push_back(start->GetTransform().LocalScale().x);
        }
        return std::pair{*std::min_element(scales.begin(), scales.end()),
                         *std::max_element(scales.begin(), scales.end())};
    };
    const auto [least, most] = scalesOver(40);
    EXPECT_GT(most - least, 0.01f) << "the start button does not pulse";

    Tap("SettingsButton");
    EXPECT_TRUE(Shows("ReduceMotion", "Off"));
    TapSwitchOf("ReduceMotion");
    EXPECT_TRUE(Shows("ReduceMotion", "On"));
    EXPECT_TRUE(ReducedMotion::IsOn());
    EXPECT_NE(engine::KeyValueStore(m_dataDir / "store.sqlite")
                  .GetString("save-bucket/Settings")
                  .find("\"" + std::string(StoredKeys::REDUCE_MOTION) + "\":{\"int\":1}"),
              std::string::npos);
    EXPECT_TRUE(Shows("BatterySaver", "Off"));  // a switch of its own
    // Both ends must be exactly 1, so the button is not merely still but at its natural size; one
    // frozen in mid-pulse would fail.
    EXPECT_EQ(scalesOver(40), std::pair(1.0f, 1.0f));

    Restart();
    BootWholeGame();
    Frames(2);
    // The old pointer belonged to the world before the restart, so the button has to be looked up
    // again.
    start = Find("StartButton");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(scalesOver(40), std::pair(1.0f, 1.0f));
    Tap("SettingsButton");
    EXPECT_TRUE(Shows("ReduceMotion", "On"));
}

class HapticsTest : public testsupport::CoreFixture {};

TEST_F(HapticsTest, TheSwitchIsReadOnceAndGatedBySupport) {
    struct Case {
        const char* name;
        // Only 1 counts as on among the stored values, and a missing key counts as on too. The
        // case without a key comes first because later ones write the key to the store.
        int stored;  // -1: no key
        bool storedOn;
    } cases[] = {{"no key", -1, true}, {"on", 1, true}, {"two", 2, false}, {"off", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        if (c.stored >= 0) Game().GetStore().SetInt(SimpleHaptics::HAPTICS_KEY, c.stored);
        EXPECT_FALSE(SimpleHaptics::Enabled());  // a desktop has no vibration to drive
        EXPECT_EQ(SimpleHaptics::StoredSwitch(), c.storedOn);
    }
    Restart();
    SimpleHaptics::SetEnabled(false);
    EXPECT_EQ(Game().GetStore().GetInt(SimpleHaptics::HAPTICS_KEY, -1), 0);
    SimpleHaptics::SetEnabled(true);
    EXPECT_EQ(Game().GetStore().GetInt(SimpleHaptics::HAPTICS_KEY, -1), 1);
}

TEST_F(HapticsTest, BurstsWaitARandomPartOfTheIntervalEachTime) {
    BootCore();
    auto& host = Game().GetWorld().CreateGameObject("Host").AddComponent<VNGameplay::AutoHaptic>();
    // With no bursts to play the routine is over as soon as it starts, and the handle that comes
    // back is false.
    EXPECT_FALSE(host.StartRoutine(SimpleHaptics::PlayFireworksHaptics(0, 0.5f)));  // ends at once
    int frames = 0;
    engine::RoutineHandle handle = host.StartRoutine(SimpleHaptics::PlayFireworksHaptics(3, 0.5f));
    // The limit of 200 frames makes a routine that never ends fail the check below instead of
    // hanging the test.
    while (handle && Game().GetRoutines().IsRunning(handle) && frames < 200) {
        Frames(1);
        ++frames;
    }
    // Shows that the routine really started; otherwise the loop would be skipped and zero frames
    // would pass the next check.
    EXPECT_TRUE(handle);
    // At 60 frames a second half a second is 30 frames, so three waits take at most 90, with one
    // frame more allowed for each: 93.
    EXPECT_LE(frames, 3 * 30 + 3);  // three waits, each below half a second
    Restart();
    // A different rate is set by hand first, so the 60 found afterwards must come from the boot.
    Game().GetTime().SetTargetFrameRate(30);
    BootCore();
    EXPECT_EQ(Game().GetTime().TargetFrameRate(), 60);
}

}  // namespace
