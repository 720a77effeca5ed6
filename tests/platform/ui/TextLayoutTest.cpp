// Text layout: UTF-8 decoding, rich text tags, line breaking, character positions, alignment,
// truncation, best fit, the font fallback chain and right-to-left text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/AllocCounter.h"
#include "platform/ui/Font.h"
#include "platform/ui/GlyphAtlas.h"
#include "platform/ui/RichText.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Utf8.h"

namespace gf {
namespace {

class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        font_ = Font::Get("NotoSans");
        ASSERT_NE(font_, nullptr) << "fonts are copied into the build's assets/Fonts by cmake/Fonts.cmake";
        settings_.font = font_.get();
        settings_.fontSize = 20;
        settings_.generationExtents = Vector2{200, 100};
        settings_.pivot = Vector2{0, 1};  // origin at the top-left: x grows right, lines go down
    }
    void TearDown() override { GlyphAtlas::Reset(); }

    // Text of line i as the game cuts it: from its start to the next line's start.
    std::string LineText(const std::string& text, int i) const {
        const auto& lines = layout_.lines();
        const int b = lines[static_cast<size_t>(i)].startByteIdx;
        const int e = i + 1 < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(i) + 1].startByteIdx : static_cast<int>(text.size());
        return text.substr(static_cast<size_t>(b), static_cast<size_t>(e - b));
    }

    std::shared_ptr<Font> font_;
    TextGenerationSettings settings_;
    TextLayout layout_;
};

TEST(Utf8, MalformedInputBecomesReplacementCharacters) {
    struct Case {
        std::string bytes;
        std::vector<char32_t> expected;
    };
    const Case cases[] = {
        {"a\xC3\xA9z", {'a', 0xE9, 'z'}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xFF", {kReplacementChar}},
        {"\xC0\xAF", {kReplacementChar, kReplacementChar}},           // overlong: each byte bad
        {"\xED\xA0\x80", {kReplacementChar, kReplacementChar, kReplacementChar}},  // surrogate
        {"\xE2\x82", {kReplacementChar}},                             // truncated: one maximal subpart
        {"\xE2\x82z", {kReplacementChar, 'z'}},
        {"\xF4\x90\x80\x80", {kReplacementChar, kReplacementChar, kReplacementChar, kReplacementChar}},
        {"\x80\x80", {kReplacementChar, kReplacementChar}},
    };
    std::vector<DecodedChar> out;
    for (const Case& c : cases) {
        DecodeUtf8(c.bytes, out);
        std::vector<char32_t> got;
        for (const auto& d : out) got.push_back(d.codepoint);
        EXPECT_EQ(got, c.expected) << "input of " << c.bytes.size() << " bytes";
        size_t consumed = 0;
        for (const auto& d : out) consumed += d.byteLength;
        EXPECT_EQ(consumed, c.bytes.size());
    }
}

TEST(RichTextParser, RecognisesTheGamesTagsAndLeavesTheRestAsText) {
    struct Case {
        std::u32string text;
        std::u32string visible;  // characters that are not tags
    };
    const Case cases[] = {
        {U"<b>bold</b>", U"bold"},
        {U"<color=#ff0000>red</color> x", U"red x"},
        {U"<color=#11223344>a</color>", U"a"},
        {U"<size=30>big</size>", U"big"},
        {U"<color=red>n</color>", U"n"},
        {U"a < b > c", U"a < b > c"},               // not tags
        {U"<color=#12345>x</color>", U"<color=#12345>x</color>"},  // bad colour: text, and the stray close too
        {U"</b>x", U"</b>x"},                        // closing nothing
        {U"<size=0>x</size>", U"<size=0>x</size>"},  // out of range
        {U"<b>open", U"open"},                       // left open: still a tag
        {U"<unknown>x", U"<unknown>x"},
    };
    RichTextParser p;
    for (const Case& c : cases) {
        p.Parse(std::span<const char32_t>(c.text.data(), c.text.size()), true);
        std::u32string visible;
        for (size_t i = 0; i < c.text.size(); ++i) {
            if (!p.chars()[i].isTag) visible += c.text[i];
        }
        EXPECT_TRUE(visible == c.visible) << "case with " << c.text.size() << " characters";
    }
    const std::u32string t = U"<color=#ff000080>r</color><size=30><b>B</b></size>";
    p.Parse(std::span<const char32_t>(t.data(), t.size()), true);
    EXPECT_EQ(t[17], U'r');
    const RichStyle& red = p.styles()[p.chars()[17].styleIndex];
    EXPECT_TRUE(red.hasColor);
    EXPECT_FLOAT_EQ(red.color.r, 1.0f);
    EXPECT_NEAR(red.color.a, 128.0f / 255.0f, 1e-6f);
    const RichStyle& big = p.styles()[p.chars()[38].styleIndex];
    EXPECT_EQ(t[38], U'B');
    EXPECT_TRUE(big.bold);
    EXPECT_EQ(big.size, 30);
    EXPECT_FALSE(big.hasColor);

    p.Parse(std::span<const char32_t>(t.data(), t.size()), false);
    for (const RichChar& c : p.chars()) EXPECT_FALSE(c.isTag);
}

TEST_F(TextLayoutTest, WrapsAtWordBoundariesAndReportsLineStarts) {
    const std::string text = "Hello world, this wraps nicely";
    ASSERT_TRUE(layout_.Populate(text, settings_));
    ASSERT_GE(layout_.lineCount(), 2);
    // Lines break after spaces, so every line but the last ends with one and no word is split.
    for (int i = 0; i + 1 < layout_.lineCount(); ++i) {
        const std::string line = LineText(text, i);
        EXPECT_EQ(line.back(), ' ') << line;
    }
    std::string joined;
    for (int i = 0; i < layout_.lineCount(); ++i) joined += LineText(text, i);
    EXPECT_EQ(joined, text);
    // Every drawn line fits the 200-unit width.
    const auto& ch = layout_.characters();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ' ') {
            EXPECT_LE(ch[i].cursorPos.x + ch[i].charWidth, 200.5f) << i;
        }
    }
    // Lines stack downwards by their height.
    const auto& lines = layout_.lines();
    EXPECT_FLOAT_EQ(lines[0].topY, 0.0f);
    EXPECT_NEAR(lines[1].topY, lines[0].topY - lines[0].height, 1.0f);
    // The character list has one entry per character plus the caret after the last.
    EXPECT_EQ(layout_.characterCount(), static_cast<int>(text.size()) + 1);
    EXPECT_EQ(layout_.characterCountVisible(), static_cast<int>(text.size()));
}

