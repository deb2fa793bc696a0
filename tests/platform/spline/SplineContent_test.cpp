/*
 * Checks that spline components described in JSON come out of loading as working, linked objects.
 * A test writes a prefab with WriteContent, turns it into live objects with Build, and then reads
 * the components back or runs frames to see them move. Malformed fields must stop the load with a
 * ContentError that names the field's path, while a well-formed connection entry for a point its
 * spline lacks is merely left out. The content has to be written before Build is called with the
 * same path.
 */
#include "SplineTestSupport.h"
#include "platform/content/ContentError.h"
#include "platform/content/Template.h"

using engine::SplineConnection;
using engine::SplineFollower;
using engine::TrackSpline;
using splinetest::Distance;

namespace {

class SplineContentTest : public splinetest::SplineFixture {
protected:
    // A ContentError raised in here passes straight to the caller, which is what the bad-field
    // cases catch. The returned root lives in the world, so it outlasts the local template
    // pointer.
    engine::GameObject& Build(const std::string& path) {
        // Loading builds the template once in a scratch world without an engine.
        auto tmpl = m_engine->GetResources().LoadTemplate(path);
        return engine::Instantiate(World(), *tmpl, nullptr, nullptr, nullptr, &m_engine->GetResources());
    }
};

// Points are local, so Main ends at world z 100 + 20 = 120 and Branch, placed 20 along, starts at
// the same spot; the join leaves no gap. A reference may name object and component, as in
// #Main:TrackSpline, or the object alone, as Rider does, and both must find the same spline.
const char* TRACK = R"({
  "name": "Track",
  "transform": { "position": [0, 0, 100] },
  "components": [
    { "type": "SplineConnection",
      "points": [ { "spline": "#Main:TrackSpline", "point": 2 }, { "spline": "#Branch:TrackSpline", "point": 0 } ] } ],
  "children": [
    { "name": "Main", "components": [ { "type": "TrackSpline", "points": [[0, 0, 0], [0, 0, 10], [0, 0, 20]] } ] },
    { "name": "Branch", "transform": { "position": [0, 0, 20] },
      "components": [ { "type": "TrackSpline", "points": [[0, 0, 0], [0, 0, 10]] } ] },
    { "name": "Rider", "transform": { "position": [7, 7, 7] },
      "components": [ { "type": "SplineFollower", "spline": "#Main", "speed": 4.5, "follow": true,
                        "followConnections": false, "applyRotation": false, "percent": 0.25 } ] },
    { "name": "Pusher",
      "components": [ { "type": "SplineFollower", "spline": "#Main:TrackSpline", "speed": 40 } ] },
    { "name": "Road",
      "components": [ { "type": "VolumeMeshBuilder", "spline": "#Main:TrackSpline", "width": 5, "laneCount": 3,
                        "edgeWidth": 0.5, "edgeHeight": 0, "sampleSpacing": 2,
                        "materials": ["asphalt", "asphalt", "paint", "kerb"] } ] } ]
})";

TEST_F(SplineContentTest, TemplatesBindEveryFieldAndJoinTheirSplines) {
    WriteContent("Prefabs/Track", TRACK);
    engine::GameObject& root = Build("Prefabs/Track");
    auto* main = root.GetTransform().Find("Main")->GetGameObject().GetComponent<TrackSpline>();
    auto* branch = root.GetTransform().Find("Branch")->GetGameObject().GetComponent<TrackSpline>();
    auto* rider = root.GetTransform().Find("Rider")->GetGameObject().GetComponent<SplineFollower>();
    auto* pusher = root.GetTransform().Find("Pusher")->GetGameObject().GetComponent<SplineFollower>();
    auto* road = root.GetTransform().Find("Road")->GetGameObject().GetComponent<engine::VolumeMeshBuilder>();
    auto* joint = root.GetComponent<SplineConnection>();
    // The pointers are dereferenced from here on, so a missing component has to end the test now.
    ASSERT_TRUE(main && branch && rider && pusher && road && joint);

    EXPECT_EQ(main->PointCount(), 3);
    EXPECT_NEAR(main->Length(), 20.0, 1e-6);
    EXPECT_LT(Distance(main->GetPointWorld(2), {0, 0, 120}), 1e-5);
    EXPECT_EQ(main->GetConnection(2), joint);
    EXPECT_EQ(branch->GetConnection(0), joint);
    EXPECT_EQ(main->GetConnection(0), nullptr);

    EXPECT_EQ(rider->Spline(), main);
    EXPECT_FLOAT_EQ(rider->Speed(), 4.5f);
    EXPECT_TRUE(rider->IsFollowing());
    EXPECT_FALSE(rider->FollowsConnections());
    EXPECT_FALSE(rider->AppliesRotation());
    EXPECT_DOUBLE_EQ(rider->GetPercent(), 0.25);
    // A quarter of Main's 20 units is 5, hence z 100 + 5. No frame has run yet, so building alone
    // must already have replaced Rider's authored position.
    EXPECT_LT(Distance(rider->GetTransform().Position(), {0, 0, 105}), 1e-4);
    // Defaults of fields the data leaves out.
    EXPECT_TRUE(pusher->FollowsConnections());
    EXPECT_TRUE(pusher->AppliesRotation());

    EXPECT_EQ(road->LaneCount(), 3);
    EXPECT_FLOAT_EQ(road->Width(), 5.0f);
    EXPECT_EQ(road->MaterialName(2), "paint");
    // With three lanes in slots 0 to 2, the edge takes the next slot, 3, and so the fourth
    // material.
    EXPECT_EQ(road->MaterialName(road->EdgeSlot()), "kerb");

    Frames(60);
    // Sixty frames make one second, so Rider goes from 5 to 9.5, still short of Main's end at 20.
    EXPECT_NEAR(rider->GetDistance(), 5.0 + 4.5, 0.01 * 9.5);
    EXPECT_EQ(rider->Spline(), main);
    // 40 units in a second: through the join and on to the end of the 10-unit branch.
    EXPECT_EQ(pusher->Spline(), branch);
    // Main and Branch use up 30 of the 40 units; the rest is dropped at the dead end, which leaves
    // the percent at exactly 1.
    EXPECT_EQ(pusher->GetPercent(), 1.0);
    EXPECT_EQ(road->Mesh().SlotCount(), 4u);
    // Slot 3 is the edge, which must yield triangles even with a height of 0.
    EXPECT_GT(road->Mesh().TriangleCount(3), 0u);
}

