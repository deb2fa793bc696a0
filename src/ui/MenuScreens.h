#pragma once
// The screens a player opens from the start screen between races: the map of levels reached
// (a tap races one again) and the shop of looks. Both are lists longer than the screen that a
// finger drags; their rows are built in code from what is stored, so the content holds only
// the frame of each screen.
#include <functional>
#include <string>
#include <vector>

#include "platform/content/Reflection.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "ui/Screen.h"

namespace engine {
struct Controls;
}

// Rows laid out down a viewport, dragged by a finger. A press that became a drag never clicks
// the row it began on.
class ScrollList {
public:
    static constexpr float ROW_HEIGHT = 190.0f;  // canvas units (1080 wide): well over a thumb
    static constexpr float ROW_GAP = 18.0f;
    // Pixels a finger may move and still tap.
    static constexpr float TAP_SLOP_PIXELS = 14.0f;

    void Attach(engine::RectTransform* viewport) { m_viewport = viewport; }
    // A new row at the end; `onTap` runs when it is tapped (not dragged).
    engine::GameObject& AddRow(const engine::Color& colour, std::function<void()> onTap);
    void Clear();
    // Scrolls so that row `index` stands in the middle (or as near as the ends allow).
    void Centre(int index);
    void Follow(const engine::Controls& controls);
    size_t Rows() const { return m_rows.size(); }

private:
    void Layout();
    float MaxScroll() const;
    engine::RectTransform* m_viewport = nullptr;
    std::vector<engine::Ref<engine::GameObject>> m_rows;
    float m_scroll = 0.0f;
    bool m_dragging = false;
    bool m_dragged = false;
    float m_lastY = 0.0f;
    float m_travel = 0.0f;
};

// Text placed in a row: `x0`..`x1` of its width, the whole height.
engine::Text& RowText(engine::GameObject& row, float x0, float x1, const std::string& text,
                      const engine::AssetRef<engine::FontAsset>& font, float size, engine::TextAlignment alignment,
                      const engine::Color& colour);

// While the race a screen asked for builds, that screen takes no more presses: a second tap
// would start a second build over the first.
void LockButtons(engine::GameObject& root);

// A screen that is one such list: it builds its rows as it opens and follows the finger.
class ListScreen : public UI::Screen {
public:
    void Awake() override;
    void Update() override;

protected:
    virtual void Build() = 0;
    template <class T>
    static void ReflectList(engine::Reflector<T>& r) {
        ReflectScreen(r);
        r.Field("m_viewport", &ListScreen::m_viewport).Field("m_font", &ListScreen::m_font);
    }
    engine::Ref<engine::RectTransform> m_viewport;
    engine::Ref<engine::Text> m_font;  // the rows' lettering
    ScrollList m_list;
};

class LevelSelectScreen : public ListScreen {
public:
    static void Reflect(engine::Reflector<LevelSelectScreen>& r) { ReflectList(r); }

private:
    void Build() override;
    void RaceLevel(int level);
};

class ShopScreen : public ListScreen {
public:
    void Update() override;
    static void Reflect(engine::Reflector<ShopScreen>& r);

private:
    void Build() override;
    void Choose(std::string id);
    engine::Ref<engine::Text> m_coins;
    engine::Ref<engine::Text> m_message;
    int m_scrollTo = -1;
};

// The race code of the race just run, shown on a result screen when its Share is pressed, and
// written to the log for a desktop player to copy. Tapping the panel hides it again.
class RaceCodePanel : public engine::Component {
public:
    // Where races go out as links instead (the web page): the link is `address` with the code
    // in its fragment, shown in the code's place and handed to `send` as the panel opens, in
    // the player's tap, which browsers ask of a share sheet or a clipboard.
    struct Links {
        std::string address;
        std::function<void(const std::string& link)> send;
    };
    static void SendAsLinks(Links links);

    void Awake() override;
    void Show();
    void Hide();
    static void Reflect(engine::Reflector<RaceCodePanel>& r);

private:
    engine::Ref<engine::Text> m_code;
    engine::Ref<engine::Text> m_heading;
    engine::Ref<engine::Text> m_hint;
};
