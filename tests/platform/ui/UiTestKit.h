#pragma once
// Builders for small UI trees in tests: a scaled screen-space canvas, rectangles, buttons.

#include <string>

#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIImage.h"

namespace gf::uitest {

// A root canvas scaled to the design resolution 1152 x 2048 (match width).
inline Canvas* MakeCanvas(const std::string& name, RenderMode mode = RenderMode::ScreenSpaceOverlay, int order = 0) {
    GameObject* go = GameObject::Create(name);
    go->AddComponent<RectTransform>();
    auto* canvas = go->AddComponent<Canvas>();
    canvas->SetRenderMode(mode);
    canvas->SetSortingOrder(order);
    auto* scaler = go->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = Vector2{1152, 2048};
    scaler->matchWidthOrHeight = 0;
    return canvas;
}

inline RectTransform* MakeRect(const std::string& name, Transform* parent, Vector2 anchoredPos, Vector2 size,
                               Vector2 anchorMin = {0.5f, 0.5f}, Vector2 anchorMax = {0.5f, 0.5f},
                               Vector2 pivot = {0.5f, 0.5f}) {
    GameObject* go = GameObject::Create(name, parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetPivot(pivot);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(anchoredPos);
    return rt;
}

inline UIImage* MakeImage(const std::string& name, Transform* parent, Vector2 pos, Vector2 size, Color color = {1, 1, 1, 1}) {
    RectTransform* rt = MakeRect(name, parent, pos, size);
    auto* img = rt->gameObject()->AddComponent<UIImage>();
    img->SetColor(color);
    return img;
}

// An image with a button; clicks counted into `clicks`.
inline Button* MakeButton(const std::string& name, Transform* parent, Vector2 pos, Vector2 size, int* clicks = nullptr) {
    UIImage* img = MakeImage(name, parent, pos, size);
    auto* b = img->gameObject()->AddComponent<Button>();
    if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
    return b;
}

// Screen point (pixels) of a canvas-space point on a screen-space canvas.
inline Vector2 ToScreen(const RectTransform* rt, Vector2 local = {0, 0}) {
    const Vector3 p = rt->TransformPoint(Vector3{local.x, local.y, 0});
    return Vector2{p.x, p.y};
}

// Screen point of the centre of a component's rect, after laying the canvases out (a canvas made
// in this frame has not been fitted to the screen yet).
inline Vector2 ScreenCentre(const Component* c) {
    Canvas::UpdateCanvases();
    const auto* rt = dynamic_cast<const RectTransform*>(c->transform());
    const Rect r = rt->rect();
    return ToScreen(rt, r.center());
}

}  // namespace gf::uitest
