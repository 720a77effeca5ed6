// The countdown's pictures in every language ("READY?" and "GO!" in the countdown's letter
// style), drawn with the game's own text layout (HarfBuzz shaping, FriBidi ordering, the font
// fallback chain, so Arabic joins and runs right to left) and the baker's painting.
//
// Source: art/countdown/pictures.json
//   {"font": "Comfortaa-Bold.ttf", "fallbacks": ["NotoSans-Bold.ttf", "NotoSansArabic-Bold.ttf"],
//    "pictures": {"countdown_go": {"height": 480, "maxWidth": 1000, "fontSize": 280,
//                                  "texts": {"ENG": "GO!", ...}}, ...}}
// Colours come from the [palette] of art/common.txt (text, textLight, textRim), the same as the
// authored English pictures. Every picture must have a text for every language of every other
// picture. Output: <out>/LocalizedTextures/<code>/<name>.png, one world unit per pixel (a lone
// PNG loads as a sprite of the whole picture), then the stamp
// <out>/LocalizedTextures/pictures-manifest.txt.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Raster.h"

namespace gf::countdown {

struct PictureEntry {
    std::string name;                          // "countdown_go"
    int height = 320;                          // pixels (= world units)
    int maxWidth = 1000;                       // the text shrinks to fit
    int fontSize = 200;                        // pixels per em before fitting (at most 300)
    std::map<std::string, std::string> texts;  // code -> text
};

struct PictureScript {
    std::string font;
    std::vector<std::string> fallbacks;
    std::vector<PictureEntry> pictures;         // sorted by name
    std::vector<std::string> codes;            // sorted
};

// Throws gf::bake::BakeError ("<file>:0: <problem>") for a malformed script or an unsafe name.
PictureScript ParsePictureScript(const std::string& file, const std::string& jsonText);

struct PictureColours {
    bake::Rgba text, textLight, textRim;
};

// Draws one picture of `entry.height` pixels, as wide as its text and rim need (at most
// entry.maxWidth: the letters shrink to fit). `fontsDir` holds the script's font files. Throws BakeError when
// the fonts cannot be opened, a letter is in none of them, or the text lays out empty. Empties
// the engine's glyph atlas (GlyphAtlas::Reset) for each layout: for tools and tests, never
// inside a running game.
bake::Canvas DrawPicture(const PictureScript& script, const PictureEntry& entry, const std::string& text,
                         const std::string& fontsDir, const PictureColours& colours);

struct PicturesResult {
    std::vector<std::string> files;  // relative to the output folder, sorted
    size_t bytes = 0;
};

PicturesResult BakePictures(const std::string& scriptFile, const std::string& commonArt, const std::string& fontsDir,
                            const std::string& outDir);

}  // namespace gf::countdown
