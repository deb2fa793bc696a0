#pragma once
// RectTransform: the layout of a UI object inside its parent's rectangle, in canvas units.
//
// The object's Transform gives the hierarchy and the sibling (draw) order; the rectangle
// comes from these fields alone. Anchors are fractions of the parent's rectangle; the
// anchored position moves the pivot from its anchored point; the size is the anchors' span
// plus `sizeDelta`. A UI object without a RectTransform fills its parent.
#include <glm/glm.hpp>

#include "platform/content/Reflection.h"
#include "platform/object/Component.h"
#include "platform/ui/Canvas.h"

namespace engine {

class RectTransform : public Component {
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f, 0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};

    // Relative to the canvas, in canvas units; on the canvas's own object, the canvas.
    UIRect Rect() const;
    // In screen pixels, origin at the bottom left.
    UIRect ScreenRect() const;
    bool ContainsScreenPoint(glm::vec2 pixels) const { return ScreenRect().Contains(pixels); }

    static void Reflect(Reflector<RectTransform>& r) {
        r.Field("anchorMin", &RectTransform::anchorMin)
            .Field("anchorMax", &RectTransform::anchorMax)
            .Field("pivot", &RectTransform::pivot)
            .Field("anchoredPosition", &RectTransform::anchoredPosition)
            .Field("sizeDelta", &RectTransform::sizeDelta);
    }
};

// The canvas a UI object belongs to: the nearest one on it or above it; null outside any.
Canvas* CanvasOf(const GameObject& object);
// The rectangle an object occupies in canvas units: its canvas's, its RectTransform's, or
// its parent's when it has neither. Empty at the origin outside any canvas.
UIRect LayoutRect(const GameObject& object);
// The same in screen pixels.
UIRect ScreenRect(const GameObject& object);

}  // namespace engine
