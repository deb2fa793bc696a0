#pragma once
// Whether the device asks apps to spare its battery. Browsers expose no power-saving mode as
// such; a phone's own saver switches on by itself at a low charge, so in a browser that reports
// the battery, a low one that is not charging counts (the page script reads it). Elsewhere the
// answer is false.

namespace engine {

bool DeviceSavesPower();

}  // namespace engine
