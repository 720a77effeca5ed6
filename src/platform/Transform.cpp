/*
 * Keeps the parent and child links of the object tree and derives world values from local ones.
 * Setters store local values and call MarkDirty, which flags the whole subtree; localToWorldMatrix
 * rebuilds a flagged matrix when it is next read, parents first. World setters convert through the
 * parent and then use the local setters. Rotation and scale are gathered by walking up the parents
 * rather than taken from the matrix.
 */
#include "platform/Transform.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SceneRuntime.h"

namespace gf {

// Parent, children and change count keep their defaults, and the cached matrix starts dirty, so
// the copy never shows the source's world placement.
Transform::Transform(const Transform& other)
    : Component(other),
      localPosition_(other.localPosition_),
      localRotation_(other.localRotation_),
      localScale_(other.localScale_) {}

Transform::~Transform() = default;

void Transform::MarkDirty() {
    // The whole subtree: world matrices depend on every parent. changeCount lets drawing code
    // notice any move without comparing matrices.
    worldDirty_ = true;
    ++changeCount_;
    // Runs before the children are visited, so a subclass hook sees this transform's new values
    // while its descendants are not yet flagged for this change.
    OnTransformChanged();
    for (Transform* child : children_) child->MarkDirty();
}

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    MarkDirty();
}

void Transform::SetLocalRotation(Quaternion q) {
    localRotation_ = q;
    MarkDirty();
}

void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    MarkDirty();
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    if (worldDirty_) {
        const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
        // Parent on the left: a point goes through the local matrix first, then the parent's. The
        // recursion stops at the first ancestor whose matrix is still current.
        world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        worldDirty_ = false;
    }
    return world_;
}

Vector3 Transform::position() const { return localToWorldMatrix().GetPosition(); }

void Transform::SetPosition(Vector3 p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

Quaternion Transform::rotation() const {
    Quaternion q = localRotation_;
    for (const Transform* t = parent_; t; t = t->parent_) q = t->localRotation_ * q;
    return q;
}

// World rotation is parent * local, so local is the parent's inverse * q. Normalizing keeps
// rounding errors from building up over repeated turns.
void Transform::SetRotation(Quaternion q) {
    SetLocalRotation(parent_ ? (parent_->rotation().Inverse() * q).normalized() : q);
}

Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (const Transform* t = parent_; t; t = t->parent_) s = Vector3::Scale(s, t->localScale_);
    return s;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    return localToWorldMatrix().Inverse().MultiplyPoint(world);
}

// In Self space the delta is rotated but not scaled, so its length stays in world units: under a
// parent scaled by 2, a delta of 1 changes the local position by 0.5.
void Transform::Translate(Vector3 delta, Space relativeTo) {
    if (relativeTo == Space::World)
        SetPosition(position() + delta);
    else
        SetPosition(position() + TransformDirection(delta));
}

// Multiplying on the right turns about the object's own axes, on the left about the world's. The
// axis and angle overload follows the same rule.
void Transform::Rotate(Vector3 eulerDegrees, Space relativeTo) {
    const Quaternion r = Quaternion::Euler(eulerDegrees);
    if (relativeTo == Space::Self)
        SetLocalRotation((localRotation_ * r).normalized());
    else
        SetRotation((r * rotation()).normalized());
}

void Transform::Rotate(Vector3 axis, float degrees, Space relativeTo) {
    const Quaternion r = Quaternion::AngleAxis(degrees, axis);
    if (relativeTo == Space::Self)
        SetLocalRotation((localRotation_ * r).normalized());
    else
        SetRotation((r * rotation()).normalized());
}

