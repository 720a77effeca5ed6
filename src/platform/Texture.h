#pragma once
// Texture: RGBA8 pixels that can be drawn.
//
// The CPU copy (an Image: top row first, straight alpha) is the truth; each drawing backend keeps
// its own device copy and refreshes it when `version()` changes. Owners that change pixels every
// frame (the video player, the glyph atlas) update the texture in place with Update/UpdateRegion,
// or write through EditPixels() and then call MarkChanged(); the next drawn frame shows the change.
//
// Lifetime: textures are shared (std::shared_ptr). A draw submitted with a texture keeps only a
// raw pointer, so the owner must keep the texture alive until that frame has been drawn (i.e.
// do not drop the last reference between submitting and the end of the draw phase).
// Not thread-safe: create, update and draw on the main thread.

#include "platform/Image.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace gf {

enum class TextureFilter : uint8_t {
    Linear,   // bilinear sampling (sprites, video, scaled art)
    Nearest,  // point sampling (pixel-exact tests, glyphs drawn at 1:1)
};

// A backend's device-side copy of a texture's pixels (e.g. an SDL_Texture). Destroyed with the
// texture; a backend that goes away first must make its copies inert.
class TextureDeviceCopy {
public:
    virtual ~TextureDeviceCopy() = default;
};

class Texture {
public:
    // A width x height texture of transparent black. Sizes outside 1..Image::kMaxImageSide give
    // an empty (0 x 0) texture that draws nothing.
    static std::shared_ptr<Texture> Create(int width, int height, std::string name = {});
    static std::shared_ptr<Texture> FromImage(Image image, std::string name = {});
    // `rgba` must hold width * height * 4 bytes (top row first); otherwise an empty texture.
    static std::shared_ptr<Texture> FromPixels(int width, int height, std::span<const uint8_t> rgba,
                                               std::string name = {});
    // Decodes a PNG file; on failure logs one line naming the file and returns null.
    static std::shared_ptr<Texture> LoadPng(const std::string& path);

    explicit Texture(Image image, std::string name = {});
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    bool empty() const { return image_.empty(); }
    const std::string& name() const { return name_; }
    const Image& image() const { return image_; }
    std::span<const uint8_t> pixels() const { return image_.pixels(); }

    // Process-unique, never reused; batches compare textures by it.
    uint32_t id() const { return id_; }
    // Bumped by every change of pixels or size.
    uint64_t version() const { return version_; }

    TextureFilter filter() const { return filter_; }
    void SetFilter(TextureFilter filter);

    // Replaces every pixel; `rgba` must be width * height * 4 bytes. Returns false (and changes
    // nothing) otherwise.
    bool Update(std::span<const uint8_t> rgba);
    // Copies a w x h block to (x, y) (top-left origin). `srcStrideBytes` 0 means w * 4. The block
    // is clipped to the texture; returns false if `rgba` is too small for the block.
    bool UpdateRegion(int x, int y, int w, int h, std::span<const uint8_t> rgba, int srcStrideBytes = 0);
    // Direct access for writers that compose in place; call MarkChanged() when done.
    Image& EditPixels() { return image_; }
    // Marks the whole texture changed (or only `region`, top-left origin) for re-upload.
    void MarkChanged();
    void MarkChanged(const PixelRect& region);
    // Changes the size; the old pixels are kept at the top-left, new ones are transparent.
    void Resize(int width, int height);

    // Union of the regions changed since the backend last called ClearChangedRegion(); empty
    // when nothing changed since. A backend uses it to upload only what changed.
    const PixelRect& changedRegion() const { return changed_; }
    void ClearChangedRegion() const { changed_ = {}; }

    // Backend hooks: the device copy and the version it was made from.
    TextureDeviceCopy* deviceCopy() const { return deviceCopy_.get(); }
    void SetDeviceCopy(std::unique_ptr<TextureDeviceCopy> copy) const { deviceCopy_ = std::move(copy); }

private:
    Image image_;
    std::string name_;
    uint32_t id_;
    uint64_t version_ = 1;
    TextureFilter filter_ = TextureFilter::Linear;
    mutable PixelRect changed_;
    mutable std::unique_ptr<TextureDeviceCopy> deviceCopy_;
};

} // namespace gf
