#include "platform/ui/GlyphAtlas.h"

#include <algorithm>
#include <cstring>

#include "platform/Texture.h"
#include "platform/ui/FontFace.h"

namespace gf {
namespace {

constexpr int kInitialSize = 1024;
constexpr int kMaxSize = 2048;
constexpr int kPadding = 1;  // empty pixels around each glyph so bilinear sampling never bleeds

// Generations continue across atlas instances, so a layout made before a reset can never match
// a fresh page by accident.
uint32_t g_lastGeneration = 0;

std::unique_ptr<GlyphAtlas>& Holder() {
    static std::unique_ptr<GlyphAtlas> holder;
    return holder;
}

uint64_t Key(uint32_t faceId, uint32_t glyph, int px, bool embolden, bool slant) {
    return (static_cast<uint64_t>(faceId & 0xFFFF) << 48) | (static_cast<uint64_t>(glyph & 0xFFFFFF) << 24) |
           (static_cast<uint64_t>(std::clamp(px, 0, 0x3FFFFF)) << 2) | (embolden ? 2u : 0u) | (slant ? 1u : 0u);
}

}  // namespace

GlyphAtlas& GlyphAtlas::Instance() {
    auto& h = Holder();
    if (!h) h.reset(new GlyphAtlas());
    return *h;
}

void GlyphAtlas::Reset() { Holder().reset(); }

GlyphAtlas::GlyphAtlas() {
    glyphs_.reserve(4096);
    shelves_.reserve(256);
    Rebuild(kInitialSize);
}

void GlyphAtlas::Rebuild(int newSize) {
    size_ = newSize;
    coverage_.assign(static_cast<size_t>(size_) * size_, 0);
    shelves_.clear();
    glyphs_.clear();
    generation_ = ++g_lastGeneration;
    // The texture object stays (draws already submitted this frame point at it); only its
    // size and pixels change.
    if (texture_ && texture_->width() != size_) texture_->Resize(size_, size_);
    dirtyMinY_ = 0;
    dirtyMaxY_ = size_ - 1;
}

bool GlyphAtlas::Pack(int w, int h, int& outX, int& outY) {
    // Shelf packing: the first shelf tall enough (and not much taller) with room on the right.
    for (Shelf& s : shelves_) {
        if (h <= s.height && h * 4 >= s.height * 3 - 4 && s.x + w <= size_) {
            outX = s.x;
            outY = s.y;
            s.x += w;
            return true;
        }
    }
    const int top = shelves_.empty() ? 0 : shelves_.back().y + shelves_.back().height;
    if (top + h > size_ || w > size_) return false;
    shelves_.push_back(Shelf{top, h, w});
    outX = 0;
    outY = top;
    return true;
}

const AtlasGlyph* GlyphAtlas::Get(FontFace& face, uint32_t glyphIndex, int pixelSize, bool embolden, bool slant) {
    const uint64_t key = Key(face.id(), glyphIndex, pixelSize, embolden, slant);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;

    GlyphBitmap bmp;
    if (!face.Rasterize(glyphIndex, pixelSize, embolden, slant, bmp)) return nullptr;
    AtlasGlyph g;
    g.left = static_cast<int16_t>(bmp.left);
    g.top = static_cast<int16_t>(bmp.top);
    if (bmp.width > 0 && bmp.height > 0) {
        const int w = bmp.width + kPadding * 2, h = bmp.height + kPadding * 2;
        if (w > kMaxSize || h > kMaxSize) return nullptr;
        int x = 0, y = 0;
        if (!Pack(w, h, x, y)) {
            // Full: grow once, later start over. Layouts notice the generation change and
            // request their glyphs again, so only what is on screen comes back.
            Rebuild(size_ < kMaxSize ? kMaxSize : size_);
            if (!face.Rasterize(glyphIndex, pixelSize, embolden, slant, bmp) || !Pack(w, h, x, y)) return nullptr;
        }
        g.x = static_cast<uint16_t>(x + kPadding);
        g.y = static_cast<uint16_t>(y + kPadding);
        g.width = static_cast<uint16_t>(bmp.width);
        g.height = static_cast<uint16_t>(bmp.height);
        for (int row = 0; row < bmp.height; ++row) {
            const uint8_t* src = bmp.pixels + static_cast<ptrdiff_t>(row) * bmp.pitch;
            std::memcpy(&coverage_[static_cast<size_t>(g.y + row) * size_ + g.x], src, static_cast<size_t>(bmp.width));
        }
        dirtyMinY_ = std::min(dirtyMinY_, static_cast<int>(g.y));
        dirtyMaxY_ = std::max(dirtyMaxY_, static_cast<int>(g.y) + bmp.height - 1);
    }
    return &glyphs_.emplace(key, g).first->second;
}

}  // namespace gf

namespace gf {

std::shared_ptr<Texture> GlyphAtlas::texture() {
    if (!texture_) {
        texture_ = Texture::Create(size_, size_, "GlyphAtlas");
        // Glyphs are rasterized at the size they are shown, so they are drawn 1:1.
        texture_->SetFilter(TextureFilter::Linear);
        dirtyMinY_ = 0;
        dirtyMaxY_ = size_ - 1;
    }
    if (dirtyMaxY_ >= dirtyMinY_) {
        Image& img = texture_->EditPixels();
        for (int y = dirtyMinY_; y <= dirtyMaxY_; ++y) {
            uint8_t* dst = img.row(y);
            const uint8_t* src = &coverage_[static_cast<size_t>(y) * size_];
            for (int x = 0; x < size_; ++x) {
                dst[x * 4 + 0] = 255;
                dst[x * 4 + 1] = 255;
                dst[x * 4 + 2] = 255;
                dst[x * 4 + 3] = src[x];
            }
        }
        texture_->MarkChanged(PixelRect{0, dirtyMinY_, size_, dirtyMaxY_ - dirtyMinY_ + 1});
        dirtyMinY_ = size_;
        dirtyMaxY_ = -1;
    }
    return texture_;
}

}  // namespace gf
