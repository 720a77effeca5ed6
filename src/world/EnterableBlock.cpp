/*
 * Gives doors and portals their prefabs and one lazily created object pool for each of the two
 * kinds, which CreateVisual sets up before it hands over to Block::CreateVisual.
 */
#include "world/EnterableBlock.h"

#include <memory>

#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "presentation/ObjectPool.h"

namespace gf {

namespace {
// Created once for the whole program by LoadResources (the pools outlive worlds and runs).
std::unique_ptr<ObjectPool> doorPool;
std::unique_ptr<ObjectPool> portalPool;
}  // namespace

void DoorBlock::LoadResources() {
    // Repeated calls keep the existing pool and whatever it holds.
    if (doorPool) return;
    doorPool = std::make_unique<ObjectPool>(
        []() -> GameObject* { return Instantiate(Resources::LoadPrefab(LockedPath)); }, &Block::initBlock);
}

// Null until LoadResources or a first CreateVisual has run.
ObjectPool* DoorBlock::DoorPool() { return doorPool.get(); }

// Follows the door's present lock state, whereas the pool's factory always instantiates the locked
// prefab.
GameObject* DoorBlock::getPrefab() { return Resources::LoadPrefab(locked ? LockedPath : UnlockedPath); }

GameObject* DoorBlock::CreateVisual(bool forceNonPool) {
    LoadResources();
    // A forced non-pooled visual leaves the handle as it was, so this call does not tie it to the
    // pool.
    if (!forceNonPool) poolHandle = doorPool.get();
    return Block::CreateVisual(forceNonPool);
}

void PortalBlock::LoadResources() {
    if (portalPool) return;
    portalPool = std::make_unique<ObjectPool>(
        []() -> GameObject* { return Instantiate(Resources::LoadPrefab(PortalPath)); }, &Block::initBlock);
}

ObjectPool* PortalBlock::PortalPool() { return portalPool.get(); }

GameObject* PortalBlock::getPrefab() { return Resources::LoadPrefab(PortalPath); }

GameObject* PortalBlock::CreateVisual(bool forceNonPool) {
    LoadResources();
    if (!forceNonPool) poolHandle = portalPool.get();
    return Block::CreateVisual(forceNonPool);
}

}  // namespace gf
