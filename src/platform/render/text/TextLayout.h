#pragma once
// Text layout: places the glyphs of a string inside a rectangle. Lines break at spaces (and
// at '\n') to fit the width; when the text still does not fit — a word wider than the
// rectangle, or too many lines — the size shrinks until it does, so a label never spills out
// of its rectangle whatever the window's shape.
#include <glm/glm.hpp>
#include <string_view>
#include <vector>

#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"

namespace engine {

class Font;

struct PlacedGlyph {
    glm::vec2 min{0.0f}, max{0.0f};      // the distance-field quad, in the rectangle's units
    glm::vec2 uvMin{0.0f}, uvMax{0.0f};  // its place on the atlas page
    int page = 0;
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    // The size the text was set at: the asked size, or smaller when it had to shrink.
    float fontSize = 0.0f;
    int lines = 0;
    // The glyphs' own outlines, grown by the outline; empty when nothing is drawn.
    UIRect ink;
    bool fits = true;
};

struct TextStyle {
    float fontSize = 36.0f;
    TextAlignment alignment = TextAlignment::UpperLeft;
    // Outline thickness as a fraction of the font size; kept inside the rectangle too.
    float outline = 0.0f;
    // Without wrapping the text stays on its lines and only shrinks (labels over runners).
    bool wrap = true;
};

// Lays `text` out in `rect`; an empty or inverted rectangle gives no glyphs and fits false.
TextLayout LayoutText(Font& font, std::u32string_view text, const TextStyle& style, const UIRect& rect);

}  // namespace engine
