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
    // block's world position as the new visual (named "ElevatorBlock"), and returns an object
    // "Elevator_Moving" holding an instance of the moving top at local position zero. Base and
    // top come from their pools; the ride gives them back when its slime has sunk.
    GameObject* SetImageToBase();

    static ObjectPool& ElevatorPool();
    // Slime segments of a ride (no initializer).
    static ObjectPool& ElevatorMidPool();
    // The moving base and the "Elevator_Moving" tops of rides (no initializer).
    static ObjectPool& ElevatorBasePool();
    static ObjectPool& ElevatorTopPool();
    // Rides whose pieces can be out at once: a ride lasts RideTime, its slime stays for the sink
    // after it, so three overlap at most.
    static constexpr int RidesOut = 3;
};

}  // namespace gf
