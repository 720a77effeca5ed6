#pragma once
// Graphics: the one draw list of a frame, shared by both backends.
//
// Every frame's draw phase (the engine's Draw frame hook) runs RenderFrame():
//   1. every enabled Renderer (sprites, particles, merged meshes) under an active object submits
//      what the main camera sees; then every submit hook runs (the UI submits its canvases there);
//   2. the Sorted pass is ordered by sorting layer, order in layer, depth (larger z = farther =
//      drawn first), then submission order; the Overlay pass by order, then submission order,
//      and is drawn after (on top of) everything in the Sorted pass;
//   3. neighbouring items with the same texture, blend mode and clip are merged into one batch
//      and handed to the RenderDevice.
// Submitting outside RenderFrame (i.e. outside Renderer::Submit or a submit hook) is ignored.
//
// Coordinate spaces of submitted vertices:
//   DrawSpace::World   world units, mapped through the main camera (Camera::main()); without a
//                      camera they are not drawn.
//   DrawSpace::Screen  screen pixels of the game view: origin at the bottom-left, y up, the same
//                      as Camera::WorldToScreenPoint and Input's pointer position. The game view
//                      is the 9:16 letterboxed area of the window (or the headless surface);
//                      screenWidth() x screenHeight().
// A screen-space-camera canvas submits in Screen space to the Sorted pass with its sorting layer
// ("UI"); an overlay canvas submits to the Overlay pass with its sort order as `key.order`.
// Texture coordinates are normalised, v = 0 at the texture's top row.
//
// Steady state allocates nothing: the vertex, index and item arrays keep their capacity.

#include "platform/Image.h"
#include "platform/Math.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace gf {

class Texture;
class RenderDevice;

// Layout-compatible with SDL_Vertex: position, colour (8 bits per channel, straight alpha), uv.
struct Vertex {
    float x = 0, y = 0;
    uint8_t r = 255, g = 255, b = 255, a = 255;
    float u = 0, v = 0;
};

enum class BlendMode : uint8_t {
    Alpha,     // dst = src * srcA + dst * (1 - srcA)
    Additive,  // dst = dst + src * srcA
    Multiply,  // dst = dst * src
    Opaque,    // dst = src
};

enum class DrawSpace : uint8_t { World, Screen };
enum class DrawPass : uint8_t { Sorted, Overlay };

// The fixed order of sorting layers, back to front. A name not in the list sorts as "Default"
// (and is logged once).
struct SortingLayer {
    static constexpr std::array<std::string_view, 8> kNames = {
        "Background", "Default", "Terrain", "IncomingBlocks", "Player", "Effects", "PortalLines", "UI"};
    static int IndexOf(std::string_view name);
    static std::string_view NameOf(int index);
};

struct SortKey {
    int16_t layer = 1;  // SortingLayer index ("Default")
    int16_t order = 0;  // order in layer (overlay pass: the canvas sort order)
    float depth = 0;    // world z; larger draws first
};

struct DrawState {
    const Texture* texture = nullptr;  // null: untextured, the vertex colours alone
    BlendMode blend = BlendMode::Alpha;
    DrawSpace space = DrawSpace::World;
    DrawPass pass = DrawPass::Sorted;
    SortKey key{};
    bool clipped = false;
    PixelRect clip{};  // screen pixels, bottom-left origin; used when `clipped`
};

// Packs a 0..1 colour into vertex bytes (clamped, rounded).
inline void SetVertexColor(Vertex& v, const Color& c) {
    auto b = [](float f) { return uint8_t(f <= 0.0f ? 0 : f >= 1.0f ? 255 : int(f * 255.0f + 0.5f)); };
    v.r = b(c.r);
    v.g = b(c.g);
    v.b = b(c.b);
    v.a = b(c.a);
}

struct FrameStats {
    int items = 0;      // submissions this frame
    int batches = 0;    // device draw calls
    int triangles = 0;
    int culled = 0;     // renderers skipped because they were outside the camera
    bool drawn = false; // false when the device skipped the frame (headless, nobody looking)
};

class Graphics {
public:
    // ---- submission ----------------------------------------------------------------------
    // `indices` index into `vertices` (triangles, 3 per face).
    static void Submit(const DrawState& state, std::span<const Vertex> vertices, std::span<const uint16_t> indices);
    // Corners in the order bottom-left, bottom-right, top-right, top-left.
    static void SubmitQuad(const DrawState& state, const Vertex (&corners)[4]);
    // An axis-aligned rectangle (x0, y0) bottom-left to (x1, y1) top-right in the state's space,
    // texture rectangle u0, v0 (top-left) to u1, v1, one colour.
    static void SubmitRect(const DrawState& state, float x0, float y0, float x1, float y1, float u0, float v0,
                           float u1, float v1, const Color& color);

    // Called every drawn frame after the renderers, in ascending `order`, then in the order
    // added. Returns a handle for RemoveSubmitHook. Hooks are infrastructure: they survive
    // Reset() and stay until removed.
    static int AddSubmitHook(std::function<void()> hook, int order = 0);
    static void RemoveSubmitHook(int handle);

    // Used by renderers that cull themselves.
    static void CountCulled() { ++current_.culled; }

    // ---- screen and device (set by the backend) --------------------------------------------
    // Size of the render target (window drawable in pixels, or the headless surface). The game
    // view is the largest 9:16 rectangle centred in it; the rest is black bars.
    static void SetTargetSize(int width, int height);
    static int targetWidth();
    static int targetHeight();
    static int screenWidth();
    static int screenHeight();
    // Game view within the target, top-left origin.
    static PixelRect viewport();
    // The device that draws. Without one set (headless), Graphics draws with its own software
    // rasterizer sized to the backend's screen; SetDevice(nullptr) returns to that.
    static void SetDevice(RenderDevice* device);
    static RenderDevice* device();
    // The software rasterizer draws only captured frames unless told to draw every frame
    // (benchmarks and pixel tests).
    static void SetDrawEveryFrame(bool always);

    // Plugs drawing, animation, particles, 2D triggers and input into the engine's frame phases
    // and reset hooks, and registers the sprite/texture loaders. Idempotent; runs by itself at
    // start-up when this library is linked.
    static void Install();

    // ---- frame ----------------------------------------------------------------------------
    static void RenderFrame();
    static const FrameStats& lastFrameStats() { return last_; }
    // Writes frame `frame` (Time::frameCount() at its draw) to a PNG at `path`.
    static void RequestScreenshot(std::string path, int frame);
    // A requested screenshot whose frame has not been drawn yet.
    static bool isScreenshotPending();
    // Reads the last drawn frame's game view (without the letterbox bars).
    static bool CaptureLastFrame(Image& out);

    static void Reset();

private:
    static FrameStats current_;
    static FrameStats last_;
};

} // namespace gf
