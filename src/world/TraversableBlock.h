#pragma once
// The walkable kinds: the character moves onto the cell above one of these.
// TraversableBlock is the plain walkable top of the tower; FloatingBlock, SpikeBlock and
// TurretBlock are walkable blocks of their own look (spikes and turrets carry a hazard).
#include <functional>

#include "world/Block.h"

namespace gf {

class TraversableBlock : public Block {
public:
    using Block::Block;
    BlockKind kind() const override { return BlockKind::Traversable; }
    const char* ClassName() const override { return "TraversableBlock"; }
    // r <= 0.78: Top 1 or 2 (uniform), else Top 3.
    GameObject* getPrefab() override;
    GameObject* CreateVisual(bool forceNonPool = false) override;
    // Template Top 1..3 uniformly; initializer Block::initBlock.
    static ObjectPool& TraversablePool();
};

class FloatingBlock : public TraversableBlock {
public:
    using TraversableBlock::TraversableBlock;
    BlockKind kind() const override { return BlockKind::Floating; }
    const char* ClassName() const override { return "FloatingBlock"; }
    GameObject* getPrefab() override;
    GameObject* CreateVisual(bool forceNonPool = false) override;
    static ObjectPool& FloatingPool();
};

class SpikeBlock : public TraversableBlock {
public:
    using TraversableBlock::TraversableBlock;
    BlockKind kind() const override { return BlockKind::Spike; }
    const char* ClassName() const override { return "SpikeBlock"; }
    GameObject* getPrefab() override;
    GameObject* CreateVisual(bool forceNonPool = false) override;
    static ObjectPool& SpikePool();
};

class TurretBlock : public TraversableBlock {
public:
    using TraversableBlock::TraversableBlock;
    BlockKind kind() const override { return BlockKind::Turret; }
    const char* ClassName() const override { return "TurretBlock"; }
    GameObject* getPrefab() override;
    GameObject* CreateVisual(bool forceNonPool = false) override;
    // true shows the visual; false keeps it shown but interrupts and disables the turret hazard
    // it carries (through HazardDisabler, set by the hazard code; nothing happens while unset).
    void SetActive(bool active) override;
    static ObjectPool& TurretPool();
    static inline std::function<void(GameObject& visual)> HazardDisabler;
};

}  // namespace gf
