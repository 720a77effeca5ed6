#pragma once
// PortalTransfer: going through a portal into the next world, run as routines owned by BTransit.
//
// The crane grabs a dummy of the character, the old world sinks away behind speed lines while the
// environment reel picks the next environment, the old grid is emptied, the difficulty steps up
// and a new world renderer generates the next world on top of the highest row reached. The crane
// swings (3 s per swing, repeated while the new world loads), then the blocks around the new start
// fly in, the dummy gives way to the new character and the crane leaves. The game state is
// Transition for the whole transfer; there is no creep and no off-screen death meanwhile.
#include <cstdint>
#include <memory>

#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/Routine.h"

namespace gf {

class BTransit;
class GameObject;
class PortalBlock;
class Transform;

struct PortalTransfer {
    // Timings, game seconds.
    static constexpr float RecenterTime = 0.5f;
    static constexpr float CraneEnterTime = 0.7f;
    static constexpr float ClampTime = 0.3f;
    static constexpr float SinkTime = 0.5f;
    static constexpr float RushStartWait = 0.25f;
    static constexpr float LinesFadeTime = 0.3f;
    static constexpr float SwingTime = 3.0f;
    static constexpr float FlyInTime = 0.5f;
    static constexpr float CraneExitTime = 1.0f;
    // Blocks the old world sinks and the new one flies in from.
    static constexpr float TravelBlocks = 10.0f;
    // The dummy's depth, in front of everything in the world.
    static constexpr float DummyZ = -290.0f;
    // Random swing offsets, world units.
    static constexpr float SwingOffsetX = 500.0f;
    static constexpr float SwingOffsetY = 200.0f;

    // The portal step: streak progress, the button sound, the "gamewins" / "gamemilestone"
    // reports, then the transfer.
    static void Enter(BTransit& host, std::shared_ptr<PortalBlock> portal);
    static Routine Transfer(BTransit& host, Ref<GameObject> portalVisual);
    // Moves `mover` by a random offset (x +-500, y +-200: + when its own draw is above 0.5) over
    // swingTime/2 (easeInOutQuad), then to the destination's x, y over swingTime/2; repeats while
    // the new world is loading; then clears host.craneIsShifting.
    static Routine shiftyCraneMovement(BTransit& host, Vector3 destination, Ref<GameObject> mover, float swingTime);
    // The row the camera is centred on while the new world is made: the character's row plus
    // 3 * 0.5625 / aspect, truncated.
    static uint32_t CameraRow(uint32_t characterRow, float aspect);
    // A copy of the character's visual at z = DummyZ, drawn on "PortalLines" order 1, without
    // collider, jump settings, trail or motion.
    static GameObject* MakeDummy(GameObject& visual);
    // The full-screen speed lines under the camera, inactive (scene building).
    static GameObject* BuildSpeedLines(Transform* camera);
};

}  // namespace gf
