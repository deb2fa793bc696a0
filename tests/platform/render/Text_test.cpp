/*
 * Follows text from raw bytes to placed glyphs, then the store that hands out pictures and fonts.
 * Bytes are decoded to characters, a font finds each one in the first of its files that can supply
 * it and draws it into an atlas page on first use, and the layout wraps and shrinks the glyphs
 * into a rectangle. Because drawing happens on demand, the order of requests decides where glyphs
 * land, which the test of prepared glyphs relies on. Damaged inputs are made in a scratch
 * directory by editing the bytes of a real font or picture, and must end in an error or problem
 * that names the file, or in a result within bounds.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/content/ResourceStore.h"
#include "platform/media/PngFile.h"
#include "platform/render/UIAssets.h"
#include "platform/render/text/Font.h"
#include "platform/render/text/TextLayout.h"
#include "platform/render/text/Utf8.h"
#include "support/ScratchDir.h"

namespace {

using engine::DecodeUtf8;
using engine::Font;
using engine::TextAlignment;
using engine::UIRect;
using ::testing::HasSubstr;

// The main file in these tests, and the source of the bytes for the damaged fonts.
const std::filesystem::path MAIN_FONT = std::filesystem::path(LANERUSH_TEST_CONTENT_DIR) / "Fonts/DejaVuSans-Bold.ttf";
// Serves as the second file of a font, so glyphs taken from it report face 1.
const std::filesystem::path CJK_FONT = std::filesystem::path(LANERUSH_TEST_CONTENT_DIR) / "Fonts/NamesCJK.ttf";

// The bytes are a std::string so that a case can hold a zero byte, which would end a plain C
// string early.
struct Utf8Case {
    const char* what;
    std::string bytes;
    std::u32string expected;
};

TEST(Utf8, DecodesValidTextAndReplacesEachBadSequenceOnce) {
    const char32_t R = engine::REPLACEMENT_CHARACTER;
    // A \x escape takes in each hex digit that follows, so the literals are split where such a
    // letter comes next: without the split, \xAF and b would be read as one escape. The cases also
    // fix how much a bad sequence swallows: E2 82 before A costs one replacement and keeps the A,
    // while FF FE costs two, since neither byte can start a sequence.
    const std::vector<Utf8Case> cases = {
        {"ascii", "Level 7", U"Level 7"},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8F\x81", U"\u00E9\u20AC\U0001F3C1"},
        {"overlong slash",
         "a\xC0\xAF"
         "b",
         std::u32string{U'a', R, U'b'}},
        {"overlong three-byte", "\xE0\x80\xAF", std::u32string{R}},
        {"surrogate",
         "\xED\xA0\x80"
         "x",
         std::u32string{R, U'x'}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", std::u32string{R}},
        {"cut short before a letter",
         "\xE2\x82"
         "A",
         std::u32string{R, U'A'}},
        {"cut short at the end", "ok\xF0\x9F", std::u32string{U'o', U'k', R}},
        {"stray continuation",
         "\x80"
         "z",
         std::u32string{R, U'z'}},
        {"never a lead byte", "\xFF\xFE", std::u32string{R, R}},
        {"embedded zero", std::string("a\0b", 3), std::u32string{U'a', 0, U'b'}},
    };
    for (const Utf8Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecodeUtf8(c.bytes), c.expected);
    }
}

// The distance field at a point of a glyph's quad (fractions of the quad, y up).
int FieldAt(const Font& font, const engine::GlyphInfo& g, float fx, float fy) {
    const engine::AtlasPage& page = font.Pages().at(g.page);
    float u = g.uvMin.x + (g.uvMax.x - g.uvMin.x) * fx;
    // With fy = 0 this is uvMax.y, the lowest row of the glyph.
    float v = g.uvMax.y - (g.uvMax.y - g.uvMin.y) * fy;  // rows run top down
    // Truncation picks the texel that holds the point. Callers keep the fractions below 1, because
    // a u of exactly 1 would give x = width, one past the end of the row.
    int x = static_cast<int>(u * page.width), y = static_cast<int>(v * page.height);
    return page.pixels.at(size_t(y) * page.width + x);
}

TEST(Font, RasterisesGlyphsIntoTheAtlasOnFirstUse) {
    Font font({MAIN_FONT}, 48.0f, nullptr);
    EXPECT_GT(font.Ascent(), 0.0f);
    EXPECT_LT(font.Descent(), 0.0f);
    EXPECT_TRUE(font.Pages().empty()) << "nothing is rasterised before it is asked for";

    const engine::GlyphInfo& l = font.Glyph(U'l');
    ASSERT_TRUE(l.HasQuad());
    // Face 0 is the first file in the list. Index 0 is a font's missing-glyph entry, so any other
    // index means the character was really found.
    EXPECT_EQ(l.face, 0);
    EXPECT_NE(l.index, 0);
    // The field is high inside the stem, low at the padded corners.
    EXPECT_GT(FieldAt(font, l, 0.5f, 0.5f), 128);
    EXPECT_LT(FieldAt(font, l, 0.02f, 0.02f), 40);
    // At size 48 the limit is 28.8, measured upwards from the baseline.
    EXPECT_GT(l.inkMax.y, 0.6f * 48.0f) << "an ascender reaches high above the baseline";

    // Copied before the second request, so the comparison is with the old number and not with the
    // page's current one.
    int version = font.Pages()[0].version;
    font.Glyph(U'l');
    EXPECT_EQ(font.Pages()[0].version, version) << "a known glyph is not drawn again";

    const engine::GlyphInfo& space = font.Glyph(U' ');
    EXPECT_FALSE(space.HasQuad());
    EXPECT_GT(space.advance, 0.0f);

    // Every printable ASCII character has its own place on the page.
    std::vector<glm::vec2> corners;
    for (char32_t c = U'!'; c <= U'~'; ++c) {
        const engine::GlyphInfo& g = font.Glyph(c);
        ASSERT_TRUE(g.HasQuad()) << char(c);
        EXPECT_NE(g.index, 0) << char(c);
        // Only the corners are compared, not the pages, so the check counts on all 94 characters
        // fitting on one page at this size; a second page could use the same corner again.
        for (const glm::vec2& seen : corners) EXPECT_NE(seen, g.uvMin) << char(c);
        corners.push_back(g.uvMin);
    }
}

TEST(Font, FallbackFilesFillInMissingCharacters) {
    Font alone({MAIN_FONT}, 32.0f, nullptr);
    Font withFallback({MAIN_FONT, CJK_FONT}, 32.0f, nullptr);
    // A character the main file lacks and the fallback has.
    char32_t found = 0;
    // Searches for a suitable character instead of naming one, so the test doesn't depend on which
    // characters the names font holds. Zero stands for none yet and lets the loop stop at the
    // first hit.
    for (char32_t c = 0x2100; c < 0x1F000 && !found; ++c)
        if (!alone.Has(c) && withFallback.FaceOf(c) == 1) found = c;
    ASSERT_NE(found, 0u) << "the names font should cover characters the bold font does not";

    const engine::GlyphInfo& fromFallback = withFallback.Glyph(found);
    EXPECT_EQ(fromFallback.face, 1);
    EXPECT_NE(fromFallback.index, 0);
    EXPECT_TRUE(fromFallback.HasQuad());
    EXPECT_EQ(withFallback.Glyph(U'A').face, 0) << "the main file wins where it has the glyph";
    // Without the fallback the main file's missing-glyph box stands in.
    EXPECT_EQ(alone.Glyph(found).index, 0);
    // FaceOf tells that no file has the character, where Glyph still answers with index 0.
    EXPECT_EQ(alone.FaceOf(found), -1);
}

TEST(Font, UnusableFilesAreNamed) {
    testsupport::ScratchDir dir;
    std::filesystem::path garbage = dir.Write("garbage.ttf", "this is not a font at all, only text");
    // A real font cut off: its table directory points past the end of the file.
    std::string head(4096, '\0');
    {
        std::ifstream in(MAIN_FONT, std::ios::binary);
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
    }
    std::filesystem::path cut = dir.Write("cut.ttf", head);
    // Three ways to fail: contents that are no font, a font that ends too soon and a file that
    // doesn't exist. Each is tried twice, as the only file, where the constructor must throw, and
    // behind a good one, where it must carry on and add one line to the list.
    for (const std::filesystem::path& bad : {garbage, cut, dir / "absent.ttf"}) {
        SCOPED_TRACE(bad.string());
        try {
            Font font({bad}, 32.0f, nullptr);
            // Reached only if the constructor returned. An exception of another type isn't caught
            // below and fails the test as well.
            ADD_FAILURE() << "a bad main file must throw";
        } catch (const engine::FontError& e) {
            EXPECT_THAT(e.what(), HasSubstr(bad.filename().string()));
        }
        std::vector<std::string> problems;
        Font font({MAIN_FONT, bad}, 32.0f, &problems);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_THAT(problems[0], HasSubstr(bad.filename().string()));
        EXPECT_TRUE(font.Glyph(U'A').HasQuad()) << "a bad fallback leaves the main file working";
    }
}

// A one-font collection (.ttc) around a TTF: the font moves 16 bytes on, and so do its tables.
std::string AsCollection(const std::filesystem::path& ttf) {
    std::ifstream in(ttf, std::ios::binary);
    // The extra parentheses keep this from being read as the declaration of a function.
    std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each char goes through uint8_t first: where char is signed, a byte of 0x80 or more would
    // otherwise fill the upper bits with ones.
    auto u32 = [&](size_t at) {
        return (uint32_t(uint8_t(font[at])) << 24) | (uint32_t(uint8_t(font[at + 1])) << 16) |
               (uint32_t(uint8_t(font[at + 2])) << 8) | uint8_t(font[at + 3]);
    };
    // A TTF starts with 12 bytes that hold the number of tables at offset 4, followed by records
    // of 16 bytes with the table's offset at byte 8. Numbers are stored with the high byte first.
    size_t tables = (size_t(uint8_t(font[4])) << 8) | uint8_t(font[5]);
    for (size_t i = 0; i < tables; ++i) {
        // Table offsets count from the start of the file, even inside a collection, so each grows
        // by the length of the header put in front. Without this the tables would be looked for 16
        // bytes too early.
        uint32_t moved = u32(12 + i * 16 + 8) + 16;
        for (int b = 0; b < 4; ++b) font[12 + i * 16 + 8 + b] = char((moved >> (24 - 8 * b)) & 0xFF);
    }
    // The length is given because the literal contains zero bytes. Its last byte, 0x10, is where
    // the font begins: the same 16 that was added to the offsets.
    std::string header("ttcf\0\1\0\0\0\0\0\1\0\0\0\x10", 16);
    return header + font;
}

TEST(Font, ReadsTheFirstFontOfACollection) {
    testsupport::ScratchDir dir;
    std::filesystem::path ttc = dir.Write("fonts.ttc", AsCollection(MAIN_FONT));
    Font font({ttc}, 32.0f, nullptr);
    EXPECT_TRUE(font.Glyph(U'W').HasQuad());
    EXPECT_NE(font.Glyph(U'W').index, 0);
    // A collection header that promises more than the file holds is refused.
    std::filesystem::path cut = dir.Write("cut.ttc", AsCollection(MAIN_FONT).substr(0, 600));
    EXPECT_THROW(Font({cut}, 32.0f, nullptr), engine::FontError);
}

// Binary mode keeps line-end bytes as they are on each platform. A file that can't be opened
// yields an empty string.
std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Reads up to 4 bytes, high byte first: 1, 2 gives 1 * 256 + 2 = 258. The caller keeps at + bytes
// within the string.
uint32_t BigEndian(const std::string& d, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | uint8_t(d[at + i]);
    return v;
}

// Offset and length of a table of a TTF, from its table directory.
std::pair<size_t, size_t> Table(const std::string& ttf, const std::string& tag) {
    size_t tables = BigEndian(ttf, 4, 2);
    for (size_t i = 0; i < tables; ++i)
        if (ttf.compare(12 + i * 16, 4, tag) == 0)
            return {BigEndian(ttf, 12 + i * 16 + 8, 4), BigEndian(ttf, 12 + i * 16 + 12, 4)};
    // A length of 0 marks a missing table, which the damage test checks before it uses the offset.
    return {0, 0};
}

// The bold font with a legal em of 16 units under outlines drawn for 2048: every glyph is a
// hundred ems tall.
std::string WithTinyEm() {
    std::string font = ReadBytes(MAIN_FONT);
    size_t head = Table(font, "head").first;
    // Bytes 18 and 19 of the head table hold the units per em, high byte first, so 0 and 16 make
    // 16. Glyphs then come out 2048 / 16 = 128 times as large for the same font size. The checksum
    // in the directory keeps its old value, and the font must still open.
    font[head + 18] = 0;
    font[head + 19] = 16;
    return font;
}

TEST(Font, DamagedTablesAreRefusedOrDrawnWithinBounds) {
    testsupport::ScratchDir dir;
    const std::string original = ReadBytes(MAIN_FONT);
    const float size = 32.0f;
    int opened = 0, cases = 0;
    // Bits flipped through every table a glyph is found, measured and drawn by.
    for (const char* tag : {"cmap", "loca", "glyf", "hmtx", "hhea", "maxp", "head", "kern", "GPOS"}) {
        auto [offset, length] = Table(original, tag);
        // A table the font lacks would leave nothing to damage, so its absence stops the test
        // instead of passing unseen.
        ASSERT_GT(length, 0u) << tag;
        for (size_t k = 0; k < 24; ++k) {
            std::string damaged = original;
            // Spreads 24 flips over the table and varies the byte within a field and the bit
            // within a byte. With a length of 2400 and k = 5 it is byte 500 + 1 and bit 5.
            // Multiplying before dividing keeps the steps even when the length isn't a multiple of
            // 24.
            damaged[offset + (length * k) / 24 + k % 4] ^= char(1 << (k % 8));
            std::filesystem::path file = dir.Write(std::string(tag) + std::to_string(k) + ".ttf", damaged);
            SCOPED_TRACE(file.filename().string());
            ++cases;
            try {
                Font font({file}, size, nullptr);
                ++opened;
                for (char32_t c : std::u32string(U"LANE RUSH 2nd Level 1")) {
                    const engine::GlyphInfo& glyph = font.Glyph(c);
                    glm::vec2 extent = glyph.quadMax - glyph.quadMin;
                    // A drawn glyph may be four times the font size plus the field's spread on
                    // both sides, with 2 left over as a margin. Without a limit a damaged outline
                    // or scale could ask for an enormous field.
                    EXPECT_LE(std::max(extent.x, extent.y), 4.0f * size + 2.0f * font.Spread() + 2.0f);
                }
                // The value doesn't matter: the lookup just has to come back from damaged kern and
                // GPOS tables.
                font.Kerning(font.Glyph(U'A'), font.Glyph(U'V'));
            } catch (const engine::FontError& e) {
                EXPECT_THAT(e.what(), HasSubstr(file.filename().string()));
            }
        }
    }
    // Keeps the test from passing by refusing everything: of the 9 * 24 = 216 fonts more than 108
    // must open.
    EXPECT_GT(opened, cases / 2) << "most single flips leave a usable font";
}

TEST(Font, AGlyphMuchLargerThanItsEmIsMeasuredButNotDrawn) {
    // A legal em of 16 units under outlines drawn for 2048: every glyph is a hundred ems tall.
    // Its field would take minutes; it is skipped before any is computed.
    testsupport::ScratchDir dir;
    Font tiny({dir.Write("tiny-em.ttf", WithTinyEm())}, 48.0f, nullptr);
    const engine::GlyphInfo& glyph = tiny.Glyph(U'L');
    EXPECT_FALSE(glyph.HasQuad());
    EXPECT_GT(glyph.advance, 48.0f * 10.0f) << "still measured, in its own huge units";
    // The same letter at the same size from the unchanged font does have a quad, so the small em
    // is what keeps the other from being drawn.
    EXPECT_TRUE(Font({MAIN_FONT}, 48.0f, nullptr).Glyph(U'L').HasQuad());
}

TEST(Font, ABrokenMainFileOrGlyphGivesWayToTheFallback) {
    testsupport::ScratchDir dir;
    std::filesystem::path garbage = dir.Write("garbage.ttf", "not a font");
    std::vector<std::string> problems;
    // One usable file is enough, even if it isn't the first. A bad file on its own throws, as the
    // test of unusable files shows.
    Font fallbackOnly({garbage, MAIN_FONT}, 32.0f, &problems);
    EXPECT_TRUE(fallbackOnly.Glyph(U'A').HasQuad()) << "the text still shows";
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_THAT(problems[0], HasSubstr("garbage.ttf"));
    EXPECT_GT(fallbackOnly.LineHeight(), 0.0f);

    // Every outline of the main file is far too large to draw: the fallback's are drawn.
    Font font({dir.Write("huge.ttf", WithTinyEm()), MAIN_FONT}, 32.0f, nullptr);
    const engine::GlyphInfo& l = font.Glyph(U'L');
    EXPECT_TRUE(l.HasQuad());
    EXPECT_EQ(l.face, 1);
    // Holds characters whose outline in an earlier file was given up, even though the fallback
    // drew them.
    EXPECT_THAT(font.Undrawable(), ::testing::ElementsAre(U'L'));
    EXPECT_TRUE(font.Glyph(U' ').advance > 0.0f);
    EXPECT_THAT(font.Undrawable(), ::testing::ElementsAre(U'L')) << "a space has nothing to draw";
}

// Fields drawn ahead on threads of their own land in the atlas exactly where, and as, fields
// drawn one by one on first use do: the same glyphs, pages and pixels, fallbacks included.
TEST(Font, PreparedGlyphsFillTheAtlasAsGlyphsDrawnOneByOne) {
    testsupport::ScratchDir dir;
    const std::filesystem::path hugeFont = dir.Write("huge.ttf", WithTinyEm());
    // Characters the names font draws and the bold font lacks.
    std::u32string names;
    Font probe({MAIN_FONT, CJK_FONT}, 32.0f, nullptr);
    // Stops at three characters. They are looked up through a font of their own, so the two fonts
    // compared below start with empty atlases.
    for (char32_t c = 0x3000; c < 0xA000 && names.size() < 3; ++c)
        if (probe.FaceOf(c) == 1) names += c;
    ASSERT_EQ(names.size(), 3u);
    struct Case {
        const char* name;
        std::vector<std::filesystem::path> files;
        std::u32string text;
        char32_t fromFallback;  // a character the second file draws
    };
    // The first text repeats LEVEL, so duplicates within one call are covered. The last has a
    // single new glyph, and 0 there skips the check of the second file.
    const std::vector<Case> cases{
        {"main and fallback",
         {MAIN_FONT, CJK_FONT},
         U"LEVEL 12 " + names + U" Tap to race! LEVEL \U0010FFFD",
         names[0]},
        {"a main file too large to draw", {hugeFont, MAIN_FONT}, U"Lane Rush 3", U'L'},
        {"one new glyph", {MAIN_FONT}, U"WWW", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Font oneByOne(c.files, 48.0f, nullptr);
        Font prepared(c.files, 48.0f, nullptr);
        prepared.Prepare(c.text);
        prepared.Prepare(c.text);  // twice: nothing is drawn twice or lost
        // The first font draws in the order of the text, so Prepare must hand out places by first
        // appearance and not by which thread finishes first; otherwise the corners below would
        // differ from run to run.
        for (char32_t ch : c.text) {
            const engine::GlyphInfo& a = oneByOne.Glyph(ch);
            const engine::GlyphInfo& b = prepared.Glyph(ch);
            EXPECT_EQ(a.page, b.page) << static_cast<uint32_t>(ch);
            EXPECT_EQ(a.face, b.face);
            EXPECT_EQ(a.index, b.index);
            // Compared without a tolerance, here and below: both ways must do the same arithmetic,
            // so a difference in the last bit counts as a failure.
            EXPECT_EQ(a.advance, b.advance);
            EXPECT_EQ(a.quadMin, b.quadMin);
            EXPECT_EQ(a.quadMax, b.quadMax);
            EXPECT_EQ(a.uvMin, b.uvMin);
            EXPECT_EQ(a.uvMax, b.uvMax);
        }
        if (c.fromFallback) {
            EXPECT_EQ(prepared.Glyph(c.fromFallback).face, 1);
        }
        EXPECT_EQ(oneByOne.Undrawable(), prepared.Undrawable());
        ASSERT_EQ(oneByOne.Pages().size(), prepared.Pages().size());
        ASSERT_FALSE(oneByOne.Pages().empty());
        for (size_t i = 0; i < oneByOne.Pages().size(); ++i) {
            // Equal versions show that preparing changed each page as many times as drawing one by
            // one did, not just to the same final picture.
            EXPECT_EQ(oneByOne.Pages()[i].version, prepared.Pages()[i].version);
            EXPECT_TRUE(oneByOne.Pages()[i].pixels == prepared.Pages()[i].pixels) << "page " << i;
        }
    }
}

// Lets a test name only what it varies. The text is decoded from UTF-8 on the way, so a case can
// give its characters as escaped bytes.
engine::TextLayout Lay(Font& font, const std::string& text, float size, UIRect rect,
                       TextAlignment alignment = TextAlignment::MiddleCenter, float outline = 0.0f) {
    engine::TextStyle style;
    style.fontSize = size;
    style.alignment = alignment;
    style.outline = outline;
    return engine::LayoutText(font, DecodeUtf8(text), style, rect);
}

// The slack of 1e-3 absorbs rounding when ink touches the edge of its rectangle.
void ExpectInside(const UIRect& inner, const UIRect& outer) {
    EXPECT_GE(inner.min.x, outer.min.x - 1e-3f);
    EXPECT_GE(inner.min.y, outer.min.y - 1e-3f);
    EXPECT_LE(inner.max.x, outer.max.x + 1e-3f);
    EXPECT_LE(inner.max.y, outer.max.y + 1e-3f);
}

TEST(TextLayout, WrapsAtSpacesBeforeItShrinks) {
    Font font({MAIN_FONT}, 48.0f, nullptr);
    UIRect wide{{0, 0}, {2000, 200}};
    auto one = Lay(font, "TAP TO CHANGE LANE", 60, wide);
    EXPECT_EQ(one.lines, 1);
    EXPECT_EQ(one.fontSize, 60.0f);
    // TAP, TO, CHANGE and LANE have 3 + 2 + 6 + 4 = 15 letters.
    EXPECT_EQ(one.glyphs.size(), 15u) << "spaces have no quad";

    UIRect narrow{{0, 0}, {420, 400}};
    auto wrapped = Lay(font, "TAP TO CHANGE LANE", 60, narrow);
    EXPECT_GT(wrapped.lines, 1);
    EXPECT_EQ(wrapped.fontSize, 60.0f) << "wrapping alone makes it fit";
    ExpectInside(wrapped.ink, narrow);

    // The rectangle has room for both words on one line, so the second line can come only from the
    // line break in the text.
    auto forced = Lay(font, "LEVEL\nCOMPLETE", 60, wide);
    EXPECT_EQ(forced.lines, 2);
}

TEST(TextLayout, ShrinksUntilTheTextFitsItsRectangle) {
    Font font({MAIN_FONT}, 48.0f, nullptr);
    struct Case {
        const char* what;
        std::string text;
        UIRect rect;
    };
    // Each rectangle is given as its lowest and highest corner: the first one is 200 by 200, the
    // flat one 300 by 30. All are too small for the requested size of 120, for a different reason
    // each.
    const std::vector<Case> cases = {
        {"a word wider than the rectangle", "CONGRATULATIONS", {{10, 10}, {210, 210}}},
        {"too many lines", "ONE TWO THREE FOUR FIVE SIX SEVEN", {{0, 0}, {300, 80}}},
        {"a flat wide box", "Place: 12th", {{-50, 900}, {250, 930}}},
        {"characters the font lacks", "\xE4\xB8\xAD\xE6\x96\x87 Bob", {{0, 0}, {90, 60}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto layout = Lay(font, c.text, 120, c.rect, TextAlignment::MiddleCenter, 0.1f);
        EXPECT_TRUE(layout.fits);
        EXPECT_LT(layout.fontSize, 120.0f);
        EXPECT_GT(layout.fontSize, 5.0f);
        ASSERT_FALSE(layout.glyphs.empty());
        ExpectInside(layout.ink, c.rect);
        // Shrunk no further than needed: a size a tenth larger would not have fit.
        auto larger = Lay(font, c.text, layout.fontSize * 1.1f, c.rect, TextAlignment::MiddleCenter, 0.1f);
        // Asking for a tenth more must end below what was asked: if the first layout settled on
        // 40, a request for 44 has to shrink again. A search that stopped too early would get its
        // 44.
        EXPECT_LT(larger.fontSize, layout.fontSize * 1.1f);
    }
    // With no width there is no size that fits, so the layout must give up with no glyphs instead
    // of shrinking on.
    auto none = Lay(font, "X", 40, {{0, 0}, {0, 50}});
    EXPECT_FALSE(none.fits);
    EXPECT_TRUE(none.glyphs.empty());
}

TEST(TextLayout, AlignsInsideTheRectangle) {
    Font font({MAIN_FONT}, 48.0f, nullptr);
    UIRect box{{100, 100}, {900, 500}};
    struct Case {
        TextAlignment alignment;
        float h;  // 0 left, 0.5 centre, 1 right
        float v;  // 0 bottom, 0.5 middle, 1 top
    };
    const std::vector<Case> cases = {
        {TextAlignment::UpperLeft, 0, 1},          {TextAlignment::UpperCenter, 0.5f, 1},
        {TextAlignment::UpperRight, 1, 1},         {TextAlignment::MiddleLeft, 0, 0.5f},
        {TextAlignment::MiddleCenter, 0.5f, 0.5f}, {TextAlignment::MiddleRight, 1, 0.5f},
        {TextAlignment::LowerLeft, 0, 0},          {TextAlignment::LowerRight, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        auto layout = Lay(font, "HI", 80, box, c.alignment);
        ASSERT_TRUE(layout.fits);
        ExpectInside(layout.ink, box);
        // What the ink leaves free in the box is shared out by the alignment. Ink 120 wide in this
        // box of 800 leaves 680, so it starts at 0, 340 or 680 for left, centre and right, far
        // more apart than the tolerance of 12.
        float spareX = box.Width() - layout.ink.Width(), spareY = box.Height() - layout.ink.Height();
        // Ink sits where the alignment asks, within the glyphs' side bearings and descent.
        EXPECT_NEAR(layout.ink.min.x - box.min.x, spareX * c.h, 12.0f);
        EXPECT_NEAR(layout.ink.min.y - box.min.y, spareY * c.v, 25.0f);
    }
}

TEST(UIAssets, APictureOverTheLimitsIsRefusedFromItsHeader) {
    testsupport::ScratchDir dir;
    // A header claiming 9000 x 16 pixels, and nothing after it: it must not be decoded at all.
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x23\x28\0\0\0\x10\x08\x06\0\0\0\0\0\0\0", 33);
    dir.Write("content/Sprites/wide.png", png);
    std::vector<uint8_t> pixels(4 * 4 * 4, 200);
    ASSERT_TRUE(engine::WritePng((dir / "content/Sprites/small.png").string(), 4, 4, pixels));
    engine::ResourceStore store(dir / "content");
    engine::UIAssets assets(store);
    EXPECT_EQ(assets.Sprite("wide"), nullptr);
    ASSERT_EQ(assets.Problems().size(), 1u);
    EXPECT_THAT(assets.Problems()[0], HasSubstr("wide.png"));
    EXPECT_THAT(assets.Problems()[0], HasSubstr("9000 x 16"));
    // Refusing one picture leaves the others in the same store available.
    const engine::SpriteImage* small = assets.Sprite("small");
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->width, 4);
    EXPECT_EQ(small->rgba, pixels);

    // One bit changed inside the pixel data is caught by its chunk's checksum; an empty data
    // chunk before the real one (legal) still decodes.
    std::string png4 = ReadBytes(dir / "content/Sprites/small.png");
    const size_t idat = png4.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    std::string flipped = png4;
    // IDAT is found at the chunk's type field, so its data begins 4 bytes later and this is the
    // third data byte. The first two are the zlib header, so the flip lands in the compressed
    // stream itself.
    flipped[idat + 6] ^= 0x10;
    std::vector<uint8_t> flippedBytes(flipped.begin(), flipped.end());
    engine::DecodedImage image;
    std::string problem;
    EXPECT_FALSE(engine::DecodePng(flippedBytes, engine::ImageLimits{}, image, problem));
    EXPECT_THAT(problem, HasSubstr("checksum"));
    // A chunk is length, type, data and checksum, so one without data takes 12 bytes. Its checksum
    // still has to be right, as it covers the type too.
    const std::string emptyIdat("\0\0\0\0IDAT\x35\xaf\x06\x1e", 12);
    // A chunk begins with its length, 4 bytes before the type that was found. Inserting at idat
    // itself would tear the real chunk apart.
    std::string padded = png4.substr(0, idat - 4) + emptyIdat + png4.substr(idat - 4);
    std::vector<uint8_t> paddedBytes(padded.begin(), padded.end());
    ASSERT_TRUE(engine::DecodePng(paddedBytes, engine::ImageLimits{}, image, problem)) << problem;
    EXPECT_EQ(image.rgba, pixels);
}

// A written picture reads back texel for texel, whatever its size and contents: flat runs,
// a gradient and noise, on sizes that are not a multiple of anything.
TEST(UIAssets, AWrittenPictureReadsBackExactly) {
    testsupport::ScratchDir dir;
    for (const glm::ivec2 size : {glm::ivec2(1, 1), glm::ivec2(37, 23), glm::ivec2(540, 96)}) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        std::vector<uint8_t> pixels(size_t(size.x) * size.y * 4);
        // A fixed start gives each run the same picture, so a failure can be repeated.
        uint32_t noise = 12345;
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x) {
                uint8_t* p = &pixels[(size_t(y) * size.x + x) * 4];
                // The unsigned product wraps round by definition. Only the top byte is used below,
                // because the low bits of a generator of this kind repeat after a few steps.
                noise = noise * 1664525u + 1013904223u;
                // The left third is flat and the rest climbs: at width 37 columns 0 to 11 hold 40
                // and column 12 holds 12 * 255 / 37 = 82.
                p[0] = x < size.x / 3 ? 40 : static_cast<uint8_t>(x * 255 / size.x);
                p[1] = static_cast<uint8_t>(y * 7);
                p[2] = static_cast<uint8_t>(noise >> 24);
                // Even rows are fully transparent in column 0 and stay so faint near it that a
                // writer that multiplied colours by alpha, or dropped hidden ones, would not give
                // the same bytes back.
                p[3] = y % 2 ? 255 : static_cast<uint8_t>(x);
            }
        const std::string file = (dir / "picture.png").string();
        ASSERT_TRUE(engine::WritePng(file, size.x, size.y, pixels));
        engine::DecodedImage image;
        std::string problem;
        ASSERT_TRUE(engine::DecodePngFile(file, engine::ImageLimits{}, image, problem)) << problem;
        EXPECT_EQ(image.width, size.x);
        EXPECT_EQ(image.height, size.y);
        EXPECT_TRUE(image.rgba == pixels);
    }
}

TEST(UIAssets, MissingAndBrokenFilesAreReportedOnceByName) {
    testsupport::ScratchDir dir;
    dir.Write("content/Sprites/broken.png", "\x89PNG but nothing after it");
    // Copying doesn't create directories; content/ exists by now because the picture was written
    // into it first.
    std::filesystem::copy_file(MAIN_FONT, dir.Path() / "content/font.ttf");
    dir.Write("content/junk.ttf", "junk");
    engine::ResourceStore store(dir / "content");
    engine::UIAssets assets(store);

    EXPECT_EQ(assets.Sprite("absent"), nullptr);
    // The second request must fail without a second report, so the store has to remember failures
    // as well as successes.
    EXPECT_EQ(assets.Sprite("absent"), nullptr);
    EXPECT_EQ(assets.Sprite("broken"), nullptr);
    // Problems are listed in the order of the requests, and the indices used below depend on it: a
    // new request in between would move them.
    ASSERT_EQ(assets.Problems().size(), 2u);
    EXPECT_THAT(assets.Problems()[0], HasSubstr("Sprites/absent.png"));
    EXPECT_THAT(assets.Problems()[1], HasSubstr("broken.png"));

    engine::FontAsset missing;
    missing.file = "Fonts/Nowhere.ttf";
    EXPECT_EQ(assets.FontFor(missing), nullptr);
    EXPECT_EQ(assets.FontFor(missing), nullptr);
    engine::FontAsset junk;
    junk.file = "junk.ttf";
    EXPECT_EQ(assets.FontFor(junk), nullptr);
    engine::FontAsset outside;
    outside.file = "../font.ttf";
    EXPECT_EQ(assets.FontFor(outside), nullptr) << "fonts are read from content/ only";
    engine::FontAsset good;
    good.file = "font.ttf";
    // A fallback that can't be found costs one problem but not the font, whose main file still
    // works.
    good.fallbacks = {"Fonts/NoFallback.ttf"};
    Font* font = assets.FontFor(good);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->Glyph(U'Q').HasQuad());
    // The same pointer means the font was kept, along with the glyphs already in its atlas,
    // instead of being opened again.
    EXPECT_EQ(assets.FontFor(good), font);
    // Two from the sprites and four from the fonts; the repeated requests for the missing font and
    // the good one added none.
    ASSERT_EQ(assets.Problems().size(), 6u);
    EXPECT_THAT(assets.Problems()[2], HasSubstr("Fonts/Nowhere.ttf"));
    EXPECT_THAT(assets.Problems()[3], HasSubstr("junk.ttf"));
    EXPECT_THAT(assets.Problems()[4], HasSubstr("../font.ttf"));
    EXPECT_THAT(assets.Problems()[5], HasSubstr("Fonts/NoFallback.ttf"));
}

}  // namespace
