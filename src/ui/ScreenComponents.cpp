/*
 * Makes Screen known to the global component registry, under the name "Screen".
 */
#include "ui/ScreenComponents.h"

#include "platform/content/ComponentRegistry.h"
#include "ui/Screen.h"

namespace UI {

void RegisterScreenComponents() {
    engine::ComponentRegistry::Global().Register<Screen>("Screen");
}

}  // namespace UI
