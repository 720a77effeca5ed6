/*
 * Keeps a picture as tightly packed RGBA bytes, top row first, and converts it to and from PNG
 * with libpng's simplified API. LoadPng reads a whole file and passes it to DecodePng; SavePng
 * writes the result of EncodePng. Failures come back as nullopt, an empty vector or false, and the
 * reading side can also explain them through an optional error string.
 */
#include "platform/Image.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace gf {

namespace {
// Checked before the file buffer is allocated, so an oversized file costs no memory.
constexpr size_t kMaxPngFileBytes = 64u * 1024u * 1024u;

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}
} // namespace

Image::Image(int width, int height, uint32_t rgbaFill) {
    // A size of zero or less allocates no pixels.
    if (width <= 0 || height <= 0) return;
    width_ = width;
    height_ = height;
    // Widened before multiplying: 30000x30000 pixels take 3.6 billion bytes, more than a 32-bit
    // int holds.
    pixels_.resize(size_t(width) * size_t(height) * 4);
    // Red is the top byte whatever the machine's byte order: 0xFF8000FF is stored as 255, 128, 0,
    // 255.
    const uint8_t px[4] = {uint8_t(rgbaFill >> 24), uint8_t(rgbaFill >> 16), uint8_t(rgbaFill >> 8),
                           uint8_t(rgbaFill)};
    for (size_t i = 0; i < pixels_.size(); i += 4) std::memcpy(&pixels_[i], px, 4);
}

uint32_t Image::GetPixel(int x, int y) const {
    // Outside the picture the result is 0, the same as a fully transparent black pixel.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const uint8_t* p = row(y) + size_t(x) * 4;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void Image::SetPixel(int x, int y, uint32_t rgba) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = row(y) + size_t(x) * 4;
    p[0] = uint8_t(rgba >> 24);
    p[1] = uint8_t(rgba >> 16);
    p[2] = uint8_t(rgba >> 8);
    p[3] = uint8_t(rgba);
}

std::optional<Image> Image::DecodePng(std::span<const uint8_t> bytes, std::string* error) {
    png_image img;
    // libpng expects the structure zeroed, with the version set, before the first call.
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) {
        SetError(error, std::string("not a readable PNG: ") + img.message);
        png_image_free(&img);
        return std::nullopt;
    }
    // Only the header has been read so far, so a size out of range is refused before any pixel
    // memory is allocated.
    if (img.width == 0 || img.height == 0 || img.width > unsigned(kMaxImageSide) ||
        img.height > unsigned(kMaxImageSide)) {
        SetError(error, "PNG size " + std::to_string(img.width) + "x" + std::to_string(img.height) +
                            " is outside 1.." + std::to_string(kMaxImageSide));
        png_image_free(&img);
        return std::nullopt;
    }
    // Asks libpng to convert grey, palette and RGB files to four 8-bit channels, which is the
    // layout of pixels_.
    img.format = PNG_FORMAT_RGBA;
    Image out(int(img.width), int(img.height));
    if (!png_image_finish_read(&img, nullptr, out.pixels_.data(), 0, nullptr)) {
        SetError(error, std::string("corrupt PNG data: ") + img.message);
        png_image_free(&img);
        return std::nullopt;
    }
    png_image_free(&img);
    return out;
}

std::optional<Image> Image::LoadPng(const std::string& path, std::string* error) {
    // Opened at the end so that tellg gives the file size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        SetError(error, "cannot open " + path);
        return std::nullopt;
    }
    const auto size = static_cast<std::streamoff>(in.tellg());
    // A negative size means tellg failed; it is turned away here together with files over the
    // limit.
    if (size < 0 || size_t(size) > kMaxPngFileBytes) {
        SetError(error, path + " is too large for a PNG");
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    if (!in) {
        SetError(error, "cannot read " + path);
        return std::nullopt;
    }
    // Collected locally so that the path can be put in front of the decoder's reason.
    std::string why;
    auto image = DecodePng(bytes, &why);
    if (!image) SetError(error, path + ": " + why);
    return image;
}

std::vector<uint8_t> Image::EncodePng() const {
    if (empty()) return {};
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(width_);
    img.height = png_uint_32(height_);
    img.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer this call only works out the size needed; the second call writes the data.
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, pixels_.data(), 0, nullptr)) return {};
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&img, out.data(), &size, 0, pixels_.data(), 0, nullptr)) return {};
    // The second call sets `size` to the bytes actually written, so any surplus is cut off.
    out.resize(size);
    return out;
}

bool Image::SavePng(const std::string& path) const {
    const std::vector<uint8_t> bytes = EncodePng();
    if (bytes.empty()) return false;
    // Written beside the target and renamed at the end, so a failed write leaves an existing file
    // at `path` untouched.
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Pushes buffered data out so that a full disk, for example, shows up in the check below.
        // The enclosing block then closes the stream before the rename.
        out.flush();
        if (!out) {
            out.close();
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

} // namespace gf
