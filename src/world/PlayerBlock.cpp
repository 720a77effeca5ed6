/*
 * Builds the character's visual, moves it between cells and removes its shield. CreateVisual comes
 * first: it fills TransformHandle, PlayerAnimator and the current jump motion and trail controller
 * in Player, which the other methods read back through handles that may be empty. A move updates
 * the cell at once, then either places the visual or hands BBlockMotion a packet timed by
 * JumpDuration.
 */
#include "world/PlayerBlock.h"

#include <string>
#include <vector>

#include "app/DisablePrinter.h"
#include "platform/Animator.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Tween.h"
#include "platform/media/AudioListener.h"
#include "world/BlockMotion.h"
#include "world/CharacterTemplates.h"
#include "world/GameplayCameraSettings.h"
#include "world/JumpMotion.h"
#include "world/Player.h"
#include "world/TrailController.h"

namespace gf {

Vector3 PlayerBlock::PlayerToWorldSpace(int32_t cx, uint32_t cy) {
    Vector3 p = BlockSpaceToWorldSpace(cx, cy);
    p.y -= static_cast<float>(GameplayCameraSettings::BlockSize / 2);
    p.z = 0.0f;
    return p;
}

GameObject* PlayerBlock::CreateVisual(bool /*forceNonPool*/) {
    CharacterTemplates::EnsureRegistered();
    GameObject* character =
        Instantiate(std::string(CharacterPathPrefix) + SkinName(Player::CurrentSkin));
    // Leaving here keeps Player's statics and this block's handles as they were.
    if (!character) return nullptr;
    PlayerGameObject = character;

    character->AddComponent<BDisablePrinter>();
    Player::CurrentTrailController = character->AddComponent<BTrailController>();

    // Sound is heard from the character's position.
    for (AudioListener* listener : GameObject::FindObjectsOfType<AudioListener>()) Destroy(listener);
    // Must follow the loop above, or the search would find this listener and destroy it too.
    character->AddComponent<AudioListener>();

    Player::CurrentJumpMotion = character->GetComponentInChildren<BJumpMotion>(true);
    Animator* animator = character->GetComponentInChildren<Animator>(true);
    PlayerAnimator = animator;
    if (animator) {
        // An AltJumpTime of 0 means the clip sets the pace, so its rate is fixed here for
        // JumpDuration to measure; otherwise the clip keeps its own rate.
        if (!Player::CurrentJumpMotion || Player::CurrentJumpMotion->AltJumpTime == 0.0f)
            animator->SetClipFrameRate("Jump", jumpFps);
        animator->SetClipFrameRate("BreakBlock", breakFps);
    }

    TransformHandle = character;
    character->transform()->SetPosition(PlayerToWorldSpace(x, y));
    character->SetName(ClassName());
    character->SetTag("Player");

    if (ShieldActive) {
        if (GameObject* shield = Instantiate(Resources::LoadPrefab(ShieldPath), character->transform())) {
            // BreakShield finds the child by this exact name.
            shield->SetName("shield");
            // Raises the shield by the half block that PlayerToWorldSpace took off the character.
            shield->transform()->SetLocalPosition(
                Vector3(0.0f, static_cast<float>(GameplayCameraSettings::BlockSize / 2), 0.0f));
        }
    }
    return character;
}

float PlayerBlock::JumpDuration() const {
    if (BJumpMotion* motion = Player::CurrentJumpMotion.get(); motion && motion->AltJumpTime != 0.0f)
        return motion->AltJumpTime;
    if (Animator* animator = PlayerAnimator.get()) {
        const float rate = animator->GetClipFrameRate("Jump");
        // Frames over rate gives seconds: 9 frames at 18 fps last 0.5 s. A rate of 0 would divide
        // by zero, so it falls through to 0.
        if (rate > 0.0f) return static_cast<float>(animator->GetClipFrameCount("Jump")) / rate;
    }
    return 0.0f;
}

void PlayerBlock::UpdateLocationAndTransform(int32_t nx, uint32_t ny, Vector2 offset, bool immediate,
                                             const std::function<void()>& onStart,
                                             const std::function<void()>& onEnd) {
    // The cell changes before the jump starts and even without a visual; in that case neither
    // callback runs.
    SetCell(nx, ny);
    Vector3 destination = BlockSpaceToWorldSpace(nx, ny) + Vector3(offset.x, offset.y, 0.0f);
    destination.y -= static_cast<float>(GameplayCameraSettings::BlockSize / 2);
    destination.z = 0.0f;
    GameObject* visual = TransformHandle.get();
    if (!visual) return;
    if (immediate) {
        visual->transform()->SetPosition(destination);
        return;
    }
    JumpMotionPacket packet;
    packet.Destination = destination;
    packet.Time = JumpDuration();
    // Passes the address of the component's own curve; without a jump motion the packet keeps its
    // default.
    if (BJumpMotion* motion = Player::CurrentJumpMotion.get()) packet.Curve = &motion->MotionPath;
    packet.OnMotionStarted = onStart;
    packet.OnMotionEnded = onEnd;
    BBlockMotion::SetBlockInJumpMotion(visual, std::move(packet));
}

bool PlayerBlock::BreakShield() {
    if (!ShieldActive) return false;
    // Cleared before the visual is looked up, so a second call during the tween returns false.
    ShieldActive = false;
    GameObject* character = TransformHandle.get();
    Transform* shield = character ? character->transform()->Find("shield") : nullptr;
    if (!shield) {
        Log::Error("Removing shield but no visual was available");
        return false;
    }
    GameObject* shieldObject = shield->gameObject();
    const Vector3 grown = shield->localScale() * 2.0f;
    Ref<GameObject> target = shieldObject;
    Tween::Scale(shield, grown, 0.35f).SetEase(Ease::InBack).OnComplete([target] {
        // The shield may already be gone when the tween ends, hence the check.
        if (GameObject* g = target.get()) Destroy(g);
    });
    return true;
}

}  // namespace gf
