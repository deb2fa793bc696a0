// Race codes: what goes in comes out, and text that is not a sound code of this version is
// refused with a message rather than read as some other race.
#include "race/ShareCode.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Decode is given this as the running version. The message expected in the other-version test
// spells out 0.1.0, so the two must change together.
constexpr char VERSION[] = "0.1.0";

// A race Encode accepts, which the tests then vary. Its taps rise strictly from frame 1, the
// earliest allowed, with gaps from 1 to 4000, and its lessons leave a gap in the set so that a
// lost or shifted bit would show.
SharedRace SampleRace() {
    SharedRace race;
    race.version = VERSION;
    race.level = 17;
    race.seed = 0xdeadbeefu;
    race.draws = 123456;
    race.startPress = 31;
    race.lessons = SharedRace::CHANGED_LANES | SharedRace::BUMPED_AI;
    race.taps = {1, 2, 90, 400, 1000, 1001, 5000};
    return race;
}

TEST(ShareCode, EveryFieldSurvivesTheRoundTrip) {
    SharedRace daily = SampleRace();
    daily.kind = SharedRace::Kind::Daily;
    daily.day = 20821;
    daily.startPress = 0;
    // Everything but the version keeps its default, so this covers a race with no taps.
    SharedRace empty;
    empty.version = VERSION;
    // Each number here is at the top of its range, and the single tap makes the largest possible
    // step from the start, so a field packed too narrowly would come back changed.
    SharedRace extremes = SampleRace();
    extremes.level = ShareCode::MAX_LEVEL;
    extremes.seed = 0xffffffffu;
    extremes.draws = UINT64_MAX;
    extremes.lessons = 7;
    extremes.taps = {ShareCode::MAX_FRAME};
    for (const SharedRace& race : {SampleRace(), daily, empty, extremes}) {
        const std::string code = ShareCode::Encode(race);
        const ShareCode::Decoded back = ShareCode::Decode(code, VERSION);
        // The problem text is printed on failure, and the ASSERT stops the test before an empty
        // race is dereferenced.
        ASSERT_TRUE(back.race) << code << ": " << back.problem;
        EXPECT_EQ(*back.race, race) << code;
    }
}

TEST(ShareCode, ARaceOfAMinuteIsShortAndTypingSlipsAreForgiven) {
    SharedRace race = SampleRace();
    race.taps.clear();
    // Frames 30, 120 and so on up to 3540.
    for (int frame = 30; frame < 3600; frame += 90) race.taps.push_back(frame);  // 40 taps
    const std::string code = ShareCode::Encode(race);
    EXPECT_LT(code.size(), 100u);
    std::string typed;
    for (size_t i = 0; i < code.size(); ++i) {
        // Gives the code as a person might type it, in lower case with a dash after every four
        // symbols: ABCDEFGHJ becomes abcd-efgh-j.
        if (i > 0 && i % 4 == 0) typed += '-';
        // The cast to unsigned char is needed because tolower is undefined for negative char
        // values.
        typed += static_cast<char>(std::tolower(static_cast<unsigned char>(code[i])));
    }
    ASSERT_TRUE(ShareCode::Decode(" " + typed + "\n", VERSION).race);
    EXPECT_EQ(*ShareCode::Decode(ShareCode::Grouped(code), VERSION).race, race);
    EXPECT_EQ(ShareCode::Grouped("ABCDEFGHJ"), "ABCD EFGH J");
    EXPECT_EQ(*ShareCode::Decode(typed, VERSION).race, race);
}

TEST(ShareCode, DamagedOrForeignTextIsRefusedWithItsReason) {
    const std::string code = ShareCode::Encode(SampleRace());
    std::string flipped = code;
    // The replacement always differs from the symbol it replaces: an A becomes B and anything else
    // becomes A. The length stays the same, so only the content is wrong.
    flipped[code.size() / 2] = flipped[code.size() / 2] == 'A' ? 'B' : 'A';
    struct Case {
        const char* name;
        std::string text;
        std::string says;
    };
    // The text in says is looked for within the message, so the rest of the wording may change.
    // Each input is meant to reach one reason: the overlong text uses only valid symbols, and the
    // U replaces a symbol without changing the length.
    const Case cases[] = {
        {"empty", "", "no race code"},
        {"only dashes", "- -", "no race code"},
        {"too long", std::string(ShareCode::MAX_CHARS + 1, '0'), "too long"},
        {"a letter no code has", code.substr(0, 5) + "U" + code.substr(6), "characters"},
        {"punctuation", code + "!", "characters"},
        {"one symbol changed", flipped, "damaged"},
        {"cut short", code.substr(0, code.size() - 3), "damaged"},
        {"one symbol more", code + "0", "damaged"},
        {"a few symbols", "ABC", "damaged"},
    };
    for (const Case& c : cases) {
        const ShareCode::Decoded got = ShareCode::Decode(c.text, VERSION);
        EXPECT_FALSE(got.race) << c.name;
        EXPECT_NE(got.problem.find(c.says), std::string::npos) << c.name << ": " << got.problem;
    }
}

