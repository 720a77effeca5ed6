/*
 * Holds an RGBA8 image in main memory and tells drawing backends when their copy is out of date.
 * Update, UpdateRegion, SetFilter and Resize all finish in MarkChanged, which raises the version
 * and grows one changed rectangle until the backend clears it. The creating functions answer a bad
 * size or a wrong byte count with an empty texture; only LoadPng returns null.
 */
#include "platform/Texture.h"

#include "platform/Log.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace gf {

namespace {
std::atomic<uint32_t> g_nextTextureId{1};

// Smallest rectangle around both, so it may cover untouched pixels: {0,0,10,10} and {20,5,4,4}
// give {0,0,24,10}. An empty operand is skipped, otherwise its origin would stretch the result.
PixelRect Union(const PixelRect& a, const PixelRect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool SizeAllowed(int width, int height) {
    return width > 0 && height > 0 && width <= Image::kMaxImageSide && height <= Image::kMaxImageSide;
}
} // namespace

Texture::Texture(Image image, std::string name)
    : image_(std::move(image)), name_(std::move(name)), id_(g_nextTextureId.fetch_add(1)) {
    changed_ = {0, 0, image_.width(), image_.height()};
}

std::shared_ptr<Texture> Texture::Create(int width, int height, std::string name) {
    if (!SizeAllowed(width, height)) return std::make_shared<Texture>(Image(), std::move(name));
    return std::make_shared<Texture>(Image(width, height), std::move(name));
}

std::shared_ptr<Texture> Texture::FromImage(Image image, std::string name) {
    return std::make_shared<Texture>(std::move(image), std::move(name));
}

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, std::span<const uint8_t> rgba,
                                             std::string name) {
    auto texture = Create(width, height, std::move(name));
    // A refused size is already empty and skips Update. A wrong byte count makes Update fail, and
    // Resize(0, 0) then drops the blank pixels.
    if (!texture->empty() && !texture->Update(rgba)) texture->Resize(0, 0);
    return texture;
}

std::shared_ptr<Texture> Texture::LoadPng(const std::string& path) {
    std::string error;
    auto image = Image::LoadPng(path, &error);
    if (!image) {
        Log::Error("Texture: " + error);
        return nullptr;
    }
    return FromImage(std::move(*image), path);
}

void Texture::SetFilter(TextureFilter filter) {
    if (filter == filter_) return;
    filter_ = filter;
    // No pixel differs, but the raised version is what lets a backend notice the new filter.
    MarkChanged();
}

bool Texture::Update(std::span<const uint8_t> rgba) {
    if (rgba.size() != image_.pixels().size()) return false;
    if (!rgba.empty()) std::memcpy(image_.pixels().data(), rgba.data(), rgba.size());
    MarkChanged();
    return true;
}

bool Texture::UpdateRegion(int x, int y, int w, int h, std::span<const uint8_t> rgba, int srcStrideBytes) {
    if (w <= 0 || h <= 0) return true;
    const size_t stride = srcStrideBytes > 0 ? size_t(srcStrideBytes) : size_t(w) * 4;
    // The last row needs no padding after it: w = 2, h = 3 and stride 16 require 16 * 2 + 8 = 40
    // bytes, not 48.
    if (stride < size_t(w) * 4 || rgba.size() < stride * size_t(h - 1) + size_t(w) * 4) return false;
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, width()), y1 = std::min(y + h, height());
    if (x0 >= x1 || y0 >= y1) return true;
    for (int row = y0; row < y1; ++row) {
        // Skips source rows and columns clipped off at the top and left: x = -3 gives x0 = 0, so
        // reading starts 3 pixels (12 bytes) into the row.
        const uint8_t* src = rgba.data() + size_t(row - y) * stride + size_t(x0 - x) * 4;
        std::memcpy(image_.row(row) + size_t(x0) * 4, src, size_t(x1 - x0) * 4);
    }
    MarkChanged({x0, y0, x1 - x0, y1 - y0});
    return true;
}

void Texture::MarkChanged() { MarkChanged({0, 0, width(), height()}); }

void Texture::MarkChanged(const PixelRect& region) {
    ++version_;
    changed_ = Union(changed_, region);
}

void Texture::Resize(int width, int height) {
    if (!SizeAllowed(width, height)) {
        image_ = Image();
    } else {
        Image next(width, height);
        const int rows = std::min(height, image_.height());
        const int cols = std::min(width, image_.width());
        for (int row = 0; row < rows; ++row)
            std::memcpy(next.row(row), image_.row(row), size_t(cols) * 4);
        image_ = std::move(next);
    }
    // The old region was measured against the old size and could reach past the new edges, so it
    // is dropped before the whole texture is marked.
    changed_ = {};
    MarkChanged();
}

} // namespace gf
