#pragma once
// BSpinner: the slot-machine reel of the portal transfer. It draws the next environment, slides
// in from the side, spins for exactly the length of its spinning sound, overshoots, wobbles onto
// the chosen environment, slides out and destroys itself.
//
// The template (TemplatePath, built by code) is a root with this component and a child
// "Container" (slid sideways) holding the "Scroller" (moved vertically) with the pictures, and
// the two pointers. The pictures sit one step apart in reel order, a step being the height of a
// picture, so a scroll that wraps pictures from one end to the other keeps the strip seamless.
// Landing is by travel, not by looking: the spin always moves 16 steps plus an environment's
// offset (Grass 1, Space 2, Ice 3, Lava 0), and the strip is authored so that those travels
// stop on that environment's picture (BuildTemplate says how).
//
// Usage (the portal transfer): Instantiate the template (at the root: when it first becomes
// active it puts itself under the main camera, on the half of the view away from AvoidViewX,
// vertically centred), then
//   spinner->StartRoutine(spinner->SpinAndDecide());
// and go on meanwhile; the reel is gone SequenceLength() seconds (plus a frame) later.
// EnvironmentManager::CurrentEnvironment holds the new environment from the second frame on.
#include <memory>
#include <vector>

#include "generation/GameEnvironment.h"
#include "platform/Component.h"
#include "platform/Ref.h"

namespace gf {

class AudioClip;
class GameObject;
class Transform;

class BSpinner : public Component {
public:
    static constexpr const char* TemplatePath = "Prefabs/UI/Spinner";
    // Settling after the spin: 0.25 + 0.15 + 0.1 s.
    static constexpr float SettleTime = 0.5f;
    static constexpr float SlideTime = 0.5f;
    static constexpr float HoldTime = 0.3f;     // stopped, before sliding out
    static constexpr float LeaveTime = 1.1f;    // after the slide out starts, before the reel goes

    // ---- scene references (set by the template) ----
    // The pictures in reel order; the first two give the step, the first's height the wrap step.
    std::vector<Ref<Transform>> Items;
    Ref<Transform> Scroller;
    Ref<GameObject> RedArrow;
    Ref<GameObject> GreenArrow;
    std::shared_ptr<AudioClip> LoopSFX;
    std::shared_ptr<AudioClip> StopSFX;

    // Horizontal position, in the main camera's view (world units from its centre), of what the
    // reel must leave clear: the crane comes down there for the character while the reel still
    // spins. The reel stands on the other half of the view and slides in from that edge. Set
    // before the reel first becomes active; 0 (the default): the right half.
    float AvoidViewX = 0.0f;

    // ---- state ----
    // Seconds: LoopSFX's length, read when the reel first becomes active.
    float SpinTime = 0.0f;
    // The container's local x at that moment: its off-screen resting place.
    float initialX = 0.0f;
    // +1: the last scroll step went down (or there was none yet); -1: it went up.
    int previousValueChange = 1;

    // The whole sequence after its first frame: SpinTime + settling + hold + leave.
    float SequenceLength() const { return SpinTime + SettleTime + HoldTime + LeaveTime; }

    // Steps of the reel the spin travels when `env` is drawn (16 plus the environment's offset).
    static int TravelSteps(GameEnvironment env);

    // Draws the next environment and shows it; destroys the reel at its end.
    Routine SpinAndDecide();

    // One step of the main spin: wraps pictures that left the window round to the other end of
    // the strip, then puts the scroller at local y `value`.
    void ScrollWithWrap(float value);

    // Registers the template builder (idempotent; also done at start-up).
    static void RegisterTemplate();
    // Builds the reel: pictures from "Sprites/UI/Spinner/<Env>", sounds "Audio/sfx_reel_loop"
    // and "Audio/sfx_reel_stop".
    static GameObject* BuildTemplate();

    BSpinner() = default;
    BSpinner(const BSpinner& other);

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

private:
    void SetScroll(float value);
    float StepHeight() const;

    Ref<Transform> container;         // the child "Container", found when created
    std::vector<Transform*> ordered;  // scratch for ScrollWithWrap, refilled on every call
};

}  // namespace gf
