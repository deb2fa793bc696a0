/*
 * Works in two phases: a JSON document is parsed once into NodeData and ComponentData, and game
 * objects are then built from that data as often as needed. Parsing checks structure and looks up
 * component types and fields; field values are read at each build, straight into new components.
 * TreeBuilder creates the whole tree first, collecting references and checks, then resolves the
 * references and runs the checks last. All of this happens between BeginBuild and EndBuild, so no
 * Awake sees a half-bound tree, and a failure destroys what was built.
 */
#include "platform/content/Template.h"

#include <algorithm>

#include "platform/content/ComponentRegistry.h"
#include "platform/content/ResourceStore.h"
#include "platform/object/World.h"

namespace engine {

namespace {

void ParseTransform(const ContentValue& j, NodeData& node, BindContext& ctx) {
    if (!j.is_object()) ctx.Fail("expected an object with position, rotation and scale");
    for (auto it = j.begin(); it != j.end(); ++it) {
        ctx.Child(it.key(), [&] {
            if (it.key() == "position")
                FieldCodec<glm::vec3>::Read(it.value(), node.position, ctx);
            else if (it.key() == "rotation")
                FieldCodec<glm::quat>::Read(it.value(), node.rotation, ctx);
            else if (it.key() == "scale")
                FieldCodec<glm::vec3>::Read(it.value(), node.scale, ctx);
            else
                ctx.Fail("unknown key '" + it.key() + "'; expected position, rotation or scale");
        });
    }
}

void ParseComponent(const ContentValue& j, ComponentData& data, BindContext& ctx) {
    // Kept because fields are bound at each build, long after this context is gone, and errors
    // there still have to name the place in the file.
    data.jsonPath = ctx.jsonPath;
    if (!j.is_object()) ctx.Fail("expected a component object with a \"type\"");
    auto type = j.find("type");
    if (type == j.end() || !type->is_string()) ctx.Fail("expected a \"type\" naming a component type");
    data.type = ComponentRegistry::Global().Find(type->get<std::string>());
    if (!data.type) ctx.Child("type", [&] { ctx.Fail("unknown component type '" + type->get<std::string>() + "'"); });
    if (auto enabled = j.find("enabled"); enabled != j.end())
        ctx.Child("enabled", [&] { FieldCodec<bool>::Read(*enabled, data.enabled, ctx); });
    data.fields = j;
    data.bound = true;
    // Looks up each field once, so that Build can bind without searching by name. An unknown field
    // discards the list and leaves bound false; Build then passes the whole object to ReadFields,
    // so the complaint comes at build time and not during parsing.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (key == "type" || key == "enabled") continue;
        const FieldInfo* field = data.type->FindField(key);
        if (!field) {
            data.boundFields.clear();
            data.bound = false;
            break;
        }
        data.boundFields.push_back({field, key, it.value()});
    }
}

// Recurses once per generation of children. Each generation costs two levels of JSON nesting, an
// array and an object, so the parser's limit of 64 holds a template file to 31 generations below
// its root. Keys that are absent keep the defaults of NodeData.
void ParseNode(const ContentValue& j, NodeData& node, BindContext& ctx) {
    node.jsonPath = ctx.jsonPath;
    if (!j.is_object()) ctx.Fail("expected an object node");
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const ContentValue& value = it.value();
        ctx.Child(key, [&] {
            if (key == "name")
                FieldCodec<std::string>::Read(value, node.name, ctx);
            else if (key == "tag")
                FieldCodec<std::string>::Read(value, node.tag, ctx);
            else if (key == "layer") {
                FieldCodec<int>::Read(value, node.layer, ctx);
                // Raised inside Child, so a layer of 32 is reported at a path ending in "/layer".
                if (node.layer < 0 || node.layer > 31) ctx.Fail("expected a layer number from 0 to 31");
            } else if (key == "active")
                FieldCodec<bool>::Read(value, node.active, ctx);
            else if (key == "transform")
                ParseTransform(value, node, ctx);
            else if (key == "components") {
                if (!value.is_array()) ctx.Fail("expected an array of components");
                // Sized once before filling, so the element handed to each ParseComponent call
                // stays in place; an empty array simply gives no components.
                node.components.resize(value.size());
                for (size_t i = 0; i < value.size(); ++i)
                    ctx.Child(std::to_string(i), [&] { ParseComponent(value[i], node.components[i], ctx); });
            } else if (key == "children") {
                if (!value.is_array()) ctx.Fail("expected an array of child nodes");
                node.children.resize(value.size());
                for (size_t i = 0; i < value.size(); ++i)
                    ctx.Child(std::to_string(i), [&] { ParseNode(value[i], node.children[i], ctx); });
            } else
                ctx.Fail("unknown key '" + key +
                         "'; expected name, tag, layer, active, transform, components or children");
        });
    }
}

