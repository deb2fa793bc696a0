#include "platform/haptics/Vibration.h"

#include <algorithm>

#ifdef __EMSCRIPTEN__
#include <emscripten/em_asm.h>
#endif

namespace engine {

namespace {
constexpr int LONGEST_MS = 1000;  // a game's buzz, never a phone left ringing
StandInMotor g_standIn = nullptr;
}  // namespace

void SetStandInMotor(StandInMotor motor) {
    g_standIn = motor;
}

bool CanVibrate() {
    if (g_standIn) return true;
#ifdef __EMSCRIPTEN__
    // The page script (page.js) answers; a node run of the program has none and cannot.
    return EM_ASM_INT({ return Module.lanerushCanVibrate && Module.lanerushCanVibrate() ? 1 : 0; }) != 0;
#else
    return false;
#endif
}

void Vibrate(int milliseconds) {
    const int ms = std::clamp(milliseconds, 0, LONGEST_MS);
    if (g_standIn) {
        if (ms > 0) g_standIn(ms);
        return;
    }
#ifdef __EMSCRIPTEN__
    if (ms > 0)
        EM_ASM(
            {
                if (Module.lanerushVibrate) Module.lanerushVibrate($0);
            },
            ms);
#else
    (void)ms;
#endif
}

}  // namespace engine
