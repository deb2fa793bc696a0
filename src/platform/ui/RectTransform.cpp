/*
 * Works out UI rectangles on demand by climbing the object tree: a RectTransform asks for its
 * parent's rectangle, which may ask for the next one up, until a Canvas answers or the root is
 * passed. No result is stored here, so a changed field shows in the next query. Pixels come last,
 * by scaling the finished rectangle.
 */
#include "platform/ui/RectTransform.h"

#include "platform/object/GameObject.h"

namespace engine {

namespace {
UIRect ParentRect(const GameObject& object) {
    const Transform* parent = object.GetTransform().Parent();
    return parent ? LayoutRect(parent->GetGameObject()) : UIRect{};
}
}  // namespace

Canvas* CanvasOf(const GameObject& object) {
    return object.GetComponentInParent<Canvas>();
}

UIRect LayoutRect(const GameObject& object) {
    if (const Canvas* canvas = object.GetComponent<Canvas>()) return canvas->Rect();
    if (const RectTransform* rect = object.GetComponent<RectTransform>()) return rect->Rect();
    return ParentRect(object);
}

UIRect ScreenRect(const GameObject& object) {
    UIRect rect = LayoutRect(object);
    const Canvas* canvas = CanvasOf(object);
    float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    return {rect.min * scale, rect.max * scale};
}

UIRect RectTransform::Rect() const {
    const GameObject& object = GetGameObject();
    if (const Canvas* canvas = object.GetComponent<Canvas>()) return canvas->Rect();
    UIRect parent = ParentRect(object);
    glm::vec2 parentSize = parent.Size();
    glm::vec2 lowAnchor = parent.min + anchorMin * parentSize;
    glm::vec2 highAnchor = parent.min + anchorMax * parentSize;
    glm::vec2 span = highAnchor - lowAnchor;
    glm::vec2 size = span + sizeDelta;
    // With a parent 0..400 wide, both anchors 0.5, pivot 0, position 10 and sizeDelta 100, the
    // span is 0, the pivot lands at 210 and the rectangle runs from 210 to 310.
    glm::vec2 pivotPoint = lowAnchor + span * pivot + anchoredPosition;
    glm::vec2 min = pivotPoint - size * pivot;
    return {min, min + size};
}

UIRect RectTransform::ScreenRect() const {
    return engine::ScreenRect(GetGameObject());
}

}  // namespace engine
