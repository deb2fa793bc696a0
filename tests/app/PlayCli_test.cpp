// `lanerush play` as a player sees it: pictures made with --screenshot, read region by region
// from the materials' colours, and the command's answers to bad input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <regex>

#include "app/CliSupport.h"
#include "platform/media/PngFile.h"
#include "support/Picture.h"
#include "support/ScratchDir.h"
#include "support/SqliteClient.h"

namespace {

using testsupport::CliResult;
using testsupport::Picture;
using testsupport::RunLanerush;

// Lit and fogged versions of the materials' colours.
bool Sky(int r, int g, int b) {
    return b > 170 && b > r + 40 && g > r;
}
// The road's blue-grey: both lanes of level 0 (the dusk palette), and a lane left plain.
bool Road(int r, int g, int b) {
    return r > 45 && r < 160 && b > r && b - r < 60 && std::abs(r - g) < 30;
}
bool Ground(int r, int g, int b) {
    return g > r + 30 && g > b + 30;
}
bool Obstacle(int r, int g, int b) {
    return r > 150 && g > 40 && g < 150 && b < 70 && r - g > 60;
}
bool PlayerShirt(int r, int g, int b) {
    return r > 190 && g > 190 && b > 190;
}
bool Skin(int r, int g, int b) {
    return r > 150 && g > 100 && b > 50 && r - b > 50 && r > g && g > b;
}

bool BlueShirt(int r, int g, int b) {
    return r < 110 && g > 90 && g < 190 && b > 170 && b - g > 40;
}

bool HaveDisplay() {
    return std::getenv("DISPLAY") != nullptr;
}

class PlayScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveDisplay()) GTEST_SKIP() << "no display (scripts/test.sh starts Xvfb)";
    }
    // A picture of frame `frame` of a seeded autoplayed run at 270x480.
    CliResult Shoot(const std::string& file, int frame, const std::string& extra = "") {
        return RunLanerush("play --autoplay --seed 1 --size 270x480 --frames " + std::to_string(frame) +
                           " --screenshot " + (m_dir.Path() / file).string() + " " + extra);
    }
    void ExpectARace(const std::string& extra);
    testsupport::ScratchDir m_dir{"lanerush-play"};
};

TEST_F(PlayScreenshot, ARaceShowsSkyRoadGroundPlayerAndAnObstacleAhead) {
    // At the least render scale too: the scene drawn at half the pixels each way fills the
    // same screen under the same UI.
    for (const char* scale : {"1", "0.5"}) {
        SCOPED_TRACE(std::string("render scale ") + scale);
        ExpectARace(std::string("--render-scale ") + scale);
    }
}

void PlayScreenshot::ExpectARace(const std::string& extra) {
    CliResult r = Shoot("race.png", 300, extra);
    if (r.exitCode == 1 && r.err.find("needs an OpenGL") != std::string::npos) GTEST_SKIP() << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Picture p;
    ASSERT_TRUE(p.Load((m_dir.Path() / "race.png").string()));
    ASSERT_EQ(p.width, 270);
    ASSERT_EQ(p.height, 480);
    // The top tenth is the screen's own (timer, level and place); the sky is right under it,
    // between the live ranking at the left and the score at the right.
    EXPECT_GT(p.Share(0.47, 0.1, 0.83, 0.18, Sky), 0.8) << "sky at the top";
    EXPECT_GT(p.Share(0.15, 0.55, 0.85, 0.98, Road), 0.35) << "road lanes below the horizon";
    EXPECT_LT(p.Share(0.47, 0.1, 0.83, 0.18, Road), 0.02) << "no road in the sky";
    EXPECT_GT(p.Share(0.0, 0.25, 1.0, 0.98, Ground), 0.1) << "ground beside the road";
    EXPECT_GT(p.Share(0.18, 0.58, 0.76, 0.82, PlayerShirt), 0.01) << "the player's white shirt near the bottom centre";
    EXPECT_GT(p.Share(0.18, 0.58, 0.76, 0.85, Skin), 0.005) << "the player's head and limbs";
    EXPECT_GT(p.Share(0.1, 0.25, 1.0, 0.6, Obstacle), 0.003) << "an obstacle ahead";
    EXPECT_LT(p.Share(0.0, 0.75, 1.0, 1.0, Obstacle), 0.001) << "no obstacle under the player's feet";
}

