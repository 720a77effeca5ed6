/*
 * Plays a scripted tutorial as one coroutine, which Start launches and which ends by destroying
 * the component. Start first records where four elements sit, and their slides are computed from
 * those homes rather than from the current position, so repeated slides do not drift. The slide
 * and bubble helpers only start tweens and return at once; the coroutine supplies the waits
 * between them and hides elements once their exit has run. Elevator progress reaches it through
 * two static flags, each read at one point in the sequence.
 */
#include "run/TutorialController.h"

#include "generation/ChunkGenerator.h"
#include "localization/TextLocalizationManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "run/GameplayLoading.h"
#include "services/AnalyticsManager.h"

namespace gf {

namespace {
// The bool exists only so that its initializer runs during static initialization and registers the
// hook; without it the static flags would carry over an engine reset.
const bool registered = [] {
    Engine::AddResetHook([] { BTutorialController::Reset(); });
    return true;
}();
}  // namespace

void BTutorialController::Reset() {
    CanStartBlinkingHalves = false;
    HasSteppedOnFirstElevator = false;
    HasSteppedOffFirstElevator = false;
}

// The flags are shared by the whole class, so creating a second controller also clears what a
// running sequence has been waiting for.
void BTutorialController::Awake() { Reset(); }

void BTutorialController::Start() {
    // The builder wires the references after AddComponent (which runs Awake), so the authored
    // places are read here, before anything has moved them.
    const RectTransform* elements[] = {Host.get(), RefSide.get(), HandsOnDevice.get(), RefBottomParent.get()};
    // The order of elements must match the indices used in HomeOf. An unset reference leaves its
    // home at zero.
    for (size_t i = 0; i < homes.size(); ++i)
        if (elements[i]) homes[i] = elements[i]->anchoredPosition3D();
    StartRoutine(HostSequence());
}

Vector3 BTutorialController::HomeOf(const RectTransform* element) const {
    if (element == Host.get()) return homes[0];
    if (element == RefSide.get()) return homes[1];
    if (element == HandsOnDevice.get()) return homes[2];
    if (element == RefBottomParent.get()) return homes[3];
    return element ? element->anchoredPosition3D() : Vector3::zero();
}

// Measured from home: with home x = 100 and width 300, Left gives -200 and Right gives 400. Below
// moves by half the height only, so home y = 0 and height 400 give -200.
Vector3 BTutorialController::OffscreenOf(const RectTransform& element, Offscreen side) const {
    const Rect r = element.rect();
    Vector3 at = HomeOf(&element);
    switch (side) {
        case Offscreen::Left: at.x -= r.width; break;
        case Offscreen::Right: at.x += r.width; break;
        case Offscreen::Below: at.y -= 0.5f * r.height; break;
    }
    return at;
}

void BTutorialController::SlideIn(RectTransform* element, Offscreen side, float delay) {
    if (!element) return;
    Tween::Cancel(element->gameObject());
    const Vector3 from = OffscreenOf(*element, side);
    // Parked off-screen at once, so a delayed slide does not flash the element at home first.
    element->SetAnchoredPosition3D(from);
    element->gameObject()->SetActive(true);
    Tween::MoveAnchored(element, HomeOf(element), SlideTime).SetFrom(from).SetDelay(delay).SetEase(Ease::OutBack);
}

// The tween starts at home, so an element whose slide-in has not finished would jump there first.
// The object stays active afterwards; the caller waits at least SlideTime and then calls Hide.
void BTutorialController::SlideOut(RectTransform* element, Offscreen side, Ease ease) {
    if (!element) return;
    Tween::Cancel(element->gameObject());
    Tween::MoveAnchored(element, OffscreenOf(*element, side), SlideTime).SetFrom(HomeOf(element)).SetEase(ease);
}

void BTutorialController::Hide(RectTransform* element) {
    if (element) element->gameObject()->SetActive(false);
}

void BTutorialController::SetBubbleText(std::string_view key) {
    currentText = std::string(key);
    if (Text* text = BubbleText.get())
        text->SetText(TextLocalizationManager::GetLocalizedTextWithWordWrapIfReverse(*text, key, true));
}

// An empty key keeps the text of the last SetBubbleText. Without a bubble it returns before
// changing the text or recording anything.
void BTutorialController::PopBubble(std::string_view key) {
    RectTransform* bubble = SpeechBubble.get();
    if (!bubble) return;
    Tween::Cancel(bubble->gameObject());
    bubble->SetLocalScale(Vector3::zero());
    if (!key.empty()) SetBubbleText(key);
    bubble->gameObject()->SetActive(true);
    // Stores the localization key, not the translated string, so the list reads the same in every
    // language.
    popped.push_back(currentText);
    Tween::Scale(bubble, Vector3::one(), PopTime).SetFrom(Vector3::zero()).SetEase(Ease::OutBack);
}

void BTutorialController::ShrinkBubble() {
    RectTransform* bubble = SpeechBubble.get();
    if (!bubble) return;
    Tween::Cancel(bubble->gameObject());
    Tween::Scale(bubble, Vector3::zero(), PopTime).SetFrom(Vector3::one()).SetEase(Ease::InBack);
}

Routine BTutorialController::HostSequence() {
    co_await NextFrame();
    if (!ChunkGenerator::GenerateTutorial) {
        Destroy(this);
        co_return;
    }
    SetBubbleText(BubbleTexts[0]);

    co_await While([] { return BGameplayLoading::isLoading; });
    co_await Seconds(StartDelay);

    // Welcome, with the device seen from the side.
    AnalyticsManager::RecordInteractionEvent("tutorialstart", "1", "tutorial:start");
    SlideIn(Host.get(), Offscreen::Left);
    SlideIn(RefSide.get(), Offscreen::Right, 0.2f);
    // The bubble pops 0.2 s into the host's 0.3 s slide, just as the delayed side view sets off.
    co_await Seconds(0.2f);
    PopBubble();
    co_await Seconds(3.0f);

    SlideOut(RefSide.get(), Offscreen::Right);
    co_await Seconds(SlideTime);
    Hide(RefSide.get());
    SlideIn(HandsOnDevice.get(), Offscreen::Below);
    co_await Seconds(SlideTime);

    // How to hold it.
    SetBubbleText(BubbleTexts[1]);
    co_await Seconds(0.1f);
    PopBubble();
    co_await Seconds(3.0f);

    SlideOut(HandsOnDevice.get(), Offscreen::Below, Ease::InQuad);
    co_await Seconds(SlideTime);
    Hide(HandsOnDevice.get());
    // The halves are chosen before the parent is shown, so the slide brings in the first one
    // alone.
    if (GameObject* first = RefBottom1.get()) first->SetActive(true);
    if (GameObject* second = RefBottom2.get()) second->SetActive(false);
    SlideIn(RefBottomParent.get(), Offscreen::Below);
    co_await Seconds(SlideTime);

    // Where to tap: the halves start blinking now.
    CanStartBlinkingHalves = true;
    SetBubbleText(BubbleTexts[2]);
    co_await Seconds(0.1f);
    PopBubble();
    co_await Seconds(1.5f);

    if (GameObject* first = RefBottom1.get()) first->SetActive(false);
    if (GameObject* second = RefBottom2.get()) second->SetActive(true);
    co_await Seconds(3.0f);

    SlideOut(RefBottomParent.get(), Offscreen::Below);
    SlideOut(Host.get(), Offscreen::Left);
    ShrinkBubble();
    // One wait covers all three exits, because the bubble's 0.25 s shrink ends within the 0.3 s
    // slides.
    co_await Seconds(SlideTime);
    Hide(RefBottomParent.get());
    Hide(Host.get());
    Hide(SpeechBubble.get());
    co_await Seconds(2.5f);

    // A nudge for a player who has not reached the first elevator yet.
    if (!HasSteppedOnFirstElevator) {
        SlideIn(Host.get(), Offscreen::Left);
        co_await Seconds(0.2f);
        PopBubble(BubbleTexts[3]);
        co_await Seconds(1.5f);
        SlideOut(Host.get(), Offscreen::Left);
        ShrinkBubble();
        co_await Seconds(SlideTime);
        Hide(Host.get());
        Hide(SpeechBubble.get());
    }

    // The farewell waits for the end of the first elevator ride, however early that came.
    co_await Until([] { return HasSteppedOffFirstElevator; });
    SlideIn(Host.get(), Offscreen::Left);
    co_await Seconds(0.2f);
    PopBubble(BubbleTexts[4]);
    co_await Seconds(3.0f);
    SlideOut(Host.get(), Offscreen::Left);
    ShrinkBubble();
    co_await Seconds(0.4f);
    Hide(Host.get());
    Hide(SpeechBubble.get());

    AnalyticsManager::RecordInteractionEvent("tutorialend", "1", "tutorial:end");
    Destroy(this);
}

}  // namespace gf
