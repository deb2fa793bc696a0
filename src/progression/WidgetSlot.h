#pragma once
// WidgetSlot: builds a widget template under its own object when it wakes, so a screen takes
// a ready-made widget (a counter panel, the live ranking) through one child that names it.
#include "platform/content/Reflection.h"
#include "platform/content/Template.h"
#include "platform/object/Component.h"

namespace VNGameplay {

class WidgetSlot : public engine::Component {
public:
    void Awake() override;
    static void Reflect(engine::Reflector<WidgetSlot>& r) { r.Field("m_template", &WidgetSlot::m_template); }

private:
    engine::TemplateRef m_template;
};

}  // namespace VNGameplay