// Every single-symbol change anywhere in a code is caught: none reads as a race.
TEST(ShareCode, NoSingleSymbolChangeReadsAsARace) {
    const std::string code = ShareCode::Encode(SampleRace());
    // These are the 32 symbols a code may use: the digits and the capitals without I, L, O and U.
    const std::string alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
    for (size_t i = 0; i < code.size(); ++i)
        for (char c : alphabet) {
            // Putting the same symbol back would give the sound code, which does decode. That
            // leaves 31 changes to try at each position.
            if (c == code[i]) continue;
            std::string changed = code;
            changed[i] = c;
            EXPECT_FALSE(ShareCode::Decode(changed, VERSION).race) << i << c;
        }
}

// Random text that happens to use the alphabet is refused, and reading it never crashes.
TEST(ShareCode, RandomTextIsNeverARace) {
    // The fixed seed produces the same texts on every run, so a failure can be repeated. Lengths
    // run from 1 to 80.
    std::mt19937 random(7);
    const std::string alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
    for (int i = 0; i < 5000; ++i) {
        std::string text(static_cast<size_t>(1 + random() % 80), '0');
        for (char& c : text) c = alphabet[random() % alphabet.size()];
        EXPECT_FALSE(ShareCode::Decode(text, VERSION).race) << text;
    }
}

TEST(ShareCode, ACodeOfAnotherVersionSaysWhichMadeIt) {
    SharedRace race = SampleRace();
    race.version = "0.2.3";
    // Encode takes the version from the race, not from the running game, so this code is undamaged
    // and is refused for its version alone. The message must name both versions.
    const ShareCode::Decoded got = ShareCode::Decode(ShareCode::Encode(race), VERSION);
    ASSERT_FALSE(got.race);
    EXPECT_NE(got.problem.find("version 0.2.3"), std::string::npos) << got.problem;
    EXPECT_NE(got.problem.find("this is version 0.1.0"), std::string::npos) << got.problem;
}

TEST(ShareCode, OnlyRacesACodeCanHoldAreEncoded) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because none of the lambdas below captures anything.
        void (*spoil)(SharedRace&);
    };
    // Each case spoils one field of a race that otherwise encodes, so the exception can come only
    // from that field. Together they ask for a three-part numeric version, a level of at least 0,
    // a start no later than MAX_FRAME, and taps that rise strictly within 1 to MAX_FRAME.
    const Case cases[] = {
        {"no version", [](SharedRace& r) { r.version = "dev"; }},
        {"two-part version", [](SharedRace& r) { r.version = "1.2"; }},
        {"taps out of order",
         [](SharedRace& r) {
             r.taps = {5, 3};
         }},
        {"two taps in a frame",
         [](SharedRace& r) {
             r.taps = {5, 5};
         }},
        {"a tap at frame 0", [](SharedRace& r) { r.taps = {0}; }},
        {"a tap past the limit", [](SharedRace& r) { r.taps = {ShareCode::MAX_FRAME + 1}; }},
        {"a negative level", [](SharedRace& r) { r.level = -1; }},
        {"a start past the limit", [](SharedRace& r) { r.startPress = ShareCode::MAX_FRAME + 1; }},
    };
    for (const Case& c : cases) {
        SharedRace race = SampleRace();
        c.spoil(race);
        EXPECT_THROW(ShareCode::Encode(race), std::invalid_argument) << c.name;
    }
}

TEST(ShareCode, TheLinkCarriesTheCodeInItsFragment) {
    EXPECT_EQ(ShareCode::Fragment("ABC123"), "#race=ABC123");
    EXPECT_EQ(ShareCode::CodeFromFragment("#race=ABC123"), "ABC123");
    // The leading # is optional, and the code ends at the next &, so further parameters do not
    // become part of it. A fragment without the race key gives an empty string.
    EXPECT_EQ(ShareCode::CodeFromFragment("race=ABC123&x=1"), "ABC123");
    EXPECT_EQ(ShareCode::CodeFromFragment("#other=ABC123"), "");
    EXPECT_EQ(ShareCode::CodeFromFragment(""), "");
}

}  // namespace
