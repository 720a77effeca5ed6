#pragma once
// MomentLog: a debug aid that logs, with their frame, the moments a screenshot of a run may want:
//   "frame 216: game state Countdown -> Gameplay", "frame 1434: portal entered",
//   "frame 379: elevator ride starts", "frame 319: spikes out", ...
// so that --at-frame can be found for any moment of a seeded run (scripts/screenshots.sh reads
// them). Installed by main at --log-level debug only: the hazard checks walk the scene's objects
// every frame, which steady play must not pay for.
//
// Each on-screen moment is logged when it begins (one line per stretch, not per frame): spikes
// out, a turret beam at full length, a slime ball well inside the view, an incoming-block
// reticle, an incoming block in flight, a crate's break effect, a coin homing in on the Magnet
// boost. "On screen" means within the main camera's view.
#include <array>

#include "platform/Engine.h"
#include "platform/Event.h"

namespace gf {

class MomentLog {
public:
    // Starts logging; stops when the object is destroyed. Call after Engine::Init.
    void Install();
    ~MomentLog();

private:
    enum Moment : int {
        ElevatorRide,
        SecretRoom,
        SpikesOut,
        TurretBeam,
        SlimeBalls,
        Reticle,
        IncomingBlock,
        CrateBurst,
        MagnetPull,
        kMomentCount
    };
    void Frame();
    void Edge(Moment moment, bool now);

    Subscription states;
    Subscription portals;
    FrameHookId hook{};
    bool installed = false;
    std::array<bool, kMomentCount> shown{};
};

}  // namespace gf
