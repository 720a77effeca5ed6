#pragma once
// SpecialRoomSwap: the world swap into a secret room and back out to the climb.
//
// Entering puts the live grid aside (hidden, with its projectile trains switched off), makes a
// fresh grid filled by SpecialWorldGenerator the live one, builds every room visual afresh (never
// pooled) under "specialWorldParent" and puts the character on the room's entry door. Leaving
// throws the room away and brings the saved grid back as it was: every block in its cell and
// shown again, the character on the cell it left, the camera where it was, the environment, the
// background and the song of the climb.
//
// The routines are started by a door's fade at its dark moment (BTransit) and, for leaving, by
// the run's tear-down. Both guard themselves: entering while a room is shown, or leaving
// while none is, does nothing. The character never enters the room's grid; its x, y refer to the
// room while it is inside, and its entry in the climbing grid stays where it was.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "world/World.h"

namespace gf {

class DoorBlock;
class GameObject;

class SpecialRoomSwap {
public:
    // ---- class-wide state, set on entry and cleared on exit (and by Reset) ----
    // The climbing grid put aside while the room is shown; none otherwise.
    static inline std::unique_ptr<World> mainWorld;
    // The character's cell in the climbing grid, and the main camera's position, at entry.
    static inline int32_t worldX = 0;
    static inline int32_t worldY = 0;
    static inline Vector3 cameraPos{};
    // Projectile trains switched off at entry (weak: a train destroyed meanwhile is skipped).
    static inline std::vector<Ref<GameObject>> hazards;
    // "specialWorldParent": every room visual, under the world renderer's object.
    static inline Ref<GameObject> parentForSpecial;

    // Reports an achievement's progress (percent, 0..100) by its identifier; installed by the
    // achievements tracker, unset: nothing is reported. Cleared by Reset.
    static inline std::function<void(std::string_view id, double percent)> ReportAchievement;
    static constexpr const char* FirstRoomAchievement = "AchFirstSecretRoom";

    static constexpr const char* ParentName = "specialWorldParent";
    // The camera sits this far in front of the room (world units, towards the viewer).
    static constexpr float CameraDepth = 200.0f;
    // Elevator slime segments made again for each environment change, and per frame.
    static constexpr int ElevatorSegments = 15;
    static constexpr int ElevatorSegmentsPerFrame = 5;

    // Into the room: ends at once with no live world or while a room is shown. Takes several
    // frames (the asset catalogue is refilled for the Secret environment) and ends with the
    // game state Gameplay.
    static Routine CreateSpecialRoomWorld();
    // Back to the climb: one frame and nothing else when no room is shown. Leaves the game state
    // to the caller.
    static Routine DestroySpecialRoomWorld();

    // The room's entry: the first door met walking columns in creation order, each from row 0
    // up (the order the generators add cells in). Null when the world has no door.
    static std::shared_ptr<DoorBlock> FindEntryDoor(const World& room);

    // Engine reset: nothing saved, no room.
    static void Reset();

private:
    static void ReplaceBackground();
    static void StartSong();
};

}  // namespace gf
