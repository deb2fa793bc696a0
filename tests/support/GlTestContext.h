#pragma once
// A hidden window's GL context drawing into an offscreen target of a chosen size: the setting
// for tests of GL code. Skips (with the reason in `why`) where no display or context can be had.
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/render/gl/GlBuffer.h"
#include "platform/window/Window.h"

namespace testsupport {

inline bool OpenGlTestContext(std::unique_ptr<engine::Window>& window, engine::gl::GlRenderTarget& target, int width,
                              int height, std::string& why) {
    if (!std::getenv("DISPLAY")) {
        why = "no display (scripts/test.sh starts Xvfb)";
        return false;
    }
    engine::WindowOptions options;
    options.size = {64, 64};
    options.visible = false;
    engine::WindowFailure failure;
    std::string error;
    window = engine::Window::Open(options, failure, error);
    if (!window) {
        why = "no GL context: " + error;
        return false;
    }
    if (!target.CreateColorDepth(width, height)) {
        why = "no offscreen target";
        return false;
    }
    engine::gl::SetScreenTarget(&target);
    engine::gl::BindDefaultTarget();
    engine::gl::SetViewport(0, 0, width, height);
    return true;
}

}  // namespace testsupport
