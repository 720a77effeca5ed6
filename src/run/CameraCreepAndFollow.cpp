/*
 * Eases the main camera towards a target height and a sideways lead, and reports when the
 * character drops out of view. Input moves arrive through static hooks that raise targetRow, set
 * the lead or change the vertical rate, while Update raises the target during elevator rides.
 * LateUpdate then adds the creep, moves the camera and tests the character against the new view.
 * Go starts a run's state afresh by swapping the component instead of resetting its fields.
 */
#include "run/CameraCreepAndFollow.h"

#include <algorithm>
#include <vector>

#include "generation/DifficultyManager.h"
#include "hazards/BlockBreak.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "run/CameraShake.h"
#include "run/GameStateManager.h"
#include "world/GameplayCameraSettings.h"
#include "world/InputManager.h"
#include "world/Player.h"
#include "world/PlayerBlock.h"

namespace gf {

namespace {
const bool registered = [] {
    // The event is static, so its subscribers would outlast any follower; the engine reset drops
    // them.
    Engine::AddResetHook([] { BCameraCreepAndFollow::HandleTargetOffScreen.Clear(); });
    return true;
}();

constexpr float kBlock = static_cast<float>(GameplayCameraSettings::BlockSize);
}  // namespace

BCameraCreepAndFollow* BCameraCreepAndFollow::OnMainCamera() {
    Camera* main = Camera::main();
    if (!main) return nullptr;
    // A follower replaced by Go this frame is still attached until the end of the frame. Walked
    // by index: asked every frame, this must not allocate.
    const GameObject* holder = main->gameObject();
    for (size_t i = 0; i < holder->componentCount(); ++i) {
        auto* follower = dynamic_cast<BCameraCreepAndFollow*>(holder->componentAt(i));
        if (follower && !follower->isDestroyPending()) return follower;
    }
    return nullptr;
}

void BCameraCreepAndFollow::Go(const std::shared_ptr<PlayerBlock>& target, bool doCreep) {
    if (!target) return;
    Camera* main = Camera::main();
    if (!main) return;
    GameObject* holder = main->gameObject();
    // The old follower goes at once: two followers would both drive the camera this frame.
    std::vector<BCameraCreepAndFollow*> old;
    holder->GetComponents(old);
    for (BCameraCreepAndFollow* follower : old) {
        follower->StopAllRoutines();
        follower->SetEnabled(false);
        Destroy(follower);
    }
    auto* follow = holder->AddComponent<BCameraCreepAndFollow>();
    follow->target = target;
    follow->calledOffScreen = false;
    follow->doCreep = doCreep;
    // Column 0 will do because just the height is used. Assigned directly, since SetTargetRow
    // would keep the initial 0 over a negative height.
    follow->targetRow = PlayerBlock::PlayerToWorldSpace(0, target->y).y;
    follow->verticalLerpRate = DefaultLerpRate;
}

bool BCameraCreepAndFollow::WillPlayerBeOffScreen(Vector3 worldPosition) {
    const BCameraCreepAndFollow* follow = OnMainCamera();
    return follow && follow->isPlayerDeadOffScreen(worldPosition);
}

void BCameraCreepAndFollow::InstallMoveHooks() {
    BBlockBreak::Hooks.CameraShake = [] { BCameraShake::Instance()->MediumShake(); };
    MoveHooks& hooks = BInputManager::Hooks;
    // Each hook looks the follower up when called instead of capturing one, so it stays valid
    // after Go replaces the component and does nothing when there is none.
    hooks.LeadCamera = [](int32_t dir) {
        if (BCameraCreepAndFollow* f = OnMainCamera()) f->LeadCamera(dir);
    };
    hooks.RaiseCameraTarget = [](float worldY) {
        if (BCameraCreepAndFollow* f = OnMainCamera()) f->SetTargetRow(worldY);
    };
    hooks.SetCameraFollowRate = [](float rate) {
        if (BCameraCreepAndFollow* f = OnMainCamera()) f->SetVerticalLerpRate(rate);
    };
    hooks.WillPlayerBeOffScreen = [](Vector3 landing) { return WillPlayerBeOffScreen(landing); };
}

// With a target of 300, a request for 250 leaves 300, so landing on a lower row never pulls the
// view down.
void BCameraCreepAndFollow::SetTargetRow(float worldY) { targetRow = std::max(targetRow, worldY); }

bool BCameraCreepAndFollow::isPlayerDeadOffScreen(Vector3 worldPosition) const {
    const Camera* camera = cam.get();
    if (!camera) return false;
    // Feet 0.4 block under the bottom edge put this point 0.1 above it, still on screen; feet 0.6
    // under put it 0.1 below, which counts as off.
    const Vector3 middle = worldPosition + Vector3(0.0f, percentageBeforeOffScreenDeath * kBlock, 0.0f);
    return camera->WorldToScreenPoint(middle).y < 0.0f;
}

void BCameraCreepAndFollow::Awake() {
    cam = GetComponent<Camera>();
    InstallMoveHooks();
}

void BCameraCreepAndFollow::Start() { StartRoutine(WaitForFollowDelay()); }

Routine BCameraCreepAndFollow::WaitForFollowDelay() {
    co_await Seconds(followDelay);
    delayEnded = true;
}

void BCameraCreepAndFollow::Update() {
    if (!Player::InElevator) return;
    const PlayerBlock* player = Target();
    if (!player) return;
    if (const GameObject* visual = player->TransformHandle.get()) SetTargetRow(visual->transform()->position().y);
}

void BCameraCreepAndFollow::LateUpdate() {
    const float dt = Time::deltaTime();
    if (delayEnded && doCreep && BGameStateManager::CurrentGameState() == GameState::Gameplay) {
        const BDifficultyManager* difficulty = BDifficultyManager::Instance();
        const float blocksPerSecond =
            difficulty && difficulty->HasDifficulty() ? difficulty->CurrentDifficulty().ScrollSpeed : 0.0f;
        // At 2 rows per second and a 0.02 s frame this adds 0.04 block. It runs before the target
        // check, so the creep goes on even while there is no character to follow.
        targetRow += dt * blocksPerSecond * kBlock;
    }

    const PlayerBlock* player = Target();
    const GameObject* visual = player ? player->TransformHandle.get() : nullptr;
    if (!visual) return;
    Transform* t = transform();
    const Vector3 characterPosition = visual->transform()->position();

    Vector3 p = t->position();
    // Closes a share of the remaining gap each frame: rate 2.5 with dt 0.02 covers 5 % of it, so
    // the camera trails a moving target.
    p.y = Mathf::Lerp(p.y, targetRow + FocalPointDeltaY * kBlock, verticalLerpRate * dt);
    // A non-zero lead uses the quicker rate 5; once the lead is back to 0 the view drifts to the
    // character at 1.5.
    const float rate = Mathf::Approximately(FocalPointDeltaX, 0.0f) ? horizontalEaseLerpRate : horizontalLeadLerpRate;
    p.x = Mathf::Lerp(p.x, characterPosition.x + FocalPointDeltaX * kBlock, rate * dt);
    t->SetPosition(p);

    // Tested after SetPosition so that it judges this frame's view. Without subscribers the flag
    // stays false, so one that joins later can still be told.
    if (!calledOffScreen && HandleTargetOffScreen.subscriberCount() > 0 && isPlayerDeadOffScreen(characterPosition)) {
        calledOffScreen = true;
        HandleTargetOffScreen.Invoke();
    }
}

void BCameraCreepAndFollow::LeadCamera(int32_t dir) {
    const float lead = LeadBlocks * static_cast<float>(dir);
    if (!Mathf::Approximately(FocalPointDeltaX, lead)) FocalPointDeltaX = lead;
    // The earlier reset must not cut the new lead short: moves at 0 s and 0.2 s hold it until 0.5
    // s, not 0.3 s.
    if (recenter) StopRoutine(recenter);
    recenter = StartRoutine(ResetLead());
}

Routine BCameraCreepAndFollow::ResetLead() {
    co_await Seconds(LeadResetDelay);
    FocalPointDeltaX = 0.0f;
    recenter = {};
}

Routine BCameraCreepAndFollow::RecenterCamera(float time) {
    if (const PlayerBlock* player = Target()) {
        const float y = PlayerBlock::PlayerToWorldSpace(player->x, player->y + 2).y;
        Tween::MoveY(transform(), y, time).SetEase(Ease::InOutQuad);
    }
    // Waits even when there was no target to tween to, so an awaiting caller sees the same
    // duration either way.
    co_await Seconds(time);
}

}  // namespace gf
