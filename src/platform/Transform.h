#pragma once
// Transform: position, rotation and scale of a GameObject relative to its parent, plus the ordered
// list of children. Every GameObject has exactly one, created with it; it is the object's first
// component. A subclass of Transform (the UI's RectTransform) replaces it through
// AddComponent<Subclass>(), keeping parent, children, sibling index and local values.
//
// Units: world units (the camera is 1152 units wide); angles in degrees; rotations about z are
// counter-clockwise looking at the screen. The world matrix is cached and recomputed on demand
// after a change to this transform or any parent.
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace gf {

enum class Space : uint8_t { Self, World };

class Transform : public Component {
public:
    Transform() = default;
    // Copies local position, rotation and scale only; hierarchy is set by Instantiate.
    Transform(const Transform& other);
    ~Transform() override;

    // ---- local values (relative to the parent) ----
    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p);
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion q);
    // Degrees, each in [0, 360) when read back.
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s);

    // ---- world values ----
    Vector3 position() const;
    void SetPosition(Vector3 p);
    Quaternion rotation() const;
    void SetRotation(Quaternion q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
    // Product of the scales up the chain (exact without rotated non-uniform parents).
    Vector3 lossyScale() const;
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 forward() const { return rotation() * Vector3::forward(); }

    void Translate(Vector3 delta, Space relativeTo = Space::Self);
    void Rotate(Vector3 eulerDegrees, Space relativeTo = Space::Self);
    void Rotate(Vector3 axis, float degrees, Space relativeTo = Space::Self);

    const Matrix4x4& localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }
    Vector3 TransformPoint(Vector3 local) const { return localToWorldMatrix().MultiplyPoint(local); }
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
    Vector3 InverseTransformDirection(Vector3 world) const { return rotation().Inverse() * world; }
    Vector3 TransformVector(Vector3 local) const { return localToWorldMatrix().MultiplyVector(local); }

    // ---- hierarchy ----
    Transform* parent() const { return parent_; }
    // worldPositionStays keeps the world position, rotation and scale (as far as representable);
    // false keeps the local values. A parent that is this transform or one of its children is
    // refused with an error line. Changes activeInHierarchy of the subtree as needed.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform* root() const;
    int childCount() const { return static_cast<int>(children_.size()); }
    // nullptr when out of range.
    Transform* GetChild(int index) const;
    // "a/b/c" walks down by child names (first match at each level); includes inactive children.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* ancestor) const;  // true for itself too
    void DetachChildren();
    const std::vector<Transform*>& children() const { return children_; }
    // Room for `count` children without growing the list: for pooled objects that take children
    // while playing (a block's crystal, a train's balls), reserved when they are made.
    void ReserveChildren(size_t count) { children_.reserve(count); }

    // Bumped every time this transform's world matrix may have changed (own or parent change).
    // Drawing code caches against it.
    uint32_t changeCount() const { return changeCount_; }

protected:
    // Called after a change that moved this transform in the world (for subclasses that keep
    // derived state, e.g. rectangles). Default: nothing.
    virtual void OnTransformChanged() {}

private:
    friend class GameObject;
    friend struct SceneRuntime;

    void MarkDirty();
    void AdoptHierarchyFrom(Transform& old);  // replacing the transform with a subclass
    void DetachFromParentList();

    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable Matrix4x4 world_;
    mutable bool worldDirty_ = true;
    uint32_t changeCount_ = 0;
};

}  // namespace gf

#include "platform/GameObject.h"
