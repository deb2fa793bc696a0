# With emscripten, the window, GL and audio services are part of the toolchain instead of
# pkg-config packages; these targets stand where the desktop build's pkg-config ones do.
# Emscripten's exceptions are off unless every object and the link ask for them.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Its libc++ has only <experimental/coroutine>; our <coroutine> lifts it into std.
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/web/include)
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_compile_options("SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/web/include/lanerush_web_prelude.h")

add_library(PkgConfig::GLFW INTERFACE IMPORTED)
target_link_options(PkgConfig::GLFW INTERFACE -sUSE_GLFW=3)
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
target_link_options(PkgConfig::EPOXY INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
add_library(PkgConfig::OPENAL INTERFACE IMPORTED)
target_link_options(PkgConfig::OPENAL INTERFACE -lopenal)
