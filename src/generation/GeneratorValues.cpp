/*
 * Works out the elevator and coin chances afresh on each call, so a badge becoming usable counts
 * from the next call.
 */
#include "generation/GeneratorValues.h"

#include "platform/Engine.h"
#include "world/Player.h"

namespace gf {

float GeneratorValues::ElevatorChance() {
    return Player::IsBadgeUsable(BoostBadge::ElevatorBoost) ? ElevatorSpawnChance + 0.05f : ElevatorSpawnChance;
}

float GeneratorValues::CoinChance() { return Player::IsBadgeUsable(BoostBadge::CoinBoost) ? 0.27f : 0.12f; }

void GeneratorValues::Reset() {
    ElevatorSpawnChance = Crystal2SpawnChance = Crystal3SpawnChance = 0.0f;
    SpikeSpawnChance = TurretSpawnChance = HRHRChance = 0.0f;
}

namespace {
// Exists for its initializer's side effect: the chances go back to zero whenever the engine runs
// its reset hooks.
const bool registered = [] {
    Engine::AddResetHook([] { GeneratorValues::Reset(); });
    return true;
}();
}  // namespace

}  // namespace gf
