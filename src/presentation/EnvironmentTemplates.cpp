/*
 * Builds blocks, hazards, pickups, effects and trails in code, each from a path such as
 * Prefabs/Hazards/Ice/Spikes. Register ties path patterns to builder functions; Resources hands
 * the matching builder a PrefabArgs with the path and the values of its {env} and {n} parts.
 * Builders of patterns with {env} check those values first and return null for ones they do not
 * serve. Sprite and clip names are then derived from the path, so template paths and asset names
 * must stay parallel. Loaded clips are shared between objects, so a builder that changes a clip's
 * loop flag works on a copy.
 */
#include "presentation/EnvironmentTemplates.h"

#include <array>
#include <memory>
#include <string>

#include "hazards/CoinPickup.h"
#include "hazards/KeyPickup.h"
#include "hazards/Magnet.h"
#include "hazards/ProjectileHazard.h"
#include "hazards/ProjectileTrainGenerator.h"
#include "hazards/SpikesHazard.h"
#include "hazards/TurretHazard.h"
#include "platform/AnimationClip.h"
#include "platform/Animator.h"
#include "platform/Collider2D.h"
#include "platform/GameObject.h"
#include "platform/ParticleSystem.h"
#include "platform/Resources.h"
#include "platform/Sprite.h"
#include "platform/media/AudioClip.h"
#include "platform/SpriteRegistry.h"
#include "platform/SpriteRenderer.h"
#include "presentation/FadeOutOverAnim.h"
#include "presentation/ParticleAutoRelease.h"
#include "world/GameplayCameraSettings.h"

