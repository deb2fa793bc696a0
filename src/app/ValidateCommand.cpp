/*
 * Checks a content folder by loading it the way the game does and gathering what is wrong into one
 * list. Checker first loads scenes and prefabs into a cache keyed by content path. It then tests
 * the chunk catalogue, the game scene and the screens against that cache, and finally walks the
 * loaded trees for unusable sizes. A failed load becomes an entry in the list instead of ending
 * the run, so later checks still get their turn. The free functions return that list, throw it, or
 * print it with an exit code. Component types must be registered before loading starts, which the
 * overloads taking a folder do themselves.
 */
#include "app/ValidateCommand.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <set>

#include "app/Boot.h"
#include "app/MediaCheck.h"
#include "core/MonoSingleton.h"
#include "platform/content/ContentError.h"
#include "platform/content/ResourceStore.h"
#include "platform/content/Template.h"
#include "track/Chunks.h"
#include "ui/GameScreenManager.h"
#include "ui/Screen.h"

namespace lanerush {

namespace {

namespace fs = std::filesystem;
using engine::ComponentData;
using engine::NodeData;
using engine::Template;

const char* GAME_SCENE = "Game";
// More files than this is not a game's content folder but a mistake (a home folder given).
constexpr size_t MAX_FILES = 20000;
// A scale this close to zero flattens an object, its colliders and its children to nothing.
constexpr float MIN_SCALE = 1e-6f;
// A spline through fewer points has no curve to follow.
constexpr size_t MIN_SPLINE_POINTS = 2;

// A registered type's probe instance, to ask what it derives from; constructors of components
// have no side effects.
template <class Base>
bool TypeIs(const ComponentData& data) {
    // Data with no type or no factory cannot be probed and counts as not derived from Base.
    if (!data.type || !data.type->create) return false;
    std::unique_ptr<engine::Component> probe = data.type->create();
    return dynamic_cast<const Base*>(probe.get()) != nullptr;
}

// Every node of a tree with its JSON path, without recursion (a tree may be deep).
template <class F>
void ForEachNode(const NodeData& root, F&& visit) {
    // The stack holds pointers into the tree, so a visitor must not add or remove nodes while the
    // walk runs.
    std::vector<const NodeData*> stack{&root};
    while (!stack.empty()) {
        const NodeData* node = stack.back();
        stack.pop_back();
        visit(*node);
        // Children are pushed last to first so that the first is popped next. The walk is
        // therefore parent first, then children in file order, which decides what counts as the
        // "first" match elsewhere.
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) stack.push_back(&*it);
    }
}

// Matches the exact registered name, so a derived type is not found under its base's name; TypeIs
// serves that case. The result points into the node and lives only as long as its template.
const ComponentData* FindComponent(const NodeData& node, const std::string& type) {
    for (const ComponentData& c : node.components)
        if (c.type && c.type->name == type) return &c;
    return nullptr;
}

// Returns the first match in walk order, the root itself included, or null. The visitor cannot
// stop the walk, so later nodes are still visited but no longer searched.
const ComponentData* FindInTree(const NodeData& root, const std::string& type) {
    const ComponentData* found = nullptr;
    ForEachNode(root, [&](const NodeData& node) {
        if (!found) found = FindComponent(node, type);
    });
    return found;
}

// Good for a single Run, which hands its problem list away at the end.
class Checker {
public:
    explicit Checker(engine::ResourceStore& resources) : m_resources(resources) {}

