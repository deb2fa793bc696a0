/*
 * Fills the shared component registry with the UI types, one call per type. The string is the key,
 * so a class can be renamed without changing it, and a new UI component needs its own line here.
 */
#include "platform/ui/UIComponents.h"

#include "platform/content/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"

namespace engine {

void RegisterUIComponents() {
    auto& registry = ComponentRegistry::Global();
    registry.Register<Canvas>("Canvas");
    registry.Register<CanvasScaler>("CanvasScaler");
    registry.Register<RectTransform>("RectTransform");
    registry.Register<Text>("Text");
    registry.Register<Image>("Image");
    registry.Register<Button>("Button");
    registry.Register<EventSystem>("EventSystem");
}

}  // namespace engine
