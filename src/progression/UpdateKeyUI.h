#pragma once
// BUpdateKeyUI: the key counter of the run's HUD. Subscribes to Player::HandleKeyCountChange when
// it first becomes active; the text keeps its authored value until the first change. A rise pops
// the text's parent (icon and number) on game time: the pop freezes while the game is paused.
#include <cstdint>

#include "platform/Event.h"
#include "progression/HudCounter.h"

namespace gf {

class BUpdateKeyUI : public BHudCounter {
public:
    // The last value shown (0 at creation).
    uint32_t currHudKeyCount = 0;

    void Start() override;
    void OnDestroy() override;

private:
    void HandleKeyCountChange(uint32_t keys);
    Subscription keyChange;
};

}  // namespace gf
