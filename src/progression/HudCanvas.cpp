/*
 * Builds the HUD in code: an overlay canvas, the score with its plate, and two counters made by
 * one template. Each number is a Text handed to the component that updates it, so the wiring is
 * complete when Create returns. The images and texts turn raycastTarget off so that the HUD does
 * not take touches meant for what lies beneath it.
 */
#include "progression/HudCanvas.h"

#include <memory>

#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "platform/Sprite.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIImage.h"
#include "world/GameplayCameraSettings.h"
#include "progression/UpdateCoinUI.h"
#include "progression/UpdateKeyUI.h"
#include "progression/UpdateScoreUI.h"

namespace gf {

namespace {

// The shared pieces' outline plum, as a translucent backing, and the pickups' light gold.
constexpr Color kPillFill{0.165f, 0.094f, 0.188f, 0.72f};
constexpr Color kNumber{1.0f, 0.94f, 0.48f, 1.0f};

RectTransform* MakeRect(const char* name, Transform* parent, Vector2 anchor, Vector2 pivot, Vector2 pos, Vector2 size) {
    return RectTransform::Create(name, parent, anchor, pivot, pos, size);
}

Text* MakeNumber(Transform* parent, Vector2 pos, Vector2 size, int fontSize, TextAnchor align, const char* initial) {
    RectTransform* rt = MakeRect("Count", parent, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    auto* text = rt->gameObject()->AddComponent<Text>();
    text->SetFont(Font::Get("Comfortaa"));
    text->SetFontStyle(FontStyle::Bold);
    text->SetFontSize(fontSize);
    text->SetAlignment(align);
    text->SetColor(kNumber);
    // A number wider than its box runs past the edge on one line instead of wrapping.
    text->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    text->raycastTarget = false;
    text->SetText(initial);
    return text;
}

// One counter at the top right: root (the counter component) / Pill / Icon + Count.
template <class Counter>
Counter* MakeCounter(const char* name, Transform* parent, float y, const char* iconSprite,
                     const std::shared_ptr<Sprite>& pill) {
    // Anchor and pivot are both the top right corner, so y places the counter's top edge: with a
    // height of 120, y = -40 covers -40 to -160.
    RectTransform* root = MakeRect(name, parent, {1.0f, 1.0f}, {1.0f, 1.0f}, {-40.0f, y}, {300.0f, 120.0f});
    RectTransform* body = MakeRect("Pill", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {300.0f, 120.0f});
    auto* backing = body->gameObject()->AddComponent<UIImage>();
    backing->sprite = pill;
    backing->SetColor(kPillFill);
    backing->raycastTarget = false;
    // Hangs from the middle of the pill's left edge: centred at 64 and 96 wide, the icon covers 16
    // to 112 of the pill's 300.
    RectTransform* icon = MakeRect("Icon", body, {0.0f, 0.5f}, {0.5f, 0.5f}, {64.0f, 0.0f}, {96.0f, 96.0f});
    auto* image = icon->gameObject()->AddComponent<UIImage>();
    image->sprite = Resources::Load<Sprite>(iconSprite);
    image->preserveAspect = true;
    image->raycastTarget = false;
    // Centred 40 to the right of the pill's middle, the box covers 95 to 285. Right alignment
    // keeps the last digit in place while longer numbers grow to the left.
    Text* number = MakeNumber(body, {40.0f, 0.0f}, {190.0f, 110.0f}, 72, TextAnchor::MiddleRight, "0");
    // Added once the text exists below root, so a search for it on waking can succeed even before
    // the next line sets it.
    auto* counter = root->gameObject()->AddComponent<Counter>();
    counter->text = number;
    return counter;
}

}  // namespace

GameObject* HudCanvas::Create(Transform* parent) {
    GameObject* root =
        Canvas::CreateScaledOverlay("HUD", parent, 10, GameplayCameraSettings::DesignResolution, 0.0f)->gameObject();
    Transform* top = root->transform();
    const std::shared_ptr<Sprite> pill = Resources::Load<Sprite>("Sprites/UI/HudPill");

    // The score pops on its own (the text, not its parent), so its plate is a sibling behind it.
    RectTransform* plate = MakeRect("ScorePlate", top, {0.5f, 1.0f}, {0.5f, 0.5f}, {0.0f, -150.0f}, {340.0f, 190.0f});
    auto* plateImage = plate->gameObject()->AddComponent<UIImage>();
    plateImage->sprite = pill;
    plateImage->SetColor(kPillFill);
    plateImage->raycastTarget = false;

    // Shares the plate's anchor, pivot and position, so both have the same centre. It is created
    // after the plate so that it is drawn over it.
    RectTransform* scoreRect = MakeRect("Score", top, {0.5f, 1.0f}, {0.5f, 0.5f}, {0.0f, -150.0f}, {600.0f, 220.0f});
    auto* score = scoreRect->gameObject()->AddComponent<Text>();
    score->SetFont(Font::Get("Comfortaa"));
    score->SetFontStyle(FontStyle::Bold);
    score->SetFontSize(150);
    score->SetAlignment(TextAnchor::MiddleCenter);
    score->SetColor(Color::white());
    score->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    score->raycastTarget = false;
    score->SetText("0");
    scoreRect->gameObject()->AddComponent<BUpdateScoreUI>()->text = score;

    // Coins collected in play fly to the object tagged "CoinHUD".
    auto* coins = MakeCounter<BUpdateCoinUI>("CoinCounter", top, -40.0f, "Sprites/Pickups/Coin_Static", pill);
    coins->gameObject()->SetTag("CoinHUD");
    // The coin counter ends at -160, so this one starts 20 below it.
    MakeCounter<BUpdateKeyUI>("KeyCounter", top, -180.0f, "Sprites/Pickups/Key", pill);
    return root;
}

}  // namespace gf
