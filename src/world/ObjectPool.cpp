/*
 * Hands out inactive objects first in, first out and makes new ones on demand. Released objects
 * are switched off and parked under a shared "Pool" object, which is found or created at first
 * use.
 */
#include "world/ObjectPool.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"

namespace gf {

namespace {
Ref<GameObject> poolParent;

Transform* PoolParent() {
    if (!poolParent) {
        GameObject* found = GameObject::Find("Pool");
        poolParent = found ? found : GameObject::Create("Pool");
    }
    return poolParent->transform();
}

const bool registered = [] {
    Engine::AddResetHook([] { poolParent = nullptr; });
    return true;
}();
}  // namespace

ObjectPool::ObjectPool(Creator c, Initializer i) : creator(std::move(c)), initializer(std::move(i)) {
    if (!creator) Log::Error("ObjectPool needs a creator");
}

GameObject* ObjectPool::Acquire(GameObject* mimic) {
    if (!creator) return nullptr;
    for (;;) {
        // A new object passes through Release first, so it reaches the caller by the same path as
        // a reused one.
        if (pool.empty()) {
            GameObject* made = creator();
            if (!made) return nullptr;
            Release(made);
        }
        GameObject* item = pool.front().get();
        pool.pop_front();
        // Objects destroyed while parked are dropped here, and the loop goes on to the next one or
        // makes a new one.
        if (!item || item->isDestroyPending()) continue;
        item->SetActive(true);
        item->transform()->SetParent(nullptr, true);
        if (initializer && mimic) initializer(*item, *mimic);
        return item;
    }
}

void ObjectPool::Release(GameObject* item) {
    if (!item) return;
    item->SetActive(false);
    item->transform()->SetParent(PoolParent(), true);
    pool.emplace_back(item);
}

void ObjectPool::Fill(int count) {
    if (!creator) return;
    for (int i = 0; i < count; ++i) {
        GameObject* made = creator();
        if (!made) return;
        Release(made);
    }
}

}  // namespace gf
