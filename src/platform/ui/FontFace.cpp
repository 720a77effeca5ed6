/*
 * Loads one font file into memory and opens it with both FreeType and HarfBuzz over the same
 * bytes. Open builds the complete object or returns none; after that, GlyphIndex maps characters
 * to glyphs and Rasterize renders them one at a time. The rendered pixels stay in FreeType's own
 * glyph slot, so a caller must copy them before the next Rasterize on that face.
 */
#include "platform/ui/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb.h>

#include <atomic>
#include <cstdio>

#include "platform/Log.h"

namespace gf {
namespace {

FT_Library Library() {
    // FreeType's library object lives for the whole process: faces may outlive any owner.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

// Starts at 1, so 0 remains the id of a face that was never fully opened.
std::atomic<uint32_t> g_nextFaceId{1};

}  // namespace

std::shared_ptr<FontFace> FontFace::Open(const std::string& path) {
    FT_Library lib = Library();
    if (!lib) {
        Log::Error("FreeType could not be initialised");
        return nullptr;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        Log::Error("Font file not found: " + path);
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        bytes.insert(bytes.end(), buf, buf + n);
        if (bytes.size() > (64u << 20)) break;  // no font of ours is anywhere near 64 MB
    }
    std::fclose(f);

    std::shared_ptr<FontFace> face(new FontFace());
    face->path_ = path;
    // The bytes must reach their final place before the next call: FreeType keeps a pointer to
    // them and makes no copy, so `bytes_` must not change while the face lives.
    face->bytes_ = std::move(bytes);
    if (FT_New_Memory_Face(lib, face->bytes_.data(), static_cast<FT_Long>(face->bytes_.size()), 0, &face->face_) != 0 ||
        !FT_IS_SCALABLE(face->face_)) {
        Log::Error("Not a usable font file: " + path);
        return nullptr;
    }
    FT_Select_Charmap(face->face_, FT_ENCODING_UNICODE);
    // The fallback of 1000 keeps the divisions below from dividing by zero.
    face->unitsPerEm_ = face->face_->units_per_EM > 0 ? face->face_->units_per_EM : 1000;
    const float upem = static_cast<float>(face->unitsPerEm_);
    face->ascentEm_ = static_cast<float>(face->face_->ascender) / upem;
    // FreeType gives the descender as negative below the baseline, hence the sign change. With
    // 1000 units, ascender 900, descender -300 and height 1100, the values are 0.9, 0.3 and 1.1,
    // and the line height is then raised to 1.2 so lines cannot overlap.
    face->descentEm_ = -static_cast<float>(face->face_->descender) / upem;
    face->lineHeightEm_ = static_cast<float>(face->face_->height) / upem;
    if (face->lineHeightEm_ < face->ascentEm_ + face->descentEm_) face->lineHeightEm_ = face->ascentEm_ + face->descentEm_;

    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(face->bytes_.data()),
                                     static_cast<unsigned>(face->bytes_.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* hbFace = hb_face_create(blob, 0);
    // This only drops our reference. The HarfBuzz face keeps the blob, and the font in turn keeps
    // the face.
    hb_blob_destroy(blob);
    face->hbFont_ = hb_font_create(hbFace);
    hb_face_destroy(hbFace);
    // Makes shaping results come out in design units: an advance of 600 in a 1000-unit font is 12
    // pixels at size 20.
    hb_font_set_scale(face->hbFont_, face->unitsPerEm_, face->unitsPerEm_);
    face->id_ = g_nextFaceId.fetch_add(1);
    return face;
}

FontFace::~FontFace() {
    // Both are released here, while `bytes_` still exists; members are destroyed after this body.
    if (hbFont_) hb_font_destroy(hbFont_);
    if (face_) FT_Done_Face(face_);
}

uint32_t FontFace::GlyphIndex(char32_t codepoint) const {
    return face_ ? FT_Get_Char_Index(face_, codepoint) : 0;
}

bool FontFace::Rasterize(uint32_t glyphIndex, int pixelSize, bool embolden, bool slant, GlyphBitmap& out) {
    out = GlyphBitmap{};
    if (!face_ || pixelSize <= 0) return false;
    // Setting the size is skipped when it is unchanged, which holds as long as nothing else
    // resizes this face.
    if (pixelSize != currentPixelSize_) {
        if (FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
        currentPixelSize_ = pixelSize;
    }
    // Light hinting snaps only vertically, so the advances HarfBuzz computed stay right.
    if (FT_Load_Glyph(face_, glyphIndex, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) return false;
    FT_GlyphSlot slot = face_->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        // The strength is in 1/64 pixel and equals 1/24 of the em: size 24 gives 64, one pixel,
        // and size 48 gives two.
        if (embolden) FT_Outline_Embolden(&slot->outline, pixelSize * 64 / 24);
        if (slant) {
            // In 16.16 fixed point 0x366A is about 0.2126, so a point 20 pixels above the baseline
            // moves about 4.25 pixels right and the baseline stays put.
            FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};  // ~12 degrees
            FT_Outline_Transform(&slot->outline, &shear);
        }
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    // A blank glyph such as a space also succeeds, with width and height 0.
    out.width = static_cast<int>(slot->bitmap.width);
    out.height = static_cast<int>(slot->bitmap.rows);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.pitch = slot->bitmap.pitch;
    out.pixels = slot->bitmap.buffer;
    return true;
}

}  // namespace gf
