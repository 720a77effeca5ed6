/*
 * Closes and opens a four-panel curtain with a fading text and a touch blocker. Awake and Start
 * fetch the panels' rects and closed positions, which a close needs as its targets. The routines
 * start tweens and then wait fixed times instead of watching the tweens end, so waits and tween
 * durations have to be changed together. Each panel has one tween slot for its slide and one for
 * its turn, so a new tween replaces only its own kind.
 */
#include "app/LoadingScreen.h"

#include "localization/TextLocalization.h"
#include "platform/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace gf {

namespace {

// Local z angle read back as a signed value (the transform reports [0, 360)), so a wobble that
// swings through zero tweens the short way.
float SignedAngle(const Transform* t) {
    float z = t->localEulerAngles().z;
    // An angle reported as 355 becomes -5, while 180 itself stays 180.
    return z > 180.0f ? z - 360.0f : z;
}

void SetAngle(Transform* t, float degrees) { t->SetLocalRotation(Quaternion::Euler(0.0f, 0.0f, degrees)); }

}  // namespace

// The table is built afresh on each call, so no raw pointer is kept across a wait and a missing
// panel is skipped. The index in each entry must agree with IndexOf, since both select tween
// slots.
template <class Fn>
void BLoadingScreen::ForEachCurtain(Fn&& fn) {
    Curtain all[4] = {
        {0, CurtainR2.get(), r2RectTrans.get(), r2StartPos, Side::Right, &BLoadingScreen::updateR2AnchoredPosition},
        {1, CurtainR1.get(), r1RectTrans.get(), r1StartPos, Side::Right, &BLoadingScreen::updateR1AnchoredPosition},
        {2, CurtainL1.get(), l1RectTrans.get(), l1StartPos, Side::Left, &BLoadingScreen::updateL1AnchoredPosition},
        {3, CurtainL2.get(), l2RectTrans.get(), l2StartPos, Side::Left, &BLoadingScreen::updateL2AnchoredPosition},
    };
    for (Curtain& c : all)
        if (c.object && c.rect) fn(c);
}

void BLoadingScreen::Awake() {
    auto rectOf = [](const Ref<GameObject>& curtain) -> RectTransform* {
        GameObject* go = curtain.get();
        return go ? go->GetComponent<RectTransform>() : nullptr;
    };
    r2RectTrans = rectOf(CurtainR2);
    r1RectTrans = rectOf(CurtainR1);
    l1RectTrans = rectOf(CurtainL1);
    l2RectTrans = rectOf(CurtainL2);
}

// Has to run before the first slide moves a panel; read later, an off-screen position would be
// recorded as the closed one.
void BLoadingScreen::Start() {
    if (RectTransform* r = r2RectTrans.get()) r2StartPos = r->anchoredPosition();
    if (RectTransform* r = r1RectTrans.get()) r1StartPos = r->anchoredPosition();
    if (RectTransform* r = l1RectTrans.get()) l1StartPos = r->anchoredPosition();
    if (RectTransform* r = l2RectTrans.get()) l2StartPos = r->anchoredPosition();
    if (SlideOutImmediately) StartRoutine(OpenAfterDelay());
}

void BLoadingScreen::OnDestroy() {
    // The slide callbacks point back at this component; the curtains may outlive it.
    stopAllTweens();
    if (CanvasGroup* group = LoadingTextCanvasGroup.get()) Tween::Cancel(group->gameObject());
}

Routine BLoadingScreen::OpenAfterDelay() {
    co_await RealSeconds(0.5f);
    co_await OpenCurtains();
}

Routine BLoadingScreen::CloseCurtains() {
    co_await SlideIn();
    co_await FadeTextIn();
}

Routine BLoadingScreen::CloseCurtains_NoLoading() { co_await SlideIn(); }

Routine BLoadingScreen::ShowLoadingText() { co_await FadeTextIn(); }