TEST_F(TextLayoutTest, CursorPositionsAdvanceAlongTheLineAndSitAtTheLineTop) {
    const std::string text = "ab\ncd";
    settings_.horizontalOverflow = HorizontalWrapMode::Overflow;
    ASSERT_TRUE(layout_.Populate(text, settings_));
    ASSERT_EQ(layout_.lineCount(), 2);
    const auto& ch = layout_.characters();
    const auto& lines = layout_.lines();
    EXPECT_EQ(lines[1].startCharIdx, 3);
    EXPECT_FLOAT_EQ(ch[0].cursorPos.x, 0.0f);
    EXPECT_NEAR(ch[1].cursorPos.x, ch[0].cursorPos.x + ch[0].charWidth, 0.01f);
    EXPECT_GT(ch[0].charWidth, 5.0f);
    // The newline takes no space and sits after "b"; "c" starts the next line at the left edge.
    EXPECT_FLOAT_EQ(ch[2].charWidth, 0.0f);
    EXPECT_NEAR(ch[2].cursorPos.x, ch[1].cursorPos.x + ch[1].charWidth, 0.01f);
    EXPECT_FLOAT_EQ(ch[3].cursorPos.x, 0.0f);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(ch[static_cast<size_t>(i)].cursorPos.y, lines[0].topY);
    EXPECT_FLOAT_EQ(ch[4].cursorPos.y, lines[1].topY);
    // The terminating entry is the caret after "d".
    EXPECT_NEAR(ch[5].cursorPos.x, ch[4].cursorPos.x + ch[4].charWidth, 0.01f);

    // Line spacing multiplies the step between line tops.
    const float step = lines[0].topY - lines[1].topY;
    settings_.lineSpacing = 2.0f;
    ASSERT_TRUE(layout_.Populate(text, settings_));
    EXPECT_NEAR(layout_.lines()[0].topY - layout_.lines()[1].topY, 2.0f * step, 1.0f);
    settings_.lineSpacing = 1.0f;

    // Tags take no space: "<b>ab</b>" places "a" where "ab" did.
    const std::string tagged = "<b>a</b>b";
    ASSERT_TRUE(layout_.Populate(tagged, settings_));
    const auto& tc = layout_.characters();
    EXPECT_FLOAT_EQ(tc[0].charWidth, 0.0f);
    EXPECT_FLOAT_EQ(tc[3].cursorPos.x, 0.0f);  // "a"
    EXPECT_NEAR(tc[8].cursorPos.x, tc[3].cursorPos.x + tc[3].charWidth, 0.01f);  // "b" right after it
}

