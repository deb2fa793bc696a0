#pragma once
// UI::ScreenManager: the stack of full-screen pages under the root canvas; the top is the
// screen in use. Screens are made from templates; every screen that leaves the stack is
// hidden at once and destroyed at the end of the frame. A screen covered by a push stays on
// the stack, hidden, and is shown again when a pop uncovers it.
//
// Every operation checks what it needs (a template with a Screen on its root, a root
// canvas, enough screens on the stack) before it changes anything, and throws otherwise:
// engine::ResourceError for a template path that names no template, or a template without
// a Screen; std::logic_error for a missing canvas or too few screens; std::invalid_argument
// for a bad argument.
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/MonoSingleton.h"
#include "platform/object/Ref.h"
#include "platform/ui/Canvas.h"
#include "ui/Screen.h"

namespace UI {

class ScreenManager : public VNCore::MonoSingleton<ScreenManager> {
public:
    // Bottom first; back() is the current screen.
    using ScreenStack = std::vector<engine::Ref<Screen>>;

    // The canvas every screen is made under, and the scaler on its object (if any).
    void SetRootCanvas(engine::Canvas* canvas);
    engine::Canvas* GetCanvas() const { return m_canvas.Get(); }
    // The scaler's reference resolution; std::logic_error without a scaler.
    glm::vec2 GetCanvasRefResolution() const;
    // The root canvas's size in canvas units; std::logic_error without a canvas.
    glm::vec2 GetCanvasResolution() const;

    const ScreenStack& GetScreenStack();
    int GetScreenStackCount();
    // The top, or null when the stack is empty.
    Screen* GetCurrentScreen();

    // The Screen of the template at `path`: a model that stands for the template (never
    // awake, outside the game's world), not an instance.
    Screen* GetScreenModel(const std::string& path);

    Screen* PushScreen(const std::string& screenName, bool pushBehind = false);
    Screen* ReplaceScreen(const std::string& screenName, bool pushBehind = false);
    Screen* ReplaceAllScreens(const std::string& screenName);
    void ReplaceScreenAtStackLevel(const std::string& screenName, int stackLevel);

    // `screen` is a model (or any screen this manager made); these return the new instance.
    Screen* PushScreen(Screen* screen, bool pushBehind = false);
    // Needs at least one screen on the stack.
    Screen* ReplaceScreen(Screen* screen, bool pushBehind = false);
    // Keeps the bottom `stackLevel` screens (0 or more) and puts the new one over them;
    // needs at least one screen on the stack.
    Screen* ReplaceScreenAtStackLevel(Screen* screen, int stackLevel);
    Screen* ReplaceAllScreens(Screen* screen) { return ReplaceScreenAtStackLevel(screen, 0); }
    // Needs at least two screens on the stack.
    void PopScreen();

    // Hides `prevScreen` (if any), shows `newScreen`, and requests the destruction of every
    // screen waiting for it, in the order they were taken off the stack.
    void DoScreenSwap(Screen* prevScreen, Screen* newScreen);

protected:
    void Init() override {}

private:
    engine::Canvas& RequireCanvas() const;
    static const std::shared_ptr<const engine::Template>& RequireTemplate(const Screen* screen);
    void RequireScreens(int count, const char* operation);
    Screen& CreateScreen(const std::shared_ptr<const engine::Template>& tmpl);
    // Drops entries whose screen was destroyed by something other than this manager.
    void Prune();

    engine::Ref<engine::Canvas> m_canvas;
    engine::Ref<engine::CanvasScaler> m_canvasScaler;
    ScreenStack m_screenStack;
    std::vector<engine::Ref<Screen>> m_screensToDestory;
    // Models live in a world of their own that never wakes anything.
    std::unique_ptr<engine::World> m_modelWorld;
    std::map<std::string, engine::Ref<Screen>> m_models;
};

}  // namespace UI
