/*
 * Derives a UI element's rectangle and position from its anchors, pivot and size delta, measured
 * against the parent's rectangle. The anchored position is not stored: it is the local position
 * minus a reference point, so each change to the anchors, pivot or size goes through Modify, which
 * rewrites the local position to keep the anchored one. Modify then passes the old and new
 * rectangles down through ParentRectChanged, so descendants adjust in the same call.
 */
#include "platform/ui/RectTransform.h"

#include "platform/GameObject.h"

namespace gf {

// Nothing is cached: asking for a rectangle climbs the chain of RectTransform parents until one
// has no such parent.
Rect RectTransform::parentRect() const {
    if (const auto* p = dynamic_cast<const RectTransform*>(parent())) return p->rect();
    return Rect{};
}

Rect RectTransform::RectIn(const Rect& P) const {
    const float w = (anchorMax_.x - anchorMin_.x) * P.width + sizeDelta_.x;
    const float h = (anchorMax_.y - anchorMin_.y) * P.height + sizeDelta_.y;
    return Rect{-pivot_.x * w, -pivot_.y * h, w, h};
}

Vector2 RectTransform::ReferencePoint(const Rect& P) const {
    const float aminX = P.x + anchorMin_.x * P.width, aminY = P.y + anchorMin_.y * P.height;
    const float amaxX = P.x + anchorMax_.x * P.width, amaxY = P.y + anchorMax_.y * P.height;
    return Vector2{aminX + pivot_.x * (amaxX - aminX), aminY + pivot_.y * (amaxY - aminY)};
}

// The origin of this space is the pivot, so a 100 x 40 element with pivot (0.5, 0) spans x from
// -50 to 50 and y from 0 to 40.
Rect RectTransform::rect() const { return RectIn(parentRect()); }

Vector2 RectTransform::anchoredPosition() const {
    const Vector3 lp = localPosition();
    return Vector2{lp.x, lp.y} - ReferencePoint(parentRect());
}

void RectTransform::SetAnchoredPosition(Vector2 p) {
    const Vector2 r = ReferencePoint(parentRect());
    SetLocalPosition(Vector3{r.x + p.x, r.y + p.y, localPosition().z});
}

Vector3 RectTransform::anchoredPosition3D() const {
    const Vector2 a = anchoredPosition();
    return Vector3{a.x, a.y, localPosition().z};
}

void RectTransform::SetAnchoredPosition3D(Vector3 p) {
    const Vector2 r = ReferencePoint(parentRect());
    SetLocalPosition(Vector3{r.x + p.x, r.y + p.y, p.z});
}

template <class F>
void RectTransform::Modify(F&& change) {
    const Rect P = parentRect();
    const Rect oldRect = RectIn(P);
    // This has to be read before the change, because it is computed from the anchors and pivot
    // about to be altered. In a parent spanning x -100 to 100, moving both anchors from 0.5 to 0
    // shifts the reference point from 0 to -100, so an anchored x of 10 turns local x from 10 into
    // -90.
    const Vector2 ap = anchoredPosition();
    change();
    const Vector2 r = ReferencePoint(P);
    const Vector3 lp = localPosition();
    if (lp.x != r.x + ap.x || lp.y != r.y + ap.y) SetLocalPosition(Vector3{r.x + ap.x, r.y + ap.y, lp.z});
    NotifyChildren(oldRect, RectIn(P));
}

void RectTransform::NotifyChildren(const Rect& oldRect, const Rect& newRect) {
    // Recursion ends at a rectangle that came out the same, since nothing below it depends on
    // anything else that changed.
    if (oldRect == newRect) return;
    for (Transform* child : children()) {
        if (auto* rt = dynamic_cast<RectTransform*>(child)) rt->ParentRectChanged(oldRect, newRect);
    }
}

// The old rectangle must be handed in: by now the parent already holds its new values, so
// parentRect() could no longer give the anchored position that has to be kept.
void RectTransform::ParentRectChanged(const Rect& oldParent, const Rect& newParent) {
    const Rect oldRect = RectIn(oldParent);
    const Vector3 lp = localPosition();
    const Vector2 ap = Vector2{lp.x, lp.y} - ReferencePoint(oldParent);
    const Vector2 r = ReferencePoint(newParent);
    if (lp.x != r.x + ap.x || lp.y != r.y + ap.y) SetLocalPosition(Vector3{r.x + ap.x, r.y + ap.y, lp.z});
    NotifyChildren(oldRect, RectIn(newParent));
}

void RectTransform::SetAnchorMin(Vector2 v) { Modify([&] { anchorMin_ = v; }); }
void RectTransform::SetAnchorMax(Vector2 v) { Modify([&] { anchorMax_ = v; }); }
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    Modify([&] {
        anchorMin_ = min;
        anchorMax_ = max;
    });
}
void RectTransform::SetPivot(Vector2 v) { Modify([&] { pivot_ = v; }); }
void RectTransform::SetSizeDelta(Vector2 v) { Modify([&] { sizeDelta_ = v; }); }

