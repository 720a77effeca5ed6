#include "world/ElevatorBlock.h"

#include "platform/GameObject.h"
#include "world/BlockTemplates.h"
#include "presentation/ObjectPool.h"
#include "world/World.h"

namespace gf {

GameObject* ElevatorBlock::getPrefab() { return BlockTemplates::Get(BlockTemplate::ElevatorIdle); }

GameObject* ElevatorBlock::CreateVisual(bool forceNonPool) {
    poolHandle = &ElevatorPool();
    return Block::CreateVisual(forceNonPool);
}

ObjectPool& ElevatorBlock::ElevatorPool() {
    static ObjectPool pool([]() -> GameObject* { return Instantiate(BlockTemplates::Get(BlockTemplate::ElevatorIdle)); },
                           &Block::initBlock);
    return pool;
}

ObjectPool& ElevatorBlock::ElevatorMidPool() {
    static ObjectPool pool([]() -> GameObject* { return Instantiate(BlockTemplates::Get(BlockTemplate::ElevatorMid)); });
    return pool;
}

GameObject* ElevatorBlock::SetImageToBase() {
    // The grid may hold the last owner of this block.
    const std::shared_ptr<Block> self = shared_from_this();
    World::Instance().RemoveBlock(this, false, 0.0f);
    if (GameObject* idle = TransformHandle.get()) {
        if (World::InSpecial || !poolHandle) {
            Destroy(idle);
            TransformHandle = nullptr;
        } else {
            ReleaseInPool();
        }
    }
    const Vector3 at = BlockSpaceToWorldSpace(x, y);
    if (GameObject* base = Instantiate(BlockTemplates::Get(BlockTemplate::ElevatorBase))) {
        base->transform()->SetPosition(at);
        base->SetName(ClassName());
        TransformHandle = base;
    }
    GameObject* moving = GameObject::Create("Elevator_Moving");
    if (GameObject* top = Instantiate(BlockTemplates::Get(BlockTemplate::ElevatorTop), moving->transform()))
        top->transform()->SetLocalPosition(Vector3::zero());
    return moving;
}

}  // namespace gf
