/*
 * Turns content paths into parsed, test-built trees shared from a cache, and refuses paths that
 * lead out of the content directory. A load looks in m_templates, resolves the path to a file,
 * parses the JSON with its limits enforced along the way, and has Template::Parse make node data
 * of it. The result is cached and then built once in a scratch world. That build binds template
 * references, whose codec calls back into the store, so one load also loads what the tree refers
 * to. A tree that fails its test build leaves the cache before the error travels on.
 */
#include "platform/content/ResourceStore.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "platform/content/ContentJsonInternal.h"
#include "platform/object/World.h"

namespace engine {

ResourceStore::ResourceStore(std::filesystem::path contentDir) : m_contentDir(std::move(contentDir)) {
    std::error_code ec;
    m_canonicalContentDir = std::filesystem::weakly_canonical(std::filesystem::absolute(m_contentDir, ec), ec);
    // A directory written as "content/" can end in an empty path element. Resolve compares element
    // by element, so that empty one would face "Prefabs" in "/game/content/Prefabs/Runner.json"
    // and every file would be refused.
    if (m_canonicalContentDir.filename().empty()) m_canonicalContentDir = m_canonicalContentDir.parent_path();
}

std::filesystem::path ResourceStore::Resolve(const std::string& path, const std::string& extension) const {
    if (path.empty()) throw ResourceError("refused an empty content path");
    if (path.find('\0') != std::string::npos || path.find('\\') != std::string::npos)
        throw ResourceError("refused content path '" + path + "': it contains a forbidden character");
    std::filesystem::path relative(path);
    if (relative.is_absolute() || path[0] == '/')
        throw ResourceError("refused content path '" + path + "': absolute paths are not allowed");
    // Compared per path element, so "a/../b" is refused while a name such as "a..b" passes.
    for (const auto& part : relative)
        if (part == "..") throw ResourceError("refused content path '" + path + "': '..' is not allowed");
    std::filesystem::path file = m_contentDir / (path + extension);
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(std::filesystem::absolute(file, ec), ec);
    // The canonical form has links followed, which the textual tests above cannot do. Matching
    // whole elements instead of a string prefix keeps "/game/content2/x.json" from counting as
    // inside "/game/content": the mismatch comes at "content", before the root's elements are used
    // up.
    auto [rootEnd, fileIt] =
        std::mismatch(m_canonicalContentDir.begin(), m_canonicalContentDir.end(), canonical.begin(), canonical.end());
    if (rootEnd != m_canonicalContentDir.end())
        throw ResourceError("refused content path '" + path + "': it leads out of " + m_contentDir.string());
    if (!std::filesystem::is_regular_file(canonical, ec))
        throw ResourceError("no content file '" + file.string() + "' for path '" + path + "'");
    return file;
}

bool ResourceStore::Exists(const std::string& path, const std::string& extension) const {
    try {
        Resolve(path, extension);
        return true;
    } catch (const ResourceError&) {
        return false;
    }
}

namespace {

// The walk of the parser, kept to name where in the file a limit was hit. JSON pointer
// escapes ("~0", "~1") keep a key with a slash readable as one step.
class ParseTrail {
public:
    explicit ParseTrail(const std::string& file) : m_file(file) {}

    bool Event(nlohmann::json::parse_event_t event, const nlohmann::json& parsed) {
        using E = nlohmann::json::parse_event_t;
        switch (event) {
            case E::object_start:
            case E::array_start:
                // Tested before the push, so 64 open containers are accepted and a 65th is
                // refused. Path() then ends at the container that went too deep.
                if (m_frames.size() >= ResourceStore::MAX_NESTING)
                    throw ContentError(m_file, Path(),
                                       "nesting at most " + std::to_string(ResourceStore::MAX_NESTING) +
                                           " levels deep; the file nests deeper");
                m_frames.push_back({event == E::object_start, {}, {}, 0});
                break;
            case E::key: {
                Frame& top = m_frames.back();
                // Stored before the duplicate test so that Path() names the repeated key. The test
                // is needed because the JSON library would accept the duplicate without an error.
                top.key = parsed.get<std::string>();
                if (!top.keys.insert(top.key).second)
                    throw ContentError(m_file, Path(),
                                       "each key once in an object; \"" + top.key + "\" is given twice");
                break;
            }
            case E::object_end:
            case E::array_end:
                // Popped first, so that ElementDone counts the closed container as one finished
                // element of the array around it.
                m_frames.pop_back();
                ElementDone();
                break;
            case E::value:
                ElementDone();
                break;
        }
        return true;
    }

private:
    struct Frame {
        bool object;
        std::set<std::string> keys;
        std::string key;
        size_t index;
    };
    void ElementDone() {
        if (!m_frames.empty() && !m_frames.back().object) ++m_frames.back().index;
    }
    // Joins one step per open container. A second "name" in the second child of a root object
    // gives "/children/1/name": key "children", then index 1 because one element is finished, then
    // key "name".
    std::string Path() const {
        std::string path;
        for (const Frame& f : m_frames) {
            if (!f.object) {
                path += "/" + std::to_string(f.index);
                continue;
            }
            if (f.keys.empty()) continue;
            path += "/";
            for (char c : f.key)
                path += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
        }
        return path;
    }

