/*
 * Builds the level map and the shop as rows in a shared scrolling list, and fills the panel that
 * shows a race's code. ListScreen attaches the viewport, calls the screen's Build and feeds the
 * pointer to the list each update. The list tells a tap from a drag, so a row's action runs only
 * for a tap. A tapped level starts a race or goes back; a tapped look changes what is worn or
 * bought, after which the shop rebuilds its rows from the stored state.
 */
#include "ui/MenuScreens.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/StoredKeys.h"
#include "platform/input/Controls.h"
#include "platform/loop/Engine.h"
#include "platform/object/GameObject.h"
#include "platform/object/World.h"
#include "platform/ui/Button.h"
#include "progression/LevelStars.h"
#include "progression/LookShop.h"
#include "progression/SimpleBank.h"
#include "race/GameManager.h"
#include "race/RaceRecorder.h"
#include "race/ShareCode.h"
#include "ranking/ScoreManager.h"
#include "track/GameProgressManager.h"

namespace {

const engine::Color ROW{0.106f, 0.129f, 0.251f, 0.92f};
const engine::Color ROW_CURRENT{1.0f, 0.55f, 0.1f, 1.0f};
const engine::Color ROW_OWNED{0.18f, 0.42f, 0.34f, 0.95f};
const engine::Color WHITE{1, 1, 1, 1};
const engine::Color DIM{1, 1, 1, 0.7f};
const engine::Color GOLD{1.0f, 0.824f, 0.247f, 1.0f};
const engine::Color INK{0.106f, 0.129f, 0.251f, 1.0f};

// With no size of its own, the rectangle fills the part of its parent between the anchors: x from
// 0.04 to 0.13 covers 9 percent of the width.
engine::RectTransform& Stretch(engine::GameObject& object, glm::vec2 min, glm::vec2 max) {
    auto& rect = object.AddComponent<engine::RectTransform>();
    rect.anchorMin = min;
    rect.anchorMax = max;
    rect.sizeDelta = {0.0f, 0.0f};
    return rect;
}

}  // namespace

// ---- the list --------------------------------------------------------------------------

engine::GameObject& ScrollList::AddRow(const engine::Color& colour, std::function<void()> onTap) {
    // Needs an attached viewport, which becomes the row's parent.
    engine::GameObject& row = m_viewport->GetWorld().CreateGameObject("Row", &m_viewport->GetTransform());
    auto& rect = row.AddComponent<engine::RectTransform>();
    // Anchored across the top edge with the pivot at its own top, so Layout can place a row by its
    // distance from the top alone.
    rect.anchorMin = {0.0f, 1.0f};
    rect.anchorMax = {1.0f, 1.0f};
    rect.pivot = {0.5f, 1.0f};
    rect.sizeDelta = {0.0f, ROW_HEIGHT};
    auto& face = row.AddComponent<engine::Image>();
    face.color = colour;
    face.cornerRadius = 36.0f;
    auto& button = row.AddComponent<engine::Button>();
    // A drag that ends on a row also clicks it; m_dragged, still set at that moment, keeps the
    // action from running. The lambda holds this, so the list must outlive its rows.
    button.OnClick = [this, onTap = std::move(onTap)] {
        if (!m_dragged && onTap) onTap();
    };
    m_rows.emplace_back(&row);
    Layout();
    return row;
}

// The scroll offset is kept, but adding rows again lays out a list that is still short, and the
// clamp in Layout then pulls it back to the top.
void ScrollList::Clear() {
    for (auto& row : m_rows)
        if (row) row->GetWorld().Destroy(*row);
    m_rows.clear();
}

float ScrollList::MaxScroll() const {
    // Each row counts with its gap, the last one too. With rows of 100, gaps of 10 and a viewport
    // of 800, 12 rows make 1320 and leave 520 to scroll.
    const float content = static_cast<float>(m_rows.size()) * (ROW_HEIGHT + ROW_GAP);
    return m_viewport ? std::max(0.0f, content - m_viewport->Rect().Height()) : 0.0f;
}

void ScrollList::Centre(int index) {
    if (!m_viewport) return;
    // Puts the row's middle at the viewport's middle: with those sizes, row 6 gives 660 - 350 =
    // 310. Row 0 would give -350, which Layout raises to 0. The rows must already exist, as the
    // clamp depends on their number.
    m_scroll = static_cast<float>(index) * (ROW_HEIGHT + ROW_GAP) - 0.5f * (m_viewport->Rect().Height() - ROW_HEIGHT);
    Layout();
}

