#pragma once
// Marker the localization pass attaches to every text widget it has processed. Its presence
// means "already translated once": later passes leave the widget's current text alone, unless
// scene data sets `useForLocalization`, in which case they translate `textForLocalization`
// again (a widget whose authored text must follow a language change).
#include <string>

#include "platform/Component.h"

namespace gf {

class TextForLocalization : public Component {
public:
    TextForLocalization() = default;
    TextForLocalization(std::string text, bool use)
        : textForLocalization(std::move(text)), useForLocalization(use) {}

    // The widget's text before its first localization (authored English or key).
    std::string textForLocalization;
    // Set by scene data only; the manager writes false when it attaches the marker.
    bool useForLocalization = false;
};

}  // namespace gf