    const std::string& m_file;
    std::vector<Frame> m_frames;
};

}  // namespace

ContentValue ResourceStore::ReadJson(const std::filesystem::path& file) {
    std::error_code ec;
    // A failed size query is left for the open below to report. Testing the size before reading
    // keeps a file known to be too large out of memory; 8388608 bytes pass, one more does not.
    const auto size = std::filesystem::file_size(file, ec);
    if (!ec && size > MAX_FILE_BYTES)
        throw ContentError(
            file.string(), "/",
            "a file of at most " + std::to_string(MAX_FILE_BYTES) + " bytes; it has " + std::to_string(size));
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError(file.string(), "/", "expected a readable file");
    std::stringstream buffer;
    buffer << in.rdbuf();
    return ParseJson(buffer.str(), file.string());
}

ContentValue ResourceStore::ParseJson(const std::string& text, const std::string& file) {
    // Repeated here for text that did not come through ReadJson, and for a file whose size query
    // failed there.
    if (text.size() > MAX_FILE_BYTES)
        throw ContentError(file, "/", "a file of at most " + std::to_string(MAX_FILE_BYTES) + " bytes");
    ParseTrail trail(file);
    // Just the library's own exceptions are translated below. A ContentError thrown by the trail
    // passes through the parser with its precise JSON path intact.
    try {
        nlohmann::json parsed = nlohmann::json::parse(
            text,
            [&](int, nlohmann::json::parse_event_t event, nlohmann::json& node) { return trail.Event(event, node); });
        return ToContent(std::make_shared<const nlohmann::json>(std::move(parsed)));
    } catch (const nlohmann::json::exception& e) {  // syntax, and numbers out of range (1e400)
        throw ContentError(file, "/", std::string("expected valid JSON (") + e.what() + ")");
    }
}

// With no slash or dot allowed, a name cannot leave "scenes/" or pick another extension:
// "Level-01" passes, "a/b" does not. The cast matters because isalnum is undefined for negative
// char values.
bool ResourceStore::IsValidSceneName(const std::string& name) {
    if (name.empty() || name.size() > 128) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}

bool ResourceStore::SceneExists(const std::string& name) const {
    if (!IsValidSceneName(name)) return false;
    const std::string path = "scenes/" + name;
    // A scene once read is served from memory, as LoadScene serves it; asking the file system
    // again (a walk of system calls along the path) for every chunk of every level bought
    // nothing.
    return m_templates.count(path) > 0 || Exists(path);
}

std::shared_ptr<const Template> ResourceStore::LoadScene(const std::string& name) {
    if (!IsValidSceneName(name)) throw ResourceError("'" + name + "' is not a scene name");
    return LoadTree("scenes/" + name, true);
}

std::shared_ptr<const Template> ResourceStore::LoadTemplate(const std::string& path) {
    return LoadTree(path, false);
}

std::shared_ptr<const Template> ResourceStore::LoadTree(const std::string& path, bool scene) {
    if (auto it = m_templates.find(path); it != m_templates.end()) return it->second;
    std::filesystem::path file = Resolve(path);
    std::shared_ptr<Template> tmpl = Template::Parse(ReadJson(file), path, file.string(), scene);
    // Cached before it is checked, so that a template referring to itself resolves.
    m_templates[path] = tmpl;
    // A tree that does not bind must not stay cached, or the next request would be handed it as if
    // it had passed. Erased, it is read again and reports its error again.
    try {
        Validate(*tmpl);
    } catch (...) {
        m_templates.erase(path);
        throw;
    }
    return tmpl;
}

void ResourceStore::Validate(const Template& tmpl) {
    // Building into a world of its own binds every field and reference without running a
    // single hook; the scratch world is thrown away with all it holds.
    World scratch;
    scratch.BeginBuild();  // never ended: no Awake runs in the scratch world
    // A scene's root node is a mere holder for its top-level objects, so it needs the scene
    // builder. Passing this store lets template and asset references in the tree load during the
    // test.
    if (tmpl.IsScene())
        InstantiateScene(scratch, tmpl, 1, this);
    else
        Instantiate(scratch, tmpl, nullptr, nullptr, nullptr, this);
}

void FieldCodec<TemplateRef>::Read(const ContentValue& j, TemplateRef& out, BindContext& ctx) {
    // Cleared first, so a null in the data means no template even where the class default had one.
    out = {};
    if (j.is_null()) return;
    if (!j.is_string()) ctx.Fail("expected the content path of a template");
    if (!ctx.resources) ctx.Fail("expected no template reference here");
    out.path = j.get<std::string>();
    try {
        // May re-enter LoadTree while the referring template is still being validated. A
        // ResourceError is turned into a Fail so that the message names the field holding the bad
        // path.
        out.target = ctx.resources->LoadTemplate(out.path);
    } catch (const ResourceError& e) {
        ctx.Fail(std::string("expected an existing template: ") + e.what());
    }
}

}  // namespace engine