// Builds nodes, binds fields and collects the references of one tree.
class TreeBuilder {
public:
    // One context serves the whole tree, so references from all nodes gather in one list. The
    // template must outlive the builder, since m_checks points into its component data.
    TreeBuilder(World& world, const Template& tmpl, ResourceStore* resources) : m_world(world) {
        m_ctx.file = tmpl.File();
        m_ctx.resources = resources;
    }

    GameObject& Build(const NodeData& node, Transform* parent) {
        GameObject& object = m_world.CreateGameObject(node.name, parent);
        // Recorded before anything that can throw, so that Abandon finds this object even if its
        // first component fails to bind.
        m_built.push_back(&object);
        object.SetTag(node.tag);
        object.SetLayer(node.layer);
        object.SetActive(node.active);
        Transform& t = object.GetTransform();
        t.SetLocalPosition(node.position);
        t.SetLocalRotation(node.rotation);
        t.SetLocalScale(node.scale);
        for (const ComponentData& data : node.components) {
            // Bound while still owned here, so a throwing read frees it. Moving the pointer into
            // Attach later does not move the component itself, which keeps the field addresses
            // held by pending references, and the pointer in m_checks, valid.
            std::unique_ptr<Component> component = data.type->create();
            // Child only appends, so the path has to start from this component's own place, such
            // as "/children/0/components/1".
            m_ctx.jsonPath = data.jsonPath;
            if (data.bound) {
                for (const ComponentData::BoundField& f : data.boundFields)
                    m_ctx.Child(f.key, [&] { f.field->read(component.get(), f.value, m_ctx); });
            } else {
                ReadFields(*data.type, component.get(), data.fields, m_ctx, {"type", "enabled"});
            }
            component->SetEnabled(data.enabled);
            if (data.type->check) m_checks.push_back({component.get(), &data});
            object.Attach(std::move(component));
        }
        // Children come after their parent is complete, because each is created under the parent's
        // transform.
        for (const NodeData& child : node.children) Build(child, &t);
        return object;
    }

    // `root` is the tree's root object, or null for a scene whose first path segment names
    // one of `roots`.
    void ResolveReferences(GameObject* root, const std::vector<GameObject*>& roots) {
        // Runs after all objects exist, so a reference may point forward, to a sibling or to an
        // ancestor. Each one brings back the JSON path it was read at, since the context's path
        // has moved on.
        for (PendingReference& ref : m_ctx.references) {
            m_ctx.jsonPath = ref.jsonPath;
            GameObject* target = Lookup(root, roots, ref.path);
            if (!target) m_ctx.Fail("expected a reference to an object of this tree; '#" + ref.path + "' names none");
            std::string problem = ref.assign(*target);
            if (!problem.empty())
                m_ctx.Fail(problem + " ('#" + ref.path + (ref.component.empty() ? "" : ":" + ref.component) + "')");
        }
        m_ctx.references.clear();
        // Checks follow the references so that a rule may look at a field that refers to another
        // object.
        for (const auto& [component, data] : m_checks) {
            m_ctx.jsonPath = data->jsonPath;
            data->type->check(*component, m_ctx);
        }
        m_checks.clear();
    }

    // Destroys what was built: every built object whose parent is not itself built (the
    // roots, including one built under a caller's parent).
    void Abandon() {
        // With a caller's parent P and built objects A under P and B under A, A is destroyed
        // because P is not in the list, and B is skipped because A is.
        for (GameObject* o : m_built) {
            Transform* parent = o->GetTransform().Parent();
            bool builtParent =
                parent && std::find(m_built.begin(), m_built.end(), &parent->GetGameObject()) != m_built.end();
            if (!builtParent) m_world.Destroy(*o);
        }
    }

private:
    // With a root, an empty path is the root itself and others are searched below it. Without one,
    // "Hero/Body" splits into "Hero", matched against the scene's roots, and "Body", searched
    // below the match.
    static GameObject* Lookup(GameObject* root, const std::vector<GameObject*>& roots, const std::string& path) {
        if (root) {
            if (path.empty()) return root;
            Transform* t = root->GetTransform().Find(path);
            return t ? &t->GetGameObject() : nullptr;
        }
        size_t slash = path.find('/');
        std::string first = path.substr(0, slash);
        // Roots may share a name: if the rest of the path is not found under one, the next is
        // tried. A path without a slash takes the first match.
        for (GameObject* r : roots)
            if (r->Name() == first) {
                if (slash == std::string::npos) return r;
                Transform* t = r->GetTransform().Find(path.substr(slash + 1));
                if (t) return &t->GetGameObject();
            }
        return nullptr;
    }

