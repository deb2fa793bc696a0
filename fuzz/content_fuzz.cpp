// Feeds arbitrary bytes to the content loader as a template, a scene and the difficulty table:
// every input must end in a ContentError or ResourceError naming the problem, or load.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/GameTypes.h"
#include "platform/content/ContentError.h"
#include "platform/content/ResourceStore.h"
#include "platform/content/Template.h"
#include "platform/object/World.h"
#include "track/ScenarioDifficulty.h"

namespace {

engine::ResourceStore& Resources() {
    // References in the input ("Prefabs/Obstacle", "Tables/...") resolve against the shipped content.
    static engine::ResourceStore* store = [] {
        RegisterGameTypes();
        return new engine::ResourceStore(LANERUSH_FUZZ_CONTENT_DIR);
    }();
    return *store;
}

void Build(const engine::ContentValue& document, bool scene) {
    auto tmpl = engine::Template::Parse(document, scene ? "scenes/Fuzz" : "Prefabs/Fuzz", "fuzz.json", scene);
    // The loader's own check: built into a world of its own, no hook ever runs.
    engine::World scratch;
    scratch.BeginBuild();
    if (scene)
        engine::InstantiateScene(scratch, *tmpl, 1, &Resources());
    else
        engine::Instantiate(scratch, *tmpl, nullptr, nullptr, nullptr, &Resources());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::ResourceStore& resources = Resources();
    engine::ContentValue document;
    try {
        document = engine::ResourceStore::ParseJson(text, "fuzz.json");
    } catch (const engine::ContentError&) {
        return 0;
    }
    for (bool scene : {false, true}) {
        try {
            Build(document, scene);
        } catch (const engine::ContentError&) {
        } catch (const engine::ResourceError&) {
        }
    }
    try {
        ScenarioDifficulty table;
        engine::BindContext ctx;
        ctx.file = "fuzz.json";
        ctx.resources = &resources;
        engine::FieldCodec<ScenarioDifficulty>::Read(document, table, ctx);
        table.Validate(ctx);
    } catch (const engine::ContentError&) {
    } catch (const engine::ResourceError&) {
    }
    return 0;
}
