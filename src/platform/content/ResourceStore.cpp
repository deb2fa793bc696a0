#include "platform/content/ResourceStore.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/object/World.h"

namespace engine {

ResourceStore::ResourceStore(std::filesystem::path contentDir) : m_contentDir(std::move(contentDir)) {
    std::error_code ec;
    m_canonicalContentDir = std::filesystem::weakly_canonical(std::filesystem::absolute(m_contentDir, ec), ec);
    if (m_canonicalContentDir.filename().empty()) m_canonicalContentDir = m_canonicalContentDir.parent_path();
}

std::filesystem::path ResourceStore::Resolve(const std::string& path, const std::string& extension) const {
    if (path.empty()) throw ResourceError("refused an empty content path");
    if (path.find('\0') != std::string::npos || path.find('\\') != std::string::npos)
        throw ResourceError("refused content path '" + path + "': it contains a forbidden character");
    std::filesystem::path relative(path);
    if (relative.is_absolute() || path[0] == '/')
        throw ResourceError("refused content path '" + path + "': absolute paths are not allowed");
    for (const auto& part : relative)
        if (part == "..") throw ResourceError("refused content path '" + path + "': '..' is not allowed");
    std::filesystem::path file = m_contentDir / (path + extension);
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(std::filesystem::absolute(file, ec), ec);
    auto [rootEnd, fileIt] = std::mismatch(m_canonicalContentDir.begin(), m_canonicalContentDir.end(),
                                           canonical.begin(), canonical.end());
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

Json ResourceStore::ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError(file.string(), "/", "expected a readable file");
    std::stringstream buffer;
    buffer << in.rdbuf();
    try {
        return ContentValue::parse(buffer.str());
    } catch (const ContentValue::ParseError& e) {  // syntax, and numbers out of range (1e400)
        throw ContentError(file.string(), "/", std::string("expected valid JSON (") + e.what() + ")");
    }
}

bool ResourceStore::IsValidSceneName(const std::string& name) {
    if (name.empty() || name.size() > 128) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}

bool ResourceStore::SceneExists(const std::string& name) const {
    return IsValidSceneName(name) && Exists("scenes/" + name);
}

std::shared_ptr<const Template> ResourceStore::LoadScene(const std::string& name) {
    if (!IsValidSceneName(name)) throw ResourceError("'" + name + "' is not a scene name");
    return LoadTree("scenes/" + name, true);
}

std::shared_ptr<const Template> ResourceStore::LoadTemplate(const std::string& path) { return LoadTree(path, false); }

std::shared_ptr<const Template> ResourceStore::LoadTree(const std::string& path, bool scene) {
    if (auto it = m_templates.find(path); it != m_templates.end()) return it->second;
    std::filesystem::path file = Resolve(path);
    std::shared_ptr<Template> tmpl = Template::Parse(ReadJson(file), path, file.string(), scene);
    // Cached before it is checked, so that a template referring to itself resolves.
    m_templates[path] = tmpl;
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
    if (tmpl.IsScene())
        InstantiateScene(scratch, tmpl, 1, this);
    else
        Instantiate(scratch, tmpl, nullptr, nullptr, nullptr, this);
}

void FieldCodec<TemplateRef>::Read(const Json& j, TemplateRef& out, BindContext& ctx) {
    out = {};
    if (j.is_null()) return;
    if (!j.is_string()) ctx.Fail("expected the content path of a template");
    if (!ctx.resources) ctx.Fail("expected no template reference here");
    out.path = j.get<std::string>();
    try {
        out.target = ctx.resources->LoadTemplate(out.path);
    } catch (const ResourceError& e) {
        ctx.Fail(std::string("expected an existing template: ") + e.what());
    }
}

}  // namespace engine
