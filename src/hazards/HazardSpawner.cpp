/*
 * Runs a repeating spawn loop for derived spawners and lets outside code stop, restart and clear
 * all of them together. Awake installs static functions as hooks, and these find the spawners in
 * the scene and pass the call on to each. Derived classes supply spawnHazard. The list of train
 * rows is shared by the class, while each spawner keeps its own helper assets.
 */
#include "hazards/HazardSpawner.h"

#include "hazards/Hazard.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Random.h"
#include "run/GameStateManager.h"
#include "world/Transit.h"

namespace gf {

namespace {
const bool registered = [] {
    Engine::AddResetHook([] { BHazardSpawner::horizontalSpawners.clear(); });
    return true;
}();
}  // namespace

// Each spawner installs the same static functions, so repeated calls change nothing.
void BHazardSpawner::Awake() {
    // The run's tear-down reaches the spawners through the state manager's services.
    BGameStateManager::Services.ResetHazardSpawner = &BHazardSpawner::Reset;
    // The portal transfer stops the spawners when the crane starts and restarts them after.
    BTransit::HazardSpawnersHook = [](bool run) {
        if (run)
            RestartAll();
        else
            StopAll(0.0f);
    };
}

void BHazardSpawner::RestartSpawning() {
    // The old loop must end first, or two loops would spawn side by side.
    StopAllRoutines();
    StartRoutine(waitDelayAndSpawn());
}

Routine BHazardSpawner::waitDelayAndSpawn() {
    for (;;) {
        // The first attempt comes before any wait. When play is off the attempt is skipped, but
        // the interval still passes before the next one.
        if (BHazard::IsPlayOn()) spawnHazard();
        co_await Seconds(Random::Range(MinSpawnTime, MaxSpawnTime));
    }
}

void BHazardSpawner::StopHazardAndCleanUp(float delay) {
    // On the shared runner: stopping this spawner's routines must not stop the clean-up itself.
    RoutineRunner::Instance().StartRoutine(CleanUpAfter(this, delay));
}

Routine BHazardSpawner::CleanUpAfter(Ref<BHazardSpawner> spawner, float delay) {
    co_await RealSeconds(delay);
    // The spawner may be destroyed during the wait, hence the Ref.
    if (BHazardSpawner* s = spawner.get()) {
        s->DestroyHelperAssets();
        s->StopAllRoutines();
    }
}

void BHazardSpawner::DestroyHelperAssets() {
    for (Ref<GameObject>& asset : helperAssets)
        if (GameObject* go = asset.get()) Destroy(go);
    helperAssets.clear();
}

bool BHazardSpawner::canSpawnHazard(uint32_t blockLevel) {
    if (horizontalSpawners.empty()) return blockLevel > 1;
    // With the last train at row 7, row 8 is refused (8 > 8 fails) and row 9 is accepted.
    return blockLevel > horizontalSpawners.back() + 1;
}

void BHazardSpawner::Reset() {
    horizontalSpawners.clear();
    for (BHazardSpawner* spawner : GameObject::FindObjectsOfType<BHazardSpawner>()) spawner->DestroyHelperAssets();
}

void BHazardSpawner::StopAll(float delay) {
    for (BHazardSpawner* spawner : GameObject::FindObjectsOfType<BHazardSpawner>()) spawner->StopHazardAndCleanUp(delay);
}

void BHazardSpawner::RestartAll() {
    for (BHazardSpawner* spawner : GameObject::FindObjectsOfType<BHazardSpawner>()) spawner->RestartSpawning();
}

}  // namespace gf
