#pragma once
// Autopilot: a player for headless runs. Before each frame it looks at the race and queues
// what a player's finger would do: press the screens' buttons, dismiss tutorial prompts,
// change lane to pass obstacles in its lane, and shove opponents beside it when it is safe.
#include <cstdint>
#include <glm/glm.hpp>
#include <utility>
#include <vector>

#include "platform/object/Ref.h"

namespace engine {
class Button;
class Engine;
}  // namespace engine
class GameManager;
namespace UI {
class Screen;
}
class Obstacle;
class Runner;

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
    // Queues a press of the current screen's button now, however briefly it has been shown;
    // false when it has none that takes a press.
    bool PressButtonNow();
    // When the bot last pressed a screen's button (unscaled seconds; below 0 before the first).
    double LastPressAt() const { return m_lastPressAt; }

    // What the bot reads of the race in one frame.
    struct View {
        double time = 0.0;
        bool prompt = false;  // a tutorial prompt holds the race
        bool racing = false;
        bool changingLanes = false;
        bool rightLane = false;
        float here = 0.0f;
        float speed = 0.0f;
        // Still running and maybe beside: lane (right?), track distance. Obstacles are not part
        // of a view: they stand still from the level's build on.
        std::vector<std::pair<bool, float>> opponents;
    };

private:
    bool PressScreenButton();
    bool QueueButtonPress(UI::Screen& screen);
    // The screen's button a press is for (its first, if it can be used and has a place), and
    // where on the screen it stands.
    static engine::Button* ScreenButton(UI::Screen& screen);
    static glm::vec2 Centre(const engine::Button& button);
    void Tap();
    // Reads the race now into `view`, reusing its storage.
    void Look(View& view) const;
    // The view the bot acts on now: the latest one at least the reaction time old.
    const View* Seen();
    // Whether to move over now: an obstacle ahead in the lane within `reactSeconds` of running,
    // or an opponent beside to shove, with the other lane clear.
    bool ShouldChangeLane(const View& view, float reactSeconds) const;
    // The race's obstacles by track distance, gathered once a race: they stand still on the
    // track, and looking them up among all the world's components every frame would cost a
    // walk of the whole world.
    void GatherObstacles(const GameManager& game);
    bool ObstacleInLane(bool rightLane, float from, float to) const;

    // Whether an opponent could be beside the player: false only when the chunk it runs on
    // lies well away from `here`, so the exact (and, on a long track, dear) distance along the
    // track is asked only of the few nearby.
    bool MayBeBeside(const Runner& opponent, float here) const;

    struct Placed {
        float distance;
        engine::Ref<Obstacle> obstacle;
    };
    std::vector<Placed> m_obstacles;
    // The stretch of track distance each chunk's spline covers, by spline address.
    struct Span {
        const void* spline;
        float start;
        float end;
    };
    std::vector<Span> m_spans;
    const Runner* m_gatheredFor = nullptr;
    bool m_wasPlaying = false;

    engine::Engine& m_engine;
    Settings m_settings;
    const void* m_lastScreen = nullptr;
    double m_screenSeenAt = 0.0;
    double m_lastPressAt = -1.0;
    // The views still needed, oldest first, as a ring whose slots keep their storage, so a
    // steady race allocates nothing here.
    std::vector<View> m_views;
    size_t m_viewsHead = 0;
    size_t m_viewsCount = 0;
    double m_lastTapAt = -1e9;
};

}  // namespace lanerush
