#include "hazards/KeyPickup.h"

#include <memory>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Recycler.h"
#include "world/EnterableBlock.h"
#include "world/Player.h"
#include "world/PickupBlock.h"
#include "world/World.h"

namespace gf {

namespace {
// TurnOtherKeysIntoDoors' list, made with room at start-up; empty between calls.
std::vector<std::shared_ptr<Block>> g_keys = [] {
    std::vector<std::shared_ptr<Block>> made;
    made.reserve(64);
    return made;
}();
}  // namespace

void BKeyPickup::Start() {
    BPickup::Start();
    if (GameObject* rays = Rayburst.get())
        Tween::RotateAroundLocal(rays->transform(), Vector3(0.0f, 0.0f, 1.0f), 360.0f, RayburstTurnTime)
            .SetEase(Ease::Linear)
            .SetLoops(-1, LoopType::Clamp);
}

int BKeyPickup::TurnOtherKeysIntoDoors(const GameObject* keep) {
    World& world = World::Instance();
    // Collected first: adding a door removes the key from the set being walked. A scratch list
    // kept between pickups (emptied before returning, so it holds no block).
    std::vector<std::shared_ptr<Block>>& keys = g_keys;
    keys.clear();
    for (const std::shared_ptr<Block>& block : world.AllBlocksSet()) {
        if (!block->Is<KeyBlock>()) continue;
        if (keep && block->TransformHandle.get() == keep) continue;
        keys.push_back(block);
    }
    int made = 0;
    for (const std::shared_ptr<Block>& key : keys) {
        // A key pushed out of its cell (the character stepped in outside play) is not in the
        // grid: a door there would displace whatever stands in the cell now.
        if (world.Item(key->x, key->y) != key.get()) continue;
        GameObject* keyVisual = key->TransformHandle.get();
        const bool shown = keyVisual && keyVisual->activeSelf();
        Transform* parent = keyVisual ? keyVisual->transform()->parent() : nullptr;
        auto door = std::allocate_shared<DoorBlock>(RecyclingAllocator<DoorBlock>(), key->x, key->y, true);
        world.AddBlock(door);
        ++made;
        if (shown) {
            if (GameObject* visual = door->CreateVisual()) visual->transform()->SetParent(parent, true);
        }
    }
    keys.clear();
    return made;
}

void BKeyPickup::onPickupAnimStarted() {
    TurnOtherKeysIntoDoors(gameObject());
    GameObject* rays = Rayburst.get();
    if (!rays) return;
    Tween::Cancel(rays);
    rays->transform()->SetParent(nullptr, true);
    Tween::Scale(rays->transform(), Vector3(0.0f, 0.0f, 0.0f), RayburstShrinkTime).SetEase(Ease::InOutBack);
    Destroy(rays, RayburstShrinkTime);
}

void BKeyPickup::onPickupAnimComplete() { Player::SetKeyCount(Player::KeyCount() + 1); }

}  // namespace gf
