/*
 * Carries the character from an elevator to a landing cell several rows up. Run picks the stop,
 * swaps the elevator's picture and starts two motions, one for the character and one for the
 * moving top; their callbacks then drive OnRideStarted and OnRideEnded. What these steps share
 * sits in a RideState slot, reached through a RideTicket that goes dead once the slot is reused or
 * reset. GrowSlime and ReportRows run beside the motions as routines of the BTransit host. The
 * character's grid cell changes only in OnRideEnded, so during the climb the grid still has it at
 * the start row.
 */
#include "world/ElevatorRide.h"

#include <string>
#include <vector>

#include "generation/ChunkGenerator.h"
#include "generation/EnvironmentManager.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Recycler.h"
#include "platform/SpriteRenderer.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "platform/Tween.h"
#include "presentation/AudioManager.h"
#include "presentation/ObjectPool.h"
#include "progression/SaveLoadManager.h"
#include "run/GameStateManager.h"
#include "run/TutorialController.h"
#include "world/BlockElevator.h"
#include "world/ElevatorBlock.h"
#include "world/EnterableBlock.h"
#include "world/GameplayCameraSettings.h"
#include "world/InputManager.h"
#include "world/PlayGate.h"
#include "world/Player.h"
#include "world/PlayerBlock.h"
#include "world/ScoreManager.h"
#include "world/Transit.h"
#include "world/TraversableBlock.h"
#include "world/World.h"

