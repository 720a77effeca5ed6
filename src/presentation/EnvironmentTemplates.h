#pragma once
// The templates of every environment, built by code and registered with Resources.
//
// Register() maps each resource path family of the asset catalogue and the shared pieces to a
// builder that assembles the template from the baked sprites and clips ("Prefabs/X" uses the
// sprite "Sprites/X", clips are "Sprites/X/<clip>"):
//   Prefabs/Environments/{env}/Crate_0n, Crystal_nHit, Elevator_Idle, Elevator_MovingBase,
//       Elevator_MovingMid, Elevator_MovingTop, FloatingBlock, NormalBlock_0n, TopBlock_0n
//   Prefabs/Hazards/{env}/Spikes, Turret, ProjectileTrain, Projectile
//   Prefabs/Effects/Environments/{env}/BlockBreakPfx, CrateBreakPfx, CrystalHitPfx
//   Prefabs/Environments/DoorLocked, DoorUnlocked, PortalPrefab
//   Prefabs/Pickups/Coin, Key, Coin_Static; Prefabs/Effects/CoinKeyPfx, ShieldPrefab
//   Prefabs/Effects/IncomingReticle (the incoming-block warning, with its "Blink" clip)
//   Prefabs/Trails/Idle, Jump (and the trail material sprites "Prefabs/Trails/Materials/<trail>")
// The Secret rooms have no crystals and no hazards: those paths build nothing there (the
// resource system logs the path once and the block stays without a visual). A sprite missing
// from the atlases leaves the piece invisible but the template intact, so play goes on.
#include <string_view>

namespace gf {

class EnvironmentTemplates {
public:
    // Registers every builder; idempotent. Called once at start-up (and by tests).
    static void Register();
    // Starts decoding the templates' sounds on the loader thread (once the first Load takes them).
    static void PrefetchSounds();
    // True for the five environment folder names.
    static bool IsEnvironmentName(std::string_view name);
};

}  // namespace gf
