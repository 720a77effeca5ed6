/*
 * Builds a demo screen in code: an overlay canvas holding texts, a shaking button, a toggle, a
 * dropdown and a masked list of buttons. The helpers build on each other: MakeRect creates an
 * object with a RectTransform, Label puts a Text on one, and PillButton adds an image, a Button
 * and a caption. Positions count from the parent's centre unless an element is anchored elsewhere
 * afterwards. One generated pill sprite is shared by the buttons and the dropdown.
 */
#include "platform/ui/WidgetGallery.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/ArabicShaping.h"
#include "platform/GameObject.h"
#include "platform/Texture.h"
#include "platform/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/RaycastTarget.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIImage.h"

namespace gf {
namespace {

// Both anchors are the same point, so size is the element's own size and does not depend on the
// parent's, and pos is the offset from that point.
RectTransform* MakeRect(const std::string& name, Transform* parent, Vector2 pos, Vector2 size, Vector2 anchor = {0.5f, 0.5f}) {
    GameObject* go = GameObject::Create(name, parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetAnchors(anchor, anchor);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return rt;
}

Text* Label(const std::string& name, Transform* parent, Vector2 pos, Vector2 size, std::string_view text, int fontSize,
            Color color, TextAnchor align = TextAnchor::MiddleCenter) {
    RectTransform* rt = MakeRect(name, parent, pos, size);
    auto* t = rt->gameObject()->AddComponent<Text>();
    t->SetFontSize(fontSize);
    t->SetColor(color);
    t->SetAlignment(align);
    t->SetText(text);
    // Labels take no pointer hits, so a caption lying over a button leaves the click to the image
    // beneath it.
    t->raycastTarget = false;
    return t;
}

// A pill-shaped button face: white, anti-aliased, tinted by each image's colour.
std::shared_ptr<Sprite> PillSprite() {
    const int w = 128, h = 64;
    Image img(w, h);
    const float r = h * 0.5f;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The nearest point on the pill's centre line. cx is held between 32 and 96, so dx is
            // 0 in the straight middle and only the two ends are measured as circles.
            const float cx = std::clamp(x + 0.5f, r, w - r), cy = r;
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            // Signed distance to an outline one pixel inside the image, negative within the pill.
            // The next line turns it into a soft edge: alpha is 1 up to d = -0.5, 0.5 at d = 0 and
            // 0 from d = 0.5 on.
            const float d = std::sqrt(dx * dx + dy * dy) - (r - 1.0f);
            const float a = std::clamp(0.5f - d, 0.0f, 1.0f);
            // Brightness falls from 1 in row 0 to about 0.88 in row 63.
            const float shade = 1.0f - 0.12f * static_cast<float>(y) / h;
            // The same grey fills the three upper bytes and alpha goes in the lowest, rounded by
            // the added 0.5.
            img.SetPixel(x, y, (uint32_t(255 * shade) << 24) | (uint32_t(255 * shade) << 16) | (uint32_t(255 * shade) << 8) |
                                   uint32_t(a * 255.0f + 0.5f));
        }
    }
    return Sprite::FromTexture(Texture::FromImage(std::move(img), "GalleryPill"), 1.0f, "GalleryPill");
}

Button* PillButton(const std::string& name, Transform* parent, Vector2 pos, Vector2 size, Color color,
                   const std::shared_ptr<Sprite>& sprite, std::string_view caption) {
    RectTransform* rt = MakeRect(name, parent, pos, size);
    auto* img = rt->gameObject()->AddComponent<UIImage>();
    img->sprite = sprite;
    img->SetColor(color);
    auto* b = rt->gameObject()->AddComponent<Button>();
    // The font size follows the button's height and is cut to a whole number: a height of 110
    // gives 49.5, so 49.
    Label("Text", rt, {0, 0}, size, caption, static_cast<int>(size.y * 0.45f), Color{1, 1, 1, 1});
    return b;
}

}  // namespace

