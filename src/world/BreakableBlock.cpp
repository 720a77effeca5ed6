/*
 * Implements blocks that take one to three hits and show a crystal overlay while two or three are
 * left. CreateVisual picks a pool, lets Block build the visual and then adds the overlay as its
 * child; Break lowers the count and swaps the overlay; ReleaseInPool takes the overlay off before
 * the visual goes back. Crates follow the same path with their own pool and templates.
 */
#include "world/BreakableBlock.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/Random.h"
#include "world/BlockTemplates.h"
#include "presentation/ObjectPool.h"
#include "world/Player.h"

namespace gf {

namespace {
// A pooled visual takes its crystal overlay as a child while playing: room for it up front.
GameObject* WithRoomForCrystal(GameObject* visual) {
    if (visual) visual->transform()->ReserveChildren(visual->transform()->childCount() + 1);
    return visual;
}
}  // namespace

// Clamping keeps a new block from starting out broken: 0 becomes 1, and 7 becomes 3.
BreakableBlock::BreakableBlock(int32_t bx, uint32_t by, uint32_t count)
    : Block(bx, by), breakCount(std::clamp<uint32_t>(count, 1, 3)) {}

void BreakableBlock::Break() {
    if (Player::IsBadgeUsable(BoostBadge::IronFist)) {
        breakCount = 0;
        return;
    }
    if (breakCount > 0) {
        --breakCount;
        RefreshCrystal();
    }
}

void BreakableBlock::RefreshCrystal() {
    // The old overlay goes back whatever the new count is. From 3 hits to 2 another takes its
    // place; from 2 to 1 no template is chosen and the block is left bare.
    if (GameObject* old = currentCrystal.get()) CrystalPool().Release(old);
    currentCrystal = nullptr;
    GameObject* mimic = nullptr;
    if (breakCount == 2) mimic = BlockTemplates::Get(BlockTemplate::Crystal2Hit);
    else if (breakCount == 3) mimic = BlockTemplates::Get(BlockTemplate::Crystal3Hit);
    if (!mimic) return;
    GameObject* visual = TransformHandle.get();
    GameObject* overlay = CrystalPool().Acquire(mimic);
    if (!overlay) return;
    if (visual) {
        overlay->transform()->SetPosition(visual->transform()->position());
        overlay->transform()->SetParent(visual->transform(), true);
    }
    currentCrystal = overlay;
}

GameObject* BreakableBlock::getPrefab() {
    // The thresholds are cumulative: r = 0.7 falls in the second band, which is 0.4 wide, and the
    // last band keeps the remaining 0.1.
    const float r = Random::value();
    if (r <= 0.5f) return BlockTemplates::Get(BlockTemplate::Normal1);
    if (r <= 0.9f) return BlockTemplates::RandomNormal(2, 4);
    return BlockTemplates::RandomNormal(5, 6);
}

GameObject* BreakableBlock::CreateVisual(bool forceNonPool) {
    if (poolHandle == nullptr && !forceNonPool) poolHandle = &BreakablePool();
    GameObject* visual = Block::CreateVisual(forceNonPool);
    if (visual) RefreshCrystal();
    return visual;
}

bool BreakableBlock::ReleaseInPool() {
    if (GameObject* visual = TransformHandle.get(); visual && poolHandle) {
        Transform* t = visual->transform();
        // An overlay left on would go into the pool with the visual and turn up on its next block.
        // The test takes a lone child to be the overlay.
        if (t->childCount() == 1) {
            CrystalPool().Release(t->GetChild(0)->gameObject());
            currentCrystal = nullptr;
        }
    }
    return Block::ReleaseInPool();
}

ObjectPool& BreakableBlock::BreakablePool() {
    // The template rolled here does not settle the final look, since initBlock copies the sprite
    // from the one getPrefab picked.
    static ObjectPool pool([]() -> GameObject* { return WithRoomForCrystal(Instantiate(BlockTemplates::RandomNormal(1, 6))); },
                           &Block::initBlock);
    return pool;
}

ObjectPool& BreakableBlock::CrystalPool() {
    static ObjectPool pool([]() -> GameObject* { return Instantiate(BlockTemplates::Get(BlockTemplate::Crystal2Hit)); },
                           &Block::initBlock);
    return pool;
}

GameObject* CrateBlock::getPrefab() {
    return BlockTemplates::Get(Random::value() <= 0.75f ? BlockTemplate::Crate1 : BlockTemplate::Crate2);
}

GameObject* CrateBlock::CreateVisual(bool forceNonPool) {
    // Set before the base call, which falls back to BreakablePool when poolHandle is still null.
    if (poolHandle == nullptr && !forceNonPool) poolHandle = &CratePool();
    return BreakableBlock::CreateVisual(forceNonPool);
}

ObjectPool& CrateBlock::CratePool() {
    static ObjectPool pool([]() -> GameObject* { return WithRoomForCrystal(Instantiate(BlockTemplates::Get(BlockTemplate::Crate1))); },
                           &Block::initBlock);
    return pool;
}

}  // namespace gf
