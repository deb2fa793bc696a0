#pragma once
// EventSystem: turns the pointer of the engine's Input into button clicks.
//
// A press records the button under the pointer; a release over that same button clicks
// it, so dragging off a button cancels the click. A press and release in one frame (a tap)
// clicks as well. Among the objects under the pointer the topmost takes it: later siblings
// and deeper children are drawn, and hit, over earlier ones, and canvases with a higher
// sorting order over lower ones. Interactable buttons and images marked as raycast targets
// take the pointer; a press on an image inside a button goes to that button.
//
// Only the first live EventSystem of a world acts, so a second one never doubles a click.
#include <glm/glm.hpp>

#include "platform/content/Reflection.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

namespace engine {

class Button;
class World;

class EventSystem : public Component {
public:
    GameObject* SelectedObject() const { return m_selected.Get(); }
    void SetSelectedGameObject(GameObject* object) { m_selected = object; }
    // The button the pointer went down on, which a release over it would click.
    Button* PressedButton() const { return m_pressed.Get(); }

    void Update() override;
    void OnDisable() override { m_pressed.Reset(); }

    static void Reflect(Reflector<EventSystem>&) {}

private:
    void Press(glm::vec2 pixels);
    void Release(glm::vec2 pixels);

    Ref<GameObject> m_selected;
    Ref<Button> m_pressed;
};

// The topmost object under a screen point (pixels, origin bottom left) that takes the
// pointer, over every active canvas of the world; null when there is none.
GameObject* RaycastUI(const World& world, glm::vec2 pixels);
// The button a press at that point acts on: the nearest button on or above the topmost
// object, if it can be used; null otherwise.
Button* ButtonAtScreenPoint(const World& world, glm::vec2 pixels);

}  // namespace engine