    std::vector<ContentProblem> Run() {
        // Goes first to fill m_loaded; the later steps mostly find their scenes and templates
        // there already.
        LoadEveryFile();
        CheckChunkCatalogue();
        CheckGameScene();
        CheckScreens();
        // Comes last so that templates first loaded by the chunk, game scene and screen checks are
        // covered too. CheckComponents never calls Load, so the map does not grow during this
        // loop.
        for (const auto& [path, tmpl] : m_loaded) CheckComponents(*tmpl);
        // The stable sort groups problems by file while keeping the order in which they were found
        // within each file.
        std::stable_sort(m_problems.begin(), m_problems.end(),
                         [](const ContentProblem& a, const ContentProblem& b) { return a.file < b.file; });
        // std::unique compares neighbours only, so it has to follow the sort.
        m_problems.erase(
            std::unique(m_problems.begin(), m_problems.end(),
                        [](const ContentProblem& a, const ContentProblem& b) { return a.Text() == b.Text(); }),
            m_problems.end());
        // A member is not moved implicitly on return; without std::move the whole list would be
        // copied.
        return std::move(m_problems);
    }

private:
    // Builds the name without touching the disk, so it also serves for files that do not exist.
    std::string FileOf(const std::string& contentPath) const {
        return (m_resources.ContentDir() / (contentPath + ".json")).string();
    }

    void Add(std::string file, std::string jsonPath, std::string message) {
        // An empty JSON path means the whole document and is stored as "/".
        m_problems.push_back({std::move(file), jsonPath.empty() ? "/" : std::move(jsonPath), std::move(message)});
    }

    // Loads one template or scene, noting a failure as a problem of `file`; null on failure.
    std::shared_ptr<const Template> Load(const std::string& contentPath, bool scene) {
        // Both outcomes are remembered: a good load is shared, and a failed one returns null
        // without a second attempt or a second report. The key is the path alone, so the first
        // call for a path decides whether it is read as a scene or a template.
        if (auto it = m_loaded.find(contentPath); it != m_loaded.end()) return it->second;
        if (m_failed.count(contentPath)) return nullptr;
        try {
            // LoadScene takes the bare scene name, so the folder prefix is cut off: "scenes/Game"
            // becomes "Game". Callers passing `scene` as true must give a path with that prefix.
            auto tmpl = scene ? m_resources.LoadScene(contentPath.substr(std::string("scenes/").size()))
                              : m_resources.LoadTemplate(contentPath);
            m_loaded[contentPath] = tmpl;
            return tmpl;
        } catch (const engine::ContentError& e) {
            // A ContentError knows its own file and place; any other exception is charged to the
            // requested file as a whole.
            Add(e.File(), e.JsonPath(), e.Expected());
        } catch (const std::exception& e) {
            Add(FileOf(contentPath), "/", e.what());
        }
        m_failed.insert(contentPath);
        return nullptr;
    }

    void LoadEveryFile() {
        const fs::path& root = m_resources.ContentDir();
        std::error_code ec;
        // With no folder there is nothing to walk, so one problem is noted and the walk is
        // skipped. Run still carries on with the other checks.
        if (!fs::is_directory(root, ec)) {
            Add(root.string(), "/", "a content folder; there is none here");
            return;
        }
        std::vector<std::string> paths;
        // The error_code forms keep an unreadable entry from throwing out of the check.
        for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
            // Tested before the push, so exactly MAX_FILES files are accepted and one more is
            // reported. The files gathered up to then are still loaded.
            if (paths.size() == MAX_FILES) {
                Add(root.string(), "/", "at most " + std::to_string(MAX_FILES) + " content files");
                break;
            }
            fs::path relative = fs::relative(it->path(), root, ec);
            // Turns a file into its content path: "Prefabs/A/B.json" becomes "Prefabs/A/B".
            // generic_string gives forward slashes on every platform, which the prefix tests below
            // depend on.
            paths.push_back(relative.replace_extension().generic_string());
        }
        // Directory order is unspecified; sorting makes the load order, and so the order of the
        // reports, repeatable.
        std::sort(paths.begin(), paths.end());
        for (const std::string& path : paths) {
            // rfind with position 0 can match only at the start, which makes this a prefix test.
            if (path.rfind("scenes/", 0) == 0) {
                Load(path, true);
            } else if (path.rfind("Prefabs/", 0) == 0) {
                Load(path, false);
            } else {
                // Data assets are bound with their type where a scene or template names them;
                // here each file is at least read under the loader's limits.
                try {
                    // The parsed value is dropped; only whether reading throws matters here.
                    engine::ResourceStore::ReadJson(m_resources.Resolve(path));
                } catch (const engine::ContentError& e) {
                    Add(e.File(), e.JsonPath(), e.Expected());
                } catch (const std::exception& e) {
                    Add(FileOf(path), "/", e.what());
                }
            }
        }
    }

