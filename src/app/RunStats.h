#pragma once
// RunStats: the game's counters in the --stats file, kept through the engine's counter registry
// (Stats::SetCounter), so they are written whether a person or the bot plays.
//
//   runs_played             runs in which play started (Tutorial or Gameplay after Loading)
//   best_row                the most rows climbed in one run (the score's highest row)
//   deaths_hazard           deaths from spikes, beams and slime balls
//   deaths_incoming_block   deaths from blocks flying in
//   deaths_off_screen       deaths from falling below the camera's bottom edge
//   portals_taken           portals entered (each starts a transfer into the next world)
//   elevator_rides          elevator rides started
//   coins_collected         coins added to the player's total while a run was on (pickups and
//                           crate coins as they reach the counter; spending never subtracts)
//   keys_collected          keys added to the player's total while a run was on
//   rooms_entered           main-world doors that took a key and led into a secret room
//   environments_reached    distinct environments (Grass, Ice, Lava, Space, and Secret for the
//                           rooms behind doors) in which play went on: counted when the state
//                           enters Tutorial or Gameplay, so the first world counts once play
//                           starts and a portal's world once its transfer has ended
//
// All counters run over the whole session (every run since start-up), like runs_played.
// A death is counted when the state enters Purgatory, with the cause whose hit event came just
// before (or, when the state manager heard the event first, just after within the same report).
// A revive followed by a second death counts twice: both were deaths. Listens to the class-wide
// events (coins and keys through the player's count changes, rooms through the door entry, so
// they count what happened rather than what anyone meant to do); Install once at start-up (idempotent). The engine reset forgets the counts and the
// subscriptions, so tests Install again after it.
#include <cstdint>

namespace gf {

enum class DeathCause : uint8_t { Hazard, IncomingBlock, OffScreen };

class RunStats {
public:
    static constexpr const char* RunsPlayed = "runs_played";
    static constexpr const char* BestRow = "best_row";
    static constexpr const char* DeathsHazard = "deaths_hazard";
    static constexpr const char* DeathsIncomingBlock = "deaths_incoming_block";
    static constexpr const char* DeathsOffScreen = "deaths_off_screen";
    static constexpr const char* PortalsTaken = "portals_taken";
    static constexpr const char* ElevatorRides = "elevator_rides";
    static constexpr const char* EnvironmentsReached = "environments_reached";
    static constexpr const char* CoinsCollected = "coins_collected";
    static constexpr const char* KeysCollected = "keys_collected";
    static constexpr const char* RoomsEntered = "rooms_entered";

    static void Install();
    // A hit that ends the run (after shield and invulnerability were tried): where every hit
    // event lands. Install subscribes the camera's off-screen event and the hazards' and the
    // incoming blocks' hit events.
    static void NoteHit(DeathCause cause);

    static uint32_t runsPlayed();
    static uint32_t bestRow();
    static uint32_t deaths(DeathCause cause);
    static uint32_t portalsTaken();
    static uint32_t elevatorRides();
    static uint32_t environmentsReached();
    static uint32_t coinsCollected();
    static uint32_t keysCollected();
    static uint32_t roomsEntered();

    static void Reset();
};

}  // namespace gf
