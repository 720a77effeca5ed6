#pragma once
// EventSystem: routes the pointer to UI elements (one pointer: mouse and touch are unified).
//
// Each frame, in the input phase, Poll() reads Input's pointer and feeds it here; tests and the
// autoplay bot inject the same events directly. Events go to the topmost raycast hit (see
// Canvas::RaycastAll: the graphic drawn last among those that block raycasts):
//   press    PointerDown to the nearest handler up from the hit (if none, the nearest click
//            handler becomes the pressed object); the nearest drag handler is remembered and
//            gets InitializePotentialDrag.
//   move     once the pointer is >= pixelDragThreshold (10 px) from the press point: BeginDrag
//            to the drag handler; if the pressed object is not the drag handler (a button inside
//            a scroll view) it gets PointerUp and loses the click; then Drag on every move.
//   release  PointerUp to the pressed object (even off it); PointerClick when the click handler
//            under the pointer now is the pressed object and the click was not lost; EndDrag if
//            dragging.
//   cancel   (focus loss, CancelPress) PointerUp and EndDrag, never a click; hover ends.
//   hover    every press and move sends PointerExit/PointerEnter as the object under the
//            pointer changes (a mouse pointer keeps hovering after a release).
// All positions are screen pixels of the game view, origin bottom-left, y up.
//
// Class-wide state, reset by Reset() (registered as an engine reset hook).

#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/ui/PointerEventData.h"

namespace gf {

class Button;

class EventSystem {
public:
    // ---- pointer input (processed at once) ----
    static void PointerDown(Vector2 screen, PointerButton button = PointerButton::Left);
    static void PointerMove(Vector2 screen);
    static void PointerUp(Vector2 screen);
    // Ends a press without a click (focus lost, pointer cancelled).
    static void CancelPress();
    // Down then up at one point.
    static void Tap(Vector2 screen);
    // A press at `from`, moves in `steps` equal parts to `to`, and a release there (no frames
    // pass in between; run frames around it for inertia).
    static void Drag(Vector2 from, Vector2 to, int steps = 8);

    // Presses the active button named `name` the way a player would: down and up at the centre
    // of its rect through the normal routing. Refuses, with a warning naming the reason, a button
    // that is missing, hidden (inactive, on a disabled canvas, or faded out by its canvas group),
    // not interactable, off screen, or covered by another element at its centre.
    static bool PressButton(std::string_view name);
    // The reason PressButton would refuse, or empty when it would press.
    static std::string_view WhyNotPressable(const Button& button);

    // Topmost UI object under a screen point that takes raycasts, or null.
    static GameObject* RaycastTop(Vector2 screen);
    static bool IsPointerOverUI(Vector2 screen) { return RaycastTop(screen) != nullptr; }
    // True while a press is held.
    static bool isPressing();
    static const PointerEventData& pointer();

    static int pixelDragThreshold();
    static void SetPixelDragThreshold(int pixels);

    // Reads Input's pointer once per frame (engine input phase). Also updates the canvases.
    static void Poll();

    // Sends onDrag (ended false) or onDragEnded to every IDragMessageReceiver on `object` and
    // each of its parents.
    static void SendDragMessageUpwards(GameObject* object, bool ended, const PointerEventData& e);

    static void Reset();
};

}  // namespace gf
