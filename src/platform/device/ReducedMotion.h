#pragma once
// Whether the device's user asked apps for less motion (the system's accessibility setting,
// which a browser tells as `prefers-reduced-motion: reduce`; the page script reads it each
// time, so a change in the system shows at once). Elsewhere the answer is false: a desktop
// has no such setting the game can read.

namespace engine {

bool DevicePrefersReducedMotion();

}  // namespace engine
