/*
 * Looks up fonts and sprites by key and loads each on its first request. Both lookups create the
 * map entry before loading, so a failure leaves a null entry that later calls return without
 * touching the disk again. Failures go through Report, which logs and stores each distinct message
 * once. Decoded sprites also draw on one shared pixel budget.
 */
#include "platform/render/UIAssets.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "platform/content/ContentError.h"
#include "platform/content/ResourceStore.h"
#include "platform/media/PngFile.h"

namespace engine {

void UIAssets::Report(const std::string& message) {
    if (!m_reported.insert(message).second) return;
    spdlog::error("{}", message);
    m_problems.push_back(message);
}

Font* UIAssets::FontFor(const FontAsset& asset) {
    std::string key = asset.file + "|" + std::to_string(asset.pixelSize);
    for (const std::string& f : asset.fallbacks) key += "|" + f;
    if (auto it = m_fonts.find(key); it != m_fonts.end()) return it->second.get();
    // A std::map reference survives later insertions, so the slot can be filled at the end; until
    // then it is null, which marks the font as bad.
    std::unique_ptr<Font>& slot = m_fonts[key];
    std::vector<std::filesystem::path> files;
    std::vector<std::string> problems;
    for (size_t i = 0; i <= asset.fallbacks.size(); ++i) {
        const std::string& path = i == 0 ? asset.file : asset.fallbacks[i - 1];
        try {
            files.push_back(m_resources.Resolve(path, ""));
        } catch (const ResourceError& e) {
            problems.push_back(std::string(i == 0 ? "font '" : "fallback font '") + path + "' left out: " + e.what());
        }
    }
    // With no file resolved there is nothing to build from; if only the main file is absent, the
    // fallbacks still make a font.
    if (files.empty()) {
        for (const std::string& p : problems) Report(p);
        return nullptr;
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
    ImageLimits limits;
    // With 60,000,000 pixels already held, 7,108,864 of the 67,108,864 remain for this picture,
    // unless the default limit is lower.
    limits.maxPixels = std::min(limits.maxPixels, SPRITE_PIXEL_BUDGET - m_spritePixels);
    DecodedImage decoded;
    std::string problem;
    if (!DecodePngFile(file.string(), limits, decoded, problem)) {
        if (limits.maxPixels < ImageLimits{}.maxPixels) problem += " (what is left of the sprites' memory budget)";
        Report(file.string() + ": " + problem + "; the sprite is drawn as a magenta box");
        return nullptr;
    }
    // Widened before multiplying, so the product cannot overflow an int.
    m_spritePixels += int64_t(decoded.width) * decoded.height;
    auto image = std::make_unique<SpriteImage>();
    image->name = file.string();
    image->width = decoded.width;
    image->height = decoded.height;
    image->rgba = std::move(decoded.rgba);
    slot = std::move(image);
    return slot.get();
}

}  // namespace engine
