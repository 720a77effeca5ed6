#pragma once
// BTutorialController: the host and the speech bubble of the first run.
//
// Lives on the tutorial overlay of the gameplay scene (TutorialCanvas builds it). When it first
// becomes active it runs the host sequence: one frame later it removes itself unless the
// tutorial world is being generated (ChunkGenerator::GenerateTutorial); otherwise it waits for the
// world to finish loading plus 1.3 s and then, on game time, shows in turn:
//   "Welcome to Gloopfall!"            host and the device seen from the side     (3 s)
//   "Hold your device like this."      hands holding the device                   (3 s)
//   "Tap the sides of the screen ..."  the device's two halves; the tap areas may
//                                      start blinking (CanStartBlinkingHalves)    (1.5 s + 3 s)
//   "Keep climbing!"                   only if the character has not yet stepped on the first
//                                      elevator at that point                     (1.5 s)
//   "You're ready for the big leagues. Good luck!"  once the character has stepped off the
//                                      first elevator (never before the earlier texts)  (3 s)
// then reports "tutorialend" and removes itself. The elevator ride sets the two elevator flags
// while the state is Tutorial.
//
// Slides: the host comes in from one width to the left, the side view from one width to the
// right, the hands and the device's halves from half a height below, each back to where the
// builder placed it (0.3 s, easeOutBack in, easeInBack out; the hands leave with easeInQuad).
// The bubble pops from scale 0 (0.25 s easeOutBack) and shrinks back (0.25 s easeInBack).
// Every element starts hidden, so a run without the tutorial never shows any of them.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Tween.h"

namespace gf {

class RectTransform;
class Text;

class BTutorialController : public Component {
public:
    // Localization keys of the bubble, in the order they are shown.
    static constexpr std::array<std::string_view, 5> BubbleTexts = {
        "Welcome to Gloopfall!",
        "Hold your device like this.",
        "Tap the sides of the screen to move and to break blocks.",
        "Keep climbing!",
        "You're ready for the big leagues. Good luck!",
    };
    // Seconds.
    static constexpr float StartDelay = 1.3f;
    static constexpr float SlideTime = 0.3f;
    static constexpr float PopTime = 0.25f;

    // Class-wide flags, all cleared when a controller is created (Awake).
    static inline bool CanStartBlinkingHalves = false;
    static inline bool HasSteppedOnFirstElevator = false;
    static inline bool HasSteppedOffFirstElevator = false;

    // ---- scene references (set by the builder) ----
    Ref<RectTransform> Host;
    Ref<RectTransform> SpeechBubble;
    Ref<Text> BubbleText;
    Ref<RectTransform> RefSide;
    Ref<RectTransform> HandsOnDevice;
    Ref<RectTransform> RefBottomParent;
    Ref<GameObject> RefBottom1;
    Ref<GameObject> RefBottom2;

    // Keys of the texts the bubble has popped with, in order (what the player was shown).
    const std::vector<std::string>& PoppedTexts() const { return popped; }

    void Awake() override;
    void Start() override;

    static void Reset();

private:
    enum class Offscreen : uint8_t { Left, Right, Below };

    Routine HostSequence();
    // Where the builder placed an element (recorded in Awake), and where its slide hides it.
    Vector3 HomeOf(const RectTransform* element) const;
    Vector3 OffscreenOf(const RectTransform& element, Offscreen side) const;
    void SlideIn(RectTransform* element, Offscreen side, float delay = 0.0f);
    void SlideOut(RectTransform* element, Offscreen side, Ease ease = Ease::InBack);
    void SetBubbleText(std::string_view key);
    void PopBubble(std::string_view key = {});
    void ShrinkBubble();
    static void Hide(RectTransform* element);

    // Authored anchored positions of Host, RefSide, HandsOnDevice, RefBottomParent.
    std::array<Vector3, 4> homes{};
    std::string currentText;
    std::vector<std::string> popped;
};

}  // namespace gf
