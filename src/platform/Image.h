#pragma once
// Image: a CPU-side RGBA8 picture and the PNG reader/writer.
//
// Pixels are stored row-major, top row first, 4 bytes per pixel (R, G, B, A), straight (not
// premultiplied) alpha, stride = width * 4. Every PNG colour type and bit depth is expanded to
// that form on load. Decoding is bounded: pictures wider or taller than kMaxImageSide pixels are
// rejected before any pixel memory is allocated, so a hostile file cannot make us allocate
// gigabytes.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace gf {

// An integer rectangle in pixels. Which corner (x, y) names depends on the user: images count
// from the top-left, screen clip rectangles from the bottom-left (see Graphics.h).
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const PixelRect&) const = default;
};

class Image {
public:
    static constexpr int kMaxImageSide = 8192;

    Image() = default;
    // A width x height picture filled with one colour (transparent black by default).
    Image(int width, int height, uint32_t rgbaFill = 0);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    std::span<const uint8_t> pixels() const { return pixels_; }
    std::span<uint8_t> pixels() { return pixels_; }
    uint8_t* row(int y) { return pixels_.data() + size_t(y) * size_t(width_) * 4; }
    const uint8_t* row(int y) const { return pixels_.data() + size_t(y) * size_t(width_) * 4; }

    // Pixel as 0xRRGGBBAA; out-of-range reads return 0.
    uint32_t GetPixel(int x, int y) const;
    void SetPixel(int x, int y, uint32_t rgba);

    // Decodes PNG bytes. On failure returns nothing and, when `error` is given, a one-line reason.
    static std::optional<Image> DecodePng(std::span<const uint8_t> bytes, std::string* error = nullptr);
    // Reads and decodes a PNG file (files larger than 64 MB are refused).
    static std::optional<Image> LoadPng(const std::string& path, std::string* error = nullptr);

    // Encodes as an 8-bit RGBA PNG.
    std::vector<uint8_t> EncodePng() const;
    // Encodes and writes atomically (temporary file beside the target, then rename).
    bool SavePng(const std::string& path) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
};

} // namespace gf
