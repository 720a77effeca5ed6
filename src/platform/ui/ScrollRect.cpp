/*
 * Moves a content rect inside a view, driven by left-button drags and, after release, by leftover
 * velocity and the edge spring. The drag handlers record where pointer and content started and
 * place the content from those anchors; LateUpdate runs the free motion, samples velocity during a
 * drag and reports changes. Both measure with UpdateBounds, correct with CalculateOffset and write
 * through SetContentAnchoredPosition, while SetNormalized writes the local position directly.
 * OnDrag does nothing until OnBeginDrag has succeeded, and dragging_ keeps the two movers from
 * working at once.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

namespace gf {
namespace {

float Axis(Vector2 v, int a) { return a == 0 ? v.x : v.y; }
void SetAxis(Vector2& v, int a, float value) { (a == 0 ? v.x : v.y) = value; }

// Displayed overshoot for a pull of `over` beyond the edge of a view `viewSize` long.
float RubberDelta(float over, float viewSize) {
    if (viewSize <= 0) return 0;
    // Grows ever more slowly with the pull and stays below viewSize. A pull of 100 on a view of
    // 200 gives 100 * 0.55 / 200 = 0.275, so (1 - 1 / 1.275) * 200, about 43 units, with the sign
    // of the pull.
    return (1.0f - 1.0f / (std::fabs(over) * 0.55f / viewSize + 1.0f)) * viewSize * (over >= 0 ? 1.0f : -1.0f);
}

}  // namespace

RectTransform* ScrollRect::viewport() const {
    if (RectTransform* v = viewport_.get()) return v;
    // Null when this object's transform is not a RectTransform, so callers test the result.
    return dynamic_cast<RectTransform*>(transform());
}

void ScrollRect::UpdateBounds(Bounds& view, Bounds& content) const {
    RectTransform* vp = viewport();
    if (!vp) {
        view = content = Bounds{};
        return;
    }
    const Rect vr = vp->rect();
    view = Bounds{vr.min(), vr.max()};
    RectTransform* c = content_.get();
    if (!c) {
        // Without content the two bounds are equal, which makes every offset zero.
        content = view;
        return;
    }
    // Content corners in the viewport's space.
    const Rect cr = c->rect();
    const Vector3 corners[4] = {{cr.xMin(), cr.yMin(), 0}, {cr.xMax(), cr.yMin(), 0}, {cr.xMax(), cr.yMax(), 0}, {cr.xMin(), cr.yMax(), 0}};
    Vector2 mn{INFINITY, INFINITY}, mx{-INFINITY, -INFINITY};
    for (const Vector3& k : corners) {
        // All four corners are converted because a rotated or scaled content needs the box that
        // encloses it, not just two transformed corners.
        const Vector3 p = vp->InverseTransformPoint(c->TransformPoint(k));
        mn = Vector2{std::min(mn.x, p.x), std::min(mn.y, p.y)};
        mx = Vector2{std::max(mx.x, p.x), std::max(mx.y, p.y)};
    }
    // At least as large as the view; the spare room goes where the content's pivot says.
    Vector2 size = mx - mn;
    Vector2 center = (mn + mx) * 0.5f;
    const Vector2 pivot = c->pivot();
    const Vector2 excess = view.size() - size;
    if (excess.x > 0) {
        // Moves the centre so that the pivot's side stays put. With a pivot of 1, a view of 300
        // and a content of 100, the centre drops by 200 * 0.5 = 100 and the max edge remains where
        // it was.
        center.x -= excess.x * (pivot.x - 0.5f);
        size.x = view.size().x;
    }
    if (excess.y > 0) {
        center.y -= excess.y * (pivot.y - 0.5f);
        size.y = view.size().y;
    }
    content = Bounds{center - size * 0.5f, center + size * 0.5f};
}

// Returns the correction that brings the content, after a proposed move by delta, back over the
// view's edges; zero means in bounds. It relies on UpdateBounds making the content at least as
// large as the view, so a gap can open at one end of an axis but not at both. The 0.001 margin
// keeps rounding noise from waking the spring.
Vector2 ScrollRect::CalculateOffset(const Bounds& view, const Bounds& content, Vector2 delta) const {
    Vector2 offset{0, 0};
    if (movementType == MovementType::Unrestricted) return offset;
    Vector2 mn = content.min, mx = content.max;
    if (horizontal) {
        mn.x += delta.x;
        mx.x += delta.x;
        const float maxOffset = view.max.x - mx.x, minOffset = view.min.x - mn.x;
        if (minOffset < -0.001f) offset.x = minOffset;
        else if (maxOffset > 0.001f) offset.x = maxOffset;
    }
    if (vertical) {
        mn.y += delta.y;
        mx.y += delta.y;
        const float maxOffset = view.max.y - mx.y, minOffset = view.min.y - mn.y;
        if (maxOffset > 0.001f) offset.y = maxOffset;
        else if (minOffset < -0.001f) offset.y = minOffset;
    }
    return offset;
}

// A locked axis keeps its current coordinate, so callers can compute both axes freely. The
// transform is not touched when nothing changes.
void ScrollRect::SetContentAnchoredPosition(Vector2 p) {
    RectTransform* c = content_.get();
    if (!c) return;
    const Vector2 cur = c->anchoredPosition();
    if (!horizontal) p.x = cur.x;
    if (!vertical) p.y = cur.y;
    if (p != cur) c->SetAnchoredPosition(p);
}

bool ScrollRect::LocalCursor(Vector2 screen, Vector2& out) const {
    RectTransform* vp = viewport();
    if (!vp) return false;
    Vector3 point{screen.x, screen.y, 0};
    const Canvas* canvas = gameObject()->GetComponentInParent<Canvas>();
    if (canvas && canvas->rootCanvas()->renderMode() == RenderMode::WorldSpace) {
        const Camera* cam = Camera::main();
        if (!cam) return false;
        // On a world-space canvas the pointer must go through the main camera first; on other
        // canvases screen coordinates already serve as world coordinates.
        point = cam->ScreenToWorldPoint(point);
    }
    const Vector3 local = vp->InverseTransformPoint(point);
    out = Vector2{local.x, local.y};
    return true;
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    // Pressing on moving content stops it, even if no drag follows.
    velocity_ = Vector2{0, 0};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != PointerButton::Left || !isActiveAndEnabled() || !content_) return;
    // The start point is written straight into the member; if the conversion fails, dragging_
    // stays false and later OnDrag calls are ignored.
    if (!LocalCursor(e.position, pointerStartLocal_)) return;
    contentStartPosition_ = content_->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || e.button != PointerButton::Left || !isActiveAndEnabled() || !content_) return;
    Vector2 local;
    if (!LocalCursor(e.position, local)) return;
    Bounds view, content;
    UpdateBounds(view, content);
    // Computed from the start anchors rather than from the last event, so clamping or
    // rubber-banding in one event does not build up in the next.
    Vector2 position = contentStartPosition_ + (local - pointerStartLocal_);
    // The bounds were measured at the current position, so the offset needs the move relative to
    // that, not to the drag start.
    const Vector2 offset = CalculateOffset(view, content, position - content_->anchoredPosition());
    position += offset;
    if (movementType == MovementType::Elastic) {
        // The line above has put the content exactly on the edge; this gives back the damped part
        // of the pull. For an offset of -100 in a view of 200 the content ends about 43 units past
        // the edge.
        if (offset.x != 0) position.x -= RubberDelta(offset.x, view.size().x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, view.size().y);
    }
    SetContentAnchoredPosition(position);
    EventSystem::SendDragMessageUpwards(gameObject(), false, e);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    const bool was = dragging_;
    // Lowered before the message goes out, so a receiver that asks isDragging() gets false.
    dragging_ = false;
    if (was) EventSystem::SendDragMessageUpwards(gameObject(), true, e);
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = Vector2{0, 0};
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content_.get();
    if (!c) return;
    const float dt = Time::unscaledDeltaTime();
    if (dt <= 0.0f) return;
    Bounds view, content;
    UpdateBounds(view, content);
    Vector2 offset = CalculateOffset(view, content, Vector2{0, 0});
    // Content at rest and in bounds skips the whole motion step.
    if (!dragging_ && (offset != Vector2{0, 0} || velocity_ != Vector2{0, 0})) {
        Vector2 position = c->anchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            if (movementType == MovementType::Elastic && Axis(offset, axis) != 0) {
                float speed = Axis(velocity_, axis);
                const float cur = Axis(c->anchoredPosition(), axis);
                // The target is the nearest in-bounds position. The speed carries over between
                // frames through velocity_, so a fling runs smoothly into the spring.
                SetAxis(position, axis, Mathf::SmoothDamp(cur, cur + Axis(offset, axis), speed, elasticity, Mathf::Infinity, dt));
                if (std::fabs(speed) < 1.0f) speed = 0;
                SetAxis(velocity_, axis, speed);
            } else if (inertia) {
                // The power of dt makes the decay independent of the frame rate. At 1/60 s and
                // 0.135 the factor is about 0.967, so 600 units per second become about 580 and
                // move the content about 9.7 units.
                float v = Axis(velocity_, axis) * std::pow(decelerationRate, dt);
                if (std::fabs(v) < 1.0f) v = 0;
                SetAxis(velocity_, axis, v);
                SetAxis(position, axis, Axis(position, axis) + v * dt);
            } else {
                SetAxis(velocity_, axis, 0);
            }
        }
        if (movementType == MovementType::Clamped) {
            // The clamp tests the proposed position before it is written, so the content is never
            // shown out of bounds in between.
            offset = CalculateOffset(view, content, position - c->anchoredPosition());
            position += offset;
        }
        SetContentAnchoredPosition(position);
        // Measured again after the move, so that the comparison below and the next frame's see the
        // final bounds.
        UpdateBounds(view, content);
    }
    if (dragging_ && inertia) {
        // prevPosition_ still holds the last recorded position here, so this must run before the
        // update below. A pointer held still feeds in zeros, and the velocity fades before
        // release.
        const Vector2 newVelocity = (c->anchoredPosition() - prevPosition_) / dt;
        velocity_ = Vector2::LerpUnclamped(velocity_, newVelocity, std::min(dt * 10.0f, 1.0f));
    }
    // Bounds are compared too, so resizing the view or the content also notifies listeners. The
    // new values are stored before the call; if a listener moves the content, the next LateUpdate
    // sees a difference and notifies again.
    if (!(view == prevView_) || !(content == prevContent_) || c->anchoredPosition() != prevPosition_) {
        prevView_ = view;
        prevContent_ = content;
        prevPosition_ = c->anchoredPosition();
        onValueChanged.Invoke(normalizedPosition());
    }
}

float ScrollRect::horizontalNormalizedPosition() const {
    Bounds view, content;
    UpdateBounds(view, content);
    // No hidden length means no fraction to compute, and this test also avoids dividing by zero.
    if (content.size().x <= view.size().x) return view.min.x > content.min.x ? 1.0f : 0.0f;
    // With a view of 0..100 and a content of -50..250, this is 50 / 200 = 0.25.
    return (view.min.x - content.min.x) / (content.size().x - view.size().x);
}

float ScrollRect::verticalNormalizedPosition() const {
    Bounds view, content;
    UpdateBounds(view, content);
    if (content.size().y <= view.size().y) return view.min.y > content.min.y ? 1.0f : 0.0f;
    return (view.min.y - content.min.y) / (content.size().y - view.size().y);
}

void ScrollRect::SetNormalized(int axis, float value) {
    RectTransform* c = content_.get();
    if (!c) return;
    Bounds view, content;
    UpdateBounds(view, content);
    const float hidden = Axis(content.size(), axis) - Axis(view.size(), axis);
    // Where the content's min edge has to lie. With a view of 0..100, a content 300 long and a
    // value of 0.5, it is 0 - 0.5 * 200 = -100. The value is not clamped, so one outside 0..1
    // places the content past an edge.
    const float contentMin = Axis(view.min, axis) - value * hidden;
    Vector3 lp = c->localPosition();
    const float current = axis == 0 ? lp.x : lp.y;
    const float target = current + contentMin - Axis(content.min, axis);
    if (std::fabs(current - target) > 0.01f) {
        (axis == 0 ? lp.x : lp.y) = target;
        c->SetLocalPosition(lp);
        SetAxis(velocity_, axis, 0);
    }
}

}  // namespace gf
