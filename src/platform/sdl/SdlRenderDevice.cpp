/*
 * Draws batches of triangles through an SDL renderer and keeps an SDL copy of each texture it
 * meets. A frame runs BeginFrame, then Draw calls, then EndFrame, after which ReadPixels may fetch
 * the result. Draw creates or refreshes the copy on demand, comparing version numbers to decide
 * whether pixels must be uploaded. Copies belong to their textures and may outlive the device, so
 * both sides share a flag telling whether the device still exists.
 */
#include "platform/sdl/SdlRenderDevice.h"

#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Texture.h"

#include <SDL.h>

#include <cstddef>

namespace gf {

// Draw passes Vertex arrays to SDL by a plain cast, so a change in the layout of either struct has
// to stop the build.
static_assert(sizeof(Vertex) == sizeof(SDL_Vertex), "Vertex must match SDL_Vertex");
static_assert(offsetof(Vertex, r) == offsetof(SDL_Vertex, color), "Vertex colour must match SDL_Vertex");
static_assert(offsetof(Vertex, u) == offsetof(SDL_Vertex, tex_coord), "Vertex uv must match SDL_Vertex");

namespace {
class SdlTextureCopy final : public TextureDeviceCopy {
public:
    SdlTextureCopy(SDL_Texture* texture, std::shared_ptr<void> owner, uint64_t version)
        : texture(texture), owner(std::move(owner)), version(version) {}
    ~SdlTextureCopy() override {
        // Only while the renderer that made it is still there.
        if (texture && owner && *static_cast<bool*>(owner.get())) SDL_DestroyTexture(texture);
    }
    SDL_Texture* texture;
    // Points at the device's alive flag and keeps it allocated. Its address also shows which
    // device made the copy.
    std::shared_ptr<void> owner;
    // Texture version last uploaded; a new copy starts at 0, which forces a full upload.
    uint64_t version;
    int width = 0, height = 0;
};

SDL_BlendMode ToSdl(BlendMode blend) {
    switch (blend) {
    case BlendMode::Alpha: return SDL_BLENDMODE_BLEND;
    case BlendMode::Additive: return SDL_BLENDMODE_ADD;
    case BlendMode::Multiply: return SDL_BLENDMODE_MUL;
    case BlendMode::Opaque: return SDL_BLENDMODE_NONE;
    }
    return SDL_BLENDMODE_BLEND;
}
} // namespace

SdlRenderDevice::SdlRenderDevice(SDL_Renderer* renderer) : renderer_(renderer), life_(std::make_shared<Life>()) {}

// Copies that remain see the flag and leave their SDL textures to the renderer. The device must
// therefore be destroyed before the renderer.
SdlRenderDevice::~SdlRenderDevice() { life_->alive = false; }

bool SdlRenderDevice::BeginFrame(int targetWidth, int targetHeight, uint32_t clearRgba, bool capture) {
    width_ = targetWidth;
    height_ = targetHeight;
    SDL_RenderSetClipRect(renderer_, nullptr);
    // Red sits in the top byte: 0x336699FF gives 0x33, 0x66, 0x99 and alpha 0xFF, each cast
    // keeping the low eight bits.
    SDL_SetRenderDrawColor(renderer_, Uint8(clearRgba >> 24), Uint8(clearRgba >> 16), Uint8(clearRgba >> 8),
                           Uint8(clearRgba));
    SDL_RenderClear(renderer_);
    hasFrame_ = false;
    return true;
}

void SdlRenderDevice::Draw(const Texture* texture, BlendMode blend, const PixelRect& clip,
                           std::span<const Vertex> vertices, std::span<const int> indices) {
    if (vertices.empty() || indices.empty() || clip.empty()) return;
    SDL_Texture* sdlTexture = nullptr;
    if (texture && !texture->empty()) {
        // The alive flag is shared as a plain bool so the copy can outlive this device safely.
        auto* copy = static_cast<SdlTextureCopy*>(texture->deviceCopy());
        // A copy made by another device belongs to another renderer and cannot be drawn here, so
        // it is replaced.
        if (copy && copy->owner.get() != static_cast<void*>(&life_->alive)) copy = nullptr;
        if (!copy || copy->width != texture->width() || copy->height != texture->height()) {
            SDL_Texture* made = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                                  texture->width(), texture->height());
            if (!made) {
                // Logged once per device, since a failing texture would otherwise repeat the
                // message at each draw.
                if (!reportedError_) {
                    reportedError_ = true;
                    Log::Error(std::string("SDL renderer: cannot create a texture: ") + SDL_GetError());
                }
                return;
            }
            // The aliasing shared_ptr owns the whole Life but points at its bool, which is what
            // the copy's destructor reads.
            auto fresh = std::make_unique<SdlTextureCopy>(made, std::shared_ptr<void>(life_, &life_->alive), 0);
            fresh->width = texture->width();
            fresh->height = texture->height();
            copy = fresh.get();
            texture->SetDeviceCopy(std::move(fresh));
        }
        if (copy->version != texture->version()) {
            PixelRect r = texture->changedRegion();
            // A fresh copy has no earlier pixels to build on, so a partial region would not do.
            if (r.empty() || copy->version == 0) r = {0, 0, texture->width(), texture->height()};
            const SDL_Rect rect{r.x, r.y, r.width, r.height};
            // The region's rows lie inside the full image, so the pitch stays the full width. With
            // a width of 256, a region at (16, 2) starts at (2 * 256 + 16) * 4 = byte 2112.
            const uint8_t* src = texture->pixels().data() + (size_t(r.y) * size_t(texture->width()) + size_t(r.x)) * 4;
            SDL_UpdateTexture(copy->texture, &rect, src, texture->width() * 4);
            SDL_SetTextureScaleMode(copy->texture, texture->filter() == TextureFilter::Nearest ? SDL_ScaleModeNearest
                                                                                                : SDL_ScaleModeLinear);
            copy->version = texture->version();
            texture->ClearChangedRegion();
        }
        sdlTexture = copy->texture;
        // SDL stores the blend mode in the texture, so it is set again for each batch; untextured
        // geometry takes the renderer's draw blend mode instead.
        SDL_SetTextureBlendMode(sdlTexture, ToSdl(blend));
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, ToSdl(blend));
    }
    const SDL_Rect sdlClip{clip.x, clip.y, clip.width, clip.height};
    SDL_RenderSetClipRect(renderer_, &sdlClip);
    SDL_RenderGeometry(renderer_, sdlTexture, reinterpret_cast<const SDL_Vertex*>(vertices.data()),
                       int(vertices.size()), indices.data(), int(indices.size()));
}

void SdlRenderDevice::EndFrame() {
    SDL_RenderSetClipRect(renderer_, nullptr);
    hasFrame_ = true;
}

// Works only between EndFrame and the next BeginFrame. Reads into a temporary image, so out is
// unchanged on failure.
bool SdlRenderDevice::ReadPixels(Image& out) {
    if (!hasFrame_ || width_ <= 0 || height_ <= 0) return false;
    Image image(width_, height_);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image.pixels().data(), width_ * 4) != 0)
        return false;
    out = std::move(image);
    return true;
}

} // namespace gf
