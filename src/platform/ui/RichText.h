#pragma once
// Rich text markup of the text widget: the tags the game writes into its texts.
//   <b>...</b>                        bold (the bold face of the font, or an emboldened regular)
//   <i>...</i>                        italic (a slanted regular; none of our faces has an italic)
//   <color=#rrggbb>...</color>        also #rrggbbaa and the names red, green, blue, white,
//                                     black, yellow, cyan, magenta, grey/gray, orange
//   <size=N>...</size>                N in canvas units (like the font size), 1..300
// A tag that is not one of these, or is malformed, is ordinary text and drawn as typed. A
// closing tag closes the innermost open tag of its kind; a stray closing tag is ordinary text.
// Tags left open run to the end of the text.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/Math.h"

namespace gf {

struct RichStyle {
    bool hasColor = false;
    Color color{1, 1, 1, 1};
    int size = 0;  // 0 = the widget's font size
    bool bold = false;
    bool italic = false;

    bool operator==(const RichStyle& o) const {
        return hasColor == o.hasColor && (!hasColor || (color.r == o.color.r && color.g == o.color.g &&
                                                        color.b == o.color.b && color.a == o.color.a)) &&
               size == o.size && bold == o.bold && italic == o.italic;
    }
};

// Output of the parser, one entry per input code point.
struct RichChar {
    bool isTag;          // part of a recognised tag: takes no space and draws nothing
    uint16_t styleIndex; // into RichTextParse::styles (meaningless for tags)
};

class RichTextParser {
public:
    // Parses `text` (code points). With `enabled` false every character is plain text in the
    // base style. Reuses its buffers: steady-state parsing allocates nothing.
    void Parse(std::span<const char32_t> text, bool enabled);

    const std::vector<RichChar>& chars() const { return chars_; }
    const std::vector<RichStyle>& styles() const { return styles_; }

    // Parses a colour value as written after "color=" ("#rrggbb", "#rrggbbaa" or a name).
    static bool ParseColor(std::span<const char32_t> value, Color& out);

    // Room for a text of `characters` code points (see TextLayout::Reserve).
    void Reserve(size_t characters) {
        chars_.reserve(characters);
        styles_.reserve(8);
    }

private:
    struct Open {
        enum class Kind : uint8_t { Bold, Italic, Color, Size } kind;
        Color color;
        int size;
    };
    uint16_t StyleIndexFor(const RichStyle& style);
    RichStyle CurrentStyle() const;

    std::vector<RichChar> chars_;
    std::vector<RichStyle> styles_;
    std::vector<Open> stack_;
};

}  // namespace gf
