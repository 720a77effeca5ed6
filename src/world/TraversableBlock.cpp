/*
 * Gives the walkable block kinds their templates and their object pools. In all four classes
 * CreateVisual first points poolHandle at the pool of its own kind and then hands over to
 * Block::CreateVisual, so a new kind that skips the first step would carry the wrong pool. Each
 * pool is a function-local static, built on first use and shared by the blocks of that kind.
 */
#include "world/TraversableBlock.h"

#include "platform/GameObject.h"
#include "platform/Random.h"
#include "world/BlockTemplates.h"
#include "presentation/ObjectPool.h"

namespace gf {

namespace {
// The template is looked up each time the pool asks for an object, not when the pool is built.
ObjectPool::Creator CreatorOf(BlockTemplate which) {
    return [which]() -> GameObject* { return Instantiate(BlockTemplates::Get(which)); };
}
}  // namespace

GameObject* TraversableBlock::getPrefab() {
    // Top 1 and Top 2 come up about 39% each and Top 3 about 22%; the pool's creator draws the
    // three evenly instead.
    return Random::value() <= 0.78f ? BlockTemplates::RandomTop(1, 2) : BlockTemplates::Get(BlockTemplate::Top3);
}

GameObject* TraversableBlock::CreateVisual(bool forceNonPool) {
    poolHandle = &TraversablePool();
    return Block::CreateVisual(forceNonPool);
}

ObjectPool& TraversableBlock::TraversablePool() {
    static ObjectPool pool([]() -> GameObject* { return Instantiate(BlockTemplates::RandomTop(1, 3)); },
                           &Block::initBlock);
    return pool;
}

GameObject* FloatingBlock::getPrefab() { return BlockTemplates::Get(BlockTemplate::Floating); }

GameObject* FloatingBlock::CreateVisual(bool forceNonPool) {
    poolHandle = &FloatingPool();
    return Block::CreateVisual(forceNonPool);
}

ObjectPool& FloatingBlock::FloatingPool() {
    static ObjectPool pool(CreatorOf(BlockTemplate::Floating), &Block::initBlock);
    return pool;
}

GameObject* SpikeBlock::getPrefab() { return BlockTemplates::Get(BlockTemplate::Spike); }

GameObject* SpikeBlock::CreateVisual(bool forceNonPool) {
    poolHandle = &SpikePool();
    return Block::CreateVisual(forceNonPool);
}

ObjectPool& SpikeBlock::SpikePool() {
    static ObjectPool pool(CreatorOf(BlockTemplate::Spike), &Block::initBlock);
    return pool;
}

GameObject* TurretBlock::getPrefab() { return BlockTemplates::Get(BlockTemplate::Turret); }

GameObject* TurretBlock::CreateVisual(bool forceNonPool) {
    poolHandle = &TurretPool();
    return Block::CreateVisual(forceNonPool);
}

// Deactivating never reaches Block::SetActive, so the turret stays visible and walkable-looking
// while its hazard stops.
void TurretBlock::SetActive(bool active) {
    if (active) {
        Block::SetActive(true);
        return;
    }
    if (GameObject* visual = TransformHandle.get(); visual && HazardDisabler) HazardDisabler(*visual);
}

ObjectPool& TurretBlock::TurretPool() {
    static ObjectPool pool(CreatorOf(BlockTemplate::Turret), &Block::initBlock);
    return pool;
}

}  // namespace gf
