#pragma once
// SpriteRegistry: sprites and clips by name, from the atlases under "Atlases/" of the asset
// roots plus the ones code registers (the sandbox draws shapes made at start-up).
//
// The first lookup reads the names in every atlas file (the files listed by Atlases/index.json
// when a root has one, else every .json there), root by root in Resources' root order; an
// atlas's texture is decoded when one of its names is first looked up. A name found in two
// atlases keeps the first loaded and logs the second. A name nobody has gives null without a log
// (Resources::Load<Sprite> logs missing names once). Resources::Load<Sprite>(name) and
// Resources::Load<AnimationClip>(name) resolve here first, then fall back to a single PNG file at
// that path (a whole-texture sprite, pivot centre).

#include "platform/AnimationClip.h"
#include "platform/Atlas.h"
#include "platform/Sprite.h"

#include <memory>
#include <string_view>

namespace gf {

class SpriteRegistry {
public:
    static std::shared_ptr<Sprite> FindSprite(std::string_view name);
    static std::shared_ptr<AnimationClip> FindClip(std::string_view name);

    // Adds every sprite and clip of an atlas (first name wins).
    static void AddAtlas(const std::shared_ptr<Atlas>& atlas);
    static void AddSprite(std::shared_ptr<Sprite> sprite);
    static void AddClip(std::shared_ptr<AnimationClip> clip);
    // Loads every atlas now (lookups load only the ones they need).
    static void LoadAtlases();
    static size_t atlasCount();  // loaded atlases

    // Starts decoding, on the BackgroundLoader thread, every atlas holding a sprite or clip whose
    // name starts with `namePrefix` ("Sprites/Environments/Ice/") and that is not loaded yet.
    // Call it when the need becomes known (an environment is chosen). Finished decodes are added
    // once per frame (EarlyUpdate hook); a lookup that needs an atlas still decoding waits for it
    // and gets exactly what a synchronous load gives (same sprites, same log lines).
    static void Prefetch(std::string_view namePrefix);
    // Adds the atlases whose prefetch has finished (the engine calls it once per frame).
    static void CollectPrefetched();
    // Atlases prefetched and not yet added.
    static size_t pendingPrefetchCount();

    static void Reset();
};

} // namespace gf
