#include "audio/SettingsPanel.h"

#include "platform/loop/Engine.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/object/World.h"
#include "platform/ui/Canvas.h"

namespace VNGameplay {

void SettingsPanel::Close() {
    GetWorld().Destroy(GetGameObject());
}

void SettingsPanelOpener::Open() {
    if (m_open || !m_panel) return;
    engine::Transform* parent = &GetTransform().Root();
    if (engine::Canvas* canvas = GetGameObject().GetComponentInParent<engine::Canvas>())
        parent = &canvas->GetTransform();
    engine::World& world = GetWorld();
    engine::GameObject& panel =
        engine::Instantiate(world, *m_panel.target, parent, nullptr, nullptr, &world.GetEngine().GetResources());
    m_open = panel.GetComponent<SettingsPanel>();
}

}  // namespace VNGameplay
