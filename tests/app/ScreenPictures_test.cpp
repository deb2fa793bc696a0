// The screens as a player sees them in a window: pictures made with `play --screenshot`, read
// region by region from the screens' colours and, where tesseract is installed, by reading
// their words back the way an automatic reader of screenshots would.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CliSupport.h"
#include "platform/store/KeyValueStore.h"
#include "support/Picture.h"
#include "support/ScratchDir.h"

namespace {

using testsupport::Picture;

// The screens' own colours (tools/gen_content.py), with room for anti-aliasing and blending.
bool Gold(int r, int g, int b) {
    return r > 220 && g > 170 && g < 235 && b < 120;
}
bool Orange(int r, int g, int b) {
    return r > 200 && g > 100 && g < 175 && b < 80;
}
bool FadedOrange(int r, int g, int b) {
    return r > 120 && r - g > 40 && g - b > 20;
}
bool Green(int r, int g, int b) {
    return g > 150 && r < 110 && b > 100 && b < 180;
}
bool Red(int r, int g, int b) {
    return r > 220 && g < 120 && b < 110;
}
bool Navy(int r, int g, int b) {
    return r < 70 && g < 75 && b > 40 && b < 110 && b > r;
}
bool White(int r, int g, int b) {
    return r > 225 && g > 225 && b > 225;
}

// The flat sky colour the camera clears to, and the deep shade of it around a play area that
// does not fill the screen.
bool Sky(int r, int g, int b) {
    return std::abs(r - 140) < 12 && std::abs(g - 199) < 12 && std::abs(b - 242) < 12;
}
bool Bar(int r, int g, int b) {
    return std::abs(r - 31) < 6 && std::abs(g - 44) < 6 && std::abs(b - 53) < 6;
}

bool HaveDisplay() {
    return std::getenv("DISPLAY") != nullptr;
}

std::string ReadWords(const std::filesystem::path& png) {
    // One thread: tesseract's thread pool only slows it down beside the other tests.
    std::string command = "OMP_THREAD_LIMIT=1 tesseract '" + png.string() + "' - 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    for (char& c : out)
        if (c == '\n') c = ' ';
    return out;
}

class ScreenPictures : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveDisplay()) GTEST_SKIP() << "no display (scripts/test.sh starts Xvfb)";
    }
    // A returning player on display level 7 (level index 2 unless asked) who has seen the tutorial.
    void Returning(int levelIndex = 2) {
        engine::KeyValueStore store(m_dir.Path() / "data" / "store.sqlite");
        for (const char* key : {"ChangedLanes", "AvoidedObstacles", "BumpedAI"}) store.SetInt(key, 1);
        store.SetInt("CurrentLevel", levelIndex);
        store.SetInt("DisplayLevel", 7);
    }
    // Frame `frame` of a run with seed 1 (at the default window size unless `how` says).
    Picture Shoot(const std::string& name, int frame, const std::string& how) {
        std::filesystem::path file = m_dir.Path() / name;
        std::filesystem::create_directories(m_dir.Path() / "data");
        testsupport::CliResult r = testsupport::RunLanerush(
            "play --seed 1 " + how + " --frames " + std::to_string(frame) + " --screenshot " + file.string(),
            m_dir.Path() / "data");
        if (r.exitCode == 1 && r.err.find("needs an OpenGL") != std::string::npos) {
            m_skip = r.err;
            return {};
        }
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err.find("error"), std::string::npos) << "no missing fonts or sprites: " << r.err;
        Picture p;
        EXPECT_TRUE(p.Load(file.string())) << file;
        m_last = file;
        return p;
    }
    // The words an automatic reader finds, when one is installed.
    void ExpectWords(const std::vector<std::string>& words) {
        if (std::system("command -v tesseract >/dev/null 2>&1") != 0) return;
        std::string read = ReadWords(m_last);
        for (const std::string& w : words) EXPECT_NE(read.find(w), std::string::npos) << w << " in: " << read;
    }

    void ExpectTheStartScreen(const Picture& p);

    // The game scene's palettes: level indices 0 to 4 show each of them once.
    static constexpr int PALETTES = 5;
    testsupport::ScratchDir m_dir{"lanerush-screens"};
    std::filesystem::path m_last;
    std::string m_skip;
};

// The start screen: the title, the level, the start button, the map, shop and daily buttons above
// it, and the coins; over the road of every palette, since the road behind it takes the level's.
TEST_F(ScreenPictures, TheStartScreenShowsTheTitleTheLevelAndTheStartButton) {
    for (int levelIndex = 0; levelIndex < PALETTES; ++levelIndex) {
        SCOPED_TRACE("level index " + std::to_string(levelIndex));
        Returning(levelIndex);
        Picture p = Shoot("start" + std::to_string(levelIndex) + ".png", 2, "--taps /dev/null");
        if (!m_skip.empty()) GTEST_SKIP() << m_skip;
        ExpectTheStartScreen(p);
    }
}

