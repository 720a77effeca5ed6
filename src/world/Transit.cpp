/*
 * Connects the end of a character's move to the longer sequences it can set off. Awake installs
 * hooks on the input manager that find the live component and pass it the elevator, door or
 * portal. Doors are handled here: EnterDoor takes the key, switches the game to Transition and
 * starts DoorFade, which runs the room swap at its dark moment and returns the game to Gameplay.
 * Rides and portal transfers are handed to ElevatorRide and PortalTransfer. The two door pointers
 * link the sequences, since the swap sets or hides those doors and the clean-up hook later shrinks
 * and forgets them.
 */
#include "world/Transit.h"

#include <vector>

#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "platform/SpriteRenderer.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "platform/Tween.h"
#include "platform/media/AudioClip.h"
#include "presentation/AudioManager.h"
#include "progression/Spinner.h"
#include "run/GameStateManager.h"
#include "world/ElevatorBlock.h"
#include "world/ElevatorRide.h"
#include "world/EnterableBlock.h"
#include "world/InputManager.h"
#include "world/Player.h"
#include "world/PortalTransfer.h"
#include "world/SpecialRoomSwap.h"
#include "world/World.h"

namespace gf {

namespace {
const bool registered = [] {
    Engine::AddResetHook([] { BTransit::Reset(); });
    return true;
}();

// One half of the door's fade without a scene manager (its fade time), real seconds.
constexpr float kFadeHalf = 0.5f;
constexpr float kMusicFadeOut = 0.3f;
constexpr float kDoorShrinkTime = 0.75f;
constexpr float kDoorShakeDegrees = 10.0f;

void LoadIfUnset(std::shared_ptr<AudioClip>& clip, const char* path) {
    if (!clip) clip = Resources::Load<AudioClip>(path);
}
}  // namespace

// Observers are dropped along with the instance, so they must subscribe again after an engine
// reset.
void BTransit::Reset() {
    instance = nullptr;
    EnvStreakHook = nullptr;
    HazardSpawnersHook = nullptr;
    HandlePortalEntered.Clear();
    HandleElevatorRideStarted.Clear();
    HandleSecretRoomEntered.Clear();
}

void BTransit::Awake() {
    instance = this;
    LoadIfUnset(DoorUnlock, "Audio/sfx_door_unlock");
    LoadIfUnset(DoorOpen, "Audio/sfx_door_open");
    LoadIfUnset(DoorClose, "Audio/sfx_door_close");
    LoadIfUnset(CraneButton, "Audio/sfx_crane_button");
    LoadIfUnset(CraneEnter, "Audio/sfx_crane_enter");
    LoadIfUnset(CraneClamp, "Audio/sfx_crane_clamp");
    LoadIfUnset(CraneRushStart, "Audio/sfx_crane_rush_start");
    LoadIfUnset(CraneRushLoop, "Audio/sfx_crane_rush_loop");
    LoadIfUnset(CraneRushEnd, "Audio/sfx_crane_rush_end");
    LoadIfUnset(CraneExit, "Audio/sfx_crane_exit");
    if (!SpinnerPrefab) SpinnerPrefab = Resources::LoadPrefab(BSpinner::TemplatePath);

    MoveHooks& hooks = BInputManager::Hooks;
    // These hooks capture nothing and look up Instance() when called, so they may outlive this
    // component. With no instance there is no ride to finish the move, so the pending input action
    // is ended directly.
    hooks.StartElevatorRide = [](ElevatorBlock& elevator) {
        if (BTransit* t = Instance()) t->engageElevator(elevator);
        else if (BInputManager* input = BInputManager::Instance()) input->EndActionWithoutIdle();
    };
    hooks.EngageEnterableBlock = [](EnterableBlock& block) {
        if (BTransit* t = Instance()) t->engageEnterableBlock(block);
    };
    hooks.DepressPortalButton = [](PortalBlock& portal, float delay) { DepressButton(portal, delay); };
    hooks.DoorCleanUp = [](int32_t oldX, uint32_t oldY) {
        BTransit* t = Instance();
        if (!t) return;
        // The conditional yields the member itself, not a copy, so the clean-up clears
        // doorInSpecial or doorToSpecial in place.
        destroyDoorIfPlayerLeftDoorBlock(World::InSpecial ? t->doorInSpecial : t->doorToSpecial, oldX, oldY);
    };
    // A run torn down inside a secret room brings the climb back before clearing it.
    BGameStateManager::Services.DestroySpecialRoomWorld = [] { return SpecialRoomSwap::DestroySpecialRoomWorld(); };
}

void BTransit::OnDestroy() {
    // A newer component may already have taken over in Awake; the check keeps the older one from
    // clearing its pointer.
    if (instance == this) instance = nullptr;
}

void BTransit::PlaySfx(const std::shared_ptr<AudioClip>& clip, bool loop) {
    if (!clip) return;
    BAudioManager::Instance()->CreateAndPlayAudio(clip, loop, 1.0f, AudioType::Sfx);
}

void BTransit::engageElevator(ElevatorBlock& elevator) {
    HandleElevatorRideStarted.Invoke();
    // The ride gets shared ownership of the block, which keeps it alive for the routine even if
    // the grid lets go of it.
    StartRoutine(ElevatorRide::Run(*this, std::static_pointer_cast<ElevatorBlock>(elevator.shared_from_this())));
}

void BTransit::engageEnterableBlock(EnterableBlock& block) {
    if (auto* door = dynamic_cast<DoorBlock*>(&block)) {
        EnterDoor(*door);
        return;
    }
    if (auto* portal = dynamic_cast<PortalBlock*>(&block))
        PortalTransfer::Enter(*this, std::static_pointer_cast<PortalBlock>(portal->shared_from_this()));
}

void BTransit::EnterDoor(DoorBlock& door) {
    // A door works once. This also stops a landing on the room's entry door, which the swap has
    // already marked, from leading straight back out.
    if (door.HasBeenEntered) return;
    // Doors never look at their locked flag: every main-world door takes a key, every door in a
    // room lets the character out.
    const bool leavingRoom = World::InSpecial;
    // Nothing has been changed yet at this point, so the same door can still be entered on a later
    // landing with a key.
    if (!leavingRoom && Player::KeyCount() == 0) return;  // a plain landing
    BInputManager* input = BInputManager::Instance();
    if (!leavingRoom) {
        // Must be set before the fade starts, because the swap hides this door through
        // SetDoorToSpecialVisible and shows it again on the way back.
        doorToSpecial = std::static_pointer_cast<DoorBlock>(door.shared_from_this());
        if (GameObject* visual = door.TransformHandle.get()) visual->SetTag("Untagged");
    }
    door.HasBeenEntered = true;
    // The check above guarantees at least one key here, so the count cannot drop below zero: 1
    // becomes 0. Leaving a room costs nothing.
    if (!leavingRoom) Player::SetKeyCount(Player::KeyCount() - 1);
    if (input) input->ClearQueue();
    // Queued moves are cleared first and the state then stays Transition until the swap or the end
    // of the fade sets Gameplay.
    BGameStateManager::SetCurrentGameState(GameState::Transition);
    if (!leavingRoom) PlaySfx(DoorUnlock);
    PlaySfx(DoorOpen);
    BAudioManager::Instance()->StopMusic(kMusicFadeOut);
    StartRoutine(DoorFade(leavingRoom));
    if (!leavingRoom) HandleSecretRoomEntered.Invoke();
}

Routine BTransit::DoorFade(bool leavingRoom) {
    std::function<Routine()> dark =
        leavingRoom ? &SpecialRoomSwap::DestroySpecialRoomWorld : &SpecialRoomSwap::CreateSpecialRoomWorld;
    // The clear step may run after this component is gone. The weak reference then skips only the
    // sound, while the state still returns to Gameplay.
    const Ref<BTransit> self = this;
    std::function<Routine()> clear = [self] {
        BGameStateManager::SetCurrentGameState(GameState::Gameplay);
        if (BTransit* transit = self.get()) transit->PlaySfx(transit->DoorClose);
        return Routine();
    };
    for (;;) {
        // Looked up again on each pass, so if the service disappears while a request is being
        // refused, the loop ends in the fallback instead of waiting on.
        const auto& startFade = BGameStateManager::Services.StartFade;
        if (!startFade) break;
        // Once accepted, the two callbacks carry the rest of the sequence and this routine has
        // nothing left to do.
        if (startFade(dark, clear)) co_return;
        co_await NextFrame();
    }
    co_await DoorFadeWithoutOverlay(leavingRoom);
}

Routine BTransit::DoorFadeWithoutOverlay(bool leavingRoom) {
    // Real time passes even when game time is scaled or stopped. The whole fallback lasts 0.5 s,
    // the swap's own frames, then another 0.5 s.
    co_await RealSeconds(kFadeHalf);
    // Dark step: the world swap into the secret room or back out of it.
    if (leavingRoom) co_await SpecialRoomSwap::DestroySpecialRoomWorld();
    else co_await SpecialRoomSwap::CreateSpecialRoomWorld();
    co_await RealSeconds(kFadeHalf);
    // Needed above all when leaving: CreateSpecialRoomWorld sets Gameplay itself,
    // DestroySpecialRoomWorld leaves the state alone.
    BGameStateManager::SetCurrentGameState(GameState::Gameplay);
    PlaySfx(DoorClose);
}

void BTransit::SetDoorToSpecialVisible(bool visible) {
    if (!doorToSpecial) return;
    GameObject* visual = doorToSpecial->TransformHandle.get();
    if (!visual) return;
    std::vector<SpriteRenderer*> renderers;
    visual->GetComponentsInChildren(renderers, true);
    // Only the renderers are switched, so the door's object keeps its active state.
    for (SpriteRenderer* r : renderers) r->isVisible = visible;
}

void BTransit::destroyDoorIfPlayerLeftDoorBlock(std::shared_ptr<DoorBlock>& door, int32_t oldX, uint32_t oldY) {
    // The old cell must match exactly: for an entered door at column 3, row 12, a move starting at
    // 3, 12 shrinks it, while one starting at 4, 12 leaves it alone.
    if (!door || !door->HasBeenEntered || door->x != oldX || door->y != oldY) return;
    GameObject* visual = door->TransformHandle.get();
    if (!visual) return;
    Transform* t = visual->transform();
    Tween::Scale(t, Vector3::zero(), kDoorShrinkTime).SetEase(Ease::InElastic);
    Tween::RotateZ(t, t->localEulerAngles().z + kDoorShakeDegrees, kDoorShrinkTime).SetEase(Ease::Shake);
    // Clearing the caller's pointer makes later calls return at the first test, so the tweens are
    // not started twice. They work on the visual's transform and do not need the block.
    door = nullptr;
}

void BTransit::DepressButton(PortalBlock& portal, float delay) {
    GameObject* visual = portal.TransformHandle.get();
    Transform* button = visual ? visual->transform()->GetChild(0) : nullptr;
    if (!button) return;
    // The button may be destroyed during the delay, so the callback holds a weak reference and
    // checks it before use.
    Ref<GameObject> buttonRef = button->gameObject();
    // A zero-length tween started with the delay serves as the timer.
    Tween::DelayedCall(button->gameObject(), delay, [buttonRef] {
        if (GameObject* b = buttonRef.get())
            if (Animator* animator = b->GetComponent<Animator>()) animator->SetTrigger("Depress");
    });
}

}  // namespace gf
