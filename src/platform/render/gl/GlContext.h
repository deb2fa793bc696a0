#pragma once
// What the current GL context is, asked of the driver.
#include <string>

namespace engine::gl {

struct ContextInfo {
    std::string version;   // GL_VERSION as the driver spells it
    std::string renderer;  // GL_RENDERER
    bool es = false;
    int major = 0;
    int minor = 0;
};

// Needs a current context.
ContextInfo QueryContext();

}  // namespace engine::gl
