#pragma once
// BTransit: the scripted sequences that follow a move onto an elevator or into a door's or a
// portal's cell: the elevator ride, door entry and clean-up, and the portal transfer with the
// crane and the environment reel.
//
// One live instance (Instance) in the gameplay scene, on the input manager's object. When it
// wakes it routes BInputManager::Hooks (elevator ride, entering doors and portals, the portal
// button, the door clean-up at the end of every move) to itself; the sequences run as routines
// owned by this component, so they stop with the scene.
//
// Sounds default to the "Audio/sfx_door_*" and "Audio/sfx_crane_*" clips when left unset. The
// crane (a child of the camera, inactive while idle) and the speed lines (a full-screen sprite
// under the camera, inactive while idle) are scene objects handed in by the scene builder; the
// reel template is instantiated per portal.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Ref.h"
#include "platform/Routine.h"

namespace gf {

class AudioClip;
class DoorBlock;
class ElevatorBlock;
class EnterableBlock;
class GameObject;
class PortalBlock;
class Transform;

class BTransit : public Component {
public:
    static BTransit* Instance() { return instance; }

    // ---- authored fields ----
    std::shared_ptr<AudioClip> DoorUnlock, DoorOpen, DoorClose;
    std::shared_ptr<AudioClip> CraneButton, CraneEnter, CraneClamp, CraneRushStart, CraneRushLoop, CraneRushEnd,
        CraneExit;
    // The environment reel, a template with a BSpinner (the reel's own template when unset).
    // Without one the next environment is drawn at once and nothing spins.
    Ref<GameObject> SpinnerPrefab;
    // The crane, child of the camera, with an animator taking "ClampTrigger" / "UnclampTrigger".
    Ref<GameObject> CraneObject;
    // Full-screen speed lines with a sprite; inactive while idle.
    Ref<GameObject> SpeedLinesObject;

    // ---- state ----
    // The main-world door last used to enter a secret room (kept alive here: the character's
    // move took it out of the grid). Cleared once the character steps away from it.
    std::shared_ptr<DoorBlock> doorToSpecial;
    // The door the character stands in when a secret room begins (set by the room swap).
    std::shared_ptr<DoorBlock> doorInSpecial;
    // The crane's swing is still running.
    bool craneIsShifting = false;
    // Portals passed in this run: the environment streak the milestone report carries. The
    // achievements tracker owns the streak once it exists (EnvStreakHook), this counts meanwhile.
    int32_t portalsThisRun = 0;

    // Records the streak progress for the environment being left and returns the streak counter
    // after it went up. Installed by the achievements; unset: portalsThisRun is used.
    static inline std::function<int32_t()> EnvStreakHook;
    // Stops (false) or restarts (true) every hazard and incoming-block spawner, cleaning up after
    // them when stopping. Installed by the hazard spawners when they wake; unset: none exist.
    static inline std::function<void(bool run)> HazardSpawnersHook;
    // Raised when a portal is entered (before the transfer starts) and when an elevator ride
    // starts. For observers such as the run statistics; cleared by Reset.
    static inline Event<> HandlePortalEntered;
    static inline Event<> HandleElevatorRideStarted;
    // Raised when a main-world door takes a key and its fade into a secret room starts.
    static inline Event<> HandleSecretRoomEntered;

    // ---- operations ----
    // End of a move (or of a ride) that lands in a door's or portal's cell.
    void engageEnterableBlock(EnterableBlock& block);
    // Starts the ride routine for the elevator the character just landed on.
    void engageElevator(ElevatorBlock& elevator);
    // Shows or hides the renderers of doorToSpecial's visual, if there is such a door.
    void SetDoorToSpecialVisible(bool visible);
    // At the end of every move: when `door` is set, has a visual, has been entered and (oldX,
    // oldY) is its cell, the visual shrinks away (0.75 s, easeInElastic, shaking 10 degrees about
    // z) and `door` is cleared. The visual stays in the scene, shrunk.
    static void destroyDoorIfPlayerLeftDoorBlock(std::shared_ptr<DoorBlock>& door, int32_t oldX, uint32_t oldY);
    // Presses the portal's button (the first child of its visual) `delay` game seconds from now.
    static void DepressButton(PortalBlock& portal, float delay);

    // Plays a one-shot (or, with loop, a looping) effect; the looping one is returned to stop.
    void PlaySfx(const std::shared_ptr<AudioClip>& clip, bool loop = false);

    void Awake() override;
    void OnDestroy() override;

    static void Reset();

private:
    void EnterDoor(DoorBlock& door);
    // The door's fade: to dark, the room swap (into the room, or out of it when leavingRoom),
    // back to clear, then state Gameplay and the door-close sound. Runs as the scene manager's
    // same-scene fade (BGameStateManager::Services.StartFade, game time); a request refused
    // because a fade half is still running is asked again each frame until it is taken, since a
    // dropped door fade would leave the run in Transition for good. Without a scene manager
    // (worlds built by tests) only the timing remains: half a second of real time on each side
    // of the swap, nothing drawn.
    Routine DoorFade(bool leavingRoom);
    // The timing-only fallback of DoorFade.
    Routine DoorFadeWithoutOverlay(bool leavingRoom);

    static inline BTransit* instance = nullptr;
};

}  // namespace gf
