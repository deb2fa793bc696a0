// The shipped scenery seen through the real game scene: it stands beside every chunk, the
// floors take each level's palette, it moves and reacts, and it leaves the race alone.
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "app/CliSupport.h"
#include "framework/spline/PatternMovement.h"
#include "framework/spline/SplineDrawer.h"
#include "platform/physics/Colliders.h"
#include "platform/render/LineRenderer.h"
#include "platform/spline/TrackSpline.h"
#include "platform/spline/VolumeMeshBuilder.h"
#include "presentation/SceneBehaviours.h"
#include "racers_scenarios/ScenarioFixture.h"
#include "track/ChunkSpline.h"

namespace {

// Adds two lookups to the scenario fixture, one for the level's chunk objects and one for a whole
// object tree, so the tests reach the scenery through the running scene and not through its
// content files.
class Scenery : public scenarios::ScenarioFixture {
protected:
    // The pointers are borrowed from the running scene, so take a fresh list after a reboot, as
    // the palette test does for each level.
    std::vector<engine::GameObject*> Chunks() {
        std::vector<engine::GameObject*> out;
        for (const auto& chunk : *m_game->CurrentRaceChunks()) out.push_back(&chunk->GetGameObject());
        return out;
    }
    // Every object in and below `root`.
    static void Walk(engine::GameObject& root, const std::function<void(engine::GameObject&)>& visit) {
        // Depth first, with the parent before its children, so components on `root` itself are
        // found as well.
        visit(root);
        for (engine::Transform* child : root.GetTransform().Children()) Walk(child->GetGameObject(), visit);
    }
};

TEST_F(Scenery, StandsBesideEveryChunkWithoutTouchingTheRace) {
    BootLevel(5);  // START, two JS chunks, END
    Frames(30);    // placers fill their rows over a few frames
    // Names are gathered over the whole level: one chunk may lack a lamp or a crowd as long as
    // some other chunk has it.
    std::multiset<std::string> placed;
    int lines = 0;
    for (engine::GameObject* chunk : Chunks()) {
        engine::Transform* scenery = chunk->GetTransform().Find("Scenery");
        ASSERT_NE(scenery, nullptr) << chunk->Name();
        const engine::TrackSpline& track = *chunk->GetComponent<ChunkSpline>()->Spline();
        int copies = 0;
        std::vector<VNGameplay::SplinePlacer*> placers;
        Walk(scenery->GetGameObject(), [&](engine::GameObject& o) {
            if (auto* placer = o.GetComponent<VNGameplay::SplinePlacer>()) placers.push_back(placer);
        });
        for (auto* placer : placers) {
            EXPECT_TRUE(placer->IsDone());
            // A placer's copies are its direct children, so the child count is the number of
            // pieces it put down.
            copies += placer->GetTransform().ChildCount();
            for (engine::Transform* copy : placer->GetTransform().Children()) {
                placed.insert(copy->GetGameObject().Name());
                // Beside the road, not on it: clear of the road and its kerbs (2.4 from the middle).
                float gap = 1e9f;
                // Samples the centre line about a hundred times and keeps the smallest distance.
                // Height is dropped, so a tall or raised piece gains no clearance from its y
                // value.
                for (float p = 0.0f; p <= 1.0f; p += 0.01f) {
                    glm::vec3 d = track.EvaluatePosition(p) - copy->Position();
                    gap = std::min(gap, glm::length(glm::vec2(d.x, d.z)));
                }
                // 3.2 leaves 0.8 beyond the 2.4 that the road and its kerbs take up, measured to
                // the copy's own position and not to its outline.
                EXPECT_GT(gap, 3.2f) << copy->GetGameObject().Name() << " on " << chunk->Name();
            }
        }
        EXPECT_GT(copies, 0) << chunk->Name();
        Walk(scenery->GetGameObject(), [&](engine::GameObject& o) {
            // Solid colliders could push a runner off course, so each one found must be a trigger,
            // and its object must stay on layer 0.
            for (auto* collider : o.GetComponents<engine::Collider>()) {
                EXPECT_TRUE(collider->IsTrigger()) << o.Name();
                EXPECT_EQ(o.Layer(), 0) << o.Name();
            }
            // A line with fewer than two points draws nothing, so an empty renderer does not
            // count.
            if (auto* line = o.GetComponent<engine::LineRenderer>(); line && line->PositionCount() > 1) ++lines;
        });
    }
    for (const char* kind : {"Tree", "Lamp", "Barrier", "Crowd"}) EXPECT_GT(placed.count(kind), 0u) << kind;
    EXPECT_GE(lines, 2);
    int moving = 0;
    // IsActive() adds 0 or 1, so this counts the patterns running now, anywhere in the world.
    for (auto* m : World().FindComponents<VNGameplay::PatternMovement>()) moving += m->IsActive();
    EXPECT_GE(moving, 3);  // balloon, flags (and a bird on some chunks)
}

TEST_F(Scenery, FloorsCycleThroughThePalettesLevelByLevel) {
    std::vector<std::string> floors;
    // Six levels are one more than the five palettes, so level 5 shows the wrap back to the floor
    // of level 0.
    for (int level = 0; level <= 5; ++level) {
        Restart();
        BootLevel(level);
        // A fatal assertion inside a helper ends that helper and not the test, so the loop has to
        // stop here itself.
        if (HasFatalFailure()) return;
        std::set<std::string> slot0;
        for (engine::GameObject* chunk : Chunks()) {
            auto* floor =
                chunk->GetTransform().Find("Floor")->GetGameObject().GetComponent<engine::VolumeMeshBuilder>();
            ASSERT_NE(floor, nullptr);
            // Equal names collapse in the set, so a size of 1 below means that the chunks agree.
            slot0.insert(floor->MaterialName(0));
            EXPECT_EQ(floor->MaterialName(1), floor->MaterialName(0) + "Alt");  // both lanes follow the palette
        }
        ASSERT_EQ(slot0.size(), 1u) << "every chunk of level " << level << " shares its floor";
        floors.push_back(*slot0.begin());
    }
    // The end of the range is exclusive: begin() + 5 takes levels 0 to 4 and leaves out level 5,
    // which repeats a floor.
    EXPECT_EQ(std::set<std::string>(floors.begin(), floors.begin() + 5).size(), 5u) << "consecutive levels differ";
    EXPECT_EQ(floors[5], floors[0]);
}

TEST_F(Scenery, CrowdsJumpAndTheFinishFlashesWhenARunnerPasses) {
    BootQuietLevel(5);
    StartFrozenRace();
    Frames(30);
    engine::GameObject* crowd = World().FindObject("Crowd");
    ASSERT_NE(crowd, nullptr);
    auto* people = crowd->GetTransform().Find("People")->GetGameObject().GetComponent<VNGameplay::PatternMovement>();
    ASSERT_NE(people, nullptr);
    // The distance along the player's own course that comes closest to the crowd; the steps below
    // are measured from it.
    const float passing = NearestDistance(Player(), crowd->GetTransform().Position());
    // Waiting 8 short of the crowd, outside the 3 either side that the run below covers, gives a
    // quiet start to compare with.
    PlaceAt(Player(), passing - 8.0f);
    Frames(60);  // a jump that anyone set off so far is over
    EXPECT_FALSE(people->IsActive());
    // Run the player past the crowd the way a race would, a little each frame.
    bool jumped = false;
    // At most 24 steps of 0.25. The loop stops at the first jump, because a jump ends by itself
    // and a check after the run could miss it.
    for (float d = passing - 3.0f; d < passing + 3.0f && !jumped; d += 0.25f) {
        PlaceAt(Player(), d);
        Frames(1);
        jumped = people->IsActive();
    }
    EXPECT_TRUE(jumped) << "the crowd did not jump as the runner went by";

    auto confetti = World().FindComponents<VNGameplay::ConfettiBits>();
    ASSERT_EQ(confetti.size(), 1u);
    const glm::vec3 line = confetti.front()->GetTransform().Position();
    // The confetti's height is set to 0 first, so the nearest point is sought at ground level.
    PlaceAt(Opponent(0), NearestDistance(Opponent(0), glm::vec3(line.x, 0.0f, line.z)));
    Frames(2);
    EXPECT_GT(confetti.front()->FlyingCount(), 0u);
    ASSERT_NE(confetti.front()->GetPool(), nullptr);
    Frames(150);
    EXPECT_EQ(confetti.front()->FlyingCount(), 0u);
    EXPECT_GT(confetti.front()->GetPool()->WaitingCount(), 0u);  // back in the pool, not destroyed
}

// The same races with every piece of scenery and every palette taken out of the content:
// the program's output may not change by a byte.
TEST(SceneryRace, SimOutputIsTheSameWithoutAnyScenery) {
    namespace fs = std::filesystem;
    // The stripping works on a private copy, so the shipped content stays as it is for the other
    // tests.
    const fs::path bare = testsupport::MakeTempDir("lanerush-bare-content");
    fs::copy(LANERUSH_TEST_CONTENT_DIR, bare / "content", fs::copy_options::recursive);
    int stripped = 0;
    for (const auto& entry : fs::directory_iterator(bare / "content" / "scenes")) {
        nlohmann::json scene;
        // The temporary stream closes at the end of this statement, so the same file can be opened
        // for writing further down.
        std::ifstream(entry.path()) >> scene;
        for (auto& root : scene["objects"]) {
            if (!root.contains("children")) continue;
            auto& children = root["children"];
            // Counts down so that an erase shifts only entries already seen: with three children i
            // goes 2, 1, 0. The test comes before the decrement, so the unsigned index also
            // handles an empty list.
            for (size_t i = children.size(); i-- > 0;) {
                if (children[i]["name"] == "Scenery") {
                    children.erase(i);
                    ++stripped;
                    // After the erase, index i means another child or lies past the end, so the
                    // component pass must be skipped.
                    continue;
                }
                auto& components = children[i]["components"];
                for (size_t c = components.size(); c-- > 0;)
                    if (components[c]["type"] == "RecolourFloor") components.erase(c);
            }
        }
        std::ofstream(entry.path()) << scene.dump(1);
    }
    // Without this check a renamed object would leave nothing stripped, and the comparison would
    // pass on two identical contents.
    ASSERT_GT(stripped, 40);
    // The fixed seed makes the runs comparable: the content directory is the one argument that
    // differs.
    const std::string args = "sim --races 4 --json --seed 7 --content ";
    const auto with = testsupport::RunLanerush(args + LANERUSH_TEST_CONTENT_DIR);
    const auto without = testsupport::RunLanerush(args + (bare / "content").string());
    // Removed before the assertions, since a failing ASSERT returns at once and would leave the
    // copy behind.
    fs::remove_all(bare);
    ASSERT_EQ(with.exitCode, 0) << with.err;
    ASSERT_EQ(without.exitCode, 0) << without.err;
    // One line per race; this also keeps two empty outputs from counting as a match.
    EXPECT_EQ(std::count(with.out.begin(), with.out.end(), '\n'), 4);
    EXPECT_EQ(with.out, without.out);
}

}  // namespace
