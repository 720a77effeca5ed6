/*
 * Puts the equipped trail's sprite on particle objects attached to the character: one steady trail
 * made at the start and one short-lived burst per move. Start must run before PlayMoveTrail has
 * any effect, as it loads the sprite and the burst prefab that the bursts share.
 */
#include "world/TrailController.h"

#include <string>

#include "platform/GameObject.h"
#include "platform/ParticleSystem.h"
#include "platform/Resources.h"
#include "platform/Sprite.h"
#include "world/Player.h"

namespace gf {

namespace {
void ApplyMaterial(GameObject& object, const std::shared_ptr<Sprite>& material) {
    std::vector<ParticleSystem*> systems;
    object.GetComponentsInChildren<ParticleSystem>(systems, true);
    for (ParticleSystem* ps : systems) ps->sprite = material;
}
}  // namespace

void BTrailController::Start() {
    // Leaves jumpTrailPrefab unset, which PlayMoveTrail checks, so no burst is made later either.
    if (Player::CurrentTrail == Trail::None) return;
    currentTrailMat = Resources::Load<Sprite>(std::string(MaterialPrefix) + TrailName(Player::CurrentTrail));
    if (GameObject* idle = Instantiate(Resources::LoadPrefab(IdlePath))) {
        ApplyMaterial(*idle, currentTrailMat);
        idle->transform()->SetPosition(transform()->position() + Vector3(0.0f, 150.0f, 0.0f));
        // Parenting comes after positioning, with the world position kept, so the 150-unit offset
        // is in world units whatever the character's scale.
        idle->transform()->SetParent(transform(), true);
        idleTrail = idle;
    }
    jumpTrailPrefab = Resources::LoadPrefab(JumpPath);
}

void BTrailController::PlayMoveTrail(int dir) {
    if (Player::CurrentTrail == Trail::None || !jumpTrailPrefab) return;
    GameObject* burst = Instantiate(jumpTrailPrefab.get());
    if (!burst) return;
    ApplyMaterial(*burst, currentTrailMat);
    burst->transform()->SetPosition(transform()->position() + Vector3(0.0f, 90.0f, 0.0f));
    burst->transform()->SetParent(transform(), true);
    // The prefab is used unturned for a move to the right; only -1 flips it.
    if (dir == -1) burst->transform()->Rotate(Vector3(180.0f, 0.0f, 0.0f));
    // A burst is a few particles long; it must not pile up under the character.
    Destroy(burst, 3.0f);
}

void BTrailController::OnDestroy() { currentTrailMat.reset(); }

}  // namespace gf
