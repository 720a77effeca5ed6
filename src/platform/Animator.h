#pragma once
// Animator: a small state machine of sprite clips, driving the SpriteRenderer on its object.
//
// States are named (usually the clip's short name: "Idle", "Jump"); each state has its own copy of
// the frame rate, so changing one animator's rate never touches the shared clip. The first state
// added is the default state, entered when the animator is first enabled.
//
// Evaluation happens once per frame in the engine's animation phase (after routines and tweens,
// before LateUpdate), with scaled time unless `useUnscaledTime`; a disabled animator holds its
// frame. Play() switches at once (the sprite changes at the next evaluation). Triggers stay set
// until a transition consumes them (a trigger no transition uses stays set; ResetTrigger clears
// it). Each evaluation takes at most one transition: first the trigger transitions of the
// current state and of "any state" in the order added, then, when the current clip has finished
// (non-looping) or completed a loop, its exit transition.

#include "platform/AnimationClip.h"
#include "platform/Component.h"
#include "platform/Tween.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gf {

class SpriteRenderer;

class Animator : public Component, public ITweenColorTarget, public ITweenAlphaTarget {
public:
    static constexpr float kKeepTime = -1.0f;  // Play(): keep the time if already in the state

    Animator() = default;
    Animator(const Animator& other) = default;

    // Adds a state; `name` empty means the clip's last path segment. Returns false (and logs)
    // for a null clip, a clip without frames or a duplicate name.
    bool AddState(std::shared_ptr<AnimationClip> clip, std::string name = {});
    bool HasState(std::string_view name) const;

    // Trigger transition from `from` ("" = any state) to `to` when `trigger` is set.
    void AddTransition(std::string from, std::string to, std::string trigger);
    // Exit transition: from `from` to `to` when `from`'s clip finishes (or completes a loop).
    void AddExitTransition(std::string from, std::string to);

    // Switches to a state. normalizedTime >= 0 starts there, in clip lengths (1.25 = a quarter
    // into the second pass, so another animator's normalizedTime() syncs this one to it);
    // kKeepTime (the default) restarts only when switching from another state. Unknown names log
    // and do nothing.
    void Play(std::string_view state, float normalizedTime = kKeepTime);
    void SetTrigger(std::string_view trigger);
    void ResetTrigger(std::string_view trigger);
    bool IsTriggerSet(std::string_view trigger) const;

    // Queries about states ("" = the current state). Unknown names give 0.
    int GetClipFrameCount(std::string_view state = {}) const;
    float GetClipFrameRate(std::string_view state = {}) const;
    float GetClipLength(std::string_view state = {}) const;  // seconds at the state's rate
    void SetClipFrameRate(std::string_view state, float framesPerSecond);  // > 0

    const std::string& currentStateName() const;
    // The state entered first (the first one added); empty without states.
    const std::string& defaultStateName() const;
    bool IsInState(std::string_view state) const { return currentStateName() == state; }
    // Seconds since the state was entered (or since the start time Play gave).
    float stateTime() const { return time_; }
    // Completed loops plus progress, e.g. 1.25 = second pass, a quarter through.
    float normalizedTime() const;
    int currentFrame() const;
    // A non-looping state that has reached its end.
    bool IsFinished() const;

    float speed = 1.0f;  // multiplies the time step
    bool useUnscaledTime = false;

    // Advances by `dt` seconds and applies the frame (the engine calls it with the frame time).
    void Evaluate(float dt);

    // Tween hooks forward to the SpriteRenderer on the same object.
    Color GetTweenColor() const override;
    void SetTweenColor(Color c) override;
    float GetTweenAlpha() const override;
    void SetTweenAlpha(float a) override;

    void OnEnable() override;
    void OnDisable() override;

    // Engine side: evaluates every enabled animator (animation phase).
    static void EvaluateAll();
    static void Reset();

private:
    struct State {
        std::string name;
        std::shared_ptr<AnimationClip> clip;
        float frameRate;
    };
    struct Transition {
        std::string from, to, trigger;  // trigger empty: exit transition
    };

    const State* FindState(std::string_view name) const;
    State* FindState(std::string_view name);
    int StateIndex(std::string_view name) const;
    int TriggerSlot(std::string_view name, bool create);
    void Enter(int state, float startTime);
    void ApplyFrame();
    SpriteRenderer* Target() const;

    std::vector<State> states_;
    std::vector<Transition> transitions_;
    // Trigger names seen so far (from transitions or SetTrigger) and whether each is set; names
    // get their slot once, so setting a trigger in play allocates nothing.
    std::vector<std::string> triggerNames_;
    std::vector<char> triggerSet_;
    int current_ = -1;
    float time_ = 0.0f;
    int lastLoop_ = 0;
    bool started_ = false;
};

} // namespace gf
