#pragma once
// UI::Screen: the base component of every screen template's root object.
#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include "platform/content/Reflection.h"
#include "platform/content/Template.h"
#include "platform/object/Component.h"

namespace UI {

enum class ScreenID {
    NONE = 0,
    START_SCREEN = 1,
    GAMEPLAY_SCREEN = 2,
    SHOP_SCREEN = 3,
    CHALLENGES_SCREEN = 4,
    ENDLESS_CUP_SELECTION_SCREEN = 5,
    CHALLENGES_MAP_SCREEN = 6,
    XP_REWARD_SCREEN = 7,
    RESULT_SCREEN = 8,
    MULTIPLAYER_LOBBY = 9,
    MULTIPLAYER_GAMEPLAY_SCREEN = 10,
    MULTIPLAYER_GAMEOVER_SCREEN = 11,
    NUM = 12
};

class ScreenManager;

class Screen : public engine::Component {
public:
    ScreenID GetScreenID() const { return m_screenID; }

    // Bound to a screen's back and backdrop controls; both leave the screen by a pop.
    virtual void OnBackPressed();
    virtual void OnBlackClicked();

    // The template this screen was built from by the ScreenManager (for a model, the one it
    // stands for); null for a screen built any other way.
    const std::shared_ptr<const engine::Template>& SourceTemplate() const { return m_template; }

    // Derived screens call this from their own Reflect, so their content keeps the base's
    // field and operations.
    template <class T>
    static void ReflectScreen(engine::Reflector<T>& r) {
        r.Field("m_screenID", &Screen::m_screenID)
            .Operation("OnBackPressed", &Screen::OnBackPressed)
            .Operation("OnBlackClicked", &Screen::OnBlackClicked);
    }
    static void Reflect(engine::Reflector<Screen>& r) { ReflectScreen(r); }

protected:
    ScreenID m_screenID = ScreenID::NONE;

private:
    friend class ScreenManager;
    std::shared_ptr<const engine::Template> m_template;
};

}  // namespace UI

template <>
struct engine::EnumTraits<UI::ScreenID> {
    static std::span<const std::pair<std::string_view, UI::ScreenID>> Entries();
};
