#pragma once
// BCameraCreepAndFollow: the gameplay camera's race against the character.
//
// Lives on the main camera for one run (Go replaces it at each start and at each secret-room
// switch). It follows the character upward, leads the view towards each move and, in Gameplay,
// creeps upward on its own at the difficulty's ScrollSpeed (rows per second). The camera never
// looks down: targetRow only grows. When the middle of the character (half a block above its
// feet) drops below the bottom edge of the screen, HandleTargetOffScreen is raised, once per
// component, in any state.
//
// Units: targetRow and the camera position are world units; FocalPointDeltaX is in blocks.
// The per-frame work runs in LateUpdate, after the moves of the frame.
#include <cstdint>
#include <memory>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace gf {

class Camera;
class PlayerBlock;

class BCameraCreepAndFollow : public Component {
public:
    static constexpr float horizontalLeadLerpRate = 5.0f;
    static constexpr float horizontalEaseLerpRate = 1.5f;
    // Blocks between targetRow and the camera centre.
    static constexpr float FocalPointDeltaY = 2.0f;
    // Seconds after the component becomes active before creeping starts.
    static constexpr float followDelay = 0.05f;
    // Fraction of a block above the character's feet that must leave the screen.
    static constexpr float percentageBeforeOffScreenDeath = 0.5f;
    static constexpr float DefaultLerpRate = 2.5f;
    static constexpr float ElevatorLerpRate = 4.0f;
    // The lead towards a move, in blocks, and how long it lasts after the last move (seconds).
    static constexpr float LeadBlocks = 0.9f;
    static constexpr float LeadResetDelay = 0.3f;

    // Raised once when the character falls off the bottom of the screen (no arguments).
    static inline Event<> HandleTargetOffScreen;

    // Replaces any follow component on the main camera with a fresh one following `target`:
    // calledOffScreen false, the given doCreep, targetRow = the world height of the target's row,
    // vertical rate 2.5. Nothing happens without a target or without a main camera.
    static void Go(const std::shared_ptr<PlayerBlock>& target, bool doCreep);
    // False when the main camera has no follow component; else whether a character standing at
    // `worldPosition` (feet) would be off the bottom of the screen.
    static bool WillPlayerBeOffScreen(Vector3 worldPosition);
    // The follow component on the main camera, or null.
    static BCameraCreepAndFollow* OnMainCamera();
    // Routes the moves' camera calls (BInputManager::Hooks) to the main camera's follower, and
    // the breaks' shake to BCameraShake. Done by every follower when it wakes.
    static void InstallMoveHooks();

    // Sets FocalPointDeltaX to 0.9 * dir and (re)starts the 0.3 s reset to 0.
    void LeadCamera(int32_t dir);
    // Tweens the camera height to the cell two rows above the character over `time` seconds
    // (easeInOutQuad) and ends after `time`.
    Routine RecenterCamera(float time);

    float TargetRow() const { return targetRow; }
    // Only raises: a lower value is ignored.
    void SetTargetRow(float worldY);
    void SetToDefaultLerpRate() { verticalLerpRate = DefaultLerpRate; }
    void SetToElevatorLerpRate() { verticalLerpRate = ElevatorLerpRate; }
    float VerticalLerpRate() const { return verticalLerpRate; }
    void SetVerticalLerpRate(float rate) { verticalLerpRate = rate; }

    float FocalPointDeltaX = 0.0f;
    bool DoCreep() const { return doCreep; }
    bool DelayEnded() const { return delayEnded; }
    bool CalledOffScreen() const { return calledOffScreen; }

    // The off-screen test against this camera: the point percentageBeforeOffScreenDeath of a
    // block above `worldPosition` is below screen y 0. Exactly 0 is still on screen.
    bool isPlayerDeadOffScreen(Vector3 worldPosition) const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    Routine WaitForFollowDelay();
    Routine ResetLead();
    PlayerBlock* Target() const { return target.lock().get(); }

    float targetRow = 0.0f;
    float verticalLerpRate = DefaultLerpRate;
    bool delayEnded = false;
    bool doCreep = true;
    bool calledOffScreen = false;
    // The character's block; the run's teardown forgets it, so this never keeps it alive.
    std::weak_ptr<PlayerBlock> target;
    Ref<Camera> cam;
    RoutineHandle recenter;  // the running lead reset, if any
};

}  // namespace gf
