#pragma once
// AnimationClip: a named sequence of sprite frames played at a frame rate.
//
// Frame i is shown from i / frameRate to (i + 1) / frameRate seconds; `length` is
// frameCount / frameRate. A looping clip wraps, a non-looping one holds its last frame and counts
// as finished from `length` on. Clips come from atlases (by name through SpriteRegistry) or are
// made in code.

#include "platform/Sprite.h"

#include <memory>
#include <string>
#include <vector>

namespace gf {

struct AnimationClip {
    std::string name;
    float frameRate = 12.0f;  // frames per second, > 0
    bool loop = true;
    std::vector<std::shared_ptr<Sprite>> frames;

    int frameCount() const { return int(frames.size()); }
    float length() const { return frameRate > 0.0f ? float(frames.size()) / frameRate : 0.0f; }
};

} // namespace gf
