/*
 * Collects a frame's geometry into flat arrays, sorts it, merges neighbours that need the same
 * device settings and hands each batch to a RenderDevice. RenderFrame drives this: it opens
 * submission, lets renderers and hooks reach Submit (directly or through SubmitQuad and
 * SubmitRect), closes it, then sorts and draws. Everything works on the single State behind S(),
 * so buffers, target size, hooks and a pending screenshot persist between frames. Size queries
 * pass through Synced, which first picks up a changed backend size. Install ties the frame, the
 * neighbouring subsystems and their resets to the engine.
 */
#include "platform/Graphics.h"

#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/ParticleSystem.h"
#include "platform/Physics2D.h"
#include "platform/Resources.h"
#include "platform/SpriteRegistry.h"
#include "platform/headless/SoftwareRasterizer.h"
#include "platform/RenderDevice.h"
#include "platform/Renderer.h"
#include "platform/Texture.h"
#include "platform/Time.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace gf {

FrameStats Graphics::current_;
FrameStats Graphics::last_;

namespace {

// Vertices and indices are ranges in State's shared arrays, so an item stays small and sorting
// never moves geometry.
struct Item {
    DrawState state;
    // Position in submission order. It is unique within a frame, so it settles every tie in
    // SortedBefore and makes the unstable std::sort give a repeatable result.
    uint32_t sequence;
    uint32_t firstVertex, vertexCount;
    uint32_t firstIndex, indexCount;
};

struct Hook {
    int handle;
    int order;
    std::function<void()> fn;
};

struct State {
    int targetW = 576, targetH = 1024;
    // No backend reports -1, so the first Synced call with a backend sees a difference and adopts
    // its size.
    int backendW = -1, backendH = -1;  // the backend's size when last looked at
    PixelRect view{0, 0, 576, 1024};
    RenderDevice* device = nullptr;
    SoftwareRasterizer software;  // used when no device is set
    bool submitting = false;
    bool installed = false;
    std::vector<Renderer*> renderers;  // this frame's copy of the registry

    std::vector<Vertex> vertices;     // as submitted
    std::vector<uint16_t> indices;    // as submitted, relative to the item's first vertex
    std::vector<Item> items;
    std::vector<uint32_t> order;      // indices into items, sorted
    std::vector<Vertex> batchVertices;  // target pixels
    // Wider than the submitted 16-bit indices because a batch joins many items and can hold more
    // than 65536 vertices.
    std::vector<int> batchIndices;

    std::vector<Hook> hooks;
    // Handles count upwards and are not reused after a removal, so an old handle cannot remove a
    // newer hook.
    int nextHook = 1;

