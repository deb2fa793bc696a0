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
// The UI takes the pointer before the game: the engine hands each frame's input to
// TakePointer after Start and before Update, and what it answers becomes the frame's
// Controls. Only the first live EventSystem of a world acts, so a second one never doubles
// a click.
#include <glm/glm.hpp>

#include "platform/content/Reflection.h"
#include "platform/input/Controls.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

namespace engine {

class Button;
class Input;
class World;

class EventSystem : public Component {
public:
    GameObject* SelectedObject() const { return m_selected.Get(); }
    void SetSelectedGameObject(GameObject* object) { m_selected = object; }
    // The button the pointer went down on, which a release over it would click.
    Button* PressedButton() const { return m_pressed.Get(); }

    void OnDisable() override {
        m_pressed.Reset();
        m_pressTaken = false;
    }

    static void Reflect(Reflector<EventSystem>&) {}

private:
    friend Controls TakePointer(World& world, const Input& input);
    void Take(const Input& input, Controls& controls);
    void Press(glm::vec2 pixels, Controls& controls);
    void Release(glm::vec2 pixels, Controls& controls);

    Ref<GameObject> m_selected;
    Ref<Button> m_pressed;
    // The press went down on a button, which may be gone by its release.
    bool m_pressTaken = false;
};

// One frame's pointer: the first live, started EventSystem of `world` presses and clicks
// buttons with it, and the answer is the frame's Controls. The engine calls it once a frame.
Controls TakePointer(World& world, const Input& input);

// The topmost object under a screen point (pixels, origin bottom left) that takes the
// pointer, over every active canvas of the world; null when there is none.
GameObject* RaycastUI(const World& world, glm::vec2 pixels);
// The button a press at that point acts on: the nearest button on or above the topmost
// object, if it can be used; null otherwise.
Button* ButtonAtScreenPoint(const World& world, glm::vec2 pixels);

}  // namespace engine
