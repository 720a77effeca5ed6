#pragma once
// The narrow view of a text widget that localization needs: read and write its text, find the
// active ones, and lay a candidate text out with the widget's own settings (for the
// right-to-left re-flow). Each kind of text widget (the UI kit's Text, test doubles) provides
// one TextWidgetAccess and registers it with TextLocalizationManager::RegisterTextWidgetKind.
//
// Widgets are passed as the Component that is the widget; an access only ever receives
// components for which its Owns() said yes. All calls are main-thread, within one frame.
#include <string>
#include <string_view>
#include <vector>

namespace gf {

class Component;
class GameObject;

// Lines of a trial layout. `lineStartBytes[i]` is the byte offset, in the laid-out UTF-8 text,
// of line i's first character; `lineCount` is the count the layout reports (a mismatch with
// the records makes the re-flow give up, as an inconsistent layout must not cut text).
struct TextLayoutLines {
    int lineCount = 0;
    std::vector<int> lineStartBytes;
};

class TextWidgetAccess {
public:
    virtual ~TextWidgetAccess() = default;

    virtual bool Owns(const Component& widget) const = 0;
    // Appends every widget of this kind whose object is active in the hierarchy (templates
    // excluded), in creation order.
    virtual void CollectActive(std::vector<Component*>& out) const = 0;
    // The first widget of this kind on `object` itself, or nullptr.
    virtual Component* FindOn(const GameObject& object) const = 0;

    virtual std::string GetText(const Component& widget) const = 0;
    virtual void SetText(Component& widget, std::string_view text) const = 0;

    // Width of the widget's rectangle, canvas units.
    virtual float RectWidth(const Component& widget) const = 0;
    // Lays `text` out with the widget's font, size, style, colour, rich text, best fit and
    // overflow settings, centred, at scale 1, in a box `width` x `height` canvas units.
    // False when no layout could be made.
    virtual bool LayOut(const Component& widget, std::string_view text, float width, float height,
                        TextLayoutLines& out) const = 0;
};

}  // namespace gf
