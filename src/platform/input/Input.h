#pragma once
// Input: the primary pointer (mouse or finger) as the game reads it, frame by frame.
//
// Backends (the window, a script of taps, a test) queue raw events at any time; BeginFrame
// turns what arrived since the last frame into "pressed this frame" and "released this
// frame", which is all the game asks of input.
#include <glm/glm.hpp>
#include <vector>

namespace engine {

class Input {
public:
    bool GetPointerDown() const { return m_pressedThisFrame; }
    bool GetPointerUp() const { return m_releasedThisFrame; }
    bool IsPointerHeld() const { return m_held; }
    // Screen pixels, origin at the bottom left.
    glm::vec2 PointerPosition() const { return m_position; }
    // Presses taken in since the start, however many shared a frame (the page's status, tests).
    long PressCount() const { return m_pressCount; }

    void QueuePress(glm::vec2 position) { m_queue.push_back({Kind::Press, position}); }
    void QueueRelease(glm::vec2 position) { m_queue.push_back({Kind::Release, position}); }
    void QueueMove(glm::vec2 position) { m_queue.push_back({Kind::Move, position}); }
    // A press and release in the same frame: a tap.
    void QueueTap(glm::vec2 position) {
        QueuePress(position);
        QueueRelease(position);
    }

    void BeginFrame();

private:
    enum class Kind { Press, Release, Move };
    struct Event {
        Kind kind;
        glm::vec2 position;
    };
    std::vector<Event> m_queue;
    bool m_pressedThisFrame = false;
    bool m_releasedThisFrame = false;
    bool m_held = false;
    glm::vec2 m_position{0.0f};
    long m_pressCount = 0;
};

}  // namespace engine