Routine BLoadingScreen::SlideIn() {
    setBlockerActive();
    ForEachCurtain([this](Curtain& c) {
        const float width = c.rect->rect().width;
        // The panel's inner edge lies on the screen edge: a width of 400 gives x = 776 on the
        // right, whose left edge is 776 - 200 = 576, and -776 on the left.
        const float x = c.side == Side::Right ? 0.5f * width + kHalfCanvasWidth : -(0.5f * width) - kHalfCanvasWidth;
        const Vector2 current = c.rect->anchoredPosition();
        const Vector3 from{x, current.y, 0.0f};
        // Placed and levelled before it is activated, so it does not appear at its old place. The
        // wobble adds its first tilt to the current angle, so a turn left over from the last
        // opening would shift it.
        c.rect->SetAnchoredPosition({x, current.y});
        SetAngle(c.rect, 0.0f);
        c.object->SetActive(true);
        SlideTo(c, from, Vector3{c.start.x, c.start.y, 0.0f});
    });
    // Outer curtains settle faster than the inner ones; both wobbles end inside the wait below.
    StartRoutine(doRotateInTweens(CurtainR2, 5.0f, 0.2f));
    StartRoutine(doRotateInTweens(CurtainR1, 7.0f, 0.25f));
    StartRoutine(doRotateInTweens(CurtainL1, -7.0f, 0.25f));
    StartRoutine(doRotateInTweens(CurtainL2, -5.0f, 0.2f));
    // At the default slide time the inner curtains need 0.38 + 4 * 0.25 = 1.38 s, just under this
    // 1.4 s. Longer settle times need a longer wait.
    co_await RealSeconds(slideInTime + 1.0f);
}

Routine BLoadingScreen::FadeTextIn() {
    setTextActive();
    FadeText(0.0f, 1.0f, false);
    co_await RealSeconds(textFadeTime);
    // Ends tweens on the curtains, not the text fade. A slide still running here would stop
    // part-way, so show the text only after the curtains have settled.
    stopAllTweens();
}

Routine BLoadingScreen::OpenCurtains() {
    FadeText(1.0f, 0.0f, true);
    co_await RealSeconds(textFadeTime);

    ForEachCurtain([this](Curtain& c) {
        const float width = c.rect->rect().width;
        // One panel width further out than where a close begins: a width of 400 gives 1176, not
        // 776. The slide starts from the panel's present position, so a half-closed curtain opens
        // without a jump.
        const float x = c.side == Side::Right ? 1.5f * width + kHalfCanvasWidth : -1.5f * width - kHalfCanvasWidth;
        const Vector3 from = c.rect->anchoredPosition3D();
        SlideTo(c, from, Vector3{x, from.y, from.z});
    });
    if (GameObject* c = CurtainR2.get()) doRotateOutTweens(c, -7.0f);
    if (GameObject* c = CurtainR1.get()) doRotateOutTweens(c, -10.0f);
    if (GameObject* c = CurtainL1.get()) doRotateOutTweens(c, 10.0f);
    if (GameObject* c = CurtainL2.get()) doRotateOutTweens(c, 7.0f);
    co_await RealSeconds(slideInTime);

    ForEachCurtain([](Curtain& c) { c.object->SetActive(false); });
    setBlockerInactive();
    stopAllTweens();
}

// With a start of 5 on a level panel: tilt to 5, swing to 6 in 0.38 s, then to -2.5, 1, -0.25 and
// 0, each over the settle time. The target is a Ref taken by value because the curtain may go away
// during a wait; it is fetched again after each one.
Routine BLoadingScreen::doRotateInTweens(Ref<GameObject> _target, float _startRotation, float _settleTime) {
    GameObject* curtain = _target.get();
    if (!curtain) co_return;
    SetAngle(curtain->transform(), SignedAngle(curtain->transform()) + _startRotation);
    // The swing follows the game's time scale (it stands still while paused); the settling does not.
    TurnTo(curtain, 1.2f * _startRotation, 0.95f * slideInTime, Ease::InOutQuad, false);
    co_await RealSeconds(0.95f * slideInTime);
    const struct {
        float factor;
        Ease ease;
    } settle[] = {{-0.5f, Ease::OutQuad}, {0.2f, Ease::InOutQuad}, {-0.05f, Ease::InOutQuad}, {0.0f, Ease::InOutQuad}};
    for (size_t i = 0; i < 4; ++i) {
        if (!(curtain = _target.get())) co_return;
        TurnTo(curtain, settle[i].factor * _startRotation, _settleTime, settle[i].ease, true);
        if (i + 1 < 4) co_await RealSeconds(_settleTime);
    }
}

