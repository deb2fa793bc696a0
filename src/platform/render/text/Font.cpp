#include "platform/render/text/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_MODULE_H
#include FT_OUTLINE_H
#include <spdlog/spdlog.h>
#include <stb_rect_pack.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>
#include <unordered_set>

namespace engine {

namespace {

// Padding and distance range scale with the raster size, so outlines up to about 0.12 em
// stay inside the field. The distance-field renderer takes ranges of 2 to 32 pixels.
constexpr float SPREAD_PER_EM = 0.14f;
constexpr float MIN_SPREAD = 2.0f;
constexpr float MAX_SPREAD = 32.0f;
// Texels left empty between glyphs so that filtering never mixes neighbours.
constexpr int GAP = 1;
// No glyph of a text font is this large; one that is (a font whose em is tiny against its
// outlines, or a damaged glyph) is given its advance only, before any field is computed, so
// its cost never reaches the frame.
constexpr float MAX_GLYPH_EMS = 4.0f;
constexpr int MAX_OUTLINE_POINTS = 4096;

uint64_t FieldKey(int face, int index) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(face)) << 32) | static_cast<uint32_t>(index);
}

}  // namespace

struct Font::Field {
    bool drawn = false;  // false: FreeType could not draw it
    int width = 0, height = 0;
    int left = 0, top = 0;        // the field's top-left corner from the pen, y up
    std::vector<uint8_t> pixels;  // rows top down
};

struct Font::Face {
    std::vector<unsigned char> data;  // FreeType reads the face from here for its whole life
    FT_Face face = nullptr;
    float scale = 1.0f;  // atlas pixels per font unit
    std::string file;
    bool warned = false;
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

// The context points at the nodes and also at storage inside itself, so it must not move once
// initialised. Holding it through a unique_ptr keeps its address fixed when the list of packers
// grows.
struct Font::Packer {
    stbrp_context context{};
    std::vector<stbrp_node> nodes;
};

namespace {

FT_Error SetSize(FT_Face face, float rasterSize) {
    return FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(rasterSize * 64.0f)), 72, 72);
}

// Why the face cannot serve (empty: it can).
std::string OpenFace(FT_Library library, Font::Face& face, float rasterSize) {
    if (FT_New_Memory_Face(library, face.data.data(), static_cast<FT_Long>(face.data.size()), 0, &face.face) != 0)
        return "is not a font FreeType can read";
    if (!FT_IS_SCALABLE(face.face) || face.face->units_per_EM == 0) return "has no outlines to draw";
    if (SetSize(face.face, rasterSize) != 0) return "cannot be set to its size";
    face.scale = rasterSize / static_cast<float>(face.face->units_per_EM);
    return {};
}

}  // namespace

Font::Font(const std::vector<std::filesystem::path>& files, float rasterSize, std::vector<std::string>* problems)
    : m_rasterSize(std::clamp(std::isfinite(rasterSize) ? rasterSize : 48.0f, 8.0f, 256.0f)),
      m_spread(std::clamp(std::round(m_rasterSize * SPREAD_PER_EM), MIN_SPREAD, MAX_SPREAD)) {
    if (files.empty()) throw FontError("a font needs a file");
    if (FT_Init_FreeType(&m_library) != 0) throw FontError("the font library cannot start");
    FT_Int spread = static_cast<FT_Int>(m_spread);
    FT_Property_Set(m_library, "sdf", "spread", &spread);
    std::vector<std::string> refused;
    for (const std::filesystem::path& file : files) {
        auto face = std::make_unique<Face>();
        std::string problem;
        std::ifstream in(file, std::ios::binary);
        face->file = file.string();
        if (!in) {
            problem = "cannot be read";
        } else {
            face->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            problem = OpenFace(m_library, *face, m_rasterSize);
        }
        if (!problem.empty()) {
            problem.insert(0, "font file '" + file.string() + "' ");
            refused.push_back(problem);
            continue;
        }
        if (m_faces.empty()) {
            const FT_Face f = face->face;
            m_ascent = f->ascender * face->scale;
            m_descent = f->descender * face->scale;
            m_lineGap = std::max(0, f->height - (f->ascender - f->descender)) * face->scale;
        }
        m_faces.push_back(std::move(face));
    }
    // A main file that cannot serve leaves the first fallback that can as the main one, so the
    // text still shows; with none left there is no font.
    if (m_faces.empty()) {
        FT_Done_FreeType(m_library);
        throw FontError(refused.front());
    }
    if (problems) problems->insert(problems->end(), refused.begin(), refused.end());
}

Font::~Font() {
    m_faces.clear();
    FT_Done_FreeType(m_library);
}

