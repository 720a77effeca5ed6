#pragma once
// Text layout ("text generator"): turns a UTF-8 string and the settings of a text widget into
// lines, per-character cursor positions and glyph quads.
//
// Pipeline: UTF-8 decode (bad bytes -> U+FFFD) -> rich text tags -> font per character along
// the font's fallback chain -> bidirectional levels (FriBidi) -> HarfBuzz shaping per run ->
// line breaking (wrap at word boundaries, explicit '\n') -> best fit -> vertical truncation ->
// alignment -> visual order per line -> glyphs from the shared atlas.
//
// Units: everything the layout outputs is in *generator pixels* = canvas units x scaleFactor,
// with the origin at the rectangle's pivot and y up (a line's topY is above its baseline).
// Divide by scaleFactor to get the widget's local units.
//
// Indices: characters are counted in code points of the source string, tags and newlines
// included (a multi-byte UTF-8 sequence is one character; so is each U+FFFD that replaced a bad
// byte run). `characters()` holds one entry per character plus one terminating entry (the caret
// after the last character). Use `byteIndexOfChar` to cut the UTF-8 source at a character.
//
// Text already shaped into Arabic presentation forms (U+FB50-U+FDFF, U+FE70-U+FEFF) and stored
// reversed is drawn as it stands, left to right: a paragraph containing such characters gets
// no bidirectional reordering. Other right-to-left text is reordered and shaped here.
//
// A TextLayout keeps its buffers between calls: re-populating a layout with a text of similar
// size allocates nothing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/ui/Font.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Utf8.h"

struct hb_buffer_t;

namespace gf {

// The nine alignments, numbered row by row as the scenes store them.
enum class TextAnchor : int {
    UpperLeft = 0, UpperCenter = 1, UpperRight = 2,
    MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5,
    LowerLeft = 6, LowerCenter = 7, LowerRight = 8,
};
enum class HorizontalWrapMode : int { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode : int { Truncate = 0, Overflow = 1 };
enum class FontStyle : int { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

struct TextGenerationSettings {
    const Font* font = nullptr;  // null: Font::Default()
    int fontSize = 14;           // canvas units, clamped to 0..300
    FontStyle fontStyle = FontStyle::Normal;
    float lineSpacing = 1.0f;    // multiple of the line height between line tops
    bool richText = true;
    TextAnchor textAnchor = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;
    Vector2 generationExtents{0, 0};  // the rectangle, in canvas units
    Vector2 pivot{0.5f, 0.5f};        // of the rectangle, 0..1
    float scaleFactor = 1.0f;         // generator pixels per canvas unit (> 0)

    bool operator==(const TextGenerationSettings&) const = default;
};

struct UILineInfo {
    int startCharIdx = 0;    // first character of the line
    int startByteIdx = 0;    // the same position as a byte offset in the UTF-8 source
    float height = 0;        // generator pixels
    float topY = 0;          // top of the line, generator pixels, y up from the pivot
    float leading = 0;       // extra gap to the next line (from lineSpacing)
};

struct UICharInfo {
    Vector2 cursorPos;       // caret before the character: x on the line, y = the line's topY
    float charWidth = 0;     // advance, generator pixels (0 for tags and newlines)
};

// One glyph to draw. Positions in generator pixels (y up); texture coordinates in the atlas
// page (0..1, v down). `styleColor` < 0: the widget's colour; else index into styleColors().
struct TextQuad {
    float left, bottom, right, top;
    float u0, v0, u1, v1;
    int16_t styleColor;
};

class TextLayout {
public:
    TextLayout();
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // Lays out `text`. Never fails on any input; returns false only when no font is available
    // (the layout is then empty).
    bool Populate(std::string_view text, const TextGenerationSettings& settings);

    const std::vector<UILineInfo>& lines() const { return lines_; }
    const std::vector<UICharInfo>& characters() const { return characters_; }
    const std::vector<TextQuad>& quads() const { return quads_; }
    const std::vector<Color>& styleColors() const { return styleColors_; }
    int lineCount() const { return static_cast<int>(lines_.size()); }
    int characterCount() const { return static_cast<int>(characters_.size()); }
    // Characters on lines that were not truncated.
    int characterCountVisible() const { return characterCountVisible_; }
    // The font size chosen by best fit (canvas units); the font size when best fit is off.
    int fontSizeUsedForBestFit() const { return fontSizeUsed_; }
    // Width of the widest line and height of all lines (before truncation), generator pixels.
    float preferredWidth() const { return preferredWidth_; }
    float preferredHeight() const { return preferredHeight_; }
    // Atlas generation the quads were made under (see GlyphAtlas).
    uint32_t atlasGeneration() const { return atlasGeneration_; }
    // Byte offset in the source of character `charIndex` (the source length past the end).
    int byteIndexOfChar(int charIndex) const;

private:
    struct Para { int visBegin, visEnd, srcBegin, srcEnd; bool bidi; };
    struct Line { int visBegin, visEnd, srcStart, para; float width, maxSize; bool forced; };
    struct Glyph { uint32_t index; float advance, xOffset, yOffset; };  // em fractions

    // Room for a text of `characters` code points in every list a layout fills, so that a text
    // that changes while playing (a counter gaining a digit) does not grow them. Populate
    // reserves at least kReservedCharacters on its first call.
    static constexpr size_t kReservedCharacters = 32;
    void Reserve(size_t characters);

    void Itemize(const Font& font, const TextGenerationSettings& s);
    void Shape();
    float SizePx(int vis, float basePx) const;
    float BreakLines(float basePx, float maxWidth, bool wrap, const Font& font, float spacing);
    void Place(const Font& font, const TextGenerationSettings& s, float basePx);

    std::vector<DecodedChar> decoded_;
    std::vector<char32_t> codepoints_;
    RichTextParser rich_;

    // Per visible character (drawn or space), in logical order.
    std::vector<char32_t> visCp_;
    std::vector<int> visSrc_;
    std::vector<uint16_t> visStyle_;
    std::vector<Font::FaceChoice> visFace_;
    std::vector<uint8_t> visSlant_;
    std::vector<uint8_t> visLevel_;
    std::vector<float> visAdvance_;  // em fraction of the character's size
    std::vector<int> visGlyphBegin_, visGlyphCount_;
    std::vector<Glyph> glyphs_;
    std::vector<Para> paras_;
    std::vector<Line> work_;
    std::vector<int> order_;
    std::vector<uint32_t> bidiTypes_, bidiBrackets_;
    std::vector<int8_t> bidiLevels_;
    std::vector<uint8_t> placed_;
    std::vector<float> srcEndX_;
    hb_buffer_t* hb_ = nullptr;
    float scale_ = 1.0f;
    bool replacing_ = false;

    std::vector<UILineInfo> lines_;
    std::vector<UICharInfo> characters_;
    std::vector<TextQuad> quads_;
    std::vector<Color> styleColors_;
    int characterCountVisible_ = 0;
    int fontSizeUsed_ = 0;
    float preferredWidth_ = 0, preferredHeight_ = 0;
    uint32_t atlasGeneration_ = 0;
    int sourceBytes_ = 0;
};

}  // namespace gf
