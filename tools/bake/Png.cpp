/*
 * Writes and reads 8-bit RGBA PNG files through libpng. Writing uses the row-by-row interface,
 * whose errors arrive by longjmp and leave as BakeError; reading uses the simplified png_image
 * interface, whose errors come back as text.
 */
#include "Png.h"

#include <png.h>

#include <cstdio>
#include <memory>

#include "Source.h"

namespace gf::bake {

namespace {
// Lets unique_ptr close the file on every way out of WritePng, including the throws.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
}  // namespace

// Needs at least w * h * 4 bytes in `rgba`; the size is not checked.
void WritePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba, int zlibLevel) {
    std::unique_ptr<FILE, FileCloser> f(std::fopen(path.c_str(), "wb"));
    if (!f) throw BakeError(path + ":0: cannot write");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        throw BakeError(path + ":0: libpng could not start");
    }
    // With no error handlers given, libpng jumps back here on failure. The file owner is built
    // before this point, so the throw still closes it.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw BakeError(path + ":0: libpng failed while writing");
    }
    png_init_io(png, f.get());
    png_set_compression_level(png, zlibLevel);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) png_write_row(png, const_cast<png_bytep>(&rgba[size_t(y) * w * 4]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
}

bool ReadPng(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgba, std::string& error) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) {
        error = img.message;
        return false;
    }
    img.format = PNG_FORMAT_RGBA;
    w = int(img.width);
    h = int(img.height);
    // PNG_IMAGE_SIZE depends on the format, so the format must be set first.
    rgba.assign(PNG_IMAGE_SIZE(img), 0);
    if (!png_image_finish_read(&img, nullptr, rgba.data(), 0, nullptr)) {
        error = img.message;
        // Releases libpng's read state after a failure; a successful finish releases it itself.
        png_image_free(&img);
        return false;
    }
    return true;
}

}  // namespace gf::bake
