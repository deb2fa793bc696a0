/*
 * Fits a text into a rectangle and returns textured quads for its glyphs, shrinking the font size
 * when the requested one is too large. Fitting is done in atlas pixels: the rectangle is scaled to
 * the font's raster size, so glyph metrics serve unchanged and only the limits move. Lines are
 * broken again for each size tried, and a final pass turns the chosen lines into positions, y up.
 * Measuring a new character also rasterises it into the atlas.
 */
#include "platform/render/text/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/render/text/Font.h"

namespace engine {

namespace {

// Below this the text is unreadable anyway; it is left out rather than drawn as dust.
constexpr float SMALLEST_SIZE = 2.0f;
constexpr int MAX_SHRINK_STEPS = 24;

struct Line {
    size_t begin = 0, end = 0;              // [begin, end) of the text, trailing spaces excluded
    float inkLeft = 0.0f, inkRight = 0.0f;  // at atlas size, relative to the line's pen start
};

bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x3000;
}

// Pen-relative extent of text[begin, end) in atlas pixels, kerning included.
void Measure(Font& font, std::u32string_view text, size_t begin, size_t end, float& left, float& right) {
    float pen = 0.0f;
    // Starting at 0 keeps left at or below 0, so only ink that overhangs the pen start widens the
    // line: ink from -1 to 11 with an advance of 10 gives left -1 and right 11.
    left = 0.0f;
    right = 0.0f;
    const GlyphInfo* previous = nullptr;
    for (size_t i = begin; i < end; ++i) {
        const GlyphInfo& g = font.Glyph(text[i]);
        if (previous) pen += font.Kerning(*previous, g);
        if (g.inkMax.x > g.inkMin.x) {
            left = std::min(left, pen + g.inkMin.x);
            right = std::max(right, pen + g.inkMax.x);
        }
        right = std::max(right, pen + g.advance);
        pen += g.advance;
        // Glyph may insert into the font's map, but unordered_map keeps its elements in place, so
        // this pointer stays valid.
        previous = &g;
    }
}

// Greedy breaking at spaces: a line takes words while they fit `maxWidth` (atlas pixels).
std::vector<Line> BreakLines(Font& font, std::u32string_view text, float maxWidth, bool wrap) {
    std::vector<Line> lines;
    size_t start = 0;
    // The <= lets an empty text give one empty line, and a final newline an empty last line: for a
    // letter and a newline, start goes 0, 2, 3. The result is therefore never empty, which size()
    // - 1 in LayoutText needs.
    while (start <= text.size()) {
        size_t hardEnd = text.find(U'\n', start);
        if (hardEnd == std::u32string_view::npos) hardEnd = text.size();
        size_t lineStart = start;
        while (true) {
            // Longest run of whole words from lineStart that fits.
            size_t end = lineStart, best = std::u32string_view::npos;
            while (end < hardEnd) {
                size_t wordEnd = end;
                while (wordEnd < hardEnd && IsSpace(text[wordEnd])) ++wordEnd;
                while (wordEnd < hardEnd && !IsSpace(text[wordEnd])) ++wordEnd;
                float l = 0, r = 0;
                Measure(font, text, lineStart, wordEnd, l, r);
                // The first word is taken even when too wide, so every line moves forward; the
                // width check in LayoutText then rejects the size.
                if (wrap && best != std::u32string_view::npos && r - l > maxWidth) break;
                best = wordEnd;
                end = wordEnd;
            }
            if (best == std::u32string_view::npos) best = hardEnd;
            Line line;
            line.begin = lineStart;
            line.end = best;
            while (line.end > line.begin && IsSpace(text[line.end - 1])) --line.end;
            Measure(font, text, line.begin, line.end, line.inkLeft, line.inkRight);
            lines.push_back(line);
            // Spaces at a break belong to neither line, while those at the start of a paragraph
            // stay as indent.
            lineStart = best;
            while (lineStart < hardEnd && IsSpace(text[lineStart])) ++lineStart;
            if (lineStart >= hardEnd) break;
        }
        start = hardEnd + 1;
    }
    return lines;
}

float Horizontal(TextAlignment a) {
    switch (a) {
        case TextAlignment::UpperLeft:
        case TextAlignment::MiddleLeft:
        case TextAlignment::LowerLeft:
            return 0.0f;
        case TextAlignment::UpperCenter:
        case TextAlignment::MiddleCenter:
        case TextAlignment::LowerCenter:
            return 0.5f;
        default:
            return 1.0f;
    }
}

float Vertical(TextAlignment a) {  // 1 = top
    switch (a) {
        case TextAlignment::UpperLeft:
        case TextAlignment::UpperCenter:
        case TextAlignment::UpperRight:
            return 1.0f;
        case TextAlignment::MiddleLeft:
        case TextAlignment::MiddleCenter:
        case TextAlignment::MiddleRight:
            return 0.5f;
        default:
            return 0.0f;
    }
}

}  // namespace

