/*
 * Gives pickup visuals a link back to their block and moves them without animation. The link is a
 * weak reference, so a visual does not keep its block alive.
 */
#include "world/PickupBlock.h"

#include "app/ReverseLookUp.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"

namespace gf {

GameObject* PickupBlock::CreateVisual(bool forceNonPool) {
    GameObject* visual = Block::CreateVisual(forceNonPool);
    if (!visual) return nullptr;
    // A contact with the visual leads back to this block.
    BReverseLookUp* lookUp = visual->GetComponent<BReverseLookUp>();
    // The component is added only when the visual has none, and then pointed at this block.
    if (!lookUp) lookUp = visual->AddComponent<BReverseLookUp>();
    lookUp->BlockRef = weak_from_this();
    return visual;
}

void PickupBlock::UpdateLocationAndTransform(int32_t nx, uint32_t ny, bool /*immediate*/,
                                             const std::function<void()>& onUpdateStart,
                                             const std::function<void()>& onUpdateEnd) {
    // The cell is set first because the visual's new position is computed from x and y. Both
    // callbacks run before this returns, even when there is no visual.
    SetCell(nx, ny);
    if (onUpdateStart) onUpdateStart();
    if (GameObject* visual = TransformHandle.get()) {
        IPickupBob* bob = visual->GetComponent<IPickupBob>();
        if (bob) bob->StopBobAnimation();
        visual->transform()->SetPosition(BlockSpaceToWorldSpace(x, y));
        if (bob) bob->StartBobAnimation();
    }
    if (onUpdateEnd) onUpdateEnd();
}

GameObject* CoinBlock::getPrefab() { return Resources::LoadPrefab(CoinPath); }
GameObject* KeyBlock::getPrefab() { return Resources::LoadPrefab(KeyPath); }

}  // namespace gf
