/*
 * Emits, moves and draws sprite particles on the CPU. Enabled systems register in one shared list;
 * SimulateAll steps them with scaled or unscaled time, and Submit draws the living particles.
 * playing_ lets Simulate advance and emitting_ lets it create particles, so a stopped system with
 * particles left keeps playing until the last one dies and HandleStopped runs. Calls made with
 * withChildren pass false on, because the walk over the active subtree is already recursive.
 */
#include "platform/ParticleSystem.h"

#include "platform/Camera.h"
#include "platform/ComponentList.h"
#include "platform/GameObject.h"
#include "platform/Time.h"
#include "platform/Transform.h"

#include <algorithm>
#include <cmath>

namespace gf {

namespace {
ComponentList<ParticleSystem>& Systems() {
    static ComponentList<ParticleSystem> list;
    return list;
}

template <class Fn>
void WalkChildren(const Transform* t, Fn& fn) {
    for (Transform* child : t->children()) {
        GameObject* go = child->gameObject();
        // An inactive child hides its whole subtree; an active one without a system is still
        // searched below.
        if (!go || !go->activeInHierarchy()) continue;
        if (ParticleSystem* ps = go->GetComponent<ParticleSystem>()) fn(*ps);
        WalkChildren(child, fn);
    }
}
} // namespace

template <class Fn>
void ParticleSystem::ForChildren(Fn&& fn) const {
    WalkChildren(transform(), fn);
}

float ParticleSystem::Random01() {
    // xorshift32: private to the system so effects never consume the game's random stream.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return float(rng_ >> 8) * (1.0f / 16777215.0f);
}

float ParticleSystem::Range(const MinMaxFloat& r) { return r.min + (r.max - r.min) * Random01(); }

void ParticleSystem::Play(bool withChildren) {
    // Resuming keeps time_ and the carry, while a fresh start resets them. A system that is still
    // playing after Stop just emits again.
    if (paused_) {
        paused_ = false;
    } else if (!playing_) {
        playing_ = true;
        time_ = 0.0f;
        emitCarry_ = 0.0f;
        particles_.reserve(size_t(std::max(0, maxParticles)));
    }
    emitting_ = true;
    stoppedForGood_ = false;
    if (withChildren) ForChildren([](ParticleSystem& c) { c.Play(false); });
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
    emitting_ = false;
    paused_ = false;
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) particles_.clear();
    // With particles left, playing_ stays true so that Simulate can age them out.
    if (particles_.empty()) playing_ = false;
    if (withChildren) ForChildren([behavior](ParticleSystem& c) { c.Stop(false, behavior); });
}

void ParticleSystem::Pause(bool withChildren) {
    if (playing_) paused_ = true;
    if (withChildren) ForChildren([](ParticleSystem& c) { c.Pause(false); });
}

void ParticleSystem::Clear(bool withChildren) {
    particles_.clear();
    if (withChildren) ForChildren([](ParticleSystem& c) { c.Clear(false); });
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    if (emitting_ || !particles_.empty()) return true;
    if (!withChildren) return false;
    bool alive = false;
    ForChildren([&alive](ParticleSystem& c) { alive = alive || c.IsAlive(false); });
    return alive;
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
    // At the cap new particles are dropped, not queued.
    if (int(particles_.size()) >= maxParticles) return;
    const Transform* t = transform();
    const float up = t->eulerAngles().z + 90.0f;  // object's up vector, degrees from +x
    const float spread = std::clamp(shapeAngle, 0.0f, 360.0f);
    // Half the spread falls on each side of up: unrotated with an angle of 30, the direction lies
    // between 75 and 105 degrees. It is fixed at emission, so turning the object later does not
    // steer living particles.
    const float dir = (up + (Random01() - 0.5f) * spread) * Mathf::Deg2Rad;
    const float speed = Range(startSpeed);
    // The square root spreads points evenly over the disc: a draw of 0.25 gives half the radius,
    // which encloses a quarter of the area.
    const float r = shapeRadius * std::sqrt(Random01());
    const float a = Random01() * 2.0f * Mathf::PI;
    Particle p;
    p.x = r * std::cos(a);
    p.y = r * std::sin(a);
    p.z = 0.0f;
    if (worldSpace) {
        const Vector3 origin = t->position();
        p.x += origin.x;
        p.y += origin.y;
        p.z = origin.z;
    }
    p.vx = std::cos(dir) * speed;
    p.vy = std::sin(dir) * speed;
    p.age = 0.0f;
    // The floor keeps age / lifetime in Submit from dividing by zero.
    p.lifetime = std::max(1e-3f, Range(startLifetime));
    p.size = Range(startSize);
    p.rotation = Range(startRotation);
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (!playing_ || paused_ || dt <= 0.0f) return;
    // Age and move the particles first, so a particle emitted this step starts at age 0.
    size_t out = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.vx += gravity.x * dt;
        p.vy += gravity.y * dt;
        p.x += p.vx * dt;
        p.y += p.vy * dt;
        // Survivors slide down over the dead ones, keeping their order.
        particles_[out++] = p;
    }
    particles_.resize(out);

    if (emitting_) {
        const float cycle = std::max(duration, 1e-3f);
        float remaining = dt;
        while (remaining > 0.0f) {
            // Steps stop at the cycle end. With a cycle of 1, time_ 0.8 and dt 0.5, a looping
            // system runs 0.2, restarts at 0 and runs 0.3, so bursts on either side of the seam
            // fire.
            const float step = std::min(remaining, cycle - time_);
            const float end = time_ + step;
            // A burst at time 0 fires when its cycle starts; others when the step passes them.
            for (const ParticleBurst& b : bursts)
                if ((time_ == 0.0f ? b.time >= 0.0f : b.time > time_) && b.time <= end) Emit(b.count);
            // The fraction carries over: a rate of 10 with steps of 0.016 adds 0.16 each time and
            // emits on the seventh, leaving 0.12.
            emitCarry_ += rateOverTime * step;
            const int n = int(emitCarry_);
            emitCarry_ -= float(n);
            Emit(n);
            time_ = end;
            remaining -= step;
            if (time_ >= cycle) {
                if (!looping) {
                    emitting_ = false;
                    break;
                }
                time_ = 0.0f;
            }
        }
    }
    if (!emitting_ && particles_.empty()) HandleStopped();
}

