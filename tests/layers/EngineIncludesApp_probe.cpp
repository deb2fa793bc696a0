// Built as a file of the platform library would be, by the layer test only, which expects the
// second include to fail: the engine's include root holds nothing of the program.
#include "app/Boot.h"
#include "platform/object/World.h"
