#pragma once
// BUpdateCoinUI: the coin counter (the run's HUD and the menu screens). When it first becomes
// active it shows Player::CoinCount() and from then on follows Player::HandleCoinCountChange,
// popping the text's parent (icon and number) when the count goes up. The pop ignores the time
// scale, so it plays on paused menus too. A load sets the count without an event, so a counter
// made after a load still starts from the loaded number.
#include <cstdint>

#include "platform/Event.h"
#include "progression/HudCounter.h"

namespace gf {

class BUpdateCoinUI : public BHudCounter {
public:
    // The last value shown (0 at creation).
    uint32_t currHudCoinCount = 0;

    void Start() override;
    void OnDestroy() override;

private:
    void HandleCoinCountChange(uint32_t coins);
    Subscription coinChange;
};

}  // namespace gf
