/*
 * Works out an element's drawn colour and tests points against its rectangle. CrossFadeColor
 * records where a tint fade starts, where it ends and how long it lasts; StepFade then moves the
 * tint along it as frames pass. DrawColor multiplies that tint into the element's own colour,
 * which fades never touch.
 */
#include "platform/ui/Graphic.h"

#include "platform/GameObject.h"
#include "platform/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace gf {

void Graphic::SetColor(Color c) { color_ = c; }

void Graphic::SetTweenAlpha(float a) {
    Color c = color_;
    c.a = a;
    SetColor(c);
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha) {
    // Without useAlpha the tint keeps its present alpha and the fade moves just red, green and
    // blue.
    if (!useAlpha) target.a = tint_.a;
    if (duration <= 0.0f) {
        tint_ = target;
        fadeRemaining_ = 0;
        return;
    }
    // Starting from the present tint lets a fade that interrupts another continue without a jump.
    fadeFrom_ = tint_;
    fadeTo_ = target;
    fadeDuration_ = duration;
    fadeRemaining_ = duration;
    fadeUnscaled_ = ignoreTimeScale;
    fadeFrame_ = Time::frameCount();  // the fade starts advancing next frame
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    Color target = tint_;
    target.a = alpha;
    CrossFadeColor(target, duration, ignoreTimeScale, true);
}

void Graphic::StepFade() {
    if (fadeRemaining_ <= 0.0f) return;
    const int frame = Time::frameCount();
    // A second call in the same frame stops here, so its time is not counted twice.
    if (frame == fadeFrame_) return;
    fadeFrame_ = frame;
    fadeRemaining_ -= fadeUnscaled_ ? Time::unscaledDeltaTime() : Time::deltaTime();
    if (fadeRemaining_ <= 0.0f) {
        fadeRemaining_ = 0;
        tint_ = fadeTo_;
        return;
    }
    // With a duration of 0.2 and 0.05 remaining, the factor is 1 - 0.25 = 0.75.
    tint_ = Color::Lerp(fadeFrom_, fadeTo_, 1.0f - fadeRemaining_ / fadeDuration_);
}

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

Canvas* Graphic::canvas() const {
    for (Transform* t = transform(); t; t = t->parent()) {
        if (auto* c = t->gameObject()->GetComponent<Canvas>()) return c;
    }
    return nullptr;
}

Color Graphic::DrawColor(float groupAlpha) const {
    Color c = color_ * tint_;
    c.a *= groupAlpha;
    return c;
}

bool Graphic::ContainsScreenPoint(Vector3 point) const {
    const RectTransform* rt = rectTransform();
    if (!rt) return false;
    const Vector3 local = rt->InverseTransformPoint(point);
    const Rect r = rt->rect();
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

}  // namespace gf