void Transform::DetachFromParentList() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it != siblings.end()) siblings.erase(it);
    parent_ = nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // IsChildOf also counts the transform itself, so this catches both cases. A cycle would make
    // the walks up the parents, such as root() and rotation(), endless.
    if (newParent && newParent->IsChildOf(this)) {
        Log::Error("SetParent: \"" + gameObject()->name() + "\" cannot become a child of itself or of its own child");
        return;
    }
    if (newParent && newParent->gameObject()->isTemplate() != gameObject()->isTemplate()) {
        Log::Error("SetParent: live objects and templates cannot be mixed");
        return;
    }
    Vector3 worldPos, worldScale;
    Quaternion worldRot;
    // World values have to be read before the links change, because they are computed through the
    // old parent.
    if (worldPositionStays) {
        worldPos = position();
        worldRot = rotation();
        worldScale = lossyScale();
    }
    DetachFromParentList();
    parent_ = newParent;
    if (newParent) newParent->children_.push_back(this);
    if (worldPositionStays) {
        if (newParent) {
            localPosition_ = newParent->InverseTransformPoint(worldPos);
            localRotation_ = (newParent->rotation().Inverse() * worldRot).normalized();
            const Vector3 ps = newParent->lossyScale();
            // Divides out the new parent's scale per axis: world scale 6 under a parent of 3 gives
            // local 2. An axis where the parent is 0 keeps the world scale, which avoids dividing
            // by zero.
            localScale_ = {ps.x != 0.0f ? worldScale.x / ps.x : worldScale.x, ps.y != 0.0f ? worldScale.y / ps.y : worldScale.y,
                           ps.z != 0.0f ? worldScale.z / ps.z : worldScale.z};
        } else {
            localPosition_ = worldPos;
            localRotation_ = worldRot;
            localScale_ = worldScale;
        }
    }
    // Needed even when the local values were kept, since a new parent changes the world matrix.
    // The fields above are written directly so that the subtree is marked once, not three times.
    MarkDirty();
    if (newParent && gameObject()->isDontDestroyOnLoad()) {
        // Only roots survive scene loads on their own; the new root decides now.
        gameObject()->dontDestroyOnLoad_ = false;
    }
    SceneRuntime::RefreshActivation(gameObject());
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
    return children_[static_cast<size_t>(index)];
}

// Does not backtrack: with two children named "a", "a/b" searches only the first. An empty path
// gives nullptr, and a trailing slash is ignored, so "a/" finds "a".
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (const Transform* child : t->children_) {
            if (child->gameObject()->name() == name) {
                next = child;
                break;
            }
        }
        if (!next) return nullptr;
        t = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return t == this ? nullptr : const_cast<Transform*>(t);
}

int Transform::GetSiblingIndex() const {
    if (!parent_) {
        // Roots: order among live roots is creation order; report 0 like a lone root.
        return 0;
    }
    const auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

// The index counts positions after this transform has been taken out: moving A to 2 in A, B, C, D
// gives B, C, A, D. Values out of range go to the nearest end.
void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    auto it = std::find(s.begin(), s.end(), this);
    if (it == s.end()) return;
    s.erase(it);
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
    // The world matrix stays valid, so nothing is marked dirty; the count is raised so that code
    // caching against it notices the new order.
    ++changeCount_;
    OnTransformChanged();
}

void Transform::SetAsLastSibling() {
    // The size is one past the last valid index; SetSiblingIndex clamps it after the removal.
    if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

// SetParent removes the child from this list, so the loop takes the last one until none is left
// instead of iterating over a list that shrinks.
void Transform::DetachChildren() {
    while (!children_.empty()) children_.back()->SetParent(nullptr, true);
}

void Transform::AdoptHierarchyFrom(Transform& old) {
    localPosition_ = old.localPosition_;
    localRotation_ = old.localRotation_;
    localScale_ = old.localScale_;
    parent_ = old.parent_;
    if (parent_) {
        // Overwrites the old pointer in its slot, which keeps the sibling index.
        for (Transform*& sibling : parent_->children_)
            if (sibling == &old) sibling = this;
    }
    children_ = std::move(old.children_);
    old.children_.clear();
    old.parent_ = nullptr;
    // The children still point at the old transform; they must be redirected before MarkDirty,
    // whose hooks may read their parent.
    for (Transform* child : children_) child->parent_ = this;
    MarkDirty();
}

}  // namespace gf
