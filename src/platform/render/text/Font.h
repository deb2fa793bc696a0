#pragma once
// Font: the glyphs of a font asset — its TTF and the fallback TTFs that fill in characters
// it lacks — rasterised on demand as signed distance fields into atlas pages.
//
// A distance field drawn at any size keeps a crisp edge, and the outline of a font asset is
// a second threshold on the same field, so one atlas serves every text size and outline.
// Metrics are in atlas pixels at RasterSize() (the em size), y up from the baseline.
//
// The atlas only grows: a glyph once added keeps its page and place, so a renderer needs to
// upload a page only when its Version() changes.
#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct FT_LibraryRec_;

namespace engine {

// A font file that cannot be used; what() names the file.
class FontError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct GlyphInfo {
    float advance = 0.0f;
    // The distance-field quad around the pen position on the baseline (includes the padding).
    glm::vec2 quadMin{0.0f}, quadMax{0.0f};
    // The glyph's own outline box, without padding; empty for a space.
    glm::vec2 inkMin{0.0f}, inkMax{0.0f};
    glm::vec2 uvMin{0.0f}, uvMax{0.0f};
    int page = -1;  // -1: nothing to draw
    int face = 0;   // the file that supplied it: 0 the main file, 1.. the fallbacks
    int index = 0;  // the glyph index inside that file; 0 is the file's missing-glyph box
    bool HasQuad() const { return page >= 0; }
};

struct AtlasPage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // one byte per texel, row 0 at the top
    int version = 0;
};

class Font {
public:
    struct Face;
    struct Field;  // one glyph's distance field, drawn and not yet placed
    static constexpr int PAGE_SIZE = 1024;

    // `files[0]` is the main file, the rest fallbacks in order. A file that cannot be read or
    // parsed is skipped and described in `problems` (a bad main file leaves the first good
    // fallback in its place); FontError, naming the main file, when none can be used.
    Font(const std::vector<std::filesystem::path>& files, float rasterSize, std::vector<std::string>* problems);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    float RasterSize() const { return m_rasterSize; }
    // Distance in atlas pixels from the glyph edge to where the field reaches 0 or 1.
    float Spread() const { return m_spread; }
    float Ascent() const { return m_ascent; }
    float Descent() const { return m_descent; }  // negative: below the baseline
    float LineGap() const { return m_lineGap; }
    float LineHeight() const { return m_ascent - m_descent + m_lineGap; }

    // The glyph of a character, from the first file that has it; a character no file has
    // gives the main file's missing-glyph box. Rasterised into the atlas on first use.
    const GlyphInfo& Glyph(char32_t codepoint);
    // Draws the fields of the characters of `text` that the atlas lacks, several at once on
    // threads of their own: a frame that shows many new glyphs waits for the slowest share of
    // them rather than for each in turn. Glyph still places each one in the atlas when it is
    // first asked for, so the pages come out the same as without.
    void Prepare(std::u32string_view text);
    // Whether any of the files has the character (no rasterising).
    bool Has(char32_t codepoint) const;
    // The file index that would supply the character, or -1 if none.
    int FaceOf(char32_t codepoint) const;
    // Kerning between two glyphs of the same file, atlas pixels; 0 across files.
    float Kerning(const GlyphInfo& left, const GlyphInfo& right) const;

    const std::vector<AtlasPage>& Pages() const { return m_pages; }
    // Characters asked for whose outline in the main file could not be drawn (damaged, or far
    // larger or more complex than any glyph of a text font): a fallback file that has them
    // draws them instead, else they take their advance and show nothing. Each file says so in
    // the log once.
    const std::vector<char32_t>& Undrawable() const { return m_undrawable; }

private:
    struct Packer;
    // `drawn` is false when the glyph has an outline that could not be drawn.
    GlyphInfo Rasterise(int face, int index, bool& drawn);
    // The advance and ink box of a glyph into `glyph`; whether it has an outline worth a field
    // (not a space, and within the limits of a text font's glyph).
    bool HasDrawableOutline(Face& face, int index, GlyphInfo& glyph, bool& space);
    void ReportUndrawable(int face, char32_t codepoint);
    bool Place(int width, int height, int& page, int& x, int& y);

    FT_LibraryRec_* m_library = nullptr;
    float m_rasterSize;
    float m_spread;
    float m_ascent = 0, m_descent = 0, m_lineGap = 0;
    std::vector<std::unique_ptr<Face>> m_faces;
    std::vector<AtlasPage> m_pages;
    std::vector<std::unique_ptr<Packer>> m_packers;
    std::unordered_map<char32_t, GlyphInfo> m_glyphs;
    std::unordered_map<uint64_t, std::unique_ptr<Field>> m_prepared;  // by face and glyph index
    std::vector<char32_t> m_undrawable;
};

}  // namespace engine
