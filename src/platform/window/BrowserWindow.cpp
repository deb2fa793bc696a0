#include "platform/window/BrowserWindow.h"

#include <algorithm>
#include <cmath>

#ifdef __EMSCRIPTEN__
#include <GLFW/glfw3.h>
#include <emscripten/em_asm.h>
#include <emscripten/html5.h>

#include "platform/window/Window.h"
#endif

namespace engine::browser {

glm::ivec2 DrawableSize(glm::dvec2 cssSize, double devicePixelRatio, double maxPixels) {
    // A browser reports 0 or less for a hidden page; keep one pixel so GL stays valid.
    double ratio = std::isfinite(devicePixelRatio) && devicePixelRatio > 0.0 ? devicePixelRatio : 1.0;
    const double area = std::max(cssSize.x, 0.0) * std::max(cssSize.y, 0.0);
    if (std::isfinite(maxPixels) && maxPixels > 0.0 && area * ratio * ratio > maxPixels)
        ratio = std::sqrt(maxPixels / area);
    auto side = [ratio](double css) { return std::max(1, static_cast<int>(std::lround(std::max(css, 0.0) * ratio))); };
    return {side(cssSize.x), side(cssSize.y)};
}

#ifdef __EMSCRIPTEN__

namespace {

constexpr const char* CANVAS = "#canvas";
constexpr long NO_TOUCH = -1;

struct Router {
    Window* window = nullptr;
    long touch = NO_TOUCH;  // the finger that is the pointer; a second finger is ignored
};
Router g_router;

// Page pixels on the canvas to the window's pixels (the drawable, y down).
glm::dvec2 ToWindow(long x, long y) {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(CANVAS, &cssW, &cssH);
    glm::ivec2 size = g_router.window->FramebufferSize();
    double sx = cssW > 0 ? size.x / cssW : 1.0, sy = cssH > 0 ? size.y / cssH : 1.0;
    return {x * sx, y * sy};
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
    if (!g_router.window) return EM_FALSE;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART && g_router.touch == NO_TOUCH) {
            g_router.touch = t.identifier;
            g_router.window->InjectMouseButton(true, ToWindow(t.targetX, t.targetY));
        } else if (t.identifier == g_router.touch) {
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                g_router.window->InjectCursor(ToWindow(t.targetX, t.targetY));
            } else {
                g_router.touch = NO_TOUCH;
                // A cancelled touch (the browser took it for a gesture) is let go of where it
                // was, and counts as the release it is for the game's held state.
                g_router.window->InjectMouseButton(false, ToWindow(t.targetX, t.targetY));
            }
        }
    }
    return EM_TRUE;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    if (!g_router.window) return EM_FALSE;
    glm::dvec2 p = ToWindow(e->targetX, e->targetY);
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        g_router.window->InjectCursor(p);
        return EM_FALSE;  // the page may still show its cursor
    }
    if (e->button != 0) return EM_FALSE;
    g_router.window->InjectMouseButton(type == EMSCRIPTEN_EVENT_MOUSEDOWN, p);
    return EM_TRUE;
}

}  // namespace

void RoutePointerEvents(Window& window) {
    g_router.window = &window;
    if (GLFWwindow* handle = glfwGetCurrentContext()) {
        glfwSetMouseButtonCallback(handle, nullptr);
        glfwSetCursorPosCallback(handle, nullptr);
    }
    emscripten_set_touchstart_callback(CANVAS, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(CANVAS, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(CANVAS, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(CANVAS, nullptr, EM_TRUE, OnTouch);
    emscripten_set_mousedown_callback(CANVAS, nullptr, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(CANVAS, nullptr, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(CANVAS, nullptr, EM_TRUE, OnMouse);
}

bool FitCanvasToPage(Window& window, double maxPixels) {
    double cssW = 0, cssH = 0;
    if (emscripten_get_element_css_size(CANVAS, &cssW, &cssH) != EMSCRIPTEN_RESULT_SUCCESS) return false;
    glm::ivec2 wanted = DrawableSize({cssW, cssH}, emscripten_get_device_pixel_ratio(), maxPixels);
    if (wanted == window.FramebufferSize()) return false;
    // Not glfwSetWindowSize: the browser's GLFW takes a size equal to the screen's as a request
    // for full screen, which a page may not make outside a gesture.
    EM_ASM({ Browser.setCanvasSize($0, $1); }, wanted.x, wanted.y);
    return true;
}

#endif

}  // namespace engine::browser
