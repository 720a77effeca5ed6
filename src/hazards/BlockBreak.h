#pragma once
// BBlockBreak: one break of the block beside the character, attached to the character's visual
// for the length of the "BreakBlock" animation.
//
// Half-way through (Time / 2 seconds of game time) the blow lands unless interrupted or play
// stopped: the block loses a hit. A block that breaks leaves the grid and the unbroken run above
// it drops one row (up to and including the first walkable block, plus a pickup, door, portal or
// elevator right on it); a crystal that survives shakes. OnMotionEnded is called in every case.
// Effects, coins from crates and the camera shake are reached through BreakHooks (installed by
// the effect and camera code when it wakes up; cleared by Engine::Reset); the break sounds go
// straight to the audio manager.
// The component stays on the visual after a break and serves the next one (no allocation).
#include <functional>
#include <memory>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace gf {

class Block;
class BreakableBlock;

struct BreakPacket {
    std::shared_ptr<BreakableBlock> Target;
    float Time = 0.0f;  // seconds: the "BreakBlock" clip's frame count / its rate
    std::function<void()> OnMotionStarted;
    std::function<void()> OnMotionEnded;
};

struct BreakHooks {
    // at: the block visual's position raised by 0.6 of a block.
    std::function<void(Vector3 at)> CrateBroken;  // crate effect (the coins are made by the break)
    std::function<void(Vector3 at)> BlockBroken;  // break effect
    std::function<void(Vector3 at)> CrystalHit;   // crystal effect
    std::function<void()> CameraShake;            // the camera's medium shake
};

class BBlockBreak : public Component {
public:
    static inline BreakHooks Hooks;

    // Room for the run above a broken block (a column rarely stacks higher than this).
    BBlockBreak() { above.reserve(64); }
    BBlockBreak(const BBlockBreak& other) : Component(other) { above.reserve(64); }

    // Starts a break on `target` (the character's visual) at once; dropped while one is running
    // there.
    static void SetBlockToBreak(GameObject* target, BreakPacket&& packet);
    void AttemptInterrupt() { interrupt = true; }
    bool interrupt = false;
    bool IsRunning() const { return running; }

    static void Reset() { Hooks = BreakHooks{}; }

private:
    Routine BreakRoutine();
    void Strike();
    BreakPacket breakPacket;
    bool running = false;
    std::vector<Block*> above;  // reused between breaks
};

}  // namespace gf
