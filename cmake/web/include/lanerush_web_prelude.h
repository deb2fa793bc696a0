// Forced first into every C++ file of the web build. Emscripten's libc defines PAGE_SIZE as a
// macro in <limits.h>, which would rewrite class constants of that name; the header's guard
// keeps it from coming back once it is undone here.
#pragma once
#include <limits.h>
#undef PAGE_SIZE
