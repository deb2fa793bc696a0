/*
 * Checks how ResourceStore maps content paths to JSON files, what it caches, and which paths it
 * refuses. Each test opens a store on a scratch tree that holds real files both inside content/
 * and outside it, joined by symbolic links. A refusal therefore shows that the path was rejected,
 * since in several cases the file it leads to does exist.
 */
#include "platform/content/ResourceStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/object/EngineTestSupport.h"

namespace {

namespace fs = std::filesystem;
using engine::ResourceError;
using engine::ResourceStore;

// The default of 0 differs from the 7 in Numbers.json, so a load that never filled the field would
// be noticed.
struct Reflected {
    int value = 0;
    static void Reflect(engine::Reflector<Reflected>& r) { r.Field("value", &Reflected::value); }
};

class ResourceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir.Write("content/Prefabs/Runner.json", R"({ "name": "Runner" })");
        m_dir.Write("content/Tables/Numbers.json", R"({ "value": 7 })");
        m_dir.Write("content/scenes/START.json", R"({ "objects": [ { "name": "Camera" } ] })");
        m_dir.Write("outside/Secret.json", R"({ "name": "Secret" })");
        m_dir.Write("outside/scenes/Escape.json", R"({ "objects": [] })");
        // Links come after the writes because the folders that hold them must exist by then.
        // Linked, LinkedFile and scenes/more lead out of content/, while Alias leads to a file
        // within it.
        fs::create_directory_symlink(m_dir.Path() / "outside", Content() / "Linked");
        fs::create_symlink(m_dir.Path() / "outside" / "Secret.json", Content() / "LinkedFile.json");
        fs::create_symlink(Content() / "Prefabs" / "Runner.json", Content() / "Alias.json");
        fs::create_directory_symlink(m_dir.Path() / "outside" / "scenes", Content() / "scenes" / "more");
    }
    fs::path Content() const { return m_dir.Path() / "content"; }

    enginetest::ScratchDir m_dir;
};

TEST_F(ResourceStoreTest, LoadsTemplatesByContentPathAndCachesThem) {
    ResourceStore store(Content());
    auto runner = store.LoadTemplate("Prefabs/Runner");
    ASSERT_NE(runner, nullptr);
    EXPECT_EQ(runner->Root().name, "Runner");
    EXPECT_EQ(runner->Path(), "Prefabs/Runner");
    EXPECT_FALSE(runner->IsScene());
    // Compared by address: a second parse with equal content would fail here.
    EXPECT_EQ(store.LoadTemplate("Prefabs/Runner").get(), runner.get());
    EXPECT_EQ(store.LoadTemplate("Prefabs/Runner").get(), runner.get());

    auto scene = store.LoadScene("START");
    EXPECT_TRUE(scene->IsScene());
    ASSERT_EQ(scene->Root().children.size(), 1u);
    EXPECT_EQ(scene->Root().children[0].name, "Camera");
    EXPECT_EQ(store.LoadScene("START").get(), scene.get());

    auto numbers = store.LoadAsset<Reflected>("Tables/Numbers");
    EXPECT_EQ(numbers->value, 7);
    EXPECT_EQ(store.LoadAsset<Reflected>("Tables/Numbers").get(), numbers.get());

    // A link that stays inside content/ is fine.
    EXPECT_EQ(store.LoadTemplate("Alias")->Root().name, "Runner");
    EXPECT_EQ(store.Resolve("Prefabs/Runner"), Content() / "Prefabs/Runner.json");
}

TEST_F(ResourceStoreTest, RefusesPathsThatLeaveContentOrNameNothing) {
    ResourceStore store(Content());
    // Both "../outside/Secret" and "Linked/Secret" lead to an existing file once ".json" is added,
    // so they cannot be refused just for being absent. The last entry passes its length, 14
    // characters plus the NUL and "x", because a plain C string would end at the NUL and become
    // the valid "Prefabs/Runner".
    std::vector<std::string> refused = {
        "../outside/Secret",
        "Prefabs/../../outside/Secret",
        "Prefabs/../Prefabs/Runner",  // ".." is refused even when it would land inside
        "/etc/passwd",
        (Content() / "Prefabs/Runner").string(),  // absolute, even inside content/
        "Linked/Secret",
        "LinkedFile",
        "Prefabs/Missing",
        "Prefabs",
        "",
        "Prefabs\\Runner",
        std::string("Prefabs/Runner\0x", 16),
    };
    for (const std::string& path : refused) {
        SCOPED_TRACE("path '" + path + "'");
        EXPECT_THROW(store.LoadTemplate(path), ResourceError);
        EXPECT_THROW(store.Resolve(path), ResourceError);
        // Exists answers false for the same paths that make the loading calls throw, so callers
        // can probe without a try block.
        EXPECT_FALSE(store.Exists(path));
        EXPECT_THROW(store.LoadAsset<Reflected>(path), ResourceError);
    }
    EXPECT_TRUE(store.Exists("Prefabs/Runner"));
}

TEST_F(ResourceStoreTest, SceneNamesAreCheckedBeforeAnyFileIsRead) {
    ResourceStore store(Content());
    EXPECT_TRUE(store.SceneExists("START"));
    // "more/Escape" names a real scene file, but one reached through the link out of content/.
    // "START.json" fails because a scene is named without its extension.
    for (std::string name : {"Missing", "../START", "scenes/START", "more/Escape", "", "START.json", "a b"}) {
        SCOPED_TRACE("scene '" + name + "'");
        EXPECT_FALSE(store.SceneExists(name));
        EXPECT_THROW(store.LoadScene(name), ResourceError);
    }
    // A scene once read is kept: it stays loadable, the same, whatever happens to its file.
    std::shared_ptr<const engine::Template> start = store.LoadScene("START");
    std::filesystem::remove(Content() / "scenes/START.json");
    EXPECT_TRUE(store.SceneExists("START"));
    EXPECT_EQ(store.LoadScene("START"), start);
    // A new store has nothing cached and looks at the disk, where the file is now gone.
    EXPECT_FALSE(ResourceStore(Content()).SceneExists("START"));
}

// Files resolve to paths under content, not under content-link, so comparing them with the root as
// given would refuse everything. The second check makes sure that allowing a linked root does not
// let links inside it lead out.
TEST_F(ResourceStoreTest, AContentDirReachedThroughALinkStillWorks) {
    fs::create_directory_symlink(Content(), m_dir.Path() / "content-link");
    ResourceStore store(m_dir.Path() / "content-link");
    EXPECT_EQ(store.LoadTemplate("Prefabs/Runner")->Root().name, "Runner");
    EXPECT_THROW(store.LoadTemplate("Linked/Secret"), ResourceError);
}

}  // namespace
