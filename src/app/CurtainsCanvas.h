#pragma once
// The ready-made curtains canvas of a scene: an overlay canvas above every other UI (sorting
// order 100) holding the touch blocker, four curtain panels, the "loading" text and the
// BLoadingScreen that drives them.
//
// Layout (canvas units, 1152 x 2048 design canvas, panels hang from the top edge so the wobble
// swings their lower ends): inner panels 620 wide at x = +/-272 meet in the middle, outer
// drapes 300 wide at x = +/-470 sit over them at the screen edges. The panels are authored at
// their closed positions, as BLoadingScreen requires.
#include "platform/Tween.h"

namespace gf {

class BLoadingScreen;
class Transform;

struct CurtainsCanvasOptions {
    // Start with the curtains drawn (the scene appears behind them). Otherwise they start open:
    // panels, text and blocker inactive.
    bool startClosed = true;
    // Open by themselves 0.5 s after the scene starts (see BLoadingScreen).
    bool slideOutImmediately = false;
    Ease slideEase = Ease::InQuad;
};

class CurtainsCanvas {
public:
    // Builds the tree under `parent` (a root when null) and returns its BLoadingScreen. The
    // panel art is "Sprites/UI/Curtain" (left panels are mirrored by a negative x scale); the
    // loading text is the localized "Loading...".
    static BLoadingScreen* Create(const CurtainsCanvasOptions& options, Transform* parent = nullptr);
};

}  // namespace gf
