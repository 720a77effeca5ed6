/*
 * Makes the character blink and spares it from hits for a limited time, and decides what a hit
 * does. TryShieldAndInvulnerability breaks a shield and attaches the behaviour; Update then drives
 * the blink until the time is up. The colour remembered in Awake is put back exactly once, by
 * Update or by OnDestroy.
 */
#include "hazards/Invulnerable.h"

#include <cmath>

#include "platform/GameObject.h"
#include "platform/SpriteRenderer.h"
#include "platform/Time.h"
#include "world/Player.h"
#include "world/PlayerBlock.h"

namespace gf {

namespace {
// t folded into [0, length]: up from 0 to length, back down to 0, and so on.
float PingPong(float t, float length) {
    if (length <= 0.0f) return 0.0f;
    const float period = 2.0f * length;
    float phase = std::fmod(t, period);
    // fmod keeps the sign of t, so negative phases are shifted up. With length 1, t = 1.25 gives 2
    // - 1.25 = 0.75, and t = -0.25 becomes 1.75 and gives 0.25.
    if (phase < 0.0f) phase += period;
    return phase <= length ? phase : period - phase;
}
}  // namespace

BInvulnerable* BInvulnerable::Attach(GameObject* character) {
    if (!character) return nullptr;
    // A behaviour already due for destruction would not last, so a new one is added instead. It
    // remembers the true colour because Update restores that before calling Destroy.
    if (BInvulnerable* existing = character->GetComponent<BInvulnerable>(); existing && !existing->isDestroyPending()) {
        existing->timer = 0.0f;
        return existing;
    }
    return character->AddComponent<BInvulnerable>();
}

bool BInvulnerable::IsOn(const GameObject* character) {
    return character && character->GetComponent<BInvulnerable>() != nullptr;
}

HitOutcome BInvulnerable::TryShieldAndInvulnerability(bool markShieldLost) {
    PlayerBlock* player = Player::PlayerBlock.get();
    GameObject* character = player ? player->TransformHandle.get() : nullptr;
    // The shield is tried before invulnerability, so a shield that breaks while the character is
    // already blinking restarts the time.
    if (player && player->BreakShield()) {
        if (markShieldLost) Player::LostShieldThisRound = true;
        Attach(character);
        return HitOutcome::ShieldBroke;
    }
    return IsOn(character) ? HitOutcome::Ignored : HitOutcome::Counts;
}

void BInvulnerable::Awake() {
    SpriteRenderer* renderer = GetComponent<SpriteRenderer>();
    if (!renderer) renderer = GetComponentInChildren<SpriteRenderer>(true);
    sprite = renderer;
    if (renderer) oldColor = renderer->color;
}

void BInvulnerable::Update() {
    if (restored) return;
    if (timer < invulnerableTime) {
        // With a remembered alpha of 1, one full blink takes 2 / 10 = 0.2 s.
        if (SpriteRenderer* renderer = sprite.get())
            renderer->color = Color(oldColor.r, oldColor.g, oldColor.b, PingPong(Time::time() * blinkSpeed, oldColor.a));
        timer += Time::deltaTime();
        return;
    }
    RestoreColor();
    Destroy(this);
}

void BInvulnerable::OnDestroy() {
    // Removed early (the run ends while it blinks): the character keeps its true colour.
    RestoreColor();
}

void BInvulnerable::RestoreColor() {
    if (restored) return;
    restored = true;
    if (SpriteRenderer* renderer = sprite.get()) renderer->color = oldColor;
}

}  // namespace gf