void ScreenPictures::ExpectTheStartScreen(const Picture& p) {
    ASSERT_GT(p.width, 0);
    // Boxes are fractions of the picture, y from the top.
    EXPECT_GT(p.Share(0.08, 0.11, 0.92, 0.22, Gold), 0.15) << "the gold title";
    EXPECT_GT(p.Share(0.34, 0.315, 0.66, 0.365, Navy), 0.3) << "the level badge";
    EXPECT_GT(p.Share(0.34, 0.315, 0.66, 0.365, White), 0.05) << "the level number on it";
    EXPECT_GT(p.Share(0.16, 0.795, 0.84, 0.855, Orange), 0.45) << "the start button";
    EXPECT_GT(p.Share(0.2, 0.8, 0.8, 0.85, Navy), 0.06) << "its label";
    EXPECT_LT(p.Share(0.0, 0.0, 1.0, 1.0, [](int r, int g, int b) { return r > 240 && g < 20 && b > 240; }), 0.001)
        << "no magenta stand-ins for missing sprites";
    EXPECT_GT(
        p.Share(0.07, 0.7, 0.31, 0.745, [](int r, int g, int b) { return r < 100 && g > 110 && g < 170 && b > 220; }),
        0.4)
        << "the blue map button";
    EXPECT_GT(p.Share(0.38, 0.7, 0.62, 0.745, [](int r, int g, int b) { return r > 170 && g < 120 && b > 200; }), 0.4)
        << "the purple shop button";
    EXPECT_GT(p.Share(0.69, 0.7, 0.93, 0.745, Green), 0.4) << "the green daily button";
    ExpectWords({"LANE RUSH", "Level 7", "TAP TO START", "coins"});
}

// The map and the shop over the start screen: the title, rows with legible words, and the
// current level's row in the start button's orange.
TEST_F(ScreenPictures, TheMapAndTheShopShowTheirRowsLegibly) {
    Returning();
    Picture map = Shoot("map.png", 3, "--taps /dev/null --menu map");
    if (!m_skip.empty()) GTEST_SKIP() << m_skip;
    ASSERT_GT(map.width, 0);
    EXPECT_GT(map.Share(0.3, 0.05, 0.7, 0.12, Gold), 0.1) << "the gold title";
    EXPECT_GT(map.Share(0.1, 0.3, 0.9, 0.95, Orange), 0.05) << "the current level's row";
    ExpectWords({"LEVELS", "Tap a level to race it again", "Level 3"});
    Picture shop = Shoot("shop.png", 3, "--taps /dev/null --menu shop");
    ASSERT_GT(shop.width, 0);
    EXPECT_GT(shop.Share(0.3, 0.05, 0.7, 0.12, Gold), 0.1) << "the gold title";
    ExpectWords({"SHOP", "Tap a look to buy it or wear it", "Night suit", "150 coins"});
}

// The settings panel over the start screen: the switches on and off in their colours, the long
// names legible, the last row above the panel's button. A desktop has no vibration motor, so no
// vibration switch: the rows under it close up, with no gap where it would stand.
TEST_F(ScreenPictures, TheSettingsPanelShowsEverySwitchThisDeviceHas) {
    Picture p = Shoot("settings.png", 3, "--taps /dev/null --menu settings");
    if (!m_skip.empty()) GTEST_SKIP() << m_skip;
    ASSERT_GT(p.width, 0);
    // Boxes are fractions of the picture, y from the top; a desktop starts the last two off.
    auto grey = [](int r, int g, int b) { return r > 90 && r < 125 && g > 90 && g < 125 && b > 105 && b < 140; };
    EXPECT_GT(p.Share(0.62, 0.36, 0.84, 0.405, Green), 0.5) << "the music switch, on";
    EXPECT_GT(p.Share(0.62, 0.47, 0.84, 0.515, Green), 0.5) << "the sound switch, on";
    EXPECT_GT(p.Share(0.62, 0.58, 0.84, 0.625, grey), 0.5) << "the battery saver's switch, off, right under it";
    EXPECT_GT(p.Share(0.62, 0.69, 0.84, 0.735, grey), 0.5) << "the reduce-motion switch, off";
    EXPECT_GT(p.Share(0.3, 0.835, 0.7, 0.885, FadedOrange), 0.45) << "the DONE button, come up with the rows";
    // The reader skips the two short rows at the top beside their switches, which the pixels
    // above cover; the long titles, in the smaller size, it reads.
    ExpectWords({"SETTINGS", "BATTERY SAVER", "REDUCE MOTION", "DONE"});
    if (std::system("command -v tesseract >/dev/null 2>&1") == 0) {
        EXPECT_EQ(ReadWords(m_last).find("VIBRATION"), std::string::npos) << "no switch for a motor that is not there";
    }
    // The pictures' own presser of the screens' buttons waits while a panel is open: its press
    // where the start button lies would land on DONE and close the panel, then start the race.
    Picture later = Shoot("settings-later.png", 90, "--taps /dev/null --menu settings");
    ASSERT_GT(later.width, 0);
    EXPECT_GT(later.Share(0.3, 0.835, 0.7, 0.885, FadedOrange), 0.45) << "the panel still open a second and a half on";
}

