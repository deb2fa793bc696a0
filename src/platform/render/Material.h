#pragma once
// Material: how a surface is drawn; a data asset under content/Materials/.
#include <string>
#include <vector>

#include "platform/content/Reflection.h"
#include "platform/math/Color.h"

namespace engine {

struct Material {
    Color color{1, 1, 1, 1};
    // 0 = matte, 1 = mirror-like highlights.
    float gloss = 0.2f;
    // Drawn without lighting (labels, effects).
    bool unlit = false;

    static void Reflect(Reflector<Material>& r) {
        r.Field("color", &Material::color).Field("gloss", &Material::gloss).Field("unlit", &Material::unlit);
    }
};

// A font for text: a TTF under content/ and the look of the glyphs; a data asset under
// content/Fonts/.
struct FontAsset {
    std::string file = "Fonts/DejaVuSans-Bold.ttf";
    // Further TTFs under content/, asked in order for characters `file` does not have.
    std::vector<std::string> fallbacks;
    // The em size the glyphs are rasterised at; text of any size is drawn from them.
    float pixelSize = 48.0f;
    Color color{1, 1, 1, 1};
    Color outline{0, 0, 0, 1};
    // Outline thickness as a fraction of the text size; 0 draws none.
    float outlineWidth = 0.08f;

    static void Reflect(Reflector<FontAsset>& r) {
        r.Field("file", &FontAsset::file)
            .Field("fallbacks", &FontAsset::fallbacks)
            .Field("pixelSize", &FontAsset::pixelSize)
            .Field("color", &FontAsset::color)
            .Field("outline", &FontAsset::outline)
            .Field("outlineWidth", &FontAsset::outlineWidth);
    }
};

}  // namespace engine
