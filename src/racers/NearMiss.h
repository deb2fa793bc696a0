#pragma once
// NearMissWatch: tells when the player got out of an obstacle's way at the last moment.
//
// A near miss is an obstacle that stood in the way of the player's runner when it began a lane
// change, so close that less than LAST_MOMENT_SECONDS of running were left before the look
// ahead would have met it (and the crash with it), and that the runner then passes alive. A
// change begun earlier, an obstacle in the other lane, or a crash before the obstacle is
// passed are none. The watch only reads the runner and the list of obstacles: it casts no ray,
// draws nothing from the race's generator and decides nothing for the runner, so a race runs
// the same whether it is watched or not.
#include <glm/glm.hpp>

#include "platform/object/Ref.h"

class Obstacle;
class Runner;

class NearMissWatch {
public:
    static constexpr float LAST_MOMENT_SECONDS = 0.4f;

    // Once a frame, after the runners' step. True in the frame the runner goes past an
    // obstacle it dodged at the last moment. Null, or another runner than last time, starts
    // afresh (a new race).
    bool Look(const Runner* player);
    void Reset();
    // An obstacle dodged at the last moment and not yet passed.
    const Obstacle* Dodged() const { return m_dodged.Get(); }

private:
    // Where the body stood and faced at the last look: where a lane change seen now began.
    void Remember(const Runner& player);
    bool Passed(const Runner& player) const;

    engine::Ref<const Runner> m_player;
    engine::Ref<Obstacle> m_dodged;
    bool m_wasRight = false;
    glm::vec3 m_body{0.0f};
    glm::vec3 m_forward{0.0f, 0.0f, 1.0f};
};
