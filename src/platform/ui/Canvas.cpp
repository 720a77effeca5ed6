/*
 * Keeps a registry of enabled canvases and walks the object tree under each root canvas in three
 * ways: layout, drawing and hit testing. UpdateCanvases sizes screen-space roots and rebuilds
 * graphics, SubmitAll draws with those layouts, and RaycastAll collects hits and sorts them
 * topmost first. The draw and ray walks share the counter g_sequence and must count the same
 * graphics in the same order, or a hit's sequence would disagree with the draw sequence. Sorting,
 * group and clip state is passed down by value, so a change made in one subtree never reaches its
 * siblings.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Texture.h"
#include "platform/ui/AspectRatioFitter.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/GlyphAtlas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

namespace gf {
namespace {

// Built on the first call, so it does not depend on the initialization order of other globals. Its
// order is the order of enabling, which the walks follow.
std::vector<Canvas*>& Registry() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

// Position of a graphic in the current draw or ray walk; SubmitAll and RaycastAll both restart it
// at 0.
int g_sequence = 0;

// Clip rectangle carried down the walk (canvas world space; screen pixels on screen canvases).
struct Clip {
    bool active = false;
    Rect rect;
    // The first mask sets the rectangle and later ones shrink it. Disjoint masks give zero size,
    // not a negative one: x 0..100 with 150..200 gives x0 = 150 and x1 = 100, and the max makes it
    // 150..150.
    void Intersect(const Rect& r) {
        if (!active) {
            rect = r;
            active = true;
            return;
        }
        const float x0 = std::max(rect.xMin(), r.xMin()), y0 = std::max(rect.yMin(), r.yMin());
        const float x1 = std::min(rect.xMax(), r.xMax()), y1 = std::min(rect.yMax(), r.yMax());
        rect = Rect::MinMax(x0, y0, std::max(x0, x1), std::max(y0, y1));
    }
};

// Parents are handled before children, so a child is laid out after its ancestors' fitters have
// been applied. A disabled component is skipped, but the children are still visited.
void UpdateWalk(Transform* t, float scale) {
    GameObject* go = t->gameObject();
    if (!go->activeInHierarchy()) return;
    for (size_t i = 0; i < go->componentCount(); ++i) {
        Component* c = go->componentAt(i);
        if (!c->enabled()) continue;
        if (auto* fitter = dynamic_cast<AspectRatioFitter*>(c)) {
            fitter->Apply();
        } else if (auto* g = dynamic_cast<Graphic*>(c)) {
            g->StepFade();
            g->Rebuild(scale);
        }
    }
    for (Transform* child : t->children()) UpdateWalk(child, scale);
}

void DrawWalk(Transform* t, UIDrawContext ctx, Clip clip, bool isRoot) {
    GameObject* go = t->gameObject();
    if (!go->activeInHierarchy()) return;
    for (size_t i = 0; i < go->componentCount(); ++i) {
        Component* c = go->componentAt(i);
        // The root's own Canvas is skipped because SubmitAll has already put its settings in ctx.
        // A disabled nested canvas ends the walk here, before anything of its subtree is
        // submitted.
        if (auto* nested = dynamic_cast<Canvas*>(c); nested && !isRoot) {
            if (!nested->enabled()) return;
            if (nested->overrideSorting()) {
                // Clamped before narrowing, as 40000 would otherwise wrap to -25536 and sort at
                // the bottom; it becomes 32767.
                ctx.state.key.order = static_cast<int16_t>(std::clamp(nested->sortingOrder(), -32768, 32767));
                if (ctx.state.pass == DrawPass::Sorted) ctx.state.key.layer = static_cast<int16_t>(SortingLayer::IndexOf(nested->sortingLayerName()));
            }
        } else if (auto* group = dynamic_cast<CanvasGroup*>(c); group && group->enabled()) {
            const float a = std::clamp(group->alpha, 0.0f, 1.0f);
            // Nested alphas multiply: 0.5 inside 0.5 gives 0.25, or 0.5 when the inner group
            // ignores its parents.
            ctx.groupAlpha = group->ignoreParentGroups ? a : ctx.groupAlpha * a;
        }
    }
    ctx.state.clipped = clip.active;
    if (clip.active) {
        // Rounds outwards so partly covered edge pixels stay visible: 10.4..20.2 becomes 10..21, a
        // width of 11.
        const int x0 = static_cast<int>(std::floor(clip.rect.xMin())), y0 = static_cast<int>(std::floor(clip.rect.yMin()));
        const int x1 = static_cast<int>(std::ceil(clip.rect.xMax())), y1 = static_cast<int>(std::ceil(clip.rect.yMax()));
        ctx.state.clip = PixelRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    for (size_t i = 0; i < go->componentCount(); ++i) {
        auto* g = dynamic_cast<Graphic*>(go->componentAt(i));
        if (!g || !g->enabled()) continue;
        // Numbered even when the alpha or clip test below skips the submit, because RayWalk counts
        // each enabled graphic too.
        UISystem::SetDrawSequence(*g, ++g_sequence);
        if (ctx.groupAlpha > 0.0f && !(clip.active && (clip.rect.width <= 0 || clip.rect.height <= 0))) g->Submit(ctx);
    }
    // Masks are applied after this object's own graphics were submitted, so they clip only its
    // descendants. World-space canvases skip them, since the clip is a rectangle of screen pixels.
    if (ctx.state.space == DrawSpace::Screen) {
        for (size_t i = 0; i < go->componentCount(); ++i) {
            auto* mask = dynamic_cast<RectMask2D*>(go->componentAt(i));
            if (mask && mask->enabled()) clip.Intersect(mask->WorldRect());
        }
    }
    for (Transform* child : t->children()) DrawWalk(child, ctx, clip, false);
}

// Ray counterpart of the draw context; layer stays 0 for overlay canvases, whose hits are not
// compared by layer.
struct RayState {
    int order = 0, layer = 0;
    bool blocks = true;
    Clip clip;
};

void RayWalk(Transform* t, RayState st, Vector3 point, int passRank, std::vector<UIRaycastHit>& out, bool isRoot) {
    GameObject* go = t->gameObject();
    if (!go->activeInHierarchy()) return;
    for (size_t i = 0; i < go->componentCount(); ++i) {
        Component* c = go->componentAt(i);
        if (auto* nested = dynamic_cast<Canvas*>(c); nested && !isRoot) {
            if (!nested->enabled()) return;
            if (nested->overrideSorting()) {
                st.order = nested->sortingOrder();
                if (passRank < 2) st.layer = SortingLayer::IndexOf(nested->sortingLayerName());
            }
        } else if (auto* group = dynamic_cast<CanvasGroup*>(c); group && group->enabled()) {
            // One blocking switch turned off above hides the whole subtree from rays, unless a
            // group further down ignores its parents and blocks again.
            st.blocks = group->blocksRaycasts && (group->ignoreParentGroups || st.blocks);
        }
    }
    const bool insideClip = !st.clip.active || st.clip.rect.Contains(Vector2{point.x, point.y});
    for (size_t i = 0; i < go->componentCount(); ++i) {
        auto* g = dynamic_cast<Graphic*>(go->componentAt(i));
        if (!g || !g->enabled()) continue;
        // Counted before the hit tests, so graphics that cannot be hit still take a number, as in
        // DrawWalk.
        ++g_sequence;
        if (!g->raycastTarget || !st.blocks || !insideClip) continue;
        if (g->ContainsScreenPoint(point)) out.push_back(UIRaycastHit{g, go, passRank, st.layer, st.order, g_sequence});
    }
    // Rank 0 is world space, where masks are left out just as they are when drawing.
    if (passRank > 0) {
        for (size_t i = 0; i < go->componentCount(); ++i) {
            auto* mask = dynamic_cast<RectMask2D*>(go->componentAt(i));
            if (mask && mask->enabled()) st.clip.Intersect(mask->WorldRect());
        }
    }
    for (Transform* child : t->children()) RayWalk(child, st, point, passRank, out, false);
}

}  // namespace

const std::vector<Canvas*>& Canvas::allCanvases() { return Registry(); }

Canvas* Canvas::CreateScaledOverlay(std::string_view name, Transform* parent, int sortingOrder,
                                    Vector2 referenceResolution, float matchWidthOrHeight) {
    GameObject* root = GameObject::Create(std::string(name), parent);
    // Added before the Canvas, so that Awake finds a RectTransform already in place.
    root->AddComponent<RectTransform>();
    auto* canvas = root->AddComponent<Canvas>();
    canvas->SetRenderMode(RenderMode::ScreenSpaceOverlay);
    canvas->SetSortingOrder(sortingOrder);
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = referenceResolution;
    scaler->matchWidthOrHeight = matchWidthOrHeight;
    return canvas;
}

void Canvas::Awake() {
    if (!dynamic_cast<RectTransform*>(transform())) gameObject()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
    UISystem::EnsureInstalled();
    auto& r = Registry();
    // Guards against a second entry, which would lay out, draw and hit-test the canvas twice.
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

void Canvas::OnDisable() {
    auto& r = Registry();
    // Enabling the canvas again appends it, so it then comes last among canvases of equal order.
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

void Canvas::Reset() { Registry().clear(); }

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform()->parent(); t; t = t->parent()) {
        if (t->gameObject()->GetComponent<Canvas>()) return false;
    }
    return true;
}

// Climbs to the very top and overwrites root at each canvas found, so the outermost one wins.
// Without a canvas above, the result is this canvas itself.
Canvas* Canvas::rootCanvas() const {
    const Canvas* root = this;
    for (Transform* t = transform()->parent(); t; t = t->parent()) {
        if (auto* c = t->gameObject()->GetComponent<Canvas>()) root = c;
    }
    return const_cast<Canvas*>(root);
}

RectTransform* Canvas::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    // Recurses at most once, because the root of a root canvas is itself.
    if (root != this) return root->scaleFactor();
    if (renderMode_ == RenderMode::WorldSpace) return ownScaleFactor_;
    return appliedScale_;
}

// Never returns a zero size: with no usable size from Graphics or the backend, the design size is
// used, so layout can run before a backend exists.
Vector2 Canvas::screenSize() {
    if (Graphics::targetWidth() == 0 && Engine::backend()) {
        // Before the first drawn frame Graphics has not read the backend's size yet.
        Graphics::SetTargetSize(Engine::backend()->screenWidth(), Engine::backend()->screenHeight());
    }
    const int w = Graphics::screenWidth(), h = Graphics::screenHeight();
    if (w > 0 && h > 0) return Vector2{static_cast<float>(w), static_cast<float>(h)};
    return Vector2{Camera::kDesignWidth, Camera::kDesignHeight};
}

// Fits a screen-space root to the screen. A 1152 x 2048 screen at scale 2 gives a size of 576 x
// 1024 units, a position of (576, 1024) and a local scale of 2, so the canvas covers exactly the
// screen's pixels. Each setter is called only when its value differs.
void Canvas::ApplyScreen(Vector2 screen) {
    const auto* scaler = gameObject()->GetComponent<CanvasScaler>();
    float scale = scaler && scaler->enabled() ? scaler->ComputeScale(screen) : ownScaleFactor_;
    // Written as a negated comparison so that NaN is caught as well as zero and negative values;
    // the scale is a divisor below.
    if (!(scale > 0.0001f)) scale = 0.0001f;
    appliedScale_ = scale;
    RectTransform* rt = rectTransform();
    if (!rt) return;
    if (rt->pivot() != Vector2{0.5f, 0.5f}) rt->SetPivot(Vector2{0.5f, 0.5f});
    const Vector2 size{screen.x / scale, screen.y / scale};
    if (rt->sizeDelta() != size) rt->SetSizeDelta(size);
    const Vector3 pos{screen.x * 0.5f, screen.y * 0.5f, 0.0f};
    if (rt->localPosition() != pos) rt->SetLocalPosition(pos);
    const Vector3 s{scale, scale, 1.0f};
    if (rt->localScale() != s) rt->SetLocalScale(s);
    if (!(rt->localRotation() == Quaternion::identity())) rt->SetLocalRotation(Quaternion::identity());
}

void Canvas::UpdateCanvases() {
    const Vector2 screen = screenSize();
    auto& r = Registry();
    if (r.empty()) return;
    // A text that fills the glyph atlas rebuilds it, which leaves the texts laid out earlier in
    // this walk pointing into the old page: one more walk re-lays them out against the new one.
    for (int pass = 0; pass < 2; ++pass) {
        const uint32_t generation = GlyphAtlas::Instance().generation();
        // Indexing with a fresh size() stays valid if the registry grows during the walk, where
        // iterators could dangle.
        for (size_t i = 0; i < r.size(); ++i) {
            Canvas* c = r[i];
            if (!c->isRootCanvas()) continue;
            if (c->renderMode_ != RenderMode::WorldSpace) c->ApplyScreen(screen);
            // scaleFactor() has to be read after ApplyScreen, which sets the value it returns for
            // screen-space roots.
            UpdateWalk(c->transform(), c->scaleFactor());
        }
        // An unchanged generation means no text was left on an old page, so the second walk is
        // skipped.
        if (GlyphAtlas::Instance().generation() == generation) break;
    }
}

void Canvas::SubmitAll() {
    // Layouts are current: the PreDraw phase ran UpdateCanvases.
    g_sequence = 0;
    for (Canvas* c : Registry()) {
        // Nested canvases are registered too, but they are drawn by the walk from their root;
        // starting from them here would draw them twice.
        if (!c->isRootCanvas()) continue;
        UIDrawContext ctx;
        ctx.scaleFactor = c->scaleFactor();
        DrawState& st = ctx.state;
        const int16_t order = static_cast<int16_t>(std::clamp(c->sortingOrder_, -32768, 32767));
        switch (c->renderMode_) {
            case RenderMode::ScreenSpaceOverlay:
                st.space = DrawSpace::Screen;
                st.pass = DrawPass::Overlay;
                st.key.order = order;
                break;
            case RenderMode::ScreenSpaceCamera:
                st.space = DrawSpace::Screen;
                st.pass = DrawPass::Sorted;
                st.key.layer = static_cast<int16_t>(SortingLayer::IndexOf(c->sortingLayerName_));
                st.key.order = order;
                st.key.depth = c->planeDistance_;
                break;
            case RenderMode::WorldSpace:
                st.space = DrawSpace::World;
                st.pass = DrawPass::Sorted;
                st.key.layer = static_cast<int16_t>(SortingLayer::IndexOf(c->sortingLayerName_));
                st.key.order = order;
                // World canvases take their depth from their z position, where camera canvases use
                // planeDistance.
                st.key.depth = c->transform()->position().z;
                break;
        }
        DrawWalk(c->transform(), ctx, Clip{}, true);
    }
}

void Canvas::RaycastAll(Vector2 screenPoint, std::vector<UIRaycastHit>& out) {
    out.clear();
    g_sequence = 0;
    for (Canvas* c : Registry()) {
        if (!c->isRootCanvas()) continue;
        RayState st;
        st.order = c->sortingOrder_;
        // Ranks are 2 for overlay, 1 for camera and 0 for world canvases.
        int passRank = 2;
        Vector3 point{screenPoint.x, screenPoint.y, 0.0f};
        if (c->renderMode_ != RenderMode::ScreenSpaceOverlay) {
            passRank = c->renderMode_ == RenderMode::ScreenSpaceCamera ? 1 : 0;
            st.layer = SortingLayer::IndexOf(c->sortingLayerName_);
        }
        // World-space graphics are tested in world units, so the pointer is converted first.
        // Without a main camera these canvases get no hits.
        if (c->renderMode_ == RenderMode::WorldSpace) {
            const Camera* cam = Camera::main();
            if (!cam) continue;
            point = cam->ScreenToWorldPoint(Vector3{screenPoint.x, screenPoint.y, 0.0f});
        }
        RayWalk(c->transform(), st, point, passRank, out, true);
    }
    // Sequences are unique, so this is a total order (and std::sort, unlike stable_sort, needs
    // no scratch memory).
    std::sort(out.begin(), out.end(), [](const UIRaycastHit& a, const UIRaycastHit& b) {
        if (a.passRank != b.passRank) return a.passRank > b.passRank;
        if (a.passRank < 2 && a.layer != b.layer) return a.layer > b.layer;
        if (a.order != b.order) return a.order > b.order;
        return a.sequence > b.sequence;
    });
}

}  // namespace gf
