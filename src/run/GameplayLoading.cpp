/*
 * Runs the opening of a run as two nested routines. LoadingRoutine waits for the world, fills the
 * pools and starts the curtains, then awaits CraneIntro, which hides the character, grips it and
 * lowers it into place. The two agree through the global game state: without the tutorial it is
 * set to Countdown before the crane moves, and CraneIntro makes the countdown only if it finds
 * that state. With the tutorial, LoadingRoutine makes it later, once the state turns to Countdown.
 */
#include "run/GameplayLoading.h"

#include <vector>

#include "app/LoadingScreen.h"
#include "generation/ChunkGenerator.h"
#include "generation/EnvironmentManager.h"
#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/SpriteRenderer.h"
#include "platform/Tween.h"
#include "run/GameStateManager.h"
#include "world/EnterableBlock.h"
#include "presentation/ObjectPool.h"
#include "world/Player.h"
#include "world/PlayerBlock.h"

namespace gf {

namespace {
const bool registered = [] {
    Engine::AddResetHook([] { BGameplayLoading::Reset(); });
    return true;
}();

// The renderers of the character's own sprite (not its children: trail, shield, crane).
void SetRenderersShown(GameObject* object, bool shown) {
    if (!object) return;
    std::vector<SpriteRenderer*> renderers;
    object->GetComponents(renderers);
    for (SpriteRenderer* r : renderers) r->isVisible = shown;
}
}  // namespace

void BGameplayLoading::Reset() {
    // Back to true so that the next LoadingRoutine holds at its first wait until the flag is
    // cleared again.
    isLoading = true;
    Preloads = {};
}

void BGameplayLoading::Awake() { BGameStateManager::SetCurrentGameState(GameState::Loading); }

void BGameplayLoading::Start() {
    StartRoutine(LoadingRoutine());
    // Has to be set before the switch below, which picks the environment for this run.
    if (ChunkGenerator::GenerateTutorial) EnvironmentManager::ForceNextEnvironment = GameEnvironment::Grass;
    EnvironmentManager::SwitchToNextEnvironment();
}

Routine BGameplayLoading::LoadingRoutine() {
    co_await While([] { return isLoading; });

    DoorBlock::LoadResources();
    if (ObjectPool* doors = DoorBlock::DoorPool()) co_await doors->Fill(3, 3);
    PortalBlock::LoadResources();
    if (ObjectPool* portals = PortalBlock::PortalPool()) co_await portals->Fill(3, 3);
    if (Preloads.CoinsFromCrates) co_await Preloads.CoinsFromCrates();
    if (Preloads.Pickups) Preloads.Pickups();

    if (BLoadingScreen* curtains = LoadingScreenImpl.get()) curtains->StartRoutine(curtains->OpenCurtains());
    // Read once, so the choice made before the crane intro and the one made after it agree even if
    // the flag changes in between.
    const bool tutorial = ChunkGenerator::GenerateTutorial;
    if (!tutorial) BGameStateManager::SetCurrentGameState(GameState::Countdown);

    co_await CraneIntro();

    if (tutorial) {
        BGameStateManager::SetCurrentGameState(GameState::Tutorial);
        co_await Until([] { return BGameStateManager::CurrentGameState() == GameState::Countdown; });
        CreateCountdown();
    }
}

void BGameplayLoading::SetCharacterShown(bool shown) {
    const PlayerBlock* player = Player::PlayerBlock.get();
    GameObject* visual = player ? player->TransformHandle.get() : nullptr;
    if (!visual) return;
    SetRenderersShown(visual, shown);
    // The shield has its own renderers, which the call above does not reach, so it is looked up by
    // tag. A null result is ignored by SetRenderersShown.
    if (visual->transform()->childCount() > 0) SetRenderersShown(GameObject::FindWithTag("Shield"), shown);
}

void BGameplayLoading::CreateCountdown() {
    if (countdown) return;
    countdown = Instantiate(CountdownPrefab.get());
}

Routine BGameplayLoading::CraneIntro() {
    GameObject* crane = CraneObject.get();
    const PlayerBlock* player = Player::PlayerBlock.get();
    GameObject* visual = player ? player->TransformHandle.get() : nullptr;
    if (!crane || !visual) {
        // Nothing to lower: play still has to start.
        if (BGameStateManager::CurrentGameState() == GameState::Countdown) CreateCountdown();
        co_return;
    }
    Ref<GameObject> craneRef = crane;
    Ref<GameObject> visualRef = visual;

    crane->SetActive(true);
    if (Animator* claws = crane->GetComponentInChildren<Animator>()) claws->SetTrigger("ClampTrigger");
    SetCharacterShown(false);
    co_await Seconds(ClampTime);
    // Objects can be destroyed while the routine is suspended, so the references are tested again
    // after each wait.
    if (!craneRef || !visualRef) co_return;

    Transform* craneT = craneRef->transform();
    Transform* cameraT = craneT->parent();
    // Taken while the crane still hangs under its first parent: this is the offset it returns to
    // at the end, and the lines below overwrite it.
    const Vector3 restLocal = craneT->localPosition();
    craneT->SetParent(visualRef->transform(), false);
    craneT->SetLocalPosition(Vector3::zero());
    SetCharacterShown(true);
    // Comes after the 0.5 s clamp, so the countdown object exists during the remaining 2 + 0.25 +
    // 1 = 3.25 s of the intro.
    if (BGameStateManager::CurrentGameState() == GameState::Countdown) CreateCountdown();
    // The tween's target, so it must be read before the jump to the start row. Only the character
    // is tweened; the crane follows as its child.
    const Vector3 stand = visualRef->transform()->position();
    visualRef->transform()->SetPosition(PlayerBlock::PlayerToWorldSpace(0, CraneStartRow));
    Tween::Move(visualRef->transform(), stand, LowerTime).SetEase(Ease::OutExpo);
    co_await Seconds(LowerTime);
    if (!craneRef) co_return;

    if (Animator* claws = craneRef->GetComponentInChildren<Animator>()) claws->SetTrigger("UnclampTrigger");
    co_await Seconds(UnclampTime);
    if (!craneRef) co_return;

    // Back under the camera where it let go, then home in the camera's space, so the camera's
    // own motion meanwhile does not leave the crane behind.
    craneT = craneRef->transform();
    craneT->SetParent(cameraT, true);
    Tween::MoveLocal(craneT, restLocal, ReturnTime).SetEase(Ease::InBack);
    co_await Seconds(ReturnTime);
    if (!craneRef) co_return;

    // The wait and the tween are timed separately, so the exact rest offset is set before the
    // crane is hidden.
    craneRef->transform()->SetLocalPosition(restLocal);
    craneRef->SetActive(false);
}

}  // namespace gf
