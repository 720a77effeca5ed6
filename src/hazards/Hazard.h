#pragma once
// BHazard: the base of every behaviour that can hit the character (spikes, turret beams, slime
// balls). It sits on the hazard's visual next to the trigger collider that is its hit area.
//
// A contact counts only when the other collider's object is tagged "Player", the game state is
// Gameplay, the character is not riding an elevator (Player::InElevator) and its object carries
// no BInvulnerable. handleHitPlayer then plays HitSound (volume 1), spawns HitParticles at the
// character, and - only while somebody listens to HandleHazardHitPlayer - tries the shield (a
// shield that breaks sets Player::LostShieldThisRound and makes the character invulnerable) and
// raises HandleHazardHitPlayer with the hazard's object unless the character is invulnerable.
//
// Also the questions and small pieces the hazard behaviours share: whether play is on or
// allowed, whether a renderer is on screen, and the volume-scaled one-shot sounds.
#include <memory>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Ref.h"

namespace gf {

class AudioClip;
class Renderer;

class BHazard : public Component {
public:
    // ---- settings (set on the template) ----
    std::shared_ptr<AudioClip> HitSound;
    // A template instantiated at the character on a hit; none plays no particles.
    Ref<GameObject> HitParticles;

    // Raised with the hazard's object when a hit gets through the shield and invulnerability.
    // The game state manager listens. Cleared by Engine::Reset.
    static inline Event<GameObject*> HandleHazardHitPlayer;

    BHazard() = default;
    BHazard(const BHazard&) = default;
    ~BHazard() override = default;

    void OnTriggerEnter2D(Collider2D& other) override;
    // The hit itself, once a contact has counted (see above). Overridden by the slime ball.
    virtual void handleHitPlayer();

    // The character exists, the world is not a secret room and the state is Gameplay.
    static bool IsPlayOn();
    // The state is Tutorial or Gameplay.
    static bool IsPlayAllowed();
    // The state is exactly Gameplay.
    static bool IsGameplay();
    // The renderer is enabled, shown and its picture touches the main camera's view (no camera:
    // nothing is on screen). A renderer without a picture counts by its object's position.
    static bool IsOnScreen(const Renderer* renderer);
    // One-shot on the effects channel at `volume` (0..1); a null clip plays nothing.
    static void PlaySound(const std::shared_ptr<AudioClip>& clip, float volume);
};

}  // namespace gf
