/*
 * Supplies the pictures of an elevator block and the four pools they come from. Each pool is a
 * function-local static, created on first call with a factory that instantiates its template. A
 * block starts with the idle picture from CreateVisual; when a ride begins, SetImageToBase swaps
 * that for the base picture and hands the caller a moving top, which the caller must position.
 */
#include "world/ElevatorBlock.h"

#include "platform/GameObject.h"
#include "world/BlockElevator.h"
#include "world/BlockTemplates.h"
#include "presentation/ObjectPool.h"
#include "world/World.h"

namespace gf {

GameObject* ElevatorBlock::getPrefab() { return BlockTemplates::Get(BlockTemplate::ElevatorIdle); }

GameObject* ElevatorBlock::CreateVisual(bool forceNonPool) {
    // SetImageToBase later reads this handle to choose between pooling and destroying the idle
    // picture.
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
    // `self` keeps this object alive here, since the members are still used after the grid lets
    // go.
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
    // The base becomes the block's own visual, which is where ElevatorRide::Run picks it up.
    if (GameObject* base = ElevatorBasePool().Acquire()) {
        base->transform()->SetPosition(at);
        base->SetName(ClassName());
        TransformHandle = base;
    }
    return ElevatorTopPool().Acquire();
}

ObjectPool& ElevatorBlock::ElevatorBasePool() {
    static ObjectPool pool([]() -> GameObject* { return Instantiate(BlockTemplates::Get(BlockTemplate::ElevatorBase)); });
    return pool;
}

ObjectPool& ElevatorBlock::ElevatorTopPool() {
    static ObjectPool pool([]() -> GameObject* {
        GameObject* moving = GameObject::Create("Elevator_Moving");
        // The top and the slime segments a ride hangs under it.
        moving->transform()->ReserveChildren(64);
        // The top picture has to be child 0: GrowSlime looks for its flow animation there and
        // parks only children from index 1 up.
        if (GameObject* top = Instantiate(BlockTemplates::Get(BlockTemplate::ElevatorTop), moving->transform()))
            top->transform()->SetLocalPosition(Vector3::zero());
        // Its ride (idle until the ride starts it).
        moving->AddComponent<BBlockElevator>();
        return moving;
    });
    return pool;
}

}  // namespace gf
