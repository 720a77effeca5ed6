#pragma once
// ScrollRect: a view that the player drags to move its content, with inertia and elastic edges.
// Defaults: both axes, Elastic, elasticity 0.1 s, inertia on, decelerationRate 0.135 (the
// fraction of velocity left after one second), scrollSensitivity 1.
//
// Every LateUpdate (dt = unscaled delta; frames with dt <= 0 are skipped), per axis, when not
// dragging:
//   - Elastic and the content is out of bounds: SmoothDamp back in over `elasticity` seconds;
//   - else with inertia: v *= decelerationRate^dt, |v| < 1 -> 0, position += v dt;
//   - without inertia v = 0; Clamped then clamps the position into bounds.
// While dragging the content follows the pointer (pos = start + pointer travel, in view-local
// units; beyond the edges Elastic shows a rubber-band overshoot) and the velocity tracks the
// motion: v = lerp(v, (pos - prevPos) / dt, 10 dt).
// Bounds: the content's rect in the viewport's space, at least as large as the viewport (the
// spare room goes on the side given by the content's pivot).
// normalizedPosition: 0 = left/bottom, 1 = right/top. Setting it moves the content's
// localPosition (changes under 0.01 units are ignored) and stops that axis.
//
// Drag events are also sent up the hierarchy as "onDrag" / "onDragEnded" messages (see
// IDragMessageReceiver) so a screen can react to the player swiping through a list.

#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/UIEvent.h"

namespace gf {

class RectTransform;

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    enum class MovementType : uint8_t { Unrestricted, Elastic, Clamped };

    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 1.0f;
    UIEvent<Vector2> onValueChanged;

    RectTransform* content() const { return content_.get(); }
    void SetContent(RectTransform* c) { content_ = c; }
    // The visible area; this object's own rect when none is set.
    RectTransform* viewport() const;
    void SetViewport(RectTransform* v) { viewport_ = v; }

    Vector2 velocity() const { return velocity_; }
    void SetVelocity(Vector2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = Vector2{0, 0}; }
    bool isDragging() const { return dragging_; }

    Vector2 normalizedPosition() const { return Vector2{horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
    void SetNormalizedPosition(Vector2 v) {
        SetNormalized(0, v.x);
        SetNormalized(1, v.y);
    }
    float horizontalNormalizedPosition() const;
    float verticalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float v) { SetNormalized(0, v); }
    void SetVerticalNormalizedPosition(float v) { SetNormalized(1, v); }

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    struct Bounds {
        Vector2 min, max;
        Vector2 size() const { return max - min; }
        bool operator==(const Bounds& o) const { return min == o.min && max == o.max; }
    };
    void UpdateBounds(Bounds& view, Bounds& content) const;
    Vector2 CalculateOffset(const Bounds& view, const Bounds& content, Vector2 delta) const;
    void SetContentAnchoredPosition(Vector2 p);
    void SetNormalized(int axis, float value);
    bool LocalCursor(Vector2 screen, Vector2& out) const;

    Ref<RectTransform> content_;
    Ref<RectTransform> viewport_;
    Vector2 velocity_{0, 0};
    bool dragging_ = false;
    Vector2 pointerStartLocal_{0, 0};
    Vector2 contentStartPosition_{0, 0};
    Vector2 prevPosition_{0, 0};
    Bounds prevView_{}, prevContent_{};
};

}  // namespace gf