    // Checks the union of the catalogue's full list, the level overrides and the simple levels, so
    // a chunk named only by a level is tested as well.
    void CheckChunkCatalogue() {
        std::vector<std::string> names = Chunks::AllChunkNames();
        auto add = [&](const std::string& name) {
            // Empty names are passed over, and a name already listed is not added again, which
            // would repeat its checks.
            if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        };
        for (const auto& level : Chunks::LevelOverride())
            for (const std::string& name : level) add(name);
        for (const std::string& name : Chunks::SimpleLevels()) add(name);
        for (const std::string& name : names) {
            const std::string path = "scenes/" + name;
            if (!m_resources.SceneExists(name)) {
                Add(FileOf(path), "/",
                    "the chunk scene '" + name + "' that the chunk catalogue names; there is no such file");
                continue;
            }
            auto scene = Load(path, true);
            // Load has already noted the failure, so nothing is added here.
            if (!scene) continue;
            // Only direct children of the scene's root node qualify as the chunk root; a Chunk
            // deeper in the tree does not count.
            const NodeData* chunkRoot = nullptr;
            for (const NodeData& root : scene->Root().children)
                if (FindComponent(root, "Chunk")) {
                    // Each extra Chunk root is reported, and the first one found stays the root
                    // that the checks below examine.
                    if (chunkRoot) {
                        Add(scene->File(), root.jsonPath, "one root object with a Chunk; this is a second one");
                        continue;
                    }
                    chunkRoot = &root;
                }
            if (!chunkRoot) {
                Add(scene->File(), "/objects", "a root object carrying a Chunk and a ChunkSpline (a chunk scene)");
                continue;
            }
            // The ChunkSpline must sit on the same object as the Chunk, while the TrackSpline may
            // be anywhere in that object's tree.
            if (!FindComponent(*chunkRoot, "ChunkSpline"))
                Add(scene->File(), chunkRoot->jsonPath + "/components", "a ChunkSpline beside the chunk's Chunk");
            if (!FindInTree(*chunkRoot, "TrackSpline"))
                Add(scene->File(), chunkRoot->jsonPath,
                    "a TrackSpline under the chunk root, for its ChunkSpline to join");
        }
    }

    // Each manager once per scene; a second copy would be destroyed on creation, leaving
    // whatever the designer set on it unused.
    void CheckManagersOnce(const Template& scene) {
        std::map<std::string, const ComponentData*> seen;
        ForEachNode(scene.Root(), [&](const NodeData& node) {
            for (const ComponentData& c : node.components) {
                // Managers are recognised by deriving from ManagerMark, so a new manager type is
                // covered without being listed here.
                if (!c.type || !TypeIs<VNCore::ManagerMark>(c)) continue;
                // emplace fails when the type name is already present, so the first copy passes
                // and each later one is reported at its own path.
                if (!seen.emplace(c.type->name, &c).second)
                    Add(scene.File(), c.jsonPath, "each manager once in a scene; this is a second " + c.type->name);
            }
        });
    }

    // Checks that a field of a scene component names a template whose root object carries the
    // component `needs`. It works on the raw JSON value, where a template reference is a string
    // holding its content path.
    void CheckTemplateField(const Template& scene, const ComponentData& owner, const char* field, const char* needs) {
        const std::string path = owner.jsonPath + "/" + field;
        auto value = owner.fields.find(field);
        if (value == owner.fields.end() || !value->is_string()) {
            Add(scene.File(), path, std::string("a template carrying a ") + needs);
            return;
        }
        // A template that fails to load is noted by Load. One that loads without the component is
        // reported against the template's own file, with the scene named in the message.
        auto tmpl = Load(value->get<std::string>(), false);
        if (tmpl && !FindComponent(tmpl->Root(), needs))
            Add(tmpl->File(), "/components",
                std::string("a root object carrying a component ") + needs + " (" + scene.File() +
                    " builds races from it)");
    }

