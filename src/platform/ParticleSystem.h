#pragma once
// ParticleSystem: emits, moves and draws short-lived sprites.
//
// Emission: `rateOverTime` particles per second while emitting, plus `bursts` (count at a time
// into each cycle of `duration` seconds). A looping system starts a new cycle every `duration`;
// a non-looping one stops emitting after one cycle. Each particle gets a lifetime, speed and size
// drawn between the min and max of its range, a direction inside `shapeAngle` degrees around the
// object's up vector (360 = any direction), and moves with `gravity` (world units per s², added
// to its velocity each step). Its colour is startColor x the colour-over-life blend from
// colorOverLifeStart to colorOverLifeEnd; its size is startSize x Lerp(1, sizeOverLifeEnd, age).
//
// Particles live in world space by default (they stay where they were emitted when the object
// moves); `worldSpace = false` carries them with the object. The system steps once per frame in
// the engine's animation phase with scaled time (unless `useUnscaledTime`), so it freezes at
// time scale 0. Randomness comes from the system's own generator, never the game's, so effects
// cannot change a seeded run.
//
// State queries follow the usual meaning: IsAlive() is true while the system emits or any
// particle lives (children included by default), false only when it has stopped and every
// particle is dead. Stop() with StopEmitting lets the particles finish; StopEmittingAndClear
// removes them at once. `playOnAwake` plays whenever the component becomes enabled (pooled
// effects replay on reactivation). When it stops for good, `stopAction` may disable or destroy
// the object.
// Steady state allocates nothing: the particle array is reserved up to maxParticles on Play.

#include "platform/Renderer.h"
#include "platform/Sprite.h"
#include "platform/Tween.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace gf {

struct MinMaxFloat {
    float min = 0, max = 0;
    MinMaxFloat() = default;
    MinMaxFloat(float value) : min(value), max(value) {}
    MinMaxFloat(float lo, float hi) : min(lo), max(hi) {}
};

struct ParticleBurst {
    float time = 0;  // seconds into the cycle
    int count = 0;
};

enum class ParticleStopBehavior : uint8_t { StopEmitting, StopEmittingAndClear };
enum class ParticleStopAction : uint8_t { None, Disable, Destroy };

class ParticleSystem : public Renderer, public ITweenColorTarget, public ITweenAlphaTarget {
public:
    struct Particle {
        float x, y, z;
        float vx, vy;
        float age, lifetime;
        float size;
        float rotation;  // degrees
    };

    ParticleSystem() = default;
    ParticleSystem(const ParticleSystem& other) = default;

    // ---- settings --------------------------------------------------------------------------
    float duration = 5.0f;
    bool looping = true;
    bool playOnAwake = true;
    MinMaxFloat startLifetime{5.0f};
    MinMaxFloat startSpeed{5.0f};
    MinMaxFloat startSize{1.0f};      // world units (the sprite's longer side is scaled to it)
    MinMaxFloat startRotation{0.0f};  // degrees
    Color startColor = Color::white();
    Color colorOverLifeStart = Color::white();
    Color colorOverLifeEnd = Color::white();
    float sizeOverLifeEnd = 1.0f;
    Vector2 gravity{0.0f, 0.0f};
    float shapeAngle = 360.0f;   // degrees around the object's up vector
    float shapeRadius = 0.0f;    // particles start up to this far from the centre
    float rateOverTime = 10.0f;
    std::vector<ParticleBurst> bursts;
    int maxParticles = 1000;
    bool worldSpace = true;
    bool useUnscaledTime = false;
    ParticleStopAction stopAction = ParticleStopAction::None;
    std::shared_ptr<Sprite> sprite;  // null draws solid squares
    BlendMode blend = BlendMode::Alpha;
    Color tint = Color::white();  // renderer tint (the tween target)

    // ---- control ---------------------------------------------------------------------------
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    // Emits `count` particles at once (even when stopped).
    void Emit(int count);
    // Seeds this system's generator (effects are reproducible per seed).
    void SetRandomSeed(uint32_t seed) { rng_ = seed ? seed : 1u; }

    bool IsAlive(bool withChildren = true) const;
    bool isPlaying() const { return playing_ && !paused_; }
    bool isEmitting() const { return emitting_ && !paused_; }
    bool isStopped() const { return !playing_; }
    bool isPaused() const { return paused_; }
    int particleCount() const { return int(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    float systemTime() const { return time_; }

    // Advances by dt seconds (the engine calls it every frame).
    void Simulate(float dt);

    void Submit(const CameraView& view) override;

    Color GetTweenColor() const override { return tint; }
    void SetTweenColor(Color c) override { tint = c; }
    float GetTweenAlpha() const override { return tint.a; }
    void SetTweenAlpha(float a) override { tint.a = a; }

    void OnEnable() override;
    void OnDisable() override;

    static void SimulateAll();
    static void Reset();

private:
    float Random01();
    float Range(const MinMaxFloat& r);
    void EmitOne();
    // Calls fn(ParticleSystem&) for the systems on active descendants (not this one).
    template <class Fn>
    void ForChildren(Fn&& fn) const;
    void HandleStopped();

    std::vector<Particle> particles_;
    float time_ = 0.0f;           // seconds into the current cycle
    float emitCarry_ = 0.0f;      // fractional particles owed by the rate
    bool playing_ = false;
    bool emitting_ = false;
    bool paused_ = false;
    bool stoppedForGood_ = true;  // stop action already handled
    uint32_t rng_ = 0x9E3779B9u;
};

} // namespace gf
