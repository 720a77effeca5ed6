/*
 * Loads the current environment's templates and clips into class-wide pointers. FillCache drops
 * the old catalogue, installs an empty PrefabChunk, has the loader thread decode atlases and
 * clips, then fills the entries group by group with frame waits between them. LoadAudio is a
 * separate step that sets the three clips. Readers of CurrentCache must allow for null, and during
 * a fill for entries that are still empty.
 */
#include "presentation/PrefabCache.h"

#include "generation/EnvironmentManager.h"
#include "platform/BackgroundLoader.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/SpriteRegistry.h"
#include "platform/media/AudioClip.h"
#include "presentation/EnvironmentTemplates.h"
#include "world/BlockTemplates.h"

namespace gf {

namespace {
const bool registered = [] {
    Engine::AddResetHook([] { PrefabCache::Reset(); });
    return true;
}();

// Adds no separators, so folder must end with a slash and leaf begin with one: "Audio/", an
// environment named "Ice" and "/ambience" give "Audio/Ice/ambience".
std::string EnvPath(const char* folder, GameEnvironment env, const char* leaf) {
    return std::string(folder) + GameEnvironmentName(env) + leaf;
}

// Block kinds go through BlockTemplates, which keeps its own lookup; entries it does not know are
// loaded by path.
Ref<GameObject> Load(BlockTemplate which) { return BlockTemplates::Get(which); }
Ref<GameObject> Load(const std::string& path) { return Resources::LoadPrefab(path); }
}  // namespace

// Null means either a number outside 1 to 6 or an entry that is empty, and callers cannot tell
// which.
GameObject* PrefabCache::PrefabChunk::Normal(int n) const {
    switch (n) {
        case 1: return Normal1.get();
        case 2: return Normal2.get();
        case 3: return Normal3.get();
        case 4: return Normal4.get();
        case 5: return Normal5.get();
        case 6: return Normal6.get();
        default: return nullptr;
    }
}

GameObject* PrefabCache::PrefabChunk::Top(int n) const {
    switch (n) {
        case 1: return Top1.get();
        case 2: return Top2.get();
        case 3: return Top3.get();
        default: return nullptr;
    }
}

GameObject* PrefabCache::PrefabChunk::RandomNormal(int min, int max) const {
    // The upper bound of Range is exclusive, hence max + 1: RandomNormal(2, 4) draws from Range(2,
    // 5) and gives 2, 3 or 4. The check is on the drawn number, not on the arguments, so
    // RandomNormal(5, 7) logs an error only when 7 comes up.
    const int n = Random::Range(min, max + 1);
    if (n < 1 || n > 6) {
        Log::Error("No normal block ending in " + std::to_string(n));
        return nullptr;
    }
    return Normal(n);
}

GameObject* PrefabCache::PrefabChunk::RandomTop(int min, int max) const {
    // Same drawing as RandomNormal, but only 1 to 3 have a field.
    const int n = Random::Range(min, max + 1);
    if (n < 1 || n > 3) {
        Log::Error("No top block ending in " + std::to_string(n));
        return nullptr;
    }
    return Top(n);
}

std::string PrefabCache::TrainPath(GameEnvironment env) { return EnvPath("Prefabs/Hazards/", env, "/ProjectileTrain"); }
std::string PrefabCache::SlimePath(GameEnvironment env) { return EnvPath("Prefabs/Hazards/", env, "/Projectile"); }
std::string PrefabCache::CratePfxPath(GameEnvironment env) {
    return EnvPath("Prefabs/Effects/Environments/", env, "/CrateBreakPfx");
}
std::string PrefabCache::CrystalPfxPath(GameEnvironment env) {
    return EnvPath("Prefabs/Effects/Environments/", env, "/CrystalHitPfx");
}
std::string PrefabCache::BreakPfxPath(GameEnvironment env) {
    return EnvPath("Prefabs/Effects/Environments/", env, "/BlockBreakPfx");
}
std::string PrefabCache::SongPath(GameEnvironment env) { return EnvPath("Audio/", env, "/music_gameplay"); }
std::string PrefabCache::IntroPath(GameEnvironment env) { return EnvPath("Audio/", env, "/music_gameplay_intro"); }
std::string PrefabCache::AmbiencePath(GameEnvironment env) { return EnvPath("Audio/", env, "/ambience"); }

void PrefabCache::ClearCache() {
    // The references go first, since UnloadUnusedAssets below can free only what nothing refers to
    // any more.
    CurrentCache.reset();
    // The block kinds' lookup caches the same templates; forget them together.
    BlockTemplates::Clear();
    Resources::UnloadUnusedAssets();
}

Routine PrefabCache::FillCache() {
    ClearCache();
    // Installed before the first wait, so a non-null CurrentCache does not mean that loading is
    // done; awaiting this routine does.
    CurrentCache = std::make_unique<PrefabChunk>();
    // The environment is read once: a change while loading must not mix two catalogues.
    const GameEnvironment env = EnvironmentManager::CurrentEnvironment;
    // Secret skips the crystal and hazard groups together with their frame waits, which leaves
    // four waits between groups instead of six.
    const bool secret = env == GameEnvironment::Secret;
    // Each step re-reads CurrentCache: a ClearCache (run teardown) while loading ends the fill.
    auto cache = [] { return CurrentCache.get(); };

    // Behind the curtains: the environment's atlases and clips decode on the loader thread while
    // this step looks once per frame, so no frame stalls on a PNG or an Ogg decode.
    PrefetchEnvironment(env);
    co_await UntilLoaderIdle();
    // Repeated after each wait, because other code can clear the catalogue while this routine is
    // suspended. A pointer kept across the wait would dangle, and writing through a null one would
    // crash.
    if (!cache()) co_return;

    cache()->Crate1 = Load(BlockTemplate::Crate1);
    cache()->Crate2 = Load(BlockTemplate::Crate2);
    co_await NextFrame();
    if (!cache()) co_return;

    if (!secret) {
        cache()->Crystal2Hit = Load(BlockTemplate::Crystal2Hit);
        cache()->Crystal3Hit = Load(BlockTemplate::Crystal3Hit);
        co_await NextFrame();
        if (!cache()) co_return;
    }

    cache()->ElevatorIdle = Load(BlockTemplate::ElevatorIdle);
    cache()->ElevatorBase = Load(BlockTemplate::ElevatorBase);
    cache()->ElevatorTop = Load(BlockTemplate::ElevatorTop);
    cache()->ElevatorMid = Load(BlockTemplate::ElevatorMid);
    co_await NextFrame();
    if (!cache()) co_return;

    cache()->Floating = Load(BlockTemplate::Floating);
    cache()->Normal1 = Load(BlockTemplate::Normal1);
    cache()->Normal2 = Load(BlockTemplate::Normal2);
    cache()->Normal3 = Load(BlockTemplate::Normal3);
    cache()->Normal4 = Load(BlockTemplate::Normal4);
    cache()->Normal5 = Load(BlockTemplate::Normal5);
    cache()->Normal6 = Load(BlockTemplate::Normal6);
    co_await NextFrame();
    if (!cache()) co_return;

    cache()->Top1 = Load(BlockTemplate::Top1);
    cache()->Top2 = Load(BlockTemplate::Top2);
    cache()->Top3 = Load(BlockTemplate::Top3);
    co_await NextFrame();
    if (!cache()) co_return;

    if (!secret) {
        cache()->Spike = Load(BlockTemplate::Spike);
        cache()->Turret = Load(BlockTemplate::Turret);
        cache()->Train = Load(TrainPath(env));
        cache()->Slime = Load(SlimePath(env));
        co_await NextFrame();
        if (!cache()) co_return;
    }

    // Loaded for Secret too, since crates break there as well. No wait follows, so these entries
    // are set when the routine finishes normally, and PfxPoolManager can then copy them.
    cache()->CratePfx = Load(CratePfxPath(env));
    cache()->CrystalPfx = Load(CrystalPfxPath(env));
    cache()->BreakPfx = Load(BreakPfxPath(env));
}

// Stores nothing in this class: the clips are only requested here, under the same paths that
// LoadAudio uses later to set the three pointers.
void PrefabCache::PrefetchEnvironment(GameEnvironment env) {
    SpriteRegistry::Prefetch(std::string("Sprites/Environments/") + GameEnvironmentName(env) + "/");
    Resources::Prefetch<AudioClip>(SongPath(env));
    Resources::Prefetch<AudioClip>(IntroPath(env));
    Resources::Prefetch<AudioClip>(AmbiencePath(env));
    EnvironmentTemplates::PrefetchSounds();
}

void PrefabCache::LoadAudio() {
    // Dropping the last reference is the unload; UnloadUnusedAssets frees the cached copy.
    CurrentSong.reset();
    CurrentIntro.reset();
    CurrentAmbience.reset();
    // Read afresh, independently of FillCache, so after a change of environment the clips can
    // already be the new one's while the catalogue is still the old one's.
    const GameEnvironment env = EnvironmentManager::CurrentEnvironment;
    CurrentSong = Resources::Load<AudioClip>(SongPath(env));
    CurrentIntro = Resources::Load<AudioClip>(IntroPath(env));
    CurrentAmbience = Resources::Load<AudioClip>(AmbiencePath(env));
}

// Unlike ClearCache, this also drops the clips, but it leaves BlockTemplates and the unused assets
// alone.
void PrefabCache::Reset() {
    CurrentCache.reset();
    CurrentSong.reset();
    CurrentIntro.reset();
    CurrentAmbience.reset();
}

}  // namespace gf
