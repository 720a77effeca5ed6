#pragma once
// Pointer events of the UI and the interfaces that receive them. A component receives an event
// by deriving from the interface; the event system delivers each event to the first active and
// enabled component implementing it on the object hit or, walking up, on its nearest parent
// (a press on a button's label reaches the button).

#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace gf {

enum class PointerButton : uint8_t { Left, Right, Middle };

// One pointer's state as the event system sees it. Positions are screen pixels of the game view
// (origin bottom-left, y up), the same space as Input's pointer.
struct PointerEventData {
    Vector2 position;          // now
    Vector2 delta;             // since the previous event of this press
    Vector2 pressPosition;     // where the press began
    PointerButton button = PointerButton::Left;
    Ref<GameObject> pointerCurrentRaycast;  // topmost raycast hit under the pointer now (may be null)
    Ref<GameObject> pointerPressRaycast;    // hit at the press
    Ref<GameObject> pointerPress;           // object whose handler got the press (down or click)
    Ref<GameObject> pointerDrag;            // object whose handler gets the drag events
    Ref<GameObject> pointerEnter;           // deepest object the pointer is over (hover)
    bool eligibleForClick = false;          // cleared when a drag begins or the press is cancelled
    bool dragging = false;
    bool useDragThreshold = true;
    int clickCount = 0;
};

// Hover: the pointer entered / left this object's area. Sent to every object from the one hit up
// to (not including) the nearest ancestor shared with the previous hit.
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};

// Messages a drag sends up the hierarchy (see EventSystem::SendDragMessageUpwards): every
// component implementing this on the object and on each of its parents receives them; having
// no receiver is fine.
class IDragMessageReceiver {
public:
    virtual ~IDragMessageReceiver() = default;
    virtual void onDrag(const PointerEventData& e) {}
    virtual void onDragEnded(const PointerEventData& e) {}
};

// Finds the handler of interface I for an event on `object`: the first active-and-enabled
// component implementing I on the object or its nearest parent. Returns the component as I,
// and its object through `owner` when given.
template <class I>
I* FindEventHandler(GameObject* object, GameObject** owner = nullptr) {
    for (Transform* t = object ? object->transform() : nullptr; t; t = t->parent()) {
        GameObject* go = t->gameObject();
        if (!go->activeInHierarchy()) continue;
        for (size_t i = 0; i < go->componentCount(); ++i) {
            Component* c = go->componentAt(i);
            if (!c->isActiveAndEnabled()) continue;
            if (auto* h = dynamic_cast<I*>(c)) {
                if (owner) *owner = go;
                return h;
            }
        }
    }
    return nullptr;
}

// The handler of I on exactly this object (no walk), or null.
template <class I>
I* GetEventHandler(GameObject* object) {
    if (!object || !object->activeInHierarchy()) return nullptr;
    for (size_t i = 0; i < object->componentCount(); ++i) {
        Component* c = object->componentAt(i);
        if (!c->isActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<I*>(c)) return h;
    }
    return nullptr;
}

}  // namespace gf
