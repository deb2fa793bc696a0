#pragma once
// The window as a browser page's canvas: what a page needs beyond the GLFW that emscripten
// provides. Defined in the web build only.
//
// Touch and mouse come from the canvas's own events, one press and one release per touch: the
// browser's GLFW turns a touch into a button event at a stale cursor position, and the browser
// then sends emulated mouse events as well, which would make every touch two taps. The events
// are consumed, so the page neither scrolls, zooms nor emulates a mouse.
#include <glm/glm.hpp>

namespace engine {

class Window;

namespace browser {

// `window` (the one open window, its canvas "#canvas") hears the canvas's pointer events
// instead of GLFW's button callback.
void RoutePointerEvents(Window& window);
// Sizes the drawable to the canvas's size on the page times the device pixel ratio, so the
// picture is sharp on a phone, but to no more than `maxPixels` pixels in all: a phone's full
// resolution (1170x2532 at a ratio of 3) costs more frames and battery than it shows. True
// when the size changed.
bool FitCanvasToPage(Window& window, double maxPixels);
// The canvas's drawable size in pixels for a page size in CSS pixels: the device pixel ratio,
// lowered as far as needed to stay within `maxPixels` (the aspect kept).
glm::ivec2 DrawableSize(glm::dvec2 cssSize, double devicePixelRatio, double maxPixels);

}  // namespace browser
}  // namespace engine
