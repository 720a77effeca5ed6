/*
 * Pins down how ObjectPool hands out, parks, refills and reports. Tests build a pool around a
 * creator, then compare what Acquire returns with Count, the number of idle objects, and often
 * with the number of objects the creator has made, which tells reuse from creation. Released
 * objects become inactive children of an object named "Pool", so whatever destroys that parent
 * also destroys the idle objects.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Routine.h"
#include "platform/SceneManager.h"
#include "presentation/ObjectPool.h"
#include "support/EngineTest.h"

namespace gf {
namespace {

class ObjectPoolTest : public EngineTest {
protected:
    // The creator captures the fixture and numbers its objects from "pooled1", so the fixture has
    // to outlive the pool. Each test keeps its pool in a local variable, which meets that.
    ObjectPool MakePool() {
        return ObjectPool([this]() -> GameObject* {
            ++made;
            return GameObject::Create("pooled" + std::to_string(made));
        });
    }
    // Counts creator calls; it stays put when an object is reused.
    int made = 0;
};

TEST_F(ObjectPoolTest, EmptyPoolMakesExactlyOneObjectAndHandsItOutActiveAndUnparented) {
    ObjectPool pool = MakePool();
    GameObject* item = pool.Acquire();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(item->activeSelf());
    EXPECT_EQ(item->transform()->parent(), nullptr);
    EXPECT_EQ(pool.Count(), 0u);
}

TEST_F(ObjectPoolTest, ReleasedObjectsAreParkedAndReusedOldestFirst) {
    ObjectPool pool = MakePool();
    GameObject* a = pool.Acquire();
    GameObject* b = pool.Acquire();
    pool.Release(a);
    pool.Release(b);
    // A second return of the same object must not let it be handed out twice.
    pool.Release(a);
    EXPECT_EQ(pool.Count(), 2u);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(a->transform()->parent()->gameObject()->name(), "Pool");

    // The ignored second return also left the order alone: a still comes first, ahead of b.
    EXPECT_EQ(pool.Acquire(), a);
    EXPECT_EQ(pool.Acquire(), b);
    EXPECT_EQ(made, 2);
    // Releasing null adds no entry, so the count stays at 0.
    pool.Release(nullptr);
    EXPECT_EQ(pool.Count(), 0u);
}

TEST_F(ObjectPoolTest, IdleObjectsDestroyedByASceneLoadAreSkipped) {
    SceneManager::RegisterScene("Empty", [] {});
    ObjectPool pool = MakePool();
    pool.Fill(3);
    ASSERT_EQ(made, 3);
    SceneManager::LoadScene("Empty");
    RunFrames(1);  // the load destroys "Pool" and everything parked under it

    GameObject* item = pool.Acquire();
    ASSERT_NE(item, nullptr);
    // Three from the fill plus one new: the dead entries were dropped during Acquire, not
    // returned, and no longer count as idle.
    EXPECT_EQ(made, 4);
    EXPECT_EQ(pool.Count(), 0u);
    // A fresh "Pool" is made for the next release.
    pool.Release(item);
    EXPECT_EQ(item->transform()->parent()->gameObject()->name(), "Pool");
    EXPECT_EQ(pool.Acquire(), item);
}

TEST_F(ObjectPoolTest, FillThrowsAwayWhatThePoolHeld) {
    ObjectPool pool = MakePool();
    pool.Fill(3);
    // Taken out and put back only to get a Ref to an object that is idle when the next fill
    // discards it.
    Ref<GameObject> old = pool.Acquire();
    pool.Release(old.get());
    pool.Fill(2);
    EXPECT_EQ(pool.Count(), 2u);
    pool.Fill(0);
    EXPECT_EQ(pool.Count(), 0u);
    RunFrames(1);
    EXPECT_FALSE(old);
    // Three from the first fill and two from the second. Fill(0) only empties the pool.
    EXPECT_EQ(made, 5);
}

TEST_F(ObjectPoolTest, RoutineFillsAndTopUpsSpreadTheWorkOverFrames) {
    ObjectPool pool = MakePool();
    pool.Fill(4);
    struct Case {
        bool topUp;
        int count, perFrame;
        std::vector<size_t> countsAfterEachFrame;  // the first entry: right after starting
    };
    // The cases share one pool, so each starts from the previous count. The fill of 25 replaces
    // the 4 objects already there; the top-up of 7 then adds 5 and 2 to reach 32; a negative
    // top-up changes nothing; a fill of 0 empties the pool.
    const std::vector<Case> cases = {
        {false, 25, 10, {10, 20, 25, 25}},
        {true, 7, 5, {30, 32, 32}},
        {true, -3, 5, {32, 32}},
        {false, 0, 5, {0, 0}},
    };
    for (const Case& c : cases) {
        RoutineRunner::Instance().StartRoutine(c.topUp ? pool.TopUp(c.count, c.perFrame)
                                                       : pool.Fill(c.count, c.perFrame));
        for (size_t frame = 0; frame < c.countsAfterEachFrame.size(); ++frame) {
            // Checked before the frame runs, so entry 0 shows that the first batch is made as soon
            // as the routine starts. The repeated last entries show that it stops at the target.
            EXPECT_EQ(pool.Count(), c.countsAfterEachFrame[frame])
                << (c.topUp ? "top up " : "fill ") << c.count << " at " << c.perFrame << ", frame " << frame;
            RunFrames(1);
        }
    }
}

TEST_F(ObjectPoolTest, InitializerMakesAReusedObjectLookLikeTheMimic) {
    std::vector<std::string> calls;
    ObjectPool pool([] { return GameObject::Create("pooled"); },
                    [&](GameObject& instance, GameObject& mimic) {
                        calls.push_back(instance.name() + "<-" + mimic.name());
                    });
    GameObject* mimic = GameObject::Create("Normal5");
    // The pool is empty, so this makes the object, runs the initializer on it and parks it. The
    // next request reuses it without another initializer call.
    pool.Release(pool.Acquire(mimic));
    pool.Acquire(nullptr);  // no mimic: nothing to copy from
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "pooled<-Normal5");
}

TEST_F(ObjectPoolTest, APoolWithoutCreatorIsReportedAndGivesNothing) {
    std::vector<std::string> lines;
    Log::AddHandler([&](LogLevel, std::string_view m) { lines.emplace_back(m); });
    ObjectPool pool(nullptr);
    EXPECT_EQ(pool.Acquire(), nullptr);
    pool.Fill(3);
    EXPECT_EQ(pool.Count(), 0u);
    // Fatal, because the next line reads the first element.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "ObjectPool needs a creator");
}

}  // namespace
}  // namespace gf
