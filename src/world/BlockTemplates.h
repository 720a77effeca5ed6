#pragma once
// The templates block visuals are made from, by resource path, for the current environment.
//
// Environment templates live under "Prefabs/Environments/{env}/...", hazards under
// "Prefabs/Hazards/{env}/...", and the shared ones (doors, portal, pickups) at fixed paths.
// Each template is loaded once per environment on first need and kept until Clear(). A missing
// template reads nullptr (the resource system logs it once) and the block then has no visual.
#include <string>

#include "generation/GameEnvironment.h"

namespace gf {

class GameObject;

enum class BlockTemplate : uint8_t {
    Crate1, Crate2, Crystal2Hit, Crystal3Hit,
    ElevatorIdle, ElevatorBase, ElevatorMid, ElevatorTop, Floating,
    Normal1, Normal2, Normal3, Normal4, Normal5, Normal6,
    Top1, Top2, Top3,
    Spike, Turret,
    DoorLocked, DoorUnlocked, Portal, Coin, Key,
    Count,
};

class BlockTemplates {
public:
    // The resource path of a template in an environment.
    static std::string PathOf(BlockTemplate which, GameEnvironment env);
    // The template for the current environment (EnvironmentManager::CurrentEnvironment), or nullptr.
    static GameObject* Get(BlockTemplate which);
    // Normal n for n uniform in [min, max] / Top n likewise (n outside the numbered templates
    // logs "No normal block ending in n" / "No top block ending in n" and gives nullptr).
    static GameObject* RandomNormal(int min, int max);
    static GameObject* RandomTop(int min, int max);
    // Forgets every loaded template (environment change, run teardown, engine reset).
    static void Clear();
};

}  // namespace gf