    void CheckGameScene() {
        const std::string path = std::string("scenes/") + GAME_SCENE;
        if (!m_resources.SceneExists(GAME_SCENE)) {
            Add(FileOf(path), "/", "the game scene, which every command starts from; there is no such file");
            return;
        }
        auto scene = Load(path, true);
        if (!scene) return;
        // The managers may sit at any depth of the scene. Each is checked separately, so a missing
        // GameManager does not hide problems in the ScenarioManager.
        const ComponentData* game = FindInTree(scene->Root(), "GameManager");
        const ComponentData* scenario = FindInTree(scene->Root(), "ScenarioManager");
        if (!game) Add(scene->File(), "/objects", "an object carrying the GameManager");
        if (!scenario) Add(scene->File(), "/objects", "an object carrying the ScenarioManager");
        if (game) {
            auto canvas = game->fields.find("m_canvas");
            // A canvas that is absent and one that is explicitly null are reported alike.
            if (canvas == game->fields.end() || canvas->is_null())
                Add(scene->File(), game->jsonPath + "/m_canvas", "the canvas the race screens are shown on");
            CheckTemplateField(*scene, *game, "m_bolvo", "Runner");
            CheckTemplateField(*scene, *game, "m_obstsacle", "Obstacle");
            CheckTemplateField(*scene, *game, "m_cameraController", "CameraController");
        }
        if (scenario) {
            auto table = scenario->fields.find("m_difficultyOverride");
            if (table == scenario->fields.end() || table->is_null())
                Add(scene->File(), scenario->jsonPath + "/m_difficultyOverride",
                    "the difficulty table (runner speeds and obstacle gaps of every level)");
            auto buffer = scenario->fields.find("m_loopedLevelbuffer");
            const int simple = static_cast<int>(Chunks::SimpleLevels().size());
            if (buffer != scenario->fields.end() && buffer->is_number_integer()) {
                // Read as 64 bits so that a huge number is not cut down into the valid range. With
                // 12 simple levels, -1 and 1 to 12 pass, while 0 and 13 are reported.
                const int64_t b = buffer->get<int64_t>();
                if (b != -1 && (b < 1 || b > simple))
                    Add(scene->File(), scenario->jsonPath + "/m_loopedLevelbuffer",
                        "-1, or a loop of 1 to " + std::to_string(simple) + " simple levels");
            }
        }
        // Covers each scene loaded so far, chunk scenes included, not just the game scene.
        for (const auto& [loadedPath, tmpl] : m_loaded)
            if (tmpl->IsScene()) CheckManagersOnce(*tmpl);
    }

    void CheckScreens() {
        for (const std::string& path : GameScreenManager::ScreenNames) {
            // "NONE" is an entry in the list that stands for no template.
            if (path == "NONE") continue;
            if (!m_resources.Exists(path)) {
                Add(FileOf(path), "/", "the screen template '" + path + "'; there is no such file");
                continue;
            }
            auto tmpl = Load(path, false);
            if (!tmpl) continue;
            // Asks by derivation, not by name, since each screen may have its own class derived
            // from UI::Screen. Only the root object's components count.
            bool screen = std::any_of(tmpl->Root().components.begin(), tmpl->Root().components.end(),
                                      [](const ComponentData& c) { return TypeIs<UI::Screen>(c); });
            if (!screen) Add(tmpl->File(), "/components", "a Screen component on the root object of a screen template");
        }
    }

