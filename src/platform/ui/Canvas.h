#pragma once
// Canvas: the root of a UI tree. Its rectangle is the screen; canvas units are screen pixels
// divided by the scale factor of a CanvasScaler on the same object (1 without one).
//
// Canvas space has its origin at the bottom left with y up, as the pointer positions of
// Input have, so converting a pointer position is a division by the scale factor.
//
// A layout made for a portrait phone may give a widest aspect (`maxAspect`, width / height):
// on a screen wider than that the canvas's rectangle is the centred column of that aspect,
// full height, and the scale factor is the column's, so the layout stands where a portrait
// game draws its play area; pixels and pointer positions keep their meaning.
#include <glm/glm.hpp>
#include <vector>

#include "platform/content/Reflection.h"
#include "platform/object/Component.h"
#include "platform/ui/UIFields.h"

namespace engine {

// An axis-aligned rectangle; `min` is the bottom-left corner.
struct UIRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    glm::vec2 Size() const { return max - min; }
    glm::vec2 Center() const { return (min + max) * 0.5f; }
    float Width() const { return max.x - min.x; }
    float Height() const { return max.y - min.y; }
    // Edges included; an empty or inverted rectangle contains nothing.
    bool Contains(glm::vec2 point) const {
        return Width() > 0.0f && Height() > 0.0f && point.x >= min.x && point.x <= max.x && point.y >= min.y &&
               point.y <= max.y;
    }
    bool operator==(const UIRect&) const = default;
};

class Canvas : public Component {
public:
    // The headless screen: a portrait phone.
    static constexpr float DEFAULT_SCREEN_WIDTH = 1080.0f;
    static constexpr float DEFAULT_SCREEN_HEIGHT = 1920.0f;

    glm::vec2 ScreenSize() const { return m_screenSize; }
    // Pixels; both must be finite and greater than 0 (std::invalid_argument otherwise).
    void SetScreenSize(float width, float height);
    // Pixels per canvas unit.
    float ScaleFactor() const;
    // The part of the screen the layout stands in, in pixels: all of it, or the centred
    // column of `maxAspect`.
    UIRect ScreenArea() const;
    float MaxAspect() const { return m_maxAspect; }
    void SetMaxAspect(float aspect) { m_maxAspect = aspect > 0.0f ? aspect : 0.0f; }
    // The canvas's own size in canvas units.
    glm::vec2 Size() const { return ScreenArea().Size() / ScaleFactor(); }
    UIRect Rect() const {
        const UIRect area = ScreenArea();
        const float scale = ScaleFactor();
        return {area.min / scale, area.max / scale};
    }
    glm::vec2 ScreenToCanvasPoint(glm::vec2 pixels) const { return pixels / ScaleFactor(); }
    // Canvases with a higher order are drawn, and hit, over those with a lower one.
    int SortingOrder() const { return m_sortingOrder; }
    void SetSortingOrder(int order) { m_sortingOrder = order; }

    static void Reflect(Reflector<Canvas>& r) {
        r.Field("sortingOrder", &Canvas::m_sortingOrder).Field("maxAspect", &Canvas::m_maxAspect);
    }

private:
    glm::vec2 m_screenSize{DEFAULT_SCREEN_WIDTH, DEFAULT_SCREEN_HEIGHT};
    int m_sortingOrder = 0;
    float m_maxAspect = 0.0f;  // 0: no widest aspect, the whole screen
};

// Scales a canvas with the screen: the reference resolution is the screen size the layout
// was made for; `matchWidthOrHeight` blends, in log space, between keeping the width (0)
// and keeping the height (1) of the reference.
class CanvasScaler : public Component {
public:
    glm::vec2 ReferenceResolution() const { return m_referenceResolution.value; }
    // Both components must be finite and greater than 0 (std::invalid_argument otherwise).
    void SetReferenceResolution(glm::vec2 resolution);
    float MatchWidthOrHeight() const { return m_matchWidthOrHeight.value; }
    // Clamped to 0..1.
    void SetMatchWidthOrHeight(float match);
    // Pixels per canvas unit on a screen of `screenSize` pixels.
    float ScaleFactorFor(glm::vec2 screenSize) const;

    static void Reflect(Reflector<CanvasScaler>& r) {
        r.Field("referenceResolution", &CanvasScaler::m_referenceResolution)
            .Field("matchWidthOrHeight", &CanvasScaler::m_matchWidthOrHeight);
    }

private:
    PositiveSize m_referenceResolution{{Canvas::DEFAULT_SCREEN_WIDTH, Canvas::DEFAULT_SCREEN_HEIGHT}};
    UnitFloat m_matchWidthOrHeight{0.0f};
};

class World;

// The live root canvases of a world, lowest sorting order first (creation order among equals):
// the order they are drawn in, and hit in reverse. A canvas inside another belongs to the
// outer one's tree and is left out.
std::vector<Canvas*> RootCanvasesInDrawOrder(const World& world);

}  // namespace engine