TEST_F(PlayScreenshot, AShovedOpponentLiesThrownAtTheRoadsEdgeBehindThePlayer) {
    // Seed 1: the player shoves the blue opponent off its feet a little before frame 475.
    CliResult r = Shoot("thrown.png", 475);
    if (r.exitCode == 1 && r.err.find("needs an OpenGL") != std::string::npos) GTEST_SKIP() << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Picture p;
    ASSERT_TRUE(p.Load((m_dir.Path() / "thrown.png").string()));
    EXPECT_GT(p.Solid(0.0, 0.72, 0.35, 1.0, 1, BlueShirt), 10) << "the thrown body, low at the left edge";
    EXPECT_EQ(p.Solid(0.0, 0.2, 1.0, 0.7, 1, BlueShirt), 0) << "no blue runner still running ahead";
    EXPECT_GT(p.Solid(0.3, 0.55, 0.8, 0.85, 2, PlayerShirt), 10) << "the player runs on";
}

TEST_F(PlayScreenshot, TheSameRunGivesTheSamePictureAndRecordsTapsThatSimReplays) {
    CliResult a = Shoot("a.png", 240, "--record " + (m_dir.Path() / "taps.txt").string());
    if (a.exitCode == 1 && a.err.find("needs an OpenGL") != std::string::npos) GTEST_SKIP() << a.err;
    ASSERT_EQ(a.exitCode, 0) << a.err;
    Picture pa, pb, pc;
    ASSERT_TRUE(pa.Load((m_dir.Path() / "a.png").string()));
    // Replaying the recorded taps without the bot's steering gives the very same frame.
    CliResult b = RunLanerush("play --seed 1 --size 270x480 --frames 240 --screenshot " +
                              (m_dir.Path() / "b.png").string() + " --taps " + (m_dir.Path() / "taps.txt").string());
    ASSERT_EQ(b.exitCode, 0) << b.err;
    ASSERT_TRUE(pb.Load((m_dir.Path() / "b.png").string()));
    EXPECT_TRUE(pa.rgba == pb.rgba) << "a replay of the recorded taps pictures the same frame";
    // A later frame is a different picture: the screenshot follows --frames.
    ASSERT_EQ(Shoot("c.png", 260).exitCode, 0);
    ASSERT_TRUE(pc.Load((m_dir.Path() / "c.png").string()));
    EXPECT_FALSE(pa.rgba == pc.rgba);
}