void ParticleSystem::HandleStopped() {
    playing_ = false;
    // Lets the stop action run once; Play clears the flag.
    if (stoppedForGood_) return;
    stoppedForGood_ = true;
    if (stopAction == ParticleStopAction::Disable) gameObject()->SetActive(false);
    else if (stopAction == ParticleStopAction::Destroy) Destroy(gameObject());
}

void ParticleSystem::Submit(const CameraView& view) {
    if (particles_.empty()) return;
    const Transform* t = transform();
    const Vector3 origin = worldSpace ? Vector3{} : t->position();
    const float spriteW = sprite ? sprite->worldWidth() : 1.0f, spriteH = sprite ? sprite->worldHeight() : 1.0f;
    const float longest = std::max(std::max(spriteW, spriteH), 1e-6f);
    // The longer side takes the particle's full size: a 2 by 1 sprite at size 4 is drawn 4 by 2.
    const float aspectW = spriteW / longest, aspectH = spriteH / longest;
    const float u0 = sprite ? sprite->u0() : 0.0f, u1 = sprite ? sprite->u1() : 1.0f;
    const float v0 = sprite ? sprite->v0() : 0.0f, v1 = sprite ? sprite->v1() : 1.0f;
    const Texture* texture = sprite && sprite->texture() && !sprite->texture()->empty() ? sprite->texture().get() : nullptr;

    DrawState st;
    st.texture = texture;
    st.blend = blend;
    st.key = MakeSortKey();
    for (const Particle& p : particles_) {
        const float life = p.age / p.lifetime;
        // sizeOverLifeEnd is the factor approached at the end of life: 0.5 gives 0.75 at half
        // life.
        const float size = p.size * (1.0f + (sizeOverLifeEnd - 1.0f) * life);
        const float hw = 0.5f * size * aspectW, hh = 0.5f * size * aspectH;
        const float cx = p.x + origin.x, cy = p.y + origin.y;
        // Radius of the circle around the quad, so the cull test holds at any rotation.
        const float reach = std::sqrt(hw * hw + hh * hh);
        if (!view.Overlaps(cx - reach, cy - reach, cx + reach, cy + reach)) continue;
        const Color c = startColor * Color::LerpUnclamped(colorOverLifeStart, colorOverLifeEnd, life) * tint;
        if (c.a <= 0.0f) continue;
        const float rad = p.rotation * Mathf::Deg2Rad;
        const float cs = std::cos(rad), sn = std::sin(rad);
        const float lx[4] = {-hw, hw, hw, -hw}, ly[4] = {-hh, -hh, hh, hh};
        const float tu[4] = {u0, u1, u1, u0}, tv[4] = {v1, v1, v0, v0};
        Vertex q[4];
        for (int i = 0; i < 4; ++i) {
            q[i].x = cx + lx[i] * cs - ly[i] * sn;
            q[i].y = cy + lx[i] * sn + ly[i] * cs;
            q[i].u = tu[i];
            q[i].v = tv[i];
            SetVertexColor(q[i], c);
        }
        Graphics::SubmitQuad(st, q);
    }
}

void ParticleSystem::OnEnable() {
    Renderer::OnEnable();
    Systems().Add(this);
    if (playOnAwake) {
        // Clears both flags first so that Play takes its fresh-start branch rather than resuming.
        playing_ = false;
        paused_ = false;
        particles_.clear();
        Play(false);
    }
}

void ParticleSystem::OnDisable() {
    Renderer::OnDisable();
    Systems().Remove(this);
}

void ParticleSystem::SimulateAll() {
    auto& list = Systems();
    list.Compact();
    const float scaled = Time::deltaTime(), unscaled = Time::unscaledDeltaTime();
    // A stop action can disable the object, and OnDisable removes it from this same list, so
    // size() is read on each pass and null entries are skipped.
    for (size_t i = 0; i < list.size(); ++i)
        if (ParticleSystem* ps = list[i]) ps->Simulate(ps->useUnscaledTime ? unscaled : scaled);
}

void ParticleSystem::Reset() { Systems().Clear(); }

} // namespace gf