    // Every point [x, y, z] the same as the first; points of another shape are the binder's to refuse.
    static bool AllInOnePlace(const engine::ContentValue& points) {
        // Reads the first three numbers of a point. On false, `out` may be partly written and must
        // not be used.
        auto place = [](const engine::ContentValue& p, glm::dvec3& out) {
            if (!p.is_array() || p.size() < 3) return false;
            for (int axis = 0; axis < 3; ++axis) {
                if (!p[axis].is_number()) return false;
                out[axis] = p[axis].get<double>();
            }
            return true;
        };
        glm::dvec3 first{0.0}, other{0.0};
        // No points, or a malformed first one, gives false, so this check raises no problem for
        // them.
        if (points.empty() || !place(points[0], first)) return false;
        // One point farther than 1e-6 from the first settles it: (0,0,0), (0,0,0), (0,0,5) gives
        // false at the third point.
        for (size_t i = 1; i < points.size(); ++i)
            if (!place(points[i], other) || glm::distance(first, other) > 1e-6) return false;
        return true;
    }

    // Anything that is not a number counts as not positive.
    static bool Positive(const engine::ContentValue& v) { return v.is_number() && v.get<double>() > 0.0; }

    // Sizes the physics and the splines need to be what they claim.
    void CheckComponents(const Template& tmpl) {
        ForEachNode(tmpl.Root(), [&](const NodeData& node) {
            // The root node of a scene is exempt from the scale test, while the root of a template
            // is a real object and is tested.
            if (&node != &tmpl.Root() || !tmpl.IsScene()) {
                // The size is taken without its sign, so a mirrored scale of -1 passes. Writing
                // the test as a negated >= makes NaN fail as well. The break limits it to one
                // problem per node.
                for (int axis = 0; axis < 3; ++axis)
                    if (!(std::abs(node.scale[axis]) >= MIN_SCALE)) {
                        Add(tmpl.File(), node.jsonPath + "/transform/scale", "a scale that is not zero on any axis");
                        break;
                    }
            }
            for (const ComponentData& c : node.components) {
                if (!c.type) continue;
                const std::string& type = c.type->name;
                const engine::ContentValue& f = c.fields;
                auto field = [&](const char* name) { return f.find(name); };
                if (type == "Experience") {
                    CheckExperienceTable(tmpl, c);
                } else if (type == "TrackSpline") {
                    // An absent list is not reported. One point gives the count problem; two or
                    // more equal points give the no-length problem instead.
                    auto points = field("points");
                    if (points != f.end() && points->is_array() && points->size() < MIN_SPLINE_POINTS)
                        Add(tmpl.File(), c.jsonPath + "/points", "at least 2 points for a spline");
                    else if (points != f.end() && points->is_array() && AllInOnePlace(*points))
                        Add(tmpl.File(), c.jsonPath + "/points",
                            "points that are not all in one place (a spline of no length has no road to build)");
                } else if (type == "BoxCollider") {
                    auto size = field("size");
                    // Stays true when size is absent or not an array, so only a given list can
                    // fail: [1, 0, 2] is reported because of its 0.
                    bool positive = true;
                    if (size != f.end() && size->is_array())
                        for (const engine::ContentValue& v : *size) positive = positive && Positive(v);
                    if (!positive) Add(tmpl.File(), c.jsonPath + "/size", "a box size above 0 on every axis");
                } else if (type == "SphereCollider" || type == "CapsuleCollider") {
                    auto radius = field("radius");
                    if (radius != f.end() && !Positive(*radius))
                        Add(tmpl.File(), c.jsonPath + "/radius", "a radius above 0");
                    // Unlike the radius, a height of exactly 0 is accepted.
                    auto height = field("height");
                    if (height != f.end() && !(height->is_number() && height->get<double>() >= 0.0))
                        Add(tmpl.File(), c.jsonPath + "/height", "a height of 0 or more");
                }
            }
        });
    }

