#pragma once
// Autopilot: a player for headless runs. Before each frame it looks at the race and queues
// what a player's finger would do: press the screens' buttons, dismiss tutorial prompts,
// change lane to pass obstacles in its lane, and shove opponents beside it when it is safe.
#include <cstdint>

#include <glm/glm.hpp>

namespace engine {
class Engine;
}

namespace lanerush {

class Autopilot {
public:
    struct Settings {
        bool pressButtons = true;  // start, retry, next
        bool steer = true;         // lane changes, shoves and prompt dismissals
    };

    Autopilot(engine::Engine& engine, Settings settings) : m_engine(engine), m_settings(settings) {}

    // Queues this frame's input. Returns true when it queued a tap meant for the race (not a
    // button press).
    bool BeforeFrame();

    // Queues a tap for the race at the middle of the screen, away from every control.
    void TapRace();

private:
    bool PressScreenButton();
    bool ShouldChangeLane() const;

    engine::Engine& m_engine;
    Settings m_settings;
    const void* m_lastScreen = nullptr;
    double m_screenSeenAt = 0.0;
    double m_lastPressAt = -1.0;
};

}  // namespace lanerush
