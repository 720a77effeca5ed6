/*
 * Drives the blinking halves with a routine that runs the left side, then the right, and counts
 * the cycles. Taps never touch the routine itself: they clear a side's flag, which BlinkSide polls
 * around every frame wait.
 */
#include "run/TutorialButtonBlink.h"

#include <algorithm>

#include "generation/ChunkGenerator.h"
#include "platform/GameObject.h"
#include "platform/Time.h"
#include "platform/ui/UIImage.h"
#include "run/TutorialController.h"

namespace gf {

void BTutorialButtonBlink::Start() {
    if (!ChunkGenerator::GenerateTutorial) {
        blinkLeft = false;
        blinkRight = false;
        SetAlpha(ImageOf(true), 0.0f);
        SetAlpha(ImageOf(false), 0.0f);
        Destroy(this);
        return;
    }
    StartRoutine(BlinkRoutine());
}

UIImage* BTutorialButtonBlink::ImageOf(bool left) const { return left ? LeftButton.get() : RightButton.get(); }

void BTutorialButtonBlink::SetAlpha(UIImage* image, float alpha) const {
    if (!image) return;
    Color c = blinkColor;
    c.a = alpha;
    image->SetColor(c);
}

void BTutorialButtonBlink::StopBlinkLeft() {
    if (!stopBlinksOnTap) return;
    blinkLeft = false;
    // Cleared here because BlinkSide returns without touching the image once its flag is off.
    SetAlpha(ImageOf(true), 0.0f);
}

void BTutorialButtonBlink::StopBlinkRight() {
    if (!stopBlinksOnTap) return;
    blinkRight = false;
    SetAlpha(ImageOf(false), 0.0f);
}

Routine BTutorialButtonBlink::BlinkRoutine() {
    co_await Until([] { return BTutorialController::CanStartBlinkingHalves; });
    for (;;) {
        // With a cap of 5, cycles start at counts 0 to 5 and the object goes at 6.
        if ((!blinkLeft && !blinkRight) || (blinkCount > blinkCountCap && !stopBlinksOnTap)) {
            Destroy(gameObject());
            co_return;
        }
        if (blinkLeft) co_await BlinkSide(true);
        if (blinkRight) co_await BlinkSide(false);
        ++blinkCount;
    }
}

Routine BTutorialButtonBlink::BlinkSide(bool left) {
    // Up, then down; each leg reaches its end value exactly on its last frame.
    for (int leg = 0; leg < 2; ++leg) {
        float t = 0.0f;
        while (t < FadeTime) {
            if (!FlagOf(left)) co_return;  // a tap stopped it: StopBlink left it transparent
            co_await NextFrame();
            // A tap may land during the frame wait; without this second test the fade would
            // repaint the half just cleared.
            if (!FlagOf(left)) co_return;
            // Clamped so each leg ends exactly: with 0.1 s frames t runs 0.1, 0.2, 0.25, giving
            // alpha 0.2, 0.4, 0.5 upwards at a = 0.5.
            t = std::min(FadeTime, t + Time::deltaTime());
            const float r = t / FadeTime;
            SetAlpha(ImageOf(left), a * (leg == 0 ? r : 1.0f - r));
        }
    }
    co_await Seconds(PauseTime);
}

}  // namespace gf
