#pragma once
// BInputManager: turns taps into at most one pending action and carries actions out one at a
// time: a step onto a neighbouring column (a jump) or a hit on the block in the way (a break).
//
// At most one tap waits (AllowedQueueCount); a second tap the same way while one waits is
// dropped; a tap the other way replaces the waiting one and interrupts a break that has not yet
// landed its hit. A queued getter is resolved when its action is taken, from wherever the
// character then stands. One live instance (Instance) in the gameplay scene.
//
// The camera, elevator rides, doors and portals are reached through MoveHooks, which the run flow
// installs when its components wake up; unset hooks do nothing. Engine::Reset clears them (tests
// must not leak captures into each other). The move sound goes straight to the audio manager.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "world/Player.h"

namespace gf {

class Block;
class Collider2D;
class DoorBlock;
class ElevatorBlock;
class EnterableBlock;
class PortalBlock;

struct MoveHooks {
    std::function<void(int32_t dir)> LeadCamera;
    // Raise (never lower) the camera's target row to worldY, and set the vertical follow rate.
    std::function<void(float worldY)> RaiseCameraTarget;
    std::function<void(float rate)> SetCameraFollowRate;
    std::function<bool(Vector3 landing)> WillPlayerBeOffScreen;
    std::function<void(ElevatorBlock& elevator)> StartElevatorRide;
    std::function<void(EnterableBlock& block)> EngageEnterableBlock;
    std::function<void(PortalBlock& portal, float delay)> DepressPortalButton;
    // Door clean-up at the end of a jump, with the cell the character jumped from (removes a
    // door the character has just left).
    std::function<void(int32_t oldX, uint32_t oldY)> DoorCleanUp;
    std::function<bool()> IsInvulnerable;
    // Score is not reported inside the secret room.
    std::function<bool()> InSecretRoom;
};

class BInputManager : public Component {
public:
    static constexpr int AllowedQueueCount = 1;

    // Raised with the block the character is about to move onto.
    static inline Event<Block*> HandleBeforePlayerMoved;
    static inline MoveHooks Hooks;

    static BInputManager* Instance() { return instance; }

    void AddInputToQueue(Player::BlockGetter getter);
    // Empties the queue; the current action is untouched.
    void ClearQueue() { queued = nullptr; }
    // Ends the current action (the "Idle" clip plays when play is allowed).
    void onInputActionComplete();
    // Ends the current action without the "Idle" clip (the end of an elevator ride).
    void EndActionWithoutIdle() { currentAction = nullptr; }

    bool HasCurrentAction() const { return currentAction != nullptr; }
    bool HasQueuedInput() const { return queued != nullptr; }
    int32_t PreviousDirection() const { return previousDirection; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    static void Reset() {
        instance = nullptr;
        Hooks = MoveHooks{};
    }

private:
    void doMove(Block& target);
    void doBreak(Block& target);
    // The jump's start and end callbacks; they read the move kept in `move` below.
    void OnJumpStarted();
    void OnJumpEnded();
    void PlayClip(const char* clip);
    void Face(int32_t dir);

    // What the move in progress remembers; set by doMove, read by the jump callbacks (which
    // capture only `this`, so starting a jump allocates nothing).
    struct MoveState {
        int32_t dir = 0;
        uint32_t landY = 0;
        int32_t oldX = 0;
        uint32_t oldRow = 0;
        bool useClip = true;
        bool floatMotion = false;
        bool landedOnElevator = false;
        bool landsInDoor = false;
        bool willBeDead = false;
        Ref<Collider2D> hitbox;
        std::shared_ptr<Block> elevator;
        std::shared_ptr<Block> blockAboveTarget;
    };
    MoveState move;
    int32_t breakDir = 0;

    static inline BInputManager* instance = nullptr;
    // The single waiting getter (the queue holds at most AllowedQueueCount = 1).
    Player::BlockGetter queued = nullptr;
    Player::BlockGetter currentAction = nullptr;
    int32_t previousDirection = 0;
};

}  // namespace gf
