#include "app/CurtainsCanvas.h"

#include "app/LoadingScreen.h"
#include "localization/TextLocalization.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "platform/Sprite.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Font.h"
#include "platform/ui/RaycastTarget.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIImage.h"
#include "world/GameplayCameraSettings.h"

namespace gf {

namespace {

constexpr float kPanelHeight = 2300.0f;   // taller than the canvas: the hem hangs just below it
constexpr float kHangAbove = 60.0f;       // the rail sits just above the top edge
// Velvet red of the plain fill used when the baked panel is missing.
constexpr Color kVelvet{0.72f, 0.09f, 0.22f, 1.0f};
constexpr Color kTextGold{1.0f, 0.90f, 0.35f, 1.0f};
constexpr Color kPlate{0.165f, 0.094f, 0.188f, 0.8f};  // the shared outline plum

RectTransform* MakeRect(const char* name, Transform* parent) {
    GameObject* go = GameObject::Create(name, parent);
    return go->AddComponent<RectTransform>();
}

GameObject* MakeCurtain(const char* name, Transform* parent, float x, float width, bool left,
                        const std::shared_ptr<Sprite>& art) {
    RectTransform* rt = MakeRect(name, parent);
    rt->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    rt->SetPivot({0.5f, 1.0f});
    rt->SetSizeDelta({width, kPanelHeight});
    rt->SetAnchoredPosition({x, kHangAbove});
    // The art is drawn for a right-hand panel (fringe on its inner, left edge); mirror the left ones.
    if (left) rt->SetLocalScale({-1.0f, 1.0f, 1.0f});
    auto* image = rt->gameObject()->AddComponent<UIImage>();
    image->sprite = art;
    if (!art) image->SetColor(kVelvet);
    image->raycastTarget = false;
    return rt->gameObject();
}

}  // namespace

BLoadingScreen* CurtainsCanvas::Create(const CurtainsCanvasOptions& options, Transform* parent) {
    GameObject* root =
        Canvas::CreateScaledOverlay("LoadingScreen", parent, 100, GameplayCameraSettings::DesignResolution, 0.0f)
            ->gameObject();
    Transform* top = root->transform();

    RectTransform* blocker = MakeRect("Blocker", top);
    blocker->Stretch();
    blocker->gameObject()->AddComponent<RaycastTarget>();

    const std::shared_ptr<Sprite> art = Resources::Load<Sprite>("Sprites/UI/Curtain");
    // Inner panels first so the outer drapes draw over them.
    GameObject* r1 = MakeCurtain("CurtainR1", top, 272.0f, 620.0f, false, art);
    GameObject* l1 = MakeCurtain("CurtainL1", top, -272.0f, 620.0f, true, art);
    GameObject* r2 = MakeCurtain("CurtainR2", top, 470.0f, 300.0f, false, art);
    GameObject* l2 = MakeCurtain("CurtainL2", top, -470.0f, 300.0f, true, art);

    RectTransform* textRoot = MakeRect("LoadingText", top);
    textRoot->SetSizeDelta({760.0f, 190.0f});
    textRoot->SetAnchoredPosition({0.0f, 0.0f});
    auto* group = textRoot->gameObject()->AddComponent<CanvasGroup>();
    group->alpha = 0.0f;
    group->blocksRaycasts = false;
    // A dark rounded plate keeps the gold text legible over the velvet.
    RectTransform* plate = MakeRect("Plate", textRoot);
    plate->Stretch();
    auto* plateImage = plate->gameObject()->AddComponent<UIImage>();
    plateImage->sprite = Resources::Load<Sprite>("Sprites/UI/HudPill");
    plateImage->SetColor(kPlate);
    plateImage->raycastTarget = false;
    RectTransform* label = MakeRect("Text", textRoot);
    label->Stretch();
    auto* text = label->gameObject()->AddComponent<Text>();
    text->SetFont(Font::Get("Comfortaa"));
    text->SetFontStyle(FontStyle::Bold);
    text->SetFontSize(110);
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->SetColor(kTextGold);
    text->raycastTarget = false;
    text->SetText("Loading...");
    label->gameObject()->AddComponent<TextLocalization>();
    textRoot->gameObject()->SetActive(false);

    if (!options.startClosed) {
        for (GameObject* c : {r1, l1, r2, l2}) c->SetActive(false);
        blocker->gameObject()->SetActive(false);
    }

    // Added while the root is inactive so that its Awake (which takes the curtains' rectangles)
    // runs on activation, after the references are set.
    root->SetActive(false);
    auto* screen = root->AddComponent<BLoadingScreen>();
    screen->CurtainR2 = r2;
    screen->CurtainR1 = r1;
    screen->CurtainL1 = l1;
    screen->CurtainL2 = l2;
    screen->LoadingTextCanvasGroup = group;
    screen->Blocker = blocker->gameObject();
    screen->SlideOutImmediately = options.slideOutImmediately;
    screen->slideEaseType = options.slideEase;
    root->SetActive(true);
    return screen;
}

}  // namespace gf
