#pragma once
// Generation constants, spawn buffers and the chances in force for the block being generated.
//
// The current chances are overwritten by BDifficultyManager::UpdateMicroValues before every
// block the generator places, so they always hold the record's values at that block's height.
#include <cstdint>

namespace gf {

// A distance either side of a cell: BufferX columns, BufferY rows.
struct SpawnConstraints {
    int32_t BufferX = 0;
    uint32_t BufferY = 0;
};

struct GeneratorValues {
    static constexpr int MinElevatorTravelDistance = 5;
    static constexpr int MaxElevatorTravelDistance = 10;
    static constexpr float KeySpawnChance = 0.02f;
    static constexpr float PortalSpawnChance = 1.0f;
    static constexpr float DoorSpawnChance = 0.1f;
    static constexpr float CrateSpawnChance = 0.06f;

    static constexpr SpawnConstraints PortalConstraints{5, 8};
    static constexpr SpawnConstraints KeyConstraints{12, 10};
    static constexpr SpawnConstraints ElevatorConstraints{12, 10};
    static constexpr SpawnConstraints TurretConstraints{5, 7};

    static inline float ElevatorSpawnChance = 0.0f;
    static inline float Crystal2SpawnChance = 0.0f;
    static inline float Crystal3SpawnChance = 0.0f;
    static inline float SpikeSpawnChance = 0.0f;
    static inline float TurretSpawnChance = 0.0f;
    static inline float HRHRChance = 0.0f;

    // ElevatorSpawnChance, plus 0.05 while the ElevatorBoost boost is usable.
    static float ElevatorChance();
    // 0.27 while the CoinBoost boost is usable, else 0.12.
    static float CoinChance();

    static void Reset();
};

}  // namespace gf
