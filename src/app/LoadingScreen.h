#pragma once
// BLoadingScreen: the stage curtains that hide scene changes and changes behind them.
//
// Four panels (two from each side: R1 and L1 inner, R2 and L2 outer) slide in with a swing and a
// wobble, a "loading" text fades in over them, and later they slide apart again. Every routine
// here runs on real time and every tween but the first turn of each wobble ignores the time
// scale, so the curtains also work while the game is paused (time scale 0).
//
// Callers start a routine and wait for it before they load a scene or change what is behind:
//   co_await loadingScreen->CloseCurtains();   // 1.6 s: curtains in (1.4 s), then the text (0.2 s)
//   co_await loadingScreen->OpenCurtains();    // 0.6 s: text out (0.2 s), then curtains out
// The routines run as part of the caller's routine (stopping the caller stops them); only the
// wobbles run on this component. Nothing prevents two routines at once: the later tweens simply
// take over the same curtains.
//
// Positions are anchored positions in canvas units of a 1152-unit-wide canvas, anchored and
// pivoted on the centre: a right curtain is off-screen at x = 0.5 * width + 576. The curtains
// must be authored in their closed positions: those are read once, when the component first
// becomes active (Start). Angles are degrees about the axis out of the screen, positive
// counter-clockwise.
//
// State: open (curtains and Blocker inactive), moving, or closed (curtains active at their start
// positions, Blocker active, text shown or not).
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/Tween.h"

namespace gf {

class CanvasGroup;
class GameObject;
class RectTransform;

class BLoadingScreen : public Component {
public:
    // Half the canvas width: the screen edge seen from the centre anchor.
    static constexpr float kHalfCanvasWidth = 576.0f;

    // ---- scene settings (set by the builder before the object first becomes active) ----
    // Open by themselves 0.5 s after the scene starts (a scene that starts behind closed curtains).
    bool SlideOutImmediately = false;
    Ref<GameObject> CurtainR2, CurtainR1, CurtainL1, CurtainL2;
    // The "loading" text group; its opacity is animated. May hold a TextLocalization.
    Ref<CanvasGroup> LoadingTextCanvasGroup;
    // Full-screen panel that takes every touch while the curtains are in use.
    Ref<GameObject> Blocker;
    float slideInTime = 0.4f;        // seconds, slide of the curtains
    Ease slideEaseType = Ease::InQuad;
    float textFadeTime = 0.2f;       // seconds, fade of the loading text

    // ---- state ----
    // Taken in Awake from the curtains.
    Ref<RectTransform> r2RectTrans, r1RectTrans, l1RectTrans, l2RectTrans;
    // Closed positions, recorded in Start.
    Vector2 r2StartPos, r1StartPos, l1StartPos, l2StartPos;

    // ---- routines the caller waits for ----
    // Curtains in, then the loading text: 1.6 s of real time.
    Routine CloseCurtains();
    // Curtains in without the text: 1.4 s.
    Routine CloseCurtains_NoLoading();
    // The text alone: 0.2 s.
    Routine ShowLoadingText();
    // Text out, curtains out: 0.6 s (the text fade is waited for even when no text is shown).
    Routine OpenCurtains();

    // ---- tween targets and small operations ----
    void updateR2AnchoredPosition(Vector3 _pos);
    void updateR1AnchoredPosition(Vector3 _pos);
    void updateL1AnchoredPosition(Vector3 _pos);
    void updateL2AnchoredPosition(Vector3 _pos);
    void updateTextAlpha(float _alpha);
    void setTextInactive();
    void setBlockerActive();
    void setBlockerInactive();
    // Activates the text group and re-runs the localization of its first TextLocalization.
    void setTextActive();
    // Stops every tween on the four curtains (their slides and wobbles).
    void stopAllTweens();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    enum class Side : uint8_t { Right, Left };
    struct Curtain {
        int index;  // 0..3 in the order R2, R1, L1, L2
        GameObject* object;
        RectTransform* rect;
        Vector2 start;
        Side side;
        void (BLoadingScreen::*update)(Vector3);
    };
    // The four curtains in the order R2, R1, L1, L2; entries of missing curtains are skipped.
    template <class Fn>
    void ForEachCurtain(Fn&& fn);

    Routine SlideIn();       // steps 1-5 of a close
    Routine FadeTextIn();    // steps 6-7
    Routine OpenAfterDelay();
    // The wobble of one curtain while it slides in.
    Routine doRotateInTweens(Ref<GameObject> _target, float _startRotation, float _settleTime);
    void doRotateOutTweens(GameObject* _target, float _endRotation);
    // One turn of a curtain: the angle from where it is to `to`.
    void TurnTo(GameObject* curtain, float to, float duration, Ease ease, bool ignoreTimeScale);
    // Slide of a curtain's anchored position through its update callback.
    void SlideTo(const Curtain& c, Vector3 from, Vector3 to);
    void FadeText(float from, float to, bool deactivateAtEnd);
    int IndexOf(const GameObject* curtain) const;

    // The running slide and turn of each curtain (R2, R1, L1, L2) and the text fade. A new one
    // replaces the old, so when two routines overlap the later one takes the curtains over
    // instead of two tweens writing the same value.
    TweenId slideTweens[4];
    TweenId turnTweens[4];
    TweenId textTween;
};

}  // namespace gf
