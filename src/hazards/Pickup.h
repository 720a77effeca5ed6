#pragma once
// BPickup: the behaviour on a coin's or key's visual (the template's root). It spins and bobs
// the item while it waits, collects it when the character touches it during play, plays the
// collect spin and flies the item to the coin counter of the HUD, then hands the visual back.
//
// Lifecycle:
//   Awake   finds the HUD coin counter (the object tagged "CoinHUD").
//   Start   idle spin of childObjToRotate (tween "pickupIdleRotate"); one frame later the bob of
//           the pickup's own object (tween "pickupIdleBob", 30 units up and back, 1.5 s each way).
//   Touch   (a collider tagged "Player", game state Gameplay; once only): the collider goes off,
//           the sound and the sparkle play, a magnet on the item is turned off, the block leaves
//           the grid (its visual stays), and the collect routine runs: onPickupAnimStarted, the
//           fast spin and rise (rotateTimeFast), the shrink and the fly (0.51 s),
//           onPickupAnimComplete, then the visual goes back to its pool or is destroyed.
// The derived kinds count the item in onPickupAnimComplete, so a coin is added to the total only
// when it reaches the counter.
//
// Class-wide: Pool (collect sparkles, made once by LoadResources for the whole program) and
// coinHud (refreshed by every pickup that is created).
#include <memory>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/Tween.h"
#include "presentation/ObjectPool.h"
#include "world/PickupBlock.h"

namespace gf {

class AudioClip;
class Block;
class Transform;

class BPickup : public Component, public IPickupBob {
public:
    static constexpr const char* PfxPath = "Prefabs/Effects/CoinKeyPfx";
    static constexpr const char* CoinHudTag = "CoinHUD";
    // Volume of pickupSound (0..1).
    static constexpr float PickupVolume = 0.7f;
    // World units the item rises during the collect spin.
    static constexpr float CollectRise = 192.0f;
    // World units and seconds (one way) of the idle bob.
    static constexpr float BobHeight = 30.0f;
    static constexpr float BobTime = 1.5f;
    // Seconds the item takes to reach the counter; the curve is (2t)^2, so it arrives at t = 0.5.
    static constexpr float FlyTime = 0.5f;
    // Seconds between the start of the fly and the end of the collect.
    static constexpr float FlyWait = 0.51f;
    // Uniform scale the item shrinks to while it flies.
    static constexpr float FlyScale = 0.8f;

    // ---- settings (set on the templates) ----
    std::shared_ptr<AudioClip> pickupSound;
    // The child that spins and flies (the picture). Without one the pickup's own object is used.
    Ref<GameObject> childObjToRotate;
    float rotateTime = 4.0f;       // seconds of one idle turn
    float rotateTimeFast = 0.5f;   // seconds of the collect spin

    static inline std::unique_ptr<ObjectPool> Pool;
    static inline Ref<GameObject> coinHud;

    // Creates Pool once (the sparkle template, no initializer); later calls do nothing.
    static void LoadResources();

    // Makes the (hidden) visuals of every coin and key of the live world ahead of play, perFrame
    // per frame, under `parent`, so that the visibility sweep only shows them: coins and keys
    // have no pool, and making one while playing would allocate. A visual is made inactive, so
    // its pickup behaviour starts (idle spin, bob) when the sweep first shows it, as before.
    // Blocks that got a visual meanwhile, or left the grid, are skipped.
    static Routine MakeVisualsAhead(Ref<Transform> parent, int perFrame);

    // Installs the pickups' part of a run: the loading step's pool preloads (crate coins 5 at 5
    // per frame, sparkles 15 at once), the mover's and the revive's invulnerability. Called by
    // the gameplay scene when it is built (the owners clear them on Engine::Reset).
    static void InstallRunHooks();

    // Places `item` every frame at S + (E - S) * (2t)^2 in x and y (z kept), S its position when
    // the routine starts and E the world point under the counter's screen position at that frame
    // (the counter is on a screen-space canvas, so it follows the camera), until t > FlyTime.
    // Without a counter or a camera the item stays where it is. Run it on a component that
    // outlives the item's flight.
    static Routine FlyToCounter(Ref<Transform> item);
    // The world point under the counter now (z of `fallback`), or `fallback` when there is none.
    static Vector3 CounterWorldPoint(Vector3 fallback);

    // The bob: stopped while the block moves or the magnet pulls, started again from the
    // current height. Start cancels a running bob first, so it never doubles up.
    void StopBobAnimation() override;
    void StartBobAnimation() override;

    // True once the character has touched it (it can be collected only once).
    bool isCollected() const { return collected; }

    BPickup() = default;
    BPickup(const BPickup& other);

    void Awake() override;
    void Start() override;
    void OnTriggerEnter2D(Collider2D& other) override;

    static void Reset();

protected:
    virtual void onPickupAnimComplete() {}
    virtual void onPickupAnimStarted() {}
    Transform* spinTarget() const;

private:
    Routine StartBobNextFrame();
    Routine CollectAnimation(std::shared_ptr<Block> block);
    void Collect();
    void PlayPickupSound();
    void SpawnSparkle();

    bool collected = false;
    // Set by Start: a visual made ahead of play does not bob before it is first shown.
    bool started = false;
    TweenId idleRotate;
    TweenId idleBob;
};

}  // namespace gf
