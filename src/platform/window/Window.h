#pragma once
// Window: the game's portrait window with its GL context, pointer and key events, focus and
// minimise. GLFW stays inside this folder; only calls that the browser build's GLFW offers
// are used, so the same code serves both.
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>

namespace engine {

struct WindowOptions {
    glm::ivec2 size{540, 960};
    bool fullscreen = false;
    bool visible = true;
    bool resizable = true;
    bool vsync = true;
    std::string title = "Lane Rush";
};

enum class WindowFailure {
    None,
    NoDisplay,  // nothing to open a window on: callers run headless instead
    NoContext,  // a display, but no GLES 3.0 / GL 3.3 context from its driver
};

class Window {
public:
    enum class PointerAction { Press, Release, Move };
    // Positions in framebuffer pixels, origin at the bottom left.
    using PointerHandler = std::function<void(PointerAction, glm::vec2)>;
    using FlagHandler = std::function<void(bool)>;

    // Opens the window and makes its context current; null on failure with `failure` and a
    // one-line `error` (for NoContext it names what was needed and what the driver offers).
    static std::unique_ptr<Window> Open(const WindowOptions& options, WindowFailure& failure, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Delivers the events that arrived since the last call to the handlers.
    void PollEvents();
    void SwapBuffers();
    // Shows a frame every `vsyncs` refreshes of the display (2: half the display's rate, to
    // spare a battery); nothing for a window opened without vsync, which shows them at once.
    void SetFrameInterval(int vsyncs);
    bool ShouldClose() const;
    void RequestClose();
    // Shows a window opened with `visible` off (nothing for one already shown).
    void Show();
    // The drawable size in pixels (window size times the display's content scale).
    glm::ivec2 FramebufferSize() const;
    bool IsFocused() const;
    bool IsIconified() const;
    // Seconds since the window system started, for pacing.
    double Time() const;
    // "OpenGL ES 3.2 Mesa ..." or the desktop version when ES was not offered.
    const std::string& ContextDescription() const { return m_description; }
    bool IsDesktopGL() const { return m_desktopGL; }

    void OnPointer(PointerHandler handler) { m_onPointer = std::move(handler); }
    void OnFocus(FlagHandler handler) { m_onFocus = std::move(handler); }
    void OnIconify(FlagHandler handler) { m_onIconify = std::move(handler); }
    // Space and Enter: the player's finger for those at a keyboard.
    void OnTapKey(std::function<void()> handler) { m_onTapKey = std::move(handler); }

    // Framebuffer pixels (origin bottom left) to window coordinates (origin top left), as a
    // pointer on the window system would be placed.
    glm::dvec2 ToWindow(glm::vec2 framebufferPosition) const;

    // Tests feed events as the window system would send them (window coordinates, y down).
    void InjectMouseButton(bool pressed, glm::dvec2 windowPosition);
    void InjectCursor(glm::dvec2 windowPosition);

private:
    Window() = default;
    glm::vec2 ToFramebuffer(glm::dvec2 windowPosition) const;
    static void MouseButtonCallback(void* window, int button, int action, int mods);
    static void CursorCallback(void* window, double x, double y);

    void* m_handle = nullptr;
    std::string m_description;
    bool m_desktopGL = false;
    bool m_vsync = true;
    bool m_buttonHeld = false;
    PointerHandler m_onPointer;
    FlagHandler m_onFocus;
    FlagHandler m_onIconify;
    std::function<void()> m_onTapKey;
};

}  // namespace engine
