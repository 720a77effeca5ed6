#pragma once
// Whether play is allowed right now, as the moves, jumps and breaks ask it every frame.
//
// The game state manager installs the two questions when it exists: play is allowed in the
// states Tutorial and Gameplay, and a jump also keeps moving during Transition. Without a game
// state manager (tools, the world tests) play counts as allowed.
#include <functional>

namespace gf {

struct PlayGate {
    static inline std::function<bool()> PlayerAllowedToPlay;
    static inline std::function<bool()> InTransition;

    static bool Allowed() { return !PlayerAllowedToPlay || PlayerAllowedToPlay(); }
    static bool Transition() { return InTransition && InTransition(); }
    static void Reset() {
        PlayerAllowedToPlay = nullptr;
        InTransition = nullptr;
    }
};

}  // namespace gf
