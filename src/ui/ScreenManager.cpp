/*
 * Turns screen templates into live pages under the root canvas and keeps them in a stack whose
 * last entry is the top. A path is first resolved to a cached model, and each push or replace
 * builds a fresh instance from that model's template. The instance is built before the operation
 * edits the stack, so a build that throws takes no page off it. Pages taken off wait in
 * m_screensToDestory until DoScreenSwap, the last step of each change, hides the old top, shows
 * the new one and requests their destruction. SetRootCanvas has to come before the first push.
 */
#include "ui/ScreenManager.h"

#include <algorithm>
#include <stdexcept>

#include "platform/content/ContentError.h"
#include "platform/content/ResourceStore.h"
#include "platform/content/Template.h"
#include "platform/loop/Engine.h"
#include "platform/object/World.h"

namespace UI {

namespace {
// Constructors of components are free of side effects, so a throwaway instance tells
// whether a registered type is a Screen (or derives from one) without building anything.
// Takes `other`'s place among the canvas's children, moving it and those after it back one.
void PlaceBehind(Screen& screen, const Screen& other) {
    // Sibling indices compare only among children of one parent, so two screens with different
    // parents keep their places.
    if (screen.GetTransform().Parent() != other.GetTransform().Parent()) return;
    screen.GetTransform().SetSiblingIndex(other.GetTransform().GetSiblingIndex());
}

bool IsScreenType(const engine::ComponentData& data) {
    // Data with no type, or with a type that cannot be created, counts as no screen.
    if (!data.type || !data.type->create) return false;
    std::unique_ptr<engine::Component> probe = data.type->create();
    return dynamic_cast<Screen*>(probe.get()) != nullptr;
}
}  // namespace

void ScreenManager::SetRootCanvas(engine::Canvas* canvas) {
    if (!canvas) throw std::invalid_argument("SetRootCanvas: no canvas given");
    m_canvas = canvas;
    // The scaler is looked up only here, so one added to the canvas later is not seen until the
    // next call. A canvas without one is accepted, and only GetCanvasRefResolution then throws.
    m_canvasScaler = canvas->GetComponent<engine::CanvasScaler>();
}

glm::vec2 ScreenManager::GetCanvasRefResolution() const {
    if (!m_canvasScaler) throw std::logic_error("GetCanvasRefResolution: the root canvas has no CanvasScaler");
    return m_canvasScaler->ReferenceResolution();
}

glm::vec2 ScreenManager::GetCanvasResolution() const {
    return RequireCanvas().Size();
}

const ScreenManager::ScreenStack& ScreenManager::GetScreenStack() {
    // The returned reference is to the manager's own stack, so a later push, pop or prune changes
    // what the caller sees through it.
    Prune();
    return m_screenStack;
}

int ScreenManager::GetScreenStackCount() {
    Prune();
    return static_cast<int>(m_screenStack.size());
}

Screen* ScreenManager::GetCurrentScreen() {
    Prune();
    return m_screenStack.empty() ? nullptr : m_screenStack.back().Get();
}

Screen* ScreenManager::GetScreenModel(const std::string& path) {
    // A cached model is reused only while its Ref still leads to a screen; otherwise it is built
    // again and its entry replaced.
    if (auto it = m_models.find(path); it != m_models.end() && it->second) return it->second.Get();
    engine::Engine& engine = GetEngine();
    std::shared_ptr<const engine::Template> tmpl = engine.GetResources().LoadTemplate(path);
    if (tmpl->IsScene()) throw engine::ResourceError("screen template '" + path + "' is a scene, not a template");
    bool hasScreen = false;
    // The component data is checked before anything is instantiated, so a rejected template leaves
    // no object in the model world. A Screen on a child object does not count.
    for (const engine::ComponentData& data : tmpl->Root().components) hasScreen = hasScreen || IsScreenType(data);
    if (!hasScreen)
        throw engine::ResourceError("screen template '" + path + "' has no Screen component on its root object");
    if (!m_modelWorld) {
        m_modelWorld = std::make_unique<engine::World>();
        m_modelWorld->BeginBuild();  // never ended: no hook of a model ever runs
    }
    engine::GameObject& root =
        engine::Instantiate(*m_modelWorld, *tmpl, nullptr, nullptr, nullptr, &engine.GetResources());
    Screen* model = root.GetComponent<Screen>();
    // RequireTemplate accepts a screen only by this field; without it the model could not be
    // passed to PushScreen or a replace.
    model->m_template = tmpl;
    m_models[path] = model;
    return model;
}

Screen* ScreenManager::PushScreen(const std::string& screenName, bool pushBehind) {
    return PushScreen(GetScreenModel(screenName), pushBehind);
}

Screen* ScreenManager::ReplaceScreen(const std::string& screenName, bool pushBehind) {
    return ReplaceScreen(GetScreenModel(screenName), pushBehind);
}

Screen* ScreenManager::ReplaceAllScreens(const std::string& screenName) {
    return ReplaceScreenAtStackLevel(GetScreenModel(screenName), 0);
}

void ScreenManager::ReplaceScreenAtStackLevel(const std::string& screenName, int stackLevel) {
    ReplaceScreenAtStackLevel(GetScreenModel(screenName), stackLevel);
}

Screen* ScreenManager::PushScreen(Screen* screen, bool pushBehind) {
    // This copy of the shared pointer keeps the template alive through the build, even if an Awake
    // destroys the screen that was passed in.
    std::shared_ptr<const engine::Template> tmpl = RequireTemplate(screen);
    RequireCanvas();
    Prune();
    Screen& created = CreateScreen(tmpl);
    // The top is read after CreateScreen because an Awake run by the build may itself change the
    // stack. It is null for the first page.
    Screen* prev = m_screenStack.empty() ? nullptr : m_screenStack.back().Get();
    m_screenStack.emplace_back(created);
    if (pushBehind && prev) PlaceBehind(created, *prev);
    DoScreenSwap(prev, &created);
    return &created;
}

Screen* ScreenManager::ReplaceScreen(Screen* screen, bool pushBehind) {
    std::shared_ptr<const engine::Template> tmpl = RequireTemplate(screen);
    RequireCanvas();
    RequireScreens(1, "ReplaceScreen");
    Screen& created = CreateScreen(tmpl);
    Screen* prev = m_screenStack.back().Get();
    // The old top leaves the stack but is still alive: PlaceBehind needs its transform, and
    // DoScreenSwap hides it before its destruction is requested.
    m_screenStack.pop_back();
    if (pushBehind) PlaceBehind(created, *prev);
    m_screensToDestory.emplace_back(prev);
    m_screenStack.emplace_back(created);
    DoScreenSwap(prev, &created);
    return &created;
}

Screen* ScreenManager::ReplaceScreenAtStackLevel(Screen* screen, int stackLevel) {
    std::shared_ptr<const engine::Template> tmpl = RequireTemplate(screen);
    if (stackLevel < 0)
        throw std::invalid_argument("ReplaceScreenAtStackLevel: stack level " + std::to_string(stackLevel) +
                                    " is negative");
    RequireCanvas();
    RequireScreens(1, "ReplaceScreenAtStackLevel");
    Screen& created = CreateScreen(tmpl);
    Screen* prev = m_screenStack.back().Get();
    // With three pages and stackLevel 1 the upper two go, topmost first, and the new page becomes
    // the second. A stackLevel at or above the stack's size removes nothing, so the call then acts
    // as a push.
    while (static_cast<int>(m_screenStack.size()) > stackLevel) {
        m_screensToDestory.push_back(m_screenStack.back());
        m_screenStack.pop_back();
    }
    m_screenStack.emplace_back(created);
    DoScreenSwap(prev, &created);
    return &created;
}

void ScreenManager::PopScreen() {
    // Two are required so that one is left to uncover: a pop cannot empty the stack.
    RequireScreens(2, "PopScreen");
    Screen* prev = m_screenStack.back().Get();
    m_screenStack.pop_back();
    Screen* uncovered = m_screenStack.back().Get();
    m_screensToDestory.emplace_back(prev);
    DoScreenSwap(prev, uncovered);
}

void ScreenManager::DoScreenSwap(Screen* prevScreen, Screen* newScreen) {
    if (prevScreen) prevScreen->GetGameObject().SetActive(false);
    // A new screen is active already; the one a pop uncovers was hidden when it was covered,
    // and left hidden it would leave the player a blank page with no control to press.
    if (newScreen && newScreen != prevScreen) newScreen->GetGameObject().SetActive(true);
    std::vector<engine::Ref<Screen>> pending;
    // The member is emptied before the loop, so a page queued by a nested call would land in a
    // fresh list and not in the one being walked.
    pending.swap(m_screensToDestory);
    for (const engine::Ref<Screen>& screen : pending)
        if (screen) screen->GetWorld().Destroy(screen->GetGameObject());
}

engine::Canvas& ScreenManager::RequireCanvas() const {
    engine::Canvas* canvas = m_canvas.Get();
    // A canvas marked for destruction can still be reached through the Ref until it is really
    // gone, so both are checked.
    if (!canvas || canvas->GetGameObject().IsDestroyed())
        throw std::logic_error("no root canvas: call SetRootCanvas before creating screens");
    return *canvas;
}

const std::shared_ptr<const engine::Template>& ScreenManager::RequireTemplate(const Screen* screen) {
    if (!screen) throw std::invalid_argument("no screen template given");
    if (!screen->m_template)
        throw std::invalid_argument("screen '" + screen->GetGameObject().Name() +
                                    "' was not made from a template; pass one from GetScreenModel");
    return screen->m_template;
}

void ScreenManager::RequireScreens(int count, const char* operation) {
    // Dead entries are dropped first so that they do not count toward the minimum.
    Prune();
    if (static_cast<int>(m_screenStack.size()) < count)
        throw std::logic_error(std::string(operation) + " needs at least " + std::to_string(count) +
                               " screen(s) on the stack, it holds " + std::to_string(m_screenStack.size()));
}

Screen& ScreenManager::CreateScreen(const std::shared_ptr<const engine::Template>& tmpl) {
    engine::Canvas& canvas = RequireCanvas();
    engine::World& world = GetWorld();
    // Taken before the build so that the failure path can tell the canvas's earlier children from
    // those added since.
    std::vector<engine::Transform*> before = canvas.GetTransform().Children();
    engine::GameObject* built = nullptr;
    try {
        built = &engine::Instantiate(world, *tmpl, &canvas.GetTransform(), nullptr, nullptr,
                                     &world.GetEngine().GetResources());
    } catch (...) {
        // An Awake of the new tree may throw after the tree exists; the failed operation
        // must not leave it on the canvas.
        for (engine::Transform* child : std::vector<engine::Transform*>(canvas.GetTransform().Children())) {
            if (std::find(before.begin(), before.end(), child) != before.end()) continue;
            // Detaching changes the canvas's child list, which is why the loop walks a copy. The
            // child is detached and hidden at once because its destruction waits for the end of
            // the frame.
            child->SetParent(nullptr, false);
            child->GetGameObject().SetActive(false);
            world.Destroy(child->GetGameObject());
        }
        throw;
    }
    engine::GameObject& root = *built;
    root.GetTransform().SetAsLastSibling();
    Screen* screen = root.GetComponent<Screen>();
    if (!screen) {
        // An Awake of the new tree took its Screen away; nothing of it may stay on the canvas.
        world.Destroy(root);
        throw std::logic_error("screen template '" + tmpl->Path() + "' lost its Screen while it was built");
    }
    // Set after the build, so SourceTemplate() is still null while the new screen's own Awake
    // runs.
    screen->m_template = tmpl;
    return *screen;
}

void ScreenManager::Prune() {
    std::erase_if(m_screenStack, [](const engine::Ref<Screen>& s) {
        return !s || s->IsDestroyed() || s->GetGameObject().IsDestroyed();
    });
}

}  // namespace UI
