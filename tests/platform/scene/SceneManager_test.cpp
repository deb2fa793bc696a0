/*
 * Pins down when scenes come alive and go away, using a shared log of timed entries. Small scene
 * files carry a probe that logs its Awake and OnDestroy, while a persistent driver object logs the
 * late update and can run a request from inside a frame. Comparing the log's order shows that
 * loads and unloads are carried out after the late update of the frame they were asked in, or of
 * the next frame when asked between frames. The fixture spends frame 1 on setup, so the first tick
 * in a test is frame 2.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/content/ComponentRegistry.h"
#include "platform/object/EngineTestSupport.h"

namespace {

using engine::Component;
using engine::GameObject;
using engine::LoadSceneMode;
using engine::Ref;
using enginetest::Log;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Logs "<label>.Awake@<frame>/<phase>" so a test sees when a scene came alive.
struct SceneProbe : Component {
    std::string m_label;
    bool m_keep = false;
    // Ties the JSON keys to the members, which is how the label and the keep flag written by
    // SceneJson reach the probe.
    static void Reflect(engine::Reflector<SceneProbe>& r) {
        r.Field("m_label", &SceneProbe::m_label).Field("m_keep", &SceneProbe::m_keep);
    }
    void Awake() override {
        Log().push_back(m_label + ".Awake@" + std::to_string(GetWorld().GetEngine().GetTime().FrameCount()));
        // Made persistent from within its own Awake, while its scene is still being brought to
        // life, so that a later Single load leaves it standing.
        if (m_keep) GetWorld().DontDestroyOnLoad(GetGameObject());
    }
    void OnDestroy() override { Log().push_back(m_label + ".OnDestroy"); }
};

// Marks the end of the late-update phase, and makes requests from inside a frame.
struct Driver : Component {
    // A one-shot request: set from the test, run in the next Update, then gone.
    std::function<void()> onUpdate;
    void Update() override {
        // Taken out and cleared before it runs, so it runs once and may itself set a new request.
        // The explicit null is needed because a moved-from std::function has an unspecified value.
        if (auto run = std::move(onUpdate)) {
            onUpdate = nullptr;
            run();
        }
    }
    void LateUpdate() override {
        // Whatever stands after this entry in the log happened after the frame's update phases.
        Log().push_back("late@" + std::to_string(GetWorld().GetEngine().GetTime().FrameCount()));
    }
};

// For label "A" this gives a root "ARoot" with a probe and a bare child "Child". The child has no
// probe, so a scene logs one line when it wakes and one when it is destroyed.
std::string SceneJson(const std::string& label, bool keep = false) {
    return R"({ "objects": [ { "name": ")" + label +
           R"(Root", "components": [ { "type": "SceneTestProbe", "m_label": ")" + label + R"(", "m_keep": )" +
           (keep ? "true" : "false") + R"( } ],
      "children": [ { "name": "Child" } ] } ] })";
}

class SceneTest : public enginetest::EngineFixture {
protected:
    void SetUp() override {
        Log().clear();
        // The name has to match the "type" that SceneJson writes.
        engine::ComponentRegistry::Global().Register<SceneProbe>("SceneTestProbe");
        WriteContent("scenes/A.json", SceneJson("A"));
        WriteContent("scenes/B.json", SceneJson("B"));
        WriteContent("scenes/Keeper.json", SceneJson("Keeper", true));
        // Well-formed JSON with a key that the loader rejects: the scene exists, but its content
        // fails.
        WriteContent("scenes/Broken.json", R"({ "objects": [ { "name": "X", "bogus": 1 } ] })");
        MakeEngine();
        m_driver = &GetWorld().CreateGameObject("Driver").AddComponent<Driver>();
        // Without this a Single load would destroy the driver along with the scenes it replaces.
        GetWorld().DontDestroyOnLoad(m_driver->GetGameObject());
        // Runs the driver's first frame, then drops what it logged, so that tests start from an
        // empty log.
        GetEngine().Tick();
        Log().clear();
    }
    void TearDown() override {
        // The engine goes first, so that anything its objects log while they are torn down is
        // cleared as well.
        m_engine.reset();
        Log().clear();
    }
    engine::SceneManager& Scenes() { return GetEngine().GetScenes(); }
    GameObject* Find(const std::string& name) { return GetWorld().FindObject(name); }
    // Runs `during` in the update phase of the next frame.
    void InNextFrame(std::function<void()> during) {
        // The callback runs inside this Tick, before the function returns, so it may capture the
        // test's locals by reference.
        m_driver->onUpdate = std::move(during);
        GetEngine().Tick();
    }

    Driver* m_driver = nullptr;
};

TEST_F(SceneTest, AdditiveLoadsComeAliveAtTheEndOfTheRequestFrameInRequestOrder) {
    InNextFrame([&] {
        EXPECT_TRUE(Scenes().LoadScene("B", LoadSceneMode::Additive));
        EXPECT_TRUE(Scenes().LoadScene("A", LoadSceneMode::Additive));
        EXPECT_TRUE(Scenes().HasPendingLoads());
        // The request is accepted, yet nothing exists until the end of the frame.
        EXPECT_EQ(Find("ARoot"), nullptr);
    });
    EXPECT_THAT(Log(), ElementsAre("late@2", "B.Awake@2", "A.Awake@2"));
    EXPECT_FALSE(Scenes().HasPendingLoads());
    EXPECT_TRUE(Scenes().IsLoaded("A"));
    EXPECT_TRUE(Scenes().IsLoaded("B"));
    // Names are listed in load order, not alphabetically.
    EXPECT_EQ(Scenes().LoadedSceneNames(), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(Scenes().ActiveSceneName(), "B");  // the first one loaded
    ASSERT_NE(Find("ARoot"), nullptr);
    EXPECT_NE(Find("ARoot")->Scene(), Find("BRoot")->Scene());
    EXPECT_NE(Find("ARoot")->GetTransform().Find("Child"), nullptr);

    // Requested between frames: alive at the end of the next one.
    Log().clear();
    ASSERT_TRUE(Scenes().LoadScene("Keeper"));
    GetEngine().Tick();
    // No OnDestroy appears for A or B, so a load without a mode adds to what is there.
    EXPECT_THAT(Log(), ElementsAre("late@3", "Keeper.Awake@3"));
}

TEST_F(SceneTest, UnloadDestroysOnlyThatScenesObjectsByTheEndOfTheFrame) {
    Scenes().LoadScene("A");
    Scenes().LoadScene("B");
    GetEngine().Tick();
    // A Ref turns false once its object is gone, so it can be tested safely after the unload,
    // unlike a plain pointer.
    Ref<GameObject> aRoot(Find("ARoot")), aChild(&Find("ARoot")->GetTransform().Find("Child")->GetGameObject());
    Ref<GameObject> bRoot(Find("BRoot"));
    // An object made by code while A is active belongs to A.
    Ref<GameObject> madeInA(GetWorld().CreateGameObject("MadeInA"));
    Log().clear();

    InNextFrame([&] {
        EXPECT_TRUE(Scenes().UnloadSceneAsync("A"));
        EXPECT_TRUE(aRoot);  // still there for the rest of the frame
        // Unloading marks the objects at once but removes them at the end of the frame, so code
        // later in the frame can still reach them and has to check the mark.
        EXPECT_TRUE(aRoot->IsDestroyed());
    });
    EXPECT_THAT(Log(), ElementsAre("late@3", "A.OnDestroy"));
    EXPECT_FALSE(aRoot);
    EXPECT_FALSE(aChild);
    EXPECT_FALSE(madeInA);
    EXPECT_TRUE(bRoot);
    EXPECT_TRUE(m_driver);
    EXPECT_FALSE(Scenes().IsLoaded("A"));
    EXPECT_TRUE(Scenes().IsLoaded("B"));
    EXPECT_FALSE(Scenes().UnloadSceneAsync("A"));  // nothing of that name is loaded any more
    EXPECT_FALSE(Scenes().UnloadSceneAsync("Nope"));
}

TEST_F(SceneTest, ADetachedChildStaysInItsScene) {
    Scenes().LoadScene("A");
    Scenes().LoadScene("B");
    GetEngine().Tick();
    GameObject& child = Find("BRoot")->GetTransform().Find("Child")->GetGameObject();
    int sceneB = Find("BRoot")->Scene();
    // As a root of its own the child is no longer reached through BRoot. It has to keep B's scene
    // id, and not take that of the active scene A, for the unload to find it.
    child.GetTransform().SetParent(nullptr);
    EXPECT_EQ(child.Scene(), sceneB);
    Ref<GameObject> detached(child);
    Scenes().UnloadSceneAsync("B");
    GetEngine().Tick();
    EXPECT_FALSE(detached);
    EXPECT_NE(Find("ARoot"), nullptr);
}

TEST_F(SceneTest, SceneValidityFollowsTheFiles) {
    struct Case {
        std::string name;
        bool valid;
    };
    // A valid name is the bare file name, without folder or extension and in the exact case. The
    // last entry matters where the file system ignores case, since there a plain lookup of "a"
    // would find A.json.
    for (const Case& c : std::vector<Case>{{"A", true},
                                           {"Broken", true},  // exists; its content is checked on load
                                           {"Nope", false},
                                           {"", false},
                                           {"../scenes/A", false},
                                           {"scenes/A", false},
                                           {"A.json", false},
                                           {"a", false}}) {
        EXPECT_EQ(Scenes().IsSceneValid(c.name), c.valid) << "'" << c.name << "'";
    }
}

TEST_F(SceneTest, AnUnknownSceneIsRefusedAndLogged) {
    // Keeps the latest 16 messages in memory, so the test can read what was logged.
    auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
    spdlog::default_logger()->sinks().push_back(sink);
    bool loaded = Scenes().LoadScene("Nowhere");
    // Detached before the checks, so that a failing assertion cannot leave the sink on the shared
    // logger. It was added last, so pop_back removes this one.
    spdlog::default_logger()->sinks().pop_back();
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(Scenes().HasPendingLoads());
    std::vector<std::string> lines = sink->last_formatted();
    ASSERT_FALSE(lines.empty());
    // The buffer lists messages oldest first; the last line is the one from the refused load.
    EXPECT_NE(lines.back().find("Nowhere"), std::string::npos) << lines.back();
    size_t before = GetWorld().ObjectCount();
    // A few frames pass to show that the refused request does not turn up late.
    GetEngine().TickFrames(3);
    EXPECT_EQ(GetWorld().ObjectCount(), before);
    EXPECT_TRUE(Scenes().LoadedSceneNames().empty());
}

TEST_F(SceneTest, ABrokenSceneFailsInTheCallerAndLoadsNothing) {
    // A scene's content is checked during the call, so the error reaches the caller instead of
    // surfacing at the end of the frame. An unknown name, by contrast, returns false.
    EXPECT_THROW(Scenes().LoadScene("Broken"), engine::ContentError);
    EXPECT_FALSE(Scenes().HasPendingLoads());
    GetEngine().Tick();
    EXPECT_TRUE(Scenes().LoadedSceneNames().empty());
    EXPECT_EQ(Find("X"), nullptr);
}

TEST_F(SceneTest, SingleLoadsReplaceEverythingButPersistentObjects) {
    Scenes().LoadScene("A");
    Scenes().LoadScene("Keeper");
    GetEngine().Tick();
    GameObject& kept = GetWorld().CreateGameObject("KeptByCode");
    GetWorld().DontDestroyOnLoad(kept);
    Ref<GameObject> keptRef(kept), keeper(Find("KeeperRoot")), aRoot(Find("ARoot"));
    ASSERT_TRUE(keeper);
    Log().clear();

    InNextFrame([&] { Scenes().LoadScene("B", LoadSceneMode::Single); });
    // The old scene is destroyed before the new one wakes, so the two do not overlap. Keeper logs
    // nothing, as its object has left the scene being replaced.
    EXPECT_THAT(Log(), ElementsAre("late@3", "A.OnDestroy", "B.Awake@3"));
    EXPECT_FALSE(aRoot);
    EXPECT_TRUE(keptRef);
    EXPECT_TRUE(keeper);  // made persistent in its Awake
    EXPECT_TRUE(m_driver);
    // Keeper is no longer listed, although the object it brought in lives on.
    EXPECT_EQ(Scenes().LoadedSceneNames(), (std::vector<std::string>{"B"}));
    EXPECT_EQ(Scenes().ActiveSceneName(), "B");
    EXPECT_EQ(kept.Scene(), engine::World::PERSISTENT_SCENE);
}

TEST_F(SceneTest, ReloadActiveSceneMakesAFreshInstance) {
    Scenes().LoadScene("A", LoadSceneMode::Single);
    Scenes().LoadScene("B");
    GetEngine().Tick();
    Ref<GameObject> firstA(Find("ARoot")), firstB(Find("BRoot"));
    // Renamed to mark the old instance: finding "ARoot" again and no "Renamed" proves that the
    // scene was rebuilt from its file.
    firstA->SetName("Renamed");
    Log().clear();

    Scenes().ReloadActiveScene();
    GetEngine().Tick();
    // B goes too: a reload acts as a Single load of the active scene, and the old instances are
    // destroyed before the new A wakes.
    EXPECT_THAT(Log(), ElementsAre("late@3", "A.OnDestroy", "B.OnDestroy", "A.Awake@3"));
    EXPECT_FALSE(firstA);
    EXPECT_FALSE(firstB);
    ASSERT_NE(Find("ARoot"), nullptr);
    EXPECT_EQ(Find("Renamed"), nullptr);
    EXPECT_EQ(Scenes().LoadedSceneNames(), (std::vector<std::string>{"A"}));
    EXPECT_TRUE(m_driver);
}

TEST_F(SceneTest, LoadingASceneTwiceGivesTwoInstancesAndUnloadTakesTheOldest) {
    Scenes().LoadScene("A");
    Scenes().LoadScene("A");
    GetEngine().Tick();
    EXPECT_THAT(Log(), ElementsAre("late@2", "A.Awake@2", "A.Awake@2"));
    std::vector<GameObject*> roots;
    for (GameObject* r : GetWorld().Roots())
        if (r->Name() == "ARoot") roots.push_back(r);
    ASSERT_EQ(roots.size(), 2u);
    // Two loads of one file get separate scene ids, which lets one be unloaded without touching
    // the other.
    EXPECT_NE(roots[0]->Scene(), roots[1]->Scene());
    // Roots are taken in creation order, so the first match is the older instance.
    Ref<GameObject> older(roots[0]), newer(roots[1]);

    EXPECT_TRUE(Scenes().UnloadSceneAsync("A"));
    GetEngine().Tick();
    EXPECT_FALSE(older);
    EXPECT_TRUE(newer);
    // The name still counts as loaded while one instance of it remains.
    EXPECT_TRUE(Scenes().IsLoaded("A"));
}

}  // namespace
