// The countdown picture tool: its script checks and the drawing, with the game's fonts.
#include <gtest/gtest.h>

#include <string>

#include "CountdownPictures.h"
#include "Source.h"

namespace gf::countdown {
namespace {

const std::string kFonts = std::string(GF_BUILD_DIR) + "/assets/Fonts";

PictureScript Script() {
    return ParsePictureScript("pictures.json", R"({
      "font": "Comfortaa-Bold.ttf", "fallbacks": ["NotoSans-Bold.ttf", "NotoSansArabic-Bold.ttf"],
      "pictures": {"go": {"height": 240, "maxWidth": 600, "fontSize": 140,
                          "texts": {"ENG": "GO!", "ARB": "انطلق!", "RUS": "ВПЕРЁД!"}}}})");
}

const PictureColours kColours{{1, 0.6f, 0.1f, 1}, {1, 0.9f, 0.3f, 1}, {0.2f, 0.1f, 0.2f, 1}};

// Columns holding any visible pixel, and the share of the picture that is visible.
void Ink(const bake::Canvas& c, int& firstCol, int& lastCol, float& share) {
    firstCol = c.W(), lastCol = -1;
    int visible = 0;
    for (int y = 0; y < c.H(); ++y)
        for (int x = 0; x < c.W(); ++x)
            if (c.Pixel(x, y)[3] > 0.5f) {
                ++visible;
                firstCol = std::min(firstCol, x);
                lastCol = std::max(lastCol, x);
            }
    share = float(visible) / float(c.W() * c.H());
}

TEST(CountdownPictures, DrawsEachScriptAtTheGivenHeightWithinTheWidth) {
    const PictureScript script = Script();
    const PictureEntry& go = script.pictures.at(0);
    for (const std::string code : {"ENG", "ARB", "RUS"}) {
        const bake::Canvas c = DrawPicture(script, go, go.texts.at(code), kFonts, kColours);
        EXPECT_EQ(c.H(), 240) << code;
        EXPECT_LE(c.W(), 600) << code;
        int first = 0, last = 0;
        float share = 0;
        Ink(c, first, last, share);
        // Letters with their rim fill a good part of the picture, are not cut at either side and
        // are not lost in a needlessly wide picture.
        EXPECT_GT(share, 0.25f) << code;
        EXPECT_GT(first, 0) << code;
        EXPECT_LT(last, c.W() - 1) << code;
        EXPECT_LT(first, 24) << code;
        EXPECT_GT(last, c.W() - 25) << code;
    }
}

TEST(CountdownPictures, ALongWordShrinksToTheMaximumWidth) {
    const PictureScript script = Script();
    PictureEntry wide = script.pictures.at(0);
    const bake::Canvas shortWord = DrawPicture(script, wide, "GO!", kFonts, kColours);
    const bake::Canvas longWord = DrawPicture(script, wide, "PREPARADOS? VAMOS!", kFonts, kColours);
    EXPECT_LE(longWord.W(), wide.maxWidth);
    EXPECT_GT(longWord.W(), shortWord.W());
    EXPECT_EQ(longWord.H(), wide.height);
}

TEST(CountdownPictures, RefusesLettersNoFontHasAndIncompleteScripts) {
    const PictureScript script = Script();
    // CJK: not in Comfortaa nor in the Noto faces we ship; a picture of boxes must not be made.
    EXPECT_THROW(DrawPicture(script, script.pictures.at(0), "GO 走!", kFonts, kColours), bake::BakeError);

    struct Case {
        const char* json;
        const char* mentions;
    };
    const Case cases[] = {
        {R"({"font": "a.ttf", "pictures": {"go": {"texts": {"ENG": "GO"}}, "ready": {"texts": {"FRE": "PRÊTS"}}}})",
         "has no text for"},
        {R"({"font": "../a.ttf", "pictures": {"go": {"texts": {"ENG": "GO"}}}})", "font must name"},
        {R"({"font": "a.ttf", "pictures": {"../go": {"texts": {"ENG": "GO"}}}})", "\"../go\""},
        {R"({"font": "a.ttf", "pictures": {"go": {"texts": {"en/..": "GO"}}}})", "\"en/..\""},
        {R"({"font": "a.ttf", "pictures": {"go": {"fontSize": 900, "texts": {"ENG": "GO"}}}})", "fontSize"},
    };
    for (const Case& c : cases) {
        try {
            ParsePictureScript("pictures.json", c.json);
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const bake::BakeError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace gf::countdown
