#pragma once
// TutorialCanvas: builds the tutorial's two overlays of the gameplay scene.
//
//   "TutorialCanvas" (sorting order 40: over the HUD, under the countdown and the curtains)
//     BTutorialController
//     "Host"             the host character, at the left edge, a third above the middle
//     "SpeechBubble"     rounded bubble whose tail points at the host; pops from the tail's tip
//       "BubbleText"     Comfortaa bold, centred, wrapped
//     "RefSide"          the device seen from the side, at the right edge
//     "HandsOnDevice"    hands holding the device, rising from the bottom edge
//     "RefBottomParent"  the device's front with its halves: "RefBottom1" (left half lit, a finger
//                        on it), "RefBottom2" (right half)
//   "TutorialTapHintCanvas" (sorting order 5: over the tap areas, under the HUD)
//     BTutorialButtonBlink, "LeftButton" and "RightButton" over the screen halves
//
// Every element starts hidden and the hint images transparent; none of them takes taps. The
// bottom pictures draw their art in the upper half of their rectangle: a slide by half a height
// then takes them fully off-screen. The art is painted in code, in the game's palette, at two
// canvas units per pixel, and only when the tutorial world is due (ChunkGenerator::
// GenerateTutorial at build time): painting costs about 20 ms, and every later run builds the
// overlays only for their components to remove themselves.
//
// Call after the gameplay input canvas exists: StopBlinkLeft/Right are bound to the clicks of
// "LeftTapArea" and "RightTapArea" when those are found.
namespace gf {

class BTutorialButtonBlink;
class BTutorialController;
class Transform;

struct TutorialCanvas {
    struct Parts {
        BTutorialController* controller = nullptr;
        BTutorialButtonBlink* blink = nullptr;
    };
    static Parts Create(Transform* parent = nullptr);
};

}  // namespace gf
