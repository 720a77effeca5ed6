#include "app/AutoPlay.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "generation/DifficultyManager.h"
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
        // The camera only ever rises towards its target, so the edge it is heading for is the
        // one that matters; the one it shows now is below that or equal.
        float bottom = follow->TargetRow() + BCameraCreepAndFollow::FocalPointDeltaY * kBlock - halfHeight;
        if (camera) bottom = std::max(bottom, camera->gameObject()->transform()->position().y - halfHeight);
        view.deathRow = (bottom - row0) / kBlock;
        if (BGameStateManager::CurrentGameState() == GameState::Gameplay && follow->DoCreep()) {
            if (BDifficultyManager* difficulty = BDifficultyManager::Instance())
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

void BAutoPlay::Update() {
    if (Player::PlayerBlock && Player::PlayerBlock->TransformHandle && Time::frameCount() % 15 == 0) { BInputManager* im = BInputManager::Instance(); std::fprintf(stderr, "TRK t=%.2f st=%d cur=%d q=%d el=%d cell %d,%u\n", Time::time(), int(BGameStateManager::CurrentGameState()), im && im->HasCurrentAction(), im && im->HasQueuedInput(), int(Player::InElevator), Player::PlayerBlock->x, Player::PlayerBlock->y); }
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

    snapshot.Capture(World::Instance(), player->x, static_cast<int32_t>(player->y));
    lastPlan = RoutePlanner::Choose(snapshot, player->x, static_cast<int32_t>(player->y), ReadView());
    if (lastPlan.first == TapSide::None) {
        wait = StandStillRecheck;
        return;
    }
    pending = lastPlan.first;
    { PlannerView v = ReadView(); std::fprintf(stderr, "DBG t=%.2f state=%d at %d,%u tap %d value %.2f taps %d safe %d death %.2f creep %.2f jump %.2f brk %.2f\n", Time::time(), int(BGameStateManager::CurrentGameState()), player->x, player->y, int(pending), lastPlan.value, lastPlan.taps, lastPlan.safe, v.deathRow, v.creepRowsPerSecond, v.jumpSeconds, v.breakSeconds); }
    if (std::getenv("BOTDUMP")) { for (int yy = int(player->y) + 27; yy >= int(player->y) - 12; --yy) { std::fprintf(stderr, "FULL %3d ", yy); for (int xx = player->x - 8; xx <= player->x + 8; ++xx) { const char* ch = ".B=E~^T#CDO$k"; GridCell c = snapshot.Get(xx, yy); char o = ch[int(c.kind)]; if (c.kind==CellKind::Breakable) o = char('0'+c.hits); if (c.kind==CellKind::Crate) o='C'; if (xx == player->x && yy == int(player->y)) o = 'P'; std::fputc(o, stderr);} std::fputc('\n', stderr);} }
    for (int yy = int(player->y) + 6; yy >= int(player->y) - 6; --yy) { std::fprintf(stderr, "%3d ", yy); for (int xx = player->x - 5; xx <= player->x + 5; ++xx) { const char* ch = ".SW=E~^T#CDO$k"; GridCell c = snapshot.Get(xx, yy); char o = ch[int(c.kind)]; if (xx == player->x && yy == int(player->y)) o = 'P'; if (c.kind==CellKind::Breakable && c.hits>1) o = char('0'+c.hits); std::fputc(o, stderr);} std::fputc('\n', stderr);}
    wait = kAfterTap;
}

}  // namespace gf