Vector2 RectTransform::offsetMin() const {
    const Vector2 ap = anchoredPosition();
    return Vector2{ap.x - sizeDelta_.x * pivot_.x, ap.y - sizeDelta_.y * pivot_.y};
}

Vector2 RectTransform::offsetMax() const {
    const Vector2 ap = anchoredPosition();
    return Vector2{ap.x + sizeDelta_.x * (1.0f - pivot_.x), ap.y + sizeDelta_.y * (1.0f - pivot_.y)};
}

// Moves the lower-left corner and leaves the upper-right one in place. With pivot 0.5, size delta
// 100 and anchored position 0, changing the offset from -50 to -30 gives d = 20, size delta 80 and
// position 10, so the opposite offset is still 10 + 40 = 50.
void RectTransform::SetOffsetMin(Vector2 v) {
    const Vector2 d = v - offsetMin();
    const Vector2 ap = anchoredPosition();
    SetSizeDelta(Vector2{sizeDelta_.x - d.x, sizeDelta_.y - d.y});
    SetAnchoredPosition(Vector2{ap.x + d.x * (1.0f - pivot_.x), ap.y + d.y * (1.0f - pivot_.y)});
}

void RectTransform::SetOffsetMax(Vector2 v) {
    const Vector2 d = v - offsetMax();
    const Vector2 ap = anchoredPosition();
    SetSizeDelta(Vector2{sizeDelta_.x + d.x, sizeDelta_.y + d.y});
    // The pivot's share of the growth goes into the position, which keeps the lower-left corner
    // fixed.
    SetAnchoredPosition(Vector2{ap.x + d.x * pivot_.x, ap.y + d.y * pivot_.y});
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const Rect P = parentRect();
    Vector2 sd = sizeDelta_;
    // Anchors 0.25 and 0.75 in a parent 200 wide already span 100, so asking for 150 stores 50.
    if (axis == Axis::Horizontal) sd.x = size - (anchorMax_.x - anchorMin_.x) * P.width;
    else sd.y = size - (anchorMax_.y - anchorMin_.y) * P.height;
    SetSizeDelta(sd);
}

void RectTransform::Stretch() {
    Modify([&] {
        anchorMin_ = Vector2{0, 0};
        anchorMax_ = Vector2{1, 1};
        sizeDelta_ = Vector2{0, 0};
    });
    // Modify has preserved the earlier anchored position, which would leave the filled rectangle
    // shifted.
    SetAnchoredPosition(Vector2{0, 0});
}

void RectTransform::GetWorldCorners(Vector3 (&c)[4]) const {
    const Rect r = rect();
    const Matrix4x4& m = localToWorldMatrix();
    c[0] = m.MultiplyPoint(Vector3{r.xMin(), r.yMin(), 0});
    c[1] = m.MultiplyPoint(Vector3{r.xMin(), r.yMax(), 0});
    c[2] = m.MultiplyPoint(Vector3{r.xMax(), r.yMax(), 0});
    c[3] = m.MultiplyPoint(Vector3{r.xMax(), r.yMax() - r.height, 0});
}

RectTransform* RectTransform::Create(const char* name, Transform* parent, Vector2 anchor, Vector2 pivot,
                                     Vector2 anchoredPosition, Vector2 size) {
    auto* rt = GameObject::Create(name, parent)->AddComponent<RectTransform>();
    // Both anchors are one point, so their span is zero and `size` is the final size whatever the
    // parent measures.
    rt->SetAnchors(anchor, anchor);
    rt->SetPivot(pivot);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(anchoredPosition);
    return rt;
}

}  // namespace gf
