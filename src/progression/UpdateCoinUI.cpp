#include "progression/UpdateCoinUI.h"

#include "world/Player.h"

namespace gf {

void BUpdateCoinUI::Start() {
    coinChange = Player::HandleCoinCountChange.Subscribe([this](uint32_t coins) { HandleCoinCountChange(coins); });
    // Shown as a plain set: the count that is already there is not a rise.
    currHudCoinCount = Player::CoinCount();
    ShowValue(currHudCoinCount, currHudCoinCount, true, true);
}

void BUpdateCoinUI::OnDestroy() { coinChange.Unsubscribe(); }

void BUpdateCoinUI::HandleCoinCountChange(uint32_t coins) { ShowValue(coins, currHudCoinCount, true, true); }

}  // namespace gf
