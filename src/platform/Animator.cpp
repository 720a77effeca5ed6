/*
 * Runs a small state machine of sprite clips and shows the current frame on the SpriteRenderer of
 * the same game object. EvaluateAll steps the animators registered by OnEnable; each one advances
 * time_, takes at most one transition and applies its frame. Triggers are flags that stay set
 * between steps until a transition uses them or ResetTrigger clears them. The first state added is
 * the default one.
 */
#include "platform/Animator.h"

#include "platform/ComponentList.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SpriteRenderer.h"
#include "platform/Time.h"

#include <algorithm>
#include <cmath>

namespace gf {

namespace {
// A function-local static is built on first use, so it does not depend on the initialization order
// of other files.
ComponentList<Animator>& Animators() {
    static ComponentList<Animator> list;
    return list;
}

std::string_view ShortName(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

const std::string& EmptyName() {
    static const std::string empty;
    return empty;
}
} // namespace

const Animator::State* Animator::FindState(std::string_view name) const {
    const int i = StateIndex(name);
    return i >= 0 ? &states_[size_t(i)] : nullptr;
}

Animator::State* Animator::FindState(std::string_view name) {
    const int i = StateIndex(name);
    return i >= 0 ? &states_[size_t(i)] : nullptr;
}

int Animator::StateIndex(std::string_view name) const {
    // An empty name means the current state, or -1 before one is entered. Play and HasState reject
    // empty names themselves.
    if (name.empty()) return current_;
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return int(i);
    return -1;
}

// triggerNames_ and triggerSet_ run in parallel, so both must grow together for a slot to index
// either.
int Animator::TriggerSlot(std::string_view name, bool create) {
    for (size_t i = 0; i < triggerNames_.size(); ++i)
        if (triggerNames_[i] == name) return int(i);
    if (!create) return -1;
    triggerNames_.emplace_back(name);
    triggerSet_.push_back(0);
    return int(triggerNames_.size() - 1);
}

bool Animator::AddState(std::shared_ptr<AnimationClip> clip, std::string name) {
    // Enter and currentFrame divide by the frame count, so a clip without frames must not become a
    // state.
    if (!clip || clip->frames.empty()) {
        Log::Error("Animator: clip \"" + (clip ? clip->name : name) + "\" has no frames");
        return false;
    }
    if (name.empty()) name = std::string(ShortName(clip->name));
    if (StateIndex(name) >= 0) {
        Log::Error("Animator: state \"" + name + "\" added twice");
        return false;
    }
    // The state holds its own rate, so SetClipFrameRate leaves the shared clip alone. The fallback
    // keeps this divisor positive.
    const float rate = clip->frameRate > 0.0f ? clip->frameRate : 12.0f;
    states_.push_back(State{std::move(name), std::move(clip), rate});
    // An animator enabled while it had no states starts as soon as it gets one; otherwise OnEnable
    // picks the default.
    if (current_ < 0 && started_) Enter(0, 0.0f);
    return true;
}

bool Animator::HasState(std::string_view name) const { return !name.empty() && StateIndex(name) >= 0; }

void Animator::AddTransition(std::string from, std::string to, std::string trigger) {
    // An empty trigger is what marks an exit transition in the same list, so it is refused here.
    if (trigger.empty()) return;
    TriggerSlot(trigger, true);
    transitions_.push_back(Transition{std::move(from), std::move(to), std::move(trigger)});
}

// Evaluate needs an exact match on from here, while an empty from on a triggered transition
// matches every state.
void Animator::AddExitTransition(std::string from, std::string to) {
    transitions_.push_back(Transition{std::move(from), std::move(to), {}});
}

void Animator::Play(std::string_view state, float normalizedTime) {
    const int index = StateIndex(state);
    if (state.empty() || index < 0) {
        Log::Warning("Animator: no state \"" + std::string(state) + "\"");
        return;
    }
    // A negative time means "play unless already playing"; zero or more restarts the state even if
    // it is current.
    if (normalizedTime < 0.0f) {
        if (index == current_) return;
        Enter(index, 0.0f);
        return;
    }
    const State& s = states_[size_t(index)];
    // Converts a fraction of the clip to seconds: 0.5 of 8 frames at 10 fps starts at 0.4 s.
    Enter(index, normalizedTime * float(s.clip->frameCount()) / s.frameRate);
}

// Creates an unknown trigger, so it can be set before the transition that uses it is added.
void Animator::SetTrigger(std::string_view trigger) { triggerSet_[size_t(TriggerSlot(trigger, true))] = 1; }

void Animator::ResetTrigger(std::string_view trigger) {
    const int slot = TriggerSlot(trigger, false);
    if (slot >= 0) triggerSet_[size_t(slot)] = 0;
}

bool Animator::IsTriggerSet(std::string_view trigger) const {
    for (size_t i = 0; i < triggerNames_.size(); ++i)
        if (triggerNames_[i] == trigger) return triggerSet_[i] != 0;
    return false;
}

int Animator::GetClipFrameCount(std::string_view state) const {
    const State* s = FindState(state);
    return s ? s->clip->frameCount() : 0;
}

float Animator::GetClipFrameRate(std::string_view state) const {
    const State* s = FindState(state);
    return s ? s->frameRate : 0.0f;
}

float Animator::GetClipLength(std::string_view state) const {
    const State* s = FindState(state);
    return s ? float(s->clip->frameCount()) / s->frameRate : 0.0f;
}

void Animator::SetClipFrameRate(std::string_view state, float framesPerSecond) {
    State* s = FindState(state);
    // Written as a negated comparison so that NaN is refused along with zero and negative rates.
    if (!s || !(framesPerSecond > 0.0f)) return;
    // Keep the same point of the clip when the rate changes mid-play.
    if (StateIndex(state) == current_) time_ *= s->frameRate / framesPerSecond;
    // Stored after time_ was rescaled with the old rate: 0.5 s at 12 fps becomes 0.25 s at 24 fps,
    // frame 6 both times.
    s->frameRate = framesPerSecond;
}

const std::string& Animator::currentStateName() const {
    return current_ >= 0 ? states_[size_t(current_)].name : EmptyName();
}

const std::string& Animator::defaultStateName() const { return states_.empty() ? EmptyName() : states_[0].name; }

// Not wrapped for looping clips: halfway through the third pass this is 2.5.
float Animator::normalizedTime() const {
    const float length = GetClipLength();
    return length > 0.0f ? time_ / length : 0.0f;
}

int Animator::currentFrame() const {
    if (current_ < 0) return 0;
    const State& s = states_[size_t(current_)];
    const int count = s.clip->frameCount();
    // A small epsilon keeps frame boundaries exact when time is a sum of fixed steps.
    const int frame = int(std::floor(time_ * s.frameRate + 1e-4f));
    // C++ remainders keep the sign, so time running backwards needs the second step: frame -1 of 4
    // becomes 3.
    if (s.clip->loop) return ((frame % count) + count) % count;
    return std::clamp(frame, 0, count - 1);
}

bool Animator::IsFinished() const {
    if (current_ < 0) return false;
    const State& s = states_[size_t(current_)];
    return !s.clip->loop && time_ * s.frameRate + 1e-4f >= float(s.clip->frameCount());
}

void Animator::Enter(int state, float startTime) {
    current_ = state;
    time_ = startTime;
    const State& s = states_[size_t(state)];
    // Seeded from the start time, so passes skipped by starting late do not count as a clip end in
    // Evaluate.
    lastLoop_ = int(std::floor(time_ * s.frameRate / float(s.clip->frameCount()) + 1e-4f));
    ApplyFrame();
}

void Animator::Evaluate(float dt) {
    if (current_ < 0) {
        if (states_.empty()) return;
        Enter(0, 0.0f);
    }
    time_ += dt * speed;
    const State& s = states_[size_t(current_)];
    const float loops = time_ * s.frameRate / float(s.clip->frameCount()) + 1e-4f;
    // A looping clip ends whenever its count of whole passes rises: 4 frames at 8 fps last 0.5 s,
    // so a step from 0.48 to 0.52 s ends one. A non-looping clip stays ended on each later step,
    // so an exit transition can still fire then.
    const bool clipEnded = s.clip->loop ? int(std::floor(loops)) > lastLoop_ : loops >= 1.0f;
    if (s.clip->loop) lastLoop_ = int(std::floor(loops));

    const std::string& here = s.name;
    // Triggered transitions go first and win over exit transitions; within each kind the one added
    // first wins.
    for (const Transition& t : transitions_) {
        if (t.trigger.empty() || (!t.from.empty() && t.from != here)) continue;
        const int slot = TriggerSlot(t.trigger, false);
        if (slot < 0 || !triggerSet_[size_t(slot)]) continue;
        const int target = StateIndex(t.to);
        // An unknown target is passed over before the trigger is cleared, so the trigger remains
        // for another transition.
        if (target < 0) continue;
        // Only the trigger used is cleared; others stay set for later steps. The new state starts
        // at 0, without the time left over from this step.
        triggerSet_[size_t(slot)] = 0;
        Enter(target, 0.0f);
        return;
    }
    if (clipEnded) {
        for (const Transition& t : transitions_) {
            if (!t.trigger.empty() || t.from != here) continue;
            const int target = StateIndex(t.to);
            if (target < 0) continue;
            Enter(target, 0.0f);
            return;
        }
    }
    ApplyFrame();
}

void Animator::ApplyFrame() {
    if (current_ < 0) return;
    SpriteRenderer* target = Target();
    if (!target) return;
    const auto& frame = states_[size_t(current_)].clip->frames[size_t(currentFrame())];
    // Compared with what the renderer holds now, so a sprite changed elsewhere is put back on the
    // next step.
    if (target->sprite() != frame) target->SetSprite(frame);
}

SpriteRenderer* Animator::Target() const { return gameObject() ? gameObject()->GetComponent<SpriteRenderer>() : nullptr; }

// Without a renderer the tween getters return opaque white and the setters do nothing.
Color Animator::GetTweenColor() const {
    SpriteRenderer* r = Target();
    return r ? r->color : Color::white();
}
void Animator::SetTweenColor(Color c) {
    if (SpriteRenderer* r = Target()) r->color = c;
}
float Animator::GetTweenAlpha() const {
    SpriteRenderer* r = Target();
    return r ? r->color.a : 1.0f;
}
void Animator::SetTweenAlpha(float a) {
    if (SpriteRenderer* r = Target()) r->color.a = a;
}

void Animator::OnEnable() {
    if (!started_) {
        started_ = true;
        // Runs on the first enable only, so enabling again resumes the old state and time. A state
        // chosen by Play beforehand is kept.
        if (current_ < 0 && !states_.empty()) Enter(0, 0.0f);
    }
    Animators().Add(this);
}

void Animator::OnDisable() { Animators().Remove(this); }

void Animator::EvaluateAll() {
    auto& list = Animators();
    list.Compact();
    // Read once, so all animators in this pass step by the same two deltas.
    const float scaled = Time::deltaTime(), unscaled = Time::unscaledDeltaTime();
    for (size_t i = 0; i < list.size(); ++i)
        if (Animator* a = list[i]) a->Evaluate(a->useUnscaledTime ? unscaled : scaled);
}

void Animator::Reset() { Animators().Clear(); }

} // namespace gf