namespace gf {

namespace {

// The sounds the hazard and pickup templates hold (PrefetchSounds decodes them ahead).
constexpr const char* kHazardHitSound = "Audio/sfx_hazard_hit";
constexpr const char* kSpikesRattleSound = "Audio/sfx_spikes_rattle";
constexpr const char* kSpikesExtendSound = "Audio/sfx_spikes_extend";
constexpr const char* kSpikesRetractSound = "Audio/sfx_spikes_retract";
constexpr const char* kTurretTelegraphSound = "Audio/sfx_turret_telegraph";
constexpr const char* kTurretActiveSound = "Audio/sfx_turret_active";
constexpr const char* kTurretCooldownSound = "Audio/sfx_turret_cooldown";
constexpr const char* kProjectileHitSound = "Audio/sfx_projectile_hit";
// Has to be kept in step with the HitSound, pickupSound and similar assignments in the builders
// below: a sound left out here is still loaded by its builder, just not ahead of time.
constexpr const char* kTemplateSounds[] = {kHazardHitSound,       kSpikesRattleSound, kSpikesExtendSound,
                                           kSpikesRetractSound,   kTurretTelegraphSound, kTurretActiveSound,
                                           kTurretCooldownSound,  kProjectileHitSound, BCoinPickup::SoundPath,
                                           BKeyPickup::SoundPath};

// Draw order inside the "Terrain" layer: blocks, then what sits on or over them.
enum class TerrainOrder : int16_t { Block = 0, Overlay = 1, Hazard = 2, Pickup = 3 };

float HalfBlock() { return static_cast<float>(GameplayCameraSettings::BlockSize / 2); }

// The result names the built object: "Prefabs/Pickups/Coin_Static" gives "Coin_Static", and a path
// without a slash is kept whole.
std::string LastSegment(std::string_view path) {
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The sprite of a template path: "Prefabs/X" -> "Sprites/X".
std::string SpriteNameFor(std::string_view prefabPath) {
    constexpr std::string_view prefix = "Prefabs/";
    // substr clamps its length, so a path shorter than the prefix simply compares unequal.
    // "Prefabs/Pickups/Key" becomes "Sprites/Pickups/Key"; a path without the prefix is taken as a
    // sprite name already and returned unchanged.
    if (prefabPath.substr(0, prefix.size()) == prefix) return "Sprites/" + std::string(prefabPath.substr(prefix.size()));
    return std::string(prefabPath);
}

SpriteRenderer* AddSprite(GameObject& go, const std::string& spriteName, std::string_view layer, int16_t order) {
    auto* renderer = go.AddComponent<SpriteRenderer>(Resources::Load<Sprite>(spriteName));
    renderer->SetSortingLayerName(layer);
    renderer->SetSortingOrder(order);
    return renderer;
}

GameObject* SpriteChild(GameObject& parent, std::string name, const std::string& spriteName, std::string_view layer,
                        int16_t order, Vector3 localPosition) {
    GameObject* child = GameObject::Create(std::move(name), parent.transform());
    child->transform()->SetLocalPosition(localPosition);
    AddSprite(*child, spriteName, layer, order);
    return child;
}

// May be null when there is no such clip, which callers test before they copy it. The clip is
// shared by everyone who loads that name, so do not change it in place.
std::shared_ptr<AnimationClip> Clip(const std::string& name) { return Resources::Load<AnimationClip>(name); }

// A one-frame clip of a still sprite, for animators whose resting state is a picture.
std::shared_ptr<AnimationClip> StillClip(const std::string& spriteName) {
    // Each call makes a new clip, so none is shared; with no sprite there is no clip at all rather
    // than one with an empty frame.
    std::shared_ptr<Sprite> sprite = Resources::Load<Sprite>(spriteName);
    if (!sprite) return nullptr;
    auto clip = std::make_shared<AnimationClip>();
    clip->name = spriteName;
    clip->loop = true;
    clip->frames.push_back(std::move(sprite));
    return clip;
}

// A plain block-sized picture in the Terrain layer (blocks, crates, elevator pieces, doors).
GameObject* PlainPiece(const PrefabArgs& args, TerrainOrder order) {
    GameObject* root = GameObject::Create(LastSegment(args.path()));
    AddSprite(*root, SpriteNameFor(args.path()), "Terrain", static_cast<int16_t>(order));
    return root;
}

// secretToo is false for crystals and hazards, which have no version for the Secret environment. A
// name outside the known five fails whatever the flag says, and the builder then returns null.
bool HasEnv(const PrefabArgs& args, bool secretToo) {
    const std::string_view env = args.Get("env");
    if (!EnvironmentTemplates::IsEnvironmentName(env)) return false;
    return secretToo || env != "Secret";
}

GameObject* BuildBlockPiece(const PrefabArgs& args) {
    return HasEnv(args, true) ? PlainPiece(args, TerrainOrder::Block) : nullptr;
}

GameObject* BuildNumbered(const PrefabArgs& args, int highest) {
    // A missing n reads as 0 and so fails the lower bound. With highest 3, TopBlock_03 is built
    // and TopBlock_04 gives null.
    const int n = args.GetInt("n", 0);
    if (!HasEnv(args, true) || n < 1 || n > highest) return nullptr;
    return PlainPiece(args, TerrainOrder::Block);
}

GameObject* BuildCrystal(const PrefabArgs& args) {
    const int n = args.GetInt("n", 0);
    if (!HasEnv(args, false) || (n != 2 && n != 3)) return nullptr;
    // An overlay made a child of its block at the block's position.
    return PlainPiece(args, TerrainOrder::Overlay);
}

GameObject* BuildElevatorMid(const PrefabArgs& args) {
    if (!HasEnv(args, true)) return nullptr;
    GameObject* root = PlainPiece(args, TerrainOrder::Block);
    auto* animator = root->AddComponent<Animator>();
    animator->AddState(Clip(SpriteNameFor(args.path()) + "/MidFlow"), "MidFlow");
    return root;
}

GameObject* BuildElevatorTop(const PrefabArgs& args) {
    if (!HasEnv(args, true)) return nullptr;
    // The Hazard order puts the platform in front of the slime, which is drawn at Overlay.
    GameObject* root = PlainPiece(args, TerrainOrder::Hazard);
    // The slime column starts right under the platform: one segment, flowing.
    const std::string mid = "Sprites/Environments/" + std::string(args.Get("env")) + "/Elevator_MovingMid";
    std::shared_ptr<Sprite> midSprite = Resources::Load<Sprite>(mid);
    // Half the segment's height goes into the offset because that offset runs to the segment's
    // centre: a segment 200 units tall gives 100, so its top edge meets the platform's bottom
    // face. Without the sprite, 68 is used.
    const float midHalf = midSprite ? midSprite->worldHeight() / 2.0f : 68.0f;
    GameObject* flow = SpriteChild(*root, "MidFlow", mid, "Terrain", static_cast<int16_t>(TerrainOrder::Overlay),
                                   Vector3(0.0f, -HalfBlock() - midHalf, 0.0f));
    flow->AddComponent<Animator>()->AddState(Clip(mid + "/MidFlow"), "MidFlow");
    return root;
}

GameObject* BuildSpikes(const PrefabArgs& args) {
    if (!HasEnv(args, false)) return nullptr;
    GameObject* root = PlainPiece(args, TerrainOrder::Block);
    // The strip stands on the block's top face (its pivot is at its foot) and rests retracted.
    const std::string base = SpriteNameFor(args.path());
    // The returned root is only the block; the animator, hit area and hazard all sit on this
    // child, whose origin is on the block's top face, so their offsets count from there.
    GameObject* strip = GameObject::Create("Spikes", root->transform());
    strip->transform()->SetLocalPosition(Vector3(0.0f, HalfBlock(), 0.0f));
    AddSprite(*strip, base + "/DownHold_0", "Terrain", static_cast<int16_t>(TerrainOrder::Hazard));
    auto* animator = strip->AddComponent<Animator>();
    // Each word is both the last part of the clip's path and the state's name: DownHold loads base
    // + "/DownHold" and is played as "DownHold".
    for (const char* clip : {"DownHold", "Rattle", "Extend", "UpHold", "Retract"}) animator->AddState(Clip(base + "/" + clip), clip);
    // The spikes' hit area: the lower half block above the top face, a little narrower than a cell
    // so a character beside the block is never touched.
    const float block = static_cast<float>(GameplayCameraSettings::BlockSize);
    // The offset moves the box's centre up by half its height, so it starts exactly at the top
    // face. With a block of 100 the box is 80 wide and 50 tall, spans 0 to 50 above the face and
    // leaves 10 free on each side.
    auto* hitArea = strip->AddComponent<BoxCollider2D>(Vector2(0.8f * block, 0.5f * block));
    hitArea->isTrigger = true;
    hitArea->offset = Vector2(0.0f, 0.25f * block);
    auto* spikes = strip->AddComponent<BSpikesHazard>();
    spikes->HitSound = Resources::Load<AudioClip>(kHazardHitSound);
    spikes->RattleSound = Resources::Load<AudioClip>(kSpikesRattleSound);
    spikes->ExtendSound = Resources::Load<AudioClip>(kSpikesExtendSound);
    spikes->RetractSound = Resources::Load<AudioClip>(kSpikesRetractSound);
    return root;
}

GameObject* BuildTurret(const PrefabArgs& args) {
    if (!HasEnv(args, false)) return nullptr;
    GameObject* root = PlainPiece(args, TerrainOrder::Block);
    const std::string base = SpriteNameFor(args.path());
    // Cloud and beam grow out of the dome; both are scaled to nothing in y until the hazard
    // charges and fires.
    const Vector3 dome(0.0f, HalfBlock(), 0.0f);
    GameObject* cloud = SpriteChild(*root, "Cloud", base + "_Cloud", "Effects", 0, dome);
    cloud->transform()->SetLocalScale(Vector3(1.0f, 0.0f, 1.0f));
    GameObject* beam = SpriteChild(*root, "Beam", base + "_Beam", "Effects", 1, dome);
    beam->transform()->SetLocalScale(Vector3(1.0f, 0.0f, 1.0f));
    // The beam's hit area on the root (the beam picture is 800 units tall from the dome).
    const float block = static_cast<float>(GameplayCameraSettings::BlockSize);
    constexpr float beamLength = 800.0f;
    // On the root and not on the beam, whose y scale of 0 would flatten a collider placed there.
    auto* hitArea = root->AddComponent<BoxCollider2D>(Vector2(0.4f * block, beamLength));
    hitArea->isTrigger = true;
    // A box is placed by its centre, hence half the length on top of the half block. With a block
    // of 100 the centre is at 50 + 400 = 450 and the box spans 50 to 850, from the dome to the
    // beam's tip.
    hitArea->offset = Vector2(0.0f, HalfBlock() + beamLength / 2.0f);
    auto* turret = root->AddComponent<BTurretHazard>();
    turret->Beam = beam;
    turret->Cloud = cloud;
    turret->HitSound = Resources::Load<AudioClip>(kHazardHitSound);
    turret->TelegraphSound = Resources::Load<AudioClip>(kTurretTelegraphSound);
    turret->ActiveSound = Resources::Load<AudioClip>(kTurretActiveSound);
    turret->CooldownSound = Resources::Load<AudioClip>(kTurretCooldownSound);
    return root;
}

GameObject* BuildTrain(const PrefabArgs& args) {
    if (!HasEnv(args, false)) return nullptr;
    GameObject* root = PlainPiece(args, TerrainOrder::Hazard);
    root->AddComponent<BProjectileTrainGenerator>();
    return root;
}

GameObject* BuildProjectile(const PrefabArgs& args) {
    if (!HasEnv(args, false)) return nullptr;
    GameObject* root = GameObject::Create(LastSegment(args.path()));
    const std::string base = SpriteNameFor(args.path());
    AddSprite(*root, base, "Effects", 0);
    root->AddComponent<Animator>()->AddState(Clip(base + "/Wobble"), "Wobble");
    // The halving turns a diameter of 0.4 blocks into a radius: 20 units for a block of 100.
    auto* hit = root->AddComponent<CircleCollider2D>(0.4f * static_cast<float>(GameplayCameraSettings::BlockSize) / 2.0f);
    hit->isTrigger = true;
    root->AddComponent<BProjectileHazard>()->HitSound = Resources::Load<AudioClip>(kProjectileHitSound);
    return root;
}

// Block and crate break: the "Poof" animation fades out and returns the effect to its pool.
GameObject* BuildFadingPfx(const PrefabArgs& args) {
    if (!HasEnv(args, true)) return nullptr;
    GameObject* root = GameObject::Create(LastSegment(args.path()));
    const std::string base = SpriteNameFor(args.path());
    AddSprite(*root, base + "/Break_0", "Effects", 0);
    std::shared_ptr<AnimationClip> source = Clip(base + "/Break");
    if (source) {
        // A state of our own: the fade sets its rate, which must not touch the shared clip.
        auto poof = std::make_shared<AnimationClip>(*source);
        poof->loop = false;
        // Without the clip there is no Animator and the object keeps showing its first break
        // frame; the fade component is added in both cases.
        root->AddComponent<Animator>()->AddState(std::move(poof), "Poof");
    }
    root->AddComponent<BFadeOutOverAnim>();
    return root;
}

// Crystal hit: a burst of shards from the crystal-hit frames that returns itself once the
// particles are gone.
GameObject* BuildCrystalPfx(const PrefabArgs& args) {
    if (!HasEnv(args, true)) return nullptr;
    GameObject* root = GameObject::Create(LastSegment(args.path()));
    const std::string base = SpriteNameFor(args.path());
    auto* ps = root->AddComponent<ParticleSystem>();
    ps->SetSortingLayerName("Effects");
    ps->sprite = Resources::Load<Sprite>(base + "/Break_2");
    ps->looping = false;
    ps->duration = 0.5f;
    // With no steady rate, the one burst at time 0 makes all eight shards at once, and as the
    // system does not loop, the last is gone after at most 0.6 seconds, when BParticleAutoRelease
    // can return the object.
    ps->rateOverTime = 0.0f;
    ps->bursts = {ParticleBurst{0.0f, 8}};
    ps->startLifetime = MinMaxFloat(0.35f, 0.6f);
    ps->startSpeed = MinMaxFloat(250.0f, 520.0f);
    ps->startSize = MinMaxFloat(40.0f, 80.0f);
    ps->startRotation = MinMaxFloat(0.0f, 360.0f);
    // Strong enough to turn each shard within its life: one thrown straight up at 520 peaks after
    // 520 / 1800, about 0.29 seconds, and the shortest life is 0.35.
    ps->gravity = Vector2(0.0f, -1800.0f);
    ps->colorOverLifeEnd = Color(1.0f, 1.0f, 1.0f, 0.0f);
    ps->sizeOverLifeEnd = 0.5f;
    ps->maxParticles = 16;
    root->AddComponent<BParticleAutoRelease>();
    return root;
}

GameObject* BuildDoor(const PrefabArgs& args) { return PlainPiece(args, TerrainOrder::Overlay); }

GameObject* BuildPortal(const PrefabArgs& args) {
    GameObject* root = PlainPiece(args, TerrainOrder::Overlay);
    const std::string base = SpriteNameFor(args.path());
    root->AddComponent<Animator>()->AddState(Clip(base + "/Swirl"), "Swirl");
    // The button is the portal's first child; the crane's arrival presses it ("Depress").
    std::shared_ptr<Sprite> portal = Resources::Load<Sprite>(base);
    // The button's origin goes to the picture's lower edge, read from the sprite so that a portal
    // of another height still fits; without the sprite, the bottom face of a block is used.
    const float foot = portal ? portal->localMinY() : -HalfBlock();
    GameObject* button = SpriteChild(*root, "Button", base + "_Button", "Terrain",
                                     static_cast<int16_t>(TerrainOrder::Hazard), Vector3(0.0f, foot, 0.0f));
    auto* animator = button->AddComponent<Animator>();
    animator->AddState(StillClip(base + "_Button"), "Idle");
    if (std::shared_ptr<AnimationClip> depress = Clip(base + "_Button/Depress")) {
        auto once = std::make_shared<AnimationClip>(*depress);
        // Played once, and no transition leads back to Idle, so the button does not spring up
        // again. The state and its trigger exist only when the clip does.
        once->loop = false;
        animator->AddState(std::move(once), "Depress");
        animator->AddTransition("", "Depress", "Depress");
    }
    return root;
}

GameObject* BuildCoin(const PrefabArgs& args) {
    GameObject* root = GameObject::Create("Coin");
    auto* hit = root->AddComponent<CircleCollider2D>(0.3f * static_cast<float>(GameplayCameraSettings::BlockSize));
    hit->isTrigger = true;
    // The picture is a child so the pickup's bob can move it without moving the trigger.
    const std::string base = SpriteNameFor(args.path());
    GameObject* spin = SpriteChild(*root, "Coin", base, "Terrain", static_cast<int16_t>(TerrainOrder::Pickup), Vector3());
    auto* animator = spin->AddComponent<Animator>();
    animator->AddState(StillClip(base), "Idle");
    // Each pair gives a state, named after its clip, and the trigger that starts it. A missing
    // clip is skipped together with its trigger, leaving the coin on its still picture.
    for (const auto& [clip, trigger] : {std::pair{"Sheen", "SheenTrigger"}, std::pair{"SheenBack", "SheenBackTrigger"}}) {
        std::shared_ptr<AnimationClip> source = Clip(base + "/" + clip);
        if (!source) continue;
        auto once = std::make_shared<AnimationClip>(*source);
        // The gleam has to end for the exit transition to bring the coin back to Idle.
        once->loop = false;
        animator->AddState(std::move(once), clip);
        animator->AddTransition("", clip, trigger);
        animator->AddExitTransition(clip, "Idle");
    }
    auto* pickup = root->AddComponent<BCoinPickup>();
    pickup->childObjToRotate = spin;
    pickup->pickupSound = Resources::Load<AudioClip>(BCoinPickup::SoundPath);
    // The Magnet boost's reach: two blocks around the coin.
    GameObject* magnet = GameObject::Create("Magnet", root->transform());
    // A second trigger on an object of its own, so contacts with the wide reach are told apart
    // from contacts with the coin itself: for a block of 100, radius 200 against 30. Parent tells
    // BMagnet which coin it belongs to.
    auto* reach = magnet->AddComponent<CircleCollider2D>(2.0f * static_cast<float>(GameplayCameraSettings::BlockSize));
    reach->isTrigger = true;
    magnet->AddComponent<BMagnet>()->Parent = root;
    return root;
}

GameObject* BuildKey(const PrefabArgs& args) {
    GameObject* root = GameObject::Create("Key");
    auto* hit = root->AddComponent<CircleCollider2D>(0.3f * static_cast<float>(GameplayCameraSettings::BlockSize));
    hit->isTrigger = true;
    const std::string base = SpriteNameFor(args.path());
    // The rays take the Hazard order and the key the Pickup order, so the key shows in front. Both
    // are children, so either can be moved or turned without touching the root's trigger.
    GameObject* rays =
        SpriteChild(*root, "Rayburst", base + "_Rayburst", "Terrain", static_cast<int16_t>(TerrainOrder::Hazard), Vector3());
    GameObject* key = SpriteChild(*root, "Key", base, "Terrain", static_cast<int16_t>(TerrainOrder::Pickup), Vector3());
    auto* pickup = root->AddComponent<BKeyPickup>();
    pickup->childObjToRotate = key;
    pickup->Rayburst = rays;
    pickup->pickupSound = Resources::Load<AudioClip>(BKeyPickup::SoundPath);
    return root;
}

GameObject* BuildStaticCoin(const PrefabArgs& args) {
    GameObject* root = GameObject::Create(LastSegment(args.path()));
    // Only a picture: no trigger and no pickup component, so touching it collects nothing. Order 2
    // puts it over the other "Effects" sprites built here, which use 0 and 1.
    AddSprite(*root, SpriteNameFor(args.path()), "Effects", 2);
    return root;
}

GameObject* BuildCollectSparkle(const PrefabArgs& args) {
    GameObject* root = GameObject::Create(LastSegment(args.path()));
    const std::string base = SpriteNameFor(args.path());
    auto* sparks = root->AddComponent<ParticleSystem>();
    sparks->SetSortingLayerName("Effects");
    sparks->sprite = Resources::Load<Sprite>(base);
    sparks->looping = false;
    sparks->duration = 0.4f;
    sparks->rateOverTime = 0.0f;
    sparks->bursts = {ParticleBurst{0.0f, 10}};
    sparks->startLifetime = MinMaxFloat(0.3f, 0.5f);
    sparks->startSpeed = MinMaxFloat(200.0f, 420.0f);
    sparks->startSize = MinMaxFloat(24.0f, 48.0f);
    sparks->colorOverLifeEnd = Color(1.0f, 1.0f, 1.0f, 0.0f);
    sparks->maxParticles = 16;
    GameObject* ringObject = GameObject::Create("Ring", root->transform());
    auto* ring = ringObject->AddComponent<ParticleSystem>();
    ring->SetSortingLayerName("Effects");
    ring->sprite = Resources::Load<Sprite>(base + "_Ring");
    ring->looping = false;
    ring->duration = 0.3f;
    ring->rateOverTime = 0.0f;
    ring->bursts = {ParticleBurst{0.0f, 1}};
    // No longer than the shortest spark life, so the root's sparks last at least as long as the
    // ring and a release at their end does not cut it off.
    ring->startLifetime = MinMaxFloat(0.3f);
    // One still particle that only grows: 60 units times 3 gives 180 at the end of its life, while
    // its alpha falls to 0.
    ring->startSpeed = MinMaxFloat(0.0f);
    ring->startSize = MinMaxFloat(60.0f);
    ring->sizeOverLifeEnd = 3.0f;
    ring->colorOverLifeEnd = Color(1.0f, 1.0f, 1.0f, 0.0f);
    ring->maxParticles = 1;
    root->AddComponent<BParticleAutoRelease>();
    return root;
}

GameObject* BuildShield(const PrefabArgs& args) {
    GameObject* root = GameObject::Create(LastSegment(args.path()));
    AddSprite(*root, SpriteNameFor(args.path()), "Player", 1);
    return root;
}

// The incoming-block warning: a pulsing picture over the cell; the spawner tints it to blink.
GameObject* BuildIncomingReticle(const PrefabArgs& args) {
    GameObject* root = GameObject::Create(LastSegment(args.path()));
    const std::string base = SpriteNameFor(args.path());
    AddSprite(*root, base, "Effects", 0);
    if (auto blink = Clip(base + "/Blink")) root->AddComponent<Animator>()->AddState(blink, "Blink");
    return root;
}

// Trails: the material sprite is set by the trail controller on every particle system.
GameObject* BuildTrail(const PrefabArgs& args, bool burst) {
    GameObject* root = GameObject::Create(LastSegment(args.path()));
    auto* ps = root->AddComponent<ParticleSystem>();
    ps->SetSortingLayerName("Player");
    // Behind whatever in the "Player" layer has order 0 or more, the shield at 1 included.
    ps->SetSortingOrder(-1);
    ps->shapeAngle = burst ? 50.0f : 30.0f;
    ps->colorOverLifeEnd = Color(1.0f, 1.0f, 1.0f, 0.0f);
    if (burst) {
        ps->looping = false;
        ps->duration = 0.3f;
        ps->rateOverTime = 0.0f;
        ps->bursts = {ParticleBurst{0.0f, 6}};
        ps->startLifetime = MinMaxFloat(0.4f, 0.7f);
        ps->startSpeed = MinMaxFloat(150.0f, 300.0f);
        ps->startSize = MinMaxFloat(50.0f, 80.0f);
        // Room for two bursts of six at once, should one start before the last has faded.
        ps->maxParticles = 12;
    } else {
        // Particles fall away below the character and stay where they were emitted.
        ps->rateOverTime = 8.0f;
        ps->startLifetime = MinMaxFloat(0.6f, 1.0f);
        ps->startSpeed = MinMaxFloat(20.0f, 60.0f);
        ps->startSize = MinMaxFloat(40.0f, 64.0f);
        ps->gravity = Vector2(0.0f, -200.0f);
        ps->sizeOverLifeEnd = 0.3f;
        // At 8 per second and at most 1 second of life, about 8 particles are alive at a time,
        // well under this cap.
        ps->maxParticles = 16;
    }
    return root;
}

}  // namespace

bool EnvironmentTemplates::IsEnvironmentName(std::string_view name) {
    // Exact, case-sensitive match: "Ice" passes, "ice" does not. A new environment must be added
    // here, or every builder that checks {env} returns null for it.
    return name == "Grass" || name == "Ice" || name == "Lava" || name == "Space" || name == "Secret";
}

void EnvironmentTemplates::PrefetchSounds() {
    for (const char* path : kTemplateSounds) Resources::Prefetch<AudioClip>(path);
}

void EnvironmentTemplates::Register() {
    // Lives for the whole process: calls after the first return at once, so callers may call this
    // before each use without registering the patterns twice.
    static bool registered = false;
    if (registered) return;
    registered = true;

    const std::string env = "Prefabs/Environments/{env}/";
    // The 0 is fixed text and n the digit after it, so Crate_02 gives n = 2. The lambdas only
    // carry the highest number of each family: 2 for crates, 6 for normal blocks, 3 for top
    // blocks.
    Resources::RegisterPrefab(env + "Crate_0{n}", [](const PrefabArgs& a) { return BuildNumbered(a, 2); });
    Resources::RegisterPrefab(env + "Crystal_{n}Hit", &BuildCrystal);
    // These three are plain pictures; MovingMid and MovingTop have builders of their own because
    // they also need the flow animation.
    for (const char* piece : {"Elevator_Idle", "Elevator_MovingBase", "FloatingBlock"})
        Resources::RegisterPrefab(env + piece, &BuildBlockPiece);
    Resources::RegisterPrefab(env + "Elevator_MovingMid", &BuildElevatorMid);
    Resources::RegisterPrefab(env + "Elevator_MovingTop", &BuildElevatorTop);
    Resources::RegisterPrefab(env + "NormalBlock_0{n}", [](const PrefabArgs& a) { return BuildNumbered(a, 6); });
    Resources::RegisterPrefab(env + "TopBlock_0{n}", [](const PrefabArgs& a) { return BuildNumbered(a, 3); });

    const std::string hazards = "Prefabs/Hazards/{env}/";
    Resources::RegisterPrefab(hazards + "Spikes", &BuildSpikes);
    Resources::RegisterPrefab(hazards + "Turret", &BuildTurret);
    Resources::RegisterPrefab(hazards + "ProjectileTrain", &BuildTrain);
    Resources::RegisterPrefab(hazards + "Projectile", &BuildProjectile);

    const std::string effects = "Prefabs/Effects/Environments/{env}/";
    Resources::RegisterPrefab(effects + "BlockBreakPfx", &BuildFadingPfx);
    Resources::RegisterPrefab(effects + "CrateBreakPfx", &BuildFadingPfx);
    Resources::RegisterPrefab(effects + "CrystalHitPfx", &BuildCrystalPfx);

    Resources::RegisterPrefab("Prefabs/Environments/DoorLocked", &BuildDoor);
    Resources::RegisterPrefab("Prefabs/Environments/DoorUnlocked", &BuildDoor);
    Resources::RegisterPrefab("Prefabs/Environments/PortalPrefab", &BuildPortal);
    Resources::RegisterPrefab("Prefabs/Pickups/Coin", &BuildCoin);
    Resources::RegisterPrefab("Prefabs/Pickups/Key", &BuildKey);
    Resources::RegisterPrefab("Prefabs/Pickups/Coin_Static", &BuildStaticCoin);
    Resources::RegisterPrefab("Prefabs/Effects/CoinKeyPfx", &BuildCollectSparkle);
    Resources::RegisterPrefab("Prefabs/Effects/ShieldPrefab", &BuildShield);
    Resources::RegisterPrefab("Prefabs/Effects/IncomingReticle", &BuildIncomingReticle);
    Resources::RegisterPrefab("Prefabs/Trails/Idle", [](const PrefabArgs& a) { return BuildTrail(a, false); });
    Resources::RegisterPrefab("Prefabs/Trails/Jump", [](const PrefabArgs& a) { return BuildTrail(a, true); });

    // The trail controller asks for its material by template path; the picture is the baked sprite.
    Resources::RegisterResolver<Sprite>([](std::string_view path) -> std::shared_ptr<Sprite> {
        constexpr std::string_view materials = "Prefabs/Trails/Materials/";
        // Null means this resolver has no answer for the path. "Prefabs/Trails/Materials/X" is
        // looked up in the registry as "Sprites/Trails/Materials/X".
        if (path.substr(0, materials.size()) != materials) return nullptr;
        return SpriteRegistry::FindSprite(SpriteNameFor(path));
    });
}

}  // namespace gf
