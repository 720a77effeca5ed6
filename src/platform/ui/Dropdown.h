#pragma once
// Dropdown: a caption showing the chosen option, and on click a list of every option to pick
// from. Setting value clamps it to the options, refreshes the caption, and fires onValueChanged
// only when it changed.
//
// Show() builds the list under the root canvas: a full-screen "Blocker" (a canvas of sorting
// order 29999 with an invisible touch area: a tap outside the list closes it) and the
// "Dropdown List" canvas of sorting order 30000 just below the dropdown, one toggle per option,
// the current one on. Picking an option sets value and hides the list. Hide() fades the list
// out over 0.15 s and destroys it after that delay in real time; the blocker goes at once.

#include <memory>
#include <string>
#include <vector>

#include "platform/Ref.h"
#include "platform/Sprite.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

namespace gf {

class Text;
class UIImage;

class Dropdown : public Selectable, public IPointerClickHandler {
public:
    struct OptionData {
        std::string text;
        std::shared_ptr<Sprite> image;
    };

    std::vector<OptionData> options;
    UIEvent<int> onValueChanged;

    // Look of the list (canvas units / colours).
    float itemHeight = 80.0f;
    int itemFontSize = 40;
    Color listColor{1, 1, 1, 1};
    Color itemTextColor{0.1f, 0.1f, 0.1f, 1};
    Color checkColor{0.3f, 0.6f, 1.0f, 0.35f};

    Text* captionText() const { return captionText_.get(); }
    void SetCaptionText(Text* t);
    UIImage* captionImage() const { return captionImage_.get(); }
    void SetCaptionImage(UIImage* i);

    int value() const { return value_; }
    void SetValue(int v) { Set(v, true); }
    void SetValueWithoutNotify(int v) { Set(v, false); }
    void RefreshShownValue();
    void AddOptions(const std::vector<std::string>& texts);
    void ClearOptions();

    void Show();
    void Hide();
    bool IsExpanded() const { return static_cast<bool>(list_); }
    // The open list (tests and the bot pick options by name: "Item 2: <text>").
    GameObject* listObject() const { return list_.get(); }

    void OnPointerClick(PointerEventData& e) override;
    void Start() override;
    void OnDisable() override;

private:
    void Set(int v, bool notify);

    int value_ = 0;
    Ref<Text> captionText_;
    Ref<UIImage> captionImage_;
    Ref<GameObject> list_;
    Ref<GameObject> blocker_;
};

}  // namespace gf