TEST(PlayCli, BadInputEndsWithTheDocumentedCodes) {
    struct Case {
        std::string arguments;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {"play --screenshot /tmp/x.png --frames 0", 2, "--frames must be 1 or more"},
        {"play --screenshot /tmp/x.png --frames -3", 2, "--frames must be 1 or more"},
        {"play --screenshot /no/such/folder/shot.png --frames 5", 1, "/no/such/folder/shot.png"},
        {"play --screenshot /tmp/x.png", 2, "--frames"},
        {"play --size 12by40", 2, "WIDTHxHEIGHT"},
        {"play --size 0x10", 2, "WIDTHxHEIGHT"},
        {"play --code NOT-A-CODE!", 2, "characters"},
        {"play --code 0123456789", 2, "damaged"},
        {"play --daily 2027-02-30", 2, "YYYY-MM-DD"},
        {"play --code 0123 --autoplay", 2, "excludes"},
        {"play --menu garage", 2, "--menu"},
        {"play --render-scale 0.3", 2, "auto or a number from 0.5 to 1"},
        {"play --render-scale 1.5", 2, "auto or a number from 0.5 to 1"},
        {"play --render-scale fast", 2, "auto or a number from 0.5 to 1"},
        // A tap file that never ends, or is a folder, is refused as sim refuses it.
        {"play --taps /dev/zero", 2, "larger than 16 MB"},
        {"play --taps /tmp", 2, "'/tmp' is a folder"},
        {"sim --taps /dev/zero", 2, "larger than 16 MB"},
    };
    for (const Case& c : cases) {
        CliResult r = RunLanerush(c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.arguments << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.arguments << ": " << r.err;
    }
    // settings takes its data folder under the same rule as every other command.
    CliResult settings = RunLanerush("settings --data-dir /etc/passwd", {}, false);
    EXPECT_EQ(settings.exitCode, 2) << settings.err;
    EXPECT_NE(settings.err.find("is not a folder"), std::string::npos) << settings.err;
}

TEST(PlayCli, AScreenshotThatCannotBeWrittenWholeFails) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display (scripts/test.sh starts Xvfb)";
    CliResult r = RunLanerush("play --size 64x96 --frames 2 --screenshot /dev/full");
    if (r.exitCode == 1 && r.err.find("needs an OpenGL") != std::string::npos) GTEST_SKIP() << r.err;
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("cannot write the screenshot '/dev/full'"), std::string::npos) << r.err;
}

// Runs the program under `env` (an `env` command's arguments) with a data folder of its own.
CliResult RunWithEnvironment(const std::string& env, const std::string& arguments) {
    testsupport::ScratchDir dir("lanerush-env");
    std::string command = "env " + env + " " + std::string(LANERUSH_BINARY) + " " + arguments + " --data-dir " +
                          (dir.Path() / "data").string() + " 2>" + (dir.Path() / "err").string();
    CliResult r;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
    int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(dir.Path() / "err");
    r.err.assign(std::istreambuf_iterator<char>(in), {});
    return r;
}

TEST(PlayCli, WithoutADisplayPlayRunsHeadlessRacesWithOneLineSaying) {
    CliResult r = RunWithEnvironment("-u DISPLAY -u WAYLAND_DISPLAY", "play --seed 2");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("no window can be opened here"), std::string::npos) << r.err;
    std::regex race(R"(race [123]: level \d+)");
    EXPECT_EQ(std::distance(std::sregex_iterator(r.out.begin(), r.out.end(), race), std::sregex_iterator()), 3)
        << r.out;
}

// Without a window a sent race is still replayed: the very race `sim --code` gives.
TEST(PlayCli, WithoutADisplayASentRaceIsReplayedAsSimReplaysIt) {
    CliResult made = RunLanerush("sim --json --races 2 --seed 8");
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string code = testsupport::JsonLines(made).back()["code"];
    CliResult sim = RunLanerush("sim --code " + code);
    ASSERT_EQ(sim.exitCode, 0) << sim.err;
    CliResult play = RunWithEnvironment("-u DISPLAY -u WAYLAND_DISPLAY", "play --code " + code);
    EXPECT_EQ(play.exitCode, 0) << play.err;
    EXPECT_EQ(play.out, sim.out);
    EXPECT_NE(sim.out.find("race 1: level 1 "), std::string::npos) << sim.out;
}

