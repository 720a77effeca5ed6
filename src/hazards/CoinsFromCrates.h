#pragma once
// BCoinsFromCrates: the coins a broken crate bursts into, on a short-lived object named
// "CoinsFromCrates instance" made where the crate stood (SpawnAt).
//
// When it first becomes active it draws 1 to 4 coins (Random::Range(lowCoinPotential,
// highCoinPotential)), takes each from Pool as a child at its own position and animates it:
// pop out over 0.3 s (scale from zero to the template's scale, and a move by a random offset of
// up to 175 units each way, both easeOutBack), wait its stagger (0.3 s, + 0.03 s for each coin
// before it), shrink to 0.8 over 0.5 s and fly to the counter, and 0.51 s later it is counted
// (one coin to the player's total), goes back to Pool and plays the coin sound. The object
// destroys itself 3 s after it started, long after its last coin has landed.
//
// Class-wide: Pool (made once by LoadResources, for the whole program), the coin sound (loaded
// by the first crate), coinHud shared with the pickups.
#include <memory>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "presentation/ObjectPool.h"

namespace gf {

class AudioClip;

class BCoinsFromCrates : public Component {
public:
    static constexpr const char* CoinPath = "Prefabs/Pickups/Coin_Static";
    static constexpr const char* coinSound = "Audio/sfx_coinpickup";
    static constexpr const char* ObjectName = "CoinsFromCrates instance";
    static constexpr int lowCoinPotential = 1;
    static constexpr int highCoinPotential = 5;  // exclusive: at most 4 coins
    static constexpr float staggerDelayIncrement = 0.03f;
    static constexpr float CoinVolume = 0.5f;
    // Largest horizontal and vertical pop-out offset, world units (exclusive).
    static constexpr int PopOffset = 175;
    static constexpr float PopTime = 0.3f;
    // Game seconds the object lives.
    static constexpr float Lifetime = 3.0f;
    // Coins the loading step puts in Pool (and per frame).
    static constexpr int PreloadCount = 5;

    static inline std::unique_ptr<ObjectPool> Pool;
    static inline std::shared_ptr<AudioClip> coinClip;

    // Seconds the next coin waits after its pop-out starts; grows by staggerDelayIncrement.
    float staggerDelay = 0.3f;
    // Coins this crate drew, and how many of them have been counted so far.
    int coinsDrawn() const { return drawn; }
    int coinsLanded() const { return landed; }

    // Creates Pool once (coins made from CoinPath; the initializer gives a coin the template's
    // local scale); later calls do nothing.
    static void LoadResources();
    // Makes the "CoinsFromCrates instance" object at `position` and attaches the behaviour.
    static BCoinsFromCrates* SpawnAt(Vector3 position);

    BCoinsFromCrates() = default;
    BCoinsFromCrates(const BCoinsFromCrates&) = default;

    void Start() override;

    static void Reset();

private:
    Routine CoinAnimation(Ref<GameObject> coin, float delay);

    int drawn = 0;
    int landed = 0;
};

}  // namespace gf
