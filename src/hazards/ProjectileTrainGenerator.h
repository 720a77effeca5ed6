#pragma once
// BProjectileTrainGenerator: a row of 30 slime balls that sweeps across the world above the
// character (on the train template's root).
//
// When it first becomes active the train moves to x = 0 (z = 0, its row's y kept) and takes its
// balls from SlimeBallPool: ball k sits at the x of column
//   -(30 * spacingInterval) / 2 + spacingInterval / 2 + k * spacingInterval   (integer division)
// so the row is centred on column 0 (interval 6: -87, -81, ..., 87; interval 5: -73 ... 72).
// spacingInterval is 5 from a SlimeDifficulty of 1.1 on, else 6, and speed is multiplied by
// SlimeDifficulty. A coin toss picks the direction; the balls face it (x scale +1 or -1).
//
// Every frame in Gameplay: once the train is more than inRangeWorldSpaceDeltaY above the
// character it jumps to the camera's x and starts moving; a ball is shown (and can hit) only
// while it is less than 6 blocks from the character horizontally; the train moves speed world
// units per second; once the character is more than inRangeWorldSpaceDeltaY above it the balls
// go back to the pool and the empty train stays behind until its spawner clears it. A train
// handed out by BProjectileSpawner::TrainPool goes back to that pool instead, once empty (it is
// inactive there, which looks the same), so that the next train reuses it.
//
// Setup (Launch) runs when the train first becomes active, or again when a reused train is
// launched; the template's speed is kept so a reused train is not sped up twice.
#include <cstdint>
#include <memory>
#include <vector>

#include "hazards/ProjectileSpawner.h"
#include "platform/Component.h"
#include "platform/Ref.h"

namespace gf {

class ObjectPool;

class BProjectileTrainGenerator : public Component {
public:
    static constexpr int projectileCount = 30;
    // Balls farther than this many blocks from the character (horizontally) are hidden.
    static constexpr float VisibleBlocks = 6.0f;

    int32_t spacingInterval = 6;  // columns between balls
    float speed = 300.0f;         // world units per second
    bool direction = true;        // moving right
    bool inRange = false;
    float inRangeWorldSpaceDeltaY = 0.0f;  // world units; 8 blocks, set in Awake

    // The slime balls of every train: made once, from the current environment's slime template.
    static ObjectPool& SlimeBallPool();
    // Most balls out at once: trains are made 10 rows above the character, at least two rows
    // apart, and give their balls back 8 blocks below it, so at most 10 trains hold balls.
    static constexpr int MaxBallsOut = 10 * projectileCount;

    BProjectileTrainGenerator() = default;
    BProjectileTrainGenerator(const BProjectileTrainGenerator&) = default;

    void Awake() override;
    void Start() override;
    void Update() override;

    // Takes the balls, picks the direction and scales the speed for the current record (the
    // steps above). `pool`: where the train goes once empty, taken off `owner`'s list (null: it
    // stays, as a plain train).
    void Launch(ObjectPool* pool, BProjectileSpawner* owner);

    // The column of ball k for an interval (see above).
    static int32_t BallColumn(int k, int32_t interval);
    // The balls still held (destroyed ones read as null); empty once they went back to the pool.
    const std::vector<Ref<GameObject>>& Balls() const { return balls; }

private:
    void ReturnBalls();

    std::vector<Ref<GameObject>> balls;
    // The template's speed, before the record's multiplier.
    float baseSpeed = 0.0f;
    bool launched = false;
    ObjectPool* homePool = nullptr;
    Ref<BProjectileSpawner> owner;
};

}  // namespace gf
