#include "world/InputManager.h"

#include "hazards/BlockBreak.h"
#include "platform/Animator.h"
#include "platform/Collider2D.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/SpriteRenderer.h"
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
    if (instance == this) instance = nullptr;
}

void BInputManager::AddInputToQueue(Player::BlockGetter getter) {
    if (Player::InElevator || !getter || !Player::PlayerBlock) return;
    Block* block = getter();
    if (!block) return;
    const int32_t direction = block->x - Player::PlayerBlock->x;
    if (direction != previousDirection) {
        ClearQueue();
        previousDirection = direction;
        if (GameObject* visual = Player::PlayerBlock->TransformHandle.get())
            if (BBlockBreak* running = visual->GetComponent<BBlockBreak>()) running->AttemptInterrupt();
    }
    if (!queued) queued = getter;
}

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

void BInputManager::Face(int32_t dir) {
    if (!Player::PlayerBlock) return;
    if (GameObject* visual = Player::PlayerBlock->TransformHandle.get())
        if (auto* sprite = visual->GetComponentInChildren<SpriteRenderer>(true)) sprite->flipX = dir < 0;
}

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
    const uint32_t landY = target.y + 1;
    Block* occupant = world.Item(landX, landY);
    std::shared_ptr<Block> blockAboveTarget =
        occupant && occupant->Is<EnterableBlock>() ? occupant->shared_from_this() : nullptr;
    PortalBlock* portal = occupant ? dynamic_cast<PortalBlock*>(occupant) : nullptr;
    std::shared_ptr<Block> portalKeep = portal ? portal->shared_from_this() : nullptr;
    const bool landedOnElevator = target.Is<ElevatorBlock>();
    std::shared_ptr<Block> elevatorKeep = landedOnElevator ? target.shared_from_this() : nullptr;
    const bool landsInDoor = occupant && occupant->Is<DoorBlock>();
    const Vector2 offset = portal ? Vector2(0.0f, 25.0f) : Vector2(0.0f, 0.0f);

    GameObject* visual = player->TransformHandle.get();
    Ref<Collider2D> hitbox = visual ? visual->GetComponentInChildren<Collider2D>(true) : nullptr;

    const uint32_t oldRow = player->y;
    world.MoveBlockTo(player.get(), landX, landY, false);

    bool willBeDead = false;
    if (blockAboveTarget && Hooks.WillPlayerBeOffScreen)
        willBeDead = Hooks.WillPlayerBeOffScreen(PlayerBlock::PlayerToWorldSpace(landX, landY));

    if (Hooks.LeadCamera) Hooks.LeadCamera(dir);
    if (landedOnElevator) {
        if (Hooks.SetCameraFollowRate) Hooks.SetCameraFollowRate(4.0f);
    } else {
        if (Hooks.RaiseCameraTarget) Hooks.RaiseCameraTarget(PlayerBlock::PlayerToWorldSpace(0, target.y).y);
        if (Hooks.SetCameraFollowRate) Hooks.SetCameraFollowRate(2.5f);
    }

    const bool useClip = !Player::CurrentJumpMotion || Player::CurrentJumpMotion->AltJumpTime == 0.0f;
    const bool floatMotion =
        Player::CurrentJumpMotion && Player::CurrentJumpMotion->CharMotionType == MotionType::Float;

    auto onStart = [this, dir, landY, oldRow, useClip, floatMotion, landedOnElevator, landsInDoor, hitbox] {
        Face(dir);
        const bool secret = Hooks.InSecretRoom ? Hooks.InSecretRoom() : World::InSpecial;
        if (!secret) ScoreManager::OnRowChange(static_cast<int32_t>(landY) - static_cast<int32_t>(oldRow));
        if (useClip) PlayClip("Jump");
        if (Hooks.PlayMoveSound) Hooks.PlayMoveSound(floatMotion);
        if (Collider2D* c = hitbox.get()) c->SetEnabled(!landedOnElevator && !landsInDoor);
    };
    auto onEnd = [this, willBeDead, hitbox, landedOnElevator, elevatorKeep, blockAboveTarget] {
        if (!PlayGate::Allowed()) return;
        const bool invulnerable = Hooks.IsInvulnerable && Hooks.IsInvulnerable();
        if (willBeDead && !invulnerable) return;
        if (Collider2D* c = hitbox.get()) c->SetEnabled(true);
        if (Hooks.DoorCleanUp) Hooks.DoorCleanUp();
        if (landedOnElevator) {
            ClearQueue();
            PlayClip("Idle");
            if (Hooks.StartElevatorRide) Hooks.StartElevatorRide(static_cast<ElevatorBlock&>(*elevatorKeep));
            else onInputActionComplete();
            return;
        }
        onInputActionComplete();
        if (blockAboveTarget && Hooks.EngageEnterableBlock)
            Hooks.EngageEnterableBlock(static_cast<EnterableBlock&>(*blockAboveTarget));
    };
    player->UpdateLocationAndTransform(landX, landY, offset, false, onStart, onEnd);

    if (portal && Hooks.DepressPortalButton) Hooks.DepressPortalButton(*portal, 0.2f);
    if (BTrailController* trail = Player::CurrentTrailController.get()) trail->PlayMoveTrail(dir);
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
    packet.Target = std::static_pointer_cast<BreakableBlock>(target.shared_from_this());
    packet.Time = duration;
    packet.OnMotionStarted = [this, dir] {
        Face(dir);
        PlayClip("BreakBlock");
    };
    packet.OnMotionEnded = [this] { onInputActionComplete(); };
    GameObject* visual = player->TransformHandle.get();
    if (!visual) {
        onInputActionComplete();
        return;
    }
    BBlockBreak::SetBlockToBreak(visual, std::move(packet));
}

}  // namespace gf
