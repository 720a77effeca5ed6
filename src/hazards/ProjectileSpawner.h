#pragma once
// BProjectileSpawner: makes projectile trains above the character while the current record
// allows slime. One component in the gameplay scene.
//
// 0.1 s after it first becomes active, and then every [MinSpawnTime, MaxSpawnTime] / s seconds
// (s = the record's SlimeDifficulty; a harder record spawns more often), while play is on: a
// train is made at the character's row + PlayerDelta when canSpawnHazard allows that row. The
// train is placed at the camera's x and at the row's world y and z; the row is recorded in
// horizontalSpawners and the train kept in helperAssets.
//
// Trains come from TrainPool (filled with the world, from the current environment's train
// template) and go back to it once they have given their balls back; a parked train leaves
// helperAssets, so the secret-room visit and the clean-ups only ever see trains in use.
#include <cstdint>

#include "presentation/ObjectPool.h"

#include "hazards/HazardSpawner.h"

namespace gf {

class BProjectileSpawner : public BHazardSpawner {
public:
    // Rows above the character at which a train is made.
    int32_t PlayerDelta = 10;

    BProjectileSpawner() = default;
    BProjectileSpawner(const BProjectileSpawner&) = default;

    // Trains at once: as many as can hold balls (see BProjectileTrainGenerator::MaxBallsOut).
    static constexpr int MaxTrainsOut = 10;

    void Awake() override;
    void Start() override;

    // The trains of every spawner. The world renderer fills it with each world.
    static ObjectPool& TrainPool();
    // Takes a train that went back to TrainPool off this spawner's list.
    void ForgetTrain(const GameObject* train);

    // Makes a train at `row` (the steps above, without the checks). nullptr when the current
    // environment has no train template.
    GameObject* CreateTrain(uint32_t row);

    // Deactivates (false) or reactivates (true) every train of every projectile spawner: a visit
    // to a secret room hides the main world's trains and brings them back on the way out.
    static void SetTrainsActive(bool active);

protected:
    void spawnHazard() override;
    Routine waitDelayAndSpawn() override;
};

}  // namespace gf
