/*
 * Turns a trigger contact with the character into a hit and reports it to listeners.
 * OnTriggerEnter2D filters the contact, handleHitPlayer gives the feedback and consults the
 * shield, and the event is raised last. The static helpers answer questions about play state and
 * visibility for other behaviours and keep no state of their own.
 */
#include "hazards/Hazard.h"

#include <algorithm>

#include "hazards/Invulnerable.h"
#include "platform/Camera.h"
#include "platform/Collider2D.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/SpriteRenderer.h"
#include "platform/media/AudioClip.h"
#include "presentation/AudioManager.h"
#include "run/GameStateManager.h"
#include "world/Player.h"
#include "world/PlayerBlock.h"
#include "world/World.h"

namespace gf {

namespace {
const bool registered = [] {
    Engine::AddResetHook([] { BHazard::HandleHazardHitPlayer.Clear(); });
    return true;
}();
}  // namespace

void BHazard::OnTriggerEnter2D(Collider2D& other) {
    if (!other.gameObject()->CompareTag("Player")) return;
    if (!IsGameplay() || Player::InElevator) return;
    const PlayerBlock* player = Player::PlayerBlock.get();
    // Checked before handleHitPlayer, so an invulnerable character sets off neither sound nor
    // particles. Without a character object IsOn gets null and returns false, and the contact goes
    // on.
    if (BInvulnerable::IsOn(player ? player->TransformHandle.get() : nullptr)) return;
    handleHitPlayer();
}

void BHazard::handleHitPlayer() {
    PlaySound(HitSound, 1.0f);
    if (GameObject* particles = HitParticles.get()) {
        if (GameObject* character = GameObject::FindWithTag("Player"))
            Instantiate(particles, character->transform()->position(), Quaternion::identity());
    }
    // Nobody to report to (a scene without a state manager): the hit is only heard, and the
    // shield is kept for a hit that matters.
    if (HandleHazardHitPlayer.subscriberCount() == 0) return;
    // Sound and particles have already been started, so a hit the shield absorbs is still heard
    // and seen; only the event is held back.
    if (BInvulnerable::TryShieldAndInvulnerability(true) != HitOutcome::Counts) return;
    HandleHazardHitPlayer.Invoke(gameObject());
}

bool BHazard::IsGameplay() { return BGameStateManager::CurrentGameState() == GameState::Gameplay; }

bool BHazard::IsPlayAllowed() { return BGameStateManager::PlayerAllowedToPlay(); }

bool BHazard::IsPlayOn() { return Player::PlayerBlock != nullptr && !World::InSpecial && IsGameplay(); }

bool BHazard::IsOnScreen(const Renderer* renderer) {
    if (!renderer || !renderer->isVisible || !renderer->isActiveAndEnabled()) return false;
    const Camera* camera = Camera::main();
    if (!camera) return false;
    const CameraView view = camera->MakeView();
    if (const auto* sprite = dynamic_cast<const SpriteRenderer*>(renderer)) {
        Vertex quad[4];
        if (sprite->BuildWorldQuad(quad)) {
            // The test uses the upright box around the four corners. A square standing on its tip
            // at (5,0), (10,5), (5,10) and (0,5) is tested as 0 to 10 both ways, so a view
            // touching just an empty corner of that box counts as well.
            float x0 = quad[0].x, x1 = quad[0].x, y0 = quad[0].y, y1 = quad[0].y;
            for (const Vertex& v : quad) {
                x0 = std::min(x0, v.x);
                x1 = std::max(x1, v.x);
                y0 = std::min(y0, v.y);
                y1 = std::max(y1, v.y);
            }
            return view.Overlaps(x0, y0, x1, y1);
        }
    }
    const Vector3 p = renderer->transform()->position();
    // Without a quad the box shrinks to a single point.
    return view.Overlaps(p.x, p.y, p.x, p.y);
}

void BHazard::PlaySound(const std::shared_ptr<AudioClip>& clip, float volume) {
    if (!clip) return;
    if (BAudioManager* audio = BAudioManager::Instance()) audio->CreateAndPlayAudio(clip, false, volume, AudioType::Sfx);
}

}  // namespace gf
