#pragma once
// SpriteRegistry: sprites and clips by name, from every atlas under "Atlases/" of the asset roots
// plus the ones code registers (the sandbox draws shapes made at start-up).
//
// The atlases are read on the first lookup (all of them, root by root in Resources' root order,
// files in name order); a name found in two atlases keeps the first and logs the second. Lookups
// of a name nobody has return null without a log (Resources::Load<Sprite> logs missing names
// once). Resources::Load<Sprite>(name) and Resources::Load<AnimationClip>(name) resolve here
// first, then fall back to a single PNG file at that path (a whole-texture sprite, pivot centre).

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
    // Reads every Atlases/*.json under the asset roots now (done by the first lookup otherwise).
    static void LoadAtlases();
    static size_t atlasCount();

    static void Reset();
};

} // namespace gf
