/*
 * Gives a grid block its hash, text form, world position and scene visual. A visual starts from
 * the template getPrefab picks, is taken from the pool or instantiated, and is then tagged,
 * placed, named and kept in TransformHandle, through which moving, hiding and releasing reach it.
 * Creation and movement both place it with BlockSpaceToWorldSpace, so they agree on where a cell
 * lies.
 */
#include "world/Block.h"

#include <algorithm>
#include <cstdio>

#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/SpriteRenderer.h"
#include "world/BlockTemplates.h"
#include "world/GameplayCameraSettings.h"
#include "presentation/ObjectPool.h"

namespace gf {

// Depends on the cell alone, so blocks that compare equal hash equally, and a block's hash changes
// when it moves. Cell (2, 5) gives (391 + 2) * 23 + 5 = 9044.
int32_t Block::GetHashCode() const {
    // Unsigned arithmetic so the wrap-around is defined.
    uint32_t h = 17u * 23u + static_cast<uint32_t>(x);
    h = h * 23u + y;
    return static_cast<int32_t>(h);
}

std::string Block::ToString() const {
    return std::string(ClassName()) + " at " + std::to_string(x) + ", " + std::to_string(y);
}

GameObject* Block::getPrefab() { return BlockTemplates::RandomNormal(1, 6); }

void Block::UpdateLocationAndTransform(int32_t nx, uint32_t ny, bool /*immediate*/,
                                       const std::function<void()>& onUpdateStart,
                                       const std::function<void()>& onUpdateEnd) {
    // The cell changes before onUpdateStart, so that callback already reads the new x and y. Both
    // callbacks run even when there is no visual to place.
    SetCell(nx, ny);
    if (onUpdateStart) onUpdateStart();
    if (GameObject* visual = TransformHandle.get())
        visual->transform()->SetPosition(BlockSpaceToWorldSpace(x, y));
    if (onUpdateEnd) onUpdateEnd();
}

GameObject* Block::CreateVisual(bool forceNonPool) {
    GameObject* prefab = getPrefab();
    if (!prefab) return nullptr;
    GameObject* visual = nullptr;
    if (poolHandle && !forceNonPool) {
        visual = poolHandle->Acquire(prefab);
    } else {
        // A visual made outside the pool is destroyed, never pooled.
        poolHandle = nullptr;
        visual = Instantiate(prefab);
    }
    if (!visual) return nullptr;
    visual->SetTag(BlockTag);
    visual->transform()->SetPosition(BlockSpaceToWorldSpace(x, y));
    // The same text as ToString, formatted in place: a visual is named every time the renderer
    // brings a block into view, and a pooled visual's name keeps its capacity.
    char name[96];
    // snprintf returns the length the full text would need, so the clamp on the next line keeps
    // the view within the 95 characters that fit.
    const int len = std::snprintf(name, sizeof(name), "%s at %d, %u", ClassName(), x, y);
    visual->SetName(std::string_view(name, len > 0 ? std::min<size_t>(size_t(len), sizeof(name) - 1) : 0));
    TransformHandle = visual;
    return visual;
}

void Block::SetActive(bool active) {
    if (GameObject* visual = TransformHandle.get()) visual->SetActive(active);
}

bool Block::ReleaseInPool() {
    if (!poolHandle) return false;
    if (GameObject* visual = TransformHandle.get()) poolHandle->Release(visual);
    // Otherwise this block could still move or hide a visual that the pool may have handed to
    // another block.
    TransformHandle = nullptr;
    return true;
}

Vector3 Block::BlockSpaceToWorldSpace(int32_t cx, uint32_t cy) {
    const float size = static_cast<float>(GameplayCameraSettings::BlockSize);
    const float wx = static_cast<float>(cx) * size;
    const float wy = static_cast<float>(cy) * size;
    if (Camera* cam = Camera::main()) {
        const Vector3 c = cam->transform()->position();
        const Vector3 t = cam->ScreenToWorldPoint(
            Vector3(static_cast<float>(Graphics::screenWidth() / 2),
                    static_cast<float>(Graphics::screenHeight()), 0.0f));
        // Subtracting the top centre of the screen from the camera position cancels the camera's
        // own movement. With the camera at height 10 and the screen top at 15, row 0 lands at -5;
        // with 110 and 115 it is still -5.
        return Vector3(c.x - t.x + wx, c.y - t.y + wy, c.z - t.z);
    }
    // No camera (tools, tests): the design view centred on the origin.
    return Vector3(wx, wy - static_cast<float>(GameplayCameraSettings::TargetHeight) / 2.0f, 0.0f);
}

namespace {
void CopySprite(GameObject& to, const GameObject& from) {
    auto* dst = to.GetComponent<SpriteRenderer>();
    auto* src = from.GetComponent<SpriteRenderer>();
    if (dst && src) dst->SetSprite(src->sprite());
}
}  // namespace

void Block::initBlock(GameObject& instance, GameObject& mimic) {
    CopySprite(instance, mimic);
    Transform* it = instance.transform();
    Transform* mt = mimic.transform();
    if (it->childCount() != mt->childCount()) {
        Log::Info(instance.name() + " " + std::to_string(it->childCount()) + " vs " + mimic.name() +
                  " " + std::to_string(mt->childCount()));
    }
    // Children the template lacks are left as they are.
    const int n = std::min(it->childCount(), mt->childCount());
    for (int i = 0; i < n; ++i) {
        Transform* ic = it->GetChild(i);
        Transform* mc = mt->GetChild(i);
        CopySprite(*ic->gameObject(), *mc->gameObject());
        ic->SetLocalPosition(mc->localPosition());
    }
}

}  // namespace gf
