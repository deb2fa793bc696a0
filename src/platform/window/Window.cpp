/*
 * Opens a GLFW window with a GL context and turns the library's callbacks into calls to the
 * handlers set on the Window. Events arrive while PollEvents runs: a callback finds its Window
 * through GLFW's user pointer, and pointer events pass through InjectMouseButton or InjectCursor,
 * which convert window coordinates to framebuffer pixels before calling the handler. The browser's
 * event routing and tests enter at those same two methods. A count of open windows, shared by all
 * of them, decides when GLFW is started and shut down.
 */
#include "platform/window/Window.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdlib>

#include "platform/render/gl/GlContext.h"
#include "platform/render/gl/GlShader.h"

namespace engine {

namespace {

// The header stores the handle as void* so that it needs no GLFW types; the cast back happens
// here.
GLFWwindow* Handle(void* h) {
    return static_cast<GLFWwindow*>(h);
}
Window* Owner(GLFWwindow* w) {
    return static_cast<Window*>(glfwGetWindowUserPointer(w));
}

// Pairs glfwInit with glfwTerminate: the first window starts the library and the last one to close
// ends it.
int g_openWindows = 0;

// GLFW keeps hints from one creation to the next, so each attempt starts from the defaults;
// otherwise the ES request would leak into the desktop attempt.
void Hints(const WindowOptions& options) {
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_VISIBLE, options.visible ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_RESIZABLE, options.resizable ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
#ifdef GLFW_SCALE_TO_MONITOR  // GLFW 3.3; the browser's GLFW sizes the canvas itself
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
#endif
}

// Full screen takes the monitor's current video mode, which avoids a mode switch. Without a
// primary monitor it falls back to a window of the requested size.
GLFWwindow* Create(const WindowOptions& options) {
    GLFWmonitor* monitor = options.fullscreen ? glfwGetPrimaryMonitor() : nullptr;
    glm::ivec2 size = options.size;
    if (monitor) {
        const GLFWvidmode* mode = glfwGetVideoMode(monitor);
        if (mode) size = {mode->width, mode->height};
    }
    return glfwCreateWindow(size.x, size.y, options.title.c_str(), monitor, nullptr);
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options, WindowFailure& failure, std::string& error) {
    failure = WindowFailure::None;
    error.clear();
    if (g_openWindows == 0 && !glfwInit()) {
        const char* description = nullptr;
#if GLFW_VERSION_MAJOR * 100 + GLFW_VERSION_MINOR >= 303
        glfwGetError(&description);
#endif
        failure = WindowFailure::NoDisplay;
        error = description ? description : "no display";
        return nullptr;
    }
    // Plain new, because the constructor is private and std::make_unique could not reach it.
    std::unique_ptr<Window> window(new Window());
    // The phones' and browsers' API first; desktop GL 3.3 core speaks the same shaders.
    Hints(options);
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    GLFWwindow* handle = Create(options);
    bool desktop = false;
    if (!handle) {
        Hints(options);
        glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
        handle = Create(options);
        desktop = true;
    }
    if (!handle) {
        // Ask the driver what it does offer, so the message says what is missing.
        std::string offered = "nothing";
        Hints(options);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        // The hidden probe asks for no particular version, so a driver too old for the game can
        // still answer. Its context must be current while it is queried.
        if (GLFWwindow* probe = glfwCreateWindow(64, 64, "probe", nullptr, nullptr)) {
            glfwMakeContextCurrent(probe);
            offered = "OpenGL " + gl::QueryContext().version;
            glfwMakeContextCurrent(nullptr);
            glfwDestroyWindow(probe);
        }
        // Another open window still needs the library, so it is shut down only when there is none.
        if (g_openWindows == 0) glfwTerminate();
        failure = WindowFailure::NoContext;
        error = "needs an OpenGL ES 3.0 or OpenGL 3.3 context; the driver offers " + offered;
        return nullptr;
    }
    ++g_openWindows;
    window->m_handle = handle;
    window->m_desktopGL = desktop;
    window->m_vsync = options.vsync;
    // The swap interval and the context query both act on the current context, so this comes
    // first.
    glfwMakeContextCurrent(handle);
    glfwSwapInterval(options.vsync ? 1 : 0);
    gl::GlShader::SetDesktopDialect(desktop);
    gl::ContextInfo info = gl::QueryContext();
    // An ES version string already begins with "OpenGL ES"; a desktop one begins with the bare
    // number and gets the prefix.
    window->m_description = (info.es ? "" : "OpenGL ") + info.version + " (" + info.renderer + ")";

    // The raw pointer stays valid when the unique_ptr is moved, since the Window itself does not
    // move.
    glfwSetWindowUserPointer(handle, window.get());
    glfwSetMouseButtonCallback(
        handle, [](GLFWwindow* w, int button, int action, int mods) { MouseButtonCallback(w, button, action, mods); });
    glfwSetCursorPosCallback(handle, [](GLFWwindow* w, double x, double y) { CursorCallback(w, x, y); });
    glfwSetWindowFocusCallback(handle, [](GLFWwindow* w, int focused) {
        Window* self = Owner(w);
        if (self && self->m_onFocus) self->m_onFocus(focused == GLFW_TRUE);
    });
    glfwSetWindowIconifyCallback(handle, [](GLFWwindow* w, int iconified) {
        Window* self = Owner(w);
        if (self && self->m_onIconify) self->m_onIconify(iconified == GLFW_TRUE);
    });
    glfwSetKeyCallback(handle, [](GLFWwindow* w, int key, int, int action, int) {
        Window* self = Owner(w);
        // Key repeats and releases are dropped, so holding a key counts as one tap.
        if (!self || action != GLFW_PRESS) return;
        if ((key == GLFW_KEY_SPACE || key == GLFW_KEY_ENTER || key == GLFW_KEY_KP_ENTER) && self->m_onTapKey)
            self->m_onTapKey();
    });
    return window;
}

Window::~Window() {
    // A Window whose Open failed has no handle and was never counted, so it must not lower the
    // count.
    if (!m_handle) return;
    glfwDestroyWindow(Handle(m_handle));
    if (--g_openWindows == 0) glfwTerminate();
}

void Window::PollEvents() {
    glfwPollEvents();
}
void Window::SwapBuffers() {
    glfwSwapBuffers(Handle(m_handle));
}
void Window::SetFrameInterval(int vsyncs) {
    // The browser's GLFW turns this into the page's frame callback running every n-th refresh.
    if (m_vsync) glfwSwapInterval(std::max(1, vsyncs));
}
bool Window::ShouldClose() const {
    return glfwWindowShouldClose(Handle(m_handle)) == GLFW_TRUE;
}
void Window::RequestClose() {
    // Only sets a flag; the window stays open until its owner sees ShouldClose and destroys it.
    glfwSetWindowShouldClose(Handle(m_handle), GLFW_TRUE);
}
void Window::Show() {
    glfwShowWindow(Handle(m_handle));
}
double Window::Time() const {
    return glfwGetTime();
}
bool Window::IsFocused() const {
    return glfwGetWindowAttrib(Handle(m_handle), GLFW_FOCUSED) == GLFW_TRUE;
}
bool Window::IsIconified() const {
    return glfwGetWindowAttrib(Handle(m_handle), GLFW_ICONIFIED) == GLFW_TRUE;
}

glm::ivec2 Window::FramebufferSize() const {
    int w = 0, h = 0;
    glfwGetFramebufferSize(Handle(m_handle), &w, &h);
    return {w, h};
}

// Scales, then flips y. With a 540x960 window and a 1080x1920 framebuffer, (100, 200) becomes
// (200, 1920 - 400) = (200, 1520). A window side of 0 uses scale 1 to avoid dividing by zero.
glm::vec2 Window::ToFramebuffer(glm::dvec2 p) const {
    int ww = 0, wh = 0;
    glfwGetWindowSize(Handle(m_handle), &ww, &wh);
    glm::ivec2 fb = FramebufferSize();
    double sx = ww > 0 ? static_cast<double>(fb.x) / ww : 1.0;
    double sy = wh > 0 ? static_cast<double>(fb.y) / wh : 1.0;
    return {static_cast<float>(p.x * sx), static_cast<float>(fb.y - p.y * sy)};
}

// The inverse of ToFramebuffer: in the same example (200, 1520) goes back to (100, 200). The flip
// comes before the scaling here, as the height is in framebuffer pixels.
glm::dvec2 Window::ToWindow(glm::vec2 p) const {
    int ww = 0, wh = 0;
    glfwGetWindowSize(Handle(m_handle), &ww, &wh);
    glm::ivec2 fb = FramebufferSize();
    double sx = fb.x > 0 ? static_cast<double>(ww) / fb.x : 1.0;
    double sy = fb.y > 0 ? static_cast<double>(wh) / fb.y : 1.0;
    return {p.x * sx, (fb.y - p.y) * sy};
}

void Window::InjectMouseButton(bool pressed, glm::dvec2 windowPosition) {
    // A repeated press or release is dropped, so the handler sees them strictly alternate,
    // starting with a press. The state changes even when no handler is set.
    if (pressed == m_buttonHeld) return;
    m_buttonHeld = pressed;
    if (m_onPointer)
        m_onPointer(pressed ? PointerAction::Press : PointerAction::Release, ToFramebuffer(windowPosition));
}

void Window::InjectCursor(glm::dvec2 windowPosition) {
    if (m_onPointer) m_onPointer(PointerAction::Move, ToFramebuffer(windowPosition));
}

void Window::MouseButtonCallback(void* w, int button, int action, int) {
    auto* handle = static_cast<GLFWwindow*>(w);
    Window* self = Owner(handle);
    if (!self || button != GLFW_MOUSE_BUTTON_LEFT) return;
    double x = 0, y = 0;
    // GLFW's button event carries no position, so the cursor is asked for it.
    glfwGetCursorPos(handle, &x, &y);
    self->InjectMouseButton(action == GLFW_PRESS, {x, y});
}

void Window::CursorCallback(void* w, double x, double y) {
    Window* self = Owner(static_cast<GLFWwindow*>(w));
    if (self) self->InjectCursor({x, y});
}

}  // namespace engine
