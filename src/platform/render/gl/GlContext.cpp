/*
 * Asks the driver of the current GL context for its strings, dialect and version number; a string
 * the driver does not supply becomes empty.
 */
#include "platform/render/gl/GlContext.h"

#include <epoxy/gl.h>

namespace engine::gl {

ContextInfo QueryContext() {
    ContextInfo info;
    auto text = [](GLenum name) {
        const GLubyte* s = glGetString(name);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
    };
    info.version = text(GL_VERSION);
    info.renderer = text(GL_RENDERER);
    info.es = !epoxy_is_desktop_gl();
    // The version arrives as one number: 33 splits into 3 and 3.
    int version = epoxy_gl_version();
    info.major = version / 10;
    info.minor = version % 10;
    return info;
}

}  // namespace engine::gl
