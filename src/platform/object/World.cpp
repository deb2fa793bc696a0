/*
 * Owns the game objects and calls their components' hooks through four ordered lists: all,
 * starting, updating and late updating. A new component joins every list and wakes at once, or at
 * the end of the outermost build scope, then leaves the start and update lists when it no longer
 * needs them. Destroy() marks and queues, and ProcessDestructions() later runs the closing hooks
 * and frees the memory. Entries that go leave null holes, so walks by index stay valid while hooks
 * add or remove things, and the holes are closed after the walks.
 */
#include "platform/object/World.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "platform/loop/Engine.h"

namespace engine {

World::World(Engine* engine) : m_engine(engine) {}

World::~World() {
    // Runs in the destructor body, while the lists and queues that the closing hooks use still
    // exist.
    DestroyAll();
}

Engine& World::GetEngine() const {
    if (!m_engine) throw std::logic_error("this world runs without an engine (no routines, scenes or time)");
    return *m_engine;
}

GameObject& World::CreateGameObject(std::string name, Transform* parent) {
    m_objects.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject& object = *m_objects.back();
    // The slot lets DestroyNow() find the owning pointer without a search; CompactComponents()
    // must keep it current.
    object.m_slot = m_objects.size() - 1;
    if (parent)
        object.GetTransform().SetParent(parent, false);
    else
        object.m_scene = m_activeScene;
    return object;
}

void World::Join(HookList& list, Component& c) {
    // list.slot is a pointer to member that picks which of the component's stored indices belongs
    // to this list.
    c.m_slots.*list.slot = list.items.size();
    list.items.push_back(&c);
}

void World::Leave(HookList& list, Component& c) {
    size_t& slot = c.m_slots.*list.slot;
    // The entry must still be this component. After leaving, the slot is SIZE_MAX, so leaving
    // again does nothing.
    if (slot < list.items.size() && list.items[slot] == &c) {
        list.items[slot] = nullptr;
        list.holes = true;
    }
    slot = SIZE_MAX;
}

// Shifts entries down in order and rewrites their slots: [A, null, C] becomes [A, C], and C's slot
// goes from 2 to 1. It must not run during a walk of the same list, which would then skip entries.
void World::Close(HookList& list) {
    if (!list.holes) return;
    size_t kept = 0;
    for (Component* c : list.items)
        if (c) {
            c->m_slots.*list.slot = kept;
            list.items[kept++] = c;
        }
    list.items.resize(kept);
    list.holes = false;
}

void World::Register(Component& component) {
    Join(m_all, component);
    Join(m_starting, component);
    Join(m_updating, component);
    Join(m_lateUpdating, component);
    if (m_buildDepth > 0) {
        m_pendingAwake.push_back(&component);
        return;
    }
    GameObject& object = component.GetGameObject();
    // An inactive object's component stays unawoken but remains in the lists; Awaken() can wake it
    // later.
    if (!object.ActiveInHierarchy()) return;
    // Set before the hook, so an Awaken() reached from inside Awake() does not call it twice.
    component.m_awoken = true;
    component.Awake();
    // Tested again because Awake() may have disabled the component, destroyed it or deactivated
    // its object.
    if (component.m_enabled && !component.m_destroyRequested && object.ActiveInHierarchy()) RunEnable(component);
}

void World::BeginBuild() {
    ++m_buildDepth;
}

void World::EndBuild() {
    if (m_buildDepth == 0) throw std::logic_error("EndBuild without BeginBuild");
    if (--m_buildDepth > 0) return;
    std::vector<Component*> pending;
    // The hooks below may open a build of their own, which fills and drains m_pendingAwake; the
    // swap keeps this walk on its own list.
    pending.swap(m_pendingAwake);
    for (Component* c : pending) {
        // A tree abandoned half-built (a content error) is marked destroyed: it never wakes.
        if (c->m_destroyRequested || c->GetGameObject().IsDestroyed() || c->m_awoken ||
            !c->GetGameObject().ActiveInHierarchy())
            continue;
        c->m_awoken = true;
        c->Awake();
        if (c->m_enabled && !c->m_destroyRequested && c->GetGameObject().ActiveInHierarchy()) RunEnable(*c);
    }
}

void World::Awaken(GameObject& object) {
    if (m_buildDepth > 0) return;  // EndBuild takes care of the tree
    // The size is read on each pass, so components added by a hook are visited too; the m_awoken
    // and m_enabledCalled flags prevent repeats.
    for (size_t i = 0; i < object.m_components.size(); ++i) {
        Component& c = *object.m_components[i];
        if (c.m_destroyRequested) continue;
        if (!c.m_awoken) {
            c.m_awoken = true;
            c.Awake();
        }
        if (c.m_enabled && object.ActiveInHierarchy()) RunEnable(c);
    }
}

// Together with RunDisable() this keeps the two hooks in pairs: OnEnable cannot run twice without
// an OnDisable between, and OnDisable needs an earlier OnEnable. The flag changes before the hook,
// so nested calls see the new state.
void World::RunEnable(Component& c) {
    if (c.m_enabledCalled) return;
    c.m_enabledCalled = true;
    c.OnEnable();
}

void World::RunDisable(Component& c) {
    if (!c.m_enabledCalled) return;
    c.m_enabledCalled = false;
    c.OnDisable();
}

void World::Destroy(GameObject& object) {
    if (object.m_destroyRequested) return;
    // The walk's stack sits above whatever a destruction in progress keeps there (an OnDestroy
    // may call this); it runs no hooks, so it ends where it began.
    std::vector<Transform*>& stack = m_destroyChildren;
    const size_t base = stack.size();
    stack.push_back(&object.GetTransform());
    while (stack.size() > base) {
        Transform* t = stack.back();
        stack.pop_back();
        t->GetGameObject().m_destroyRequested = true;
        for (Transform* child : t->Children()) stack.push_back(child);
    }
    // The whole subtree is marked, but only its top is queued; DestroyNow() reaches the rest.
    m_destroyQueue.push_back(Ref<GameObject>(object));
}

void World::Destroy(Component& component) {
    if (component.m_destroyRequested) return;
    component.m_destroyRequested = true;
    // Look-ups skip it from now on, so measures kept from what they found are refreshed.
    Transform::MarkWatchedChanged();
    if (component.GetGameObject().m_destroyRequested) return;  // goes with its object
    m_componentDestroyQueue.push_back(Ref<Component>(component));
}

void World::DontDestroyOnLoad(GameObject& object) {
    object.GetTransform().Root().GetGameObject().m_scene = PERSISTENT_SCENE;
}

std::vector<GameObject*> World::Roots() const {
    std::vector<GameObject*> roots;
    // Slots can be null between a destruction and the compaction that follows.
    for (const auto& o : m_objects)
        if (o && !o->GetTransform().Parent()) roots.push_back(o.get());
    return roots;
}

std::vector<GameObject*> World::RootsOfScene(int sceneId) const {
    std::vector<GameObject*> roots;
    for (const auto& o : m_objects)
        if (o && !o->GetTransform().Parent() && SceneOf(*o) == sceneId) roots.push_back(o.get());
    return roots;
}

int World::SceneOf(const GameObject& object) const {
    const GameObject& root = const_cast<GameObject&>(object).GetTransform().Root().GetGameObject();
    // The root's scene decides for the whole tree, and a negative id follows whichever scene is
    // active.
    return root.m_scene < 0 ? m_activeScene : root.m_scene;
}

void World::AssignScene(GameObject& root, int sceneId) {
    root.m_scene = sceneId;
}

GameObject* World::FindObject(const std::string& name) const {
    for (const auto& o : m_objects)
        if (o && o->Name() == name && !o->m_destroyRequested && o->ActiveInHierarchy()) return o.get();
    return nullptr;
}

void World::RunStarts() {
    std::vector<Component*>& items = m_starting.items;
    // Fixed before the walk, so components created by a Start() wait for the next call.
    size_t count = items.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = items[i];
        if (!c) continue;
        if (c->m_started) {
            Leave(m_starting, *c);
            continue;
        }
        // A component that is not ready keeps its place and is tried again on the next call.
        if (!c->m_awoken || c->IsGoing() || !c->IsActiveAndEnabled()) continue;
        c->m_started = true;
        Leave(m_starting, *c);
        c->Start();
    }
    Close(m_starting);
}

