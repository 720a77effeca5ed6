#pragma once
// RectTransform: the transform of a UI element. It replaces the object's Transform (add it with
// AddComponent<RectTransform>()) and places the object inside its parent's rectangle by anchors.
//
// All values are in the parent's local space (canvas units under a canvas), y up. With P the
// parent's rect:
//   anchor corners   Amin = P.min + anchorMin * P.size,  Amax = P.min + anchorMax * P.size
//   size             (Amax - Amin) + sizeDelta
//   reference point  R = Amin + pivot * (Amax - Amin)
//   localPosition.xy = R + anchoredPosition
//   rect (own local) x = -pivot.x * w, y = -pivot.y * h, width w, height h
// A RectTransform without a RectTransform parent (a canvas root, or a world-space canvas under
// a plain object) takes P as an empty rectangle at its origin, so its size is sizeDelta.
//
// localPosition is the stored truth, exactly as for a plain Transform: moving the object
// (tweens, SetLocalPosition) changes anchoredPosition. When a parent's rectangle changes size,
// every child keeps its anchoredPosition, and children whose anchors span the parent resize.

#include "platform/Math.h"
#include "platform/Transform.h"
#include "platform/Tween.h"

namespace gf {

class RectTransform : public Transform, public ITweenAnchoredTarget, public ITweenSizeTarget {
public:
    enum class Axis : uint8_t { Horizontal = 0, Vertical = 1 };

    RectTransform() = default;
    RectTransform(const RectTransform& other) = default;

    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 v);
    void SetSizeDelta(Vector2 v);

    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(Vector2 p);
    Vector3 anchoredPosition3D() const;
    void SetAnchoredPosition3D(Vector3 p);

    // Own rectangle in local space (see above).
    Rect rect() const;
    // offsetMin = lower-left corner minus Amin; offsetMax = upper-right corner minus Amax.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);
    // sizeDelta[axis] = size - (Amax - Amin)[axis].
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // Shortcut for the common "fill the parent" setup: anchors (0,0)-(1,1), no offsets.
    void Stretch();

    // Builds a new UI object under `parent` anchored at one point (anchorMin = anchorMax =
    // `anchor`), with its pivot, anchored position and size: the usual way screen builders lay
    // out a widget in one call.
    static RectTransform* Create(const char* name, Transform* parent, Vector2 anchor, Vector2 pivot,
                                 Vector2 anchoredPosition, Vector2 size);

    // Corners in world space: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vector3 (&corners)[4]) const;
    // The parent's rectangle in its own local space (the empty rect for a root).
    Rect parentRect() const;

    // Tween hooks: anchored position (z = local z) and size delta.
    Vector3 GetTweenAnchoredPosition() const override { return anchoredPosition3D(); }
    void SetTweenAnchoredPosition(Vector3 p) override { SetAnchoredPosition3D(p); }
    Vector2 GetTweenSize() const override { return sizeDelta_; }
    void SetTweenSize(Vector2 s) override { SetSizeDelta(s); }

private:
    Rect RectIn(const Rect& parent) const;
    Vector2 ReferencePoint(const Rect& parent) const;
    // Applies a change of this rectangle's inputs: keeps anchoredPosition, tells the children.
    template <class F>
    void Modify(F&& change);
    void ParentRectChanged(const Rect& oldParent, const Rect& newParent);
    void NotifyChildren(const Rect& oldRect, const Rect& newRect);

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100.0f, 100.0f};
};

}  // namespace gf
