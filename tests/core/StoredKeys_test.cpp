// The stored keys: each written through the facade under the name, kind and place that every
// build has used, and none of them spelled out in the sources but in core/StoredKeys.h, where a
// typo would otherwise be a new empty key. Only the facade reaches the store.
#include "core/StoredKeys.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "core/SaveDataManager.h"
#include "core/Tessary.h"
#include "support/CoreFixture.h"
#include "support/SqliteClient.h"

namespace {

using VNCore::SaveDataManager;
using VNCore::Varnel;

const std::filesystem::path& SourceDir() {
    static const std::filesystem::path src = std::filesystem::path(LANERUSH_TEST_CONTENT_DIR).parent_path() / "src";
    return src;
}

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A C++ source split into its string literals and the code around them, comments dropped.
struct Lexed {
    std::vector<std::pair<int, std::string>> strings;  // line, contents
    std::string code;                                  // with every literal and comment blanked
};

Lexed Lex(const std::string& text) {
    Lexed out;
    int line = 1;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\n') ++line;
        if (text.compare(i, 2, "//") == 0) {
            i = text.find('\n', i);
            if (i == std::string::npos) break;
            continue;
        }
        if (text.compare(i, 2, "/*") == 0) {
            const size_t end = text.find("*/", i + 2);
            for (size_t j = i; j < std::min(end, text.size()); ++j) line += text[j] == '\n';
            i = end == std::string::npos ? text.size() : end + 2;
            continue;
        }
        if (text.compare(i, 3, "R\"(") == 0) {
            const size_t end = text.find(")\"", i + 3);
            out.strings.emplace_back(line, text.substr(i + 3, end - i - 3));
            for (size_t j = i; j < std::min(end, text.size()); ++j) line += text[j] == '\n';
            i = end == std::string::npos ? text.size() : end + 2;
            out.code += " \"\" ";
            continue;
        }
        if (c == '"' || (c == '\'' && (i == 0 || !std::isxdigit(static_cast<unsigned char>(text[i - 1]))))) {
            std::string contents;
            size_t j = i + 1;
            for (; j < text.size() && text[j] != c; ++j) {
                if (text[j] == '\\' && j + 1 < text.size()) ++j;
                contents += text[j];
            }
            if (c == '"') out.strings.emplace_back(line, contents);
            out.code += " \"\" ";
            i = j + 1;
            continue;
        }
        out.code += c;
        ++i;
    }
    return out;
}

// The sources under `folder` (relative to src/) but `except`.
std::vector<std::filesystem::path> Sources(const std::string& folder, const std::set<std::string>& except = {}) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(SourceDir() / folder)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        const std::string relative = std::filesystem::relative(entry.path(), SourceDir()).string();
        bool skipped = false;
        for (const std::string& prefix : except) skipped = skipped || relative.rfind(prefix, 0) == 0;
        if (!skipped) files.push_back(entry.path());
    }
    return files;
}