TEST_F(ScreenPictures, TheFirstRaceStopsWithThePromptAndItsGesture) {
    // The prompt is up and its line fully typed out.
    Picture p = Shoot("prompt.png", 260, "--taps /dev/null");
    if (!m_skip.empty()) GTEST_SKIP() << m_skip;
    ASSERT_GT(p.width, 0);
    // The card stands above the player's runner, which stays in sight below the gesture.
    EXPECT_GT(p.Share(0.1, 0.32, 0.9, 0.42, Navy), 0.5) << "the prompt's card";
    EXPECT_GT(p.Share(0.1, 0.302, 0.9, 0.313, Gold), 0.5) << "its gold edge";
    EXPECT_GT(p.Share(0.42, 0.44, 0.6, 0.56, White), 0.1) << "the tapping hand";
    EXPECT_GT(p.Share(0.18, 0.43, 0.34, 0.51, White), 0.1) << "the left arrow";
    ExpectWords({"TAP TO CHANGE LANE"});
}

// The long runs are pictured small, which keeps them quick; their words are large enough.
TEST_F(ScreenPictures, ACrashShowsGameOverWithRetry) {
    Returning();
    // With no taps the player's runner meets an obstacle; this frame falls after the game-over
    // screen has come up and before the scripted run presses its button.
    Picture p = Shoot("over.png", 530, "--taps /dev/null --size 270x480");
    if (!m_skip.empty()) GTEST_SKIP() << m_skip;
    ASSERT_GT(p.width, 0);
    EXPECT_GT(p.Share(0.12, 0.37, 0.88, 0.46, Red), 0.12) << "the red title";
    EXPECT_GT(p.Share(0.1, 0.48, 0.9, 0.56, Navy), 0.4) << "the card";
    EXPECT_GT(p.Share(0.2, 0.685, 0.8, 0.745, FadedOrange), 0.45) << "the retry button";
    ExpectWords({"CRASHED!", "RETRY"});
}

TEST_F(ScreenPictures, AFinishShowsLevelCompleteWithNext) {
    Returning();
    Picture p = Shoot("complete.png", 1360, "--autoplay --size 270x480");
    if (!m_skip.empty()) GTEST_SKIP() << m_skip;
    ASSERT_GT(p.width, 0);
    EXPECT_GT(p.Share(0.35, 0.27, 0.65, 0.36, Gold), 0.3) << "the crown";
    EXPECT_GT(p.Share(0.12, 0.42, 0.88, 0.49, Gold), 0.1) << "the gold title";
    EXPECT_GT(p.Share(0.2, 0.705, 0.8, 0.77, Green), 0.45) << "the next button";
    ExpectWords({"LEVEL COMPLETE!", "NEXT"});
}

// Every screen shape, in a race: a portrait screen from 9:16 to 9:21 is all play area, with
// the HUD across its top; a wider one keeps the play area and the HUD together in the centred
// 9:16 column, between dark bars.
TEST_F(ScreenPictures, EveryScreenShapeShowsThePlayAreaWithItsHud) {
    struct Case {
        const char* size;
        double column;  // the play area's share of the width
    };
    const Case cases[] = {{"270x480", 1.0},     // 9:16
                          {"270x585", 1.0},     // 9:19.5
                          {"270x630", 1.0},     // 9:21
                          {"480x270", 0.316},   // 16:9
                          {"400x300", 0.422}};  // 4:3
    Returning();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        Picture p = Shoot(std::string("shape") + c.size + ".png", 200, std::string("--autoplay --size ") + c.size);
        if (!m_skip.empty()) GTEST_SKIP() << m_skip;
        ASSERT_GT(p.width, 0);
        const double left = (1.0 - c.column) / 2.0, right = 1.0 - left;
        // The road and the grass reach the bottom edge: no band of plain sky under them.
        EXPECT_LT(p.Share(left, 0.94, right, 1.0, Sky), 0.05) << "scene down to the bottom";
        EXPECT_LT(p.Share(left, 0.0, right, 1.0, Bar), 0.01) << "no bar inside the play area";
        // The HUD's pills stand along the top of the play area.
        EXPECT_GT(p.Share(left, 0.0, right, 0.07, Navy), 0.15) << "the HUD across the top";
        if (c.column < 1.0) {
            EXPECT_GT(p.Share(0.0, 0.0, left - 0.01, 1.0, Bar), 0.98) << "a dark bar on the left";
            EXPECT_GT(p.Share(right + 0.01, 0.0, 1.0, 1.0, Bar), 0.98) << "and on the right, with nothing in it";
        }
    }
}

}  // namespace
