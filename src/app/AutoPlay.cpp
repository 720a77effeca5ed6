#include "app/AutoPlay.h"

#include <algorithm>
#include <cmath>

#include "generation/DifficultyManager.h"
#include "generation/IncomingBlockSpawner.h"
#include "hazards/ProjectileSpawner.h"
#include "hazards/ProjectileTrainGenerator.h"
#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "run/CameraCreepAndFollow.h"
#include "run/GameStateManager.h"
#include "world/Block.h"
#include "world/GameplayCameraSettings.h"
#include "world/InputManager.h"
#include "world/Player.h"
#include "world/PlayerBlock.h"
#include "world/World.h"

namespace gf {

namespace {
const bool registered = [] {
    Engine::AddResetHook([] { BAutoPlay::Reset(); });
    return true;
}();
constexpr float kBlock = static_cast<float>(GameplayCameraSettings::BlockSize);
// Seconds after a tap before the bot looks again: the tap reaches the queue during the next
// frame, and a decision taken before that would see the character still free.
constexpr float kAfterTap = 0.1f;
}  // namespace

BAutoPlay* BAutoPlay::Launch(uint32_t seed) {
    if (instance) return instance;
    GameObject* object = GameObject::Create("AutoPlay");
    GameObject::DontDestroyOnLoad(object);
    BAutoPlay* bot = object->AddComponent<BAutoPlay>();
    bot->seed = seed;
    bot->rng = 0x9E3779B97F4A7C15ull ^ (uint64_t(seed) * 0xBF58476D1CE4E5B9ull);
    if (bot->rng == 0) bot->rng = 1;
    return bot;
}

void BAutoPlay::Awake() {
    instance = this;
    if (rng == 0) rng = 0x9E3779B97F4A7C15ull;
    // Before the UI's pointer routing (order 0), like a device event at the poll.
    inputHook = Engine::AddFrameHook(FramePhase::Input, [this] { FeedPendingTap(); }, -100);
}

void BAutoPlay::OnDestroy() {
    Engine::RemoveFrameHook(inputHook);
    inputHook = {};
    if (instance == this) instance = nullptr;
}

float BAutoPlay::DrawReaction() {
    // xorshift64*: the bot's own sequence, independent of the game's generator.
    rng ^= rng >> 12;
    rng ^= rng << 25;
    rng ^= rng >> 27;
    const uint64_t r = rng * 0x2545F4914F6CDD1Dull;
    const float u = float(r >> 40) / float(1u << 24);
    return MinReaction + u * (MaxReaction - MinReaction);
}

void BAutoPlay::FeedPendingTap() {
    if (pending == TapSide::None) return;
    const float x = pending == TapSide::Left ? LeftTapX : RightTapX;
    Input::InjectDesignTap(Vector2(x, TapY));
    pending = TapSide::None;
    ++tapsMade;
}

PlannerView BAutoPlay::ReadView() {
    PlannerView view;
    view.reactionSeconds = 0.5f * (MinReaction + MaxReaction);
    view.waitSeconds = StandStillRecheck;
    const Camera* camera = Camera::main();
    const float halfHeight = camera ? camera->orthographicSize : Camera::kDefaultOrthographicSize;
    view.halfScreenRows = halfHeight / kBlock;
    // Feet row r is off screen when its middle (the cell's world point) is below the bottom edge.
    const float row0 = Block::BlockSpaceToWorldSpace(0, 0).y;
    if (BCameraCreepAndFollow* follow = BCameraCreepAndFollow::OnMainCamera()) {
        // Where the camera's target puts the bottom edge. While rising the camera lags below
        // its target (the edge is lower than that: safe to plan with); after a portal it is
        // placed above and comes down, and until then its own edge is the one that counts.
        const float targetBottom = follow->TargetRow() + BCameraCreepAndFollow::FocalPointDeltaY * kBlock - halfHeight;
        view.deathRow = (targetBottom - row0) / kBlock;
        if (camera) {
            const float cameraBottom = camera->gameObject()->transform()->position().y - halfHeight;
            view.cameraAboveRows = std::max(0.0f, (cameraBottom - targetBottom) / kBlock);
        }
        view.cameraFollowRate = follow->VerticalLerpRate();
        if (BGameStateManager::CurrentGameState() == GameState::Gameplay && follow->DoCreep()) {
            if (BDifficultyManager* difficulty = BDifficultyManager::Instance(); difficulty && difficulty->HasDifficulty())
                view.creepRowsPerSecond = difficulty->CurrentDifficulty().ScrollSpeed;
        }
    }
    if (const std::shared_ptr<PlayerBlock>& player = Player::PlayerBlock) {
        if (const float jump = player->JumpDuration(); jump > 0.0f) view.jumpSeconds = jump;
        if (Animator* animator = player->PlayerAnimator.get()) {
            const float rate = animator->GetClipFrameRate("BreakBlock");
            if (rate > 0.0f) view.breakSeconds = float(animator->GetClipFrameCount("BreakBlock")) / rate;
        }
    }
    view.elevatorRides = static_cast<bool>(BInputManager::Hooks.StartElevatorRide);
    view.enterables = static_cast<bool>(BInputManager::Hooks.EngageEnterableBlock);
    view.keys = Player::KeyCount();
    view.inRoom = World::InSpecial;
    view.ironFist = Player::IsBadgeUsable(BoostBadge::IronFist);
    return view;
}

void BAutoPlay::TrackReticles(int32_t x, int32_t y) {
    if (!incoming) incoming = GameObject::FindObjectOfType<BIncomingBlockSpawner>();
    const BIncomingBlockSpawner* spawner = incoming.get();
    if (!spawner || spawner->PendingCount() == 0) {
        reticleCount = 0;
        return;
    }
    // Forget reticles that are gone (landed or cancelled).
    int kept = 0;
    for (int i = 0; i < reticleCount; ++i) {
        const SeenReticle& r = reticles[size_t(i)];
        if (spawner->IsBeingAdded(r.x, uint32_t(r.y))) reticles[size_t(kept++)] = r;
    }
    reticleCount = kept;
    const float now = Time::time();
    // The drop lands 0.9 of IncomeTime after its blink: half of it flying in, 0.4 falling.
    const float fall = 0.9f * spawner->IncomeTime;
    for (int32_t cx = x - kReticleColumns; cx <= x + kReticleColumns; ++cx) {
        for (int32_t cy = std::max(0, y - kReticleRowsBelow); cy <= y + kReticleRowsAbove; ++cy) {
            if (!spawner->IsBeingAdded(cx, uint32_t(cy))) continue;
            bool known = false;
            for (int i = 0; i < reticleCount && !known; ++i) known = reticles[size_t(i)].x == cx && reticles[size_t(i)].y == cy;
            if (known || reticleCount >= kReticlesKept) continue;
            const bool own = cx == x && cy == y;
            const float blink = own ? spawner->ReticuleBlinkTime : BIncomingBlockSpawner::QuickBlinkTime;
            // Seen at most a frame late.
            reticles[size_t(reticleCount++)] = {cx, cy, now - Time::deltaTime() + blink + fall};
        }
    }
}

void BAutoPlay::MarkIncoming() {
    const float now = Time::time();
    for (int i = 0; i < reticleCount; ++i) {
        const SeenReticle& r = reticles[size_t(i)];
        GridCell cell = snapshot.Get(r.x, r.y);
        cell.incoming = true;
        cell.strike = StrikeWindow::Make(r.lands - now, -1.0f, 0.0f);
        snapshot.Set(r.x, r.y, cell);
    }
}

void BAutoPlay::AddTrains(int32_t y) {
    if (!trains) trains = GameObject::FindObjectOfType<BProjectileSpawner>();
    const BProjectileSpawner* spawner = trains.get();
    if (!spawner) return;
    const float column0 = Block::BlockSpaceToWorldSpace(0, 0).x;
    const float row0 = Block::BlockSpaceToWorldSpace(0, 0).y;
    for (const Ref<GameObject>& asset : spawner->helperAssets) {
        const GameObject* object = asset.get();
        if (!object || !object->activeInHierarchy()) continue;
        const BProjectileTrainGenerator* train = object->GetComponent<BProjectileTrainGenerator>();
        if (!train || !train->inRange || train->Balls().empty()) continue;
        const int32_t row = static_cast<int32_t>(std::lround((object->transform()->position().y - row0) / kBlock));
        // Rows a plan can reach (a drop, or taps and a ride up).
        if (row < y - 6 || row > y + 16) continue;
        // The live balls span a lattice from the first to the last (a ball that splatted leaves
        // a gap, read as still there).
        float first = 0.0f;
        float last = 0.0f;
        bool any = false;
        for (const Ref<GameObject>& ballRef : train->Balls()) {
            const GameObject* ball = ballRef.get();
            if (!ball) continue;
            const float c = (ball->transform()->position().x - column0) / kBlock;
            first = any ? std::min(first, c) : c;
            last = any ? std::max(last, c) : c;
            any = true;
        }
        if (!any) continue;
        Sweep sweep;
        sweep.row = row;
        sweep.firstColumn = first;
        sweep.spacing = float(std::max(1, train->spacingInterval));
        sweep.count = int32_t(std::lround((last - first) / sweep.spacing)) + 1;
        sweep.columnsPerSecond = (train->direction ? train->speed : -train->speed) / kBlock;
        snapshot.AddSweep(sweep);
    }
}

void BAutoPlay::Update() {
    if (HandsOff || pending != TapSide::None) return;
    if (!BGameStateManager::PlayerAllowedToPlay()) {
        wait = -1.0f;
        return;
    }
    const std::shared_ptr<PlayerBlock>& player = Player::PlayerBlock;
    BInputManager* input = BInputManager::Instance();
    if (!player || !player->TransformHandle || !input) return;
    TrackReticles(player->x, static_cast<int32_t>(player->y));
    if (input->HasCurrentAction() || input->HasQueuedInput() || Player::InElevator) {
        wait = -1.0f;
        return;
    }
    // The character is free: react, then look and tap.
    if (wait < 0.0f) wait = DrawReaction();
    wait -= Time::deltaTime();
    if (wait > 0.0f) return;

    // Follow the plan made earlier while the character ends up where it predicted: a player
    // commits to a route for a few taps rather than changing its mind at every step.
    const int32_t px = player->x;
    const int32_t py = static_cast<int32_t>(player->y);
    // A hazard that starts its warning breaks the commitment.
    snapshot.Capture(World::Instance(), px, py);
    MarkIncoming();
    if (!World::InSpecial) AddTrains(py);
    TapSide next = TapSide::None;
    if (planStep > 0 && planStep < std::min(lastPlan.taps, CommitTaps)) {
        const PlanStep& expected = lastPlan.steps[size_t(planStep - 1)];
        const PlanStep& step = lastPlan.steps[size_t(planStep)];
        // Any strike near where the bot stands or lands next: look again rather than carry on.
        constexpr float kCommitHorizon = 1.5f;
        if (expected.x == px && expected.y == py &&
            !snapshot.StrikesDuring(px, py, 0.0f, kCommitHorizon, kCommitHorizon) &&
            !snapshot.StrikesDuring(step.x, step.y, 0.0f, kCommitHorizon, kCommitHorizon))
            next = step.side;
    }
    if (next != TapSide::None) {
        ++planStep;
    } else {
        const PlannerView view = ReadView();
        wide.Capture(World::Instance(), px, py);
        reach.Build(wide, view);
        lastPlan = RoutePlanner::Choose(snapshot, reach, px, py, view);
        planStep = lastPlan.taps > 0 ? 1 : 0;
        next = lastPlan.first;
    }
    if (next == TapSide::None) {
        wait = StandStillRecheck;
        return;
    }
    pending = next;
    wait = kAfterTap;
}

}  // namespace gf
