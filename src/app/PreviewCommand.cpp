/*
 * Renders one still of a built level from a camera straight above it. RunPreview checks the output
 * path and opens an offscreen surface before the costly level build, measures the road's vertices
 * to choose the camera height, adds marker discs and draws a single frame. The surface stays open
 * throughout because the PNG is written from it at the end. Failures here print a message and
 * return 1; exceptions from BuildLevel pass to the caller.
 */
#include "app/PreviewCommand.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <iostream>

#include "app/PlayCommand.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/spline/VolumeMeshBuilder.h"
#include "platform/ui/Canvas.h"
#include "race/GameManager.h"
#include "racers/Obstacle.h"
#include "racers/Runner.h"

namespace lanerush {

namespace {

// The preview camera is added without setting a field of view, so a different value here would
// make the computed height frame the wrong area.
constexpr float PREVIEW_FIELD_OF_VIEW = 60.0f;  // the Camera's default
constexpr float MARGIN = 1.08f;
// Seen from far above a runner is a dot; a marker disc in its colour keeps it readable.
constexpr float MARKER_SHARE = 0.022f;

// Depth-first search that tests the object itself before its children; the first match wins.
engine::GameObject* FindNamed(engine::GameObject& object, const std::string& name) {
    if (object.Name() == name) return &object;
    for (engine::Transform* child : object.GetTransform().Children())
        if (engine::GameObject* found = FindNamed(child->GetGameObject(), name)) return found;
    return nullptr;
}

// The material that colours an object: a runner's shirt (its spine), else its first mesh.
engine::AssetRef<engine::Material> MaterialOf(engine::GameObject& object) {
    if (engine::GameObject* spine = FindNamed(object, "Spine"))
        if (auto* mesh = spine->GetComponent<engine::MeshRenderer>()) return mesh->GetMaterial(0);
    // Also reached when a spine exists but carries no mesh. An object without any mesh yields an
    // empty reference.
    if (auto* mesh = object.GetComponentInChildren<engine::MeshRenderer>()) return mesh->GetMaterial(0);
    return {};
}

void Marker(engine::World& world, glm::vec3 at, float size, const engine::AssetRef<engine::Material>& material) {
    engine::GameObject& marker = world.CreateGameObject("PreviewMarker");
    marker.GetTransform().SetPosition(at + glm::vec3(0, 0.3f, 0));
    marker.GetTransform().SetLocalScale({size, 0.1f, size});
    auto& mesh = marker.AddComponent<engine::MeshRenderer>();
    mesh.SetMesh("cylinder");
    mesh.SetMaterial(material);
}

}  // namespace

CLI::App* AddPreviewCommand(CLI::App& app, PreviewOptions& o) {
    CLI::App* preview = app.add_subcommand("preview", "Draw a level's whole track from above into a PNG");
    preview->add_option("LEVEL", o.track.level, "Level index, from 0")->required()->check(CLI::Range(0, 1000000));
    preview->add_option("--out", o.out, "The PNG to write")->required();
    AddSizeOption(*preview, o.size, "Picture size in pixels, WIDTHxHEIGHT (default 540x960)");
    return preview;
}

int RunPreview(const CommonOptions& common, const PreviewOptions& options) {
    if (!CanWriteFile(options.out)) {
        std::cerr << "lanerush: cannot write the preview '" << options.out << "'\n";
        return 1;
    }
    std::string error;
    bool noDisplay = false;
    auto surface = OpenOffscreen(options.size, error, noDisplay);
    if (!surface) {
        std::cerr << "lanerush: " << (noDisplay ? "no display to draw on (" + error + ")" : error) << '\n';
        return 1;
    }
    engine::Camera::SetScreenSize(options.size);
    BuiltLevel level = BuildLevel(common, options.track);
    engine::Engine& game = *level.engine;
    engine::World& world = game.GetWorld();

    // The road's extent in the world.
    glm::vec3 lo(1e9f), hi(-1e9f);
    // The bounds start inverted so that the first vertex replaces both. Vertices are local to
    // their road and need its matrix before they can be compared.
    for (engine::VolumeMeshBuilder* road : world.FindComponents<engine::VolumeMeshBuilder>()) {
        const glm::mat4 model = road->GetTransform().LocalToWorldMatrix();
        for (const glm::vec3& p : road->Mesh().positions) {
            glm::vec3 w = glm::vec3(model * glm::vec4(p, 1.0f));
            lo = glm::min(lo, w);
            hi = glm::max(hi, w);
        }
    }
    // With no vertices the bounds are still inverted; they collapse to the origin, and the minimum
    // extent of 1 keeps the height and marker size above zero.
    if (lo.x > hi.x) lo = hi = glm::vec3(0.0f);
    const glm::vec3 centre = (lo + hi) * 0.5f;
    const glm::vec2 extent{std::max(hi.x - lo.x, 1.0f), std::max(hi.z - lo.z, 1.0f)};
    const float aspect = static_cast<float>(options.size.x) / static_cast<float>(options.size.y);
    const float tanHalf = std::tan(glm::radians(PREVIEW_FIELD_OF_VIEW * 0.5f));
    // Half the z extent must fit the vertical half-angle and half the x extent the horizontal one;
    // the larger height wins. A track 20 wide and 200 long at 540x960 needs 100 / 0.577 = 173.2
    // for z and 10 / (0.577 * 0.5625) = 30.8 for x, giving 1.08 * 173.2 + 2, about 189.
    const float height = MARGIN * std::max(extent.y * 0.5f / tanHalf, extent.x * 0.5f / (tanHalf * aspect)) + 2.0f;

    // Markers under every runner and obstacle, in their own colours.
    const float marker = std::max(extent.x, extent.y) * MARKER_SHARE;
    if (GameManager* manager = GameManager::InstanceIfAny()) {
        // On a track 200 long the base size is 4.4, so the player's disc gets 5.72, an opponent's
        // 4.4 and an obstacle's 3.52.
        if (manager->PlayerRunner)
            Marker(world, manager->PlayerRunner->GetTransform().Position(), marker * 1.3f,
                   MaterialOf(manager->PlayerRunner->GetGameObject()));
        for (const auto& opponent : manager->AIRacers())
            if (opponent)
                Marker(world, opponent->GetTransform().Position(), marker, MaterialOf(opponent->GetGameObject()));
    }
    for (Obstacle* obstacle : world.FindComponents<Obstacle>())
        if (engine::GameObject* body = obstacle->Body())
            Marker(world, body->GetTransform().Position(), marker * 0.8f, MaterialOf(*body));

    // A map, not a screen: the canvases stay out of it.
    for (engine::Canvas* canvas : world.FindComponents<engine::Canvas>()) canvas->GetGameObject().SetActive(false);

    // Looking straight down, the track's far end at the top of the picture.
    for (engine::Camera* camera : world.FindComponents<engine::Camera>()) camera->SetEnabled(false);
    // Created after the loop that disables cameras, which would otherwise switch this one off too.
    engine::GameObject& eye = world.CreateGameObject("PreviewCamera");
    eye.GetTransform().SetPosition(centre + glm::vec3(0, height, 0));
    // This turn carries +z to -y and +y to +z, which is why the z extent is fitted to the
    // picture's height.
    eye.GetTransform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));
    eye.AddComponent<engine::Camera>();

    // Declared after `level`, so it is destroyed first, while the resources it was given still
    // exist.
    engine::Renderer renderer(game.GetResources());
    if (!renderer.Initialise()) {
        std::cerr << "lanerush: " << renderer.Error() << '\n';
        return 1;
    }
    renderer.SetFog(false);
    renderer.Draw(world, options.size);
    if (!WriteOffscreenPng(*surface, options.out)) {
        std::cerr << "lanerush: cannot write the preview '" << options.out << "'\n";
        return 1;
    }
    return 0;
}

}  // namespace lanerush
