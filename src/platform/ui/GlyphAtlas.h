#pragma once
// The process-wide cache of rasterized glyphs: one 8-bit coverage page packed in shelves,
// mirrored into an RGBA texture (white, coverage in alpha) that text quads sample.
//
// Lifetime: glyph rectangles stay valid until the page is rebuilt. When a page is full it is
// grown once (1024 -> 2048 pixels square), and after that cleared; either way `generation()`
// changes, and every text layout made under an older generation must be rebuilt before it is
// drawn (the text widget checks this each frame). Main thread only.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/Recycler.h"

namespace gf {

class FontFace;
class Texture;

struct AtlasGlyph {
    uint16_t x = 0, y = 0, width = 0, height = 0;  // pixels in the page; width 0 = nothing to draw
    int16_t left = 0, top = 0;                      // bearing from the pen on the baseline, y up
};

class GlyphAtlas {
public:
    static GlyphAtlas& Instance();
    // Drops every glyph and the texture (engine reset between tests).
    static void Reset();

    // The glyph at `pixelSize` pixels per em, rasterized and packed on first use. Null only
    // when the glyph cannot be rasterized or is larger than a whole page.
    const AtlasGlyph* Get(FontFace& face, uint32_t glyphIndex, int pixelSize, bool embolden, bool slant);

    int size() const { return size_; }
    uint32_t generation() const { return generation_; }
    size_t glyphCount() const { return glyphs_.size(); }
    // Coverage of one page pixel (tests).
    uint8_t CoverageAt(int x, int y) const { return coverage_[static_cast<size_t>(y) * size_ + x]; }

    // The texture, with every glyph packed so far copied in. Call once per frame before drawing
    // text; copies only the rows that changed.
    std::shared_ptr<Texture> texture();

private:
    GlyphAtlas();
    void Rebuild(int newSize);
    bool Pack(int w, int h, int& outX, int& outY);

    struct Shelf { int y, height, x; };
    int size_ = 1024;
    std::vector<uint8_t> coverage_;
    std::vector<Shelf> shelves_;
    // Nodes from the recycler's stock: a glyph seen for the first time while playing (a new
    // digit of the score) allocates nothing.
    std::unordered_map<uint64_t, AtlasGlyph, std::hash<uint64_t>, std::equal_to<uint64_t>,
                       RecyclingAllocator<std::pair<const uint64_t, AtlasGlyph>>>
        glyphs_;
    uint32_t generation_ = 0;
    int dirtyMinY_ = 0, dirtyMaxY_ = -1;  // coverage rows not yet in the texture
    std::shared_ptr<Texture> texture_;
};

}  // namespace gf