    std::string screenshotPath;
    // Negative means that no request is pending.
    int screenshotFrame = -1;
};

State& S() {
    // Built on first use, so code running during static initialisation, such as Install, finds it
    // ready whatever the order of source files.
    static State s = [] {
        State made;
        // Room for a busy frame up front, so the first frame that draws more than any before
        // does not grow the lists (vertices and indices of one frame, and of one batch).
        made.vertices.reserve(1 << 16);
        // Six indices for every four vertices, the ratio of quads: 65536 vertices are 16384 quads,
        // which need 98304 indices.
        made.indices.reserve(3 << 15);
        made.items.reserve(1 << 13);
        made.order.reserve(1 << 13);
        made.batchVertices.reserve(1 << 16);
        made.batchIndices.reserve(3 << 15);
        made.renderers.reserve(16384);
        return made;
    }();
    return s;
}

// The largest 9:16 rectangle centred in the target.
PixelRect Letterbox(int w, int h) {
    // An empty view makes RenderFrame skip the device and CaptureLastFrame return false.
    if (w <= 0 || h <= 0) return {0, 0, 0, 0};
    // Tries the full width first and falls back to the full height if that is too tall. For
    // 1920x1080 the height would be 3413, so it becomes 1080 and the width 607.5, rounded to 608;
    // the view is then {656, 0, 608, 1080}.
    int vw = w, vh = int(std::lround(double(w) * 16.0 / 9.0));
    if (vh > h) {
        vh = h;
        vw = int(std::lround(double(h) * 9.0 / 16.0));
    }
    vw = std::clamp(vw, 1, w);
    vh = std::clamp(vh, 1, h);
    return {(w - vw) / 2, (h - vh) / 2, vw, vh};
}

// The pass is compared first, which puts Overlay after Sorted. Overlay items go through the layer
// and depth tests too, so `order` alone ranks them only while they agree on layer.
bool SortedBefore(const Item& a, const Item& b) {
    const SortKey& ka = a.state.key;
    const SortKey& kb = b.state.key;
    if (a.state.pass != b.state.pass) return a.state.pass < b.state.pass;
    if (ka.layer != kb.layer) return ka.layer < kb.layer;
    if (ka.order != kb.order) return ka.order < kb.order;
    if (ka.depth != kb.depth) return ka.depth > kb.depth;
    return a.sequence < b.sequence;
}

// Clip rectangle of an item in target pixels (top-left origin), always inside the game view.
PixelRect TargetClip(const DrawState& st, const PixelRect& view) {
    if (!st.clipped) return view;
    const int screenH = view.height;
    int x0 = view.x + st.clip.x;
    // Flips from bottom-left to top-left origin. In a view 1080 high at y 0, a clip with y 100 and
    // height 200 starts at 1080 - 300 = 780 and ends at 980.
    int y0 = view.y + (screenH - (st.clip.y + st.clip.height));
    int x1 = x0 + st.clip.width, y1 = y0 + st.clip.height;
    x0 = std::max(x0, view.x);
    y0 = std::max(y0, view.y);
    x1 = std::min(x1, view.x + view.width);
    y1 = std::min(y1, view.y + view.height);
    // A clip wholly outside the view would give a negative size here; zero instead lets
    // RenderFrame recognise the item as invisible.
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Must run after the device has ended the frame, since it reads the finished pixels back.
void CaptureIfRequested() {
    State& s = S();
    if (s.screenshotFrame < 0 || Time::frameCount() != s.screenshotFrame) return;
    Image frame;
    if (!Graphics::CaptureLastFrame(frame)) {
        Log::Error("Screenshot: no frame was drawn for " + s.screenshotPath);
    } else if (!frame.SavePng(s.screenshotPath)) {
        Log::Error("Screenshot: cannot write " + s.screenshotPath);
    } else {
        Log::Info("Screenshot: wrote frame " + std::to_string(s.screenshotFrame) + " to " + s.screenshotPath);
    }
    // Cleared after a failure as well, so a failed write is not retried and isScreenshotPending
    // turns false.
    s.screenshotFrame = -1;
}

} // namespace

int SortingLayer::IndexOf(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return int(i);
    // Kept for the life of the process, so an unknown name used every frame is logged once only.
    static std::vector<std::string> reported;
    if (std::find(reported.begin(), reported.end(), name) == reported.end()) {
        reported.emplace_back(name);
        Log::Warning("Unknown sorting layer \"" + std::string(name) + "\"; drawn as \"Default\"");
    }
    // The position of "Default" in kNames, also the initial value of SortKey::layer. All three
    // must change together.
    return 1;
}

std::string_view SortingLayer::NameOf(int index) {
    if (index < 0 || index >= int(kNames.size())) return "Default";
    return kNames[size_t(index)];
}

void Graphics::Submit(const DrawState& state, std::span<const Vertex> vertices, std::span<const uint16_t> indices) {
    State& s = S();
    // Drops calls made outside the collecting step, and those without vertices or a whole
    // triangle.
    if (!s.submitting || vertices.empty() || indices.size() < 3) return;
    Item item;
    item.state = state;
    item.sequence = uint32_t(s.items.size());
    item.firstVertex = uint32_t(s.vertices.size());
    item.vertexCount = uint32_t(vertices.size());
    item.firstIndex = uint32_t(s.indices.size());
    // Rounds down to whole triangles: 8 indices keep 6, and the last two are not copied.
    item.indexCount = uint32_t(indices.size() / 3 * 3);
    s.vertices.insert(s.vertices.end(), vertices.begin(), vertices.end());
    s.indices.insert(s.indices.end(), indices.begin(), indices.begin() + item.indexCount);
    s.items.push_back(item);
    ++current_.items;
}

void Graphics::SubmitQuad(const DrawState& state, const Vertex (&corners)[4]) {
    // Two triangles sharing the diagonal from corner 0 to corner 2.
    static constexpr uint16_t kQuad[6] = {0, 1, 2, 0, 2, 3};
    Submit(state, std::span<const Vertex>(corners, 4), kQuad);
}

void Graphics::SubmitRect(const DrawState& state, float x0, float y0, float x1, float y1, float u0, float v0,
                          float u1, float v1, const Color& color) {
    Vertex q[4];
    // The bottom corners take v1 and the top ones v0, because y grows upwards here while v grows
    // downwards from the texture's top row.
    q[0].x = x0, q[0].y = y0, q[0].u = u0, q[0].v = v1;
    q[1].x = x1, q[1].y = y0, q[1].u = u1, q[1].v = v1;
    q[2].x = x1, q[2].y = y1, q[2].u = u1, q[2].v = v0;
    q[3].x = x0, q[3].y = y1, q[3].u = u0, q[3].v = v0;
    for (Vertex& v : q) SetVertexColor(v, color);
    SubmitQuad(state, q);
}

int Graphics::AddSubmitHook(std::function<void()> hook, int order) {
    State& s = S();
    const int handle = s.nextHook++;
    // upper_bound finds the place after all hooks of equal order, which keeps them in the order
    // added. With orders 0, 0, 10 a new 0 goes in third.
    auto at = std::upper_bound(s.hooks.begin(), s.hooks.end(), order,
                               [](int o, const Hook& h) { return o < h.order; });
    s.hooks.insert(at, Hook{handle, order, std::move(hook)});
    return handle;
}

void Graphics::RemoveSubmitHook(int handle) {
    auto& hooks = S().hooks;
    hooks.erase(std::remove_if(hooks.begin(), hooks.end(), [&](const Hook& h) { return h.handle == handle; }),
                hooks.end());
}

void Graphics::SetTargetSize(int width, int height) {
    State& s = S();
    // Notes the backend's present size as already seen. Without this the next Synced call could
    // take it for a resize and overwrite the size set here.
    if (Backend* backend = Engine::backend()) {
        s.backendW = backend->screenWidth();
        s.backendH = backend->screenHeight();
    }
    s.targetW = std::max(0, width);
    s.targetH = std::max(0, height);
    s.view = Letterbox(s.targetW, s.targetH);
}

// Follows the backend's drawable size when it changes (window resized, new backend). A size set
// with SetTargetSize stays until the backend reports a different one.
static State& Synced() {
    State& s = S();
    if (Backend* backend = Engine::backend()) {
        // Compares with the size last seen, not with the target. With a backend at 1280x720 and a
        // target set to 576x1024, nothing happens until the backend reports something other than
        // 1280x720.
        if (backend->screenWidth() != s.backendW || backend->screenHeight() != s.backendH) {
            s.backendW = backend->screenWidth();
            s.backendH = backend->screenHeight();
            Graphics::SetTargetSize(s.backendW, s.backendH);
        }
    }
    return s;
}

int Graphics::targetWidth() { return Synced().targetW; }
int Graphics::targetHeight() { return Synced().targetH; }
int Graphics::screenWidth() { return Synced().view.width; }
int Graphics::screenHeight() { return Synced().view.height; }
PixelRect Graphics::viewport() { return Synced().view; }
void Graphics::SetDevice(RenderDevice* device) { S().device = device; }
// Never null: the built-in rasterizer stands in when no device is set.
RenderDevice* Graphics::device() { return S().device ? S().device : &S().software; }
void Graphics::SetDrawEveryFrame(bool always) { S().software.SetDrawEveryFrame(always); }

// Holds one request at a time; a new one replaces a pending one.
void Graphics::RequestScreenshot(std::string path, int frame) {
    S().screenshotPath = std::move(path);
    S().screenshotFrame = frame;
}

bool Graphics::isScreenshotPending() { return S().screenshotFrame >= 0; }

bool Graphics::CaptureLastFrame(Image& out) {
    State& s = S();
    Image full;
    if (!device()->ReadPixels(full)) return false;
    // Uses the stored view without syncing, so this call does not itself move the rectangle to a
    // new backend size after the frame was drawn.
    const PixelRect v = s.view;
    // The row copies below rely on this check to stay inside the picture that was read.
    if (full.width() < v.x + v.width || full.height() < v.y + v.height || v.empty()) return false;
    Image cut(v.width, v.height);
    for (int y = 0; y < v.height; ++y)
        std::copy_n(full.row(v.y + y) + size_t(v.x) * 4, size_t(v.width) * 4, cut.row(y));
    // `out` is assigned only here, so a failed capture leaves the caller's image as it was.
    out = std::move(cut);
    return true;
}

void Graphics::RenderFrame() {
    State& s = Synced();
    current_ = {};
    s.vertices.clear();
    s.indices.clear();
    s.items.clear();

    Camera* camera = Camera::main();
    CameraView view;
    if (camera) view = camera->MakeView();

    // 1. collect
    s.submitting = true;
    if (camera) {
        // A copy: a renderer enabled during submission must not move the list under us.
        const auto all = Renderer::all();
        s.renderers.assign(all.begin(), all.end());
        for (Renderer* r : s.renderers)
            if (r && r->isVisible && r->isActiveAndEnabled()) r->Submit(view);
    }
    for (size_t i = 0; i < s.hooks.size(); ++i) s.hooks[i].fn();
    // From here on the item list must not grow, because the draw loop keeps a pointer into it.
    s.submitting = false;

    // 2. sort
    s.order.resize(s.items.size());
    // Sorts positions rather than items; the geometry ranges stay where Submit put them.
    for (uint32_t i = 0; i < s.order.size(); ++i) s.order[i] = i;
    std::sort(s.order.begin(), s.order.end(),
              [&](uint32_t a, uint32_t b) { return SortedBefore(s.items[a], s.items[b]); });

    // 3. batch and draw
    const bool capture = s.screenshotFrame >= 0 && Time::frameCount() == s.screenshotFrame;
    RenderDevice* device = Graphics::device();
    // When this is false the loop below still runs in full, so batches and triangles are counted
    // even for a frame that is not drawn.
    const bool drawing = device && !s.view.empty() && device->BeginFrame(s.targetW, s.targetH, 0x000000FFu, capture);
    current_.drawn = drawing;

    const float screenH = float(s.view.height);
    // Takes the state from the batch's first item, which stands for all of them since only items
    // with matching state are merged.
    auto flush = [&](const Item& first) {
        if (s.batchIndices.empty()) return;
        ++current_.batches;
        if (drawing)
            device->Draw(first.state.texture, first.state.blend, TargetClip(first.state, s.view), s.batchVertices,
                         s.batchIndices);
        s.batchVertices.clear();
        s.batchIndices.clear();
    };

    s.batchVertices.clear();
    s.batchIndices.clear();
    // The camera background fills the game view first.
    if (camera) {
        const Color bg = camera->backgroundColor;
        Vertex q[4];
        // These corners are already target pixels with y downwards, so they skip the conversion
        // below. The quad goes straight to the device and is not counted in the statistics.
        const float x0 = float(s.view.x), y0 = float(s.view.y);
        const float x1 = x0 + float(s.view.width), y1 = y0 + float(s.view.height);
        q[0].x = x0, q[0].y = y0;
        q[1].x = x1, q[1].y = y0;
        q[2].x = x1, q[2].y = y1;
        q[3].x = x0, q[3].y = y1;
        for (Vertex& v : q) SetVertexColor(v, Color{bg.r, bg.g, bg.b, 1.0f});
        static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
        if (drawing) device->Draw(nullptr, BlendMode::Opaque, s.view, q, kQuad);
    }

    const Item* batchHead = nullptr;
    for (uint32_t idx : s.order) {
        const Item& item = s.items[idx];
        // Skipping before the comparison means an invisible item does not split the batch around
        // it.
        if (item.state.clipped && TargetClip(item.state, s.view).empty()) continue;
        if (item.state.space == DrawSpace::World && !camera) continue;  // nothing maps the world
        if (batchHead) {
            const DrawState& a = batchHead->state;
            const DrawState& b = item.state;
            // Space and pass are left out on purpose of merging: vertices are converted to target
            // pixels first, so World and Screen items can share a batch. Only neighbours merge, so
            // textures A, B, A make three batches and the sorted order holds.
            const bool same = a.texture == b.texture && a.blend == b.blend && a.clipped == b.clipped &&
                              (!a.clipped || a.clip == b.clip);
            if (!same) {
                flush(*batchHead);
                batchHead = nullptr;
            }
        }
        if (!batchHead) batchHead = &item;
        // Shifts item-local indices to their place in the batch: after an item of 4 vertices, the
        // next one's 0, 1, 2 become 4, 5, 6.
        const int base = int(s.batchVertices.size());
        for (uint32_t v = 0; v < item.vertexCount; ++v) {
            Vertex out = s.vertices[item.firstVertex + v];
            if (item.state.space == DrawSpace::World) {
                view.ToTarget(out.x, out.y, out.x, out.y);
            } else {
                out.x = float(s.view.x) + out.x;
                // The same vertical flip as in TargetClip: y 100 in a view 1080 high at the top of
                // the target becomes 980.
                out.y = float(s.view.y) + (screenH - out.y);
            }
            s.batchVertices.push_back(out);
        }
        for (uint32_t i = 0; i < item.indexCount; ++i) {
            const uint16_t local = s.indices[item.firstIndex + i];
            // An index past the item's own vertices is replaced by its first vertex, so it cannot
            // pick up a vertex of another item.
            s.batchIndices.push_back(local < item.vertexCount ? base + local : base);
        }
        current_.triangles += int(item.indexCount / 3);
    }
    // The last batch has no differing successor to trigger its flush.
    if (batchHead) flush(*batchHead);
    if (drawing) device->EndFrame();
    // Published once complete, so lastFrameStats called during a frame still returns the previous
    // frame's figures.
    last_ = current_;
    if (capture) CaptureIfRequested();
}

void Graphics::Install() {
    State& s = S();
    if (s.installed) return;
    // Makes a second call return early; otherwise each hook would be registered twice and physics
    // would step twice a frame.
    s.installed = true;
    Engine::AddFrameHook(FramePhase::Physics, [] { Physics2D::Step(); });
    Engine::AddFrameHook(FramePhase::Animation, [] {
        Animator::EvaluateAll();
        ParticleSystem::SimulateAll();
    });
    Engine::AddFrameHook(FramePhase::Draw, [] { Graphics::RenderFrame(); });
    // After everything that reads input this frame, before the next poll feeds new events.
    Engine::AddFrameHook(FramePhase::PostFrame, [] { Input::EndFrame(); }, -1000);
    Engine::AddResetHook([] {
        Graphics::Reset();
        Renderer::Reset();
        Camera::Reset();
        Animator::Reset();
        ParticleSystem::Reset();
        Physics2D::Reset();
        Input::Reset();
        SpriteRegistry::Reset();
    });
    Resources::RegisterLoader<Texture>({".png"}, [](const std::string& file) { return Texture::LoadPng(file); });
    Resources::RegisterResolver<Sprite>([](std::string_view name) { return SpriteRegistry::FindSprite(name); });
    Resources::RegisterResolver<AnimationClip>([](std::string_view name) { return SpriteRegistry::FindClip(name); });
    // A lone PNG at the path is a sprite of the whole picture.
    Resources::RegisterLoader<Sprite>({".png"}, [](const std::string& file) -> std::shared_ptr<Sprite> {
        auto texture = Texture::LoadPng(file);
        return texture ? Sprite::FromTexture(texture, 1.0f, file) : nullptr;
    });
}

namespace {
// The comma expression exists for its side effect: initialising this constant runs Install before
// main.
[[maybe_unused]] const bool kInstalledAtStartup = (Graphics::Install(), true);
} // namespace

// Leaves hooks, the device and the installed flag alone, so drawing goes on working after a reset.
void Graphics::Reset() {
    State& s = S();
    s.items.clear();
    s.vertices.clear();
    s.indices.clear();
    s.screenshotFrame = -1;
    s.screenshotPath.clear();
    s.submitting = false;
    s.software.SetDrawEveryFrame(false);
    SetTargetSize(576, 1024);
    // Must come after SetTargetSize, which records the backend's current size. Set earlier, the -1
    // would be overwritten and Synced would keep 576x1024 until the backend's size changed.
    s.backendW = s.backendH = -1;
    current_ = {};
    last_ = {};
}

} // namespace gf
