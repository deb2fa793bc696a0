#pragma once
// Selectable: a control the pointer can act on while it is interactable. Button: a
// Selectable that runs its designer-bound calls and its code hook when clicked.
#include <functional>
#include <vector>

#include "platform/content/OperationCall.h"
#include "platform/content/Reflection.h"
#include "platform/object/Component.h"

namespace engine {

class Selectable : public Component {
public:
    bool IsInteractable() const { return m_interactable; }
    void SetInteractable(bool interactable) { m_interactable = interactable; }
    // Interactable, enabled and active: what the pointer needs to act on it.
    bool CanBeUsed() const { return m_interactable && IsActiveAndEnabled() && !IsDestroyed(); }

protected:
    bool m_interactable = true;
};

class Button : public Selectable {
public:
    std::vector<OperationCall> onClick;
    std::function<void()> OnClick;

    // Runs the designer calls in order, then the hook; does nothing (false) when the button
    // cannot be used. An exception thrown by a call propagates.
    bool Click();

    static void Reflect(Reflector<Button>& r) {
        r.Field("interactable", &Button::m_interactable).Field("onClick", &Button::onClick);
    }
};

}  // namespace engine