void World::RunUpdates() {
    std::vector<Component*>& items = m_updating.items;
    size_t count = items.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = items[i];
        // The m_started test keeps Update() from running before Start(). Disabled components are
        // skipped but stay listed, since they may be enabled again.
        if (!c || !c->m_started || c->IsGoing() || !c->IsActiveAndEnabled()) continue;
        c->Update();
        // The component can still be read even if its Update() destroyed it through this world,
        // because Destroy() only marks.
        if (!c->m_wantsUpdate) Leave(m_updating, *c);
    }
    Close(m_updating);
}

void World::RunLateUpdates() {
    std::vector<Component*>& items = m_lateUpdating.items;
    size_t count = items.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = items[i];
        if (!c || !c->m_started || c->IsGoing() || !c->IsActiveAndEnabled()) continue;
        c->LateUpdate();
        if (!c->m_wantsLateUpdate) Leave(m_lateUpdating, *c);
    }
    Close(m_lateUpdating);
}

void World::Forget(Component& c) {
    Leave(m_all, c);
    Leave(m_starting, c);
    Leave(m_updating, c);
    Leave(m_lateUpdating, c);
}

void World::DestroyNow(GameObject& object) {
    // Snapshots on shared stacks, by index: the recursion and the hooks push above this
    // call's part, and a level's thousands of objects need no vector each.
    const size_t firstChild = m_destroyChildren.size();
    // A copy is needed because each child unlinks itself from Children() as it goes. Entries are
    // read by index, since the stack may reallocate during recursion.
    for (Transform* child : object.GetTransform().Children()) m_destroyChildren.push_back(child);
    const size_t childCount = m_destroyChildren.size() - firstChild;
    for (size_t i = 0; i < childCount; ++i) DestroyNow(m_destroyChildren[firstChild + i]->GetGameObject());
    m_destroyChildren.resize(firstChild);
    // A snapshot: the hooks may add components to the object (they go with it, unhooked).
    const size_t firstComponent = m_destroyComponents.size();
    for (auto& c : object.m_components) m_destroyComponents.push_back(c.get());
    const size_t componentCount = m_destroyComponents.size() - firstComponent;
    // Every component gets OnDisable before any gets OnDestroy, so an OnDestroy finds the whole
    // set already disabled.
    for (size_t i = 0; i < componentCount; ++i) RunDisable(*m_destroyComponents[firstComponent + i]);
    for (size_t i = 0; i < componentCount; ++i)
        if (Component* c = m_destroyComponents[firstComponent + i]; c->m_awoken) c->OnDestroy();
    m_destroyComponents.resize(firstComponent);
    // Walks the live list, not the snapshot, so components added by the hooks also leave the hook
    // lists before their memory goes.
    for (auto& c : object.m_components) {
        // Routines end while the component is whole: their frames may still read it.
        EndRoutines(*c);
        Forget(*c);
    }
    // Children made during OnDestroy stay in the world, on their own.
    const size_t firstLate = m_destroyChildren.size();
    for (Transform* child : object.GetTransform().Children()) m_destroyChildren.push_back(child);
    for (size_t i = firstLate; i < m_destroyChildren.size(); ++i) m_destroyChildren[i]->SetParent(nullptr, false);
    m_destroyChildren.resize(firstLate);
    // Removes the object from its parent's child list, which would otherwise keep a pointer to
    // freed memory.
    object.GetTransform().SetParent(nullptr, false);
    size_t slot = object.m_slot;
    if (slot < m_objects.size() && m_objects[slot].get() == &object) {
        // Frees the object and leaves a hole, so the slots of the others stay right until
        // compaction.
        m_objects[slot].reset();
        ++m_objectHoles;
    }
}

