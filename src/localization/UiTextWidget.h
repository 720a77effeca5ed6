#pragma once
// The UI kit's Text as localization sees it (see TextWidgetAccess). Registered by the
// localization manager when it first awakes.
#include <memory>

#include "localization/TextWidgetAccess.h"

namespace gf {

class UiTextWidget final : public TextWidgetAccess {
public:
    static std::shared_ptr<const TextWidgetAccess> Access();

    bool Owns(const Component& widget) const override;
    void CollectActive(std::vector<Component*>& out) const override;
    Component* FindOn(const GameObject& object) const override;
    std::string GetText(const Component& widget) const override;
    void SetText(Component& widget, std::string_view text) const override;
    float RectWidth(const Component& widget) const override;
    bool LayOut(const Component& widget, std::string_view text, float width, float height,
                TextLayoutLines& out) const override;
};

}  // namespace gf