TEST_F(SplineContentTest, BadFieldsFailWithTheirPath) {
    struct Case {
        const char* name;
        const char* component;
        // Text the error message must contain. List positions count from 0, so points/1 is the
        // second point.
        const char* pathPart;
    };
    const std::vector<Case> cases = {
        {"speed as text", R"({ "type": "SplineFollower", "speed": "fast" })", "speed"},
        {"spline that is not there", R"({ "type": "SplineFollower", "spline": "#Nowhere:TrackSpline" })", "spline"},
        {"spline on an object without one", R"({ "type": "SplineFollower", "spline": "#:TrackSpline" })", "spline"},
        {"point with two numbers", R"({ "type": "TrackSpline", "points": [[0, 0, 0], [1, 2]] })", "points/1"},
        {"fractional point index", R"({ "type": "SplineConnection", "points": [{ "spline": "#", "point": 1.5 }] })",
         "points/0/point"},
        {"unknown field", R"({ "type": "VolumeMeshBuilder", "lanes": 2 })", "lanes"},
        {"materials not names", R"({ "type": "VolumeMeshBuilder", "materials": [1, 2] })", "materials/0"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A path of its own keeps one case's content from standing in for another's.
        std::string path = "Prefabs/Bad" + std::to_string(n++);
        WriteContent(path, std::string(R"({ "name": "Bad", "components": [ )") + c.component + " ] }");
        try {
            Build(path);
            ADD_FAILURE() << "loaded";
        } catch (const engine::ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.pathPart), std::string::npos) << e.what();
        }
    }
    // A failed build must not leave an object behind in the world.
    EXPECT_EQ(World().FindObject("Bad"), nullptr);
}

TEST_F(SplineContentTest, ConnectionEntriesNamingMissingPointsAreNotJoined) {
    // The spline has only points 0 and 1, so 9 and -1 name nothing and are skipped without failing
    // the load. An empty object name before the colon means the object that carries the component.
    WriteContent("Prefabs/Joint", R"({
      "name": "Joint",
      "components": [
        { "type": "TrackSpline", "points": [[0, 0, 0], [0, 0, 5]] },
        { "type": "SplineConnection", "points": [ { "spline": "#:TrackSpline", "point": 9 },
                                                   { "spline": "#:TrackSpline", "point": -1 },
                                                   { "spline": "#:TrackSpline", "point": 1 } ] } ] })");
    engine::GameObject& root = Build("Prefabs/Joint");
    auto* spline = root.GetComponent<TrackSpline>();
    auto* joint = root.GetComponent<SplineConnection>();
    EXPECT_EQ(spline->GetConnection(1), joint);
    // Asking about an index outside the spline gives null, not an exception.
    EXPECT_EQ(spline->GetConnection(9), nullptr);
    EXPECT_EQ(spline->GetConnection(-1), nullptr);
    ASSERT_EQ(joint->Connections().size(), 1u);
    EXPECT_EQ(joint->Connections()[0].point, 1);
}

}  // namespace
