#pragma once
// ResourceStore: templates, scenes and data assets by their path under content/.
//
// Paths are content-relative and written without extension ("Prefabs/Runner",
// "Tables/ScenarioDifficulty"); scenes are found by name in content/scenes/. A path that is
// absolute, contains "..", or leads through a link out of content/ is refused with a
// ResourceError, so designer data can never make the game read an arbitrary file. Everything
// loaded is parsed and checked once, then shared from a cache.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeindex>

#include "platform/content/Reflection.h"
#include "platform/content/Template.h"

namespace engine {

class ResourceStore {
public:
    explicit ResourceStore(std::filesystem::path contentDir);

    const std::filesystem::path& ContentDir() const { return m_contentDir; }

    // The file of a content-relative path; throws ResourceError for a refused or missing one.
    std::filesystem::path Resolve(const std::string& path, const std::string& extension = ".json") const;
    bool Exists(const std::string& path, const std::string& extension = ".json") const;

    // A template by path; ResourceError if there is none, ContentError if it does not bind.
    std::shared_ptr<const Template> LoadTemplate(const std::string& path);
    // A scene by name; ResourceError if the name is not a scene's.
    std::shared_ptr<const Template> LoadScene(const std::string& name);
    // Whether LoadScene would give that scene: one already read counts as it is kept.
    bool SceneExists(const std::string& name) const;
    static bool IsValidSceneName(const std::string& name);

    template <Reflectable T>
    std::shared_ptr<const T> LoadAsset(const std::string& path) {
        auto& ofType = m_assets[std::type_index(typeid(T))];
        if (auto it = ofType.find(path); it != ofType.end()) return std::static_pointer_cast<const T>(it->second);
        std::filesystem::path file = Resolve(path);
        ContentValue document = ReadJson(file);
        auto asset = std::make_shared<T>();
        BindContext ctx;
        ctx.file = file.string();
        ctx.resources = this;
        FieldCodec<T>::Read(document, *asset, ctx);
        // A record type may check rules that span fields; it reports through ctx.Fail.
        if constexpr (requires(const T& t, BindContext& c) { t.Validate(c); }) asset->Validate(ctx);
        if (!ctx.references.empty()) {
            ctx.jsonPath = ctx.references.front().jsonPath;
            ctx.Fail("expected no object references in a data asset");
        }
        ofType[path] = asset;
        return asset;
    }

    // Limits on any one content file, so that no file can exhaust the stack or the memory of
    // the loader (whose tree walks recurse once per level of nesting).
    static constexpr size_t MAX_NESTING = 64;
    static constexpr uintmax_t MAX_FILE_BYTES = 8u << 20;

    // Parses a JSON file; a syntax error, a key given twice in one object, nesting deeper
    // than MAX_NESTING or a file larger than MAX_FILE_BYTES becomes a ContentError naming the
    // file and, where there is one, the JSON path.
    static ContentValue ReadJson(const std::filesystem::path& file);
    // The same for text already in memory; `file` is the name the errors give.
    static ContentValue ParseJson(const std::string& text, const std::string& file);

private:
    std::shared_ptr<const Template> LoadTree(const std::string& path, bool scene);
    void Validate(const Template& tmpl);

    std::filesystem::path m_contentDir;
    std::filesystem::path m_canonicalContentDir;
    std::map<std::string, std::shared_ptr<const Template>> m_templates;
    // By type, then by path: a level's thousands of material fields find theirs without a key
    // string made for each.
    std::map<std::type_index, std::map<std::string, std::shared_ptr<const void>, std::less<>>> m_assets;
};

// A designer reference to a data asset of type T ("Tables/ScenarioDifficulty").
template <Reflectable T>
struct AssetRef {
    std::string path;
    std::shared_ptr<const T> asset;
    const T* operator->() const { return asset.get(); }
    const T& operator*() const { return *asset; }
    explicit operator bool() const { return asset != nullptr; }
};

template <Reflectable T>
struct FieldCodec<AssetRef<T>> {
    static void Read(const ContentValue& j, AssetRef<T>& out, BindContext& ctx) {
        out = {};
        if (j.is_null()) return;
        if (!j.is_string()) ctx.Fail("expected the content path of a data asset");
        if (!ctx.resources) ctx.Fail("expected no asset reference here");
        out.path = j.get<std::string>();
        try {
            out.asset = ctx.resources->LoadAsset<T>(out.path);
        } catch (const ResourceError& e) {
            ctx.Fail(std::string("expected an existing data asset: ") + e.what());
        }
    }
};

}  // namespace engine