namespace {

std::unique_ptr<Font::Field> DrawField(FT_Face face, int index) {
    auto field = std::make_unique<Font::Field>();
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return field;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_SDF) != 0) return field;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    const int width = static_cast<int>(bitmap.width), height = static_cast<int>(bitmap.rows);
    if (width == 0 || height == 0 || !bitmap.buffer) return field;
    field->pixels.resize(size_t(width) * height);
    const int pitch = bitmap.pitch;
    for (int row = 0; row < height; ++row) {
        const unsigned char* source =
            pitch >= 0 ? bitmap.buffer + ptrdiff_t(row) * pitch : bitmap.buffer + ptrdiff_t(height - 1 - row) * -pitch;
        std::memcpy(&field->pixels[size_t(row) * width], source, width);
    }
    field->drawn = true;
    field->width = width;
    field->height = height;
    field->left = face->glyph->bitmap_left;
    field->top = face->glyph->bitmap_top;
    return field;
}

// A thread's own FreeType and faces over the font's bytes: a face is not to be used by two
// threads at once, while the bytes are only read.
class ThreadFaces {
public:
    ThreadFaces(const std::vector<std::unique_ptr<Font::Face>>& faces, float rasterSize, float spread)
        : m_faces(faces), m_rasterSize(rasterSize), m_own(faces.size(), nullptr) {
        if (FT_Init_FreeType(&m_library) != 0) {
            m_library = nullptr;
            return;
        }
        FT_Int value = static_cast<FT_Int>(spread);
        FT_Property_Set(m_library, "sdf", "spread", &value);
    }
    ~ThreadFaces() {
        for (FT_Face face : m_own)
            if (face) FT_Done_Face(face);
        if (m_library) FT_Done_FreeType(m_library);
    }
    ThreadFaces(const ThreadFaces&) = delete;
    ThreadFaces& operator=(const ThreadFaces&) = delete;

    FT_Face Get(int face) {
        if (!m_library) return nullptr;
        if (!m_own[face]) {
            const std::vector<unsigned char>& data = m_faces[face]->data;
            if (FT_New_Memory_Face(m_library, data.data(), static_cast<FT_Long>(data.size()), 0, &m_own[face]) != 0) {
                m_own[face] = nullptr;
                return nullptr;
            }
            if (SetSize(m_own[face], m_rasterSize) != 0) {
                FT_Done_Face(m_own[face]);
                m_own[face] = nullptr;
            }
        }
        return m_own[face];
    }

private:
    const std::vector<std::unique_ptr<Font::Face>>& m_faces;
    float m_rasterSize;
    FT_Library m_library = nullptr;
    std::vector<FT_Face> m_own;
};

unsigned FieldThreads(size_t jobs) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    (void)jobs;
    return 1;
#else
    // A field takes FreeType milliseconds; more threads than this buy little for the few dozen
    // new glyphs a screen shows at once.
    constexpr unsigned MAX_FIELD_THREADS = 8;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::min<size_t>({jobs, cores, MAX_FIELD_THREADS}));
#endif
}

}  // namespace

void Font::Prepare(std::u32string_view text) {
    std::vector<std::pair<int, int>> jobs;
    std::unordered_set<uint64_t> queued;
    for (char32_t codepoint : text) {
        if (m_glyphs.count(codepoint)) continue;
        // The face Glyph tries first; a character no file has is the main file's box.
        int face = FaceOf(codepoint);
        const int index = face >= 0 ? static_cast<int>(FT_Get_Char_Index(m_faces[face]->face, codepoint)) : 0;
        face = std::max(face, 0);
        const uint64_t key = FieldKey(face, index);
        if (m_prepared.count(key) || !queued.insert(key).second) continue;
        GlyphInfo unused;
        bool space = false;
        if (!HasDrawableOutline(*m_faces[face], index, unused, space)) continue;
        jobs.emplace_back(face, index);
    }
    const unsigned threads = FieldThreads(jobs.size());
    if (threads < 2) return;  // a lone glyph is drawn where it is asked for
    std::vector<std::unique_ptr<Field>> fields(jobs.size());
    std::atomic<size_t> next{0};
    auto work = [&](auto&& faceOf) {
        for (size_t i; (i = next.fetch_add(1)) < jobs.size();)
            if (FT_Face face = faceOf(jobs[i].first)) fields[i] = DrawField(face, jobs[i].second);
    };
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back([&] {
                try {
                    ThreadFaces own(m_faces, m_rasterSize, m_spread);
                    work([&](int face) { return own.Get(face); });
                } catch (...) {
                    // Whatever this thread left undone is drawn when it is asked for.
                }
            });
        } catch (const std::system_error&) {
            break;  // no more threads to be had: those started share the work
        }
    }
    work([&](int face) { return m_faces[face]->face; });
    for (std::thread& helper : helpers) helper.join();
    for (size_t i = 0; i < jobs.size(); ++i)
        if (fields[i]) m_prepared[FieldKey(jobs[i].first, jobs[i].second)] = std::move(fields[i]);
}

int Font::FaceOf(char32_t codepoint) const {
    for (size_t i = 0; i < m_faces.size(); ++i)
        if (FT_Get_Char_Index(m_faces[i]->face, codepoint) != 0) return static_cast<int>(i);
    return -1;
}

bool Font::Has(char32_t codepoint) const {
    return FaceOf(codepoint) >= 0;
}