void ScrollList::Follow(const engine::Controls& controls) {
    if (!m_viewport) return;
    const glm::vec2 at = controls.PointerPosition();
    // A drag starts only from a press inside the viewport, but may then leave it.
    if (controls.GetPointerDown() && m_viewport->ContainsScreenPoint(at)) {
        m_dragging = true;
        m_dragged = false;
        m_travel = 0.0f;
        m_lastY = at.y;
    }
    // The release frame is included so that its last movement still counts.
    if (m_dragging && (controls.IsPointerHeld() || controls.GetPointerUp())) {
        const float pixels = at.y - m_lastY;
        m_lastY = at.y;
        // Adds up distance in both directions, so a finger that moves away and comes back still
        // counts as dragging.
        m_travel += std::abs(pixels);
        if (m_travel > TAP_SLOP_PIXELS) m_dragged = true;
        const float screenHeight = m_viewport->ScreenRect().Height();
        // Converts screen pixels to the viewport's own units: 800 units shown on 1600 pixels give
        // 0.5 per pixel. A viewport of no height falls back to 1 rather than dividing by zero.
        const float perPixel = screenHeight > 0.0f ? m_viewport->Rect().Height() / screenHeight : 1.0f;
        // A finger moving up pulls the list up, towards its later rows.
        m_scroll += pixels * perPixel;
        Layout();
    }
    // The release's click came before this, in the frame's input: the next press starts afresh.
    if (controls.GetPointerUp()) m_dragging = m_dragged = false;
}

void ScrollList::Layout() {
    // The one place where the offset is limited; callers may set it beyond either end and then
    // call this.
    m_scroll = std::clamp(m_scroll, 0.0f, MaxScroll());
    const float visible = m_viewport ? m_viewport->Rect().Height() : 0.0f;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        engine::GameObject* row = m_rows[i].Get();
        if (!row) continue;
        // Distance from the viewport's top down to the row, negated below because y grows upwards.
        // The one unit of slack in the visibility test keeps a row lying exactly on an edge from
        // vanishing through rounding.
        const float top = static_cast<float>(i) * (ROW_HEIGHT + ROW_GAP) - m_scroll;
        if (auto* rect = row->GetComponent<engine::RectTransform>()) rect->anchoredPosition = {0.0f, -top};
        // Rows wholly or partly outside the viewport are not drawn: nothing clips them.
        row->SetActive(top >= -1.0f && top + ROW_HEIGHT <= visible + 1.0f);
    }
}

// x0 and x1 are fractions of the row's width, and the text takes the full height. Neighbouring
// columns may overlap a little, as their alignment keeps the words apart.
engine::Text& RowText(engine::GameObject& row, float x0, float x1, const std::string& text,
                      const engine::AssetRef<engine::FontAsset>& font, float size, engine::TextAlignment alignment,
                      const engine::Color& colour) {
    engine::GameObject& object = row.GetWorld().CreateGameObject("Text", &row.GetTransform());
    Stretch(object, {x0, 0.0f}, {x1, 1.0f});
    auto& label = object.AddComponent<engine::Text>();
    label.text = text;
    label.font = font;
    label.fontSize = size;
    label.alignment = alignment;
    label.color = colour;
    return label;
}

// Goes through the whole tree below root, so that after a race is chosen no second tap can choose
// another while this screen waits to be replaced.
void LockButtons(engine::GameObject& root) {
    if (auto* button = root.GetComponent<engine::Button>()) button->SetInteractable(false);
    for (engine::Transform* child : root.GetTransform().Children()) LockButtons(child->GetGameObject());
}

void ListScreen::Awake() {
    // Comes before Build, whose rows are created under the attached viewport.
    m_list.Attach(m_viewport.Get());
    Build();
}

void ListScreen::Update() {
    m_list.Follow(GetEngine().GetControls());
}

// ---- the map of levels -------------------------------------------------------------------

