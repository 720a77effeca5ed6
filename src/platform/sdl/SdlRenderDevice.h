#pragma once
// SdlRenderDevice: the windowed RenderDevice, drawing batches with SDL_RenderGeometry.
//
// Each Texture gets an SDL_Texture (RGBA32, streaming) made on first draw and refreshed when the
// texture's version changes (only its changed region is uploaded). The device copies die with
// their Texture; when the device itself goes first, the copies it made become inert. EndFrame
// does not present: the backend presents after the draw phase, so a screenshot can read the
// back buffer in between.

#include "platform/RenderDevice.h"

#include <memory>

struct SDL_Renderer;

namespace gf {

class SdlRenderDevice final : public RenderDevice {
public:
    explicit SdlRenderDevice(SDL_Renderer* renderer);
    ~SdlRenderDevice() override;

    bool BeginFrame(int targetWidth, int targetHeight, uint32_t clearRgba, bool capture) override;
    void Draw(const Texture* texture, BlendMode blend, const PixelRect& clip, std::span<const Vertex> vertices,
              std::span<const int> indices) override;
    void EndFrame() override;
    bool ReadPixels(Image& out) override;

private:
    struct Life {
        bool alive = true;
    };
    SDL_Renderer* renderer_;
    std::shared_ptr<Life> life_;
    int width_ = 0, height_ = 0;
    bool hasFrame_ = false;
    bool reportedError_ = false;
};

} // namespace gf
