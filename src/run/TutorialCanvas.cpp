#include "run/TutorialCanvas.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>
#include <string>

#include "generation/ChunkGenerator.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Resources.h"
#include "platform/Sprite.h"
#include "platform/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIImage.h"
#include "run/TutorialButtonBlink.h"
#include "run/TutorialController.h"
#include "world/GameplayCameraSettings.h"

namespace gf {

namespace {

// The game's palette: the outline plum of the shared pieces, the sky, the pickups' gold.
constexpr Color kPlum{0.165f, 0.094f, 0.188f, 1.0f};
constexpr Color kPlumLight{0.33f, 0.22f, 0.37f, 1.0f};
constexpr Color kCream{1.0f, 0.98f, 0.93f, 1.0f};
constexpr Color kSky{0.55f, 0.80f, 0.95f, 1.0f};
constexpr Color kGold{1.0f, 0.94f, 0.48f, 1.0f};
constexpr Color kHand{0.98f, 0.78f, 0.62f, 1.0f};
constexpr Color kHandShade{0.86f, 0.60f, 0.46f, 1.0f};

// Canvas units per painted pixel (the baker's atlases use the same).
constexpr float kUnitsPerPixel = 2.0f;

// Overlay sorting orders (HUD 10, countdown 50).
constexpr int kTutorialOrder = 40;
constexpr int kTapHintOrder = 5;

// Anti-aliased shapes painted over straight-alpha RGBA pixels; coordinates in pixels, origin at
// the top-left corner, y down. Coverage comes from a signed distance (negative inside), one
// pixel of soft edge.
class Painter {
public:
    Painter(int width, int height) : image_(width, height) {}

    void RoundedRect(float x0, float y0, float x1, float y1, float radius, Color c) {
        const float cx = 0.5f * (x0 + x1), cy = 0.5f * (y0 + y1);
        const float hx = 0.5f * (x1 - x0), hy = 0.5f * (y1 - y0);
        radius = std::min({radius, hx, hy});
        Fill(x0, y0, x1, y1, c, [=](float px, float py) {
            const float qx = std::fabs(px - cx) - hx + radius;
            const float qy = std::fabs(py - cy) - hy + radius;
            const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
            return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
        });
    }

    void Ellipse(float cx, float cy, float rx, float ry, Color c) {
        Fill(cx - rx, cy - ry, cx + rx, cy + ry, c, [=](float px, float py) {
            const float nx = (px - cx) / rx, ny = (py - cy) / ry;
            return (std::sqrt(nx * nx + ny * ny) - 1.0f) * std::min(rx, ry);
        });
    }

    // A triangle (either winding).
    void Triangle(Vector2 a, Vector2 b, Vector2 c, Color color) {
        const float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        const float sign = cross < 0.0f ? -1.0f : 1.0f;
        auto edge = [sign](Vector2 p, Vector2 q, float x, float y) {
            const float dx = q.x - p.x, dy = q.y - p.y;
            const float len = std::sqrt(dx * dx + dy * dy);
            return sign * (dx * (y - p.y) - dy * (x - p.x)) / (len > 0.0f ? len : 1.0f);
        };
        Fill(std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::max({a.x, b.x, c.x}),
             std::max({a.y, b.y, c.y}), color, [=](float x, float y) {
                 return -std::min({edge(a, b, x, y), edge(b, c, x, y), edge(c, a, x, y)});
             });
    }

    std::shared_ptr<Sprite> ToSprite(const std::string& name) {
        auto texture = Texture::FromImage(std::move(image_), name);
        return Sprite::FromTexture(std::move(texture), kUnitsPerPixel, name);
    }

private:
    template <class Distance>
    void Fill(float x0, float y0, float x1, float y1, Color c, Distance distance) {
        const int ix0 = std::max(0, int(std::floor(x0)) - 1), iy0 = std::max(0, int(std::floor(y0)) - 1);
        const int ix1 = std::min(image_.width(), int(std::ceil(x1)) + 1);
        const int iy1 = std::min(image_.height(), int(std::ceil(y1)) + 1);
        for (int y = iy0; y < iy1; ++y) {
            uint8_t* row = image_.row(y);
            for (int x = ix0; x < ix1; ++x) {
                const float coverage = std::clamp(0.5f - distance(float(x) + 0.5f, float(y) + 0.5f), 0.0f, 1.0f);
                if (coverage > 0.0f) Blend(row + size_t(x) * 4, c, coverage);
            }
        }
    }

    static void Blend(uint8_t* px, Color c, float coverage) {
        const float sa = c.a * coverage;
        const float da = px[3] / 255.0f;
        const float oa = sa + da * (1.0f - sa);
        if (oa <= 0.0f) return;
        const float src[3] = {c.r, c.g, c.b};
        for (int i = 0; i < 3; ++i) {
            const float v = (src[i] * sa + (px[i] / 255.0f) * da * (1.0f - sa)) / oa;
            px[i] = uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
        }
        px[3] = uint8_t(std::lround(oa * 255.0f));
    }

