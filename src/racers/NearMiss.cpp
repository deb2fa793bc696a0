/*
 * Compares the player's runner with its pose at the previous look. A lane change sends one query
 * to ObstacleIndex from that earlier pose, a close enough obstacle is held in m_dodged, and later
 * looks report it once when it falls behind the runner. Look must run each frame, or the
 * remembered pose is stale.
 */
#include "racers/NearMiss.h"

#include "platform/object/GameObject.h"
#include "racers/Obstacle.h"
#include "racers/ObstacleIndex.h"
#include "racers/Runner.h"

bool NearMissWatch::Look(const Runner* player) {
    if (!player || !player->BodyRoot()) {
        Reset();
        return false;
    }
    if (m_player.Get() != player) {
        Reset();
        m_player = player;
        Remember(*player);
        return false;
    }
    if (player->Killed() || player->HasFinishedRace() || player->IsThrown()) {
        m_dodged.Reset();
        Remember(*player);
        return false;
    }
    if (player->InRightLane() != m_wasRight && player->Speed() > 0.0f) {
        // The look ahead's reach is where the crash would have come.
        const float lastMoment = player->Speed() * LAST_MOMENT_SECONDS;
        const ObstacleIndex::InTheWay ahead =
            ObstacleIndex::FirstInTheWay(m_body, m_forward, lastMoment + Runner::PLAYER_OBSTACLE_REACH);
        // At speed 10, lastMoment is 4, so the obstacle counts if less than 4 units remain once
        // the look ahead's reach is taken off.
        if (ahead.obstacle && ahead.distance - Runner::PLAYER_OBSTACLE_REACH < lastMoment) m_dodged = ahead.obstacle;
    }
    const bool passed = m_dodged && Passed(*player);
    if (passed) m_dodged.Reset();
    Remember(*player);
    return passed;
}

void NearMissWatch::Reset() {
    m_player.Reset();
    m_dodged.Reset();
}

void NearMissWatch::Remember(const Runner& player) {
    const engine::Transform& body = player.BodyRoot()->GetTransform();
    m_body = body.Position();
    m_forward = body.Forward();
    m_wasRight = player.InRightLane();
}

bool NearMissWatch::Passed(const Runner& player) const {
    const engine::CapsuleCollider* capsule = m_dodged->Capsule();
    const engine::Transform& body = player.BodyRoot()->GetTransform();
    const glm::vec3 at =
        capsule ? capsule->GetTransform().TransformPoint(capsule->Center()) : m_dodged->GetTransform().Position();
    // Negative once the obstacle's centre lies behind the plane through the body, across its
    // facing.
    return glm::dot(at - body.Position(), body.Forward()) < 0.0f;
}
