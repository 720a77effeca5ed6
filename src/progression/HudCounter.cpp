/*
 * Shows a counter's value and runs its pop in two stages: ShowValue sets the enlarged scale and
 * starts Pop, which hands over to a tween one frame later. The routine handle and the tween id are
 * kept so that the next rise can stop whichever stage is running.
 */
#include "progression/HudCounter.h"

#include <cstdio>

#include "platform/GameObject.h"
#include "platform/ui/Text.h"

namespace gf {

void BHudCounter::Awake() {
    if (!text) text = GetComponentInChildren<Text>(true);
}

void BHudCounter::ShowValue(uint32_t value, uint32_t& lastShown, bool poppedIsParent, bool unscaled) {
    Text* widget = text.get();
    if (value > lastShown && widget) {
        Transform* popped = widget->transform();
        if (poppedIsParent && popped->parent()) popped = popped->parent();
        StopRoutine(popRoutine);
        Tween::Cancel(popTween);
        popRoutine = {};
        popTween = {};
        if (gameObject()->activeInHierarchy()) {
            popped->SetLocalScale({kPopScale, kPopScale, kPopScale});
            popRoutine = StartRoutine(Pop(popped, unscaled));
        } else {
            // A hidden counter cannot run the pop (its routines need an active object); nothing
            // would be seen of it anyway.
            popped->SetLocalScale({1.0f, 1.0f, 1.0f});
        }
    }
    if (widget) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(value));
        widget->SetText(digits);
    }
    // Updated on a fall too: after 5 and then 3, a 4 pops because it is compared with 3.
    lastShown = value;
}

Routine BHudCounter::Pop(Ref<Transform> popped, bool unscaled) {
    co_await NextFrame();
    // The object may be gone after the wait, so the reference is checked again.
    if (Transform* t = popped.get()) popTween = Tween::Scale(t, {1.0f, 1.0f, 1.0f}, kPopSeconds).SetIgnoreTimeScale(unscaled).id();
}

}  // namespace gf
