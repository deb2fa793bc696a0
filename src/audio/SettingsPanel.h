#pragma once
// The settings panel over the start screen: opened by the gear button, closed by its own
// button. Its switches (SettingsToggle) write through the facade as they are pressed.
#include "platform/content/Reflection.h"
#include "platform/content/Template.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

namespace VNGameplay {

class SettingsPanel : public engine::Component {
public:
    void Close();
    static void Reflect(engine::Reflector<SettingsPanel>& r) { r.Operation("Close", &SettingsPanel::Close); }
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