void BLoadingScreen::doRotateOutTweens(GameObject* _target, float _endRotation) {
    TurnTo(_target, _endRotation, slideInTime, Ease::InQuad, true);
}

// Anything but the first three yields 3, so callers must pass one of the four curtains.
int BLoadingScreen::IndexOf(const GameObject* curtain) const {
    if (curtain == CurtainR2.get()) return 0;
    if (curtain == CurtainR1.get()) return 1;
    if (curtain == CurtainL1.get()) return 2;
    return 3;
}

void BLoadingScreen::TurnTo(GameObject* curtain, float to, float duration, Ease ease, bool ignoreTimeScale) {
    TweenId& slot = turnTweens[IndexOf(curtain)];
    // Cancelled by id, because cancelling by object would also stop the curtain's slide.
    Tween::Cancel(slot);
    Transform* t = curtain->transform();
    slot = Tween::Value(curtain, SignedAngle(t), to, duration, [t](float a) { SetAngle(t, a); })
               .SetEase(ease)
               .SetIgnoreTimeScale(ignoreTimeScale)
               .id();
}

void BLoadingScreen::SlideTo(const Curtain& c, Vector3 from, Vector3 to) {
    TweenId& slot = slideTweens[c.index];
    Tween::Cancel(slot);
    // Copied out because c belongs to ForEachCurtain's local table, which is gone when the tween
    // runs.
    auto update = c.update;
    slot = Tween::Value(c.object, from, to, slideInTime, [this, update](Vector3 p) { (this->*update)(p); })
               .SetEase(slideEaseType)
               .SetIgnoreTimeScale()
               .id();
}

// The fade starts at the given opacity, not the current one.
void BLoadingScreen::FadeText(float from, float to, bool deactivateAtEnd) {
    CanvasGroup* group = LoadingTextCanvasGroup.get();
    if (!group) return;
    Tween::Cancel(textTween);
    Tween fade = Tween::Value(group->gameObject(), from, to, textFadeTime, [this](float a) { updateTextAlpha(a); })
                     .SetIgnoreTimeScale();
    if (deactivateAtEnd) fade.OnComplete([this] { setTextInactive(); });
    textTween = fade.id();
}

void BLoadingScreen::updateR2AnchoredPosition(Vector3 _pos) {
    if (RectTransform* r = r2RectTrans.get()) r->SetAnchoredPosition({_pos.x, _pos.y});
}
void BLoadingScreen::updateR1AnchoredPosition(Vector3 _pos) {
    if (RectTransform* r = r1RectTrans.get()) r->SetAnchoredPosition({_pos.x, _pos.y});
}
void BLoadingScreen::updateL1AnchoredPosition(Vector3 _pos) {
    if (RectTransform* r = l1RectTrans.get()) r->SetAnchoredPosition({_pos.x, _pos.y});
}
void BLoadingScreen::updateL2AnchoredPosition(Vector3 _pos) {
    if (RectTransform* r = l2RectTrans.get()) r->SetAnchoredPosition({_pos.x, _pos.y});
}

void BLoadingScreen::updateTextAlpha(float _alpha) {
    if (CanvasGroup* group = LoadingTextCanvasGroup.get()) group->alpha = _alpha;
}

void BLoadingScreen::setTextInactive() {
    if (CanvasGroup* group = LoadingTextCanvasGroup.get()) group->gameObject()->SetActive(false);
}

void BLoadingScreen::setTextActive() {
    CanvasGroup* group = LoadingTextCanvasGroup.get();
    if (!group) return;
    group->gameObject()->SetActive(true);
    // The language may have changed since the text was last shown: look it up again.
    if (auto* localization = group->GetComponentInChildren<TextLocalization>()) localization->Start();
}

void BLoadingScreen::setBlockerActive() {
    if (GameObject* blocker = Blocker.get()) blocker->SetActive(true);
}

void BLoadingScreen::setBlockerInactive() {
    if (GameObject* blocker = Blocker.get()) blocker->SetActive(false);
}

// Cancelling by object catches slide and turn together. The slots keep their old ids, which
// SlideTo and TurnTo cancel once more before starting a new tween.
void BLoadingScreen::stopAllTweens() {
    for (GameObject* c : {CurtainR2.get(), CurtainR1.get(), CurtainL1.get(), CurtainL2.get()})
        if (c) Tween::Cancel(c);
}

}  // namespace gf
