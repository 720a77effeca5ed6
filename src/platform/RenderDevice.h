#pragma once
// RenderDevice: what a drawing backend must do. Graphics sorts and batches the frame's draw list
// and hands the device finished batches in target pixels; the device only rasterizes.
//
// Implementations: the SDL renderer (platform/sdl/SdlRenderDevice) and the software rasterizer
// (platform/headless/SoftwareRasterizer). Both must give the same picture for the same batches:
// straight-alpha blending, textured triangles, colour modulation, clipping.

#include "platform/Image.h"

#include <cstdint>
#include <span>

namespace gf {

class Texture;
struct Vertex;
enum class BlendMode : uint8_t;

class RenderDevice {
public:
    virtual ~RenderDevice() = default;

    // Starts a frame of targetWidth x targetHeight device pixels cleared to `clearRgba`
    // (0xRRGGBBAA). `capture` is true when Graphics will read this frame back (screenshot).
    // Returns false to skip this frame's drawing (the headless device skips frames nobody looks
    // at unless told to draw every frame); Draw/EndFrame are then not called.
    virtual bool BeginFrame(int targetWidth, int targetHeight, uint32_t clearRgba, bool capture) = 0;
    // One batch of indexed triangles. Vertex positions are target pixels, origin top-left, y
    // down; uv normalised with v = 0 at the texture's top row. `texture` null (or empty) draws
    // the vertex colours alone. Pixels outside `clip` (target pixels, top-left origin) are kept.
    virtual void Draw(const Texture* texture, BlendMode blend, const PixelRect& clip, std::span<const Vertex> vertices,
                      std::span<const int> indices) = 0;
    // Finishes (and on a window, presents) the frame.
    virtual void EndFrame() = 0;
    // The last finished frame as RGBA8; false if there is none.
    virtual bool ReadPixels(Image& out) = 0;
};

} // namespace gf
