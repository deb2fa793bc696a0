#include "platform/ui/EventSystem.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <exception>
#include <vector>

#include "platform/loop/Engine.h"
#include "platform/object/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"

namespace engine {

namespace {

bool TakesPointer(const GameObject& object) {
    for (const Button* button : object.GetComponents<Button>())
        if (button->CanBeUsed()) return true;
    for (const Image* image : object.GetComponents<Image>())
        if (image->raycastTarget && image->IsActiveAndEnabled()) return true;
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
    const GameObject* top = nullptr;
    for (const Canvas* canvas : RootCanvasesInDrawOrder(world)) Visit(canvas->GetGameObject(), pixels, top);
    return const_cast<GameObject*>(top);
}

Button* ButtonAtScreenPoint(const World& world, glm::vec2 pixels) {
    GameObject* top = RaycastUI(world, pixels);
    for (const Transform* t = top ? &top->GetTransform() : nullptr; t; t = t->Parent()) {
        for (Button* button : t->GetGameObject().GetComponents<Button>())
            if (button->IsActiveAndEnabled()) return button->CanBeUsed() ? button : nullptr;
        if (t->GetGameObject().GetComponent<Canvas>()) break;
    }
    return nullptr;
}

void EventSystem::Update() {
    World& world = GetWorld();
    if (!world.HasEngine() || world.FindFirstComponent<EventSystem>() != this) return;
    const Input& input = world.GetEngine().GetInput();
    glm::vec2 position = input.PointerPosition();
    bool down = input.GetPointerDown();
    bool up = input.GetPointerUp();
    // Input keeps only the final state of the frame: down, up and still held means the
    // release of an earlier press came first, then a new press.
    if (down && up && input.IsPointerHeld()) {
        Release(position);
        Press(position);
        return;
    }
    if (down) Press(position);
    if (up) Release(position);
}

void EventSystem::Press(glm::vec2 pixels) {
    Button* button = ButtonAtScreenPoint(GetWorld(), pixels);
    m_pressed = button;
    m_selected = button ? &button->GetGameObject() : nullptr;
}

void EventSystem::Release(glm::vec2 pixels) {
    Button* pressed = m_pressed.Get();
    m_pressed.Reset();
    if (!pressed || ButtonAtScreenPoint(GetWorld(), pixels) != pressed) return;
    // A faulty handler is reported and the frame goes on: the pointer must keep working.
    try {
        pressed->Click();
    } catch (const std::exception& e) {
        spdlog::error("click on '{}' failed: {}", pressed->GetGameObject().Name(), e.what());
    }
}

}  // namespace engine