TEST_F(TextLayoutTest, AlignmentPlacesLinesInTheRect) {
    const std::string text = "Hi";
    settings_.pivot = Vector2{0.5f, 0.5f};  // rect spans x -100..100, y -50..50
    struct Case {
        TextAnchor anchor;
        int col, row;  // 0 left/top, 1 centre/middle, 2 right/bottom
    };
    const Case cases[] = {
        {TextAnchor::UpperLeft, 0, 0},   {TextAnchor::UpperCenter, 1, 0}, {TextAnchor::UpperRight, 2, 0},
        {TextAnchor::MiddleLeft, 0, 1},  {TextAnchor::MiddleCenter, 1, 1}, {TextAnchor::LowerRight, 2, 2},
    };
    for (const Case& c : cases) {
        settings_.textAnchor = c.anchor;
        ASSERT_TRUE(layout_.Populate(text, settings_));
        const auto& ch = layout_.characters();
        const float left = ch[0].cursorPos.x, right = ch[1].cursorPos.x + ch[1].charWidth;
        const float top = layout_.lines()[0].topY, bottom = top - layout_.lines()[0].height;
        const float expectedX[] = {-100.0f, -(right - left) / 2, 100.0f - (right - left)};
        EXPECT_NEAR(left, expectedX[c.col], 1.0f) << static_cast<int>(c.anchor);
        const float expectedTop[] = {50.0f, (top - bottom) / 2, -50.0f + (top - bottom)};
        EXPECT_NEAR(top, expectedTop[c.row], 1.0f) << static_cast<int>(c.anchor);
    }
}

TEST_F(TextLayoutTest, TruncateDropsLinesThatDoNotFitAndOverflowKeepsThem) {
    std::string text;
    for (int i = 0; i < 10; ++i) text += "line\n";
    settings_.verticalOverflow = VerticalWrapMode::Truncate;
    ASSERT_TRUE(layout_.Populate(text, settings_));
    const int kept = layout_.lineCount();
    ASSERT_GE(kept, 1);
    EXPECT_LE(kept * layout_.lines()[0].height, 100.5f);
    EXPECT_LT(kept, 10);
    EXPECT_EQ(layout_.characterCountVisible(), kept * 5);
    const size_t drawnTruncated = layout_.quads().size();
    EXPECT_EQ(drawnTruncated, static_cast<size_t>(kept) * 4);

    settings_.verticalOverflow = VerticalWrapMode::Overflow;
    ASSERT_TRUE(layout_.Populate(text, settings_));
    EXPECT_EQ(layout_.lineCount(), 11);  // the text ends with a newline: an empty last line
    EXPECT_EQ(layout_.quads().size(), 40u);
}

TEST_F(TextLayoutTest, BestFitPicksTheLargestSizeThatFits) {
    settings_.resizeTextForBestFit = true;
    settings_.resizeTextMinSize = 10;
    settings_.resizeTextMaxSize = 80;
    settings_.generationExtents = Vector2{300, 60};
    ASSERT_TRUE(layout_.Populate("Play", settings_));
    const int single = layout_.fontSizeUsedForBestFit();
    // Bounded by the height: one line of Noto Sans is about 1.36 em.
    EXPECT_GE(single, 40);
    EXPECT_LE(single, 44);
    EXPECT_EQ(layout_.lineCount(), 1);

    // One size larger must not fit, so the choice is the largest.
    TextGenerationSettings bigger = settings_;
    bigger.resizeTextForBestFit = false;
    bigger.verticalOverflow = VerticalWrapMode::Overflow;
    bigger.fontSize = single + 1;
    TextLayout check;
    check.Populate("Play", bigger);
    EXPECT_GT(check.preferredHeight(), 60.0f);

    // A long text shrinks, wrapping without breaking words; the bounds are respected.
    ASSERT_TRUE(layout_.Populate("A much longer sentence that has to wrap", settings_));
    EXPECT_LT(layout_.fontSizeUsedForBestFit(), single);
    EXPECT_GE(layout_.fontSizeUsedForBestFit(), 10);
    settings_.generationExtents = Vector2{5, 5};
    ASSERT_TRUE(layout_.Populate("Nothing fits here", settings_));
    EXPECT_EQ(layout_.fontSizeUsedForBestFit(), 10);
    settings_.resizeTextForBestFit = false;
    ASSERT_TRUE(layout_.Populate("x", settings_));
    EXPECT_EQ(layout_.fontSizeUsedForBestFit(), 20);
}