void LevelSelectScreen::Build() {
    GameManager* game = GameManager::InstanceIfAny();
    if (!m_viewport || !m_font || !game) return;
    const int count = game->LevelCount();
    const int current = VNGameplay::GameProgressManager::Level();
    // Past the table's end the game has looped: every level has been reached.
    const int reached = game->DisplayLevel() > count ? count - 1 : std::min(current, count - 1);
    const VNGameplay::ScoreManager* scores = VNGameplay::ScoreManager::InstanceIfAny();
    // Only reached levels get a row: with 30 levels and current level 4, rows 0 to 4 appear,
    // labelled Level 1 to Level 5.
    for (int level = 0; level <= reached; ++level) {
        const bool isCurrent = level == current;
        engine::GameObject& row = m_list.AddRow(isCurrent ? ROW_CURRENT : ROW, [this, level] { RaceLevel(level); });
        const engine::Color& ink = isCurrent ? INK : WHITE;
        RowText(row, 0.06f, 0.42f, "Level " + std::to_string(level + 1), m_font->font, 66.0f,
                engine::TextAlignment::MiddleLeft, ink);
        RowText(row, 0.40f, 0.68f, LevelStars::Text(LevelStars::Best(level)), m_font->font, 70.0f,
                engine::TextAlignment::MiddleCenter, isCurrent ? INK : GOLD);
        const std::string placement = StoredKeys::LevelPlacement(level);
        // Without a score manager the best is 0, which leaves the column blank unless the row is
        // the current one.
        const int best = scores ? scores->GetBestScore(&placement) : 0;
        RowText(row, 0.66f, 0.95f,
                isCurrent  ? "PLAY"
                : best > 0 ? "best " + std::to_string(best)
                           : "",
                m_font->font, isCurrent ? 62.0f : 46.0f, engine::TextAlignment::MiddleRight, isCurrent ? INK : DIM);
    }
    // Done after the loop, when the list has its full length to scroll in.
    m_list.Centre(std::min(current, reached));
}

void LevelSelectScreen::RaceLevel(int level) {
    GameManager* game = GameManager::InstanceIfAny();
    if (!game) return;
    // The player's own level is simply their next race; any other is a one-off that moves no
    // progress. Building either replaces this screen with the start screen.
    if (level == VNGameplay::GameProgressManager::Level()) {
        // Outside a one-off the player's own level is already up next, so going back is enough;
        // during a one-off it has to be asked for.
        if (!game->OneOff()) {
            OnBackPressed();
            return;
        }
        game->PlayOwnLevel();
        LockButtons(GetGameObject());
        return;
    }
    GameManager::OneOffRace race;
    race.level = level;
    // If the race is refused, the buttons stay live and another level can be chosen.
    if (game->PlayOneOff(race)) LockButtons(GetGameObject());
}

// ---- the shop of looks -------------------------------------------------------------------

void ShopScreen::Update() {
    ListScreen::Update();
    // Applied once, with -1 for nothing pending. Running after the list has followed the pointer,
    // it overrides any scrolling from the same frame.
    if (m_scrollTo >= 0) {
        m_list.Centre(m_scrollTo);
        m_scrollTo = -1;
    }
}

void ShopScreen::Build() {
    if (!m_viewport || !m_font) return;
    // Build also runs after each choice, so the old rows go first; otherwise the catalogue would
    // be listed twice.
    m_list.Clear();
    if (m_coins) m_coins->text = std::to_string(VNGameplay::SimpleBank::Instance()->Money()) + " coins";
    for (const Look& look : LookShop::Catalogue()) {
        const bool owned = LookShop::Owns(look.id);
        // Compared by address: Worn has to return a pointer to the catalogue's own entry for a row
        // to show as worn.
        const bool worn = LookShop::Worn(look.slot) == &look;
        engine::GameObject& row = m_list.AddRow(worn    ? ROW_CURRENT
                                                : owned ? ROW_OWNED
                                                        : ROW,
                                                [this, id = std::string(look.id)] { Choose(id); });
        // A swatch of the look's colour.
        engine::GameObject& swatch = row.GetWorld().CreateGameObject("Swatch", &row.GetTransform());
        Stretch(swatch, {0.04f, 0.2f}, {0.13f, 0.8f});
        auto& dot = swatch.AddComponent<engine::Image>();
        dot.color = look.colour;
        dot.cornerRadius = 60.0f;
        // Keeps the swatch from catching the tap, which belongs to the row's button beneath.
        dot.raycastTarget = false;
        const engine::Color& ink = worn ? INK : WHITE;
        RowText(row, 0.17f, 0.62f, std::string(look.name), m_font->font, 60.0f, engine::TextAlignment::MiddleLeft, ink);
        std::string action = worn ? "WORN" : owned ? "WEAR" : std::to_string(look.price) + " coins";
        RowText(row, 0.6f, 0.95f, action, m_font->font, 54.0f, engine::TextAlignment::MiddleRight, worn ? INK : GOLD);
    }
}

