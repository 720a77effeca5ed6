#pragma once
// The fill of the tower: a tap towards one breaks it after breakCount hits. CrateBlock is a
// breakable crate that releases coins when broken.
#include "world/Block.h"

namespace gf {

class BreakableBlock : public Block {
public:
    // counts outside 1..3 are clamped into that range.
    BreakableBlock(int32_t x, uint32_t y, uint32_t count = 1);
    BlockKind kind() const override { return BlockKind::Breakable; }
    const char* ClassName() const override { return "BreakableBlock"; }

    // Hits left; 0 means broken.
    uint32_t breakCount = 1;
    // The crystal overlay shown for 2 or 3 hits left, or none.
    Ref<GameObject> currentCrystal;

    bool IsBroken() const { return breakCount == 0; }
    // One hit: with the IronFist boost usable the block breaks at once (overlay untouched);
    // otherwise one hit less and the overlay refreshed.
    void Break();

    // r <= 0.5: Normal 1; r <= 0.9: Normal 2..4; else Normal 5..6.
    GameObject* getPrefab() override;
    // Also shows the crystal overlay for the current count.
    GameObject* CreateVisual(bool forceNonPool = false) override;
    // Returns a single child (the overlay) to the crystal pool first.
    bool ReleaseInPool() override;

    static ObjectPool& BreakablePool();
    static ObjectPool& CrystalPool();

protected:
    void RefreshCrystal();
};

class CrateBlock : public BreakableBlock {
public:
    using BreakableBlock::BreakableBlock;
    BlockKind kind() const override { return BlockKind::Crate; }
    const char* ClassName() const override { return "CrateBlock"; }
    // Crate 1 when r <= 0.75, else Crate 2.
    GameObject* getPrefab() override;
    GameObject* CreateVisual(bool forceNonPool = false) override;
    static ObjectPool& CratePool();
};

}  // namespace gf