    Image image_;
};

// ---- the pictures (sizes in pixels; the elements are twice as large in canvas units) --------

// Body 400 x 170 with a plum rim; the tail leaves the bottom-left towards the host.
constexpr int kBubbleW = 410, kBubbleH = 205;
constexpr float kBubbleBodyH = 170.0f;
constexpr Vector2 kBubbleTip{8.0f, 203.0f};

std::shared_ptr<Sprite> PaintBubble() {
    Painter p(kBubbleW, kBubbleH);
    const Vector2 tailA{48.0f, kBubbleBodyH - 12.0f}, tailB{104.0f, kBubbleBodyH - 12.0f};
    p.RoundedRect(2.0f, 2.0f, float(kBubbleW) - 2.0f, kBubbleBodyH, 44.0f, kPlum);
    p.Triangle(tailA, tailB, kBubbleTip, kPlum);
    p.RoundedRect(7.0f, 7.0f, float(kBubbleW) - 7.0f, kBubbleBodyH - 5.0f, 39.0f, kCream);
    p.Triangle({tailA.x + 6.0f, tailA.y - 2.0f}, {tailB.x - 7.0f, tailB.y - 2.0f}, {kBubbleTip.x + 9.0f, kBubbleTip.y - 11.0f},
               kCream);
    return p.ToSprite("Tutorial/SpeechBubble");
}

// The host's stage: a soft plum disc with a gold rim, 180 x 160.
std::shared_ptr<Sprite> PaintHostStage() {
    Painter p(180, 160);
    p.Ellipse(90.0f, 80.0f, 86.0f, 76.0f, Color(kGold.r, kGold.g, kGold.b, 0.9f));
    p.Ellipse(90.0f, 80.0f, 80.0f, 70.0f, Color(kPlum.r, kPlum.g, kPlum.b, 0.75f));
    return p.ToSprite("Tutorial/HostStage");
}

// A device's front: plum body, sky screen, a speaker slot and a home dot.
void PaintDeviceFront(Painter& p, float x0, float y0, float w, float h) {
    p.RoundedRect(x0, y0, x0 + w, y0 + h, w * 0.14f, kPlum);
    p.RoundedRect(x0 + w * 0.07f, y0 + h * 0.09f, x0 + w * 0.93f, y0 + h * 0.88f, w * 0.05f, kSky);
    p.RoundedRect(x0 + w * 0.38f, y0 + h * 0.035f, x0 + w * 0.62f, y0 + h * 0.055f, h * 0.01f, kPlumLight);
    p.Ellipse(x0 + w * 0.5f, y0 + h * 0.94f, w * 0.045f, w * 0.045f, kPlumLight);
}

// The device upright, seen from its edge, with its side buttons; 180 x 380.
std::shared_ptr<Sprite> PaintSideView() {
    Painter p(180, 380);
    p.RoundedRect(70.0f, 20.0f, 110.0f, 360.0f, 18.0f, kPlum);
    p.RoundedRect(78.0f, 34.0f, 86.0f, 346.0f, 4.0f, kPlumLight);
    p.RoundedRect(106.0f, 90.0f, 118.0f, 140.0f, 5.0f, kPlum);
    p.RoundedRect(106.0f, 160.0f, 118.0f, 230.0f, 5.0f, kPlum);
    // "This way up": a gold arrow beside the edge.
    p.Triangle({30.0f, 60.0f}, {10.0f, 100.0f}, {50.0f, 100.0f}, kGold);
    p.RoundedRect(24.0f, 96.0f, 36.0f, 300.0f, 6.0f, kGold);
    return p.ToSprite("Tutorial/RefSide");
}

// One hand from the bottom edge, its thumb resting on the device's lower edge.
void PaintHand(Painter& p, float cx, float bottom, bool left) {
    const float s = left ? 1.0f : -1.0f;
    p.RoundedRect(cx - 62.0f, bottom - 150.0f, cx + 62.0f, bottom + 40.0f, 56.0f, kHandShade);
    p.RoundedRect(cx - 56.0f, bottom - 146.0f, cx + 56.0f, bottom + 40.0f, 52.0f, kHand);
    p.Ellipse(cx + s * 48.0f, bottom - 160.0f, 26.0f, 54.0f, kHandShade);
    p.Ellipse(cx + s * 48.0f, bottom - 162.0f, 22.0f, 50.0f, kHand);
}

// Two hands holding the device upright; 380 x 375 (the element's upper half).
std::shared_ptr<Sprite> PaintHandsOnDevice() {
    Painter p(380, 375);
    PaintDeviceFront(p, 95.0f, 20.0f, 190.0f, 340.0f);
    PaintHand(p, 70.0f, 375.0f, true);
    PaintHand(p, 310.0f, 375.0f, false);
    return p.ToSprite("Tutorial/HandsOnDevice");
}

// The device's front with one half of the screen lit gold and a fingertip on it; 450 x 375.
std::shared_ptr<Sprite> PaintTapHalf(bool left) {
    Painter p(450, 375);
    const float x0 = 115.0f, y0 = 10.0f, w = 220.0f, h = 360.0f;
    PaintDeviceFront(p, x0, y0, w, h);
    const float sx0 = x0 + w * 0.07f, sx1 = x0 + w * 0.93f, mid = x0 + w * 0.5f;
    const float sy0 = y0 + h * 0.09f, sy1 = y0 + h * 0.88f;
    if (left)
        p.RoundedRect(sx0, sy0, mid - 2.0f, sy1, w * 0.05f, Color(kGold.r, kGold.g, kGold.b, 0.85f));
    else
        p.RoundedRect(mid + 2.0f, sy0, sx1, sy1, w * 0.05f, Color(kGold.r, kGold.g, kGold.b, 0.85f));
    const float fx = left ? 0.5f * (sx0 + mid) : 0.5f * (mid + sx1);
    const float fy = 0.5f * (sy0 + sy1) + 40.0f;
    // Tap rings and the fingertip.
    p.Ellipse(fx, fy, 40.0f, 40.0f, Color(1.0f, 1.0f, 1.0f, 0.55f));
    p.Ellipse(fx, fy, 30.0f, 30.0f, Color(kGold.r, kGold.g, kGold.b, 1.0f));
    p.RoundedRect(fx - 22.0f, fy - 6.0f, fx + 22.0f, fy + 170.0f, 22.0f, kHandShade);
    p.RoundedRect(fx - 19.0f, fy - 3.0f, fx + 19.0f, fy + 170.0f, 19.0f, kHand);
    return p.ToSprite(left ? "Tutorial/RefBottom1" : "Tutorial/RefBottom2");
}
std::shared_ptr<Sprite> PaintLeftHalf() { return PaintTapHalf(true); }
std::shared_ptr<Sprite> PaintRightHalf() { return PaintTapHalf(false); }

// ---- widgets --------------------------------------------------------------------------------

RectTransform* MakeRect(const char* name, Transform* parent, Vector2 anchor, Vector2 pivot, Vector2 pos, Vector2 size) {
    return RectTransform::Create(name, parent, anchor, pivot, pos, size);
}

UIImage* AddImage(RectTransform* rect, std::shared_ptr<Sprite> sprite, bool preserveAspect = false) {
    auto* image = rect->gameObject()->AddComponent<UIImage>();
    image->sprite = std::move(sprite);
    image->preserveAspect = preserveAspect;
    image->raycastTarget = false;
    return image;
}

// A picture in the upper half of a bottom element (see the header).
RectTransform* MakeUpperHalfPicture(const char* name, RectTransform* parent, std::shared_ptr<Sprite> sprite) {
    const Vector2 size = parent->sizeDelta();
    RectTransform* rect = MakeRect(name, parent, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, 0.0f}, {size.x, 0.5f * size.y});
    AddImage(rect, std::move(sprite));
    return rect;
}

GameObject* MakeOverlay(const char* name, Transform* parent, int order) {
    return Canvas::CreateScaledOverlay(name, parent, order, GameplayCameraSettings::DesignResolution, 0.5f)->gameObject();
}

void BindTap(const char* areaName, Ref<BTutorialButtonBlink> blink, bool left) {
    GameObject* area = GameObject::Find(areaName);
    Button* button = area ? area->GetComponent<Button>() : nullptr;
    if (!button) return;
    button->onClick.AddListener([blink, left] {
        if (BTutorialButtonBlink* b = blink.get()) left ? b->StopBlinkLeft() : b->StopBlinkRight();
    });
}

// `paint`: whether to paint the pictures (only a run with the tutorial ever shows them).
BTutorialController* BuildHost(Transform* parent, bool paint) {
    // Painted once per process (about 19 ms in all) and kept: a restart that shows the tutorial
    // again rebuilds the scene inside a frame and must not repaint the same pictures.
    auto art = [paint](std::shared_ptr<Sprite> (*painter)()) -> std::shared_ptr<Sprite> {
        if (!paint) return nullptr;
        static std::vector<std::pair<std::shared_ptr<Sprite> (*)(), std::shared_ptr<Sprite>>> painted;
        for (const auto& [which, sprite] : painted)
            if (which == painter) return sprite;
        painted.emplace_back(painter, painter());
        return painted.back().second;
    };
    GameObject* root = MakeOverlay("TutorialCanvas", parent, kTutorialOrder);
    Transform* top = root->transform();
    auto* controller = root->AddComponent<BTutorialController>();

    // The host stands at the left edge a third above the middle, facing the bubble.
    // A plum stage behind it tells the host apart from the climbers in the world.
    RectTransform* host = MakeRect("Host", top, {0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 220.0f}, {360.0f, 320.0f});
    AddImage(host, art(PaintHostStage));
    RectTransform* hostArt = MakeRect("Character", host, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 10.0f}, {300.0f, 268.0f});
    AddImage(hostArt, Resources::Load<Sprite>("Sprites/Characters/Gloop/Idle_0"), true);

