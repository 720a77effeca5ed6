/*
 * Replaces the text of the widget on its own object with the translation, and does nothing where
 * no known widget is found.
 */
#include "localization/TextLocalization.h"

#include "localization/TextLocalizationManager.h"

namespace gf {

void TextLocalization::Start() {
    TextLocalizationManager::WidgetRef widget = TextLocalizationManager::FindTextWidgetOn(*gameObject());
    if (!widget) return;
    const std::string current = widget.kind->GetText(*widget.component);
    widget.kind->SetText(*widget.component, TextLocalizationManager::GetLocalizedText(current, true));
}

}  // namespace gf
