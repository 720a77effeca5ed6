/*
 * Keeps one difficulty record in force and turns it into spawn chances. Start adjusts the loaded
 * records and steps into the first one; each later step copies the next record into the current
 * one, which UpdateMicroValues then interpolates by height into the shared GeneratorValues.
 */
#include "generation/DifficultyManager.h"

#include <algorithm>
#include <string>

#include "generation/GeneratorValues.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "world/Player.h"

namespace gf {

namespace {
const bool registered = [] {
    Engine::AddResetHook([] { BDifficultyManager::Reset(); });
    return true;
}();
}  // namespace

void BDifficultyManager::Awake() { instance = this; }

void BDifficultyManager::Start() {
    // Tools put the first record in force before the engine's first Start; the body runs once.
    if (started) return;
    started = true;
    currentIndex = -1;
    // Leaves the index at -1, so HasDifficulty stays false.
    if (GameDifficulty.empty()) return;
    // The records are rebuilt with the scene for every run, so the reduction applies once a run.
    if (Player::IsBadgeUsable(BoostBadge::Slow)) {
        // Scaling must precede the first step, because the step copies a record and later edits
        // would not reach that copy.
        for (SingleEnvironmentValues& r : GameDifficulty) {
            r.AllowedHazards.SlimeDifficulty *= 0.8f;
            r.AllowedHazards.SpikesDifficulty *= 0.8f;
            r.AllowedHazards.IncomingDifficulty *= 0.8f;
            r.AllowedHazards.TurretDifficulty *= 0.8f;
        }
    }
    if (StartRecord) {
        // With 3 records and a request for 7, start is 2 and the index 1, and the step below lands
        // on 2.
        const int32_t last = static_cast<int32_t>(GameDifficulty.size()) - 1;
        const int32_t start = std::clamp(*StartRecord, 0, last);
        // One below: the step into the first record lands on it.
        currentIndex = start - 1;
        // HardestRecord is meant to exceed the range, so it is not reported as clamped.
        const bool clamped = start != *StartRecord && *StartRecord != HardestRecord;
        Log::Info("DifficultyManager: the run starts in record " + std::to_string(start) + " of 0.." +
                  std::to_string(last) + " (\"" + GameDifficulty[size_t(start)].Name + "\")" +
                  (clamped ? ", asked for " + std::to_string(*StartRecord) : std::string()));
    }
    IncreaseBaseDifficulty();
    // Comes after the step, so that a record is in force when the renderer is attached.
    if (AttachWorldRenderer) AttachWorldRenderer(*gameObject());
}

void BDifficultyManager::OnDestroy() {
    // A newer manager may already have taken the slot in Awake; it must not be cleared by the old
    // one.
    if (instance == this) instance = nullptr;
}

void BDifficultyManager::IncreaseBaseDifficulty() {
    if (GameDifficulty.empty()) return;
    // From the last record the index stays put, and that record is copied again.
    currentIndex = std::min<int32_t>(currentIndex + 1, static_cast<int32_t>(GameDifficulty.size()) - 1);
    current = GameDifficulty[static_cast<size_t>(currentIndex)];
}

float BDifficultyManager::GetLerpedValue(const MacroValues& value, uint32_t row) {
    if (value.Rows == 0) return value.End;
    // With Start 0.2, End 0.6 and Rows 200, row 50 gives 0.3 and row 500 stays at 0.6.
    const float t = std::clamp(static_cast<float>(row) / static_cast<float>(value.Rows), 0.0f, 1.0f);
    return value.Start + (value.End - value.Start) * t;
}

// Stepping to another record does not refresh these values; they hold the old chances until this
// runs again.
void BDifficultyManager::UpdateMicroValues(uint32_t row) {
    GeneratorValues::Crystal2SpawnChance = GetLerpedValue(current.Crystal2Chance, row);
    GeneratorValues::Crystal3SpawnChance = GetLerpedValue(current.Crystal3Chance, row);
    GeneratorValues::SpikeSpawnChance = GetLerpedValue(current.SpikeChance, row);
    GeneratorValues::TurretSpawnChance = GetLerpedValue(current.TurretChance, row);
    GeneratorValues::ElevatorSpawnChance = GetLerpedValue(current.ElevatorChance, row);
    GeneratorValues::HRHRChance = GetLerpedValue(current.HighRiskHighRewardChance, row);
}

}  // namespace gf