    // The bubble's pivot is its tail's tip, beside the host's head, so it pops out of the host.
    const Vector2 bubbleSize{kBubbleW * kUnitsPerPixel, kBubbleH * kUnitsPerPixel};
    const Vector2 tipPivot{kBubbleTip.x / kBubbleW, 1.0f - kBubbleTip.y / kBubbleH};
    RectTransform* bubble = MakeRect("SpeechBubble", top, {0.0f, 0.5f}, tipPivot, {300.0f, 330.0f}, bubbleSize);
    AddImage(bubble, art(PaintBubble));
    const float bodyH = kBubbleBodyH * kUnitsPerPixel;
    RectTransform* textRect = MakeRect("BubbleText", bubble, {0.5f, 1.0f}, {0.5f, 0.5f}, {0.0f, -0.5f * bodyH},
                                       {bubbleSize.x - 110.0f, bodyH - 60.0f});
    auto* text = textRect->gameObject()->AddComponent<Text>();
    text->SetFont(Font::Get("Comfortaa"));
    text->SetFontStyle(FontStyle::Bold);
    text->SetFontSize(60);
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->SetColor(kPlum);
    text->SetResizeTextForBestFit(true);
    text->SetResizeTextMinSize(36);
    text->SetResizeTextMaxSize(60);
    text->raycastTarget = false;

