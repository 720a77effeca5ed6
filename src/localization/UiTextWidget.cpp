/*
 * Gives localization access to the UI kit's Text through an adapter without fields of its own.
 * Owns makes the checked type test; the other calls that take a widget cast without checking and
 * so must only receive components that Owns accepted.
 */
#include "localization/UiTextWidget.h"

#include "platform/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"

namespace gf {

std::shared_ptr<const TextWidgetAccess> UiTextWidget::Access() {
    // Created on the first call and shared from then on.
    static const std::shared_ptr<const TextWidgetAccess> access = std::make_shared<UiTextWidget>();
    return access;
}

bool UiTextWidget::Owns(const Component& widget) const { return dynamic_cast<const Text*>(&widget) != nullptr; }

void UiTextWidget::CollectActive(std::vector<Component*>& out) const {
    for (Text* text : GameObject::FindObjectsOfType<Text>()) out.push_back(text);
}

Component* UiTextWidget::FindOn(const GameObject& object) const { return object.GetComponent<Text>(); }

std::string UiTextWidget::GetText(const Component& widget) const {
    return static_cast<const Text&>(widget).text();
}

void UiTextWidget::SetText(Component& widget, std::string_view text) const {
    static_cast<Text&>(widget).SetText(text);
}

float UiTextWidget::RectWidth(const Component& widget) const {
    const RectTransform* rect = static_cast<const Text&>(widget).rectTransform();
    // A widget without a rectangle counts as zero wide.
    return rect ? rect->rect().width : 0.0f;
}

bool UiTextWidget::LayOut(const Component& widget, std::string_view text, float width, float height,
                          TextLayoutLines& out) const {
    const Text& label = static_cast<const Text&>(widget);
    TextGenerationSettings settings = label.GetGenerationSettings(Vector2{width, height});
    // Anchor and scale replace the widget's own values in this copy only; the label is const here.
    settings.textAnchor = TextAnchor::MiddleCenter;
    settings.scaleFactor = 1.0f;
    TextLayout layout;
    // On failure `out` keeps what the caller passed in.
    if (!layout.Populate(text, settings)) return false;
    out.lineCount = layout.lineCount();
    out.lineStartBytes.clear();
    for (const UILineInfo& line : layout.lines()) out.lineStartBytes.push_back(line.startByteIdx);
    return true;
}

}  // namespace gf
