/*
 * Carries out taps as jumps and breaks, one action at a time. AddInputToQueue stores a target
 * finder, Update promotes it to the current action and resolves it, and doMove or doBreak starts
 * the motion. The motion's callbacks then play clips, report the score and call hooks, and
 * clearing currentAction is what lets Update take the next tap. A path that neither starts a
 * motion nor clears currentAction would therefore block input.
 */
#include "world/InputManager.h"

#include "hazards/BlockBreak.h"
#include "platform/Animator.h"
#include "platform/Collider2D.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/SpriteRenderer.h"
#include "presentation/AudioManager.h"
#include "world/BreakableBlock.h"
#include "world/ElevatorBlock.h"
#include "world/EnterableBlock.h"
#include "world/JumpMotion.h"
#include "world/PlayGate.h"
#include "world/PlayerBlock.h"
#include "world/ScoreManager.h"
#include "world/TrailController.h"
#include "world/World.h"

namespace gf {

namespace {
// The value itself is not used; initialising it registers the reset hook during static
// initialisation.
const bool registered = [] {
    Engine::AddResetHook([] {
        BInputManager::Reset();
        PlayGate::Reset();
    });
    return true;
}();
}  // namespace

void BInputManager::Awake() { instance = this; }

void BInputManager::OnDestroy() {
    // Another instance may have woken up since and taken the slot, which must then stay
    // registered.
    if (instance == this) instance = nullptr;
}

void BInputManager::AddInputToQueue(Player::BlockGetter getter) {
    if (Player::InElevator || !getter || !Player::PlayerBlock) return;
    Block* block = getter();
    if (!block) return;
    // Target column minus character column: a block in column 2 seen from column 3 gives -1.
    // previousDirection starts at 0, so a first tap to either side counts as a change of
    // direction.
    const int32_t direction = block->x - Player::PlayerBlock->x;
    if (direction != previousDirection) {
        ClearQueue();
        previousDirection = direction;
        if (GameObject* visual = Player::PlayerBlock->TransformHandle.get())
            if (BBlockBreak* running = visual->GetComponent<BBlockBreak>(); running && running->IsRunning())
                running->AttemptInterrupt();
    }
    // After a change of direction the queue is empty, so the new tap is stored. In the same
    // direction an already waiting tap wins and this one is dropped.
    if (!queued) queued = getter;
}

// The getter leaves the queue before it is resolved, so one further tap can wait while this action
// runs. It is called again here because the block found at tap time may no longer be the
// neighbour.
void BInputManager::Update() {
    if (!queued || currentAction) return;
    currentAction = queued;
    queued = nullptr;
    Block* target = currentAction();
    if (!target || !Player::PlayerBlock) {
        // The character moved since the tap and nothing qualifies now: do not block input.
        onInputActionComplete();
        return;
    }
    if (target->Is<TraversableBlock>()) doMove(*target);
    else if (target->Is<BreakableBlock>()) doBreak(*target);
    else onInputActionComplete();
}

void BInputManager::onInputActionComplete() {
    if (PlayGate::Allowed()) PlayClip("Idle");
    currentAction = nullptr;
}

void BInputManager::PlayClip(const char* clip) {
    if (!Player::PlayerBlock) return;
    if (Animator* animator = Player::PlayerBlock->PlayerAnimator.get()) animator->Play(clip, 0.0f);
}

// A direction of 0 or more leaves the sprite unflipped.
void BInputManager::Face(int32_t dir) {
    if (!Player::PlayerBlock) return;
    if (GameObject* visual = Player::PlayerBlock->TransformHandle.get())
        if (auto* sprite = visual->GetComponentInChildren<SpriteRenderer>(true)) sprite->flipX = dir < 0;
}

// The landing cell is examined and the whole of `move` filled before the jump starts, since the
// callbacks know the move only through that struct.
void BInputManager::doMove(Block& target) {
    std::shared_ptr<PlayerBlock> player = Player::PlayerBlock;
    const int32_t dir = target.x - player->x;
    if (dir == 0) {
        onInputActionComplete();
        return;
    }
    HandleBeforePlayerMoved.Invoke(&target);

    World& world = World::Instance();
    const int32_t landX = target.x;
    // The character lands in the cell above the target: stepping onto a block at (4, 7) ends at
    // (4, 8).
    const uint32_t landY = target.y + 1;
    // Must be read before MoveBlockTo below, which puts the character into this cell.
    Block* occupant = world.Item(landX, landY);
    PortalBlock* portal = occupant ? dynamic_cast<PortalBlock*>(occupant) : nullptr;
    // Kept alive for the end of the jump: the character takes over the landing cell.
    std::shared_ptr<Block> portalKeep = portal ? portal->shared_from_this() : nullptr;

    move.dir = dir;
    move.landY = landY;
    // The starting cell is noted before the character is moved; the score change and the door
    // clean-up need it later.
    move.oldX = player->x;
    move.oldRow = player->y;
    move.blockAboveTarget = occupant && occupant->Is<EnterableBlock>() ? occupant->shared_from_this() : nullptr;
    move.landedOnElevator = target.Is<ElevatorBlock>();
    move.elevator = move.landedOnElevator ? target.shared_from_this() : nullptr;
    move.landsInDoor = occupant && occupant->Is<DoorBlock>();
    const Vector2 offset = portal ? Vector2(0.0f, 25.0f) : Vector2(0.0f, 0.0f);

    GameObject* visual = player->TransformHandle.get();
    move.hitbox = visual ? visual->GetComponentInChildren<Collider2D>(true) : nullptr;

    world.MoveBlockTo(player.get(), landX, landY, false);

    // The off-screen question is asked only when an enterable block waits in the landing cell; for
    // other landings the flag stays false.
    move.willBeDead = false;
    if (move.blockAboveTarget && Hooks.WillPlayerBeOffScreen)
        move.willBeDead = Hooks.WillPlayerBeOffScreen(PlayerBlock::PlayerToWorldSpace(landX, landY));

    if (Hooks.LeadCamera) Hooks.LeadCamera(dir);
    // An elevator landing leaves the camera's target row alone and only sets a faster follow rate.
    // Otherwise the target rises to the row of the block being stepped on, not to the landing row
    // above it.
    if (move.landedOnElevator) {
        if (Hooks.SetCameraFollowRate) Hooks.SetCameraFollowRate(4.0f);
    } else {
        if (Hooks.RaiseCameraTarget) Hooks.RaiseCameraTarget(PlayerBlock::PlayerToWorldSpace(0, target.y).y);
        if (Hooks.SetCameraFollowRate) Hooks.SetCameraFollowRate(2.5f);
    }

    // The "Jump" clip is used when there are no jump settings or AltJumpTime is 0; with a length
    // such as 0.3 the clip is skipped.
    move.useClip = !Player::CurrentJumpMotion || Player::CurrentJumpMotion->AltJumpTime == 0.0f;
    move.floatMotion = Player::CurrentJumpMotion && Player::CurrentJumpMotion->CharMotionType == MotionType::Float;

    player->UpdateLocationAndTransform(landX, landY, offset, false, [this] { OnJumpStarted(); },
                                       [this] { OnJumpEnded(); });

    if (portal && Hooks.DepressPortalButton) Hooks.DepressPortalButton(*portal, 0.2f);
    if (BTrailController* trail = Player::CurrentTrailController.get()) trail->PlayMoveTrail(dir);
}

void BInputManager::OnJumpStarted() {
    Face(move.dir);
    const bool secret = Hooks.InSecretRoom ? Hooks.InSecretRoom() : World::InSpecial;
    // Both rows are unsigned, so they are cast before subtracting: from row 8 to row 6 reports -2
    // and not a huge number.
    if (!secret) ScoreManager::OnRowChange(static_cast<int32_t>(move.landY) - static_cast<int32_t>(move.oldRow));
    if (move.useClip) PlayClip("Jump");
    if (move.floatMotion) {
        BAudioManager::Instance()->PlayRandomWooshMoveSFX();
    } else {
        BAudioManager::Instance()->PlayRandomDefaultMoveSFX();
    }
    // The hitbox goes off for jumps onto an elevator or into a door, and OnJumpEnded turns it on
    // again.
    if (Collider2D* c = move.hitbox.get()) c->SetEnabled(!move.landedOnElevator && !move.landsInDoor);
}

// The kept blocks are moved into locals first, so they are released on the early returns too and
// the member no longer holds them when a hook runs. Both early returns leave currentAction set, so
// no further tap is carried out after them.
void BInputManager::OnJumpEnded() {
    std::shared_ptr<Block> elevator = std::move(move.elevator);
    std::shared_ptr<Block> enterable = std::move(move.blockAboveTarget);
    if (!PlayGate::Allowed()) return;
    const bool invulnerable = Hooks.IsInvulnerable && Hooks.IsInvulnerable();
    if (move.willBeDead && !invulnerable) return;
    if (Collider2D* c = move.hitbox.get()) c->SetEnabled(true);
    if (Hooks.DoorCleanUp) Hooks.DoorCleanUp(move.oldX, move.oldRow);
    // During a ride currentAction stays set, which holds back Update until EndActionWithoutIdle or
    // onInputActionComplete is called. Without a ride hook the action ends here.
    if (move.landedOnElevator) {
        ClearQueue();
        PlayClip("Idle");
        if (Hooks.StartElevatorRide && elevator) Hooks.StartElevatorRide(static_cast<ElevatorBlock&>(*elevator));
        else onInputActionComplete();
        return;
    }
    // The action is ended before the door or portal is engaged, so the hook finds no current
    // action.
    onInputActionComplete();
    if (enterable && Hooks.EngageEnterableBlock) Hooks.EngageEnterableBlock(static_cast<EnterableBlock&>(*enterable));
}

void BInputManager::doBreak(Block& target) {
    std::shared_ptr<PlayerBlock> player = Player::PlayerBlock;
    const int32_t dir = target.x - player->x;
    float duration = 0.0f;
    if (Animator* animator = player->PlayerAnimator.get()) {
        const float rate = animator->GetClipFrameRate("BreakBlock");
        if (rate > 0.0f) duration = static_cast<float>(animator->GetClipFrameCount("BreakBlock")) / rate;
    }
    if (Hooks.LeadCamera) Hooks.LeadCamera(dir);
    BreakPacket packet;
    // The unchecked cast relies on Update having tested the target for BreakableBlock.
    packet.Target = std::static_pointer_cast<BreakableBlock>(target.shared_from_this());
    packet.Time = duration;
    breakDir = dir;
    packet.OnMotionStarted = [this] {
        Face(breakDir);
        PlayClip("BreakBlock");
    };
    packet.OnMotionEnded = [this] { onInputActionComplete(); };
    GameObject* visual = player->TransformHandle.get();
    // The break runs on the visual, so without one the action has to end here or input would stay
    // blocked.
    if (!visual) {
        onInputActionComplete();
        return;
    }
    BBlockBreak::SetBlockToBreak(visual, std::move(packet));
}

}  // namespace gf
