/*
 * Damages a copy of the game's content in one way at a time and checks that `validate` names the
 * file and the problem. The fixture makes the copy, and the cases change it through parsed JSON,
 * raw bytes or deletion. Each structural fault must also stop `sim` before it prints any result,
 * and the last one must stop `play` as well. Broken media files are treated differently:
 * `validate` reports them and fails, but `sim` still finishes its race.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "app/CliSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::CliResult;
using testsupport::RunLanerush;

// The ordered JSON type keeps the keys in file order, so an edited file differs from the original
// only in the change and the layout.
nlohmann::ordered_json ReadJson(const fs::path& file) {
    return nlohmann::ordered_json::parse(std::ifstream(file));
}
// The stream is a temporary and closes at the end of the statement, so the command run next sees
// the whole file.
void WriteJson(const fs::path& file, const nlohmann::ordered_json& j) {
    std::ofstream(file) << j.dump(2);
}

// A copy of the shipped content, changed by each case.
class ValidateTest : public ::testing::Test {
public:
    void SetUp() override {
        m_content = testsupport::MakeTempDir("lanerush-validate");
        fs::copy(LANERUSH_TEST_CONTENT_DIR, m_content, fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(m_content); }
    // Reads a file, lets the callback change it in memory and writes it back. The path is relative
    // to the copied content, so the original files are not touched.
    void Edit(const std::string& relative, const std::function<void(nlohmann::ordered_json&)>& change) {
        nlohmann::ordered_json j = ReadJson(m_content / relative);
        change(j);
        WriteJson(m_content / relative, j);
    }
    // Returns a reference into the given scene, so changes reach the file that Edit writes. It
    // stays valid only until the objects array grows or the scene is gone. An unknown name throws,
    // so a case cannot quietly change nothing.
    nlohmann::ordered_json& Object(nlohmann::ordered_json& scene, const std::string& name) {
        for (auto& o : scene["objects"])
            if (o["name"] == name) return o;
        throw std::runtime_error("no object " + name);
    }
    fs::path m_content;
};

TEST_F(ValidateTest, TheShippedContentIsComplete) {
    CliResult r = RunLanerush("validate --content " + std::string(LANERUSH_TEST_CONTENT_DIR));
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("is complete"), std::string::npos) << r.out;
}

// One way to break the content and the report it must cause. The change receives the fixture,
// since it needs the path of the current copy.
struct Breakage {
    const char* name;
    std::function<void(ValidateTest&)> apply;
    const char* file;  // the file the problem names
    const char* says;  // its JSON path and message, or a part of them
};

TEST_F(ValidateTest, EachBreakageIsNamedWithFileAndJsonPathAndNoRaceStarts) {
    // Removes every component of one type and keeps the others in order. The object itself stays,
    // so the loss of the component is the only fault.
    auto eraseType = [](nlohmann::ordered_json& components, const char* type) {
        components.erase(
            std::remove_if(components.begin(), components.end(), [&](const auto& c) { return c["type"] == type; }),
            components.end());
    };
    const std::vector<Breakage> cases{
        {"a spline of no length",
         [](ValidateTest& t) {
             t.Edit("scenes/JS01.json", [](auto& j) {
                 auto& points = j["objects"][0]["children"][0]["components"][0]["points"];
                 // All points take the place of the first, so their number is still acceptable and
                 // only the length becomes zero.
                 for (auto& p : points) p = points[0];
             });
         },
         "scenes/JS01.json", "points that are not all in one place"},
        {"accumulative experience that does not rise",
         [](ValidateTest& t) {
             // An equal total is enough to fail: the experience needed must rise strictly from
             // level to level.
             t.Edit("Tables/Experience.json",
                    [](auto& j) { j["levelData"][2]["nextLevelXP"] = j["levelData"][1]["nextLevelXP"]; });
         },
         "Tables/Experience.json", ": /levelData/2/nextLevelXP: a total above the previous level's"},
        {"missing chunk", [](ValidateTest& t) { fs::remove(t.m_content / "scenes/B12.json"); }, "scenes/B12.json",
         ": /: the chunk scene 'B12'"},
        {"chunk without Chunk",
         [&](ValidateTest& t) {
             // Without its Chunk no root object counts as a chunk, so the report points at the
             // objects list. In the next case the Chunk remains and the report can point at that
             // object's components.
             t.Edit("scenes/JS03.json", [&](auto& j) { eraseType(j["objects"][0]["components"], "Chunk"); });
         },
         "scenes/JS03.json", ": /objects: a root object carrying a Chunk"},
        {"chunk without ChunkSpline",
         [&](ValidateTest& t) {
             t.Edit("scenes/JS04.json", [&](auto& j) { eraseType(j["objects"][0]["components"], "ChunkSpline"); });
         },
         "scenes/JS04.json", ": /objects/0/components: a ChunkSpline"},
        {"second manager",
         [](ValidateTest& t) {
             t.Edit("scenes/Game.json", [&](auto& j) {
                 // The object is copied by value before it is appended, since growing the array
                 // could invalidate a reference into it. The new name leaves the repeated manager
                 // as the fault to report.
                 auto copy = t.Object(j, "ScenarioManager");
                 copy["name"] = "Spare";
                 j["objects"].push_back(copy);
             });
         },
         "scenes/Game.json", "/components/0: each manager once in a scene; this is a second ScenarioManager"},
        {"no game manager",
         [](ValidateTest& t) {
             // The object keeps its name but loses its components, which shows that the manager is
             // looked for by component and not by object name.
             t.Edit("scenes/Game.json",
                    [&](auto& j) { t.Object(j, "GameManager")["components"] = nlohmann::json::array(); });
         },
         "scenes/Game.json", ": /objects: an object carrying the GameManager"},
        {"runner template without Runner",
         [&](ValidateTest& t) {
             t.Edit("Prefabs/Runner.json", [&](auto& j) { eraseType(j["components"], "Runner"); });
         },
         "Prefabs/Runner.json", ": /components"},
        {"no difficulty table",
         [](ValidateTest& t) {
             t.Edit("scenes/Game.json", [&](auto& j) {
                 t.Object(j, "ScenarioManager")["components"][0]["m_difficultyOverride"] = nullptr;
             });
         },
         "scenes/Game.json", "/components/0/m_difficultyOverride: the difficulty table"},
        {"table out of range",
         [](ValidateTest& t) {
             // The value is positive but below the least gap of 1, so a check for values above
             // zero would not catch it.
             t.Edit("Tables/ScenarioDifficulty.json", [](auto& j) { j["Levels"][5]["m_obstacleRangeMin"] = 0.001; });
         },
         "Tables/ScenarioDifficulty.json", ": /Levels/5/m_obstacleRangeMin: expected a gap of at least 1"},
        {"screen with an error",
         [](ValidateTest& t) {
             // This is well-formed JSON with a misspelt key on purpose: unknown keys are errors,
             // not something to skip.
             std::ofstream(t.m_content / "Prefabs/Screens/LevelCompleteScreen.json") << R"({"name": "X", "nmae": 1})";
         },
         "Prefabs/Screens/LevelCompleteScreen.json", ": /nmae: unknown key"},
        {"one-point spline",
         [](ValidateTest& t) {
             t.Edit("scenes/B02.json", [](auto& j) {
                 auto& points = j["objects"][0]["children"][0]["components"][0]["points"];
                 // Everything after the first point goes, leaving one where a spline needs two.
                 points.erase(points.begin() + 1, points.end());
             });
         },
         "scenes/B02.json", "/objects/0/children/0/components/0/points: at least 2 points"},
        {"negative collider",
         [](ValidateTest& t) {
             t.Edit("Prefabs/Obstacle.json", [](auto& j) {
                 for (auto& child : j["children"])
                     if (child.contains("components"))
                         for (auto& c : child["components"])
                             if (c["type"] == "CapsuleCollider") c["radius"] = -0.4;
             });
         },
         "Prefabs/Obstacle.json", "/radius: a radius above 0"},
        {"zero scale",
         [](ValidateTest& t) {
             // One zero axis is enough for the fault, even with the other two at 1.
             t.Edit("Prefabs/CameraRig.json", [](auto& j) { j["transform"]["scale"] = {1, 0, 1}; });
         },
         "Prefabs/CameraRig.json", ": /transform/scale: a scale that is not zero"},
    };
    for (const Breakage& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs fresh content, or earlier faults would still be reported. Calling the
        // two steps by hand keeps them paired: the framework's own SetUp comes before the loop and
        // its TearDown removes the last copy.
        TearDown();
        SetUp();
        c.apply(*this);
        CliResult check = RunLanerush("validate --content " + m_content.string());
        EXPECT_EQ(check.exitCode, 1);
        const std::string expected = (m_content / c.file).string();
        EXPECT_NE(check.out.find(expected), std::string::npos) << check.out;
        EXPECT_NE(check.out.find(c.says), std::string::npos) << check.out;
        // The game itself stops on the same lines before anything runs.
        CliResult sim = RunLanerush("sim --json --content " + m_content.string());
        EXPECT_EQ(sim.exitCode, 1);
        // Standard output stays empty even with `--json`, so a program reading it never gets half
        // a result.
        EXPECT_TRUE(sim.out.empty()) << sim.out;
        // `validate` lists problems on standard output as its result, while `sim` reports the same
        // problem on standard error with a prefix.
        EXPECT_NE(sim.err.find("lanerush: broken content: " + expected), std::string::npos) << sim.err;
        EXPECT_NE(sim.err.find(c.says), std::string::npos) << sim.err;
    }
    // And so does play, before it opens a window (the last case's content is still broken).
    CliResult play = RunLanerush("play --content " + m_content.string());
    EXPECT_EQ(play.exitCode, 1);
    EXPECT_NE(play.err.find("lanerush: broken content: "), std::string::npos) << play.err;
    // A word about the window in the errors would mean that play had got as far as trying to open
    // one.
    EXPECT_EQ(play.err.find("window"), std::string::npos) << play.err;
}

std::string Bytes(const fs::path& file) {
    // Binary mode keeps the bytes unchanged on every platform. In the return below, the extra
    // parentheses stop the line from being read as a function declaration.
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void PutBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Broken pictures, fonts and sounds are named by validate, one line each, and the game plays on
// without them (a box, a fallback, silence) with one message each.
TEST_F(ValidateTest, EachBrokenMediaFileIsNamedAndTheGamePlaysOnWithoutIt) {
    const std::string crash = Bytes(m_content / "Audio/Clips/Crash.ogg");
    PutBytes(m_content / "Audio/Clips/Crash.ogg", crash.substr(0, crash.size() / 2));
    PutBytes(m_content / "Audio/Clips/Talk.ogg", "OggS and nothing a decoder could use");
    // The length 33 is passed explicitly because the data contains zero bytes, and without it the
    // string would end at the first one.
    PutBytes(m_content / "Sprites/arrow_left.png",
             std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x23\x28\0\0\0\x10\x08\x06\0\0\0\0\0\0\0", 33));
    // The argument is read completely before PutBytes opens the same file for writing and empties
    // it.
    PutBytes(m_content / "Sprites/arrow_right.png", Bytes(m_content / "Sprites/arrow_right.png").substr(0, 60));
    std::string font = Bytes(m_content / "Fonts/NamesCJK.ttf");
    PutBytes(m_content / "Fonts/NamesCJK.ttf", font.substr(0, 300));

    CliResult check = RunLanerush("validate --content " + m_content.string());
    EXPECT_EQ(check.exitCode, 1) << check.out;
    // Each entry is a relative path followed by the start of its message. Joined to the content
    // folder, it gives the text of the report line.
    for (const char* line : {"Audio/Clips/Crash.ogg: is cut short", "Audio/Clips/Talk.ogg: is not",
                             "Sprites/arrow_left.png: is 9000 x 16 pixels", "Sprites/arrow_right.png: is ",
                             "Fonts/NamesCJK.ttf: font file"})
        EXPECT_NE(check.out.find((m_content / line).string()), std::string::npos) << line << "\n" << check.out;
    // Five files were damaged and five problems are expected, so no fault may be counted twice or
    // bring a second one with it.
    EXPECT_NE(check.out.find("5 problems"), std::string::npos) << check.out;

    CliResult sim = RunLanerush("sim --races 1 --content " + m_content.string());
    EXPECT_EQ(sim.exitCode, 0) << sim.err;
    for (const char* file : {"Crash.ogg", "Talk.ogg"}) {
        const size_t first = sim.err.find(file);
        EXPECT_NE(first, std::string::npos) << file << "\n" << sim.err;
        // Searching again from just after the first match must find nothing, which proves there is
        // a single message for the file.
        EXPECT_EQ(sim.err.find(file, first + 1), std::string::npos) << "one message for " << file << "\n" << sim.err;
    }
}

}  // namespace