TEST_F(TextLayoutTest, InvalidUtf8IsDrawnAsReplacementGlyphsNeverACrash) {
    settings_.horizontalOverflow = HorizontalWrapMode::Overflow;
    const std::string bad = std::string("ok") + "\xFF\xFE" + "\xE2\x82" + "\xC0";
    ASSERT_TRUE(layout_.Populate(bad, settings_));
    // o, k, two bad bytes, one truncated sequence, one bad byte.
    EXPECT_EQ(layout_.characterCount(), 6 + 1);
    EXPECT_EQ(layout_.quads().size(), 6u);
    for (int i = 2; i < 6; ++i) EXPECT_GT(layout_.characters()[static_cast<size_t>(i)].charWidth, 1.0f);
    EXPECT_EQ(layout_.byteIndexOfChar(4), 4);
    EXPECT_EQ(layout_.byteIndexOfChar(6), static_cast<int>(bad.size()));

    // Every single byte value, and random junk, lays out.
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_TRUE(layout_.Populate(all, settings_));
    EXPECT_TRUE(layout_.Populate(std::string(1000, '\xF0'), settings_));
    EXPECT_TRUE(layout_.Populate("", settings_));
    EXPECT_EQ(layout_.characterCount(), 1);
}

TEST_F(TextLayoutTest, MissingGlyphsFallBackToTheNextFont) {
    auto latinOnly = Font::FromFiles("LatinOnly", Font::FindFontFile("NotoSans-Regular.ttf"), "");
    ASSERT_NE(latinOnly, nullptr);
    const std::string arabic = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";  // "salam"
    settings_.font = latinOnly.get();
    settings_.horizontalOverflow = HorizontalWrapMode::Overflow;
    ASSERT_TRUE(layout_.Populate(arabic, settings_));
    // Without a fallback every letter is the missing-glyph box: one quad each, same advance.
    const auto& boxes = layout_.characters();
    EXPECT_FLOAT_EQ(boxes[0].charWidth, boxes[1].charWidth);

    latinOnly->AddFallback(Font::FromFiles("Arabic", Font::FindFontFile("NotoSansArabic-Regular.ttf"), ""));
    EXPECT_EQ(latinOnly->FaceFor(U'\u0633', false).face, latinOnly->fallbacks()[0]->regular());
    EXPECT_EQ(latinOnly->FaceFor(U'a', false).face, latinOnly->regular());
    ASSERT_TRUE(layout_.Populate(arabic, settings_));
    const auto& shaped = layout_.characters();
    EXPECT_NE(shaped[0].charWidth, shaped[1].charWidth);  // real, differently wide letters

    // The game's fonts: Latin, Cyrillic and Arabic all resolve to a face that has them.
    for (const char* name : {"NotoSans", "Comfortaa", "NotoSansArabic"}) {
        auto f = Font::Get(name);
        ASSERT_NE(f, nullptr) << name;
        for (char32_t cp : {U'A', U'\u0416', U'\u0639', U'\uFEF7'}) {
            EXPECT_TRUE(f->FaceFor(cp, false).face->HasGlyph(cp)) << name << " U+" << std::hex << static_cast<uint32_t>(cp);
        }
    }
    EXPECT_EQ(Font::Get("NoSuchFont"), nullptr);
}

