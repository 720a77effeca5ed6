// The sprite sets the game loads, built from the art sources. Every builder is a pure function
// of its sources: no clocks, no global random state, so a bake is reproducible byte for byte.
#pragma once

#include <string>
#include <vector>

#include "Atlas.h"
#include "Source.h"

namespace gf::bake {

// Environment set: blocks, elevator, hazards, break effects, ambient particles
// (atlas "Env_<name>", 2 world units per pixel; blocks are 96 x 96 px = one 192-unit cell).
Atlas BuildEnvironmentAtlas(const SourceFile& env, const std::string& name);
// The environment's full-screen background (atlas "Background_<name>", 4 units per pixel).
Atlas BuildBackgroundAtlas(const SourceFile& env, const std::string& name);
// Doors, portal, pickups, shield, reticle, crane, countdown, reel pictures.
Atlas BuildCommonAtlas(const SourceFile& common, const std::vector<SourceFile>& environments,
                       const std::vector<std::string>& envNames);
// Full-screen overlays (speed lines), 4 units per pixel.
Atlas BuildFullscreenAtlas(const SourceFile& common);
// One character: Idle, Jump, BreakBlock and TakeHit clips (atlas "Character_<skin>").
Atlas BuildCharacterAtlas(const SourceFile& characters, const std::string& skin);
// The trail materials: one small sprite per trail (atlas "Trails").
Atlas BuildTrailAtlas(const SourceFile& trails);

// Names fixed by the game code.
const std::vector<std::string>& EnvironmentNames();  // Grass Ice Lava Space Secret
const std::vector<std::string>& SkinNames();         // the 30 skins, in enumeration order
const std::vector<std::string>& TrailNames();        // the 34 trails with a material (not None)

}  // namespace gf::bake
