#pragma once
// Kinds the character enters by landing in their cell: doors to and from the secret rooms, and
// portals to the next world.
#include "world/Block.h"

namespace gf {

class EnterableBlock : public Block {
public:
    using Block::Block;
    BlockKind kind() const override { return BlockKind::Enterable; }
    const char* ClassName() const override { return "EnterableBlock"; }
};

class DoorBlock : public EnterableBlock {
public:
    static constexpr const char* LockedPath = "Prefabs/Environments/DoorLocked";
    static constexpr const char* UnlockedPath = "Prefabs/Environments/DoorUnlocked";

    DoorBlock(int32_t x, uint32_t y, bool isLocked) : EnterableBlock(x, y), locked(isLocked) {}
    BlockKind kind() const override { return BlockKind::Door; }
    const char* ClassName() const override { return "DoorBlock"; }

    bool HasBeenEntered = false;
    const bool locked;

    GameObject* getPrefab() override;
    GameObject* CreateVisual(bool forceNonPool = false) override;
    // Loads the door templates and makes DoorPool (creator: the locked template); nothing when
    // the pool already exists.
    static void LoadResources();
    static ObjectPool* DoorPool();
};

class PortalBlock : public EnterableBlock {
public:
    static constexpr const char* PortalPath = "Prefabs/Environments/PortalPrefab";

    using EnterableBlock::EnterableBlock;
    BlockKind kind() const override { return BlockKind::Portal; }
    const char* ClassName() const override { return "PortalBlock"; }

    GameObject* getPrefab() override;
    GameObject* CreateVisual(bool forceNonPool = false) override;
    static void LoadResources();
    static ObjectPool* PortalPool();
};

}  // namespace gf
