#pragma once
// Templates and scenes as parsed object trees, and building them into the World.
//
// File format (one node):
//   { "name": "Runner", "tag": "Player", "layer": 10, "active": true,
//     "transform": { "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1] },
//     "components": [ { "type": "Runner", "enabled": true, "m_speed": 8 } ],
//     "children": [ ...nodes... ] }
// A template file is one node; a scene file is { "objects": [ ...root nodes... ] }.
// Every key is checked; a file that loads has been built once into a scratch world, so
// every field, type and reference in it is known to bind.
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/content/Reflection.h"

namespace engine {

class World;
class Transform;

struct ComponentData {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    ContentValue fields;
    std::string jsonPath;
    // The keys of `fields` matched to the type's fields once, when the file is parsed, so
    // that each instantiation only reads values. Empty with `bound` false when a key names
    // no field: building then reads `fields` key by key and fails where it always did.
    struct BoundField {
        const FieldInfo* field;
        std::string key;
        ContentValue value;
    };
    std::vector<BoundField> boundFields;
    bool bound = false;
};

struct NodeData {
    std::string name = "GameObject";
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    std::vector<ComponentData> components;
    std::vector<NodeData> children;
    std::string jsonPath;
};

class Template {
public:
    // `path` is the content-relative name ("Prefabs/Runner", "scenes/START"); `file` the file
    // the errors name.
    static std::shared_ptr<Template> Parse(const ContentValue& document, std::string path, std::string file,
                                           bool scene);

    const std::string& Path() const { return m_path; }
    const std::string& File() const { return m_file; }
    bool IsScene() const { return m_scene; }
    // For a template, the root node; for a scene, a nameless node whose children are its roots.
    const NodeData& Root() const { return m_root; }

private:
    std::string m_path;
    std::string m_file;
    bool m_scene = false;
    NodeData m_root;
};

// A designer reference to another template ("Prefabs/Obstacle"), loaded with the content
// that names it.
struct TemplateRef {
    std::string path;
    std::shared_ptr<const Template> target;
    explicit operator bool() const { return target != nullptr; }
};

template <>
struct FieldCodec<TemplateRef> {
    static void Read(const ContentValue& j, TemplateRef& out, BindContext& ctx);
};

class ResourceStore;

// Builds a template under `parent` (or as a new root of the active scene). With `position`
// and `rotation`, the root takes those world values; otherwise the template's own local ones.
GameObject& Instantiate(World& world, const Template& tmpl, Transform* parent, const glm::vec3* position,
                        const glm::quat* rotation, ResourceStore* resources);
// Builds every root of a scene template into scene `sceneId`, in file order. `beforeAwake`, if
// given, sees the roots with every field bound, before any of them wakes.
std::vector<GameObject*> InstantiateScene(World& world, const Template& scene, int sceneId, ResourceStore* resources,
                                          const std::function<void(const std::vector<GameObject*>&)>& beforeAwake = {});

}  // namespace engine
