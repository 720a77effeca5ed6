#pragma once
// BTutorialButtonBlink: the blinking hint over the two tap areas during the tutorial.
//
// Lives on its own overlay object holding the two images (TutorialCanvas builds it); the images
// are fully transparent while they do not blink and never take taps. When it first becomes
// active: without a tutorial world it stops both sides and removes itself (component only);
// otherwise it waits until BTutorialController::CanStartBlinkingHalves and then runs blink cycles
// on game time. One cycle: the left image fades from alpha 0 to `a` over 0.25 s and back over
// 0.25 s (frame by frame), then 0.3 s pause; the same on the right; blinkCount + 1. Before each
// cycle: when neither side blinks any more, or blinkCount > blinkCountCap with stopBlinksOnTap
// off, the whole object is destroyed. So without stopBlinksOnTap both halves blink six times;
// with it, each blinks until its tap area is tapped (StopBlinkLeft / StopBlinkRight).
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace gf {

class UIImage;

class BTutorialButtonBlink : public Component {
public:
    // Seconds.
    static constexpr float FadeTime = 0.25f;
    static constexpr float PauseTime = 0.3f;

    // ---- authored ----
    Ref<UIImage> LeftButton;
    Ref<UIImage> RightButton;
    // Authored as r = g = b = 255 on a 0..1 scale: drawing clamps the channels, so it is white.
    Color blinkColor{1.0f, 1.0f, 1.0f, 0.0f};
    float a = 0.5f;
    int blinkCountCap = 5;
    bool stopBlinksOnTap = false;

    bool blinkLeft = true;
    bool blinkRight = true;
    int blinkCount = 0;

    void Start() override;

    // Bound to the tap areas; only act with stopBlinksOnTap.
    void StopBlinkLeft();
    void StopBlinkRight();

private:
    Routine BlinkRoutine();
    // One side's fade in and out, then the pause. Stops fading (left transparent) as soon as the
    // side stops blinking.
    Routine BlinkSide(bool left);
    UIImage* ImageOf(bool left) const;
    bool& FlagOf(bool left) { return left ? blinkLeft : blinkRight; }
    void SetAlpha(UIImage* image, float alpha) const;
};

}  // namespace gf
