/*
 * Follows a MonoSingleton through its life with a manager that counts its Init calls: made on
 * demand, found twice in a scene, carried across a load, destroyed, and asked for during shutdown.
 * SetUp writes two small scenes and starts an engine on them, and the tests then reach the manager
 * through Instance(). The count is static and outlives every engine, so it is zeroed before each
 * test, while initsSeen belongs to one object and tells whether that copy was initialised.
 */
#include "core/MonoSingleton.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/content/ComponentRegistry.h"
#include "support/GameFixture.h"

namespace {

class CountingManager : public VNCore::MonoSingleton<CountingManager> {
public:
    static inline int s_inits = 0;
    int initsSeen = 0;
    static void Reflect(engine::Reflector<CountingManager>&) {}

protected:
    // The first Init stores 1; a copy whose Init never runs keeps 0.
    void Init() override { initsSeen = ++s_inits; }
};

// Asks for the manager while the run is ending.
class AsksOnTeardown : public engine::Component {
public:
    // Static, because the component is gone by the time the test looks. This flag tells a null
    // answer from an OnDestroy that never ran.
    static inline bool s_asked = false;
    static inline bool s_gotNone = false;
    void OnDestroy() override {
        s_asked = true;
        s_gotNone = CountingManager::Instance() == nullptr;
    }
};

class MonoSingletonTest : public testsupport::GameFixture {
protected:
    void SetUp() override {
        // The scenes name this type as text, so it is registered before any of them is loaded.
        engine::ComponentRegistry::Global().Register<CountingManager>("CountingManager");
        CountingManager::s_inits = 0;
        m_content = testsupport::MakeTempDir("lanerush-content");
        std::filesystem::create_directories(m_content / "scenes");
        std::ofstream(m_content / "scenes" / "Twice.json") << R"({"objects": [
            {"name": "First", "components": [{"type": "CountingManager"}]},
            {"name": "Second", "components": [{"type": "CountingManager"}]}]})";
        std::ofstream(m_content / "scenes" / "Other.json") << R"({"objects": [{"name": "Thing"}]})";
        GameFixture::SetUp();
        // The scene files are complete by now, and this restart switches the engine to their
        // folder.
        Restart(m_content);
    }
    void TearDown() override {
        GameFixture::TearDown();
        std::filesystem::remove_all(m_content);
    }
    std::filesystem::path m_content;
};

TEST_F(MonoSingletonTest, InstanceOfAManagerNoSceneHoldsMakesOneTemporaryObjectAndInitsOnce) {
    CountingManager* first = CountingManager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetGameObject().Name(), "CountingManager");
    EXPECT_TRUE(CountingManager::isTemporaryInstance);
    EXPECT_EQ(CountingManager::Instance(), first);
    // Running frames must neither replace the object nor call Init again.
    Frames(2);
    EXPECT_EQ(CountingManager::Instance(), first);
    EXPECT_EQ(CountingManager::s_inits, 1);
}

TEST_F(MonoSingletonTest, ASecondCopyInASceneIsDestroyedAndTheFirstKeepsWorking) {
    ASSERT_TRUE(Game().GetScenes().LoadScene("Twice", engine::LoadSceneMode::Single));
    Frames(1);
    CountingManager* instance = CountingManager::Instance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetGameObject().Name(), "First");
    EXPECT_FALSE(CountingManager::isTemporaryInstance);
    EXPECT_EQ(CountingManager::s_inits, 1);
    engine::GameObject* second = Game().GetWorld().FindObject("Second");
    // Only the surplus component goes; the object that carried it stays in the scene.
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetComponent<CountingManager>(), nullptr);
}

TEST_F(MonoSingletonTest, TheManagerPersistsAcrossASingleSceneLoad) {
    ASSERT_TRUE(Game().GetScenes().LoadScene("Twice", engine::LoadSceneMode::Single));
    Frames(1);
    // A Ref can be tested after its target is destroyed, where a raw pointer would dangle.
    engine::Ref<CountingManager> instance = CountingManager::Instance();
    ASSERT_TRUE(Game().GetScenes().LoadScene("Other", engine::LoadSceneMode::Single));
    Frames(2);
    ASSERT_TRUE(instance);
    EXPECT_EQ(CountingManager::Instance(), instance.Get());
    EXPECT_EQ(CountingManager::s_inits, 1);
}

TEST_F(MonoSingletonTest, InstanceWhileQuittingGivesNothingAndMakesNothing) {
    AsksOnTeardown::s_asked = false;
    Game().GetWorld().CreateGameObject("asker").AddComponent<AsksOnTeardown>();
    // Tearing down the engine runs the asker's OnDestroy.
    m_engine.reset();
    EXPECT_TRUE(AsksOnTeardown::s_asked);
    EXPECT_TRUE(AsksOnTeardown::s_gotNone);
    // Zero shows that no manager was made even briefly.
    EXPECT_EQ(CountingManager::s_inits, 0);
}

TEST_F(MonoSingletonTest, InitRunsOnceEvenWhenTheManagerIsDestroyedAndReachedAgain) {
    CountingManager* first = CountingManager::Instance();
    ASSERT_NE(first, nullptr);
    Game().GetWorld().Destroy(first->GetGameObject());
    Frames(1);
    CountingManager* second = CountingManager::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(CountingManager::s_inits, 1);
    // The second manager is a new object whose Init was passed over, hence 0 here while the shared
    // count stays at 1.
    EXPECT_EQ(second->initsSeen, 0);
}

TEST_F(MonoSingletonTest, TheQuitMessageItselfStopsTheManagerFromBeingMadeAgain) {
    CountingManager* first = CountingManager::Instance();
    ASSERT_NE(first, nullptr);
    // The application-quit message alone, before the engine counts as quitting.
    Game().GetWorld().SendApplicationQuit();
    // With the first one gone, Instance would have to make a new manager, which the quit message
    // must prevent.
    Game().GetWorld().Destroy(first->GetGameObject());
    Frames(1);
    EXPECT_EQ(CountingManager::Instance(), nullptr);
    EXPECT_EQ(Game().GetWorld().FindObject("CountingManager"), nullptr);
}

TEST_F(MonoSingletonTest, EachRunInitsItsOwnInstance) {
    CountingManager::Instance();
    Restart(m_content);
    CountingManager* again = CountingManager::Instance();
    ASSERT_NE(again, nullptr);
    // The once-only rule holds within a run: the restart allows Init again, so the count goes from
    // 1 to 2.
    EXPECT_EQ(CountingManager::s_inits, 2);
    EXPECT_EQ(again->initsSeen, 2);
}

}  // namespace
