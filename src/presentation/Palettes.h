#pragma once
// Palettes: designer-made colour sets chosen by level, so consecutive levels cycle through
// them. The palette manager holds the ordered list; RecolourFloor gives every lane of a chunk's
// floor the current level's palette.
#include <memory>
#include <vector>

#include "core/MonoSingleton.h"
#include "platform/content/ResourceStore.h"
#include "platform/render/Material.h"

namespace VNGameplay {

// The base of every palette asset; it has no fields of its own.
struct SimplePaletteScriptable {
    virtual ~SimplePaletteScriptable() = default;
};

struct ProjectPalette : SimplePaletteScriptable {
    // The track floor's material on levels that use this palette.
    engine::AssetRef<engine::Material> floorMaterial;
    // Every other lane's, a shade darker than the floor's so the two lanes read apart in the
    // level's colour; without one every lane takes the floor's.
    engine::AssetRef<engine::Material> altLaneMaterial;
    static void Reflect(engine::Reflector<ProjectPalette>& r) {
        r.Field("floorMaterial", &ProjectPalette::floorMaterial)
            .Field("altLaneMaterial", &ProjectPalette::altLaneMaterial);
    }
    void Validate(engine::BindContext& ctx) const {
        if (!floorMaterial) ctx.Child("floorMaterial", [&] { ctx.Fail("expected the floor's material"); });
    }
};

class SimplePaletteManager : public VNCore::MonoSingleton<SimplePaletteManager> {
public:
    // m_palettes[levelIndex mod count]. std::out_of_range for an empty list or a negative
    // level, which no stored level is.
    virtual const SimplePaletteScriptable& GetPaletteForLevel(int levelIndex) const;
    size_t PaletteCount() const { return m_palettes.size(); }
    void SetPalettes(std::vector<std::shared_ptr<const SimplePaletteScriptable>> palettes) {
        m_palettes = std::move(palettes);
    }

protected:
    void Init() override {}
    std::vector<std::shared_ptr<const SimplePaletteScriptable>> m_palettes;
};

class ProjectPaletteManager : public SimplePaletteManager {
public:
    // The palette manager typed as this class; null when the scene's manager is of another
    // kind or there is none (nothing is created on demand: an empty list could serve nobody).
    static ProjectPaletteManager* Instance();
    // std::logic_error when the selected palette is not a ProjectPalette.
    const ProjectPalette& GetPalette(int index) const;
    const engine::AssetRef<engine::Material>& GetFloorForLevel(int index) const {
        return GetPalette(index).floorMaterial;
    }
    // Lane `lane` counted from the left: the floor's, or the alternate on every odd lane.
    const engine::AssetRef<engine::Material>& GetLaneForLevel(int index, int lane) const;

    static void Reflect(engine::Reflector<ProjectPaletteManager>& r);
    void CheckContent(engine::BindContext& ctx) const;

protected:
    void Init() override;

private:
    std::vector<engine::AssetRef<ProjectPalette>> m_projectPalettes;
};

}  // namespace VNGameplay
