/*
 * Keeps a chosen index in step with its caption, and builds a temporary list of toggles when
 * clicked. Show creates the blocker and the list under the root canvas, and their listeners lead
 * back to SetValue and Hide. Both objects live outside the dropdown's own subtree, so Hide and
 * OnDisable have to destroy them explicitly. The listeners and the delayed destroy hold Refs and
 * test them before use, as their objects may be gone by then.
 */
#include "platform/ui/Dropdown.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/Routine.h"
#include "platform/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RaycastTarget.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIImage.h"

namespace gf {
namespace {

// Serves as both fade time and destroy delay, so the list goes just as it becomes invisible.
constexpr float kHideSeconds = 0.15f;

// Runs on the shared runner so the list goes even if the dropdown is deactivated meanwhile.
Routine DestroyAfterRealSeconds(Ref<GameObject> object, float seconds) {
    co_await RealSeconds(seconds);
    // The list may have been destroyed during the wait, for example along with its root canvas.
    if (GameObject* go = object.get()) Destroy(go);
}

RectTransform* AddRect(GameObject* go) { return go->AddComponent<RectTransform>(); }

}  // namespace

void Dropdown::SetCaptionText(Text* t) {
    captionText_ = t;
    RefreshShownValue();
}

void Dropdown::SetCaptionImage(UIImage* i) {
    captionImage_ = i;
    RefreshShownValue();
}

void Dropdown::Set(int v, bool notify) {
    // With three options, 7 becomes 2 and -1 becomes 0; with no options the index is 0.
    const int clamped = options.empty() ? 0 : std::clamp(v, 0, static_cast<int>(options.size()) - 1);
    if (clamped == value_) {
        // The caption is refreshed even for an equal index, since the option's text or image may
        // have changed.
        RefreshShownValue();
        return;
    }
    // Stored before the event fires, so a listener that reads value() gets the new index.
    value_ = clamped;
    RefreshShownValue();
    if (notify) onValueChanged.Invoke(value_);
}

void Dropdown::RefreshShownValue() {
    // Clamps again because options is public and may have shrunk since value_ was set; value_
    // itself is left alone.
    const OptionData* shown = options.empty() ? nullptr : &options[static_cast<size_t>(std::clamp(value_, 0, static_cast<int>(options.size()) - 1))];
    if (Text* t = captionText_.get()) t->SetText(shown ? shown->text : std::string());
    if (UIImage* i = captionImage_.get()) {
        i->sprite = shown ? shown->image : nullptr;
        i->SetEnabled(shown && shown->image);
    }
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const std::string& t : texts) options.push_back(OptionData{t, nullptr});
    RefreshShownValue();
}

// Resets the index without firing onValueChanged.
void Dropdown::ClearOptions() {
    options.clear();
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::Start() { RefreshShownValue(); }

// Removes an open list at once, without the fade that Hide gives it.
void Dropdown::OnDisable() {
    Selectable::OnDisable();
    if (GameObject* b = blocker_.get()) Destroy(b);
    if (GameObject* l = list_.get()) Destroy(l);
    blocker_ = nullptr;
    list_ = nullptr;
}

void Dropdown::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    Show();
}