    RectTransform* side = MakeRect("RefSide", top, {1.0f, 0.5f}, {1.0f, 0.5f}, {0.0f, -260.0f}, {360.0f, 760.0f});
    AddImage(side, art(PaintSideView));

    RectTransform* hands = MakeRect("HandsOnDevice", top, {0.5f, 0.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {760.0f, 1500.0f});
    MakeUpperHalfPicture("Picture", hands, art(PaintHandsOnDevice));

    RectTransform* bottom = MakeRect("RefBottomParent", top, {0.5f, 0.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {900.0f, 1500.0f});
    RectTransform* bottom1 = MakeUpperHalfPicture("RefBottom1", bottom, art(PaintLeftHalf));
    RectTransform* bottom2 = MakeUpperHalfPicture("RefBottom2", bottom, art(PaintRightHalf));
    bottom2->gameObject()->SetActive(false);

    controller->Host = host;
    controller->SpeechBubble = bubble;
    controller->BubbleText = text;
    controller->RefSide = side;
    controller->HandsOnDevice = hands;
    controller->RefBottomParent = bottom;
    controller->RefBottom1 = bottom1->gameObject();
    controller->RefBottom2 = bottom2->gameObject();
    for (RectTransform* hidden : {host, bubble, side, hands, bottom}) hidden->gameObject()->SetActive(false);
    return controller;
}

BTutorialButtonBlink* BuildTapHint(Transform* parent) {
    GameObject* root = MakeOverlay("TutorialTapHintCanvas", parent, kTapHintOrder);
    auto* blink = root->AddComponent<BTutorialButtonBlink>();
    auto half = [&](const char* name, float minX, float maxX) {
        GameObject* go = GameObject::Create(name, root->transform());
        auto* rect = go->AddComponent<RectTransform>();
        rect->SetAnchors({minX, 0.0f}, {maxX, 1.0f});
        rect->SetSizeDelta({0.0f, 0.0f});
        rect->SetAnchoredPosition({0.0f, 0.0f});
        UIImage* image = AddImage(rect, nullptr);
        image->SetColor(blink->blinkColor);
        return image;
    };
    blink->LeftButton = half("LeftButton", 0.0f, 0.5f);
    blink->RightButton = half("RightButton", 0.5f, 1.0f);
    BindTap("LeftTapArea", blink, true);
    BindTap("RightTapArea", blink, false);
    return blink;
}

}  // namespace

TutorialCanvas::Parts TutorialCanvas::Create(Transform* parent) {
    Parts parts;
    parts.controller = BuildHost(parent, ChunkGenerator::GenerateTutorial);
    parts.blink = BuildTapHint(parent);
    return parts;
}

}  // namespace gf
