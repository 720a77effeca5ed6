#include "world/PortalTransfer.h"

#include <string>
#include <vector>

#include "generation/ChunkGenerator.h"
#include "hazards/ProjectileHazard.h"
#include "generation/DifficultyManager.h"
#include "generation/EnvironmentManager.h"
#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/Collider2D.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Renderer.h"
#include "platform/Resources.h"
#include "platform/Sprite.h"
#include "platform/SpriteRenderer.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "platform/Tween.h"
#include "platform/media/AudioListener.h"
#include "platform/media/AudioSource.h"
#include "presentation/AudioManager.h"
#include "presentation/BackgroundPicker.h"
#include "presentation/PrefabCache.h"
#include "presentation/WorldRenderer.h"
#include "progression/SaveLoadManager.h"
#include "progression/Spinner.h"
#include "run/CameraCreepAndFollow.h"
#include "run/GameStateManager.h"
#include "run/GameplayLoading.h"
#include "services/AnalyticsManager.h"
#include "world/BlockElevator.h"
#include "world/BlockMotion.h"
#include "world/EnterableBlock.h"
#include "world/GameplayCameraSettings.h"
#include "world/InputManager.h"
#include "world/JumpMotion.h"
#include "world/PickupBlock.h"
#include "world/Player.h"
#include "world/PlayerBlock.h"
#include "world/ScoreManager.h"
#include "world/TrailController.h"
#include "world/Transit.h"
#include "world/World.h"

