#include "platform/ui/EventSystem.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <exception>

#include "platform/input/Input.h"
#include "platform/object/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"

namespace engine {

namespace {

// The lookups below run on every press and release, so they walk the components in place
// rather than asking for lists.
bool TakesPointer(const GameObject& object) {
    for (const auto& c : object.Components()) {
        if (c->IsDestroyed()) continue;
        if (const auto* button = dynamic_cast<const Button*>(c.get()); button && button->CanBeUsed()) return true;
        if (const auto* image = dynamic_cast<const Image*>(c.get());
            image && image->raycastTarget && image->IsActiveAndEnabled())
            return true;
    }
    return false;
}

// Depth first in sibling order is draw order, so the last hit found is the topmost.
void Visit(const GameObject& object, glm::vec2 pixels, const GameObject*& top) {
    if (object.IsDestroyed() || !object.ActiveSelf()) return;
    if (TakesPointer(object) && ScreenRect(object).Contains(pixels)) top = &object;
    for (const Transform* child : object.GetTransform().Children()) Visit(child->GetGameObject(), pixels, top);
}

}  // namespace

GameObject* RaycastUI(const World& world, glm::vec2 pixels) {
    // Root canvases are drawn by sorting order, creation order among equals (see
    // RootCanvasesInDrawOrder): the topmost hit is the one in the last drawn canvas that has
    // one, found here in creation order without sorting a list.
    const GameObject* top = nullptr;
    int topOrder = 0;
    world.ForEachComponent<Canvas>([&](const Canvas& canvas) {
        const Transform* parent = canvas.GetTransform().Parent();
        if (parent && parent->GetGameObject().GetComponentInParent<Canvas>()) return;
        const GameObject* hit = nullptr;
        Visit(canvas.GetGameObject(), pixels, hit);
        if (hit && (!top || canvas.SortingOrder() >= topOrder)) {
            top = hit;
            topOrder = canvas.SortingOrder();
        }
    });
    return const_cast<GameObject*>(top);
}

namespace {
// The button a press on `top` acts on (see ButtonAtScreenPoint).
Button* ButtonOn(const GameObject* top) {
    for (const Transform* t = top ? &top->GetTransform() : nullptr; t; t = t->Parent()) {
        for (const auto& c : t->GetGameObject().Components()) {
            auto* button = dynamic_cast<Button*>(c.get());
            if (button && !button->IsDestroyed() && button->IsActiveAndEnabled())
                return button->CanBeUsed() ? button : nullptr;
        }
        if (t->GetGameObject().GetComponent<Canvas>()) break;
    }
    return nullptr;
}
}  // namespace

Button* ButtonAtScreenPoint(const World& world, glm::vec2 pixels) {
    return ButtonOn(RaycastUI(world, pixels));
}

Controls TakePointer(World& world, const Input& input) {
    Controls controls;
    controls.pointerDown = input.GetPointerDown();
    controls.pointerUp = input.GetPointerUp();
    controls.pointerHeld = input.IsPointerHeld();
    controls.pointerPosition = input.PointerPosition();
    // Most frames have no press or release, and then the UI has nothing to decide: no search.
    if (!controls.pointerDown && !controls.pointerUp) return controls;
    EventSystem* events = world.FindFirstComponent<EventSystem>();
    if (events && events->HasStarted()) events->Take(input, controls);
    return controls;
}

void EventSystem::Take(const Input& input, Controls& controls) {
    glm::vec2 position = input.PointerPosition();
    bool down = input.GetPointerDown();
    bool up = input.GetPointerUp();
    // Input keeps only the final state of the frame: down, up and still held means the
    // release of an earlier press came first, then a new press.
    if (down && up && input.IsPointerHeld()) {
        Release(position, controls);
        Press(position, controls);
        return;
    }
    if (down) Press(position, controls);
    if (up) Release(position, controls);
}

void EventSystem::Press(glm::vec2 pixels, Controls& controls) {
    const GameObject* top = RaycastUI(GetWorld(), pixels);
    Button* button = ButtonOn(top);
    controls.pressOnUI = top != nullptr;
    m_pressed = button;
    m_pressTaken = button != nullptr;
    m_selected = button ? &button->GetGameObject() : nullptr;
    controls.pressedButton = button;
}

void EventSystem::Release(glm::vec2 pixels, Controls& controls) {
    Button* pressed = m_pressed.Get();
    controls.tapOnButton = m_pressTaken;
    m_pressed.Reset();
    m_pressTaken = false;
    if (!pressed || ButtonAtScreenPoint(GetWorld(), pixels) != pressed) return;
    // A faulty handler is reported and the frame goes on: the pointer must keep working.
    try {
        pressed->Click();
    } catch (const std::exception& e) {
        spdlog::error("click on '{}' failed: {}", pressed->GetGameObject().Name(), e.what());
    }
}

}  // namespace engine
