/*
 * Picks the environment of the next world by a weighted draw over class-wide weights, which every
 * switch updates for the following one.
 */
#include "generation/EnvironmentManager.h"

#include <vector>

#include "platform/Engine.h"
#include "platform/Random.h"

namespace gf {

void EnvironmentManager::SwitchToNextEnvironment() {
    // One entry per unit of weight: weights 0, 2, 1, 3 give six entries, so index 1 comes up 2
    // times in 6.
    std::vector<GameEnvironment> list;
    for (size_t i = 0; i < environmentWeights.size(); ++i)
        for (int32_t k = 0; k < environmentWeights[i]; ++k) list.push_back(static_cast<GameEnvironment>(i));

    // A forced choice takes no random draw.
    if (ForceNextEnvironment) {
        CurrentEnvironment = *ForceNextEnvironment;
        ForceNextEnvironment.reset();
    } else if (!list.empty()) {
        CurrentEnvironment = list[static_cast<size_t>(Random::Range(0, static_cast<int>(list.size())))];
    }
    // Runs for forced choices too: from 1, 1, 1, 1, choosing index 1 leaves 2, 0, 2, 2.
    for (size_t i = 0; i < environmentWeights.size(); ++i) {
        if (static_cast<GameEnvironment>(i) == CurrentEnvironment) environmentWeights[i] = 0;
        else ++environmentWeights[i];
    }
}

int32_t EnvironmentManager::Weight(GameEnvironment env) {
    const auto i = static_cast<size_t>(env);
    // An environment without a weight slot reports 0.
    return i < environmentWeights.size() ? environmentWeights[i] : 0;
}

void EnvironmentManager::Reset() {
    CurrentEnvironment = GameEnvironment::Grass;
    ReturnEnvAfterSecret = GameEnvironment::Grass;
    ForceNextEnvironment.reset();
    environmentWeights = {1, 1, 1, 1};
}

namespace {
const bool registered = [] {
    Engine::AddResetHook([] { EnvironmentManager::Reset(); });
    return true;
}();
}  // namespace

}  // namespace gf
