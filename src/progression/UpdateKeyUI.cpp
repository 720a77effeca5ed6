/*
 * Hands each key count event to the inherited ShowValue; OnDestroy must unsubscribe because the
 * callback captures this component's pointer.
 */
#include "progression/UpdateKeyUI.h"

#include "world/Player.h"

namespace gf {

void BUpdateKeyUI::Start() {
    keyChange = Player::HandleKeyCountChange.Subscribe([this](uint32_t keys) { HandleKeyCountChange(keys); });
}

void BUpdateKeyUI::OnDestroy() { keyChange.Unsubscribe(); }

void BUpdateKeyUI::HandleKeyCountChange(uint32_t keys) { ShowValue(keys, currHudKeyCount, true, false); }

}  // namespace gf
