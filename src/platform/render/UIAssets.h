#pragma once
// UIAssets: the fonts and sprites the UI draws with, loaded from content/ on first use and
// kept. A file that cannot be used is reported once, naming it, and remembered as missing, so
// a broken asset costs one message and never a failed frame.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/text/Font.h"

namespace engine {

class ResourceStore;

struct SpriteImage {
    std::string name;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // row 0 at the top
};

class UIAssets {
public:
    explicit UIAssets(ResourceStore& resources) : m_resources(resources) {}

    // The font of an asset (its file, fallbacks and raster size); null if its main file
    // cannot be used.
    Font* FontFor(const FontAsset& asset);
    // Decoded sprites together may hold this many pixels; one past it is left out, so a folder
    // of huge pictures costs a message each rather than the device's memory.
    static constexpr int64_t SPRITE_PIXEL_BUDGET = int64_t(64) << 20;

    // The sprite "Sprites/<name>.png"; null if it is missing, not a readable PNG, over the
    // picture limits or over what is left of the budget.
    const SpriteImage* Sprite(const std::string& name);

    // Every message given so far, in order (one per file).
    const std::vector<std::string>& Problems() const { return m_problems; }

private:
    void Report(const std::string& message);

    ResourceStore& m_resources;
    std::map<std::string, std::unique_ptr<Font>> m_fonts;  // null entries: known bad
    std::map<std::string, std::unique_ptr<SpriteImage>> m_sprites;
    std::set<std::string> m_reported;
    int64_t m_spritePixels = 0;
    std::vector<std::string> m_problems;
};

}  // namespace engine
