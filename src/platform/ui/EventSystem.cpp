/*
 * Turns pointer positions into handler calls on UI objects, by raycasting the canvases and
 * searching from the hit object up its parents. One static State holds the pointer data, the
 * held-press flag, the drag threshold and the raycast buffer, so the calls together form a small
 * state machine. A press picks the objects that will get the release and the drag, moves update
 * hover and drag, and EndPress closes the press for both release and cancel. Poll feeds events
 * from Input, while Tap, Drag and PressButton inject the same calls from code.
 */
#include "platform/ui/EventSystem.h"

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

namespace gf {
namespace {

struct State {
    PointerEventData data;
    bool pressing = false;
    int dragThreshold = 10;
    std::vector<UIRaycastHit> hits;

    // Room for every hit of a crowded screen: a tap allocates nothing.
    State() { hits.reserve(1024); }
};

State& S() {
    static State s;
    return s;
}

// Calls the nearest handler found from `start` upwards and returns the object that owns it, so
// PointerDown can remember who took the press. Null means nobody did.
template <class I, class F>
GameObject* ExecuteHierarchy(GameObject* start, F&& call) {
    GameObject* owner = nullptr;
    if (I* h = FindEventHandler<I>(start, &owner)) {
        call(*h);
        return owner;
    }
    return nullptr;
}

// Unlike ExecuteHierarchy, this asks just `target` itself and never climbs. It is for objects
// already chosen, where a parent must not receive the call instead.
template <class I, class F>
bool Execute(GameObject* target, F&& call) {
    if (I* h = GetEventHandler<I>(target)) {
        call(*h);
        return true;
    }
    return false;
}

// Climbs from `object` to the root. An object counts as its own ancestor, and a null `object`
// gives false.
bool IsAncestorOrSelf(const GameObject* ancestor, const GameObject* object) {
    for (const Transform* t = object ? object->transform() : nullptr; t; t = t->parent()) {
        if (t->gameObject() == ancestor) return true;
    }
    return false;
}

// Exit from the old hover chain and enter into the new one, below their common ancestor.
void UpdateHover(GameObject* target) {
    // If the pointer goes from A/B/C to A/B/D, the common ancestor is B: C gets the exit, D the
    // enter, and A and B hear nothing. With no common ancestor, or when one side is null, the
    // chain is walked to its root.
    PointerEventData& d = S().data;
    GameObject* old = d.pointerEnter.get();
    if (old == target) return;
    GameObject* common = nullptr;
    if (old && target) {
        for (Transform* t = old->transform(); t && !common; t = t->parent()) {
            if (IsAncestorOrSelf(t->gameObject(), target)) common = t->gameObject();
        }
    }
    for (Transform* t = old ? old->transform() : nullptr; t && t->gameObject() != common; t = t->parent()) {
        Execute<IPointerExitHandler>(t->gameObject(), [&](IPointerExitHandler& h) { h.OnPointerExit(d); });
    }
    // Changed between the two loops, so exit handlers still see the old object in the event data
    // and enter handlers see the new one.
    d.pointerEnter = target;
    for (Transform* t = target ? target->transform() : nullptr; t && t->gameObject() != common; t = t->parent()) {
        Execute<IPointerEnterHandler>(t->gameObject(), [&](IPointerEnterHandler& h) { h.OnPointerEnter(d); });
    }
}

// Ends the held press in a fixed order: PointerUp, then the click, then EndDrag, and last the
// fields are cleared, because the handlers read them. Does nothing when no press is held.
void EndPress(bool allowClick) {
    State& s = S();
    if (!s.pressing) return;
    PointerEventData& d = s.data;
    // Null when a drag took the press over in PointerMove. That object already had its PointerUp
    // there, so it gets no second one.
    GameObject* press = d.pointerPress.get();
    if (press) Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    if (allowClick && press && d.eligibleForClick) {
        GameObject* current = d.pointerCurrentRaycast.get();
        GameObject* clickOwner = nullptr;
        // The click owner is searched again from what is under the pointer now. Releasing over a
        // label inside the pressed button still clicks, while releasing over a neighbour finds
        // another owner and does not.
        FindEventHandler<IPointerClickHandler>(current, &clickOwner);
        if (clickOwner == press) {
            ++d.clickCount;
            Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
        }
    }
    // Sent only when the drag really began; a drag handler that was merely remembered at press
    // time hears nothing.
    if (GameObject* drag = d.pointerDrag.get(); drag && d.dragging) {
        Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
    }
    d.eligibleForClick = false;
    d.dragging = false;
    d.pointerPress = nullptr;
    d.pointerDrag = nullptr;
    d.pointerPressRaycast = nullptr;
    s.pressing = false;
}

// Centre of the rect in canvas world space (screen pixels on screen-space canvases).
Vector2 RectCentre(const RectTransform& rt) {
    const Rect r = rt.rect();
    const Vector3 p = rt.TransformPoint(Vector3{r.center().x, r.center().y, 0});
    return Vector2{p.x, p.y};
}

}  // namespace

// No handler is called: a held press and the hover are simply dropped. The drag threshold also
// returns to 10.
void EventSystem::Reset() { S() = State{}; }

int EventSystem::pixelDragThreshold() { return S().dragThreshold; }
// Negative values become 0, and with 0 the first move of a press starts the drag.
void EventSystem::SetPixelDragThreshold(int pixels) { S().dragThreshold = pixels < 0 ? 0 : pixels; }
bool EventSystem::isPressing() { return S().pressing; }
const PointerEventData& EventSystem::pointer() { return S().data; }

GameObject* EventSystem::RaycastTop(Vector2 screen) {
    State& s = S();
    // The hit buffer is shared and refilled by each raycast, so keep the returned object and not a
    // reference into the buffer.
    Canvas::RaycastAll(screen, s.hits);
    return s.hits.empty() ? nullptr : s.hits.front().gameObject;
}

void EventSystem::PointerDown(Vector2 screen, PointerButton button) {
    UISystem::EnsureInstalled();
    State& s = S();
    if (s.pressing) EndPress(false);  // a second press without a release: the first is cancelled
    Canvas::UpdateCanvases();
    PointerEventData& d = s.data;
    // The hovered object must survive the wipe of the event data, or UpdateHover could not send
    // exits to the old chain.
    const Ref<GameObject> hovered = d.pointerEnter;
    d = PointerEventData{};
    d.pointerEnter = hovered;
    d.button = button;
    d.position = d.pressPosition = screen;
    d.eligibleForClick = true;
    GameObject* hit = RaycastTop(screen);
    d.pointerCurrentRaycast = hit;
    d.pointerPressRaycast = hit;
    UpdateHover(hit);
    // Set before OnPointerDown runs, so isPressing() is already true inside that handler.
    s.pressing = true;
    GameObject* pressed = ExecuteHierarchy<IPointerDownHandler>(hit, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
    // An object with a click handler but no down handler still has to become the pressed one,
    // since EndPress clicks only when the click owner equals pointerPress.
    if (!pressed) FindEventHandler<IPointerClickHandler>(hit, &pressed);
    d.pointerPress = pressed;
    GameObject* drag = nullptr;
    FindEventHandler<IDragHandler>(hit, &drag);
    d.pointerDrag = drag;
    if (drag) Execute<IInitializePotentialDragHandler>(drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
}

void EventSystem::PointerMove(Vector2 screen) {
    State& s = S();
    PointerEventData& d = s.data;
    // Must come before `position` is overwritten, as it measures from the previous event.
    d.delta = screen - d.position;
    d.position = screen;
    d.pointerCurrentRaycast = RaycastTop(screen);
    UpdateHover(d.pointerCurrentRaycast.get());
    if (!s.pressing) return;
    GameObject* drag = d.pointerDrag.get();
    if (!drag) return;
    if (!d.dragging) {
        const float threshold = static_cast<float>(s.dragThreshold);
        // Compares squares to avoid a root. With threshold 10, a move of (6, 8) from the press
        // point gives 36 + 64 = 100, which reaches 100 and starts the drag.
        if (!d.useDragThreshold || (screen - d.pressPosition).sqrMagnitude() >= threshold * threshold) {
            Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
            d.dragging = true;
        }
    }
    if (d.dragging) {
        // A press inside a dragged view (a button in a scroll list) is released without a click.
        if (GameObject* press = d.pointerPress.get(); press && press != drag) {
            Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
            d.eligibleForClick = false;
            d.pointerPress = nullptr;
        }
        // Read again because a handler called above may have cancelled the press, which clears
        // pointerDrag. The move that begins a drag also delivers its first OnDrag.
        if ((drag = d.pointerDrag.get())) Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(d); });
    }
}

void EventSystem::PointerUp(Vector2 screen) {
    State& s = S();
    if (!s.pressing) return;
    PointerEventData& d = s.data;
    // A release at a new point is first played as a move, so that hover and drag reach the final
    // position before the press ends.
    if (screen != d.position) PointerMove(screen);
    d.delta = Vector2{0, 0};
    // Cast again even without movement, because the object under a still pointer may have changed
    // since the last event.
    d.pointerCurrentRaycast = RaycastTop(screen);
    EndPress(true);
}

void EventSystem::CancelPress() {
    EndPress(false);
    UpdateHover(nullptr);
}

void EventSystem::Tap(Vector2 screen) {
    PointerDown(screen);
    PointerUp(screen);
}

void EventSystem::Drag(Vector2 from, Vector2 to, int steps) {
    PointerDown(from);
    if (steps < 1) steps = 1;
    // Each point is computed from `from`, so rounding does not add up. From (0, 0) to (80, 0) in 8
    // steps the first move lands at x = 10, just enough for the default threshold.
    for (int i = 1; i <= steps; ++i) PointerMove(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
    PointerUp(to);
}

// Checks run from the broadest cause to the narrowest and the first failure is the answer. The
// results are string literals, so the view outlives the call.
std::string_view EventSystem::WhyNotPressable(const Button& button) {
    if (!button.gameObject()->activeInHierarchy() || !button.enabled()) return "hidden (inactive)";
    const Canvas* canvas = button.gameObject()->GetComponentInParent<Canvas>();
    if (!canvas) return "not on a canvas";
    for (Transform* t = button.transform(); t; t = t->parent()) {
        if (const Canvas* c = t->gameObject()->GetComponent<Canvas>(); c && !c->enabled()) return "hidden (canvas disabled)";
    }
    if (CanvasGroup::EffectOn(button.gameObject()).alpha <= 0.001f) return "hidden (faded out)";
    if (!button.IsInteractable()) return "not interactable";
    const auto* rt = dynamic_cast<const RectTransform*>(button.transform());
    if (!rt) return "no rect";
    const Vector2 centre = RectCentre(*rt);
    if (canvas->rootCanvas()->renderMode() != RenderMode::WorldSpace) {
        const Vector2 screen = Canvas::screenSize();
        // The upper edges are exclusive: on a screen 1920 wide, x = 1919.5 passes and x = 1920 is
        // off screen.
        if (centre.x < 0 || centre.y < 0 || centre.x >= screen.x || centre.y >= screen.y) return "off screen";
        GameObject* hit = RaycastTop(centre);
        GameObject* owner = nullptr;
        // Comparing the click owner rather than the hit itself lets the button's own label or icon
        // lie over its centre.
        FindEventHandler<IPointerClickHandler>(hit, &owner);
        if (owner != button.gameObject()) return "covered by another element";
    }
    return {};
}

bool EventSystem::PressButton(std::string_view name) {
    UISystem::EnsureInstalled();
    Canvas::UpdateCanvases();
    const std::vector<Button*> buttons = GameObject::FindObjectsOfType<Button>();
    const Button* first = nullptr;
    for (Button* b : buttons) {
        if (b->gameObject()->name() != name) continue;
        // Names may repeat: the first pressable match is pressed, and the first match of any kind
        // is kept only to explain a refusal.
        if (!first) first = b;
        if (!WhyNotPressable(*b).empty()) continue;
        const auto* rt = dynamic_cast<const RectTransform*>(b->transform());
        const Vector2 centre = RectCentre(*rt);
        // Ends any held press and the hover first, so the tap begins from a neutral state.
        if (S().pressing) CancelPress();
        const Canvas* canvas = b->gameObject()->GetComponentInParent<Canvas>();
        if (canvas->rootCanvas()->renderMode() == RenderMode::WorldSpace) {
            // No screen point to route through: press it directly, as a submit would.
            return b->Press();
        }
        Tap(centre);
        return true;
    }
    if (!first) {
        Log::Warning("PressButton: no active button named \"" + std::string(name) + "\"");
    } else {
        Log::Warning("PressButton: button \"" + std::string(name) + "\" is " + std::string(WhyNotPressable(*first)));
    }
    return false;
}

void EventSystem::Poll() {
    S();  // made (with its room) before the first tap, not by it
    Canvas::UpdateCanvases();
    const std::span<const PointerEvent> events = Input::pointerEvents();
    for (size_t i = 0; i < events.size(); ++i) {
        const PointerEvent& e = events[i];
        switch (e.type) {
            case PointerEventType::Down: PointerDown(e.screen); break;
            // A skipped move leaves the stored position alone. With no press and moves to x = 10,
            // 20 and 30, only the last one runs, and its delta covers the whole run.
            case PointerEventType::Move:
                // Hovering only needs the last of a run of moves; a held press takes every one.
                if (!S().pressing && i + 1 < events.size() && events[i + 1].type == PointerEventType::Move) break;
                PointerMove(e.screen);
                break;
            case PointerEventType::Up: PointerUp(e.screen); break;
            case PointerEventType::Cancel: CancelPress(); break;
        }
    }
}

// Does not stop at the first receiver: each enabled one on the object and its parents gets the
// message, nearest object first.
void EventSystem::SendDragMessageUpwards(GameObject* object, bool ended, const PointerEventData& e) {
    for (Transform* t = object ? object->transform() : nullptr; t; t = t->parent()) {
        GameObject* go = t->gameObject();
        for (size_t i = 0; i < go->componentCount(); ++i) {
            Component* c = go->componentAt(i);
            if (!c->isActiveAndEnabled()) continue;
            if (auto* r = dynamic_cast<IDragMessageReceiver*>(c)) {
                if (ended) r->onDragEnded(e);
                else r->onDrag(e);
            }
        }
    }
}

}  // namespace gf
