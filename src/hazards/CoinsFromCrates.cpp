/*
 * Bursts a crate into one to four coins that pop out, fly to the counter and are paid out one by
 * one. SpawnAt takes a holder object from one pool, and Launch fills it with coins from another,
 * giving each its own CoinAnimation routine. EndAfterLifetime then returns the leftovers and the
 * holder itself. Both pools and the sound are shared by the whole class, and LoadResources must
 * have run before either pool is used, so the entry points call it themselves.
 */
#include "hazards/CoinsFromCrates.h"

#include "hazards/Pickup.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Tween.h"
#include "platform/media/AudioClip.h"
#include "presentation/AudioManager.h"
#include "presentation/ObjectPool.h"
#include "world/Player.h"

namespace gf {

namespace {
const bool kResetRegistered = [] {
    Engine::AddResetHook([] { BCoinsFromCrates::Reset(); });
    return true;
}();
}  // namespace

void BCoinsFromCrates::LoadResources() {
    if (!Holders) {
        Holders = std::make_unique<ObjectPool>([] {
            GameObject* holder = GameObject::Create(ObjectName);
            holder->transform()->ReserveChildren(highCoinPotential);
            holder->AddComponent<BCoinsFromCrates>();
            return holder;
        });
    }
    if (Pool) return;
    Pool = std::make_unique<ObjectPool>([] { return Instantiate(Resources::LoadPrefab(CoinPath)); },
                                        [](GameObject& instance, GameObject&) {
                                            // CoinAnimation takes the coin's current scale as its
                                            // pop-out target and leaves the coin shrunk, so a
                                            // reused coin needs the template's scale back first.
                                            if (GameObject* coin = Resources::LoadPrefab(CoinPath))
                                                instance.transform()->SetLocalScale(coin->transform()->localScale());
                                        });
}

Routine BCoinsFromCrates::Preload() {
    LoadResources();
    if (!coinClip) coinClip = Resources::Load<AudioClip>(coinSound);
    co_await Pool->Fill(PreloadCount, PreloadCount);
    // With the present constants this asks for 16 - 5 = 11 more coins, in portions of 5.
    co_await Pool->TopUp(MaxCoinsOut - PreloadCount, PreloadCount);
    co_await Holders->Fill(MaxHoldersOut, MaxHoldersOut);
}

BCoinsFromCrates* BCoinsFromCrates::SpawnAt(Vector3 position) {
    LoadResources();
    GameObject* holder = Holders->Acquire();
    if (!holder) return nullptr;
    holder->transform()->SetPosition(position);
    BCoinsFromCrates* crate = holder->GetComponent<BCoinsFromCrates>();
    // Launched directly because a reused holder still has launched set, so Start would not burst
    // it again.
    if (crate) crate->Launch();
    return crate;
}

void BCoinsFromCrates::Start() {
    // Start can come after SpawnAt has already launched this holder; without the flag the crate
    // would pay out twice.
    if (!launched) Launch();
}

void BCoinsFromCrates::Launch() {
    launched = true;
    // Holders are reused, so the stagger and the landed count left by the previous burst must be
    // set back here.
    staggerDelay = 0.3f;
    landed = 0;
    if (!BPickup::coinHud) BPickup::coinHud = GameObject::FindWithTag(BPickup::CoinHudTag);
    if (!coinClip) coinClip = Resources::Load<AudioClip>(coinSound);
    LoadResources();

    drawn = Random::Range(lowCoinPotential, highCoinPotential);
    GameObject* templateCoin = Resources::LoadPrefab(CoinPath);
    const Vector3 here = transform()->position();
    for (int i = 0; i < drawn; ++i) {
        // The template is the initializer's mimic, so every coin gets the template's scale.
        GameObject* coin = Pool->Acquire(templateCoin);
        if (!coin) continue;
        coin->transform()->SetPosition(here);
        coin->transform()->SetParent(transform(), true);
        // Four coins get delays of 0.30, 0.33, 0.36 and 0.39 s.
        StartRoutine(CoinAnimation(Ref<GameObject>(coin), staggerDelay));
        staggerDelay += staggerDelayIncrement;
    }
    StartRoutine(EndAfterLifetime());
}

Routine BCoinsFromCrates::EndAfterLifetime() {
    co_await Seconds(Lifetime);
    // A coin still under the holder (its animation cut short) goes back with its own pool.
    Transform* t = transform();
    while (t->childCount() > 0) {
        GameObject* coin = t->GetChild(t->childCount() - 1)->gameObject();
        Tween::Cancel(coin);
        // Reset may have dropped the pools while this holder was still out.
        if (Pool) {
            Pool->Release(coin);
        } else {
            // The loop ends only when the child count falls, so the coin is detached first rather
            // than relying on when Destroy takes effect.
            coin->transform()->SetParent(nullptr, true);
            Destroy(coin);
        }
    }
    if (Holders) Holders->Release(gameObject());
    else Destroy(gameObject());
}

Routine BCoinsFromCrates::CoinAnimation(Ref<GameObject> coin, float delay) {
    Transform* t = coin->transform();
    const Vector3 scale = t->localScale();
    // The integer range excludes its upper end, so each offset is a whole number from -175 to 174.
    const Vector3 offset(static_cast<float>(Random::Range(-PopOffset, PopOffset)),
                         static_cast<float>(Random::Range(-PopOffset, PopOffset)), 0.0f);
    t->SetLocalScale(Vector3(0.0f, 0.0f, 0.0f));
    Tween::Scale(t, scale, PopTime).SetEase(Ease::OutBack);
    Tween::Move(t, t->position() + offset, PopTime).SetEase(Ease::OutBack);
    // The shortest delay equals PopTime, so the flight's scale tween does not start while the
    // pop-out is still due to run.
    co_await Seconds(delay);

    // The coin may have been destroyed during the wait; it is then neither flown nor counted.
    if (!coin) co_return;
    t = coin->transform();
    Tween::Scale(t, Vector3(BPickup::FlyScale, BPickup::FlyScale, BPickup::FlyScale), 0.5f).SetEase(Ease::InQuad);
    StartRoutine(BPickup::FlyToCounter(Ref<Transform>(t)));
    co_await Seconds(BPickup::FlyWait);

    // Counted before the object is looked at, so a coin destroyed during its flight still pays
    // out.
    ++landed;
    Player::SetCoinCount(Player::CoinCount() + 1);
    if (GameObject* landedCoin = coin.get()) {
        // Still flying a frame's worth of tweens: they must not move a parked coin.
        Tween::Cancel(landedCoin);
        Pool->Release(landedCoin);
    }
    if (coinClip) {
        if (BAudioManager* audio = BAudioManager::Instance())
            audio->CreateAndPlayAudio(coinClip, false, CoinVolume, AudioType::Sfx);
    }
}

void BCoinsFromCrates::Reset() {
    Pool.reset();
    Holders.reset();
    coinClip.reset();
}

}  // namespace gf
