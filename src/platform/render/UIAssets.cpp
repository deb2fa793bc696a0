/*
 * Turns asset names into loaded fonts and sprite pixels, keeping each result in a map for as long
 * as the UIAssets lives. A request first looks in the map; on a miss it makes the entry, resolves
 * the path through the resource store and loads the file. When that fails the entry stays null, so
 * later requests return null at once without another try. Callers get plain pointers; the maps own
 * the objects.
 */
#include "platform/render/UIAssets.h"

#include <spdlog/spdlog.h>
#include <stb_image.h>

#include "platform/content/ContentError.h"
#include "platform/content/ResourceStore.h"

namespace engine {

void UIAssets::Report(const std::string& message) {
    if (!m_reported.insert(message).second) return;
    spdlog::error("{}", message);
    m_problems.push_back(message);
}

Font* UIAssets::FontFor(const FontAsset& asset) {
    // Size and fallbacks are part of the identity: a.ttf at 48 with fallback b.ttf gives
    // "a.ttf|48|b.ttf". Colours and outline are not, so assets differing only there share one
    // font.
    std::string key = asset.file + "|" + std::to_string(asset.pixelSize);
    for (const std::string& f : asset.fallbacks) key += "|" + f;
    if (auto it = m_fonts.find(key); it != m_fonts.end()) return it->second.get();
    std::unique_ptr<Font>& slot = m_fonts[key];
    std::vector<std::filesystem::path> files;
    std::vector<std::string> problems;
    for (size_t i = 0; i <= asset.fallbacks.size(); ++i) {
        const std::string& path = i == 0 ? asset.file : asset.fallbacks[i - 1];
        try {
            files.push_back(m_resources.Resolve(path, ""));
        } catch (const ResourceError& e) {
            if (i == 0) {
                Report(std::string("font '") + path + "' left out: " + e.what());
                return nullptr;
            }
            problems.push_back(std::string("fallback font '") + path + "' left out: " + e.what());
        }
    }
    try {
        slot = std::make_unique<Font>(files, asset.pixelSize, &problems);
    } catch (const FontError& e) {
        Report(std::string("font '") + asset.file + "' left out: " + e.what());
    }
    for (const std::string& p : problems) Report(p);
    return slot.get();
}

const SpriteImage* UIAssets::Sprite(const std::string& name) {
    if (auto it = m_sprites.find(name); it != m_sprites.end()) return it->second.get();
    std::unique_ptr<SpriteImage>& slot = m_sprites[name];
    std::string path = "Sprites/" + name;
    std::filesystem::path file;
    try {
        file = m_resources.Resolve(path, ".png");
    } catch (const ResourceError& e) {
        Report("sprite '" + path + ".png' drawn as a magenta box: " + e.what());
        return nullptr;
    }
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load(file.string().c_str(), &width, &height, &channels, 4);
    if (!pixels) {
        Report("sprite '" + file.string() + "' drawn as a magenta box: " + stbi_failure_reason());
        return nullptr;
    }
    auto image = std::make_unique<SpriteImage>();
    image->width = width;
    image->height = height;
    // The 4 passed to stbi_load forces RGBA whatever the file holds, hence four bytes a pixel: 64
    // by 64 gives 16384.
    image->rgba.assign(pixels, pixels + size_t(width) * height * 4);
    stbi_image_free(pixels);
    slot = std::move(image);
    return slot.get();
}

}  // namespace engine
