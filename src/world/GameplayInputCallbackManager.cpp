/*
 * Polls the taps in every update and turns a left or right press into a call of the matching
 * handler, which passes it to Player while play is allowed. The gate sits in the handlers and not
 * in Update, so it also holds for widgets bound to them directly.
 */
#include "world/GameplayInputCallbackManager.h"

#include "platform/Input.h"
#include "world/PlayGate.h"
#include "world/Player.h"

namespace gf {

void BGameplayInputCallbackManager::OnLeftButtonClicked() {
    if (PlayGate::Allowed()) Player::MoveLeft();
}

void BGameplayInputCallbackManager::OnRightButtonClicked() {
    if (PlayGate::Allowed()) Player::MoveRight();
}

void BGameplayInputCallbackManager::Update() {
    const bool left = handlePointer ? Input::LeftTapPressed()
                                    : Input::GetKeyDown(Key::Left) || Input::GetKeyDown(Key::A) ||
                                          Input::GetPadButtonDown(PadButton::DpadLeft) ||
                                          Input::GetPadButtonDown(PadButton::LeftShoulder);
    const bool right = handlePointer ? Input::RightTapPressed()
                                     : Input::GetKeyDown(Key::Right) || Input::GetKeyDown(Key::D) ||
                                           Input::GetPadButtonDown(PadButton::DpadRight) ||
                                           Input::GetPadButtonDown(PadButton::RightShoulder);
    // Both can be true in one update. Left is handed on first, so when both sides have a target
    // the right tap replaces the left one in the queue.
    if (left) OnLeftButtonClicked();
    if (right) OnRightButtonClicked();
}

}  // namespace gf
