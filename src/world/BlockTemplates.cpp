/*
 * Finds and caches the prefabs that block visuals are made from. The random pickers roll a number
 * and turn it into an enum value for Get, which drops the cache if the environment has changed,
 * builds a path with PathOf and loads the prefab on first request. The cache is shared by all
 * callers and holds one environment at a time, so going back to an earlier environment loads its
 * templates again.
 */
#include "world/BlockTemplates.h"

#include <array>

#include "generation/EnvironmentManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Ref.h"
#include "platform/Resources.h"

namespace gf {

namespace {
constexpr int kCount = static_cast<int>(BlockTemplate::Count);

struct Cache {
    GameEnvironment env = GameEnvironment::Grass;
    bool valid = false;
    std::array<Ref<GameObject>, kCount> templates{};
    // Kept apart from the pointers so that a load that yielded nothing is remembered too, and not
    // tried again until Clear.
    std::array<bool, kCount> loaded{};
};

// The cache is built on the first call, so it exists whenever Get or Clear needs it, whatever the
// order of static initialisation.
Cache& TheCache() {
    static Cache cache;
    return cache;
}

// The initialiser runs for its side effect, which is to hook Clear to engine resets.
const bool registered = [] {
    Engine::AddResetHook([] { BlockTemplates::Clear(); });
    return true;
}();

const char* Suffix(BlockTemplate t) {
    switch (t) {
        case BlockTemplate::Crate1: return "/Crate_01";
        case BlockTemplate::Crate2: return "/Crate_02";
        case BlockTemplate::Crystal2Hit: return "/Crystal_2Hit";
        case BlockTemplate::Crystal3Hit: return "/Crystal_3Hit";
        case BlockTemplate::ElevatorIdle: return "/Elevator_Idle";
        case BlockTemplate::ElevatorBase: return "/Elevator_MovingBase";
        case BlockTemplate::ElevatorMid: return "/Elevator_MovingMid";
        case BlockTemplate::ElevatorTop: return "/Elevator_MovingTop";
        case BlockTemplate::Floating: return "/FloatingBlock";
        case BlockTemplate::Normal1: return "/NormalBlock_01";
        case BlockTemplate::Normal2: return "/NormalBlock_02";
        case BlockTemplate::Normal3: return "/NormalBlock_03";
        case BlockTemplate::Normal4: return "/NormalBlock_04";
        case BlockTemplate::Normal5: return "/NormalBlock_05";
        case BlockTemplate::Normal6: return "/NormalBlock_06";
        case BlockTemplate::Top1: return "/TopBlock_01";
        case BlockTemplate::Top2: return "/TopBlock_02";
        case BlockTemplate::Top3: return "/TopBlock_03";
        case BlockTemplate::Spike: return "/Spikes";
        case BlockTemplate::Turret: return "/Turret";
        default: return "";
    }
}
}  // namespace

std::string BlockTemplates::PathOf(BlockTemplate which, GameEnvironment env) {
    switch (which) {
        case BlockTemplate::DoorLocked: return "Prefabs/Environments/DoorLocked";
        case BlockTemplate::DoorUnlocked: return "Prefabs/Environments/DoorUnlocked";
        case BlockTemplate::Portal: return "Prefabs/Environments/PortalPrefab";
        case BlockTemplate::Coin: return "Prefabs/Pickups/Coin";
        case BlockTemplate::Key: return "Prefabs/Pickups/Key";
        // Hazards have their own root but still vary by environment, unlike the fixed paths above.
        case BlockTemplate::Spike:
        case BlockTemplate::Turret:
            return std::string("Prefabs/Hazards/") + GameEnvironmentName(env) + Suffix(which);
        default: return std::string("Prefabs/Environments/") + GameEnvironmentName(env) + Suffix(which);
    }
}

GameObject* BlockTemplates::Get(BlockTemplate which) {
    const int i = static_cast<int>(which);
    if (i < 0 || i >= kCount) return nullptr;
    Cache& c = TheCache();
    const GameEnvironment env = EnvironmentManager::CurrentEnvironment;
    if (!c.valid || c.env != env) {
        // Clear marks the cache invalid, so env and valid have to be set after it. Shared
        // templates such as the doors are dropped here too, although their paths do not depend on
        // the environment.
        Clear();
        c.env = env;
        c.valid = true;
    }
    if (!c.loaded[i]) {
        c.templates[i] = Resources::LoadPrefab(PathOf(which, env));
        c.loaded[i] = true;
    }
    return c.templates[i].get();
}

GameObject* BlockTemplates::RandomNormal(int min, int max) {
    const int n = Random::Range(min, max + 1);
    if (n < 1 || n > 6) {
        Log::Error("No normal block ending in " + std::to_string(n));
        return nullptr;
    }
    // Relies on Normal1 to Normal6 being consecutive in the enum: n = 4 gives Normal1 + 3, which
    // is Normal4. RandomTop needs the same of Top1 to Top3.
    return Get(static_cast<BlockTemplate>(static_cast<int>(BlockTemplate::Normal1) + n - 1));
}

GameObject* BlockTemplates::RandomTop(int min, int max) {
    const int n = Random::Range(min, max + 1);
    if (n < 1 || n > 3) {
        Log::Error("No top block ending in " + std::to_string(n));
        return nullptr;
    }
    return Get(static_cast<BlockTemplate>(static_cast<int>(BlockTemplate::Top1) + n - 1));
}

void BlockTemplates::Clear() {
    Cache& c = TheCache();
    c.valid = false;
    c.templates.fill(Ref<GameObject>());
    c.loaded.fill(false);
}

}  // namespace gf