namespace gf {

namespace {

constexpr float kBlock = static_cast<float>(GameplayCameraSettings::BlockSize);

// What the ride's start and end steps share. The callbacks hold a slot and its generation (small
// enough for std::function to keep without allocating); a slot is handed out round-robin, so a
// callback whose slot was taken by a later ride (more than kRideSlots rides at once) does nothing.
struct RideState {
    // Grows by one with each reuse or reset of the slot and is never set back, which is what makes
    // old tickets detectable.
    uint32_t generation = 0;
    Ref<BTransit> host;
    std::shared_ptr<Block> stop;
    std::shared_ptr<Block> landingEnterable;  // door or portal above the stop, or none
    Ref<GameObject> top;                      // "Elevator_Moving"
    Ref<GameObject> base;                     // the elevator's base picture
    Ref<SpriteRenderer> characterRenderer;
    Ref<SpriteRenderer> shieldRenderer;
    int32_t column = 0;
    uint32_t landingRow = 0;
    // Stays 0 unless a portal stands on the landing cell.
    float offsetY = 0.0f;
};

constexpr size_t kRideSlots = 4;
RideState g_rides[kRideSlots];
size_t g_nextRide = 0;

// Assigning a fresh RideState drops the blocks and references of the slot's previous ride; only
// the generation is carried over. A slot at generation 3 becomes 4, so tickets holding 3 now yield
// null.
RideState* NewRide() {
    RideState& slot = g_rides[g_nextRide];
    g_nextRide = (g_nextRide + 1) % kRideSlots;
    const uint32_t generation = slot.generation + 1;
    slot = RideState{};
    slot.generation = generation;
    return &slot;
}

// The ride a callback was made for, or null once its slot serves another ride.
struct RideTicket {
    RideState* ride = nullptr;
    uint32_t generation = 0;
    // The slots are static storage, so the pointer can be followed at any time; only the
    // generation tells whose ride it is.
    RideState* get() const { return ride && ride->generation == generation ? ride : nullptr; }
};

// Releases the blocks held by rides that a reset cut short, and raises each generation so that
// their pending callbacks do nothing.
const bool kRidesReset = [] {
    Engine::AddResetHook([] {
        for (RideState& r : g_rides) {
            const uint32_t next = r.generation + 1;
            r = RideState{};
            r.generation = next;
        }
        g_nextRide = 0;
    });
    return true;
}();

// Accepts null because a character may have no shield.
void SetLayer(SpriteRenderer* renderer, const char* layer, int order) {
    if (!renderer) return;
    renderer->SetSortingLayerName(layer);
    renderer->SetSortingOrder(order);
}

void SetFollowRate(float rate) {
    if (BInputManager::Hooks.SetCameraFollowRate) BInputManager::Hooks.SetCameraFollowRate(rate);
}

// Each early exit of Run calls this. A completed ride calls it from OnRideEnded or, when a door or
// portal waits, from EnterAfterRide.
void EndAction() {
    if (BInputManager* input = BInputManager::Instance()) input->EndActionWithoutIdle();
}

void OnRideStarted(RideState* ride) {
    SetFollowRate(ElevatorRide::RideFollowRate);
    // From here the character is at order 3 and the shield at 4 in the layer where GrowSlime puts
    // its segments at order 2.
    BAudioManager::Instance()->PlayElevatorBurstSFX();
    // Drawn over the slime column.
    SetLayer(ride->characterRenderer.get(), "Effects", 3);
    SetLayer(ride->shieldRenderer.get(), "Effects", 4);
    if (BTransit* host = ride->host.get())
        host->StartRoutine(ElevatorRide::GrowSlime(ride->top, ride->base, ElevatorRide::RideTime));
    BInputManager::HandleBeforePlayerMoved.Invoke(ride->stop.get());
    if (BGameStateManager::CurrentGameState() == GameState::Tutorial) BTutorialController::HasSteppedOnFirstElevator = true;
}

// Takes the block by value so that the routine owns it across the wait. The cast holds because Run
// stores only a block that passed Is<EnterableBlock>.
Routine EnterAfterRide(BTransit& host, std::shared_ptr<Block> enterable) {
    // The wait begins when the ride ends, so the block is engaged about 2.6 seconds after the
    // start (1.3 + 1.3). The slime needs about 2.75 (1.3 + 0.2 + 1.25) and can therefore outlast
    // the change of environment.
    co_await Seconds(ElevatorRide::RideTime);
    host.engageEnterableBlock(static_cast<EnterableBlock&>(*enterable));
    EndAction();
}

void OnRideEnded(RideState* ride) {
    BTransit* host = ride->host.get();
    if (host) Tween::DelayedCall(host->gameObject(), ElevatorRide::FollowRateResetDelay,
                                 [] { SetFollowRate(ElevatorRide::DefaultFollowRate); });
    SetLayer(ride->characterRenderer.get(), "Player", 0);
    SetLayer(ride->shieldRenderer.get(), "Player", 1);

    // A local owner keeps the player block alive while the event's listeners run. Without a
    // player, the flags and input below are still put back.
    std::shared_ptr<PlayerBlock> player = Player::PlayerBlock;
    if (player) {
        // The grid and the picture are updated before the event, so listeners find the character
        // on its landing cell.
        World::Instance().MoveBlockTo(player.get(), ride->column, ride->landingRow, false);
        // Immediate placement with the ride's own offset: the character stays exactly where the
        // ride left it (on the landing cell, or on the portal's button above it).
        player->UpdateLocationAndTransform(ride->column, ride->landingRow, Vector2(0.0f, ride->offsetY), true, {}, {});
        BInputManager::HandleBeforePlayerMoved.Invoke(player.get());
    }
    // Cleared after the event, so its listeners still see the ride as active.
    Player::InElevator = false;
    // Drops moves queued during the climb, which would otherwise be left over for the landing.
    if (BInputManager* input = BInputManager::Instance()) input->ClearQueue();

    if (BGameStateManager::CurrentGameState() == GameState::Tutorial) {
        // The first elevator ends the tutorial: it is not generated again.
        BTutorialController::HasSteppedOffFirstElevator = true;
        ChunkGenerator::GenerateTutorial = false;
        SaveLoadManager::Save();
        BGameStateManager::SetCurrentGameState(GameState::Countdown);
    }

    // Returning here leaves the action open until EnterAfterRide has engaged the block; falling
    // through would end it too early and then a second time.
    if (ride->landingEnterable && host) {
        if (auto* portal = dynamic_cast<PortalBlock*>(ride->landingEnterable.get())) BTransit::DepressButton(*portal, 0.0f);
        host->StartRoutine(EnterAfterRide(*host, ride->landingEnterable));
        return;
    }
    EndAction();
}

}  // namespace

// Searches upward, so the nearest candidate wins: from row 20 it tests rows 25 to 30.
Block* ElevatorRide::FindStop(const World& world, int32_t x, uint32_t y) {
    for (uint32_t d = FirstStopOffset; d <= LastStopOffset; ++d) {
        Block* b = world.Item(x, y + d);
        if (b && (b->isBase<TraversableBlock>() || b->Is<FloatingBlock>())) return b;
    }
    return nullptr;
}

// With no candidate above row 20, the stop is made at row 31 and cell 32 is cleared for the
// landing, a climb of 12 rows.
std::shared_ptr<Block> ElevatorRide::FindOrMakeStop(World& world, int32_t x, uint32_t y) {
    if (Block* found = FindStop(world, x, y)) return found->shared_from_this();
    const uint32_t row = y + MadeStopOffset;
    auto stop = std::allocate_shared<TraversableBlock>(RecyclingAllocator<TraversableBlock>(), x, row);
    // Has to be read before AddBlock puts the new block in the occupant's place.
    if (Block* occupant = world.Item(x, row)) stop->ChunkHandle = occupant->ChunkHandle;
    world.AddBlock(stop);
    if (Block* above = world.Item(x, row + 1)) world.RemoveBlock(above, true, 0.0f);
    return stop;
}

// Zero rows returns early, which also avoids the division by zero. For 6 rows in 1.3 seconds the
// gap is about 0.108, so the last row is reported after 5 gaps, at about 0.54 seconds.
Routine ElevatorRide::ReportRows(uint32_t rows, float rideTime) {
    if (rows == 0) co_return;
    const float gap = rideTime / static_cast<float>(rows) * 0.5f;
    for (uint32_t i = 0; i < rows; ++i) {
        ScoreManager::OnRowChange(1);
        co_await Seconds(gap);
    }
}

int ElevatorRide::SegmentsPerRide() {
    // The integer division rounds down and the + 1 covers the remainder. If a block were 100
    // units, 12 rows would be 1200, and 1200 / 133 + 1 gives 10 segments.
    return int((MadeStopOffset + 1) * uint32_t(GameplayCameraSettings::BlockSize)) / ElevatorBlock::ElevatorChunkSize + 1;
}

int ElevatorRide::SegmentsReserve() { return ElevatorBlock::RidesOut * SegmentsPerRide(); }

Routine ElevatorRide::ReservePieces(int perFrame) {
    ElevatorBlock::ElevatorBasePool().Fill(ElevatorBlock::RidesOut);
    ElevatorBlock::ElevatorTopPool().Fill(ElevatorBlock::RidesOut);
    // Ride curve found or made now, not at the first ride.
    BBlockElevator::RideCurve();
    ObjectPool& segments = ElevatorBlock::ElevatorMidPool();
    // Asks only for what the segment pool lacks, as it may already hold pieces.
    co_await segments.TopUp(SegmentsReserve() - int(segments.Count()), perFrame);
}

Routine ElevatorRide::GrowSlime(Ref<GameObject> top, Ref<GameObject> base, float duration) {
    if (!top || !base) co_return;
    // The pieces go back to their pools only into the environment they were made for (a ride
    // into a secret room's door ends after the pools were refilled for the room).
    const GameEnvironment environment = EnvironmentManager::CurrentEnvironment;
    // Counts from 1 because the top itself takes the place of segment 0: the first segment hangs
    // at -133, the second at -266.
    int segments = 1;
    Ref<GameObject> last = top;
    Animator* topFlow = nullptr;
    if (Transform* first = top->transform()->GetChild(0))
        if (Transform* flow = first->Find("MidFlow")) topFlow = flow->gameObject()->GetComponent<Animator>();
    // Held as a Ref because the animator may be destroyed while this routine waits.
    Ref<Animator> topFlowRef = topFlow;

    float elapsed = 0.0f;
    while (elapsed < duration) {
        // Checked anew after each wait, since either object can disappear between frames.
        if (!top || !base) co_return;
        const Vector3 lastAt = last ? last->transform()->position() : top->transform()->position();
        // Measures from the lowest piece to the base, adding at most one segment a frame. With the
        // top 300 units up, two segments hang and the lower one is 34 above the base, so no third
        // is added.
        if (Vector3::Distance(lastAt, base->transform()->position()) > float(ElevatorBlock::ElevatorChunkSize)) {
            if (GameObject* segment = ElevatorBlock::ElevatorMidPool().Acquire()) {
                if (auto* r = segment->GetComponentInChildren<SpriteRenderer>(true)) SetLayer(r, "Effects", 2);
                if (auto* flow = segment->GetComponentInChildren<Animator>(true)) {
                    const Animator* source = topFlowRef.get();
                    // Starts at the phase of the top's own flow, so that the segments move in step
                    // with it.
                    flow->Play("MidFlow", source ? source->normalizedTime() : 0.0f);
                }
                segment->transform()->SetParent(top->transform(), false);
                // Local to the top: the column rises and later sinks with it, without a motion of
                // its own.
                segment->transform()->SetLocalPosition(
                    {0.0f, -float(ElevatorBlock::ElevatorChunkSize) * float(segments), 0.0f});
                last = segment;
                ++segments;
            }
        }
        co_await NextFrame();
        // Leaving the loop stops the growth only; the sinking and disposal below still follow once
        // time has passed. Purgatory keeps growing even when play is not allowed.
        if (!PlayGate::Allowed() && BGameStateManager::CurrentGameState() != GameState::Purgatory) break;
        elapsed += Time::deltaTime();
    }
    if (elapsed < Time::deltaTime()) co_return;

    co_await Seconds(SinkDelay);
    if (!top) co_return;
    Transform* t = top->transform();
    Tween::MoveY(t, t->position().y - SinkBlocks * kBlock, SinkTime).SetEase(Ease::Linear);
    co_await Seconds(SinkTime);
    if (!top) co_return;
    // Fetched again because the object was only known to be alive before the wait.
    t = top->transform();
    if (environment != EnvironmentManager::CurrentEnvironment) {
        // The pools hold the new environment's pieces now: these go, segments and all.
        Destroy(top.get());
        if (base) Destroy(base.get());
        co_return;
    }
    // Last child first: parking child i takes it out of the list and leaves the indices below it
    // as they were, so the segments are parked in place without a list of their own.
    for (int i = t->childCount() - 1; i >= 1; --i) {
        GameObject* child = t->GetChild(i)->gameObject();
        if (child->name().find("Mid") != std::string::npos) ElevatorBlock::ElevatorMidPool().Release(child);
    }
    ElevatorBlock::ElevatorTopPool().Release(top.get());
    if (base) ElevatorBlock::ElevatorBasePool().Release(base.get());
}

// Owns the elevator through its parameter, because SetImageToBase takes the block out of the grid
// in mid-ride.
Routine ElevatorRide::Run(BTransit& host, std::shared_ptr<ElevatorBlock> elevator) {
    std::shared_ptr<PlayerBlock> player = Player::PlayerBlock;
    GameObject* visual = player ? player->TransformHandle.get() : nullptr;
    if (!elevator || !visual) {
        EndAction();
        co_return;
    }
    World& world = World::Instance();
    RideState* ride = NewRide();
    const RideTicket ticket{ride, ride->generation};
    ride->host = &host;
    ride->column = player->x;
    const uint32_t row = player->y;
    // The stop is settled before the frame wait, and the slot's shared pointer keeps it alive
    // until the slot is reused or reset.
    ride->stop = FindOrMakeStop(world, player->x, row);
    ride->landingRow = ride->stop->y + 1;
    if (Block* above = world.Item(ride->column, ride->landingRow); above && above->Is<EnterableBlock>())
        ride->landingEnterable = above->shared_from_this();
    co_await NextFrame();
    // During the wait a reset may have cleared the slot, so the ticket is asked again; the visual
    // is fetched again below for the same reason.
    ride = ticket.get();
    if (!ride) {
        EndAction();
        co_return;
    }

    // Set only once the ride is certain to go on, apart from the missing visual below, which has
    // to undo it.
    Player::InElevator = true;
    if (BInputManager* input = BInputManager::Instance()) input->ClearQueue();
    visual = player->TransformHandle.get();
    if (!visual) {
        Player::InElevator = false;
        EndAction();
        co_return;
    }
    // Prefers a renderer on the object itself and falls back to one among its children.
    SpriteRenderer* own = visual->GetComponent<SpriteRenderer>();
    ride->characterRenderer = own ? own : visual->GetComponentInChildren<SpriteRenderer>(true);
    if (visual->transform()->childCount() > 0)
        if (GameObject* shield = GameObject::FindWithTag("Shield"))
            ride->shieldRenderer = shield->GetComponentInChildren<SpriteRenderer>(true);
    if (ride->landingEnterable && ride->landingEnterable->Is<PortalBlock>()) ride->offsetY = PortalOffset;

    // Must run before ride->base is read: this call is what puts the base picture into the
    // elevator's TransformHandle.
    GameObject* top = elevator->SetImageToBase();
    // The character stands in `row`, so the elevator's cell, where the top starts, is one below.
    top->transform()->SetPosition(Block::BlockSpaceToWorldSpace(ride->column, row - 1));
    ride->top = top;
    ride->base = elevator->TransformHandle.get();

    ElevatorPacket climb;
    // Climb and lift cover the same rows in the same time, which keeps the feet on the top. From
    // row 20 to a stop at 26 the character goes 20 to 27 and the top 19 to 26; a portal adds its
    // offset to the character only.
    climb.Destination = PlayerBlock::PlayerToWorldSpace(ride->column, ride->landingRow) + Vector3(0.0f, ride->offsetY, 0.0f);
    climb.Time = RideTime;
    // Captures just the ticket, so a callback that arrives after a reset finds no ride and does
    // nothing.
    climb.OnMotionStarted = [ticket] {
        if (RideState* r = ticket.get()) OnRideStarted(r);
    };
    climb.OnMotionEnded = [ticket] {
        if (RideState* r = ticket.get()) OnRideEnded(r);
    };
    BBlockElevator::SetBlockInMotion(visual, std::move(climb));

    ElevatorPacket lift;
    lift.Destination = Block::BlockSpaceToWorldSpace(ride->column, ride->stop->y);
    lift.Time = RideTime;
    BBlockElevator::SetBlockInMotion(top, std::move(lift));

    // Counts the rows climbed: a stop at 26 from row 20 gives 26 + 1 - 20 = 7.
    if (!World::InSpecial) host.StartRoutine(ReportRows(ride->stop->y + 1 - row, RideTime));
}

}  // namespace gf
