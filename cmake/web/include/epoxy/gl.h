// In the browser the GL is WebGL 2, which is OpenGL ES 3.0 to the program: emscripten's own
// GLES 3 header declares every call, so the two queries the GL layer asks of libepoxy are all
// that is left to answer here.
#pragma once
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

inline bool epoxy_is_desktop_gl() { return false; }
inline int epoxy_gl_version() { return 30; }
