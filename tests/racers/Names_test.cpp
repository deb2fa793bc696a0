/*
 * Checks the table of opponent names, the order they are dealt in and the font that has to draw
 * them. The order is fixed when the name manager is set up, from the clock or from a launch seed
 * if one is set, so tests that compare orders restart the game between them. CodePoints turns
 * names into numbers for the script and glyph checks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "platform/render/text/Font.h"
#include "racers/RandomAINameManager.h"
#include "racers/UtilHelper.h"
#include "support/GameFixture.h"

namespace {

// The code points of a UTF-8 string.
std::vector<uint32_t> CodePoints(const std::string& text) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte tells the length of the sequence. The text has to be well-formed UTF-8:
        // the continuation bytes are read without a check.
        int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // The mask keeps the lead byte's payload bits, 0x0F for three bytes. E4 B8 8D gives 4,
        // then 0x138, then 0x4E0D, six bits being added each time.
        uint32_t cp = length == 1 ? c : c & (0xFF >> (length + 1));
        for (int k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(cp);
        i += static_cast<size_t>(length);
    }
    return out;
}

bool IsHan(uint32_t cp) {
    // The main block of unified ideographs only. A character from an extension block would drop
    // its name out of every group and upset the counts.
    return cp >= 0x4E00 && cp <= 0x9FFF;
}
bool IsHiragana(uint32_t cp) {
    // The long vowel mark U+30FC belongs to the katakana block and is not matched.
    return cp >= 0x3040 && cp <= 0x309F;
}
bool IsHangul(uint32_t cp) {
    // Whole syllables only, not separate jamo.
    return cp >= 0xAC00 && cp <= 0xD7A3;
}

class NamesTest : public testsupport::GameFixture {};

TEST_F(NamesTest, TheTableHoldsItsGroupsAndThreeRepeatedNames) {
    const auto& table = RandomAINameManager::Table();
    ASSERT_EQ(table.size(), 253u);
    // The four expected counts add up to 253, the size of the table, so no name mixes scripts. An
    // empty name would count as Han, since all_of is true for an empty range.
    int han = 0, hiragana = 0, hangul = 0, latin = 0;
    for (const std::string& name : table) {
        auto cps = CodePoints(name);
        if (std::all_of(cps.begin(), cps.end(), IsHan))
            ++han;
        else if (std::all_of(cps.begin(), cps.end(), IsHiragana))
            ++hiragana;
        else if (std::all_of(cps.begin(), cps.end(), IsHangul))
            ++hangul;
        else if (std::all_of(cps.begin(), cps.end(), [](uint32_t cp) { return cp < 0x80; }))
            ++latin;
    }
    EXPECT_EQ(han, 40);
    EXPECT_EQ(hiragana, 22);
    EXPECT_EQ(hangul, 20);
    EXPECT_EQ(latin, 171);
    std::map<std::string, int> counts;
    for (const std::string& name : table) ++counts[name];
    std::vector<std::string> repeated;
    for (const auto& [name, n] : counts)
        if (n > 1) repeated.push_back(name);
    EXPECT_EQ(repeated.size(), 3u);
    EXPECT_EQ(counts["Jordan"], 2);
}

TEST_F(NamesTest, EveryNameIsDealtOnceBeforeAnyComesAgain) {
    RandomAINameManager& names = *RandomAINameManager::Instance();
    std::vector<std::string> dealt;
    for (int i = 0; i < 253; ++i) dealt.push_back(names.GetRandomName());
    std::vector<std::string> table = RandomAINameManager::Table();
    std::vector<std::string> sortedDealt = dealt;
    std::sort(sortedDealt.begin(), sortedDealt.end());
    std::sort(table.begin(), table.end());
    // Compared sorted, because only which names were dealt matters here, with repeated ones as
    // often as the table holds them.
    EXPECT_EQ(sortedDealt, table);
    // The 254th request starts over at the first name dealt.
    EXPECT_EQ(names.GetRandomName(), dealt.front());
    EXPECT_NE(dealt, RandomAINameManager::Table()) << "the order is shuffled";
}

// Reads the shuffled numbers as a permutation and follows it from 0. For size 3, {1, 2, 0} leads
// 0, 1, 2, 0 and passes, while {1, 0, 2} is back at 0 after two steps and leaves 2 in place.
TEST_F(NamesTest, AShuffleMovesEveryElementInOneCycle) {
    for (int size : {2, 3, 10, 253}) {
        std::vector<int> order(static_cast<size_t>(size));
        std::iota(order.begin(), order.end(), 0);
        engine::Random random;
        VNGameplay::UtilHelper::Shuffle(order, random);
        int length = 0;
        for (int at = 0;;) {
            EXPECT_NE(order[static_cast<size_t>(at)], at) << "size " << size;
            at = order[static_cast<size_t>(at)];
            ++length;
            // The length limit ends the walk if it falls into a loop that never returns to 0.
            if (at == 0 || length > size) break;
        }
        EXPECT_EQ(length, size) << "one cycle through all " << size;
    }
}

TEST_F(NamesTest, TheSameClockGivesTheSameOrderAndAnotherMillisecondAnother) {
    // A copy, since the restart below replaces the manager.
    std::vector<std::string> first = RandomAINameManager::Instance()->Names();
    Restart();
    EXPECT_EQ(RandomAINameManager::Instance()->Names(), first) << "both set up at the clock's start";
    Restart();
    // The frames must pass before Instance is called, or the manager would again be set up at the
    // clock's start.
    Frames(7);
    EXPECT_NE(RandomAINameManager::Instance()->Names(), first);
}

TEST_F(NamesTest, EveryNameHasItsGlyphsInTheGameFonts) {
    auto read = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
    };
    const std::filesystem::path content = LANERUSH_TEST_CONTENT_DIR;
    std::vector<unsigned char> names = read(content / "Fonts/NamesCJK.ttf");
    // A file that cannot be opened reads as empty and is caught here.
    ASSERT_FALSE(names.empty());
    EXPECT_LT(names.size(), 64u * 1024u) << "cut down to the table's glyphs";
    engine::Font font({content / "Fonts/NamesCJK.ttf"}, 32.0f, nullptr);
    std::set<uint32_t> missing;
    for (const std::string& name : RandomAINameManager::Table())
        for (uint32_t cp : CodePoints(name)) {
            if (cp < 0x80) continue;  // the main font's
            // A font may map a character to a glyph with nothing to draw, so having the character
            // is not enough.
            if (!font.Has(cp) || !font.Glyph(cp).HasQuad()) missing.insert(cp);
        }
    EXPECT_TRUE(missing.empty()) << missing.size() << " characters have no outline";
    EXPECT_FALSE(font.Has(0x4E0D)) << "a Han character no name uses is left out";
}

TEST_F(NamesTest, ALaunchSeedDecidesTheOrderWhateverTheClock) {
    const std::vector<std::string> clockOrder = RandomAINameManager::Instance()->Names();
    std::vector<std::vector<std::string>> orders;
    for (uint32_t seed : {1u, 1u, 2u}) {
        // Set before the restart, so that the manager set up afterwards finds it.
        RandomAINameManager::SetLaunchSeed(seed);
        Restart();
        orders.push_back(RandomAINameManager::Instance()->Names());
    }
    // The seed is static and outlives a restart; left set, it would also decide the order in later
    // tests of the same process.
    RandomAINameManager::SetLaunchSeed(std::nullopt);
    EXPECT_EQ(orders[0], orders[1]);
    EXPECT_NE(orders[0], orders[2]);
    EXPECT_NE(orders[0], clockOrder);
    Restart();
    EXPECT_EQ(RandomAINameManager::Instance()->Names(), clockOrder) << "without one, the clock decides again";
}

}  // namespace
