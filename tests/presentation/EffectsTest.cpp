/*
 * Exercises the pooled break, crate and crystal effects from request to return. The fixture builds
 * the prefab cache first, because the tests clone and compare its templates; each test then fills
 * the pools it needs, takes effects through PfxPoolManager and runs frames until they finish. Idle
 * counts are the main evidence: a filled pool holds 5, a request lowers that to 4, and an effect
 * that has ended brings it back. Pools, cache, current environment and the secret-room flag are
 * static state shared with the code under test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generation/EnvironmentManager.h"
#include "hazards/BlockBreak.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Routine.h"
#include "platform/SpriteRenderer.h"
#include "presentation/EnvironmentTemplates.h"
#include "presentation/FadeOutOverAnim.h"
#include "presentation/ObjectPool.h"
#include "presentation/ParticleAutoRelease.h"
#include "presentation/PfxPoolManager.h"
#include "presentation/PfxSpawner.h"
#include "platform/BackgroundLoader.h"
#include "presentation/PrefabCache.h"
#include "support/EngineTest.h"
#include "world/World.h"

namespace gf {
namespace {

class EffectsTest : public EngineTest {
protected:
    // The current environment has to be reset before the prefetch reads it, and the prefetch has
    // to finish before the fill starts.
    void SetUp() override {
        EngineTest::SetUp();
        EnvironmentTemplates::Register();
        EnvironmentManager::Reset();
        Log::AddHandler([this](LogLevel, std::string_view m) { lines.emplace_back(m); });
        // The environment's files decode first, so the fill takes its usual few frames.
        PrefabCache::PrefetchEnvironment(EnvironmentManager::CurrentEnvironment);
        // The fatal assertion stops the test here if decoding doesn't finish, since the frame
        // limit below counts on decoded files.
        ASSERT_TRUE(BackgroundLoader::WaitIdleFor(60000.0));
        const RoutineHandle fill = RoutineRunner::Instance().StartRoutine(PrefabCache::FillCache());
        // Ten frames is a cap, so a fill that never ends leads to the assertion below and not to
        // an endless loop.
        for (int i = 0; i < 10 && RoutineRunner::IsRunning(fill); ++i) RunFrames(1);
        ASSERT_TRUE(PrefabCache::CurrentCache);
    }
    // Matches a whole log line, not a part of one: a message with extra words around the text does
    // not count.
    bool Logged(std::string_view text) const { return std::find(lines.begin(), lines.end(), text) != lines.end(); }
    std::vector<std::string> lines;
};

// The block-break clip is 8 frames at 15 fps after a 0.2 s wait: about 0.75 s in all.
constexpr float kFadeSeconds = 0.2f + 8.0f / 15.0f;

TEST_F(EffectsTest, ABreakEffectFadesOutReturnsToItsPoolAndLooksNewWhenReused) {
    PfxPoolManager::FillPoolForCurrent();
    EXPECT_EQ(PfxPoolManager::BreakPoolCount(), 5u);
    GameObject* pfx = PfxPoolManager::GetBreakPfx();
    ASSERT_NE(pfx, nullptr);
    EXPECT_EQ(PfxPoolManager::BreakPoolCount(), 4u);
    auto* fade = pfx->GetComponent<BFadeOutOverAnim>();
    ASSERT_NE(fade, nullptr);
    // The effect carries the pool it must go back to. The handle is set while it is out and is
    // null again once it has returned.
    EXPECT_EQ(fade->PoolHandle, PfxPoolManager::currentBreakPool.get());
    auto* sprite = pfx->GetComponent<SpriteRenderer>();
    ASSERT_NE(sprite, nullptr);

    // At 0.5 s the 0.2 s wait is over and the fade is about 0.3 s in, so alpha has dropped but the
    // object is still active.
    RunSeconds(0.5f);
    EXPECT_TRUE(pfx->activeSelf());
    EXPECT_LT(sprite->color.a, 1.0f);  // fading
    // Brings the total to about 0.83 s, 0.1 s past the end of the fade at about 0.73 s.
    RunSeconds(kFadeSeconds - 0.5f + 0.1f);
    EXPECT_FALSE(pfx->activeSelf());
    EXPECT_EQ(PfxPoolManager::BreakPoolCount(), 5u);
    EXPECT_EQ(fade->PoolHandle, nullptr);
    EXPECT_FALSE(Logged("wrong break or crate"));

    // Oldest first: the four untouched effects come out before the returned one.
    GameObject* again = nullptr;
    // The pool holds five and this effect went in last, so only the fifth request gives it back.
    for (int i = 0; i < 5; ++i) again = PfxPoolManager::GetBreakPfx();
    ASSERT_EQ(again, pfx);
    // The fade lowered alpha on this very sprite. Reuse must restore the template's value, which
    // is why the template is the reference and not a fixed 1.
    EXPECT_FLOAT_EQ(sprite->color.a, PrefabCache::CurrentCache->BreakPfx->GetComponent<SpriteRenderer>()->color.a);
}

TEST_F(EffectsTest, ABreakEffectWithoutPoolLogsAndIsDestroyedAfterItsDelay) {
    // Cloned straight from the template, so no pool handle is set. The Ref turns false once the
    // object is destroyed, which makes it fit to watch for that.
    Ref<GameObject> stray = Instantiate(PrefabCache::CurrentCache->BreakPfx.get());
    ASSERT_TRUE(stray);
    RunSeconds(kFadeSeconds + 0.05f);
    EXPECT_TRUE(Logged("wrong break or crate"));
    EXPECT_TRUE(stray);  // destroyed DestroyDelay (0.2 s) after the fade
    // About 1.03 s in all, past the fade's 0.73 s plus the 0.2 s delay.
    RunSeconds(0.25f);
    EXPECT_FALSE(stray);
}

TEST_F(EffectsTest, CrateEffectsInTheSecretRoomComeFromTheSpecialPool) {
    PfxPoolManager::FillPoolForCurrent();
    PfxPoolManager::FillPoolForSpcial();
    struct Case {
        bool inSpecial;
        size_t current, special;  // idle counts after one request
    };
    // Both cases run on the same pools, so the counts carry over. The request in the secret room
    // leaves the current pool at 5; the one outside takes it to 4 and leaves the special pool as
    // the first case left it.
    for (const Case c : {Case{true, 5, 5}, Case{false, 4, 5}}) {
        World::InSpecial = c.inSpecial;
        GameObject* pfx = PfxPoolManager::GetCratePfx();
        ASSERT_NE(pfx, nullptr);
        EXPECT_EQ(PfxPoolManager::currentCratePool->Count(), c.current) << c.inSpecial;
        EXPECT_EQ(PfxPoolManager::specialCratePool->Count(), c.special) << c.inSpecial;
    }
    // A static flag, so it is set back here and does not stay true beyond this test.
    World::InSpecial = false;
}

TEST_F(EffectsTest, ACrystalHitReturnsItselfOnceItsParticlesAreGone) {
    PfxPoolManager::FillPoolForCurrent();
    GameObject* pfx = PfxPoolManager::GetCrystalPfx();
    ASSERT_NE(pfx, nullptr);
    EXPECT_EQ(PfxPoolManager::currentCrystalPool->Count(), 4u);
    EXPECT_EQ(pfx->GetComponent<BParticleAutoRelease>()->PoolHandle, PfxPoolManager::currentCrystalPool.get());
    // The two checks bracket the particles' life: some are still alive at 0.3 s, and all are gone
    // by 1.8 s.
    RunSeconds(0.3f);
    EXPECT_TRUE(pfx->activeSelf());
    RunSeconds(1.5f);
    EXPECT_FALSE(pfx->activeSelf());
    EXPECT_EQ(PfxPoolManager::currentCrystalPool->Count(), 5u);
    EXPECT_EQ(pfx->GetComponent<BParticleAutoRelease>()->PoolHandle, nullptr);
}

TEST_F(EffectsTest, BreakingShowsTheMatchingEffectWhereTheBlockBroke) {
    PfxPoolManager::FillPoolForCurrent();
    // The hooks are called directly, with no block involved, so the test covers only the link from
    // a break to its effect.
    ASSERT_TRUE(BBlockBreak::Hooks.BlockBroken && BBlockBreak::Hooks.CrateBroken && BBlockBreak::Hooks.CrystalHit);
    const Vector3 at(192.0f, 600.0f, 0.0f);
    BBlockBreak::Hooks.BlockBroken(at);
    BBlockBreak::Hooks.CrateBroken(at);
    BBlockBreak::Hooks.CrystalHit(at);
    EXPECT_EQ(PfxPoolManager::BreakPoolCount(), 4u);
    EXPECT_EQ(PfxPoolManager::currentCratePool->Count(), 4u);
    EXPECT_EQ(PfxPoolManager::currentCrystalPool->Count(), 4u);
    int placed = 0;
    for (GameObject* go : GameObject::allObjects()) {
        // Skips empty entries, inactive objects such as those parked in a pool, and children,
        // which leaves the effects now on show.
        if (!go || !go->activeSelf() || go->transform()->parent()) continue;
        const std::string& n = go->name();
        if (n.find("Pfx") == std::string::npos) continue;
        ++placed;
        EXPECT_FLOAT_EQ(go->transform()->position().x, at.x) << n;
        EXPECT_FLOAT_EQ(go->transform()->position().y, at.y) << n;
    }
    EXPECT_EQ(placed, 3);
}

// Unlike an ObjectPool with a creator, which makes an object when it is empty, these requests
// return null until the pools have been filled.
TEST_F(EffectsTest, PoolsThatWereNeverFilledHandOutNothing) {
    EXPECT_EQ(PfxPoolManager::GetBreakPfx(), nullptr);
    EXPECT_EQ(PfxPoolManager::GetCratePfx(), nullptr);
    EXPECT_EQ(PfxPoolManager::GetCrystalPfx(), nullptr);
    EXPECT_EQ(PfxPoolManager::BreakPoolCount(), 0u);
}

}  // namespace
}  // namespace gf

namespace gf {
namespace {

TEST_F(EffectsTest, TheDevelopmentSpawnerServesEachSwitchOnceInSpace) {
    // Starts away from Space, so the check below shows that the spawner itself changed the
    // environment.
    EnvironmentManager::CurrentEnvironment = GameEnvironment::Lava;
    GameObject* holder = GameObject::Create("PfxSpawner");
    holder->transform()->SetPosition({100, 200, 0});
    auto* spawner = holder->AddComponent<BPfxSpawner>();
    // Space's files decode on the loader thread first: how many frames that takes is not the point.
    ASSERT_TRUE(RunUntil([&] { return spawner->IsReady(); }, 600));
    EXPECT_EQ(EnvironmentManager::CurrentEnvironment, GameEnvironment::Space);
    EXPECT_EQ(PrefabCache::CurrentCache->BreakPfx->name(), "BlockBreakPfx");

    spawner->SpawnBreak = true;
    spawner->SpawnCrystal = true;
    // Two frames, because a switch left on after the first would take a second effect and bring
    // the counts to 3.
    RunFrames(2);
    EXPECT_FALSE(spawner->SpawnBreak);
    EXPECT_FALSE(spawner->SpawnCrystal);
    EXPECT_EQ(PfxPoolManager::BreakPoolCount(), 4u);  // one request, not one per frame
    EXPECT_EQ(PfxPoolManager::currentCrystalPool->Count(), 4u);
    // The crate switch was never set, so its pool is still full.
    EXPECT_EQ(PfxPoolManager::currentCratePool->Count(), 5u);
}

}  // namespace
}  // namespace gf
