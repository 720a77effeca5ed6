#pragma once
// BUpdateScoreUI: the run's score. Subscribes to ScoreManager::HandleScoreChange when it first
// becomes active; the text keeps its authored value until the first change. A rise pops the
// text itself, on game time.
#include <cstdint>

#include "platform/Event.h"
#include "progression/HudCounter.h"

namespace gf {

class BUpdateScoreUI : public BHudCounter {
public:
    // The last value shown (0 at creation).
    uint32_t currHudScore = 0;

    void Start() override;
    void OnDestroy() override;

private:
    void HandleScoreChange(uint32_t score);
    Subscription scoreChange;
};

}  // namespace gf
