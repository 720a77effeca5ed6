#pragma once
// Canvas: the root of a tree of UI elements, drawn on top of the world (or inside it).
//
// Render modes:
//   ScreenSpaceOverlay  drawn after everything else, in screen pixels. Among overlay canvases a
//                       higher sortingOrder draws later (on top); equal orders in the order the
//                       canvases were enabled.
//   ScreenSpaceCamera   fills the screen like an overlay but sorts with the world's renderers on
//                       its sorting layer ("UI" by default) and order; planeDistance is kept for
//                       code that reads it (our orthographic camera has no perspective, so the
//                       plane only matters as the canvas's depth among renderers of its layer).
//   WorldSpace          an ordinary rectangle in the world, placed and sized by its
//                       RectTransform in world units; its texts are rasterized at one pixel per
//                       unit of canvas space.
// A screen-space root canvas owns its RectTransform: every update sets it to the screen size
// divided by the scale factor (see CanvasScaler), centred on the screen, with localScale = the
// scale factor. World coordinates of elements on screen-space canvases are therefore screen
// pixels (origin bottom-left), as pointer positions are.
//
// Inside a canvas elements draw depth-first in hierarchy order, later siblings on top. A nested
// canvas with overrideSorting takes its own sortingOrder. Disabling a canvas hides its subtree.
//
// Updating: Canvas::UpdateCanvases() lays out every canvas (scaler, aspect fitters, text
// layouts) and runs before the event system handles input and again before drawing. Text
// layouts are stale between a change and that update; ForceUpdateCanvases() updates at once.

#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Graphics.h"

namespace gf {

class RectTransform;
class Graphic;
class Selectable;

enum class RenderMode : uint8_t { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

// One raycast hit, topmost first in EventSystem::RaycastAll.
struct UIRaycastHit {
    Graphic* graphic = nullptr;
    GameObject* gameObject = nullptr;
    // Ordering keys (higher = drawn later = on top).
    int passRank = 0, layer = 0, order = 0, sequence = 0;
};

class Canvas : public Component {
public:
    RenderMode renderMode() const { return renderMode_; }
    void SetRenderMode(RenderMode mode) { renderMode_ = mode; }
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    const std::string& sortingLayerName() const { return sortingLayerName_; }
    void SetSortingLayerName(std::string_view name) { sortingLayerName_ = std::string(name); }
    float planeDistance() const { return planeDistance_; }
    void SetPlaneDistance(float d) { planeDistance_ = d; }
    // Nested canvases only: sort with own sortingOrder instead of the parent's.
    bool overrideSorting() const { return overrideSorting_; }
    void SetOverrideSorting(bool v) { overrideSorting_ = v; }

    // Canvas units to screen pixels (set by the CanvasScaler; 1 without one). Nested canvases
    // report their root's.
    float scaleFactor() const;
    // Used when there is no CanvasScaler (or it has constant pixel size).
    void SetScaleFactor(float f) { ownScaleFactor_ = f > 0.01f ? f : 0.01f; }

    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    RectTransform* rectTransform() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Canvases that are enabled on active objects, in the order they were enabled.
    static const std::vector<Canvas*>& allCanvases();
    // See the header comment. Cheap when nothing changed.
    static void UpdateCanvases();
    static void ForceUpdateCanvases() { UpdateCanvases(); }
    // Submits every canvas to Graphics (installed as a submit hook when the first canvas is
    // enabled).
    static void SubmitAll();
    // Raycast hits at a screen point, topmost first; `out` is cleared first.
    static void RaycastAll(Vector2 screenPoint, std::vector<UIRaycastHit>& out);
    static void Reset();

    // Screen size canvases lay out for: Graphics' game view, or the design size before a
    // backend has set one.
    static Vector2 screenSize();

    // A new object `name` (under `parent`, may be null) holding a root screen-space overlay
    // canvas sorted at `sortingOrder` and a CanvasScaler that scales with the screen from
    // `referenceResolution`, blending width and height by `matchWidthOrHeight` (0 width .. 1 height).
    static Canvas* CreateScaledOverlay(std::string_view name, Transform* parent, int sortingOrder,
                                       Vector2 referenceResolution, float matchWidthOrHeight);

private:
    friend class CanvasScaler;
    void ApplyScreen(Vector2 screen);

    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    int sortingOrder_ = 0;
    std::string sortingLayerName_ = "UI";
    float planeDistance_ = 100.0f;
    bool overrideSorting_ = false;
    float ownScaleFactor_ = 1.0f;
    float appliedScale_ = 1.0f;   // set by ApplyScreen for screen-space roots
};

}  // namespace gf