// Watching a sent race leaves the player's data folder alone; racing it (--race-it) is the
// player's own one-off race there.
TEST(PlayCli, ASentRaceIsWatchedApartAndRacedInThePlayersOwnFolder) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display (scripts/test.sh starts Xvfb)";
    CliResult made = RunLanerush("sim --json --races 3");
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string code = testsupport::JsonLines(made).back()["code"];
    testsupport::ScratchDir dir("lanerush-sent");
    const std::filesystem::path data = dir.Path() / "data";
    const std::string shot = " --screenshot " + (dir.Path() / "s.png").string() + " --frames 150";
    CliResult watched = RunLanerush("play --code " + code + shot, data);
    if (watched.exitCode == 1 && watched.err.find("needs an OpenGL") != std::string::npos) GTEST_SKIP() << watched.err;
    ASSERT_EQ(watched.exitCode, 0) << watched.err;
    EXPECT_FALSE(std::filesystem::exists(data / "store.sqlite")) << "a watched race wrote the player's store";
    CliResult raced = RunLanerush("play --race-it --code " + code + shot, data);
    ASSERT_EQ(raced.exitCode, 0) << raced.err;
    ASSERT_TRUE(std::filesystem::exists(data / "store.sqlite"));
    // The sent race's lessons are the sender's: the player's own tutorial is theirs to learn.
    EXPECT_EQ(testsupport::StoredWithSqlite3(data / "store.sqlite", "ChangedLanes"), "");
    EXPECT_EQ(RunLanerush("play --race-it").exitCode, 2) << "--race-it needs a code";
}

TEST(PlayCli, ADriverWithoutGles3OrGl33SaysWhatItOffersAndFails) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display (scripts/test.sh starts Xvfb)";
    // Mesa can be told to offer less than it has. A driver that ignores that opens the game,
    // which `timeout` ends.
    CliResult r = RunWithEnvironment("MESA_GLES_VERSION_OVERRIDE=2.0 MESA_GL_VERSION_OVERRIDE=2.1 timeout 120", "play");
    if (r.exitCode == 124) GTEST_SKIP() << "this driver ignores Mesa's version overrides";
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("needs an OpenGL ES 3.0 or OpenGL 3.3 context; the driver offers OpenGL 2."),
              std::string::npos)
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
}

}  // namespace

namespace {

TEST(PreviewCli, TheMapShowsTheRoadWithThePlayerAtTheStartAndObstaclesAlongIt) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display (scripts/test.sh starts Xvfb)";
    testsupport::ScratchDir dir("lanerush-preview");
    std::string file = (dir.Path() / "map.png").string();
    CliResult r = RunLanerush("preview 4 --size 270x480 --out " + file);
    if (r.exitCode == 1 && r.err.find("needs an OpenGL") != std::string::npos) GTEST_SKIP() << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Picture p;
    ASSERT_TRUE(p.Load(file));
    EXPECT_GT(p.Share(0.0, 0.0, 1.0, 1.0, Ground), 0.6) << "ground round the track";
    // Level 4 takes the brick palette on both lanes: the floor's red-brown on one, a fifth
    // darker on the other (lit from above, with no fog), and no lane left in the plain grey.
    auto brick = [](int r, int g, int b) {
        return r > 90 && g > 45 && r - g > 50 && r - b > 45 && std::abs(g - b) < 15;
    };
    EXPECT_GT(p.Share(0.0, 0.0, 1.0, 1.0, [&](int r, int g, int b) { return brick(r, g, b) && r >= 145; }), 0.005)
        << "the floor's lane";
    EXPECT_GT(p.Share(0.0, 0.0, 1.0, 1.0, [&](int r, int g, int b) { return brick(r, g, b) && r < 145; }), 0.005)
        << "the other lane, a shade darker";
    EXPECT_LT(p.Share(0.0, 0.0, 1.0, 1.0, Road), 0.002) << "no grey lane";
    EXPECT_EQ(p.Share(0.0, 0.0, 0.2, 0.1, Sky), 0.0) << "seen from above: ground in the corners, no sky";
    // The start is at the bottom: the player's white marker is there, not at the top (the
    // kerbs are white too, but only lines).
    EXPECT_GT(p.Solid(0.0, 0.75, 1.0, 1.0, 2, PlayerShirt), 5);
    EXPECT_EQ(p.Solid(0.0, 0.0, 1.0, 0.5, 2, PlayerShirt), 0);
    EXPECT_GT(p.Solid(0.0, 0.0, 1.0, 1.0, 1, Obstacle), 10) << "obstacles along the track";

    CliResult bad = RunLanerush("preview 4 --out /no/such/folder/map.png");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("/no/such/folder/map.png"), std::string::npos) << bad.err;
}

}  // namespace