    // In accumulative mode (the default) the table's targets are running totals and must rise;
    // per level, each is a level's own target and any order serves.
    void CheckExperienceTable(const Template& tmpl, const ComponentData& c) {
        auto mode = c.fields.find("m_accumulativeXP");
        // Only an explicit false turns the check off; a missing or non-boolean value is treated as
        // accumulative.
        if (mode != c.fields.end() && mode->is_boolean() && !mode->get<bool>()) return;
        auto table = c.fields.find("m_xpData");
        if (table == c.fields.end() || !table->is_string()) return;
        const std::string path = table->get<std::string>();
        engine::ContentValue data;
        try {
            // Reads the table's raw JSON afresh, because the component's field holds just its
            // path.
            data = engine::ResourceStore::ReadJson(m_resources.Resolve(path));
        } catch (const std::exception&) {
            return;  // named by the table's own load
        }
        auto levels = data.find("levelData");
        if (levels == data.end() || !levels->is_array()) return;
        double previous = -1.0;
        for (size_t i = 0; i < levels->size(); ++i) {
            const engine::ContentValue& level = (*levels)[i];
            auto target = level.is_object() ? level.find("nextLevelXP") : level.end();
            // A level without a numeric target ends the check silently, as there is no total to
            // compare.
            if (!level.is_object() || target == level.end() || !target->is_number()) return;
            const double value = target->get<double>();
            // Equal totals fail too: with 100, 250, 250 the third is reported at
            // /levelData/2/nextLevelXP. Only the first such level is named.
            if (i > 0 && value <= previous) {
                Add(FileOf(path), "/levelData/" + std::to_string(i) + "/nextLevelXP",
                    "a total above the previous level's " + std::to_string(static_cast<int64_t>(previous)) + " (" +
                        tmpl.File() + " counts experience accumulatively)");
                return;
            }
            previous = value;
        }
    }

    // Not owned; the store must outlive the checker.
    engine::ResourceStore& m_resources;
    std::vector<ContentProblem> m_problems;
    // Holds the templates by shared pointer, which keeps the node and component pointers used by
    // the checks valid.
    std::map<std::string, std::shared_ptr<const Template>> m_loaded;
    std::set<std::string> m_failed;
};

}  // namespace

// The base class is initialised before m_problems, so the first problem's text is read before the
// vector is moved from.
ContentInvalid::ContentInvalid(std::vector<ContentProblem> problems)
    : std::runtime_error(problems.empty() ? std::string("broken content") : problems.front().Text()),
      m_problems(std::move(problems)) {}

std::vector<ContentProblem> ValidateContent(engine::ResourceStore& resources) {
    return Checker(resources).Run();
}

std::vector<ContentProblem> ValidateContent(const std::filesystem::path& contentDir) {
    // Registration comes before the store is used, because loading binds components to their
    // registered types.
    RegisterAllTypes();
    engine::ResourceStore resources(contentDir);
    return ValidateContent(resources);
}

void ValidateContentOrThrow(engine::ResourceStore& resources) {
    std::vector<ContentProblem> problems = ValidateContent(resources);
    // The exception takes the whole list, so a catcher can show more than the first problem.
    if (!problems.empty()) throw ContentInvalid(std::move(problems));
}

void ValidateContentOrThrow(const std::filesystem::path& contentDir) {
    RegisterAllTypes();
    engine::ResourceStore resources(contentDir);
    ValidateContentOrThrow(resources);
}

CLI::App* AddValidateCommand(CLI::App& app, CommonOptions&) {
    // --content and --data-dir come with the other commands' common options, added by the caller.
    return app.add_subcommand("validate",
                              "Check every scene, template and table of the content, and open every picture, font and "
                              "sound; exit 1 on any problem");
}

int RunValidate(const CommonOptions& common, std::ostream& out) {
    // An empty option means that no folder was given.
    const std::filesystem::path dir = common.contentDir.empty() ? DefaultContentDir() : common.contentDir;
    std::vector<ContentProblem> problems = ValidateContent(dir);
    // Media problems follow the content problems as a separate group; the two lists are not sorted
    // together.
    for (ContentProblem& p : CheckMedia(dir)) problems.push_back(std::move(p));
    for (const ContentProblem& p : problems) out << p.Text() << '\n';
    if (!problems.empty()) {
        out << problems.size() << (problems.size() == 1 ? " problem" : " problems") << " in " << dir.string() << '\n';
        return 1;
    }
    out << "content in " << dir.string() << " is complete\n";
    return 0;
}

}  // namespace lanerush
