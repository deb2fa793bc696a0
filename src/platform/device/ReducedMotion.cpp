#include "platform/device/ReducedMotion.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/em_asm.h>
#endif

namespace engine {

bool DevicePrefersReducedMotion() {
#ifdef __EMSCRIPTEN__
    // The page script (page.js) answers; a node run of the program has none.
    return EM_ASM_INT({ return Module.lanerushReducesMotion && Module.lanerushReducesMotion() ? 1 : 0; }) != 0;
#else
    return false;
#endif
}

}  // namespace engine
