/*
 * Turns a callback and a delay into a routine on one shared component, which is looked up once and
 * then cached until destroyed.
 */
#include "app/DelayInvoker.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace gf {
namespace {
const bool registered = [] {
    Engine::AddResetHook([] { BDelayInvoker::Reset(); });
    return true;
}();
}  // namespace

BDelayInvoker* BDelayInvoker::Instance() {
    if (instance) return instance;
    GameObject* holder = GameObject::Find("Static Behaviours");
    if (!holder) {
        holder = GameObject::Create("Static Behaviours");
        GameObject::DontDestroyOnLoad(holder);
    }
    BDelayInvoker* found = holder->GetComponent<BDelayInvoker>();
    // Awake sets the instance; an existing component that has not woken yet is taken as it is.
    instance = found ? found : holder->AddComponent<BDelayInvoker>();
    return instance;
}

// Parameters are taken by value so the suspended routine owns the callback after the caller has
// returned.
Routine BDelayInvoker::InvokeRoutine(std::function<void()> fn, float time) {
    co_await Seconds(time);
    if (fn) fn();
}

void BDelayInvoker::InvokeAfterDelay(std::function<void()> fn, float time) {
    StartRoutine(InvokeRoutine(std::move(fn), time));
}

void BDelayInvoker::Awake() {
    // The first component to wake stays the instance; a duplicate neither replaces it here nor
    // clears it when destroyed.
    if (!instance) instance = this;
}

void BDelayInvoker::OnDestroy() {
    if (instance == this) instance = nullptr;
}

}  // namespace gf
