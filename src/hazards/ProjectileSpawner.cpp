/*
 * Runs a timed loop that picks a row above the character and sends out a pooled train there.
 * CreateTrain places the train, then Launch gives it its balls along with the pool and spawner to
 * report back to. When the train is done it calls ForgetTrain and is released, so the list and the
 * pool stay in step.
 */
#include "hazards/ProjectileSpawner.h"

#include "generation/DifficultyManager.h"
#include "hazards/Hazard.h"
#include "hazards/ProjectileTrainGenerator.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Random.h"
#include "presentation/PrefabCache.h"
#include "world/Block.h"
#include "world/Player.h"
#include "world/PlayerBlock.h"

namespace gf {

namespace {
// Null when no record is set. Callers ask again each time instead of keeping the pointer, so they
// follow a change of record.
const AllowedHazards* CurrentHazards() {
    const BDifficultyManager* manager = BDifficultyManager::Instance();
    return manager && manager->HasDifficulty() ? &manager->CurrentDifficulty().AllowedHazards : nullptr;
}
}  // namespace

void BProjectileSpawner::Awake() {
    BHazardSpawner::Awake();
    // Rows of a long run and the trains in use, without growing while playing.
    if (horizontalSpawners.capacity() < 1024) horizontalSpawners.reserve(1024);
    helperAssets.reserve(4 * MaxTrainsOut);
}

void BProjectileSpawner::Start() { StartRoutine(waitDelayAndSpawn()); }

ObjectPool& BProjectileSpawner::TrainPool() {
    static ObjectPool pool([]() -> GameObject* {
        // The cache is read when a train is made, not when the pool is built, so new trains use
        // the template current at that moment.
        const PrefabCache::PrefabChunk* cache = PrefabCache::CurrentCache.get();
        GameObject* train = cache && cache->Train ? Instantiate(cache->Train.get()) : nullptr;
        // Room for the balls is reserved here so that parenting them in Launch need not grow the
        // child list.
        if (train) train->transform()->ReserveChildren(train->transform()->childCount() + BProjectileTrainGenerator::projectileCount);
        return train;
    });
    return pool;
}

void BProjectileSpawner::ForgetTrain(const GameObject* train) {
    std::erase_if(helperAssets, [train](const Ref<GameObject>& t) { return t.get() == train; });
}

Routine BProjectileSpawner::waitDelayAndSpawn() {
    co_await Seconds(0.1f);
    for (;;) {
        if (BHazard::IsPlayOn()) spawnHazard();
        const AllowedHazards* hazards = CurrentHazards();
        // A value of 2 halves both bounds of the wait. A missing, zero or negative one counts as
        // 1, which avoids dividing by zero or waiting a negative time.
        const float s = hazards && hazards->SlimeDifficulty > 0.0f ? hazards->SlimeDifficulty : 1.0f;
        co_await Seconds(Random::Range(MinSpawnTime / s, MaxSpawnTime / s));
    }
}

void BProjectileSpawner::spawnHazard() {
    const AllowedHazards* hazards = CurrentHazards();
    const PlayerBlock* player = Player::PlayerBlock.get();
    if (!hazards || !hazards->Slime || !player) return;
    // Computed in 64 bits so that a sum outside the 32-bit row range is rejected below instead of
    // wrapping to a wrong row.
    const int64_t row = static_cast<int64_t>(player->y) + PlayerDelta;
    if (row < 0 || row > static_cast<int64_t>(UINT32_MAX)) return;
    if (canSpawnHazard(static_cast<uint32_t>(row))) CreateTrain(static_cast<uint32_t>(row));
}

GameObject* BProjectileSpawner::CreateTrain(uint32_t row) {
    const PrefabCache::PrefabChunk* cache = PrefabCache::CurrentCache.get();
    GameObject* prefab = cache ? cache->Train.get() : nullptr;
    if (!prefab) return nullptr;
    horizontalSpawners.push_back(row);
    GameObject* train = TrainPool().Acquire();
    if (!train) return nullptr;
    helperAssets.emplace_back(train);
    Vector3 at = Block::BlockSpaceToWorldSpace(0, row);
    if (const Camera* camera = Camera::main()) at.x = camera->transform()->position().x;
    train->transform()->SetPosition(at);
    // Comes after the placement because Launch reads the train's position and keeps its y.
    if (auto* generator = train->GetComponent<BProjectileTrainGenerator>()) generator->Launch(&TrainPool(), this);
    return train;
}

void BProjectileSpawner::SetTrainsActive(bool active) {
    // Spawners are active scene objects; their trains may be inactive (that is the point).
    for (BProjectileSpawner* spawner : GameObject::FindObjectsOfType<BProjectileSpawner>())
        for (const Ref<GameObject>& train : spawner->helperAssets)
            if (GameObject* go = train.get()) go->SetActive(active);
}

}  // namespace gf
