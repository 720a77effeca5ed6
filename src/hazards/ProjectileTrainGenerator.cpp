/*
 * Runs one train through its life: Launch fills it with hidden balls from the shared pool, Update
 * waits for the height condition, then shows nearby balls and moves the row, and finally the balls
 * and the train are given back. Launch must follow Awake, which records the unscaled speed. Balls
 * belong to the train only while listed in balls, so ReturnBalls both releases them and empties
 * the list.
 */
#include "hazards/ProjectileTrainGenerator.h"

#include <cmath>

#include "generation/DifficultyManager.h"
#include "hazards/Hazard.h"
#include "hazards/ProjectileSpawner.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Random.h"
#include "platform/Time.h"
#include "presentation/ObjectPool.h"
#include "presentation/PrefabCache.h"
#include "world/Block.h"
#include "world/GameplayCameraSettings.h"
#include "world/Player.h"
#include "world/PlayerBlock.h"

namespace gf {

namespace {
constexpr float kBlock = static_cast<float>(GameplayCameraSettings::BlockSize);

// Without a manager or record the factor is 1, which leaves the speed unchanged and selects the
// interval of 6.
float SlimeDifficulty() {
    const BDifficultyManager* manager = BDifficultyManager::Instance();
    return manager && manager->HasDifficulty() ? manager->CurrentDifficulty().AllowedHazards.SlimeDifficulty : 1.0f;
}

const Transform* CharacterTransform() {
    const PlayerBlock* player = Player::PlayerBlock.get();
    const GameObject* visual = player ? player->TransformHandle.get() : nullptr;
    return visual ? visual->transform() : nullptr;
}
}  // namespace

ObjectPool& BProjectileTrainGenerator::SlimeBallPool() {
    static ObjectPool pool([]() -> GameObject* {
        const PrefabCache::PrefabChunk* cache = PrefabCache::CurrentCache.get();
        return cache ? Instantiate(cache->Slime.get()) : nullptr;
    });
    return pool;
}

int32_t BProjectileTrainGenerator::BallColumn(int k, int32_t interval) {
    // With interval 6, ball 14 lands at -90 + 3 + 84 = -3 and ball 15 at 3, so the centre column
    // itself stays empty.
    return -(projectileCount * interval) / 2 + interval / 2 + k * interval;
}

void BProjectileTrainGenerator::Awake() {
    inRangeWorldSpaceDeltaY = 8.0f * kBlock;
    balls.reserve(projectileCount);
    baseSpeed = speed;
}

void BProjectileTrainGenerator::Start() {
    // A train launched by its spawner is skipped here; a second Launch with nulls would lose its
    // way back to the pool.
    if (!launched) Launch(nullptr, nullptr);
}

void BProjectileTrainGenerator::Launch(ObjectPool* home, BProjectileSpawner* spawner) {
    // A reused train may still hold balls if it was parked by hand; they go back first.
    ReturnBalls();
    launched = true;
    homePool = home;
    owner = spawner;
    inRange = false;
    const float slime = SlimeDifficulty();
    spacingInterval = slime >= 1.1f ? 5 : 6;
    speed = baseSpeed * slime;
    Vector3 p = transform()->position();
    transform()->SetPosition(Vector3(0.0f, p.y, 0.0f));

    ObjectPool& pool = SlimeBallPool();
    direction = Random::value() <= 0.5f;
    const float facing = direction ? 1.0f : -1.0f;
    for (int k = 0; k < projectileCount; ++k) {
        GameObject* ball = pool.Acquire();
        // An exhausted pool gives a shorter train rather than none.
        if (!ball) break;
        ball->transform()->SetParent(transform(), false);
        ball->transform()->SetLocalPosition(
            Vector3(Block::BlockSpaceToWorldSpace(BallColumn(k, spacingInterval), 0).x, 0.0f, 0.0f));
        const Vector3 s = ball->transform()->localScale();
        // A reused ball may still be mirrored from an earlier train, so the sign is dropped before
        // the new facing is applied.
        ball->transform()->SetLocalScale(Vector3(facing * std::fabs(s.x), s.y, s.z));
        ball->SetActive(false);
        balls.emplace_back(ball);
    }
}

void BProjectileTrainGenerator::Update() {
    if (!BHazard::IsGameplay()) return;
    const Transform* character = CharacterTransform();
    if (!character) return;
    const Vector3 me = character->position();
    Transform* t = transform();
    if (!inRange) {
        // Tested only until it first passes, so the train keeps moving while the character climbs
        // towards and past it.
        if (t->position().y <= me.y + inRangeWorldSpaceDeltaY) return;
        inRange = true;
        if (const Camera* camera = Camera::main()) {
            Vector3 p = t->position();
            p.x = camera->transform()->position().x;
            t->SetPosition(p);
        }
    }
    const float reach = VisibleBlocks * kBlock;
    for (const Ref<GameObject>& ref : balls) {
        GameObject* ball = ref.get();
        if (!ball) continue;
        // Measured in world space, since the balls move with their parent.
        const bool near = std::fabs(ball->transform()->position().x - me.x) < reach;
        if (ball->activeSelf() != near) ball->SetActive(near);
    }
    t->Translate(Vector3((direction ? speed : -speed) * Time::deltaTime(), 0.0f, 0.0f), Space::World);
    if (me.y > t->position().y + inRangeWorldSpaceDeltaY) {
        ReturnBalls();
        if (ObjectPool* pool = homePool) {
            // Cleared before the release so that the train cannot be released a second time. A
            // train without a home pool stays where it is, without balls.
            homePool = nullptr;
            if (BProjectileSpawner* spawner = owner.get()) spawner->ForgetTrain(gameObject());
            owner = nullptr;
            pool->Release(gameObject());
        }
    }
}

void BProjectileTrainGenerator::ReturnBalls() {
    if (balls.empty()) return;
    ObjectPool& pool = SlimeBallPool();
    for (Ref<GameObject>& ref : balls)
        if (GameObject* ball = ref.get()) pool.Release(ball);
    // Emptying the list prevents a second release of the same balls, and the vector keeps its
    // capacity for the next Launch.
    balls.clear();
}

}  // namespace gf
