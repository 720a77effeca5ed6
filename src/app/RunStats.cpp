/*
 * Turns game events into session counters and hands them to the engine's Stats registry. The event
 * handlers change one shared State and then call Publish, which writes the totals out. A death
 * needs two signals, the change to Purgatory and the hit that caused it, so OnStateChanged and
 * NoteHit leave flags for each other and whichever comes second does the counting. Install has to
 * run before anything is heard, and again after each Reset.
 */
#include "app/RunStats.h"

#include <algorithm>
#include <array>

#include "generation/EnvironmentManager.h"
#include "generation/IncomingBlockSpawner.h"
#include "hazards/Hazard.h"
#include "platform/Engine.h"
#include "platform/Event.h"
#include "platform/Stats.h"
#include "platform/Time.h"
#include "run/CameraCreepAndFollow.h"
#include "run/GameStateManager.h"
#include "world/Player.h"
#include "world/ScoreManager.h"
#include "world/Transit.h"

namespace gf {

namespace {

struct State {
    uint32_t runs = 0;
    uint32_t best = 0;
    // Indexed by DeathCause, so the size must grow with that enum.
    std::array<uint32_t, 3> deaths{};
    uint32_t portals = 0;
    uint32_t rides = 0;
    uint32_t coins = 0;
    uint32_t keys = 0;
    uint32_t rooms = 0;
    // The coin total last heard of: the event carries only the new total. Taken again when a run
    // loads, since the save loader sets the total without the event.
    uint32_t lastCoins = 0;
    // Environments play went on in, indexed by GameEnvironment.
    std::array<bool, size_t(kGameEnvironmentCount)> reached{};
    // True from the first Tutorial or Gameplay state until Loading or GameOver. It stays true
    // through Purgatory, so a revive does not start another run; coins and keys count only while
    // it is set.
    bool runCounted = false;
    // The state entered Purgatory before the hit's cause was heard.
    bool awaitingCause = false;
    // A hit heard before the state changed; it belongs to a death only in the same frame.
    bool hasPending = false;
    DeathCause pending = DeathCause::OffScreen;
    int pendingFrame = -1;
};

// A function-local static is built on first use, so callers do not depend on the initialisation
// order of other source files.
State& S() {
    static State state;
    return state;
}

bool installed = false;
Subscription stateChanged;
Subscription offScreen;
Subscription hazardHit;
Subscription incomingHit;
Subscription scoreChanged;
Subscription portalEntered;
Subscription rideStarted;
Subscription coinChanged;
Subscription keyChanged;
Subscription roomEntered;

// Derived from the flags rather than kept as a number, so returning to an environment cannot count
// it twice.
uint32_t ReachedCount(const State& s) {
    return uint32_t(std::count(s.reached.begin(), s.reached.end(), true));
}

const char* DeathCounter(DeathCause cause) {
    switch (cause) {
        case DeathCause::Hazard: return RunStats::DeathsHazard;
        case DeathCause::IncomingBlock: return RunStats::DeathsIncomingBlock;
        case DeathCause::OffScreen: return RunStats::DeathsOffScreen;
    }
    return RunStats::DeathsOffScreen;
}

// Writes absolute totals, not increments, so an extra call does no harm.
void Publish() {
    const State& s = S();
    Stats::SetCounter(RunStats::RunsPlayed, s.runs);
    Stats::SetCounter(RunStats::BestRow, s.best);
    for (DeathCause c : {DeathCause::Hazard, DeathCause::IncomingBlock, DeathCause::OffScreen})
        Stats::SetCounter(DeathCounter(c), s.deaths[size_t(c)]);
    Stats::SetCounter(RunStats::PortalsTaken, s.portals);
    Stats::SetCounter(RunStats::ElevatorRides, s.rides);
    Stats::SetCounter(RunStats::EnvironmentsReached, ReachedCount(s));
    Stats::SetCounter(RunStats::CoinsCollected, s.coins);
    Stats::SetCounter(RunStats::KeysCollected, s.keys);
    Stats::SetCounter(RunStats::RoomsEntered, s.rooms);
}

// Play goes on in the current environment (an out-of-range value is ignored).
void NoteEnvironment() {
    const auto env = size_t(EnvironmentManager::CurrentEnvironment);
    // A negative value converted to size_t becomes huge and fails the same bound check.
    if (env >= S().reached.size() || S().reached[env]) return;
    S().reached[env] = true;
    Publish();
}

void CountDeath(DeathCause cause) {
    ++S().deaths[size_t(cause)];
    Publish();
}

void OnStateChanged(GameState from, GameState to) {
    State& s = S();
    // Leaving Purgatory ends the wait, so a hit taken after a revive is not charged to the earlier
    // death.
    if (from == GameState::Purgatory) s.awaitingCause = false;
    switch (to) {
        case GameState::Loading:
        case GameState::GameOver:
            s.runCounted = false;
            s.hasPending = false;
            s.lastCoins = Player::CoinCount();
            break;
        case GameState::Tutorial:
        case GameState::Gameplay:
            // Loading, Tutorial, Gameplay, Purgatory, Gameplay adds one run: only the first
            // playing state finds the flag clear.
            if (!s.runCounted) {
                s.runCounted = true;
                ++s.runs;
                Publish();
            }
            // Outside the check above because the environment can change in the middle of a run.
            NoteEnvironment();
            break;
        case GameState::Purgatory:
            // A hit noted in frame 100 is charged if Purgatory also begins in frame 100. If it
            // begins in frame 101, the hit is dropped and the next one reported supplies the
            // cause.
            if (s.hasPending && s.pendingFrame == Time::frameCount()) {
                s.hasPending = false;
                CountDeath(s.pending);
            } else {
                s.hasPending = false;
                s.awaitingCause = true;
            }
            break;
        default: break;
    }
}

// The initialiser runs for its side effect: it registers the reset hook during static
// initialisation, before any call to Install.
const bool registered = [] {
    Engine::AddResetHook([] { RunStats::Reset(); });
    return true;
}();

}  // namespace

void RunStats::Install() {
    if (installed) return;
    installed = true;
    stateChanged = BGameStateManager::OnGameStateChangedEvent.Subscribe(OnStateChanged);
    offScreen = BCameraCreepAndFollow::HandleTargetOffScreen.Subscribe([] { NoteHit(DeathCause::OffScreen); });
    hazardHit = BHazard::HandleHazardHitPlayer.Subscribe([](GameObject*) { NoteHit(DeathCause::Hazard); });
    incomingHit = BIncomingBlockSpawner::HandleIncomingBlockHitPlayer.Subscribe([] { NoteHit(DeathCause::IncomingBlock); });
    scoreChanged = ScoreManager::HandleScoreChange.Subscribe([](uint32_t score) {
        // Taking the larger value means it does not matter whether HighestRow is updated before or
        // after this event.
        const uint32_t row = std::max(score, ScoreManager::HighestRow());
        if (row > S().best) {
            S().best = row;
            Publish();
        }
    });
    portalEntered = BTransit::HandlePortalEntered.Subscribe([] {
        ++S().portals;
        Publish();
    });
    rideStarted = BTransit::HandleElevatorRideStarted.Subscribe([] {
        ++S().rides;
        Publish();
    });
    // Gifts and prizes outside a run are not collected coins; a run's last coins may still be
    // flying to the counter in Purgatory, and count.
    S().lastCoins = Player::CoinCount();
    coinChanged = Player::HandleCoinCountChange.Subscribe([](uint32_t total) {
        State& st = S();
        const uint32_t before = st.lastCoins;
        // Stored before the early return so that spending and gains outside a run still move the
        // baseline. From 10, a total of 13 adds 3; a drop to 5 adds nothing; then 7 adds 2.
        st.lastCoins = total;
        if (!st.runCounted || total <= before) return;
        st.coins += total - before;
        Publish();
    });
    // Raised before the new count is stored: the stored one is the count before.
    keyChanged = Player::HandleKeyCountChange.Subscribe([](uint32_t count) {
        State& st = S();
        // The comparison also keeps the unsigned subtraction below from wrapping when keys are
        // spent. With 2 stored, an event carrying 3 adds 1.
        if (!st.runCounted || count <= Player::KeyCount()) return;
        st.keys += count - Player::KeyCount();
        Publish();
    });
    roomEntered = BTransit::HandleSecretRoomEntered.Subscribe([] {
        ++S().rooms;
        Publish();
    });
    // Makes every counter present in the registry, even at zero, before the first event.
    Publish();
}

void RunStats::NoteHit(DeathCause cause) {
    State& s = S();
    // Purgatory came first, so this hit completes that death at once and nothing is left pending.
    if (s.awaitingCause) {
        s.awaitingCause = false;
        CountDeath(cause);
        return;
    }
    const GameState state = BGameStateManager::CurrentGameState();
    if (state == GameState::Purgatory || state == GameState::GameOver || s.hasPending) return;
    s.hasPending = true;
    s.pending = cause;
    s.pendingFrame = Time::frameCount();
}

uint32_t RunStats::runsPlayed() { return S().runs; }
uint32_t RunStats::bestRow() { return S().best; }
// The cause is used as an index without a bound check, so it must be a declared enumerator.
uint32_t RunStats::deaths(DeathCause cause) { return S().deaths[size_t(cause)]; }
uint32_t RunStats::portalsTaken() { return S().portals; }
uint32_t RunStats::elevatorRides() { return S().rides; }
uint32_t RunStats::environmentsReached() { return ReachedCount(S()); }
uint32_t RunStats::coinsCollected() { return S().coins; }
uint32_t RunStats::keysCollected() { return S().keys; }
uint32_t RunStats::roomsEntered() { return S().rooms; }

void RunStats::Reset() {
    // The engine reset also clears the events' subscriber lists; Install again afterwards.
    stateChanged.Unsubscribe();
    offScreen.Unsubscribe();
    hazardHit.Unsubscribe();
    incomingHit.Unsubscribe();
    scoreChanged.Unsubscribe();
    portalEntered.Unsubscribe();
    rideStarted.Unsubscribe();
    coinChanged.Unsubscribe();
    keyChanged.Unsubscribe();
    roomEntered.Unsubscribe();
    // Lets the next Install subscribe again instead of returning early.
    installed = false;
    // Nothing is published here; the zeroed totals reach the registry through the Publish that
    // ends the next Install.
    S() = State{};
}

}  // namespace gf