TEST_F(TextLayoutTest, PreshapedArabicIsDrawnLeftToRightAsStored) {
    // Presentation forms, already in visual order: the first character must be leftmost.
    const std::string preshaped = "\xEF\xBB\xA2\xEF\xBB\xA0\xEF\xBA\xB3";  // U+FEE2 U+FEE0 U+FEB3
    settings_.horizontalOverflow = HorizontalWrapMode::Overflow;
    ASSERT_TRUE(layout_.Populate(preshaped, settings_));
    const auto& p = layout_.characters();
    EXPECT_FLOAT_EQ(p[0].cursorPos.x, 0.0f);
    EXPECT_GT(p[1].cursorPos.x, p[0].cursorPos.x);
    EXPECT_GT(p[2].cursorPos.x, p[1].cursorPos.x);

    // Logical Arabic is reordered right to left: the first letter is the rightmost, and its
    // caret (before it, in reading order) is at its right edge.
    const std::string logical = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7";  // "marhaba"
    ASSERT_TRUE(layout_.Populate(logical, settings_));
    const auto& l = layout_.characters();
    for (int i = 0; i + 1 < 5; ++i) EXPECT_GT(l[static_cast<size_t>(i)].cursorPos.x, l[static_cast<size_t>(i) + 1].cursorPos.x) << i;
    EXPECT_NEAR(l[4].cursorPos.x - l[4].charWidth, 0.0f, 0.01f);  // the last letter ends at the left edge

    // Lam and alef join into one ligature glyph: the alef has no width of its own.
    ASSERT_TRUE(layout_.Populate("\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85", settings_));  // "salam"
    EXPECT_GT(layout_.characters()[1].charWidth, 0.0f);
    EXPECT_FLOAT_EQ(layout_.characters()[2].charWidth, 0.0f);
    EXPECT_EQ(layout_.quads().size(), 3u);
}

TEST_F(TextLayoutTest, RichSizeAndColourReachTheGlyphs) {
    settings_.horizontalOverflow = HorizontalWrapMode::Overflow;
    ASSERT_TRUE(layout_.Populate("a<size=40>a</size><color=#00ff00>a</color>", settings_));
    const auto& q = layout_.quads();
    ASSERT_EQ(q.size(), 3u);
    EXPECT_GT(q[1].top - q[1].bottom, (q[0].top - q[0].bottom) * 1.6f);
    EXPECT_EQ(q[0].styleColor, -1);
    ASSERT_GE(q[2].styleColor, 0);
    const Color green = layout_.styleColors()[static_cast<size_t>(q[2].styleColor)];
    EXPECT_FLOAT_EQ(green.g, 1.0f);
    EXPECT_FLOAT_EQ(green.r, 0.0f);
    // The bigger glyph makes its line taller than a plain one.
    TextLayout plain;
    plain.Populate("a", settings_);
    EXPECT_GT(layout_.lines()[0].height, plain.lines()[0].height * 1.5f);
}

TEST_F(TextLayoutTest, AFullAtlasIsRebuiltAndTheTextBeingLaidOutStillPointsAtItsGlyphs) {
    settings_.horizontalOverflow = HorizontalWrapMode::Overflow;
    settings_.verticalOverflow = VerticalWrapMode::Overflow;
    settings_.fontSize = 150;
    GlyphAtlas& atlas = GlyphAtlas::Instance();
    const uint32_t startGeneration = atlas.generation();
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Sizes 150, 160, ... until the page has been grown and then started over.
    int size = 150;
    while (atlas.generation() < startGeneration + 2 && size < 300) {
        settings_.fontSize = size;
        ASSERT_TRUE(layout_.Populate(alphabet, settings_));
        size += 10;
    }
    EXPECT_GE(atlas.generation(), startGeneration + 2);
    EXPECT_EQ(layout_.atlasGeneration(), atlas.generation());
    // Every quad of the last layout samples inked pixels of the current page.
    ASSERT_EQ(layout_.quads().size(), alphabet.size());
    for (const TextQuad& q : layout_.quads()) {
        int inked = 0;
        const int x0 = static_cast<int>(q.u0 * atlas.size()), x1 = static_cast<int>(q.u1 * atlas.size());
        const int y0 = static_cast<int>(q.v0 * atlas.size()), y1 = static_cast<int>(q.v1 * atlas.size());
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) inked += atlas.CoverageAt(x, y) > 128;
        }
        EXPECT_GT(inked, 10);
    }
}

TEST_F(TextLayoutTest, RepopulatingTheSameTextAllocatesNothingAndGivesTheSameResult) {
    const std::string text = "Привет, <b>мир</b>! Hello \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 world";
    ASSERT_TRUE(layout_.Populate(text, settings_));
    const std::vector<TextQuad> first = layout_.quads();
    const uint64_t before = AllocCounter::count();
    ASSERT_GT(before, 0u);  // the counter is live in this program
    ASSERT_TRUE(layout_.Populate(text, settings_));
    EXPECT_EQ(AllocCounter::count() - before, 0u);
    ASSERT_EQ(layout_.quads().size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(layout_.quads()[i].left, first[i].left);
        EXPECT_EQ(layout_.quads()[i].u0, first[i].u0);
    }
}

}  // namespace
}  // namespace gf
