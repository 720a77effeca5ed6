#pragma once
// Sprite: a rectangle of a texture with a pivot and a world size.
//
// `rect` is in texture pixels from the texture's top-left corner. The pivot is normalised within
// the rectangle with (0, 0) at the bottom-left and (1, 1) at the top-right; a sprite is drawn
// around its pivot, which sits at the owning transform's position. World size is
// rect size x unitsPerPixel (an atlas baked at half resolution uses unitsPerPixel 2).
// Sprites are immutable and shared; atlases own the texture through them.

#include "platform/Texture.h"

#include <memory>
#include <string>

namespace gf {

class Sprite {
public:
    // Null if `texture` is null or the rectangle is empty or not inside the texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, PixelRect rect, float pivotX,
                                          float pivotY, float unitsPerPixel, std::string name);
    // The whole texture, pivot at the centre.
    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> texture, float unitsPerPixel = 1.0f,
                                               std::string name = {});

    Sprite(std::shared_ptr<Texture> texture, PixelRect rect, float pivotX, float pivotY, float unitsPerPixel,
           std::string name);

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    const PixelRect& rect() const { return rect_; }
    const std::string& name() const { return name_; }
    float pivotX() const { return pivotX_; }
    float pivotY() const { return pivotY_; }
    float unitsPerPixel() const { return unitsPerPixel_; }

    // World size in world units.
    float worldWidth() const { return float(rect_.width) * unitsPerPixel_; }
    float worldHeight() const { return float(rect_.height) * unitsPerPixel_; }
    // Local-space corners relative to the pivot, world units (y up).
    float localMinX() const { return -pivotX_ * worldWidth(); }
    float localMinY() const { return -pivotY_ * worldHeight(); }
    float localMaxX() const { return (1.0f - pivotX_) * worldWidth(); }
    float localMaxY() const { return (1.0f - pivotY_) * worldHeight(); }

    // Texture coordinates of the rectangle, normalised, v = 0 at the texture's top row.
    float u0() const { return u0_; }
    float v0() const { return v0_; }
    float u1() const { return u1_; }
    float v1() const { return v1_; }

private:
    std::shared_ptr<Texture> texture_;
    PixelRect rect_;
    float pivotX_, pivotY_, unitsPerPixel_;
    std::string name_;
    float u0_ = 0, v0_ = 0, u1_ = 1, v1_ = 1;
};

} // namespace gf
