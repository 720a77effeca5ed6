#include "presentation/ObjectPool.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Stats.h"

namespace gf {

namespace {
Ref<GameObject> parkingObject;

const bool registered = [] {
    Engine::AddResetHook([] { parkingObject = nullptr; });
    return true;
}();
}  // namespace

Transform* ObjectPool::poolParent() {
    if (!parkingObject) {
        GameObject* found = GameObject::Find("Pool");
        parkingObject = found ? found : GameObject::Create("Pool");
        // Every idle object of every pool is parked here: room for the pools of a busy world,
        // so that releasing while playing does not grow the list.
        parkingObject->transform()->ReserveChildren(kParkingRoom);
    }
    return parkingObject->transform();
}

ObjectPool::ObjectPool(Creator c, Initializer i) : creator(std::move(c)), initializer(std::move(i)) {
    if (!creator) Log::Error("ObjectPool needs a creator");
}

void ObjectPool::Push(GameObject* item) {
    if (count == ring.size()) {
        // Grow by doubling, unwrapping the ring so the oldest entry lands at index 0.
        std::vector<Ref<GameObject>> grown;
        grown.reserve(std::max<size_t>(16, ring.size() * 2));
        for (size_t i = 0; i < count; ++i) grown.push_back(ring[(head + i) % ring.size()]);
        grown.resize(grown.capacity());
        ring.swap(grown);
        head = 0;
    }
    ring[(head + count) % ring.size()] = item;
    ++count;
}

GameObject* ObjectPool::PopFront() {
    Ref<GameObject>& slot = ring[head];
    GameObject* item = slot.get();
    slot = nullptr;
    head = (head + 1) % ring.size();
    --count;
    return item;
}

bool ObjectPool::HoldsIdle(const GameObject* item) const {
    for (size_t i = 0; i < count; ++i)
        if (ring[(head + i) % ring.size()].get() == item) return true;
    return false;
}

bool ObjectPool::MakeOne() {
    GameObject* made = creator ? creator() : nullptr;
    if (!made) return false;
    // Requesters rename what they are handed ("TraversableBlock at 3, 120"): room for that.
    made->ReserveName(kNameRoom);
    Release(made);
    return true;
}

GameObject* ObjectPool::Acquire(GameObject* mimic) {
    if (!creator) return nullptr;
    for (;;) {
        if (count == 0 && !MakeOne()) return nullptr;
        GameObject* item = PopFront();
        // Destroyed while parked (a scene load, or a fill of another pool sharing "Pool").
        if (!item || item->isDestroyPending()) continue;
        item->SetActive(true);
        item->transform()->SetParent(nullptr, true);
        if (initializer && mimic) initializer(*item, *mimic);
        return item;
    }
}

void ObjectPool::Release(GameObject* item) {
    if (!item) return;
    Transform* parking = poolParent();
    // Only an object already parked can be one of ours; the scan stays off the common path.
    if (!item->activeSelf() && item->transform()->parent() == parking && HoldsIdle(item)) return;
    item->SetActive(false);
    item->transform()->SetParent(parking, true);
    Push(item);
}

void ObjectPool::DropAll() {
    while (count > 0)
        if (GameObject* item = PopFront()) Destroy(item);
}

void ObjectPool::ReserveRing(size_t idle) {
    if (ring.size() >= idle) return;
    // Unwraps like Push's growth, to the new size at once.
    std::vector<Ref<GameObject>> grown;
    grown.reserve(idle);
    for (size_t i = 0; i < count; ++i) grown.push_back(ring[(head + i) % ring.size()]);
    grown.resize(idle);
    ring.swap(grown);
    head = 0;
}

void ObjectPool::Fill(int n) {
    Stats::NoteWork(UnsteadyWork::PoolFill);
    DropAll();
    // Room for twice what is made: releases of objects made later (an empty pool hands out a
    // new one) do not grow the ring while playing.
    ReserveRing(2 * static_cast<size_t>(std::max(n, 8)));
    for (int i = 0; i < n; ++i)
        if (!MakeOne()) return;
}

Routine ObjectPool::Fill(int n, int yieldEvery) {
    Stats::NoteWork(UnsteadyWork::PoolFill);
    DropAll();
    co_await TopUp(n, yieldEvery);
}

Routine ObjectPool::TopUp(int n, int perFrame) {
    // Every frame of the top-up allocates by design; none of them counts as steady play.
    const Stats::WorkScope filling(UnsteadyWork::PoolFill);
    ReserveRing(2 * (count + static_cast<size_t>(std::max(n, 0))));
    const int batch = std::max(1, perFrame);
    for (int made = 0; made < n;) {
        for (int i = 0; i < batch && made < n; ++i, ++made)
            if (!MakeOne()) co_return;
        if (made < n) co_await NextFrame();
    }
}

}  // namespace gf
