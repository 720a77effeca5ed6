#pragma once
// Collectable items standing in a cell: coins and keys. Their visuals are never pooled.
#include "world/Block.h"

namespace gf {

// The idle bob of a pickup's visual (implemented by the pickup behaviour on it). The bob tweens
// towards absolute heights, so a move has to stop it and start it again from the new cell.
class IPickupBob {
public:
    virtual ~IPickupBob() = default;
    virtual void StopBobAnimation() = 0;
    virtual void StartBobAnimation() = 0;
};

class PickupBlock : public Block {
public:
    using Block::Block;
    BlockKind kind() const override { return BlockKind::Pickup; }
    const char* ClassName() const override { return "PickupBlock"; }
    // Also puts a reverse look-up on the visual so a contact with it leads back to the block.
    GameObject* CreateVisual(bool forceNonPool = false) override;
    // Sets the cell and moves the visual at once (never animated), with its bob stopped around it.
    void UpdateLocationAndTransform(int32_t x, uint32_t y, bool immediate = false,
                                    const std::function<void()>& onUpdateStart = {},
                                    const std::function<void()>& onUpdateEnd = {}) override;
};

class CoinBlock : public PickupBlock {
public:
    static constexpr const char* CoinPath = "Prefabs/Pickups/Coin";
    using PickupBlock::PickupBlock;
    BlockKind kind() const override { return BlockKind::Coin; }
    const char* ClassName() const override { return "CoinBlock"; }
    GameObject* getPrefab() override;
};

class KeyBlock : public PickupBlock {
public:
    static constexpr const char* KeyPath = "Prefabs/Pickups/Key";
    using PickupBlock::PickupBlock;
    BlockKind kind() const override { return BlockKind::Key; }
    const char* ClassName() const override { return "KeyBlock"; }
    GameObject* getPrefab() override;
};

}  // namespace gf
