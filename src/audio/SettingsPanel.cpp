/*
 * Lays out the settings panel around the rows this device offers, and opens and closes it. Awake
 * hides unsupported rows and shares out the freed height; the opener instantiates the panel under
 * a canvas, and Close destroys the whole object.
 */
#include "audio/SettingsPanel.h"

#include "audio/SoundToggleWidget.h"
#include "platform/loop/Engine.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/object/World.h"
#include "platform/ui/Canvas.h"

namespace VNGameplay {

void SettingsPanel::Awake() {
    // The first row's position anchors the layout, so without it nothing is moved.
    if (m_rows.empty() || !m_rows.front()) return;
    float freed = 0.0f;
    for (const auto& row : m_rows) {
        if (!row) continue;
        const SettingsToggle* toggle = row->GetGameObject().GetComponentInChildren<SettingsToggle>();
        // A row without a toggle is kept on every device.
        const bool offered = !toggle || toggle->OnThisDevice();
        row->GetGameObject().SetActive(offered);
        if (!offered) freed += m_rowSpacing;
    }
    // The panel closes up around its middle: what stood above comes down by half the room freed,
    // what stood below comes up by the other half.
    float y = m_rows.front()->anchoredPosition.y - freed / 2.0f;
    // Hidden rows take no slot. Three rows at 100, 40 and -20 with the last one hidden free 60, so
    // the other two land at 70 and 10, still centred on 40.
    for (const auto& row : m_rows) {
        if (!row || !row->GetGameObject().ActiveSelf()) continue;
        row->anchoredPosition.y = y;
        y -= m_rowSpacing;
    }
    if (m_card) m_card->sizeDelta.y -= freed;
    for (const auto& above : m_above)
        if (above) above->anchoredPosition.y -= freed / 2.0f;
    for (const auto& below : m_below)
        if (below) below->anchoredPosition.y += freed / 2.0f;
}

void SettingsPanel::Close() {
    GetWorld().Destroy(GetGameObject());
}

void SettingsPanelOpener::Open() {
    // While m_open is set, another call adds no second panel.
    if (m_open || !m_panel) return;
    engine::Transform* parent = &GetTransform().Root();
    // Without a canvas above the opener, the panel hangs from the root of its hierarchy.
    if (engine::Canvas* canvas = GetGameObject().GetComponentInParent<engine::Canvas>())
        parent = &canvas->GetTransform();
    engine::World& world = GetWorld();
    engine::GameObject& panel =
        engine::Instantiate(world, *m_panel.target, parent, nullptr, nullptr, &world.GetEngine().GetResources());
    m_open = panel.GetComponent<SettingsPanel>();
}

}  // namespace VNGameplay
