#pragma once
// One font file, opened with FreeType (rasterizing) and HarfBuzz (shaping). Shaping works in
// font design units, so one shaping result serves every pixel size (best fit re-measures
// without re-shaping); rasterizing picks the pixel size per glyph.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct FT_FaceRec_;
struct hb_font_t;

namespace gf {

struct GlyphBitmap {
    int width = 0, height = 0;  // pixels
    int left = 0, top = 0;      // bearing from the pen position on the baseline, y up
    const uint8_t* pixels = nullptr;  // 8-bit coverage rows, `pitch` bytes apart; valid until the next call
    int pitch = 0;
};

class FontFace {
public:
    // Opens the file; none (and one log line) when it is missing or not a font.
    static std::shared_ptr<FontFace> Open(const std::string& path);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Glyph index of a code point, 0 when the face has none.
    uint32_t GlyphIndex(char32_t codepoint) const;
    bool HasGlyph(char32_t codepoint) const { return GlyphIndex(codepoint) != 0; }

    // Vertical metrics as fractions of the em (font size): ascent above the baseline (>0),
    // descent below it (>0), and the baseline-to-baseline distance of the face.
    float ascentEm() const { return ascentEm_; }
    float descentEm() const { return descentEm_; }
    float lineHeightEm() const { return lineHeightEm_; }
    int unitsPerEm() const { return unitsPerEm_; }

    // HarfBuzz font at a scale of one unit per design unit.
    hb_font_t* hbFont() const { return hbFont_; }

    // Renders a glyph at `pixelSize` pixels per em. `embolden` thickens the outline for a bold
    // style the face lacks; `slant` shears it for italic. False if the glyph cannot be rendered
    // (the bitmap is then empty).
    bool Rasterize(uint32_t glyphIndex, int pixelSize, bool embolden, bool slant, GlyphBitmap& out);

    // Unique per opened face for the life of the process (cache keys).
    uint32_t id() const { return id_; }
    const std::string& path() const { return path_; }

private:
    FontFace() = default;

    std::string path_;
    std::vector<uint8_t> bytes_;  // FreeType and HarfBuzz read the file from here
    FT_FaceRec_* face_ = nullptr;
    hb_font_t* hbFont_ = nullptr;
    int unitsPerEm_ = 1000;
    float ascentEm_ = 0.8f, descentEm_ = 0.2f, lineHeightEm_ = 1.2f;
    int currentPixelSize_ = 0;
    uint32_t id_ = 0;
};

}  // namespace gf
