/*
 * Implements the component base: copying, the enabled state and routine calls that pass through to
 * the runner with this component as owner. An enable change is stored first and reaches the scene
 * runtime only when there is an owner that is not a template.
 */
#include "platform/Component.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SceneRuntime.h"

namespace gf {

// Owner, flags and routine count keep their defaults, so a copy starts unattached and not yet
// awoken.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && !gameObject_->isTemplate() && gameObject_->activeInHierarchy() &&
           !(flags_ & kDestroyed);
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!gameObject_ || gameObject_->isTemplate()) return;
    if (enabled)
        SceneRuntime::ActivateComponent(this);
    else
        SceneRuntime::DeactivateComponent(this);
}

// An override must not call this version, or its type would be marked as having no Update.
void Component::Update() { flags_ |= kNoUpdate; }
void Component::LateUpdate() { flags_ |= kNoLateUpdate; }

RoutineHandle Component::StartRoutine(Routine routine) { return RoutineRunner::Start(std::move(routine), this); }

void Component::StopRoutine(RoutineHandle handle) {
    // Only routines of this component: a copied handle must not stop the original's routine.
    if (RoutineRunner::IsRunning(handle)) RoutineRunner::StopIfOwnedBy(handle, this);
}

void Component::StopAllRoutines() {
    if (routineCount_ > 0) RoutineRunner::StopOwnedBy(this);
}

}  // namespace gf
