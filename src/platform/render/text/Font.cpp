#include "platform/render/text/Font.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {

namespace {

// Padding and distance range scale with the raster size, so outlines up to about 0.12 em
// stay inside the field.
constexpr float SPREAD_PER_EM = 0.14f;
constexpr unsigned char ON_EDGE = 128;
// Texels left empty between glyphs so that filtering never mixes neighbours.
constexpr int GAP = 1;

uint32_t ReadU32(const std::vector<unsigned char>& d, size_t at) {
    return (uint32_t(d[at]) << 24) | (uint32_t(d[at + 1]) << 16) | (uint32_t(d[at + 2]) << 8) | d[at + 3];
}

// stb_truetype trusts the table directory; a cut-off file would make it read past the end,
// so every table of the font (the first of a collection) must lie inside the file before it is
// handed over. Gives the font's offset, or -1.
int CheckedFontOffset(const std::vector<unsigned char>& d) {
    if (d.size() < 16) return -1;
    if (d[0] == 't' && d[1] == 't' && d[2] == 'c' && d[3] == 'f' && ReadU32(d, 8) == 0) return -1;
    int offset = stbtt_GetFontOffsetForIndex(d.data(), 0);
    if (offset < 0 || static_cast<size_t>(offset) + 12 > d.size()) return -1;
    size_t base = static_cast<size_t>(offset);
    size_t tables = (size_t(d[base + 4]) << 8) | d[base + 5];
    if (tables == 0 || base + 12 + tables * 16 > d.size()) return -1;
    for (size_t i = 0; i < tables; ++i) {
        size_t record = base + 12 + i * 16;
        uint64_t at = ReadU32(d, record + 8);
        uint64_t length = ReadU32(d, record + 12);
        if (at + length > d.size()) return -1;
    }
    return offset;
}

}  // namespace

struct Font::Face {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float scale = 1.0f;
};

struct Font::Packer {
    stbrp_context context{};
    std::vector<stbrp_node> nodes;
};

Font::Font(const std::vector<std::filesystem::path>& files, float rasterSize, std::vector<std::string>* problems)
    : m_rasterSize(std::clamp(std::isfinite(rasterSize) ? rasterSize : 48.0f, 8.0f, 256.0f)),
      m_spread(std::max(2.0f, std::round(m_rasterSize * SPREAD_PER_EM))) {
    if (files.empty()) throw FontError("a font needs a file");
    for (size_t i = 0; i < files.size(); ++i) {
        const std::filesystem::path& file = files[i];
        auto face = std::make_unique<Face>();
        std::string problem;
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            problem = "cannot read font file '" + file.string() + "'";
        } else {
            face->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            int offset = CheckedFontOffset(face->data);
            if (offset < 0 || !stbtt_InitFont(&face->info, face->data.data(), offset))
                problem = "font file '" + file.string() + "' is not a TrueType font";
        }
        if (!problem.empty()) {
            if (i == 0) throw FontError(problem);
            if (problems) problems->push_back(problem);
            continue;
        }
        face->scale = stbtt_ScaleForMappingEmToPixels(&face->info, m_rasterSize);
        if (i == 0) {
            int ascent = 0, descent = 0, gap = 0;
            stbtt_GetFontVMetrics(&face->info, &ascent, &descent, &gap);
            m_ascent = ascent * face->scale;
            m_descent = descent * face->scale;
            m_lineGap = gap * face->scale;
        }
        m_faces.push_back(std::move(face));
    }
}

Font::~Font() = default;

int Font::FaceOf(char32_t codepoint) const {
    for (size_t i = 0; i < m_faces.size(); ++i)
        if (stbtt_FindGlyphIndex(&m_faces[i]->info, static_cast<int>(codepoint)) != 0) return static_cast<int>(i);
    return -1;
}

bool Font::Has(char32_t codepoint) const {
    return FaceOf(codepoint) >= 0;
}

const GlyphInfo& Font::Glyph(char32_t codepoint) {
    if (auto it = m_glyphs.find(codepoint); it != m_glyphs.end()) return it->second;
    int face = FaceOf(codepoint);
    int index = face >= 0 ? stbtt_FindGlyphIndex(&m_faces[face]->info, static_cast<int>(codepoint)) : 0;
    return m_glyphs.emplace(codepoint, Rasterise(std::max(face, 0), index)).first->second;
}

float Font::Kerning(const GlyphInfo& left, const GlyphInfo& right) const {
    if (left.face != right.face || left.face >= static_cast<int>(m_faces.size())) return 0.0f;
    const Face& f = *m_faces[left.face];
    return stbtt_GetGlyphKernAdvance(&f.info, left.index, right.index) * f.scale;
}

GlyphInfo Font::Rasterise(int faceIndex, int index) {
    Face& face = *m_faces[faceIndex];
    GlyphInfo glyph;
    glyph.face = faceIndex;
    glyph.index = index;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&face.info, index, &advance, &bearing);
    glyph.advance = advance * face.scale;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (stbtt_GetGlyphBox(&face.info, index, &x0, &y0, &x1, &y1)) {
        glyph.inkMin = glm::vec2(x0, y0) * face.scale;
        glyph.inkMax = glm::vec2(x1, y1) * face.scale;
    }
    int width = 0, height = 0, xoff = 0, yoff = 0;
    int padding = static_cast<int>(std::ceil(m_spread));
    unsigned char* field = stbtt_GetGlyphSDF(&face.info, face.scale, index, padding, ON_EDGE, ON_EDGE / m_spread,
                                             &width, &height, &xoff, &yoff);
    if (!field) return glyph;  // a space: advance only
    int page = 0, px = 0, py = 0;
    if (Place(width + GAP, height + GAP, page, px, py)) {
        AtlasPage& target = m_pages[page];
        for (int row = 0; row < height; ++row)
            std::memcpy(&target.pixels[size_t(py + row) * target.width + px], field + size_t(row) * width, width);
        ++target.version;
        glyph.page = page;
        glyph.uvMin = {float(px) / target.width, float(py) / target.height};
        glyph.uvMax = {float(px + width) / target.width, float(py + height) / target.height};
        // The field's top-left corner sits at (xoff, yoff) with y down; the quad is y up.
        glyph.quadMin = {float(xoff), float(-(yoff + height))};
        glyph.quadMax = {float(xoff + width), float(-yoff)};
    }
    stbtt_FreeSDF(field, nullptr);
    return glyph;
}

bool Font::Place(int width, int height, int& page, int& x, int& y) {
    if (width > PAGE_SIZE || height > PAGE_SIZE) return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 1 || m_packers.empty()) {
            auto packer = std::make_unique<Packer>();
            packer->nodes.resize(PAGE_SIZE);
            stbrp_init_target(&packer->context, PAGE_SIZE, PAGE_SIZE, packer->nodes.data(),
                              static_cast<int>(packer->nodes.size()));
            m_packers.push_back(std::move(packer));
            AtlasPage fresh;
            fresh.width = fresh.height = PAGE_SIZE;
            fresh.pixels.assign(size_t(PAGE_SIZE) * PAGE_SIZE, 0);
            m_pages.push_back(std::move(fresh));
        }
        // Only the newest page is filled: older ones are full for glyphs of this size.
        stbrp_rect rect{};
        rect.w = width;
        rect.h = height;
        if (stbrp_pack_rects(&m_packers.back()->context, &rect, 1) && rect.was_packed) {
            page = static_cast<int>(m_pages.size()) - 1;
            x = rect.x;
            y = rect.y;
            return true;
        }
    }
    return false;
}

}  // namespace engine
