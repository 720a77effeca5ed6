#pragma once
// ElevatorRide: the ride an elevator gives the character, run as a routine owned by BTransit.
//
// The stop is the first plain walkable or floating block 5..10 rows above the character in its
// column; without one a walkable block is made 11 rows up (and the cell above it cleared), so a
// ride climbs 6 to 12 rows. The character and the elevator's moving top rise together over
// RideTime on the ride curve (BBlockElevator) while a column of slime segments grows between the
// top and the elevator's base picture; afterwards the column sinks away and is disposed of. One
// score row is reported per row climbed (outside the secret room), spread over half the ride.
#include <cstdint>
#include <memory>

#include "platform/Ref.h"
#include "platform/Routine.h"

namespace gf {

class BTransit;
class Block;
class ElevatorBlock;
class GameObject;
class World;

struct ElevatorRide {
    // Seconds from the first frame of a ride to its end.
    static constexpr float RideTime = 1.3f;
    // Rows above the character searched for a stop, and the row of a made-up stop.
    static constexpr uint32_t FirstStopOffset = 5;
    static constexpr uint32_t LastStopOffset = 10;
    static constexpr uint32_t MadeStopOffset = 11;
    // World units the character ends above the landing cell when a portal stands there (on the
    // portal's button).
    static constexpr float PortalOffset = 25.0f;
    // Camera vertical follow rates during and after a ride, and the delay before it drops back.
    static constexpr float RideFollowRate = 4.0f;
    static constexpr float DefaultFollowRate = 2.5f;
    static constexpr float FollowRateResetDelay = 0.4f;
    // Slime sinking: pause, then 4 blocks down over SinkTime.
    static constexpr float SinkDelay = 0.2f;
    static constexpr float SinkTime = 1.25f;
    static constexpr float SinkBlocks = 4.0f;

    // The first block exactly a TraversableBlock, or a FloatingBlock, in column x at rows
    // y+5 .. y+10; nullptr when none.
    static Block* FindStop(const World& world, int32_t x, uint32_t y);
    // FindStop, or else a new TraversableBlock at (x, y+11) that inherits the occupant's chunk
    // handle and replaces it, with whatever is at (x, y+12) removed together with its visual.
    static std::shared_ptr<Block> FindOrMakeStop(World& world, int32_t x, uint32_t y);
    // Reports +1 to the score `rows` times: the first at once, then one every
    // (rideTime / rows) * 0.5 game seconds.
    static Routine ReportRows(uint32_t rows, float rideTime);

    // Slime segments one ride can hang (it climbs at most MadeStopOffset + 1 rows), and what the
    // rides that can overlap need: the pools hold this much so that no ride makes a piece.
    static int SegmentsPerRide();
    static int SegmentsReserve();
    // Tops the segment pool up to SegmentsReserve (perFrame a frame) and fills the base and top
    // pools for the current environment. Called after the segment pool's own fill of a world
    // or a secret room.
    static Routine ReservePieces(int perFrame);
    // The slime column between the rising top and the base picture, grown for `duration`
    // seconds, then sunk and disposed of (segments back to ElevatorMidPool, top and base
    // destroyed).
    static Routine GrowSlime(Ref<GameObject> top, Ref<GameObject> base, float duration);
    // The whole ride, from the elevator the character stands on (engageElevator).
    static Routine Run(BTransit& host, std::shared_ptr<ElevatorBlock> elevator);
};

}  // namespace gf
