#pragma once
// Arabic text prepared for a renderer that lays glyphs strictly left to right.
//
// Our text layout places code points one after another from left to right and has no
// joining logic of its own, so Arabic must arrive already joined and already in visual
// order. `ArabicShaping::Shape` does both: every letter becomes its contextual
// presentation form (isolated, initial, medial, final; lam followed by alef becomes one
// ligature glyph), and the whole text is reordered from reading order into display
// order with the bidirectional algorithm on a right-to-left paragraph, so digits and Latin
// words inside an Arabic sentence keep their own left-to-right order.
//
// The text is treated as one paragraph and one line: a line break is reordered like any
// other character, so a multi-line text comes back with its last line first. The
// right-to-left re-flow of the localization manager relies on exactly that.
//
// Any byte sequence is accepted: malformed UTF-8 becomes U+FFFD. Pure function, no state,
// callable from any thread.

#include <string>
#include <string_view>

namespace gf {

class ArabicShaping {
public:
    // UTF-8 in reading order -> UTF-8 in visual order with presentation forms.
    static std::string Shape(std::string_view logicalUtf8);
};

}  // namespace gf