// A tap takes off a worn look, wears an owned one and tries to buy any other. The id is taken by
// value because Build destroys the row whose action holds the original.
void ShopScreen::Choose(std::string id) {
    const Look* look = LookShop::Find(id);
    if (!look) return;
    std::string message;
    if (LookShop::Worn(look->slot) == look) {
        LookShop::TakeOff(look->slot);
        message = std::string(look->name) + " taken off";
    } else if (LookShop::Owns(id)) {
        LookShop::Wear(id);
        message = "Wearing " + std::string(look->name);
    } else {
        switch (LookShop::Buy(id)) {
            case LookShop::Purchase::Bought:
                // A bought look is put on at once, so the rebuilt row reads WORN.
                LookShop::Wear(id);
                message = "Bought " + std::string(look->name) + "!";
                break;
            case LookShop::Purchase::TooDear:
                message = "Not enough coins yet: win races to earn more";
                break;
            case LookShop::Purchase::NotSaved:
                message = "The purchase could not be saved";
                break;
            // Other results leave the message empty, which clears the previous one.
            default:
                break;
        }
    }
    if (m_message) m_message->text = message;
    const auto looks = LookShop::Catalogue();
    const auto at = std::find_if(looks.begin(), looks.end(), [&](const Look& l) { return l.id == id; });
    // The rebuild returns the list to its top, so the chosen row's index is kept for the next
    // Update to centre on.
    m_scrollTo = static_cast<int>(at - looks.begin());
    Build();
}

void ShopScreen::Reflect(engine::Reflector<ShopScreen>& r) {
    ReflectList(r);
    r.Field("m_coins", &ShopScreen::m_coins).Field("m_message", &ShopScreen::m_message);
}

// ---- a race to send ----------------------------------------------------------------------

namespace {
// Shared by all panels: while unset, Show displays the grouped code; once set, it displays a link
// and hands it to send.
std::optional<RaceCodePanel::Links> g_links;
}

void RaceCodePanel::SendAsLinks(Links links) {
    g_links = std::move(links);
}

void RaceCodePanel::Awake() {
    GetGameObject().SetActive(false);
}

void RaceCodePanel::Show() {
    const RaceRecorder* recorder = RaceRecorder::InstanceIfAny();
    const std::string code = recorder ? recorder->Code() : std::string();
    // With no recorder or no code there is nothing to share, and the panel stays as it was.
    if (code.empty()) return;
    spdlog::info("race code: {} (lanerush sim --code {} replays it)", code, code);
    if (g_links) {
        // The link passed to send is in one piece, unlike the label's text, which has a line break
        // in it.
        const std::string link = g_links->address + ShareCode::Fragment(code);
        // On two lines, the page's address and the race, so that a long address stays readable.
        if (m_code) m_code->text = g_links->address + "\n" + ShareCode::Fragment(code);
        if (m_heading) m_heading->text = "YOUR RACE LINK";
        if (m_hint) m_hint->text = "send it: opening it replays your race";
        if (g_links->send) g_links->send(link);
    } else if (m_code) {
        m_code->text = ShareCode::Grouped(code);
    }
    // Comes last, so the texts are in place before the panel appears.
    GetGameObject().SetActive(true);
}

void RaceCodePanel::Hide() {
    GetGameObject().SetActive(false);
}

void RaceCodePanel::Reflect(engine::Reflector<RaceCodePanel>& r) {
    r.Field("m_code", &RaceCodePanel::m_code)
        .Field("m_heading", &RaceCodePanel::m_heading)
        .Field("m_hint", &RaceCodePanel::m_hint)
        .Operation("Show", &RaceCodePanel::Show)
        .Operation("Hide", &RaceCodePanel::Hide);
}
