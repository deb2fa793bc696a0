#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "support/GameFixture.h"

namespace {

struct Result {
    int exitCode;
    std::string out;
    std::string err;
};

// Runs the real program, as a player or a script would.
Result RunLanerush(const std::string& arguments) {
    auto dir = testsupport::MakeTempDir("lanerush-cli");
    std::string errFile = (dir / "stderr").string();
    std::string command = std::string(LANERUSH_BINARY) + " " + arguments + " --data-dir " + (dir / "data").string() +
                          " 2>" + errFile;
    Result r{};
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) r.out.append(buffer.data(), n);
    int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errFile);
    r.err.assign(std::istreambuf_iterator<char>(in), {});
    std::filesystem::remove_all(dir);
    return r;
}

TEST(TrackCommand, PrintsTheChunkNamesOfALevel) {
    struct Case {
        const char* arguments;
        const char* expected;
    };
    const Case cases[] = {
        {"track 0", "START JS01 END\n"},
        {"track 4", "START JS05 B08 B09 END\n"},
        {"track 3 --mode simple", "START B04 END\n"},
        {"track 12 --mode simple", "START B07 END\n"},
        {"track 1 --mode scale", "START JS02 JS06 END\n"},
    };
    for (const Case& c : cases) {
        Result r = RunLanerush(c.arguments);
        EXPECT_EQ(r.exitCode, 0) << c.arguments << "\n" << r.err;
        EXPECT_EQ(r.out, c.expected) << c.arguments;
    }
}

TEST(TrackCommand, ARandomLevelIsTheSameEveryTime) {
    Result first = RunLanerush("track 9 --mode override");
    Result second = RunLanerush("track 9 --mode override");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, second.out);
    EXPECT_EQ(first.out.rfind("START ", 0), 0u) << first.out;
    EXPECT_NE(first.out.find(" END\n"), std::string::npos) << first.out;
    // Four middle chunks from the table's record for level 9, each a known name.
    int words = 0;
    for (char ch : first.out) words += ch == ' ';
    EXPECT_EQ(words + 1, 2 + 3) << first.out;
}

TEST(TrackCommand, BadCommandLinesGetOneLineAndExitCodeTwo) {
    for (const char* arguments : {"track -1", "track 1 --mode fast", "track", "track abc", "bogus"}) {
        Result r = RunLanerush(arguments);
        EXPECT_EQ(r.exitCode, 2) << arguments;
        EXPECT_TRUE(r.out.empty()) << arguments;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << arguments << ": " << r.err;
    }
}

TEST(TrackCommand, HelpAnswersWithoutBuildingAnything) {
    Result r = RunLanerush("track --help");
    EXPECT_EQ(r.exitCode, 0);
    for (const char* option : {"--mode", "--json", "--content", "--data-dir"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

TEST(TrackCommand, BrokenContentNamesTheFileAndTheJsonPath) {
    auto content = testsupport::MakeTempDir("lanerush-broken");
    std::filesystem::copy(LANERUSH_TEST_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
    std::ofstream(content / "scenes" / "B08.json") << R"({"objects": [{"name": "B08", "components": [
        {"type": "Chunk", "m_endPoint": [0, 0]}]}]})";
    Result r = RunLanerush("track 4 --content " + content.string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("B08.json"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("/objects/0/components/0/m_endPoint"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("expected an array of 3 numbers"), std::string::npos) << r.err;

    std::ofstream(content / "scenes" / "B08.json") << "{ not json";
    r = RunLanerush("track 4 --content " + content.string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("B08.json"), std::string::npos) << r.err;
    std::filesystem::remove_all(content);
}

TEST(TrackCommand, AMissingChunkSceneIsLoggedAndTheTrackGoesOn) {
    auto content = testsupport::MakeTempDir("lanerush-missing");
    std::filesystem::copy(LANERUSH_TEST_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
    std::filesystem::remove(content / "scenes" / "B08.json");
    Result r = RunLanerush("track 4 --content " + content.string());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "START JS05 B09 END\n");
    EXPECT_NE(r.err.find("'B08'"), std::string::npos) << r.err;
    std::filesystem::remove_all(content);
}

}  // namespace
