#include "app/AutoPlay.h"

#include <algorithm>

#include "generation/DifficultyManager.h"
#include "generation/IncomingBlockSpawner.h"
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
    view.ironFist = Player::IsBadgeUsable(BoostBadge::IronFist);
    return view;
}

void BAutoPlay::MarkIncoming(int32_t x, int32_t y) {
    if (!incoming) incoming = GameObject::FindObjectOfType<BIncomingBlockSpawner>();
    const BIncomingBlockSpawner* spawner = incoming.get();
    if (!spawner || spawner->PendingCount() == 0) return;
    // Only the cells the next few taps can reach: three columns each way, a drop's depth below.
    for (int32_t cx = x - 3; cx <= x + 3; ++cx) {
        for (int32_t cy = std::max(0, y - 10); cy <= y + 3; ++cy) {
            if (!spawner->IsBeingAdded(cx, uint32_t(cy))) continue;
            GridCell cell = snapshot.Get(cx, cy);
            cell.incoming = true;
            snapshot.Set(cx, cy, cell);
        }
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
    MarkIncoming(px, py);
    TapSide next = TapSide::None;
    if (planStep > 0 && planStep < std::min(lastPlan.taps, CommitTaps)) {
        const PlanStep& expected = lastPlan.steps[size_t(planStep - 1)];
        const PlanStep& step = lastPlan.steps[size_t(planStep)];
        if (expected.x == px && expected.y == py && snapshot.DangerAt(px, py) != Danger::Hot &&
            snapshot.DangerAt(step.x, step.y) != Danger::Hot)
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
