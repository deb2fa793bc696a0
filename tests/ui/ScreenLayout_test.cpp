/*
 * Boots the game, brings up the start, gameplay, game-over and level-complete screens in turn, and
 * measures each at several window sizes to see that its text and controls fit. CheckScreen gathers
 * the current screen's object tree, checks the sprites once, then resizes the canvas and works out
 * every rectangle again for each window. Sprites and fonts come from asset objects the fixture
 * builds over the test content directory, and any problem they recorded fails the test in
 * TearDown. A screen that replaces another is given one frame before it is measured.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/content/ResourceStore.h"
#include "platform/render/UIAssets.h"
#include "platform/render/text/TextLayout.h"
#include "platform/render/text/Utf8.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "support/RaceFixture.h"
#include "ui/GameScreenManager.h"
#include "ui/ScreenManager.h"

namespace {

using ID = GameScreenManager::ScreenID;

struct Window {
    int width, height;
    bool portrait;
};

// Phones of several shapes, a tablet, and desktop windows either way up.
const std::vector<Window> WINDOWS = {{540, 960, true},  {1080, 1920, true}, {720, 1600, true},  {1242, 2688, true},
                                     {768, 1024, true}, {1280, 720, false}, {1920, 1080, false}};

class ScreenLayoutTest : public testsupport::RaceFixture {
protected:
    // Walks the tree depth first, parent before children, without looking at the active flag, so
    // labels that are still hidden are measured too.
    void Collect(engine::GameObject& object, std::vector<engine::GameObject*>& out) {
        out.push_back(&object);
        for (engine::Transform* child : object.GetTransform().Children()) Collect(child->GetGameObject(), out);
    }

    // Every label of the screen — shown or waiting to be shown — fits its rectangle, and every
    // label and button lies on the screen, at every window shape; every sprite it names loads.
    void CheckScreen(const char* what) {
        SCOPED_TRACE(what);
        UI::Screen* screen = UI::ScreenManager::Instance()->GetCurrentScreen();
        // A failed ASSERT returns from CheckScreen only; the calling test carries on with its next
        // screen.
        ASSERT_NE(screen, nullptr);
        engine::Canvas* canvas = UI::ScreenManager::Instance()->GetCanvas();
        ASSERT_NE(canvas, nullptr);
        std::vector<engine::GameObject*> objects;
        Collect(screen->GetGameObject(), objects);
        // Counts label and window pairs, not labels: one label seen in seven windows adds 7.
        int labels = 0;
        for (engine::GameObject* object : objects) {
            const engine::Image* image = object->GetComponent<engine::Image>();
            if (image && !image->sprite.empty()) {
                EXPECT_NE(m_assets->Sprite(image->sprite), nullptr) << "a sprite the screen names: " << image->sprite;
            }
        }
        for (const Window& window : WINDOWS) {
            SCOPED_TRACE(std::to_string(window.width) + "x" + std::to_string(window.height));
            // The size has to be set before any rectangle is read, because both the screen bounds
            // and the object rectangles are taken afresh for this window.
            canvas->SetScreenSize(float(window.width), float(window.height));
            engine::UIRect screenRect = canvas->Rect();
            for (engine::GameObject* object : objects) {
                SCOPED_TRACE(object->Name());
                engine::UIRect rect = engine::LayoutRect(*object);
                // Only labels and buttons must stay on the screen; other objects, such as images,
                // may overhang. The half-unit slack absorbs rounding.
                bool placed = object->GetComponent<engine::Text>() || object->GetComponent<engine::Button>();
                if (placed) {
                    EXPECT_GE(rect.min.x, screenRect.min.x - 0.5f);
                    EXPECT_GE(rect.min.y, screenRect.min.y - 0.5f);
                    EXPECT_LE(rect.max.x, screenRect.max.x + 0.5f);
                    EXPECT_LE(rect.max.y, screenRect.max.y + 0.5f);
                }
                const engine::Text* text = object->GetComponent<engine::Text>();
                // An empty label has had its bounds checked above, but there is no text to fit.
                if (!text || text->text.empty()) continue;
                ++labels;
                ASSERT_TRUE(text->font) << "every label names its font";
                engine::Font* font = m_assets->FontFor(*text->font);
                ASSERT_NE(font, nullptr);
                engine::TextStyle style;
                style.fontSize = text->fontSize;
                style.alignment = text->alignment;
                // An outline with zero alpha is not visible, so its width must not take room from
                // the text.
                style.outline = text->font->outline.a > 0 ? text->font->outlineWidth : 0.0f;
                engine::TextLayout layout = engine::LayoutText(*font, engine::DecodeUtf8(text->text), style, rect);
                EXPECT_TRUE(layout.fits) << text->text;
                EXPECT_GE(layout.ink.min.x, rect.min.x - 0.01f) << text->text;
                EXPECT_GE(layout.ink.min.y, rect.min.y - 0.01f) << text->text;
                EXPECT_LE(layout.ink.max.x, rect.max.x + 0.01f) << text->text;
                EXPECT_LE(layout.ink.max.y, rect.max.y + 0.01f) << text->text;
                // On a phone the designed size holds up: text shrinks only a little, if at all.
                if (window.portrait) {
                    // A label designed at size 40 may shrink to 24 in a portrait window but no
                    // further. Landscape windows only have to fit.
                    EXPECT_GE(layout.fontSize, 0.6f * text->fontSize) << text->text;
                }
            }
        }
        // Without this a screen with no text would pass without a single fit having been checked.
        EXPECT_GT(labels, 0);
    }

    void SetUp() override {
        RaceFixture::SetUp();
        // The store comes first because the assets are built on a reference to it.
        m_store = std::make_unique<engine::ResourceStore>(LANERUSH_TEST_CONTENT_DIR);
        m_assets = std::make_unique<engine::UIAssets>(*m_store);
    }
    void TearDown() override {
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(m_assets->Problems().empty()) << m_assets->Problems().front();
        m_assets.reset();
        RaceFixture::TearDown();
    }

    std::unique_ptr<engine::ResourceStore> m_store;
    std::unique_ptr<engine::UIAssets> m_assets;
};

TEST_F(ScreenLayoutTest, EveryLabelFitsItsRectangleOnEveryWindowShape) {
    BootLevel(0);
    CheckScreen("start");
    GameScreenManager::ReplaceScreen(ID::GAMEPLAY_SCREEN, false);
    Frames(1);
    CheckScreen("gameplay, with its countdown and tutorial prompts");
    GameScreenManager::ReplaceScreen(ID::GAME_OVER, false);
    Frames(1);
    CheckScreen("game over");
    GameScreenManager::ReplaceScreen(ID::LEVEL_COMPLETE, false);
    Frames(1);
    CheckScreen("level complete");
}

}  // namespace
