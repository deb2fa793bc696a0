/*
 * Checks which component hooks the engine calls, in which order and in which frame, and how
 * creation, activation, destruction and lookup affect that. A recording component appends a line
 * to the shared log for each hook; a test acts, ticks the engine, then takes the log and compares
 * it. Taking also empties the log, so each comparison covers only what happened since the last
 * one, and bare calls discard set-up noise. Destruction is requested first and carried out at the
 * end of the next frame to run, so tests that outlive an object watch it through a Ref.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/object/EngineTestSupport.h"

namespace {

using engine::Component;
using engine::GameObject;
using engine::Ref;
using enginetest::Log;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Lines = std::vector<std::string>;

// Logs every hook as "<label>.<Hook>".
class Recorder : public Component {
public:
    // Inside the initializer's parentheses `label` means the parameter, which hides the member of
    // the same name.
    explicit Recorder(std::string label) : label(std::move(label)) {}
    std::string label;
    // Both callbacks run after the hook has logged its own line, so whatever they cause appears
    // behind it in the log. The tests' lambdas capture locals by reference and therefore must not
    // be called after the test body has returned.
    std::function<void(Recorder&)> onUpdate;
    std::function<void(Recorder&)> onDestroy;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override {
        Note("OnDestroy");
        if (onDestroy) onDestroy(*this);
    }
    void OnApplicationFocus(bool focused) override { Note(focused ? "Focus" : "Blur"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { Note("Quit"); }

private:
    void Note(const char* hook) { Log().push_back(label + "." + hook); }
};

// The world owns the new component, so the returned reference is good only until the component or
// its object is destroyed. On an active object this call already logs Awake and OnEnable.
Recorder& AddRecorder(GameObject& o, std::string label) {
    return o.AddComponent<Recorder>(std::move(label));
}

// Log() returns a reference to the shared list, so the move empties the real one. A moved-from
// vector has no guaranteed content, which is why it is cleared explicitly before the next hooks
// write to it.
Lines Take() {
    Lines lines = std::move(Log());
    Log().clear();
    return lines;
}

class HooksTest : public enginetest::EngineFixture {
protected:
    void SetUp() override {
        Log().clear();
        MakeEngine();
    }
    // Clearing comes second so that lines logged while the engine is torn down do not remain for
    // the next test.
    void TearDown() override {
        m_engine.reset();
        Log().clear();
    }
};

TEST_F(HooksTest, HooksRunInTheirOrderAndAsOftenAsPromised) {
    GameObject& o = GetWorld().CreateGameObject("O");
    AddRecorder(o, "R");
    EXPECT_THAT(Take(), ElementsAre("R.Awake", "R.OnEnable"));  // at creation, before any frame

    GetEngine().Tick();
    EXPECT_THAT(Take(), ElementsAre("R.Start", "R.Update", "R.LateUpdate"));
    // Start belongs to the first frame only, so the second tick must not repeat it.
    GetEngine().Tick();
    EXPECT_THAT(Take(), ElementsAre("R.Update", "R.LateUpdate"));

    GetWorld().Destroy(o);
    GetWorld().Destroy(o);  // a second request changes nothing
    EXPECT_TRUE(o.IsDestroyed());
    EXPECT_THAT(Take(), IsEmpty());  // nothing happens until the end of the frame
    GetEngine().Tick();
    // From the request on it gets no more per-frame hooks, only its farewell at the frame's end.
    EXPECT_THAT(Take(), ElementsAre("R.OnDisable", "R.OnDestroy"));
    GetEngine().TickFrames(2);
    EXPECT_THAT(Take(), IsEmpty());
}

TEST_F(HooksTest, ApplicationEventsReachInactiveComponentsButNotDestroyedOnes) {
    GameObject& a = GetWorld().CreateGameObject("A");
    AddRecorder(a, "A");
    GameObject& hidden = GetWorld().CreateGameObject("Hidden");
    AddRecorder(hidden, "H");
    // This object was active when its recorder was added, so the component has already woken; the
    // events below reach one that is awake but switched off.
    hidden.SetActive(false);
    GameObject& gone = GetWorld().CreateGameObject("Gone");
    AddRecorder(gone, "G");
    GetEngine().Tick();
    // No tick follows before the events are sent, so the object still exists and is only marked.
    // The mark alone must keep the events from it.
    GetWorld().Destroy(gone);
    Take();

    GetWorld().SendApplicationFocus(false);
    GetWorld().SendApplicationPause(true);
    GetWorld().SendApplicationPause(false);
    EXPECT_THAT(Take(), ElementsAre("A.Blur", "H.Blur", "A.Pause", "H.Pause", "A.Resume", "H.Resume"));

    // The quit hooks run inside this call, with no tick needed.
    GetEngine().Quit();
    GetEngine().Quit();  // once only
    EXPECT_TRUE(GetEngine().IsQuitting());
    EXPECT_THAT(Take(), ElementsAre("A.Quit", "H.Quit"));
}

TEST_F(HooksTest, EachHookListRunsInCreationOrder) {
    GameObject& later = GetWorld().CreateGameObject("Later");
    GameObject& first = GetWorld().CreateGameObject("First");
    // Creation order of components, not of objects, decides; a child made later runs later.
    AddRecorder(first, "A");
    AddRecorder(later, "B");
    GameObject& child = GetWorld().CreateGameObject("Child", &first.GetTransform());
    AddRecorder(child, "C");
    // Sits on the same object as A but was added after the child's C, so it must run last. Going
    // object by object would give A, D, C instead.
    AddRecorder(first, "D");
    Take();

    GetEngine().Tick();
    // The phases do not interleave: all four Starts come before the first Update, and all Updates
    // before the first LateUpdate.
    EXPECT_THAT(Take(), ElementsAre("A.Start", "B.Start", "C.Start", "D.Start", "A.Update", "B.Update", "C.Update",
                                    "D.Update", "A.LateUpdate", "B.LateUpdate", "C.LateUpdate", "D.LateUpdate"));
}

TEST_F(HooksTest, ComponentMadeDuringUpdateStartsOnTheNextFrame) {
    GameObject& spawner = GetWorld().CreateGameObject("Spawner");
    Recorder& s = AddRecorder(spawner, "S");
    GetEngine().Tick();
    Take();
    int spawnFrame = -1;
    s.onUpdate = [&](Recorder& self) {
        // Spawns once only; without this the next tick would add another object and its lines to
        // the expected list.
        if (spawnFrame >= 0) return;
        spawnFrame = Frame();
        GameObject& made = self.GetWorld().CreateGameObject("Made");
        AddRecorder(made, "M");
    };
    GetEngine().Tick();  // S spawns M here
    // One tick has passed already, so the spawning frame is number 2.
    ASSERT_EQ(spawnFrame, 2);
    // M wakes at once but gets no Start, Update or LateUpdate in the frame it was made.
    EXPECT_THAT(Take(), ElementsAre("S.Update", "M.Awake", "M.OnEnable", "S.LateUpdate"));
    GetEngine().Tick();
    // M starts before S gets its Update, though S is older, because the Start phase covers all
    // components first.
    EXPECT_THAT(Take(), ElementsAre("M.Start", "S.Update", "M.Update", "S.LateUpdate", "M.LateUpdate"));
}

TEST_F(HooksTest, InactiveObjectsWakeWhenActivatedAndActivationPropagates) {
    GameObject& parent = GetWorld().CreateGameObject("Parent");
    // Switched off before any component is added, so the recorders below are created asleep and
    // log nothing, not even Awake.
    parent.SetActive(false);
    GameObject& child = GetWorld().CreateGameObject("Child", &parent.GetTransform());
    GameObject& sleeper = GetWorld().CreateGameObject("Sleeper", &parent.GetTransform());
    sleeper.SetActive(false);
    AddRecorder(parent, "P");
    AddRecorder(child, "C");
    AddRecorder(sleeper, "S");
    GetEngine().TickFrames(2);
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_TRUE(child.ActiveSelf());

    parent.SetActive(true);
    // The parent is woken and enabled in full before the child is touched. The sleeper is left out
    // because its own flag is still off, whatever its parent does.
    EXPECT_THAT(Take(), ElementsAre("P.Awake", "P.OnEnable", "C.Awake", "C.OnEnable"));
    EXPECT_TRUE(child.ActiveInHierarchy());
    EXPECT_FALSE(sleeper.ActiveInHierarchy());
    GetEngine().Tick();
    EXPECT_THAT(Take(), ElementsAre("P.Start", "C.Start", "P.Update", "C.Update", "P.LateUpdate", "C.LateUpdate"));

    // Disabling is reported within the call, parent first, and the child follows although its own
    // flag stays on.
    parent.SetActive(false);
    EXPECT_THAT(Take(), ElementsAre("P.OnDisable", "C.OnDisable"));
    GetEngine().Tick();
    EXPECT_THAT(Take(), IsEmpty());

    // Re-activation enables again but never wakes twice; the inactive child still sleeps.
    parent.SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("P.OnEnable", "C.OnEnable"));
    sleeper.SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("S.Awake", "S.OnEnable"));
    child.SetActive(true);  // already active: nothing
    EXPECT_THAT(Take(), IsEmpty());
}

TEST_F(HooksTest, DisabledComponentsGetNoUpdatesUntilEnabledAgain) {
    GameObject& o = GetWorld().CreateGameObject("O");
    Recorder& r = AddRecorder(o, "R");
    GetEngine().Tick();
    Take();
    r.SetEnabled(false);
    EXPECT_THAT(Take(), ElementsAre("R.OnDisable"));
    EXPECT_FALSE(r.IsActiveAndEnabled());
    GetEngine().TickFrames(2);
    EXPECT_THAT(Take(), IsEmpty());
    r.SetEnabled(true);
    EXPECT_THAT(Take(), ElementsAre("R.OnEnable"));
    // Start does not come back after a pause in being enabled; the frame goes straight to Update.
    GetEngine().Tick();
    EXPECT_THAT(Take(), ElementsAre("R.Update", "R.LateUpdate"));
}

// This type and the next each override a single per-frame hook and count its calls, while the
// third overrides none.
struct UpdateOnly : Component {
    int updates = 0;
    void Update() override { ++updates; }
};
struct LateUpdateOnly : Component {
    int lateUpdates = 0;
    void LateUpdate() override { ++lateUpdates; }
};
struct NoHooks : Component {};

TEST_F(HooksTest, OnlyOverriddenUpdateHooksRun) {
    GameObject& o = GetWorld().CreateGameObject("O");
    auto& plain = o.AddComponent<NoHooks>();
    auto& update = o.AddComponent<UpdateOnly>();
    auto& late = o.AddComponent<LateUpdateOnly>();
    // Same type as the first one, so after that is destroyed the query below must still find
    // exactly one.
    auto& plain2 = o.AddComponent<NoHooks>();
    GetEngine().TickFrames(5);
    // Components added before the first tick take part in it, so five ticks give five calls.
    EXPECT_EQ(update.updates, 5);
    EXPECT_EQ(late.lateUpdates, 5);
    EXPECT_TRUE(plain.IsActiveAndEnabled());
    EXPECT_TRUE(plain2.IsActiveAndEnabled());
    // Components without their own Update still answer, and go when destroyed.
    GetWorld().Destroy(plain);
    GetEngine().Tick();
    EXPECT_EQ(o.GetComponents<NoHooks>().size(), 1u);
    EXPECT_EQ(update.updates, 6);
}

TEST_F(HooksTest, DestroyGoesAtTheEndOfTheFrameChildrenFirst) {
    GameObject& parent = GetWorld().CreateGameObject("Parent");
    GameObject& child = GetWorld().CreateGameObject("Child", &parent.GetTransform());
    GameObject& grandchild = GetWorld().CreateGameObject("Grandchild", &child.GetTransform());
    GameObject& bystander = GetWorld().CreateGameObject("Bystander");
    AddRecorder(parent, "P");
    Recorder& c = AddRecorder(child, "C");
    AddRecorder(grandchild, "G");
    Recorder& b = AddRecorder(bystander, "B");
    GetEngine().Tick();
    Take();

    // The plain references dangle once the frame ends; these Refs can still be asked afterwards
    // whether their targets exist.
    Ref<GameObject> parentRef(parent), childRef(child), grandchildRef(grandchild);
    Ref<Recorder> recorderRef(c);
    bool seenDuringFrame = false;
    b.onUpdate = [&](Recorder& self) {
        // Keeps later frames from passing on `parent`, which has been freed by then.
        if (seenDuringFrame) return;
        self.GetWorld().Destroy(parent);
        // Still there for the rest of the frame, marked.
        seenDuringFrame =
            parentRef && childRef && grandchildRef && recorderRef && child.IsDestroyed() && grandchild.IsDestroyed();
    };
    // Read before the tick: a mere request would not lower it, but the end of that frame takes
    // away the parent, child and grandchild.
    size_t before = GetWorld().ObjectCount();
    GetEngine().Tick();
    EXPECT_TRUE(seenDuringFrame);
    Lines lines = Take();
    // The per-frame hooks come first in this frame, and only its end matters here. Three recorders
    // with two farewell hooks each make the last six lines, from the deepest object up, each one
    // disabled and destroyed before its parent is touched.
    Lines tail(lines.end() - 6, lines.end());
    EXPECT_THAT(tail,
                ElementsAre("G.OnDisable", "G.OnDestroy", "C.OnDisable", "C.OnDestroy", "P.OnDisable", "P.OnDestroy"));
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(grandchildRef);
    EXPECT_FALSE(recorderRef);
    EXPECT_EQ(recorderRef.Get(), nullptr);
    EXPECT_EQ(GetWorld().ObjectCount(), before - 3);
    GetEngine().TickFrames(2);
    EXPECT_THAT(Take(), ElementsAre("B.Update", "B.LateUpdate", "B.Update", "B.LateUpdate"));
}

TEST_F(HooksTest, DestroyingEachOtherDuringUpdateIsSafe) {
    GameObject& a = GetWorld().CreateGameObject("A");
    GameObject& b = GetWorld().CreateGameObject("B");
    Recorder& ra = AddRecorder(a, "A");
    Recorder& rb = AddRecorder(b, "B");
    GetEngine().Tick();
    Take();
    // A destroys B (later in the list) and B would destroy A, but B gets no Update once its
    // destruction is asked for.
    ra.onUpdate = [&](Recorder& self) { self.GetWorld().Destroy(b); };
    // Would take A down if it ran; aRef still being set after the tick shows that it did not.
    rb.onUpdate = [&](Recorder& self) { self.GetWorld().Destroy(a); };
    Ref<GameObject> aRef(a), bRef(b);
    GetEngine().Tick();
    Lines lines = Take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "B.Update"), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "A.OnDestroy"), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "B.OnDestroy"), 1);
    EXPECT_TRUE(aRef);
    EXPECT_FALSE(bRef);
    // The other way round, from the earlier one's point of view: A destroyed by B's LateUpdate
    // after A already ran this frame.
    ra.onUpdate = nullptr;
    // Made after A, so its Update comes later in the frame than A's. The tick that follows gets
    // its Start out of the way.
    GameObject& c = GetWorld().CreateGameObject("C");
    Recorder& rc = AddRecorder(c, "C");
    GetEngine().Tick();
    Take();
    // Through the Ref: C keeps running after A is gone, and a freed object is no one's to destroy.
    rc.onUpdate = [&](Recorder& self) {
        // A has already had its Update when this runs, so the request costs it only the LateUpdate
        // of the same frame. In the next frame aRef is empty and nothing is requested.
        if (aRef) self.GetWorld().Destroy(*aRef);
    };
    GetEngine().Tick();
    lines = Take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "A.Update"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "A.LateUpdate"), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "A.OnDestroy"), 1);
    EXPECT_FALSE(aRef);
    GetEngine().Tick();
    EXPECT_THAT(Take(), ElementsAre("C.Update", "C.LateUpdate"));
}

TEST_F(HooksTest, DestroyingOneComponentKeepsItsObject) {
    GameObject& o = GetWorld().CreateGameObject("O");
    Recorder& doomed = AddRecorder(o, "D");
    AddRecorder(o, "K");
    GetEngine().Tick();
    Take();
    Ref<Recorder> doomedRef(doomed);
    GetWorld().Destroy(doomed);
    EXPECT_EQ(o.GetComponent<Recorder>()->label, "K");  // hidden from queries at once
    GetEngine().Tick();
    // The survivor finishes its whole frame before the other gets its farewell, which shows the
    // removal waiting for the frame's end.
    EXPECT_THAT(Take(), ElementsAre("K.Update", "K.LateUpdate", "D.OnDisable", "D.OnDestroy"));
    EXPECT_FALSE(doomedRef);
    EXPECT_EQ(o.Components().size(), 1u);
    EXPECT_FALSE(o.IsDestroyed());
}

TEST_F(HooksTest, DestroysRequestedFromOnDestroyAreSafe) {
    GameObject& o = GetWorld().CreateGameObject("O");
    Recorder& first = AddRecorder(o, "First");
    Recorder& sibling = AddRecorder(o, "Sibling");
    GameObject& other = GetWorld().CreateGameObject("Other");
    AddRecorder(other, "Other");
    Ref<Recorder> siblingRef(sibling);
    Ref<GameObject> otherRef(other);
    // While its object goes: destroy a sibling component (which goes with the object anyway)
    // and another object (which must go too, in the same end of frame).
    first.onDestroy = [&](Recorder& self) {
        // Runs while the end-of-frame removal is under way, so both requests add work to a pass
        // already in progress. The Refs are tested first because a target may already be gone by
        // then.
        if (siblingRef) self.GetWorld().Destroy(*siblingRef);
        if (otherRef) self.GetWorld().Destroy(*otherRef);
    };
    GetEngine().Tick();
    Take();
    GetWorld().Destroy(o);
    GetEngine().Tick();
    Lines lines = Take();
    // Counts are compared rather than a full list, so the order among the three is left open; what
    // matters is that each farewell comes exactly once.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "First.OnDestroy"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Sibling.OnDestroy"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Other.OnDestroy"), 1);
    EXPECT_FALSE(siblingRef);
    EXPECT_FALSE(otherRef);
    // Further frames show that no request was left over to fire a second time.
    GetEngine().TickFrames(2);
    EXPECT_THAT(Take(), IsEmpty());
}

// Empty types that differ only in name, so a query can be told apart by its type argument alone.
struct Body : Component {};
struct Wheel : Component {};
struct Engine_ : Component {};

TEST_F(HooksTest, ComponentQueriesSearchTheHierarchy) {
    GameObject& car = GetWorld().CreateGameObject("Car");
    GameObject& chassis = GetWorld().CreateGameObject("Chassis", &car.GetTransform());
    // Created before WheelA under the same parent, so it comes first in sibling order. Once
    // inactive it must be passed over unless the caller asks for inactive ones.
    GameObject& hidden = GetWorld().CreateGameObject("Hidden", &chassis.GetTransform());
    GameObject& wheelA = GetWorld().CreateGameObject("WheelA", &chassis.GetTransform());
    Body& body = car.AddComponent<Body>();
    Engine_& hiddenEngine = hidden.AddComponent<Engine_>();
    Wheel& hiddenWheel = hidden.AddComponent<Wheel>();
    Wheel& wheel = wheelA.AddComponent<Wheel>();
    hidden.SetActive(false);

    EXPECT_EQ(car.GetComponent<Body>(), &body);
    EXPECT_EQ(car.GetComponent<Wheel>(), nullptr);
    EXPECT_EQ(car.GetComponentInChildren<Body>(), &body);              // itself first
    EXPECT_EQ(car.GetComponentInChildren<Wheel>(), &wheel);            // skips the inactive one
    EXPECT_EQ(car.GetComponentInChildren<Wheel>(true), &hiddenWheel);  // sibling order with inactive
    EXPECT_EQ(car.GetComponentInChildren<Engine_>(), nullptr);
    EXPECT_EQ(car.GetComponentInChildren<Engine_>(true), &hiddenEngine);
    // Climbs two levels, from the wheel past the chassis to the car.
    EXPECT_EQ(wheelA.GetComponentInParent<Body>(), &body);
    EXPECT_EQ(wheelA.GetComponentInParent<Wheel>(), &wheel);    // itself first
    EXPECT_EQ(chassis.GetComponentInParent<Wheel>(), nullptr);  // never looks down
    EXPECT_EQ(wheel.GetComponent<Wheel>(), &wheel);
    // Asking for the base type matches whatever is attached, yet only the body counts: the
    // components further down belong to other objects.
    EXPECT_EQ(car.GetComponents<Component>().size(), 1u);
}

TEST_F(HooksTest, FindFirstComponentTakesTheFirstLiveActiveEnabledOne) {
    GameObject& a = GetWorld().CreateGameObject("A");
    GameObject& b = GetWorld().CreateGameObject("B");
    GameObject& c = GetWorld().CreateGameObject("C");
    GameObject& d = GetWorld().CreateGameObject("D");
    Wheel& wa = a.AddComponent<Wheel>();
    Wheel& wb = b.AddComponent<Wheel>();
    c.AddComponent<Wheel>();
    Wheel& wd = d.AddComponent<Wheel>();
    EXPECT_EQ(GetWorld().FindFirstComponent<Wheel>(), &wa);
    wa.SetEnabled(false);
    // Each step below rules out the current first match in another way: a disabled component here,
    // then an inactive object, then a destroyed one, until only the last wheel is left.
    EXPECT_EQ(GetWorld().FindFirstComponent<Wheel>(), &wb);
    b.SetActive(false);
    EXPECT_EQ(GetWorld().FindFirstComponent<Wheel>(), c.GetComponent<Wheel>());
    GetWorld().Destroy(c);
    GetEngine().Tick();
    EXPECT_EQ(GetWorld().FindFirstComponent<Wheel>(), &wd);
    // The full list applies the same filter as the single search, so the disabled and the inactive
    // wheel are missing as well.
    EXPECT_EQ(GetWorld().FindComponents<Wheel>(), (std::vector<Wheel*>{&wd}));
    EXPECT_EQ(GetWorld().FindFirstComponent<Body>(), nullptr);
    wa.SetEnabled(true);
    // Enabled last but found first: the order of creation decides, not the order of enabling.
    EXPECT_EQ(GetWorld().FindFirstComponent<Wheel>(), &wa);
    EXPECT_EQ(GetWorld().FindObject("D"), &d);
    EXPECT_EQ(GetWorld().FindObject("B"), nullptr);  // inactive
    EXPECT_EQ(GetWorld().FindObject("C"), nullptr);  // gone
}

}  // namespace
