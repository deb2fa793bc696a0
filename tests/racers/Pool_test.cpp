/*
 * Checks the pool that keeps inactive copies of a template under a home transform and hands them
 * out by component. Make builds each pool from a one-cube prefab written to scratch content, and
 * the tests count the world's objects to see whether an element was reused, made or destroyed.
 * With nothing waiting, a fixed pool answers null and a dynamic one makes another copy. Waiting
 * elements queue up in the order they were returned.
 */
#include "racers/Pool.h"

#include <gtest/gtest.h>

#include "platform/object/GameObject.h"
#include "platform/object/World.h"
#include "platform/render/MeshRenderer.h"
#include "support/ScratchContent.h"

using VNGameplay::Pool;

namespace {

class PoolTest : public testsupport::ScratchContentFixture {
protected:
    void SetUp() override {
        ScratchContentFixture::SetUp();
        // Written before any test calls Make, which loads it. The template is offset along y and
        // the home along x, so a world position shows which of the two it came from: a waiting bit
        // stands at (10, 2, 0).
        WriteContent("Prefabs/Bit", R"({"name": "Bit", "transform": {"position": [0, 2, 0]},
                                       "components": [{"type": "MeshRenderer", "mesh": "cube"}]})");
        m_home = &World().CreateGameObject("Home");
        m_home->GetTransform().SetLocalPosition({10, 0, 0});
    }
    // The pool is built directly in the caller's variable, with no copy or move on return.
    Pool Make(bool dynamic, int size) {
        return Pool(World(), m_engine->GetResources(), dynamic, m_engine->GetResources().LoadTemplate("Prefabs/Bit"),
                    size, &m_home->GetTransform());
    }
    engine::GameObject* m_home = nullptr;
};

TEST_F(PoolTest, FixedPoolHandsOutItsElementsThenNoneUntilOneComesBack) {
    Pool pool = Make(false, 3);
    // A fixed pool makes all its elements up front, as children of the home transform.
    ASSERT_EQ(pool.WaitingCount(), 3u);
    for (int i = 0; i < m_home->GetTransform().ChildCount(); ++i) {
        engine::GameObject& waiting = m_home->GetTransform().GetChild(i)->GetGameObject();
        EXPECT_FALSE(waiting.ActiveSelf());
        EXPECT_EQ(waiting.Name(), "Bit");
        EXPECT_NEAR(waiting.GetTransform().LocalPosition().y, 2.0f, 1e-6f);  // the template's own placement
    }
    std::vector<engine::MeshRenderer*> taken;
    for (int i = 0; i < 3; ++i) taken.push_back(pool.GetElement<engine::MeshRenderer>());
    for (auto* t : taken) {
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->GetGameObject().ActiveSelf());
    }
    EXPECT_EQ(pool.GetElement<engine::MeshRenderer>(), nullptr);
    pool.ReturnElement(*taken[1]);
    EXPECT_FALSE(taken[1]->GetGameObject().ActiveSelf());
    // The pool was empty, so the only element it can hand out is the one just returned.
    EXPECT_EQ(pool.GetElement<engine::MeshRenderer>(), taken[1]);
    EXPECT_EQ(World().ObjectCount(), 4u);  // home and three bits: nothing was made or lost
}

TEST_F(PoolTest, DynamicPoolMakesCopiesWhileNoneWait) {
    // With none made up front, both requests below have to make a copy.
    Pool pool = Make(true, 0);
    const size_t before = World().ObjectCount();
    auto* a = pool.GetElement<engine::MeshRenderer>();
    auto* b = pool.GetElement<engine::MeshRenderer>();
    ASSERT_TRUE(a && b && a != b);
    EXPECT_EQ(World().ObjectCount(), before + 2);
    EXPECT_EQ(a->GetGameObject().Name(), "Bit");
    pool.ReturnElement(*a);
    EXPECT_EQ(pool.GetElement<engine::MeshRenderer>(), a);  // reused, not made again
    EXPECT_EQ(World().ObjectCount(), before + 2);
}

