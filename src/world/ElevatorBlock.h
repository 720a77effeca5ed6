#pragma once
// A walkable block that starts an elevator ride when the character lands on it.
#include "world/TraversableBlock.h"

namespace gf {

class ElevatorBlock : public TraversableBlock {
public:
    // World units: the height of one slime segment of a ride.
    static constexpr int ElevatorChunkSize = 133;

    using TraversableBlock::TraversableBlock;
    BlockKind kind() const override { return BlockKind::Elevator; }
    const char* ClassName() const override { return "ElevatorBlock"; }
    GameObject* getPrefab() override;
    GameObject* CreateVisual(bool forceNonPool = false) override;

    // Starts a ride's look: takes the block out of the grid (visual untouched), disposes of the
    // idle visual (destroyed inside the secret room, else pooled), makes the moving base at the
    // block's world position as the new visual (named "ElevatorBlock"), and returns a new object
    // "Elevator_Moving" holding an instance of the moving top at local position zero.
    GameObject* SetImageToBase();

    static ObjectPool& ElevatorPool();
    // Slime segments of a ride (no initializer).
    static ObjectPool& ElevatorMidPool();
};

}  // namespace gf
