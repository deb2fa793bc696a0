#pragma once
// Controls: what one frame's pointer means; the only view of input that game code reads.
//
// The engine fills them once a frame (Engine::Tick, after Start and before Update) from the
// frame's Input, after the UI's event system has taken the pointer, so every Update, routine
// and LateUpdate of the frame reads one answer, whether the events came from a window, the
// autopilot, a script of taps or a test. Trigger callbacks and Start hooks, which come
// earlier in the frame, still see the previous frame's.
//
// A tap is a release: the race hears it there. The tap belongs to a button when the press it
// ends went down on one (the event system took that press, whether or not the release then
// clicked); a tap anywhere else is the game's own. A press may also go down on the UI without a
// button under it (a panel's backdrop): the race still hears its tap, but a screen that takes
// taps off its buttons leaves it to the panel.
#include <glm/glm.hpp>

#include "platform/object/Ref.h"

namespace engine {

class Button;

struct Controls {
    bool pointerDown = false;         // the pointer went down this frame
    bool pointerUp = false;           // the pointer came up this frame: a tap
    bool pointerHeld = false;         // down as the frame's input ends
    glm::vec2 pointerPosition{0.0f};  // screen pixels, origin at the bottom left
    // The UI's share; empty or false when the pointer went to no button or no event system runs.
    Ref<Button> pressedButton;  // the button this frame's press went down on
    bool tapOnButton = false;   // this frame's release ends a press that went down on a button
    bool pressOnUI = false;     // this frame's press went down on the UI: a button or a surface that takes the pointer

    bool GetPointerDown() const { return pointerDown; }
    bool GetPointerUp() const { return pointerUp; }
    bool IsPointerHeld() const { return pointerHeld; }
    glm::vec2 PointerPosition() const { return pointerPosition; }
    Button* PressedButton() const { return pressedButton.Get(); }
    // This frame's tap went to a button: it was the screen's.
    bool IsButtonTap() const { return pointerUp && tapOnButton; }
};

}  // namespace engine
