#include "platform/device/PowerSaving.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/em_asm.h>
#endif

namespace engine {

bool DeviceSavesPower() {
#ifdef __EMSCRIPTEN__
    // The page script (page.js) answers; a node run of the program has none.
    return EM_ASM_INT({ return Module.lanerushSavesPower && Module.lanerushSavesPower() ? 1 : 0; }) != 0;
#else
    return false;
#endif
}

}  // namespace engine