void BuildWidgetGallery(Transform* root) {
    GameObject* canvasObject = GameObject::Create("GalleryCanvas", root);
    canvasObject->AddComponent<RectTransform>();
    auto* canvas = canvasObject->AddComponent<Canvas>();
    canvas->SetRenderMode(RenderMode::ScreenSpaceOverlay);
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    // The positions and sizes below are in units of this portrait reference, not in screen pixels.
    scaler->referenceResolution = Vector2{1152, 2048};
    Transform* top = canvasObject->transform();
    const std::shared_ptr<Sprite> pill = PillSprite();

    // Title in the display face.
    Text* title = Label("Title", top, {0, -110}, {1100, 160}, "Gloopfall", 120, Color{1, 0.86f, 0.3f, 1});
    // Label anchors to the centre, so the title is moved to the middle of the top edge here.
    dynamic_cast<RectTransform*>(title->transform())->SetAnchors(Vector2{0.5f, 1}, Vector2{0.5f, 1});
    title->SetFont(Font::Get("Comfortaa"));
    title->SetFontStyle(FontStyle::Bold);

    // A dark backing keeps the texts legible over any scenery behind the canvas.
    RectTransform* backing = MakeRect("TextBacking", top, {0, 240}, {1110, 940});
    auto* backingImage = backing->gameObject()->AddComponent<UIImage>();
    backingImage->SetColor(Color{0.05f, 0.07f, 0.16f, 0.6f});
    backingImage->raycastTarget = false;

    // Three scripts, plain and rich. The Arabic line is logical text, shaped and ordered here.
    const Color ink{0.95f, 0.97f, 1, 1};
    Label("English", top, {0, 640}, {1050, 90}, "Climb as high as you can!", 56, ink);
    Label("Russian", top, {0, 540}, {1050, 90}, "Поднимайся как можно выше!", 56, ink);
    // Arabic twice: logical text shaped and ordered by the layout, and the game's own form
    // (presentation forms in visual order, drawn as stored). Both must read the same.
    Label("Arabic", top, {-270, 440}, {520, 90}, "تسلق إلى أعلى ما يمكنك!", 48, ink);
    Label("ArabicPreshaped", top, {270, 440}, {520, 90}, ArabicShaping::Shape("تسلق إلى أعلى ما يمكنك!"), 48, ink);
    Label("Rich", top, {0, 330}, {1050, 110},
          "<b>Bold</b>, <color=#ffcc33>gold</color> and <size=80>big</size> <color=#66ddffcc>text</color>", 56, ink);
    Text* wrapped = Label("Wrapped", top, {0, 170}, {900, 190},
                          "A long line that wraps inside its box and shrinks to fit it with best fit switched on.", 60,
                          Color{0.8f, 0.9f, 1, 1});
    // Best fit picks a size between the two limits set next. The maximum equals the label's own
    // size of 60, so the text can shrink but not grow.
    wrapped->SetResizeTextForBestFit(true);
    wrapped->SetResizeTextMinSize(20);
    wrapped->SetResizeTextMaxSize(60);

    // The shaking button.
    Button* shake = PillButton("ShakeButton", top, {0, -20}, {520, 120}, Color{0.95f, 0.35f, 0.45f, 1}, pill, "Shake me!");
    RectTransform* shakeRect = dynamic_cast<RectTransform*>(shake->transform());
    // The listener keeps a Ref instead of the raw pointer, so a click after the rect is gone
    // returns early.
    Ref<RectTransform> shakeRef(shakeRect);
    shake->onClick.AddListener([shakeRef] {
        RectTransform* rt = shakeRef.get();
        // Clicks during a shake are ignored; a second shake would otherwise take a displaced
        // position as its starting point.
        if (!rt || Tween::IsTweening(rt->gameObject())) return;
        const Vector3 at = rt->anchoredPosition3D();
        // Ignoring the time scale lets the shake play even while the time scale is zero.
        Tween::MoveAnchored(rt, at + Vector3{40, 0, 0}, 0.6f).SetEase(Ease::Shake).SetIgnoreTimeScale(true);
    });

    // A toggle and a dropdown side by side.
    RectTransform* toggleRect = MakeRect("SoundToggle", top, {-300, -180}, {90, 90});
    auto* toggleBack = toggleRect->gameObject()->AddComponent<UIImage>();
    toggleBack->SetColor(Color{0.25f, 0.3f, 0.45f, 1});
    auto* toggle = toggleRect->gameObject()->AddComponent<Toggle>();
    RectTransform* checkRect = MakeRect("Checkmark", toggleRect, {0, 0}, {60, 60});
    auto* check = checkRect->gameObject()->AddComponent<UIImage>();
    check->SetColor(Color{0.4f, 1, 0.6f, 1});
    check->raycastTarget = false;
    toggle->SetGraphic(check);
    // The graphic is attached first, so it is there when the toggle turns on.
    toggle->SetIsOn(true);
    // The label spans x from -240 to 0, which leaves 15 units to the toggle's right edge at -255.
    Label("SoundLabel", top, {-120, -180}, {240, 90}, "Sound", 50, ink, TextAnchor::MiddleLeft);

    RectTransform* ddRect = MakeRect("LanguageDropdown", top, {260, -180}, {360, 90});
    auto* ddImage = ddRect->gameObject()->AddComponent<UIImage>();
    ddImage->sprite = pill;
    ddImage->SetColor(Color{0.3f, 0.45f, 0.85f, 1});
    auto* dropdown = ddRect->gameObject()->AddComponent<Dropdown>();
    Text* caption = Label("Label", ddRect, {0, 0}, {320, 90}, "", 44, Color{1, 1, 1, 1});
    dropdown->SetCaptionText(caption);
    dropdown->AddOptions({"English", "Русский", "العربية"});

    // The scroll view: a masked viewport over a column of buttons.
    RectTransform* view = MakeRect("ScrollView", top, {0, -620}, {760, 640});
    auto* viewBack = view->gameObject()->AddComponent<UIImage>();
    viewBack->SetColor(Color{0.06f, 0.08f, 0.16f, 0.85f});
    view->gameObject()->AddComponent<RectMask2D>();
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    const int kButtons = 12;
    const float rowH = 130.0f;
    GameObject* contentObject = GameObject::Create("Content", view);
    auto* content = contentObject->AddComponent<RectTransform>();
    // Stretched along the viewport's top edge with a top pivot, so position 0 shows the first rows
    // and the content extends downwards.
    content->SetAnchors(Vector2{0, 1}, Vector2{1, 1});
    content->SetPivot(Vector2{0.5f, 1});
    // Twelve rows of 130 plus 20 make 1580 units against a viewport of 640, which leaves 940 to
    // scroll. The width of 0 means no difference from the viewport's width, because the anchors
    // stretch across it.
    content->SetSizeDelta(Vector2{0, rowH * kButtons + 20});
    content->SetAnchoredPosition(Vector2{0, 0});
    scroll->SetContent(content);
    for (int i = 0; i < kButtons; ++i) {
        const float hue = static_cast<float>(i) / kButtons;
        // Red rises from 0.35 towards 0.85 while blue falls from 0.95 towards 0.45. The last index
        // is 11, so neither end value is quite reached.
        const Color c{0.35f + 0.5f * hue, 0.55f, 0.95f - 0.5f * hue, 1};
        Button* b = PillButton("ListButton" + std::to_string(i + 1), content, {0, -80 - rowH * static_cast<float>(i)},
                               {600, 110}, c, pill, "Level " + std::to_string(i + 1));
        dynamic_cast<RectTransform*>(b->transform())->SetAnchors(Vector2{0.5f, 1}, Vector2{0.5f, 1});
        // Set again once the anchors have moved, so that it counts from the content's top edge.
        // With a centred pivot the first button's top lies 25 units below that edge, and the
        // twelfth button's bottom at 1565 of the 1580.
        dynamic_cast<RectTransform*>(b->transform())->SetAnchoredPosition(Vector2{0, -80 - rowH * static_cast<float>(i)});
    }
}

}  // namespace gf