void World::EndRoutines(Component& c) {
    if (m_engine) m_engine->GetRoutines().StopAll(c);
}

void World::DestroyAt(GameObject& object, double scaledTime) {
    m_timedDestructions.emplace_back(Ref<GameObject>(object), scaledTime);
}

void World::ProcessDestructions() {
    if (!m_timedDestructions.empty()) {
        // The routines' own tolerance, so a timed removal lands on the frame a wait would end.
        constexpr double SLACK = 1e-6;
        // Read only when something is timed, so a world without an engine can still process
        // ordinary destructions.
        const double now = GetEngine().GetTime().ScaledTime();
        std::erase_if(m_timedDestructions, [&](const std::pair<Ref<GameObject>, double>& entry) {
            GameObject* object = entry.first.Get();
            if (!object) return true;
            // An entry due at 2.0 goes when the clock reads 1.9999995, since adding the slack
            // gives 2.0000005.
            if (now + SLACK < entry.second) return false;
            Destroy(*object);
            return true;
        });
    }
    // OnDestroy may destroy more; keep going until nothing is queued.
    for (int guard = 0; guard < 64 && (!m_destroyQueue.empty() || !m_componentDestroyQueue.empty()); ++guard) {
        // Each pass takes the queues as they stand; what the hooks add lands in the emptied queues
        // for the next pass. After 64 passes the remainder stays queued for the next call.
        std::vector<Ref<Component>> components;
        components.swap(m_componentDestroyQueue);
        for (const Ref<Component>& ref : components) {
            Component* c = ref.Get();
            if (!c) continue;
            GameObject& owner = c->GetGameObject();
            if (owner.m_destroyRequested) continue;  // goes with its object below
            RunDisable(*c);
            if (c->m_awoken) c->OnDestroy();
            EndRoutines(*c);
            Forget(*c);
            // Frees the component, so it must come after the hooks, the routines and Forget(),
            // which all still use it.
            std::erase_if(owner.m_components, [c](const auto& p) { return p.get() == c; });
        }
        std::vector<Ref<GameObject>> objects;
        objects.swap(m_destroyQueue);
        for (const Ref<GameObject>& ref : objects)
            if (GameObject* o = ref.Get()) DestroyNow(*o);  // empty when an ancestor took it
    }
    // Done last, once no hook or index walk above depends on the old slots.
    CompactComponents();
}

