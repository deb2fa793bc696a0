#pragma once
// The settings panel over the start screen: opened by the gear button, closed by its own
// button. Its switches (SettingsToggle) write through the facade as they are pressed.
#include <vector>

#include "platform/content/Reflection.h"
#include "platform/content/Template.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"
#include "platform/ui/RectTransform.h"

namespace VNGameplay {

// A row whose switch does nothing on this device (vibration without a motor) is left out, and
// the rows under it, the card behind them and what stands below close up, so no gap is left.
class SettingsPanel : public engine::Component {
public:
    void Awake() override;
    void Close();
    static void Reflect(engine::Reflector<SettingsPanel>& r) {
        r.Field("m_rows", &SettingsPanel::m_rows)
            .Field("m_rowSpacing", &SettingsPanel::m_rowSpacing)
            .Field("m_card", &SettingsPanel::m_card)
            .Field("m_above", &SettingsPanel::m_above)
            .Field("m_below", &SettingsPanel::m_below)
            .Operation("Close", &SettingsPanel::Close);
    }

private:
    std::vector<engine::Ref<engine::RectTransform>> m_rows;            // top first, each holding one switch
    float m_rowSpacing = 0.0f;                                         // from one row's centre to the next
    engine::Ref<engine::RectTransform> m_card;                         // behind the rows, keeps its middle
    std::vector<engine::Ref<engine::RectTransform>> m_above, m_below;  // on the card above the rows; under it
};

class SettingsPanelOpener : public engine::Component {
public:
    // Builds the panel on top of everything under the root canvas; a second press while it is
    // open does nothing.
    void Open();
    SettingsPanel* OpenPanel() const { return m_open.Get(); }
    static void Reflect(engine::Reflector<SettingsPanelOpener>& r) {
        r.Field("m_panel", &SettingsPanelOpener::m_panel).Operation("Open", &SettingsPanelOpener::Open);
    }

private:
    engine::TemplateRef m_panel;
    engine::Ref<SettingsPanel> m_open;
};

}  // namespace VNGameplay
