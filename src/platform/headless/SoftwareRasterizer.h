#pragma once
// SoftwareRasterizer: the headless RenderDevice. Draws batches into an offscreen RGBA8 surface so
// screenshots, pixel tests and benchmarks work without a display.
//
// Rules (the SDL renderer follows the same ones, so both show the same picture):
//   - pixel centres are at (x + 0.5, y + 0.5); a pixel belongs to a triangle when its centre is
//     inside, with the top-left fill rule on edges, so the two triangles of a quad never blend the
//     shared diagonal twice;
//   - colour and uv are interpolated linearly; the texel is multiplied by the vertex colour;
//   - TextureFilter::Nearest samples the texel under the point, Linear samples bilinearly with the
//     edge texels clamped;
//   - blending is on straight alpha (BlendMode in Graphics.h); the surface alpha accumulates as
//     a + dstA * (1 - a).
// By default a frame is only drawn when it is captured (the game's headless runs draw nothing
// nobody looks at); SetDrawEveryFrame(true) draws them all (benchmarks, pixel tests).

#include "platform/Graphics.h"
#include "platform/RenderDevice.h"

#include <vector>

namespace gf {

class SoftwareRasterizer final : public RenderDevice {
public:
    void SetDrawEveryFrame(bool always) { drawEveryFrame_ = always; }
    bool drawEveryFrame() const { return drawEveryFrame_; }

    bool BeginFrame(int targetWidth, int targetHeight, uint32_t clearRgba, bool capture) override;
    void Draw(const Texture* texture, BlendMode blend, const PixelRect& clip, std::span<const Vertex> vertices,
              std::span<const int> indices) override;
    void EndFrame() override;
    bool ReadPixels(Image& out) override;

    // The surface being drawn (or last drawn).
    const Image& surface() const { return surface_; }

private:
    // Axis-aligned quads with axis-aligned texture coordinates and one colour (most sprites):
    // filled as a rectangle with the texel columns worked out once. Same results as two
    // triangles up to rounding of the interpolation. False when `q` is not such a quad.
    bool DrawRect(const Texture* texture, BlendMode blend, const PixelRect& clip, const Vertex& a, const Vertex& b,
                  const Vertex& c, const Vertex& d);
    void DrawTriangle(const Texture* texture, BlendMode blend, const PixelRect& clip, const Vertex& a, const Vertex& b,
                      const Vertex& c);

    Image surface_;
    struct Column {
        int x0, x1, w;  // texel columns and the weight of x1 (0..256); nearest uses x0 only
    };
    std::vector<Column> columns_;  // scratch for DrawRect, keeps its capacity
    bool drawEveryFrame_ = false;
    bool hasFrame_ = false;
};

} // namespace gf
