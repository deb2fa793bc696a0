#pragma once
// The drawn elements of a UI tree: Text and Image. They hold what a renderer needs and
// draw nothing themselves.
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/content/ResourceStore.h"
#include "platform/math/Color.h"
#include "platform/object/Component.h"
#include "platform/render/Material.h"
#include "platform/ui/UIFields.h"

namespace engine {

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

template <>
struct EnumTraits<TextAlignment> {
    static std::span<const std::pair<std::string_view, TextAlignment>> Entries() {
        static constexpr std::pair<std::string_view, TextAlignment> entries[] = {
            {"UpperLeft", TextAlignment::UpperLeft},       {"UpperCenter", TextAlignment::UpperCenter},
            {"UpperRight", TextAlignment::UpperRight},     {"MiddleLeft", TextAlignment::MiddleLeft},
            {"MiddleCenter", TextAlignment::MiddleCenter}, {"MiddleRight", TextAlignment::MiddleRight},
            {"LowerLeft", TextAlignment::LowerLeft},       {"LowerCenter", TextAlignment::LowerCenter},
            {"LowerRight", TextAlignment::LowerRight}};
        return entries;
    }
};

class Text : public Component {
public:
    std::string text;
    AssetRef<FontAsset> font;
    // Canvas units.
    float fontSize = 36.0f;
    TextAlignment alignment = TextAlignment::UpperLeft;
    Color color{1, 1, 1, 1};
    // Whether markup tags in the text ("<b>...</b>") are meant as styling rather than letters.
    bool richText = false;

    static void Reflect(Reflector<Text>& r) {
        r.Field("text", &Text::text)
            .Field("font", &Text::font)
            .Field("fontSize", &Text::fontSize)
            .Field("alignment", &Text::alignment)
            .Field("color", &Text::color)
            .Field("richText", &Text::richText);
    }
};

// How a partly filled image is cut (a progress bar, a radial timer).
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

template <>
struct EnumTraits<FillMethod> {
    static std::span<const std::pair<std::string_view, FillMethod>> Entries() {
        static constexpr std::pair<std::string_view, FillMethod> entries[] = {{"Horizontal", FillMethod::Horizontal},
                                                                              {"Vertical", FillMethod::Vertical},
                                                                              {"Radial90", FillMethod::Radial90},
                                                                              {"Radial180", FillMethod::Radial180},
                                                                              {"Radial360", FillMethod::Radial360}};
        return entries;
    }
};

class Image : public Component {
public:
    Color color{1, 1, 1, 1};
    // A sprite name; empty draws a plain rectangle of `color`.
    std::string sprite;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Whether the pointer stops here: an image on top hides the buttons below it.
    bool raycastTarget = true;
    // Rounds the rectangle's corners (canvas units); limited to half the shorter side.
    float cornerRadius = 0.0f;

    float FillAmount() const { return m_fillAmount.value; }
    // Clamped to 0..1 (a non-finite value gives 0).
    void SetFillAmount(float amount);

    static void Reflect(Reflector<Image>& r) {
        r.Field("color", &Image::color)
            .Field("sprite", &Image::sprite)
            .Field("fillAmount", &Image::m_fillAmount)
            .Field("fillMethod", &Image::fillMethod)
            .Field("raycastTarget", &Image::raycastTarget)
            .Field("cornerRadius", &Image::cornerRadius);
    }

private:
    UnitFloat m_fillAmount{1.0f};
};

}  // namespace engine