TextLayout LayoutText(Font& font, std::u32string_view text, const TextStyle& style, const UIRect& rect) {
    TextLayout out;
    // Written as negated comparisons so that NaN sizes are refused too.
    if (!(rect.Width() > 0.0f && rect.Height() > 0.0f) || !(style.fontSize > 0.0f) || !std::isfinite(style.fontSize)) {
        out.fits = false;
        return out;
    }
    const float raster = font.RasterSize();
    const float outline = std::clamp(style.outline, 0.0f, 0.5f);
    const float blockExtra = font.Ascent() - font.Descent();  // one line's ink height, atlas pixels

    // Whether the text fits at `size`; leaves its lines in `lines`.
    std::vector<Line> lines;
    float widest = 0.0f, height = 0.0f;
    auto fitsAt = [&](float size) {
        float toAtlas = raster / size;
        // The outline sits on both sides of every edge, so it narrows the room on each side.
        float pad = outline * raster;
        // With raster 48, size 24, width 200 and outline 0.1, toAtlas is 2 and pad 4.8, which
        // leaves 400 - 9.6 = 390.4.
        float maxWidth = rect.Width() * toAtlas - 2 * pad;
        float maxHeight = rect.Height() * toAtlas - 2 * pad;
        lines = BreakLines(font, text, std::max(maxWidth, 0.0f), style.wrap);
        widest = 0.0f;
        for (const Line& l : lines) widest = std::max(widest, l.inkRight - l.inkLeft);
        // The last line needs no gap below it, so it counts only ascent minus descent.
        height = (lines.size() - 1) * font.LineHeight() + blockExtra;
        return maxWidth > 0 && maxHeight > 0 && widest <= maxWidth && height <= maxHeight;
    };

    float size = style.fontSize;
    if (!fitsAt(size)) {
        // Jump close to the size that would fit, then halve the gap to the last size that did
        // not: line breaks change with the size, so no single guess is exact.
        float tooBig = size;
        bool found = false;
        for (int step = 0; step < MAX_SHRINK_STEPS && !found; ++step) {
            float pad = outline * raster;
            float toAtlas = raster / size;
            float ratioW = widest > 0 ? (rect.Width() * toAtlas) / (widest + 2 * pad) : 1.0f;
            float ratioH = (rect.Height() * toAtlas) / (height + 2 * pad);
            // Text 200 wide in a room of 100 asks for half the size. The upper bound keeps the
            // guess moving by 3% when the ratio is close to 1; the lower one limits overshoot,
            // since smaller text may wrap into fewer lines and need less shrinking.
            float ratio = std::clamp(std::min(ratioW, ratioH), 0.5f, 0.97f);
            tooBig = size;
            size = std::max(SMALLEST_SIZE, size * ratio);
            found = fitsAt(size);
            if (!found && size <= SMALLEST_SIZE) break;
        }
        if (!found) {
            out.fits = false;
            return out;
        }
        // Here size fits and tooBig does not. Six halvings cut the gap to 1/64, so 24 and 32 end
        // 0.125 apart.
        for (int step = 0; step < 6; ++step) {
            float middle = 0.5f * (size + tooBig);
            if (fitsAt(middle))
                size = middle;
            else
                tooBig = middle;
        }
        // The last size tried may have been a middle that failed; this restores the lines that
        // belong to size.
        fitsAt(size);
    }

    out.fontSize = size;
    out.lines = static_cast<int>(lines.size());
    const float scale = size / raster;
    const float lineHeight = font.LineHeight() * scale;
    const float blockHeight = (lines.size() - 1) * lineHeight + blockExtra * scale;
    const float pad = outline * size;
    // Top of the block, then each baseline an ascent below its line's top.
    float innerTop = rect.max.y - pad, innerBottom = rect.min.y + pad;
    float v = Vertical(style.alignment);
    // With room from 0 to 100 and a block 40 high, v of 1, 0.5 and 0 gives a top of 100, 70 and
    // 40.
    float blockTop = innerBottom + blockHeight + (innerTop - innerBottom - blockHeight) * v;
    float h = Horizontal(style.alignment);
    float innerLeft = rect.min.x + pad, innerRight = rect.max.x - pad;

    glm::vec2 inkMin{std::numeric_limits<float>::max()}, inkMax{std::numeric_limits<float>::lowest()};
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        float width = (line.inkRight - line.inkLeft) * scale;
        float left = innerLeft + (innerRight - innerLeft - width) * h;
        // Subtracting a negative inkLeft moves the pen right, so an overhanging first glyph stays
        // inside the edge.
        float pen = left - line.inkLeft * scale;
        float baseline = blockTop - font.Ascent() * scale - li * lineHeight;
        const GlyphInfo* previous = nullptr;
        for (size_t i = line.begin; i < line.end; ++i) {
            const GlyphInfo& g = font.Glyph(text[i]);
            if (previous) pen += font.Kerning(*previous, g) * scale;
            if (g.HasQuad()) {
                PlacedGlyph placed;
                placed.min = {pen + g.quadMin.x * scale, baseline + g.quadMin.y * scale};
                placed.max = {pen + g.quadMax.x * scale, baseline + g.quadMax.y * scale};
                placed.uvMin = g.uvMin;
                placed.uvMax = g.uvMax;
                placed.page = g.page;
                out.glyphs.push_back(placed);
            }
            if (g.inkMax.x > g.inkMin.x) {
                // Taken from the ink box rather than the quad, which includes the field's padding;
                // pad adds the outline's reach.
                inkMin = glm::min(inkMin, glm::vec2(pen, baseline) + g.inkMin * scale - pad);
                inkMax = glm::max(inkMax, glm::vec2(pen, baseline) + g.inkMax * scale + pad);
            }
            pen += g.advance * scale;
            previous = &g;
        }
    }
    // With no inked glyph the bounds stay inverted, so out.ink keeps its default.
    if (inkMin.x <= inkMax.x) out.ink = {inkMin, inkMax};
    return out;
}

}  // namespace engine