void World::CompactComponents() {
    Close(m_all);
    Close(m_starting);
    Close(m_updating);
    Close(m_lateUpdating);
    if (m_objectHoles == 0) return;
    size_t kept = 0;
    for (auto& o : m_objects)
        if (o) {
            o->m_slot = kept;
            // Before the first hole an entry is moved onto itself, which a unique_ptr survives
            // with its object intact.
            m_objects[kept++] = std::move(o);
        }
    m_objects.resize(kept);
    m_objectHoles = 0;
}

namespace {
// A snapshot of the list by index, so a hook that creates components does not invalidate the
// walk; components created by a hook do not get this event.
template <class F>
void ForEachLive(const std::vector<Component*>& components, F&& call) {
    size_t count = components.size();
    for (size_t i = 0; i < count; ++i)
        if (Component* c = components[i]; c && !c->IsGoing()) call(*c);
}
}  // namespace

void World::SendApplicationFocus(bool focused) {
    // Only holes and components on their way out are skipped, so disabled or unawoken ones receive
    // the event too.
    ForEachLive(m_all.items, [focused](Component& c) { c.OnApplicationFocus(focused); });
}

void World::SendApplicationPause(bool paused) {
    ForEachLive(m_all.items, [paused](Component& c) { c.OnApplicationPause(paused); });
}

void World::SendApplicationQuit() {
    ForEachLive(m_all.items, [](Component& c) { c.OnApplicationQuit(); });
}

void World::DestroyAll() {
    // An OnDestroy may create new roots, so this repeats up to 8 times. The empty test works
    // because ProcessDestructions() compacts the holes away.
    for (int guard = 0; guard < 8 && !m_objects.empty(); ++guard) {
        for (GameObject* root : Roots()) Destroy(*root);
        ProcessDestructions();
    }
    // Whatever outlasts the rounds is freed here without DestroyNow(), so the lists are cleared
    // next to drop their pointers.
    m_objects.clear();
    m_objectHoles = 0;
    for (HookList* list : {&m_all, &m_starting, &m_updating, &m_lateUpdating}) {
        list->items.clear();
        list->holes = false;
    }
}

}  // namespace engine
