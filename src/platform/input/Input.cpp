/*
 * Replays the queued pointer events in arrival order, folding them into one frame's press,
 * release, held and position state.
 */
#include "platform/input/Input.h"

namespace engine {

void Input::BeginFrame() {
    m_pressedThisFrame = false;
    m_releasedThisFrame = false;
    for (const Event& e : m_queue) {
        m_position = e.position;
        if (e.kind == Kind::Press) {
            m_pressedThisFrame = true;
            // A tap within one batch sets both flags yet ends with m_held false.
            m_held = true;
            ++m_pressCount;
        } else if (e.kind == Kind::Release) {
            m_releasedThisFrame = true;
            m_held = false;
        }
    }
    m_queue.clear();
}

}  // namespace engine
