#pragma once
// A booted race cleared of the level's own obstacles, with helpers that put runners and
// obstacles exactly where a scenario needs them.
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "core/GameplayEvents.h"
#include "platform/content/Template.h"
#include "platform/object/GameObject.h"
#include "platform/object/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "racers/Obstacle.h"
#include "support/RaceFixture.h"
#include "track/ChunkSpline.h"
#include "ui/RaceScreens.h"
#include "ui/ScreenManager.h"

namespace scenarios {

// Counts the sends of one gameplay event while it is alive.
class EventCounter {
public:
    explicit EventCounter(GameEvent& event) : m_event(event) {
        m_event.Subscribe(BasicDelegate::Of<&EventCounter::Hear>(this));
    }
    ~EventCounter() { m_event.Unsubscribe(BasicDelegate::Of<&EventCounter::Hear>(this)); }
    EventCounter(const EventCounter&) = delete;
    EventCounter& operator=(const EventCounter&) = delete;
    int Count() const { return m_count; }

private:
    void Hear() { ++m_count; }
    GameEvent& m_event;
    int m_count = 0;
};

constexpr float LANE_X = 1.0f;
constexpr float BODY_RADIUS = 0.35f;

class ScenarioFixture : public testsupport::RaceFixture {
protected:
    // Boots `level` with every tutorial prompt already seen, so nothing pauses the race.
    void BootQuietLevel(int level) {
        Game().GetStore().SetInt("ChangedLanes", 1);
        Game().GetStore().SetInt("AvoidedObstacles", 1);
        Game().GetStore().SetInt("BumpedAI", 1);
        BootLevel(level);
        if (HasFatalFailure()) return;
        for (Obstacle* obstacle : World().FindComponents<Obstacle>()) World().Destroy(obstacle->GetGameObject());
        Frames(1);
        ASSERT_TRUE(World().FindComponents<Obstacle>().empty());
    }
    // Starts the race and stops every runner where it stands, so a scenario moves them by hand.
    void StartFrozenRace() {
        GameplayEvents::SendRaceStartedEvent();
        ASSERT_EQ(m_game->GameState(), STATE_PLAY);
        Freeze(Player());
        for (size_t i = 0; i < m_game->AIRacers().size(); ++i) Freeze(Opponent(i));
    }
    void Freeze(Runner& r) { r.Follower()->SetSpeed(0.0f); }

    engine::World& World() { return Game().GetWorld(); }
    engine::PhysicsWorld& Physics() { return Game().GetPhysics(); }

    ChunkSpline& ChunkAt(float distance, float& relative) {
        int index = 0;
        m_game->GetSplineAndDistance(distance, index, relative);
        return *(*m_game->CurrentRaceChunks())[static_cast<size_t>(index)]->GetComponent<ChunkSpline>();
    }
    // An obstacle made as the race makes them, at a track distance; its body is then put on the
    // wanted lane whatever lane it drew.
    Obstacle& PlaceObstacle(float distance, bool rightLane) {
        Obstacle& obstacle = PlaceObstacleAsDrawn(distance);
        SetObstacleX(obstacle, rightLane ? LANE_X : -LANE_X);
        return obstacle;
    }
    Obstacle& PlaceObstacleAsDrawn(float distance) {
        float relative = 0.0f;
        ChunkSpline& chunk = ChunkAt(distance, relative);
        auto tmpl = Game().GetResources().LoadTemplate("Prefabs/Obstacle");
        const glm::vec3 origin(0.0f);
        const glm::quat noRotation(1.0f, 0.0f, 0.0f, 0.0f);
        engine::GameObject& object =
            engine::Instantiate(World(), *tmpl, &chunk.GetTransform(), &origin, &noRotation, &Game().GetResources());
        Obstacle* obstacle = object.GetComponent<Obstacle>();
        obstacle->InitialiseObstacle(&chunk, relative);
        return *obstacle;
    }
    void SetObstacleX(Obstacle& obstacle, float x) {
        engine::Transform& body = obstacle.Body()->GetTransform();
        glm::vec3 p = body.LocalPosition();
        body.SetLocalPosition({x, p.y, p.z});
    }
    // The body root's sideways offset under the runner's root (the lanes are at -1 and +1).
    float BodyX(Runner& r) { return r.BodyRoot()->GetTransform().LocalPosition().x; }
    void SetBodyX(Runner& r, float x) {
        engine::Transform& body = r.BodyRoot()->GetTransform();
        glm::vec3 p = body.LocalPosition();
        body.SetLocalPosition({x, p.y, p.z});
    }
    // Settles a runner in a lane through its own lane change, so its lane flag agrees.
    void SettleInLane(Runner& r, bool rightLane) {
        if (r.InRightLane() != rightLane) {
            r.ChangeLanes();
            Frames(15);
        }
        ASSERT_EQ(r.InRightLane(), rightLane);
        ASSERT_FALSE(r.IsChangingLanes());
        ASSERT_FLOAT_EQ(BodyX(r), rightLane ? LANE_X : -LANE_X);
    }
    // Distance along the body's forward to the nearest obstacle collider, as the look-ahead
    // sees it; a large value when none is within 10.
    float ObstacleDistanceAhead(Runner& r) {
        engine::Transform& body = r.BodyRoot()->GetTransform();
        engine::RaycastHit hit;
        if (!Physics().Raycast(body.Position(), body.Forward(), 10.0f, hit, Runner::OBSTACLE_MASK)) return 1e9f;
        return hit.distance;
    }
    UI::Screen* CurrentScreen() { return UI::ScreenManager::Instance()->GetCurrentScreen(); }
    template <class S>
    bool Showing() {
        return dynamic_cast<S*>(CurrentScreen()) != nullptr;
    }
    void Tap() {
        Game().GetInput().QueueTap({540.0f, 900.0f});
        Frames(1);
    }
    double ScaledNow() { return Game().GetTime().ScaledTime(); }
};

}  // namespace scenarios