// The key header's constants, name → spelling, read from its text so that a key added there is
// checked here without being listed twice.
std::map<std::string, std::string> KeyConstants() {
    const std::string header = ReadText(SourceDir() / "core/StoredKeys.h");
    const std::regex constant(R"re(inline constexpr char (\w+)\[\] = "([^"]*)";)re");
    std::map<std::string, std::string> keys;
    for (std::sregex_iterator it(header.begin(), header.end(), constant), end; it != end; ++it)
        keys[(*it)[1]] = (*it)[2];
    return keys;
}

TEST(StoredKeysInOnePlace, NoKeyIsSpelledOutInTheSourcesButInItsHeader) {
    const auto keys = KeyConstants();
    // The header was read as it is written.
    ASSERT_GE(keys.size(), 20u);
    EXPECT_EQ(keys.at("CURRENT_LEVEL"), StoredKeys::CURRENT_LEVEL);
    EXPECT_EQ(keys.at("DEFAULT_PLACEMENT"), StoredKeys::DEFAULT_PLACEMENT);
    std::set<std::string> spellings;
    for (const auto& [name, spelling] : keys) spellings.insert(spelling);

    std::vector<std::string> found;
    for (const auto& file : Sources("", {"core/StoredKeys.h"}))
        for (const auto& [line, literal] : Lex(ReadText(file)).strings)
            if (spellings.contains(literal))
                found.push_back(std::filesystem::relative(file, SourceDir()).string() + ":" + std::to_string(line) +
                                ": \"" + literal + "\"");
    EXPECT_TRUE(found.empty()) << "name the constant of core/StoredKeys.h instead:\n" << testing::PrintToString(found);
}

TEST(StoredKeysInOnePlace, OnlyTheFacadeInCoreReachesTheStore) {
    const char* forbidden[] = {"Store()", "KeyValueStore", "StoredValueExtension", "SaveDataManager"};
    std::vector<std::string> found;
    for (const auto& file : Sources("", {"core/", "platform/"})) {
        const std::string code = Lex(ReadText(file)).code;
        for (const char* word : forbidden)
            if (code.find(word) != std::string::npos)
                found.push_back(std::filesystem::relative(file, SourceDir()).string() + ": " + word);
    }
    EXPECT_TRUE(found.empty()) << "go through VNCore::Varnel instead:\n" << testing::PrintToString(found);
}

// The lexer the two tests above rely on: literals found, comments and literals kept out of the
// code, raw strings and character literals handled.
TEST(StoredKeysInOnePlace, TheSourceScanTellsLiteralsFromCommentsAndCode) {
    const Lexed lexed =
        Lex("int a = f(\"CurrentLevel\"); // \"Bank\" in a comment\n"
            "/* \"HAPTICS\"\n */ char q = '\"'; auto r = R\"(raw \"x\")\"; Store();\n"
            "auto s = \"esc\\\"aped\"; int d = 1'000;\n");
    std::vector<std::pair<int, std::string>> expected = {{1, "CurrentLevel"}, {3, "raw \"x\""}, {4, "esc\"aped"}};
    EXPECT_EQ(lexed.strings, expected);
    EXPECT_NE(lexed.code.find("Store()"), std::string::npos);
    EXPECT_EQ(lexed.code.find("Bank"), std::string::npos);
    EXPECT_EQ(lexed.code.find("HAPTICS"), std::string::npos);
}

class StoredKeysTest : public testsupport::CoreFixture {};

// Every key, set through the facade and saved, lands in the row (or the bucket) under the name,
// kind (1 int, 3 text) and type that earlier builds wrote and read.
TEST_F(StoredKeysTest, EachKeyIsWrittenUnderItsOwnNameKindAndPlace) {
    BootCore();
    using namespace StoredKeys;
    Varnel::SetInt(CURRENT_LEVEL, 4);
    Varnel::SetInt(DISPLAY_LEVEL, 5);
    Varnel::SetBool(CHANGED_LANES, true);
    Varnel::SetBool(AVOIDED_OBSTACLES, true);
    Varnel::SetBool(BUMPED_AI, false);
    Varnel::SetInt(EXPERIENCE_LEVEL, 2);
    Varnel::SetInt(EXPERIENCE_XP, 250);
    Varnel::SetLong(BANK, 9007199254740993LL);
    Varnel::SetLong(RESOURCE, -4, "Gems");
    Varnel::SetInt(BEST_SCORE, 99, LevelPlacement(3));
    Varnel::SetInt(BEST_SCORE, 7, DEFAULT_PLACEMENT);
    Varnel::SetBool(HAPTICS, false);
    Varnel::SetBool(MUSIC_ENABLED, false);
    Varnel::SetBool(SFX_ENABLED, true);
    ASSERT_TRUE(Varnel::Save());

    const std::map<std::string, std::string> expected = {
        {"AvoidedObstacles", "1|integer|1"},
        {"Bank", "3|text|9007199254740993"},
        {"BumpedAI", "1|integer|0"},
        {"ChangedLanes", "1|integer|1"},
        {"CurrentLevel", "1|integer|4"},
        {"DisplayLevel", "1|integer|5"},
        {"HAPTICS", "1|integer|0"},
        {"Resource_Gems", "3|text|-4"},
        {"bestScoreDetaulf", "1|integer|7"},
        {"bestScoreLevel3", "1|integer|99"},
        {"current_level", "1|integer|2"},
        {"current_xp", "1|integer|250"},
        {"save-bucket/Settings", R"(3|text|{"items":{"MUSIC_ENABLED":{"int":0},"SFX_ENABLED":{"int":1}},"version":1})"},
        {"save-bucket/UseStats", R"(3|text|{"items":{"USESTATS_Launches":{"int":1}},"version":1})"},
    };
    EXPECT_EQ(testsupport::AllRowsWithSqlite3(m_dataDir / "store.sqlite"), expected);

    // And they read back as written, in this run and the next.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run ? "after a restart" : "in the run that wrote them");
        EXPECT_EQ(Varnel::GetInt(CURRENT_LEVEL, -1), 4);
        EXPECT_TRUE(Varnel::GetBool(CHANGED_LANES, false));
        EXPECT_FALSE(Varnel::GetBool(BUMPED_AI, true));
        EXPECT_EQ(Varnel::GetLong(BANK, 0), 9007199254740993LL);
        EXPECT_EQ(Varnel::GetLong(RESOURCE, 0, "Gems"), -4);
        EXPECT_EQ(Varnel::GetInt(BEST_SCORE, 0, "Level3"), 99);
        EXPECT_FALSE(Varnel::GetBool(HAPTICS, true));
        EXPECT_FALSE(Varnel::GetBool(MUSIC_ENABLED, true));
        Restart();
        BootCore();
    }
}

TEST_F(StoredKeysTest, WhereAKeyLivesFollowsItsName) {
    struct Case {
        std::string key;
        bool ownRow;
        const char* bucket;  // where it would go if it had no row of its own
    } cases[] = {
        {StoredKeys::CURRENT_LEVEL, true, "Player"},
        {StoredKeys::HAPTICS, true, "Player"},
        {std::string(StoredKeys::BEST_SCORE) + "Level12", true, "Player"},
        {std::string(StoredKeys::RESOURCE) + "Gems", true, "Player"},
        {StoredKeys::MUSIC_ENABLED, false, "Settings"},
        {"SETTING_Language", false, "Settings"},
        {StoredKeys::USE_STATS_PAUSES, false, "UseStats"},
        {"Lives", false, "Player"},
        {"CurrentLevelX", false, "Player"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SaveDataManager::KeepsOwnRow(c.key), c.ownRow) << c.key;
        EXPECT_EQ(SaveDataManager::BucketFor(c.key), c.bucket) << c.key;
    }
    // Before start-up the rows of their own are already there; the buckets are not.
    Restart();
    Varnel::SetInt(StoredKeys::DISPLAY_LEVEL, 3);
    Varnel::SetBool(StoredKeys::MUSIC_ENABLED, false);
    EXPECT_EQ(Varnel::GetInt(StoredKeys::DISPLAY_LEVEL, 1), 3);
    EXPECT_TRUE(Varnel::GetBool(StoredKeys::MUSIC_ENABLED, true));
}

}  // namespace
