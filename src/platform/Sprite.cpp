/*
 * Builds sprites over a shared texture: the factories check or derive the pixel rectangle, and the
 * constructor turns it into normalised texture coordinates once.
 */
#include "platform/Sprite.h"

namespace gf {

Sprite::Sprite(std::shared_ptr<Texture> texture, PixelRect rect, float pivotX, float pivotY, float unitsPerPixel,
               std::string name)
    : texture_(std::move(texture)), rect_(rect), pivotX_(pivotX), pivotY_(pivotY),
      unitsPerPixel_(unitsPerPixel), name_(std::move(name)) {
    // Without a usable texture the default 0..1 coordinates stay, which avoids dividing by zero.
    // Rectangle {64, 32, 64, 32} in a 256x128 texture gives u 0.25..0.5 and v 0.25..0.5.
    if (texture_ && !texture_->empty()) {
        const float w = float(texture_->width()), h = float(texture_->height());
        u0_ = float(rect_.x) / w;
        v0_ = float(rect_.y) / h;
        u1_ = float(rect_.x + rect_.width) / w;
        v1_ = float(rect_.y + rect_.height) / h;
    }
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, PixelRect rect, float pivotX, float pivotY,
                                       float unitsPerPixel, std::string name) {
    // Written as !(x > 0) so that NaN is refused too.
    if (!texture || rect.empty() || rect.x < 0 || rect.y < 0 || rect.x + rect.width > texture->width() ||
        rect.y + rect.height > texture->height() || !(unitsPerPixel > 0.0f))
        return nullptr;
    return std::make_shared<Sprite>(std::move(texture), rect, pivotX, pivotY, unitsPerPixel, std::move(name));
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> texture, float unitsPerPixel, std::string name) {
    if (!texture) return nullptr;
    // The size must be read before texture is moved into Create.
    const PixelRect rect{0, 0, texture->width(), texture->height()};
    return Create(std::move(texture), rect, 0.5f, 0.5f, unitsPerPixel, std::move(name));
}

} // namespace gf
