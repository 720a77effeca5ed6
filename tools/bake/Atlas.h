// Sprite atlases: named pictures packed into one texture, plus named frame clips.
//
// Written as <dir>/<Name>.png and <dir>/<Name>.json:
//   {"texture": "<Name>.png", "unitsPerPixel": 2.0,
//    "sprites": [{"name": ..., "x": .., "y": .., "w": .., "h": .., "pivot": [px, py]}],
//    "clips":   [{"name": ..., "fps": .., "loop": true, "frames": [sprite names]}]}
// x, y are the top-left of the sprite in the texture (pixels); the pivot is in 0..1 of the sprite
// with y up (0 = bottom edge). Rectangles never overlap and keep a 2-pixel gutter filled with the
// sprite's own edge colour, so bilinear sampling never bleeds a neighbour in.
#pragma once

#include <string>
#include <vector>

#include "Raster.h"

namespace gf::bake {

struct SpriteImage {
    std::string name;  // resource name, "Sprites/..."
    std::string use;   // one line for the manifest
    Canvas image;
    float pivotX = 0.5f, pivotY = 0.5f;
};

struct Clip {
    std::string name;  // "<sprite folder>/<ClipName>"
    std::string use;
    float fps = 12;
    bool loop = true;
    std::vector<std::string> frames;
};

struct PlacedSprite {
    int x = 0, y = 0;
};

struct Atlas {
    std::string name;  // file stem, e.g. "Env_Grass"
    float unitsPerPixel = 2.f;
    std::vector<SpriteImage> sprites;
    std::vector<Clip> clips;

    // Adds `count` frames named "<base>_<i>" and the clip "<base>" over them.
    void AddClip(const std::string& base, const std::string& use, float fps, bool loop, std::vector<Canvas> frames,
                 float pivotX = 0.5f, float pivotY = 0.5f);
    void AddSprite(const std::string& name, const std::string& use, Canvas image, float pivotX = 0.5f,
                   float pivotY = 0.5f);
};

// Packs and writes the atlas; throws BakeError when it cannot fit in 2048 x 2048 or a name repeats.
// Returns the bytes written (png + json).
size_t WriteAtlas(const Atlas& atlas, const std::string& dir);

// Packing alone (for tests): positions in sprite order, and the texture size chosen.
std::vector<PlacedSprite> PackAtlas(const Atlas& atlas, int& texW, int& texH);

}  // namespace gf::bake
