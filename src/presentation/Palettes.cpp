/*
 * Picks the palette and lane material for a level. Init hands the reflected project palettes to
 * the base manager, whose lookup cycles through them by level number; GetPalette then narrows the
 * result to the project's own type. A lookup that finds no usable palette throws, so callers never
 * get a null.
 */
#include "presentation/Palettes.h"

#include <stdexcept>

namespace VNGameplay {

const SimplePaletteScriptable& SimplePaletteManager::GetPaletteForLevel(int levelIndex) const {
    if (m_palettes.empty()) throw std::out_of_range("the palette manager has no palettes");
    if (levelIndex < 0) throw std::out_of_range("palette for a negative level " + std::to_string(levelIndex));
    // Levels past the end start over: with 3 palettes, level 7 gets index 1. The sign is checked
    // first because a negative level would become a huge index in the cast.
    const auto& palette = m_palettes[static_cast<size_t>(levelIndex) % m_palettes.size()];
    if (!palette) throw std::out_of_range("palette " + std::to_string(levelIndex % m_palettes.size()) + " is missing");
    return *palette;
}

ProjectPaletteManager* ProjectPaletteManager::Instance() {
    // Null when there is no manager or when it is of another type.
    return dynamic_cast<ProjectPaletteManager*>(SimplePaletteManager::InstanceIfAny());
}

const ProjectPalette& ProjectPaletteManager::GetPalette(int index) const {
    // The pointer form of the cast gives null on a mismatch, so the error can name the level.
    const auto* palette = dynamic_cast<const ProjectPalette*>(&GetPaletteForLevel(index));
    if (!palette) throw std::logic_error("palette for level " + std::to_string(index) + " is not a ProjectPalette");
    return *palette;
}

const engine::AssetRef<engine::Material>& ProjectPaletteManager::GetLaneForLevel(int index, int lane) const {
    const ProjectPalette& palette = GetPalette(index);
    // Odd lanes take the alternate material if the palette has one; the others take the floor's.
    return lane % 2 == 1 && palette.altLaneMaterial ? palette.altLaneMaterial : palette.floorMaterial;
}

void ProjectPaletteManager::Reflect(engine::Reflector<ProjectPaletteManager>& r) {
    r.Field("m_palettes", &ProjectPaletteManager::m_projectPalettes);
}

void ProjectPaletteManager::CheckContent(engine::BindContext& ctx) const {
    if (m_projectPalettes.empty()) ctx.Child("m_palettes", [&] { ctx.Fail("expected at least one palette"); });
}

void ProjectPaletteManager::Init() {
    std::vector<std::shared_ptr<const SimplePaletteScriptable>> palettes;
    // An entry without an asset is passed on as null, not skipped, so the later palettes keep
    // their places in the cycle.
    for (const auto& palette : m_projectPalettes) palettes.push_back(palette.asset);
    SetPalettes(std::move(palettes));
}

}  // namespace VNGameplay
