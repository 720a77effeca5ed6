/*
 * Shakes the scenery by tweening one object's local position, through a single component that is
 * made on demand. Instance finds or creates that component, Awake and OnDestroy keep the shared
 * pointer in step with its life, and Shake reads the running tween and rest position left by the
 * call before.
 */
#include "run/CameraShake.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"

namespace gf {

namespace {
const bool registered = [] {
    Engine::AddResetHook([] { BCameraShake::Reset(); });
    return true;
}();
}  // namespace

BCameraShake* BCameraShake::Instance() {
    if (instance) return instance;
    GameObject* holder = GameObject::Find("Static Behaviours");
    if (!holder) {
        holder = GameObject::Create("Static Behaviours");
        GameObject::DontDestroyOnLoad(holder);
    }
    BCameraShake* found = holder->GetComponent<BCameraShake>();
    instance = found ? found : holder->AddComponent<BCameraShake>();
    return instance;
}

void BCameraShake::Awake() {
    if (!instance) instance = this;
    scaffolding = GameObject::FindWithTag("Scaffolding");
}

void BCameraShake::OnDestroy() {
    // Another copy being destroyed must not clear the pointer to the one in use.
    if (instance == this) instance = nullptr;
}

GameObject* BCameraShake::Scaffolding() {
    if (!scaffolding) scaffolding = GameObject::FindWithTag("Scaffolding");
    return scaffolding.get();
}

void BCameraShake::Shake(Vector3 amplitude, float duration) {
    GameObject* target = Scaffolding();
    if (!target) {
        Log::Warning("CANNOT SHAKE CAMERA - camera reference is null");
        return;
    }
    Transform* t = target->transform();
    // A shake cut short leaves the object displaced. Without the move back, that displaced
    // position would be read below as the new rest position.
    if (Tween::IsTweening(running)) {
        Tween::Cancel(running);
        t->SetLocalPosition(restPosition);
    }
    restPosition = t->localPosition();
    // The shake curve starts and ends at 0, so the scaffolding lands back on restPosition.
    running = Tween::MoveLocal(t, restPosition + amplitude, duration).SetEase(Ease::Shake).id();
}

}  // namespace gf
