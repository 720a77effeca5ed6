#pragma once
// BCoinsFromCrates: the coins a broken crate bursts into, on a short-lived object named
// "CoinsFromCrates instance" made where the crate stood (SpawnAt).
//
// When it first becomes active it draws 1 to 4 coins (Random::Range(lowCoinPotential,
// highCoinPotential)), takes each from Pool as a child at its own position and animates it:
// pop out over 0.3 s (scale from zero to the template's scale, and a move by a random offset of
// up to 175 units each way, both easeOutBack), wait its stagger (0.3 s, + 0.03 s for each coin
// before it), shrink to 0.8 over 0.5 s and fly to the counter, and 0.51 s later it is counted
// (one coin to the player's total), goes back to Pool and plays the coin sound. 3 s after it
// started, long after its last coin has landed, the object is done: it goes back to Holders
// (inactive, parked), from which the next crate's object comes.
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
    // Crates bursting at once at most (a break takes a few tenths of a second, a holder lives
    // Lifetime), and the coins they can have in flight (each is out for about 1.2 s).
    static constexpr int MaxHoldersOut = 12;
    static constexpr int MaxCoinsOut = 4 * (highCoinPotential - 1);

    static inline std::unique_ptr<ObjectPool> Pool;
    // The "CoinsFromCrates instance" objects (made by LoadResources with Pool).
    static inline std::unique_ptr<ObjectPool> Holders;
    static inline std::shared_ptr<AudioClip> coinClip;

    // Seconds the next coin waits after its pop-out starts; grows by staggerDelayIncrement.
    float staggerDelay = 0.3f;
    // Coins this crate drew, and how many of them have been counted so far.
    int coinsDrawn() const { return drawn; }
    int coinsLanded() const { return landed; }

    // Creates Pool once (coins made from CoinPath; the initializer gives a coin the template's
    // local scale); later calls do nothing.
    static void LoadResources();
    // The loading step's preload: Pool filled with PreloadCount coins at once, then topped up to
    // MaxCoinsOut (PreloadCount per frame), and MaxHoldersOut holders.
    static Routine Preload();
    // Takes a "CoinsFromCrates instance" object from Holders, places it at `position` and starts
    // the burst at once.
    static BCoinsFromCrates* SpawnAt(Vector3 position);

    BCoinsFromCrates() = default;
    BCoinsFromCrates(const BCoinsFromCrates&) = default;

    // The burst above (a holder made by hand runs it when it first becomes active).
    void Start() override;
    void Launch();

    static void Reset();

private:
    Routine CoinAnimation(Ref<GameObject> coin, float delay);
    Routine EndAfterLifetime();

    bool launched = false;
    int drawn = 0;
    int landed = 0;
};

}  // namespace gf