    World& m_world;
    BindContext m_ctx;
    std::vector<GameObject*> m_built;
    std::vector<std::pair<const Component*, const ComponentData*>> m_checks;
};

}  // namespace

std::shared_ptr<Template> Template::Parse(const ContentValue& document, std::string path, std::string file,
                                          bool scene) {
    auto tmpl = std::make_shared<Template>();
    tmpl->m_path = std::move(path);
    tmpl->m_file = std::move(file);
    tmpl->m_scene = scene;
    BindContext ctx;
    ctx.file = tmpl->m_file;
    if (!scene) {
        // A scene file named where a template belongs fails on its "objects" key otherwise,
        // with a list of node keys that says nothing of the mix-up.
        if (document.is_object() && document.find("objects") != document.end() &&
            document.find("name") == document.end())
            ctx.Fail(
                "expected a template (one root object: name, components, children); this file holds a scene's "
                "\"objects\"");
        ParseNode(document, tmpl->m_root, ctx);
        return tmpl;
    }
    if (!document.is_object()) ctx.Fail("expected a scene object with \"objects\"");
    // Done before "objects" is looked for, so a template file put in a scene's place is told about
    // its stray key first.
    for (auto it = document.begin(); it != document.end(); ++it)
        if (it.key() != "objects") ctx.Child(it.key(), [&] { ctx.Fail("unknown key; a scene has only \"objects\""); });
    auto objects = document.find("objects");
    if (objects == document.end() || !objects->is_array()) ctx.Fail("expected \"objects\": an array of root nodes");
    // The root of a scene only carries the children; InstantiateScene builds those and never the
    // root node itself.
    tmpl->m_root.name = "";
    tmpl->m_root.children.resize(objects->size());
    ctx.Child("objects", [&] {
        for (size_t i = 0; i < objects->size(); ++i)
            ctx.Child(std::to_string(i), [&] { ParseNode((*objects)[i], tmpl->m_root.children[i], ctx); });
    });
    return tmpl;
}

GameObject& Instantiate(World& world, const Template& tmpl, Transform* parent, const glm::vec3* position,
                        const glm::quat* rotation, ResourceStore* resources) {
    TreeBuilder builder(world, tmpl, resources);
    world.BeginBuild();
    GameObject* root = nullptr;
    try {
        root = &builder.Build(tmpl.Root(), parent);
        builder.ResolveReferences(root, {});
        // Applied after the build, replacing what the template set; a null pointer keeps the
        // template's own value. Component checks have already run by now and saw the template's
        // placement.
        if (position) root->GetTransform().SetPosition(*position);
        if (rotation) root->GetTransform().SetRotation(*rotation);
    } catch (...) {
        // Abandon comes before EndBuild because Awake hooks run from there, and they must not meet
        // a tree that failed to bind. It works from the builder's list, as root is still null when
        // Build throws.
        builder.Abandon();
        world.EndBuild();
        throw;
    }
    // Outside the try: an exception from an Awake is the hook's own, not a build failure.
    world.EndBuild();
    return *root;
}

std::vector<GameObject*> InstantiateScene(World& world, const Template& scene, int sceneId, ResourceStore* resources,
                                          const std::function<void(const std::vector<GameObject*>&)>& beforeAwake) {
    // One builder for all roots, so an object under one root may refer to an object under another.
    TreeBuilder builder(world, scene, resources);
    std::vector<GameObject*> roots;
    world.BeginBuild();
    try {
        for (const NodeData& node : scene.Root().children) {
            GameObject& root = builder.Build(node, nullptr);
            world.AssignScene(root, sceneId);
            roots.push_back(&root);
        }
        // Waits until the last root is built; the null root selects lookup by root name.
        builder.ResolveReferences(nullptr, roots);
        // Called with references resolved but no Awake run yet. If it throws, the whole scene is
        // abandoned like any failed build.
        if (beforeAwake) beforeAwake(roots);
    } catch (...) {
        builder.Abandon();
        world.EndBuild();
        throw;
    }
    world.EndBuild();
    return roots;
}

}  // namespace engine