const GlyphInfo& Font::Glyph(char32_t codepoint) {
    if (auto it = m_glyphs.find(codepoint); it != m_glyphs.end()) return it->second;
    // A file whose outline of the character cannot be drawn gives way to the next file that has
    // it, so one damaged main file does not blank out text a fallback can show.
    std::optional<GlyphInfo> found;
    for (size_t face = 0; face < m_faces.size(); ++face) {
        const FT_UInt index = FT_Get_Char_Index(m_faces[face]->face, codepoint);
        if (index == 0) continue;
        bool drawn = true;
        GlyphInfo glyph = Rasterise(static_cast<int>(face), static_cast<int>(index), drawn);
        if (!found) found = glyph;
        if (drawn) {
            found = glyph;
            break;
        }
        ReportUndrawable(static_cast<int>(face), codepoint);
    }
    if (!found) {
        bool drawn = true;
        found = Rasterise(0, 0, drawn);
    }
    return m_glyphs.emplace(codepoint, *found).first->second;
}

void Font::ReportUndrawable(int face, char32_t codepoint) {
    if (face == 0) m_undrawable.push_back(codepoint);
    if (m_faces[face]->warned) return;
    m_faces[face]->warned = true;
    spdlog::warn(
        "font file '{}': the outline of U+{:04X} cannot be drawn (damaged or oversized); such characters "
        "come from a fallback file or stay blank",
        m_faces[face]->file, static_cast<uint32_t>(codepoint));
}

float Font::Kerning(const GlyphInfo& left, const GlyphInfo& right) const {
    if (left.face != right.face || left.face >= static_cast<int>(m_faces.size())) return 0.0f;
    const Face& f = *m_faces[left.face];
    if (!FT_HAS_KERNING(f.face)) return 0.0f;
    FT_Vector kern{};
    if (FT_Get_Kerning(f.face, left.index, right.index, FT_KERNING_UNSCALED, &kern) != 0) return 0.0f;
    return static_cast<float>(kern.x) * f.scale;
}

bool Font::HasDrawableOutline(Face& face, int index, GlyphInfo& glyph, bool& space) {
    space = false;
    FT_Fixed advance = 0;
    if (FT_Get_Advance(face.face, index, FT_LOAD_NO_SCALE, &advance) == 0)
        glyph.advance = static_cast<float>(advance) * face.scale;
    // Unhinted and unscaled first: the ink box in font units, checked before anything is drawn.
    if (FT_Load_Glyph(face.face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0) return false;
    FT_GlyphSlot slot = face.face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points == 0) {
        space = true;
        return false;
    }
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    FT_BBox box{};
    FT_Outline_Get_CBox(&slot->outline, &box);
    glyph.inkMin = glm::vec2(box.xMin, box.yMin) * face.scale;
    glyph.inkMax = glm::vec2(box.xMax, box.yMax) * face.scale;
    const float limit = MAX_GLYPH_EMS * m_rasterSize;
    const glm::vec2 size = glyph.inkMax - glyph.inkMin;
    return slot->outline.n_points <= MAX_OUTLINE_POINTS && size.x <= limit && size.y <= limit &&
           !glm::any(glm::greaterThan(glm::abs(glyph.inkMin), glm::vec2(limit)));
}

GlyphInfo Font::Rasterise(int faceIndex, int index, bool& drawn) {
    Face& face = *m_faces[faceIndex];
    GlyphInfo glyph;
    glyph.face = faceIndex;
    glyph.index = index;
    bool space = false;
    drawn = false;
    if (!HasDrawableOutline(face, index, glyph, space)) {
        drawn = space;
        return glyph;
    }
    std::unique_ptr<Field> field;
    if (auto it = m_prepared.find(FieldKey(faceIndex, index)); it != m_prepared.end()) {
        field = std::move(it->second);
        m_prepared.erase(it);
    } else {
        field = DrawField(face.face, index);
    }
    if (!field->drawn) return glyph;
    const int width = field->width, height = field->height;
    int page = 0, px = 0, py = 0;
    drawn = true;
    if (Place(width + GAP, height + GAP, page, px, py)) {
        AtlasPage& target = m_pages[page];
        for (int row = 0; row < height; ++row)
            std::memcpy(&target.pixels[size_t(py + row) * target.width + px], &field->pixels[size_t(row) * width],
                        width);
        ++target.version;
        glyph.page = page;
        glyph.uvMin = {float(px) / target.width, float(py) / target.height};
        glyph.uvMax = {float(px + width) / target.width, float(py + height) / target.height};
        glyph.quadMin = {float(field->left), float(field->top - height)};
        glyph.quadMax = {float(field->left + width), float(field->top)};
    }
    return glyph;
}

bool Font::Place(int width, int height, int& page, int& x, int& y) {
    // Refused before the loop, because a fresh page could not hold it either and would be added
    // for nothing.
    if (width > PAGE_SIZE || height > PAGE_SIZE) return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The first attempt uses the newest page; the second, or the very first glyph, opens an
        // empty one.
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