TEST_F(PoolTest, ElementsComeBackOutInTheOrderReturned) {
    Pool pool = Make(false, 3);
    auto* a = pool.GetElement<engine::MeshRenderer>();
    auto* b = pool.GetElement<engine::MeshRenderer>();
    auto* c = pool.GetElement<engine::MeshRenderer>();
    // The order c, a, b is neither the order taken nor its reverse, so a pool that took the last
    // returned first, giving b, a, c, would fail.
    pool.ReturnElement(*c);
    pool.ReturnElement(*a);
    pool.ReturnElement(*b);
    EXPECT_EQ(pool.GetElement<engine::MeshRenderer>(), c);
    EXPECT_EQ(pool.GetElement<engine::MeshRenderer>(), a);
    EXPECT_EQ(pool.GetElement<engine::MeshRenderer>(), b);
}

TEST_F(PoolTest, ParentingKeepsOrSetsTheWorldPosition) {
    Pool pool = Make(false, 2);
    engine::GameObject& elsewhere = World().CreateGameObject("Elsewhere");
    elsewhere.GetTransform().SetLocalPosition({0, 0, 30});
    auto* kept = pool.GetElement<engine::MeshRenderer>();  // the default parent, world position kept
    EXPECT_EQ(kept->GetTransform().Parent(), &m_home->GetTransform());
    // The 10 is the home's; the template itself has x 0.
    EXPECT_NEAR(kept->GetTransform().Position().x, 10.0f, 1e-5f);
    // With false the local (0, 2, 0) is kept under the new parent, giving (0, 2, 30). Keeping the
    // world position would have left z at 0.
    auto* moved = pool.GetElement<engine::MeshRenderer>(&elsewhere.GetTransform(), false);
    EXPECT_EQ(moved->GetTransform().Parent(), &elsewhere.GetTransform());
    EXPECT_NEAR(moved->GetTransform().Position().z, 30.0f, 1e-5f);  // local placement kept instead
    pool.ReturnElement(*moved);
    EXPECT_EQ(moved->GetTransform().Parent(), &m_home->GetTransform());
    // Returning changes the parent but keeps the world position, so the element does not go back
    // to the template's placement.
    EXPECT_NEAR(moved->GetTransform().Position().z, 30.0f, 1e-5f);
}

TEST_F(PoolTest, ClearDestroysOnlyTheWaitingAndTheFixedPoolThenHandsOutNone) {
    Pool pool = Make(false, 3);
    auto* out = pool.GetElement<engine::MeshRenderer>();
    pool.Clear();
    // Lets the destructions be carried out before the objects are counted.
    Frames(1);
    EXPECT_EQ(pool.WaitingCount(), 0u);
    EXPECT_EQ(World().ObjectCount(), 2u);  // home and the element handed out
    EXPECT_EQ(pool.GetElement<engine::MeshRenderer>(), nullptr);
    // An element that was out during Clear still belongs to the pool and can be returned and taken
    // again.
    pool.ReturnElement(*out);
    EXPECT_EQ(pool.GetElement<engine::MeshRenderer>(), out);
}

TEST_F(PoolTest, AnElementDestroyedWhileWaitingIsSkipped) {
    Pool pool = Make(false, 2);
    // Destroyed through the world, without telling the pool. Of the two made one is left, so the
    // first request below succeeds and the second gets null.
    World().Destroy(m_home->GetTransform().GetChild(0)->GetGameObject());
    Frames(1);
    EXPECT_NE(pool.GetElement<engine::MeshRenderer>(), nullptr);
    EXPECT_EQ(pool.GetElement<engine::MeshRenderer>(), nullptr);
}

TEST_F(PoolTest, AMissingTemplateIsRefused) {
    // The refusal comes from the constructor, so a pool without a template never gets as far as
    // being asked for a copy.
    EXPECT_THROW(Pool(World(), m_engine->GetResources(), true, nullptr, 1, nullptr), std::invalid_argument);
}

}  // namespace