void Dropdown::Show() {
    // A list that is already open is kept, so repeated clicks do not stack up lists.
    if (!IsActiveAndInteractable() || IsExpanded()) return;
    const Canvas* own = gameObject()->GetComponentInParent<Canvas>();
    if (!own) return;
    Canvas* root = own->rootCanvas();
    auto* rootRect = dynamic_cast<RectTransform*>(root->transform());
    auto* selfRect = dynamic_cast<RectTransform*>(transform());
    if (!rootRect || !selfRect) return;

    // Full-screen blocker: a tap anywhere outside the list closes it.
    GameObject* blocker = GameObject::Create("Blocker", root->transform());
    AddRect(blocker)->Stretch();
    auto* blockerCanvas = blocker->AddComponent<Canvas>();
    blockerCanvas->SetOverrideSorting(true);
    // One below the list's order, so taps on the list reach its items before the blocker.
    blockerCanvas->SetSortingOrder(29999);
    blocker->AddComponent<RaycastTarget>();
    auto* blockerButton = blocker->AddComponent<Button>();
    blockerButton->transition = Selectable::Transition::None;
    Ref<Dropdown> self(this);
    blockerButton->onClick.AddListener([self] {
        if (Dropdown* d = self.get()) d->Hide();
    });
    blocker_ = blocker;

    // The list, just below the dropdown in the root canvas's units (above it if there is no room).
    Vector3 corners[4];
    selfRect->GetWorldCorners(corners);
    // Corners 0 and 2 are the bottom left and top right in world space; the list is sized and
    // placed in the root's local units.
    const Vector3 bottomLeft = rootRect->InverseTransformPoint(corners[0]);
    const Vector3 topRight = rootRect->InverseTransformPoint(corners[2]);
    const float width = topRight.x - bottomLeft.x;
    // An empty dropdown still gets a list one row high.
    const float height = itemHeight * static_cast<float>(std::max<size_t>(options.size(), 1));
    const Rect rootR = rootRect->rect();
    float top = bottomLeft.y;
    // Flips only if the list overflows below and fits above. With the dropdown at -900..-820, a
    // height of 240 and a root of -1024..1024, the bottom would be -1140, so top becomes -580 and
    // the list ends at -820. If neither side fits, it stays below.
    if (top - height < rootR.yMin() && topRight.y + height <= rootR.yMax()) top = topRight.y + height;

    GameObject* list = GameObject::Create("Dropdown List", root->transform());
    auto* listRect = AddRect(list);
    // A top-left pivot makes the position below the list's top-left corner.
    listRect->SetPivot(Vector2{0, 1});
    listRect->SetSizeDelta(Vector2{width, height});
    listRect->SetAnchoredPosition(Vector2{bottomLeft.x, top});
    auto* listCanvas = list->AddComponent<Canvas>();
    listCanvas->SetOverrideSorting(true);
    listCanvas->SetSortingOrder(30000);
    // Gives Hide something to fade and to switch input off with.
    list->AddComponent<CanvasGroup>();
    list->AddComponent<UIImage>()->SetColor(listColor);

    const std::shared_ptr<Font> font = captionText_ ? captionText_->font() : Font::Default();
    for (size_t i = 0; i < options.size(); ++i) {
        GameObject* item = GameObject::Create("Item " + std::to_string(i) + ": " + options[i].text, list->transform());
        auto* itemRect = AddRect(item);
        // Anchored to both sides of the list's top edge, so a width delta of 0 means full width.
        // At 80 units per row, item 2 sits at -160.
        itemRect->SetAnchors(Vector2{0, 1}, Vector2{1, 1});
        itemRect->SetPivot(Vector2{0.5f, 1});
        itemRect->SetSizeDelta(Vector2{0, itemHeight});
        itemRect->SetAnchoredPosition(Vector2{0, -itemHeight * static_cast<float>(i)});
        auto* background = item->AddComponent<UIImage>();
        background->SetColor(Color{1, 1, 1, 0.001f});  // touchable, practically invisible

        GameObject* check = GameObject::Create("Item Checkmark", item->transform());
        AddRect(check)->Stretch();
        auto* checkImage = check->AddComponent<UIImage>();
        checkImage->SetColor(checkColor);
        // The checkmark and label ignore rays, so the background takes the touch for the whole
        // row.
        checkImage->raycastTarget = false;

        GameObject* label = GameObject::Create("Item Label", item->transform());
        auto* labelRect = AddRect(label);
        labelRect->Stretch();
        labelRect->SetOffsetMin(Vector2{20, 0});
        auto* text = label->AddComponent<Text>();
        text->SetFont(font);
        text->SetFontSize(itemFontSize);
        text->SetColor(itemTextColor);
        text->SetAlignment(TextAnchor::MiddleLeft);
        text->SetText(options[i].text);
        text->raycastTarget = false;

        auto* toggle = item->AddComponent<Toggle>();
        toggle->SetTargetGraphic(background);
        toggle->toggleTransition = Toggle::ToggleTransition::None;
        toggle->SetGraphic(checkImage);
        // Set silently and before the listener is added, so building the list cannot count as a
        // pick.
        toggle->SetIsOnWithoutNotify(static_cast<int>(i) == value_);
        const int index = static_cast<int>(i);
        // The toggle's new state is ignored: tapping the current row switches it off, yet the
        // value stays and the list just closes.
        toggle->onValueChanged.AddListener([self, index](bool) {
            if (Dropdown* d = self.get()) {
                d->SetValue(index);
                d->Hide();
            }
        });
    }
    list_ = list;
}

void Dropdown::Hide() {
    if (GameObject* b = blocker_.get()) Destroy(b);
    blocker_ = nullptr;
    GameObject* list = list_.get();
    // Cleared before the fade, so IsExpanded() is false at once and a new list can open while this
    // one fades.
    list_ = nullptr;
    if (!list) return;
    if (auto* group = list->GetComponent<CanvasGroup>()) {
        // Stops the fading list from accepting another pick or swallowing touches.
        group->interactable = false;
        group->blocksRaycasts = false;
        // Runs in unscaled time to match the real-time destroy delay, even when the game is
        // paused.
        Tween::Alpha(group, 0.0f, kHideSeconds).SetIgnoreTimeScale(true);
    }
    RoutineRunner::Instance().StartRoutine(DestroyAfterRealSeconds(Ref<GameObject>(list), kHideSeconds));
}

}  // namespace gf
