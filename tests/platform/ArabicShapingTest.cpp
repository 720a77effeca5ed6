#include "platform/ArabicShaping.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/ui/Utf8.h"

namespace gf {
namespace {

std::u32string Decode(const std::string& s) {
    std::vector<DecodedChar> chars;
    DecodeUtf8(s, chars);
    std::u32string out;
    for (const auto& c : chars) out.push_back(c.codepoint);
    return out;
}

// Expected results are written as presentation-form code points in visual (left-to-right) order.
TEST(ArabicShaping, JoinsLettersIntoContextualFormsInVisualOrder) {
    struct Case {
        const char* logical;
        std::u32string visual;
    };
    const Case cases[] = {
        // meem-initial, reh-final, hah-initial, beh-medial, alef-final, reversed
        {"مرحبا", U"\uFE8E\uFE92\uFEA3\uFEAE\uFEE3"},
        // lam + alef alone: the isolated ligature, one glyph
        {"لا", U"\uFEFB"},
        // seen joins into the lam-alef ligature (final form), meem after alef stands alone
        {"سلام", U"\uFEE1\uFEFC\uFEB3"},
        // two words keep their spaces; word order reverses with the characters
        {"في البرج", U"\uFE9D\uFEAE\uFE92\uFEDF\uFE8D \uFEF2\uFED3"},
        // teh marbuta final after meem medial; ain initial
        {"عملة", U"\uFE94\uFEE0\uFEE4\uFECB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decode(ArabicShaping::Shape(c.logical)), c.visual) << c.logical;
    }
}

TEST(ArabicShaping, DigitsLatinRunsAndPlaceholdersKeepTheirOwnOrder) {
    // "200 coins": the number stays readable left to right, on the left of the word.
    EXPECT_EQ(Decode(ArabicShaping::Shape("عملة 200")), U"200 \uFE94\uFEE0\uFEE4\uFECB");
    // A Latin name inside Arabic keeps its spelling.
    EXPECT_EQ(Decode(ArabicShaping::Shape("في Gloopfall")), U"Gloopfall \uFEF2\uFED3");
    // A format placeholder survives shaping (its braces are mirrored back into place), so the
    // caller can still fill it in.
    const std::string shaped = ArabicShaping::Shape("بعد {0} د");
    EXPECT_NE(shaped.find("{0}"), std::string::npos) << shaped;
    // The whole text is one line: line breaks are reordered too (last line first).
    EXPECT_EQ(Decode(ArabicShaping::Shape("لا\nلا في")), Decode(ArabicShaping::Shape("في")) + U" \uFEFB\n\uFEFB");
}

TEST(ArabicShaping, EmptyLatinAndBrokenInputNeverFail) {
    EXPECT_EQ(ArabicShaping::Shape(""), "");
    EXPECT_EQ(ArabicShaping::Shape("Play"), "Play");
    EXPECT_EQ(Decode(ArabicShaping::Shape("\xff\xfe")), U"\uFFFD\uFFFD");
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 500; ++round) {
        std::string junk;
        for (int i = 0; i < round % 40; ++i) junk.push_back(static_cast<char>(byte(rng)));
        junk += "لا";
        const std::string out = ArabicShaping::Shape(junk);
        EXPECT_FALSE(out.empty());
    }
}

}  // namespace
}  // namespace gf
