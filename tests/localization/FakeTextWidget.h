#pragma once
// A text widget stand-in for localization tests: a component holding a string, and a
// TextWidgetAccess whose trial layout wraps at spaces on a fixed number of characters per line
// (width in canvas units / `charWidth`), so a test decides exactly where lines break.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "localization/TextLocalizationManager.h"
#include "localization/TextWidgetAccess.h"
#include "platform/GameObject.h"
#include "platform/ui/Utf8.h"

namespace gf::test {

class FakeText : public Component {
public:
    FakeText() = default;
    explicit FakeText(std::string t, float w = 100.0f) : text(std::move(t)), width(w) {}
    std::string text;
    float width = 100.0f;   // rectangle width, canvas units
    int layouts = 0;        // trial layouts made for this widget
    bool failLayout = false;
    bool inconsistentLayout = false;  // report one line more than there are records
};

class FakeTextAccess final : public TextWidgetAccess {
public:
    static constexpr float charWidth = 10.0f;

    static void EnsureRegistered() {
        static const bool once = [] {
            TextLocalizationManager::RegisterTextWidgetKind(std::make_shared<FakeTextAccess>());
            return true;
        }();
        (void)once;
    }

    bool Owns(const Component& w) const override { return dynamic_cast<const FakeText*>(&w) != nullptr; }
    void CollectActive(std::vector<Component*>& out) const override {
        for (FakeText* t : GameObject::FindObjectsOfType<FakeText>()) out.push_back(t);
    }
    Component* FindOn(const GameObject& o) const override { return o.GetComponent<FakeText>(); }
    std::string GetText(const Component& w) const override { return static_cast<const FakeText&>(w).text; }
    void SetText(Component& w, std::string_view t) const override { static_cast<FakeText&>(w).text = std::string(t); }
    float RectWidth(const Component& w) const override { return static_cast<const FakeText&>(w).width; }

    // Greedy word wrap: a line holds at most width/charWidth code points; breaks after a space.
    bool LayOut(const Component& w, std::string_view text, float width, float, TextLayoutLines& out) const override {
        auto& fake = const_cast<FakeText&>(static_cast<const FakeText&>(w));
        ++fake.layouts;
        if (fake.failLayout) return false;
        const size_t perLine = std::max<size_t>(1, static_cast<size_t>(width / charWidth));
        std::vector<DecodedChar> chars;
        DecodeUtf8(text, chars);
        out.lineStartBytes.clear();
        size_t lineStart = 0;  // index into chars
        while (lineStart < chars.size()) {
            out.lineStartBytes.push_back(static_cast<int>(chars[lineStart].byteOffset));
            size_t end = std::min(chars.size(), lineStart + perLine);
            if (end < chars.size()) {
                size_t lastSpace = end;
                for (size_t i = end; i > lineStart; --i) {
                    if (chars[i - 1].codepoint == ' ') { lastSpace = i; break; }
                }
                end = lastSpace;
            }
            lineStart = end;
        }
        out.lineCount = static_cast<int>(out.lineStartBytes.size()) + (fake.inconsistentLayout ? 1 : 0);
        return true;
    }
};

}  // namespace gf::test
