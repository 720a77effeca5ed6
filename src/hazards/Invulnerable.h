#pragma once
// BInvulnerable: attached to the character's object after the shield absorbs a hit (and after a
// revive); for invulnerableTime seconds of game time the character blinks and hazards and flying
// blocks ignore it, then its colour is restored and the behaviour removes itself.
//
// The blink: alpha = PingPong(Time::time() * blinkSpeed, remembered alpha), a triangle wave
// between 0 and the colour's alpha at attachment, with red, green and blue kept.
//
// Also the shared first step of every hit on the character (TryShieldAndInvulnerability): the
// shield is tried, then invulnerability; only a hit that gets through both counts.
#include <cstdint>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace gf {

class SpriteRenderer;

enum class HitOutcome : uint8_t {
    ShieldBroke,   // the shield took it; the character is now invulnerable
    Ignored,       // the character is invulnerable
    Counts,        // nothing protected the character: raise the hit event
};

class BInvulnerable : public Component {
public:
    static constexpr float blinkSpeed = 10.0f;
    static constexpr float invulnerableTime = 3.0f;  // game seconds

    // Game seconds since attachment (advanced in Update).
    float timer = 0.0f;
    // The character's sprite and its colour at attachment.
    Ref<SpriteRenderer> sprite;
    Color oldColor;

    // Attaches the behaviour to `character` (nothing for null). Already invulnerable: the time
    // starts over on the existing behaviour, so the colour it restores stays the true one.
    static BInvulnerable* Attach(GameObject* character);
    // The object carries the behaviour.
    static bool IsOn(const GameObject* character);

    // A hit reaches the character: a shield breaks (markShieldLost: Player::LostShieldThisRound
    // is set; hazards do, flying blocks do not) and makes it invulnerable; otherwise an
    // invulnerable character is spared; otherwise the hit counts.
    static HitOutcome TryShieldAndInvulnerability(bool markShieldLost);

    BInvulnerable() = default;
    BInvulnerable(const BInvulnerable&) = default;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void RestoreColor();
    bool restored = false;
};

}  // namespace gf
