#pragma once
// PrefabCache: the asset catalogue of the current environment (class-wide).
//
// CurrentCache holds one template per block, hazard and break-effect entry, loaded by resource
// path from the environment's name ("Prefabs/Environments/" + env + "/Crate_01" ...), and the
// environment's gameplay song, its intro and its ambient loop. FillCache loads it over about seven
// frames so no single frame stalls; the Secret rooms have no crystals and no hazards, so those
// entries stay empty there. A missing template leaves its entry empty (the resource system logs
// it once) and a block asking for it gets no visual.
//
// Filled by the world renderer for each world, by the portal and the secret-room swap; cleared
// when a run is torn down. The templates themselves are the same objects Resources keeps, so
// BlockTemplates (the block kinds' own lookup) and the catalogue always agree.
#include <memory>
#include <string>

#include "generation/GameEnvironment.h"
#include "platform/Ref.h"
#include "platform/Routine.h"

namespace gf {

class GameObject;
class AudioClip;

class PrefabCache {
public:
    // One template per entry, in catalogue order. Empty Refs are missing or not-loaded entries.
    struct PrefabChunk {
        Ref<GameObject> Crate1, Crate2;
        Ref<GameObject> Crystal2Hit, Crystal3Hit;
        Ref<GameObject> ElevatorIdle, ElevatorBase, ElevatorMid, ElevatorTop;
        Ref<GameObject> Floating;
        Ref<GameObject> Normal1, Normal2, Normal3, Normal4, Normal5, Normal6;
        Ref<GameObject> Top1, Top2, Top3;
        Ref<GameObject> Spike, Turret, Train, Slime;
        Ref<GameObject> CratePfx, CrystalPfx, BreakPfx;

        // Normal n for n drawn from [min, max]; a number with no field logs
        // "No normal block ending in <n>" and gives nullptr.
        GameObject* RandomNormal(int min, int max) const;
        // Top n likewise over Top1..Top3 ("No top block ending in <n>").
        GameObject* RandomTop(int min, int max) const;
        GameObject* Normal(int n) const;
        GameObject* Top(int n) const;
    };

    // The current environment's catalogue; null when cleared.
    static inline std::unique_ptr<PrefabChunk> CurrentCache;
    // Set by LoadAudio; null when the clip is missing.
    static inline std::shared_ptr<AudioClip> CurrentSong;
    static inline std::shared_ptr<AudioClip> CurrentIntro;
    static inline std::shared_ptr<AudioClip> CurrentAmbience;

    // Clears, then loads the catalogue of EnvironmentManager::CurrentEnvironment, one group per
    // frame. Run it with co_await from a routine (or start it on a component).
    static Routine FillCache();
    // Drops the catalogue and releases assets nothing refers to any more.
    static void ClearCache();
    // Starts decoding, on the loader thread, the environment's atlases (its sprites and
    // background) and its three clips; FillCache calls it first and waits for them across frames.
    static void PrefetchEnvironment(GameEnvironment env);
    // Replaces the three clips with the current environment's.
    static void LoadAudio();

    // Resource paths of the entries that BlockTemplates does not know.
    static std::string TrainPath(GameEnvironment env);
    static std::string SlimePath(GameEnvironment env);
    static std::string CratePfxPath(GameEnvironment env);
    static std::string CrystalPfxPath(GameEnvironment env);
    static std::string BreakPfxPath(GameEnvironment env);
    static std::string SongPath(GameEnvironment env);
    static std::string IntroPath(GameEnvironment env);
    static std::string AmbiencePath(GameEnvironment env);

    // Engine reset: no catalogue, no clips.
    static void Reset();
};

}  // namespace gf