namespace gf {

namespace {

constexpr float kBlock = static_cast<float>(GameplayCameraSettings::BlockSize);
// Columns either side of the character, and rows below / above it, that sink or fly in.
constexpr int32_t kSideColumns = 4;
constexpr uint32_t kSinkRowsBelow = 4;
constexpr uint32_t kSinkRowsAbove = 10;
constexpr uint32_t kFlyRowsBelow = 1;
constexpr uint32_t kFlyRowsAbove = 13;
constexpr float kReelWait = 0.1f;
constexpr float kFinalWait = 0.1f;

IPickupBob* BobOf(GameObject* visual) { return visual ? visual->GetComponent<IPickupBob>() : nullptr; }

void TriggerCrane(GameObject* crane, const char* trigger) {
    if (!crane) return;
    if (Animator* claws = crane->GetComponentInChildren<Animator>(true)) claws->SetTrigger(trigger);
}

// Fades the speed lines' sprites between alpha 0 and 1 of their own colour, frame by frame.
Routine FadeLines(Ref<GameObject> lines, float from, float to, float time) {
    float elapsed = 0.0f;
    for (;;) {
        GameObject* g = lines.get();
        if (!g) co_return;
        const float a = time > 0.0f ? std::min(elapsed / time, 1.0f) : 1.0f;
        std::vector<SpriteRenderer*> renderers;
        g->GetComponentsInChildren(renderers, true);
        for (SpriteRenderer* r : renderers) r->color.a = from + (to - from) * a;
        if (a >= 1.0f) co_return;
        co_await NextFrame();
        elapsed += Time::deltaTime();
    }
}

// The old world around the character, the portal's visual and the projectiles sink away.
void SinkOldWorld(const PlayerBlock& player, GameObject* portalVisual) {
    const World& world = World::Instance();
    const uint32_t low = player.y > kSinkRowsBelow ? player.y - kSinkRowsBelow : 0;
    auto sink = [](GameObject* visual) {
        Transform* t = visual->transform();
        Tween::MoveY(t, t->position().y - PortalTransfer::TravelBlocks * kBlock, PortalTransfer::SinkTime)
            .SetEase(Ease::InCubic);
    };
    for (int32_t x = player.x - kSideColumns; x <= player.x + kSideColumns; ++x) {
        for (uint32_t y = low; y <= player.y + kSinkRowsAbove; ++y) {
            Block* b = world.Item(x, y);
            if (!b || b == &player) continue;
            GameObject* visual = b->TransformHandle.get();
            if (!visual) continue;
            if (IPickupBob* bob = BobOf(visual)) bob->StopBobAnimation();
            sink(visual);
        }
    }
    for (BProjectileHazard* projectile : GameObject::FindObjectsOfType<BProjectileHazard>()) sink(projectile->gameObject());
    if (portalVisual) sink(portalVisual);
}

// Hides every shown renderer of `visual` (children included) and remembers it in `hidden`.
void HideRenderers(GameObject* visual, std::vector<Ref<Renderer>>& hidden) {
    if (!visual) return;
    std::vector<Renderer*> renderers;
    visual->GetComponentsInChildren(renderers, true);
    for (Renderer* r : renderers) {
        if (!r->isVisible) continue;
        r->isVisible = false;
        hidden.push_back(r);
    }
}

void ShowRenderers(std::vector<Ref<Renderer>>& hidden) {
    for (Ref<Renderer>& r : hidden)
        if (Renderer* renderer = r.get()) renderer->isVisible = true;
    hidden.clear();
}

// The new world is generated, and its blocks and character get visuals, while the crane still
// swings. None of them may be seen at their places before the fly-in: the window's blocks show
// again once they have been lifted for it, the character once the dummy gives way.
void HideNewWorldUntilFlyIn(uint32_t h, std::vector<Ref<Renderer>>& blocks, std::vector<Ref<Renderer>>& character) {
    const World& world = World::Instance();
    const Block* player = Player::PlayerBlock.get();
    const uint32_t low = h > kFlyRowsBelow ? h - kFlyRowsBelow : 0;
    for (int32_t x = -kSideColumns; x <= kSideColumns; ++x) {
        for (uint32_t y = low; y <= h + kFlyRowsAbove; ++y) {
            Block* b = world.Item(x, y);
            if (b && b != player) HideRenderers(b->TransformHandle.get(), blocks);
        }
    }
    if (player) HideRenderers(player->TransformHandle.get(), character);
}

// The new world's blocks around the start drop in from above.
void FlyInNewWorld(uint32_t h) {
    const World& world = World::Instance();
    const Block* character = Player::PlayerBlock.get();
    BWorldRenderer* renderer = BWorldRenderer::Instance();
    Transform* parent = renderer && renderer->BlockParent ? renderer->BlockParent->transform() : nullptr;
    const uint32_t low = h > kFlyRowsBelow ? h - kFlyRowsBelow : 0;
    for (int32_t x = -kSideColumns; x <= kSideColumns; ++x) {
        for (uint32_t y = low; y <= h + kFlyRowsAbove; ++y) {
            Block* b = world.Item(x, y);
            if (!b || b == character) continue;
            GameObject* visual = b->TransformHandle.get();
            if (!visual) {
                visual = b->CreateVisual();
                if (!visual) continue;
                visual->transform()->SetParent(parent, true);
            }
            IPickupBob* bob = BobOf(visual);
            if (bob) bob->StopBobAnimation();
            Transform* t = visual->transform();
            const Vector3 place = t->position();
            t->SetPosition(place + Vector3(0.0f, PortalTransfer::TravelBlocks * kBlock, 0.0f));
            Ref<GameObject> ref = visual;
            Tween::Move(t, place, PortalTransfer::FlyInTime).SetEase(Ease::OutCubic).OnComplete([ref] {
                if (IPickupBob* again = BobOf(ref.get())) again->StartBobAnimation();
            });
        }
    }
}

}  // namespace

uint32_t PortalTransfer::CameraRow(uint32_t characterRow, float aspect) {
    const float row = static_cast<float>(characterRow) + 3.0f * 0.5625f / aspect;
    return static_cast<uint32_t>(row);
}

GameObject* PortalTransfer::MakeDummy(GameObject& visual) {
    GameObject* dummy = Instantiate(&visual);
    dummy->SetName("PortalDummy");
    dummy->SetTag("Untagged");
    const Vector3 at = visual.transform()->position();
    dummy->transform()->SetPosition({at.x, at.y, DummyZ});
    std::vector<SpriteRenderer*> renderers;
    dummy->GetComponentsInChildren(renderers, true);
    for (SpriteRenderer* r : renderers) {
        r->SetSortingLayerName("PortalLines");
        r->SetSortingOrder(1);
    }
    std::vector<Component*> strip;
    std::vector<Collider2D*> colliders;
    dummy->GetComponentsInChildren(colliders, true);
    for (Collider2D* c : colliders) strip.push_back(c);
    std::vector<BJumpMotion*> jumps;
    dummy->GetComponentsInChildren(jumps, true);
    for (BJumpMotion* j : jumps) strip.push_back(j);
    std::vector<BTrailController*> trails;
    dummy->GetComponentsInChildren(trails, true);
    for (BTrailController* t : trails) strip.push_back(t);
    std::vector<BBlockMotion*> motions;
    dummy->GetComponentsInChildren(motions, true);
    for (BBlockMotion* m : motions) strip.push_back(m);
    std::vector<BBlockElevator*> rides;
    dummy->GetComponentsInChildren(rides, true);
    for (BBlockElevator* m : rides) strip.push_back(m);
    for (Component* c : strip) Destroy(c);
    return dummy;
}

GameObject* PortalTransfer::BuildSpeedLines(Transform* camera) {
    GameObject* lines = GameObject::Create("SpeedLines", camera);
    // In front of the world (the camera sits at z -10 looking along +z).
    lines->transform()->SetLocalPosition({0.0f, 0.0f, 10.0f});
    auto* sprite = lines->AddComponent<SpriteRenderer>(Resources::Load<Sprite>("Sprites/Effects/SpeedLines"));
    sprite->SetSortingLayerName("PortalLines");
    sprite->SetSortingOrder(0);
    lines->SetActive(false);
    return lines;
}

void PortalTransfer::Enter(BTransit& host, std::shared_ptr<PortalBlock> portal) {
    const int32_t streak = BTransit::EnvStreakHook ? BTransit::EnvStreakHook() : ++host.portalsThisRun;
    BTransit::HandlePortalEntered.Invoke();
    host.PlaySfx(host.CraneButton);
    AnalyticsManager::RecordInteractionEvent("gamewins", "1", "game win");
    AnalyticsManager::RecordInteractionEvent("gamemilestone", "1", "game level" + std::to_string(streak));
    host.StartRoutine(Transfer(host, portal ? portal->TransformHandle.get() : nullptr));
}

Routine PortalTransfer::shiftyCraneMovement(BTransit& host, Vector3 destination, Ref<GameObject> mover, float swingTime) {
    const float half = swingTime / 2.0f;
    for (;;) {
        if (!mover) break;
        Transform* t = mover->transform();
        const float dx = Random::value() > 0.5f ? SwingOffsetX : -SwingOffsetX;
        const float dy = Random::value() > 0.5f ? SwingOffsetY : -SwingOffsetY;
        Tween::Move(t, t->position() + Vector3(dx, dy, 0.0f), half).SetEase(Ease::InOutQuad);
        co_await Seconds(half);
        if (!mover) break;
        t = mover->transform();
        Tween::Move(t, {destination.x, destination.y, t->position().z}, half).SetEase(Ease::InOutQuad);
        co_await Seconds(half);
        if (!BGameplayLoading::isLoading) break;
    }
    host.craneIsShifting = false;
}

Routine PortalTransfer::Transfer(BTransit& host, Ref<GameObject> portalVisual) {
    // 1. Hold the camera two rows above the character; no creep, no off-screen death.
    BGameStateManager::SetCurrentGameState(GameState::Transition);
    if (BInputManager* input = BInputManager::Instance()) input->ClearQueue();
    if (BCameraCreepAndFollow* follow = BCameraCreepAndFollow::OnMainCamera()) {
        // The recentring tween lives on the camera; the follower itself goes.
        follow->StartRoutine(follow->RecenterCamera(RecenterTime));
        Destroy(follow);
    }

    // 2. The reel draws the next environment while the music stops.
    BAudioManager::Instance()->StopMusic(0.0f);
    Ref<BSpinner> spinner;
    if (GameObject* reel = host.SpinnerPrefab ? Instantiate(host.SpinnerPrefab.get()) : nullptr)
        spinner = reel->GetComponentInChildren<BSpinner>(true);
    // The reel keeps clear of the crane, which comes down on the character while it spins.
    if (BSpinner* s = spinner.get()) {
        const PlayerBlock* p = Player::PlayerBlock.get();
        const GameObject* v = p ? p->TransformHandle.get() : nullptr;
        if (v && Camera::main()) s->AvoidViewX = v->transform()->position().x - Camera::main()->transform()->position().x;
    }
    if (BSpinner* s = spinner.get()) s->StartRoutine(s->SpinAndDecide());
    else EnvironmentManager::SwitchToNextEnvironment();
    co_await Seconds(kReelWait);
    if (BSpinner* s = spinner.get()) co_await Seconds(s->SpinTime);

    // 3. The crane comes for a dummy of the character.
    std::shared_ptr<PlayerBlock> player = Player::PlayerBlock;
    GameObject* visual = player ? player->TransformHandle.get() : nullptr;
    if (!player || !visual) co_return;
    Ref<GameObject> dummy = MakeDummy(*visual);
    visual->SetActive(false);
    Ref<GameObject> crane = host.CraneObject;
    Vector3 craneRest;
    if (GameObject* c = crane.get()) {
        c->SetActive(true);
        craneRest = c->transform()->localPosition();
        const Vector3 d = dummy->transform()->position();
        Tween::Move(c->transform(), {d.x, d.y, c->transform()->position().z}, CraneEnterTime).SetEase(Ease::OutCubic);
    }
    host.PlaySfx(host.CraneEnter);
    co_await Seconds(CraneEnterTime);

    // 4. Clamp.
    host.PlaySfx(host.CraneClamp);
    TriggerCrane(crane.get(), "ClampTrigger");
    co_await Seconds(ClampTime);

    // 5. The old world sinks.
    SinkOldWorld(*player, portalVisual.get());
    host.PlaySfx(host.CraneRushStart);
    co_await Seconds(RushStartWait);

    // 6. Rush: wind, spawners off, speed lines in.
    Ref<AudioSource> rush;
    if (host.CraneRushLoop) rush = BAudioManager::Instance()->CreateAndPlayAudio(host.CraneRushLoop, true, 1.0f, AudioType::Sfx);
    if (BTransit::HazardSpawnersHook) BTransit::HazardSpawnersHook(false);
    Ref<GameObject> lines = host.SpeedLinesObject;
    if (GameObject* l = lines.get()) {
        l->SetActive(true);
        co_await FadeLines(lines, 0.0f, 1.0f, LinesFadeTime);
    }

    // 7. The old world goes.
    Ref<GameObject> rendererHolder;
    if (BWorldRenderer* renderer = BWorldRenderer::Instance()) {
        rendererHolder = renderer->gameObject();
        Destroy(renderer);
    }
    co_await NextFrame();
    if (GameObject* v = player->TransformHandle.get()) Destroy(v);
    World::Instance().DestroyWorld();
    if (Camera* camera = Camera::main())
        if (auto* background = camera->GetComponent<BBackgroundPicker>()) background->DestroyCurrentBackground();
    co_await PrefabCache::FillCache();
    if (!dummy) co_return;

    // 8. Carry the dummy; the camera jumps to the new world's start, the dummy stays on screen.
    if (GameObject* c = crane.get()) c->transform()->SetParent(dummy->transform(), true);
    co_await NextFrame();
    if (!dummy) co_return;
    if (Camera* camera = Camera::main()) {
        Transform* ct = camera->transform();
        const Vector3 before = ct->position();
        const uint32_t r = CameraRow(player->y, camera->aspect());
        const Vector3 after{0.0f, Block::BlockSpaceToWorldSpace(0, r).y, before.z};
        ct->SetPosition(after);
        Transform* dt = dummy->transform();
        dt->SetPosition(dt->position() + (after - before));
    }

    // 9. Swing while the next, harder world is made on top of the highest row reached.
    const uint32_t h = ScoreManager::HighestRow();
    BGameplayLoading::isLoading = true;
    host.craneIsShifting = true;
    host.StartRoutine(shiftyCraneMovement(host, PlayerBlock::PlayerToWorldSpace(0, h + 4), dummy, SwingTime));
    BDifficultyManager* difficulty = BDifficultyManager::Instance();
    if (difficulty) difficulty->IncreaseBaseDifficulty();
    ChunkGenerator::SemanticZeroPoint = h;
    // The renderer lives on the difficulty manager's object; that object serves when the old
    // world had no renderer.
    if (!rendererHolder && difficulty) rendererHolder = difficulty->gameObject();
    GameObject* holder = rendererHolder.get();
    // Without a record no next world can be made. Loading then never ends and the crane keeps
    // swinging: the player sees the game is alive, and the log says why it goes no further.
    if (!difficulty || !difficulty->HasDifficulty())
        Log::Error("portal: no difficulty record for the next world; the crane keeps swinging");
    else if (!holder || !BDifficultyManager::AttachWorldRenderer)
        Log::Error("portal: nothing can make the next world; the crane keeps swinging");
    else
        BDifficultyManager::AttachWorldRenderer(*holder);

    // 10. Both the swing and the new character are ready. The new world is hidden as it is made,
    // at the end of each frame, after the renderer's routines and before the drawing.
    std::vector<Ref<Renderer>> hiddenBlocks, hiddenCharacter;
    for (;;) {
        co_await EndOfFrame();
        HideNewWorldUntilFlyIn(h, hiddenBlocks, hiddenCharacter);
        const PlayerBlock* p = Player::PlayerBlock.get();
        const bool characterReady = p && p->TransformHandle;
        if (!host.craneIsShifting && characterReady) break;
        if (!host.craneIsShifting && !BGameplayLoading::isLoading) {
            // The world was made without a place for the character: swing on rather than hang.
            Log::Error("portal: the next world has no character; the crane keeps swinging");
            BGameplayLoading::isLoading = true;
            host.craneIsShifting = true;
            host.StartRoutine(shiftyCraneMovement(host, PlayerBlock::PlayerToWorldSpace(0, h + 4), dummy, SwingTime));
        }
        co_await NextFrame();
    }
    co_await NextFrame();  // the fly-in starts in the routine pass, its tweens step this frame

    // 11. The new world flies in around the start.
    if (dummy)
        if (auto* listener = dummy->GetComponentInChildren<AudioListener>(true)) Destroy(listener);
    HideNewWorldUntilFlyIn(h, hiddenBlocks, hiddenCharacter);
    FlyInNewWorld(h);
    ShowRenderers(hiddenBlocks);
    if (dummy && Player::PlayerBlock)
        if (GameObject* v = Player::PlayerBlock->TransformHandle.get()) {
            auto* from = dummy->GetComponentInChildren<SpriteRenderer>(true);
            auto* to = v->GetComponentInChildren<SpriteRenderer>(true);
            if (from && to) to->flipX = from->flipX;
        }

    // 12. The rush ends; the dummy gives way to the new character.
    host.PlaySfx(host.CraneRushEnd);
    if (AudioSource* s = rush.get()) s->Stop();
    if (lines) {
        co_await FadeLines(lines, 1.0f, 0.0f, LinesFadeTime);
        if (GameObject* l = lines.get()) l->SetActive(false);
    }
    Transform* cameraT = Camera::main() ? Camera::main()->transform() : nullptr;
    if (GameObject* c = crane.get()) c->transform()->SetParent(cameraT, true);
    if (GameObject* d = dummy.get()) Destroy(d);
    ShowRenderers(hiddenCharacter);
    co_await Seconds(0.25f);

    // 13. Let go and leave.
    host.PlaySfx(host.CraneClamp);
    TriggerCrane(crane.get(), "UnclampTrigger");
    co_await Seconds(ClampTime);
    if (GameObject* c = crane.get()) {
        const Vector3 letGo = c->transform()->localPosition();
        co_await NextFrame();
        if (GameObject* c2 = crane.get()) {
            c2->transform()->SetLocalPosition(craneRest);
            host.PlaySfx(host.CraneExit);
            Tween::MoveLocal(c2->transform(), craneRest, CraneExitTime).SetFrom(letGo).SetEase(Ease::InBack);
        }
        co_await Seconds(CraneExitTime);
    }

    // 14. Idle crane; spawners back.
    if (GameObject* c = crane.get()) {
        c->SetActive(false);
        c->transform()->SetLocalPosition(craneRest);
    }
    if (BTransit::HazardSpawnersHook) BTransit::HazardSpawnersHook(true);
    co_await Seconds(kFinalWait);

    // 15. Play on from the highest row reached.
    ScoreManager::SetMovesDownCount(0);
    BGameStateManager::SetCurrentGameState(GameState::Gameplay);
    SaveLoadManager::Save();
}

}  // namespace gf
