#pragma once
// Autopilot: a player for headless runs. Before each frame it looks at the race and queues
// what a player's finger would do: press the screens' buttons, dismiss tutorial prompts,
// change lane to pass obstacles in its lane, and shove opponents beside it when it is safe.
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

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
        // How late the bot sees the race, as a person's reaction time: it steers by the race
        // as it stood this long ago (unscaled seconds). 0 reacts in the frame.
        double reactionSeconds = 0.0;
    };

    Autopilot(engine::Engine& engine, Settings settings) : m_engine(engine), m_settings(settings) {}

    // Queues this frame's input. Returns true when it queued a tap meant for the race (not a
    // button press).
    bool BeforeFrame();

    // Queues a tap for the race at the middle of the screen, away from every control.
    void TapRace();

    // What the bot reads of the race in one frame.
    struct View {
        double time = 0.0;
        bool prompt = false;  // a tutorial prompt holds the race
        bool racing = false;
        bool changingLanes = false;
        bool rightLane = false;
        float here = 0.0f;
        float speed = 0.0f;
        std::vector<std::pair<bool, float>> obstacles;  // lane (right?), track distance
        std::vector<std::pair<bool, float>> opponents;  // still running: lane, track distance
    };

private:
    bool PressScreenButton();
    void Tap();
    View Look() const;
    // The view the bot acts on now: the latest one at least the reaction time old.
    const View* Seen();
    // Whether to move over now: an obstacle ahead in the lane within `reactSeconds` of running,
    // or an opponent beside to shove, with the other lane clear.
    static bool ShouldChangeLane(const View& view, float reactSeconds);

    engine::Engine& m_engine;
    Settings m_settings;
    const void* m_lastScreen = nullptr;
    double m_screenSeenAt = 0.0;
    double m_lastPressAt = -1.0;
    std::deque<View> m_views;
    double m_lastTapAt = -1e9;
};

}  // namespace lanerush
