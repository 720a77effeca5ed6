// Pointer routing: raycast order, canvas groups, click versus drag, focus loss, and pressing
// buttons by name as the tests and the autoplay bot do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RaycastTarget.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "support/EngineTest.h"
#include "UiTestKit.h"

namespace gf {
namespace {

using namespace uitest;

class EventSystemTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        canvas_ = MakeCanvas("Canvas");
        root_ = canvas_->rectTransform();
        logId_ = Log::AddHandler([this](LogLevel, std::string_view m) { logs_.emplace_back(m); });
    }
    void TearDown() override {
        Log::RemoveHandler(logId_);
        EngineTest::TearDown();
    }
    Vector2 Centre(Component* c) {
        Canvas::UpdateCanvases();
        return ToScreen(dynamic_cast<RectTransform*>(c->transform()));
    }
    bool Logged(std::string_view part) const {
        for (const auto& l : logs_) {
            if (l.find(part) != std::string::npos) return true;
        }
        return false;
    }

    Canvas* canvas_ = nullptr;
    RectTransform* root_ = nullptr;
    std::vector<std::string> logs_;
    LogHandlerId logId_;
};

TEST_F(EventSystemTest, TopmostGraphicTakesTheClick) {
    int under = 0, over = 0;
    Button* a = MakeButton("Under", root_, {0, 0}, {300, 300}, &under);
    MakeButton("Over", root_, {50, 0}, {300, 300}, &over);  // later sibling: drawn on top
    const Vector2 overlap = Centre(a);
    EventSystem::Tap(overlap);
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 0);
    // Left of the overlap only the first button is hit.
    EventSystem::Tap(overlap - Vector2{140 * canvas_->scaleFactor(), 0});
    EXPECT_EQ(under, 1);

    // A label on a button passes the click to the button (the handler is found up the tree).
    RectTransform* label = MakeRect("Label", a->transform(), {-125, 0}, {40, 40});
    label->gameObject()->AddComponent<Text>()->SetText("Go");
    EventSystem::Tap(ToScreen(label));
    EXPECT_EQ(under, 2);

    // An overlay canvas of higher order covers both, even though it was made after.
    Canvas* top = MakeCanvas("Top", RenderMode::ScreenSpaceOverlay, 5);
    int topClicks = 0;
    MakeButton("TopButton", top->rectTransform(), {0, 0}, {2000, 2000}, &topClicks);
    EventSystem::Tap(overlap);
    EXPECT_EQ(topClicks, 1);
    EXPECT_EQ(over, 1);
    // Turning its order below ours hands the touches back.
    top->SetSortingOrder(-1);
    EventSystem::Tap(overlap);
    EXPECT_EQ(over, 2);
    // A camera canvas is always below overlay canvases.
    top->SetSortingOrder(100);
    top->SetRenderMode(RenderMode::ScreenSpaceCamera);
    EventSystem::Tap(overlap);
    EXPECT_EQ(over, 3);
}

TEST_F(EventSystemTest, InvisibleTargetsBlockAndNonTargetsLetTouchesThrough) {
    int clicks = 0;
    Button* b = MakeButton("Button", root_, {0, 0}, {300, 300}, &clicks);
    RectTransform* cover = MakeRect("Cover", root_, {0, 0}, {400, 400});
    auto* blocker = cover->gameObject()->AddComponent<RaycastTarget>();
    EventSystem::Tap(Centre(b));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(EventSystem::RaycastTop(Centre(b)), cover->gameObject());
    blocker->raycastTarget = false;
    EventSystem::Tap(Centre(b));
    EXPECT_EQ(clicks, 1);
    // A disabled graphic takes no touches either.
    blocker->raycastTarget = true;
    blocker->SetEnabled(false);
    EventSystem::Tap(Centre(b));
    EXPECT_EQ(clicks, 2);
}

TEST_F(EventSystemTest, CanvasGroupsCombineDownTheTree) {
    RectTransform* outer = MakeRect("Outer", root_, {0, 0}, {800, 800});
    RectTransform* inner = MakeRect("Inner", outer, {0, 0}, {600, 600});
    int clicks = 0;
    Button* b = MakeButton("Button", inner, {0, 0}, {200, 200}, &clicks);
    auto* og = outer->gameObject()->AddComponent<CanvasGroup>();
    auto* ig = inner->gameObject()->AddComponent<CanvasGroup>();

    struct Case {
        float outerAlpha, innerAlpha;
        bool outerInteractable, innerIgnoresParents, outerBlocks;
        float alpha;
        bool interactable, clickable;
    };
    const Case cases[] = {
        {0.5f, 0.5f, true, false, true, 0.25f, true, true},
        {0.5f, 1.0f, false, false, true, 0.5f, false, false},
        // ignoreParentGroups stops the walk: the outer group no longer counts.
        {0.5f, 0.8f, false, true, false, 0.8f, true, true},
        // Not blocking raycasts: the touch passes through to whatever is below (nothing here).
        {1.0f, 1.0f, true, false, false, 1.0f, true, false},
    };
    for (const Case& c : cases) {
        og->alpha = c.outerAlpha;
        ig->alpha = c.innerAlpha;
        og->interactable = c.outerInteractable;
        og->blocksRaycasts = c.outerBlocks;
        ig->ignoreParentGroups = c.innerIgnoresParents;
        const CanvasGroup::Effect e = CanvasGroup::EffectOn(b->gameObject());
        EXPECT_NEAR(e.alpha, c.alpha, 1e-6f);
        EXPECT_EQ(b->IsInteractable(), c.interactable);
        const int before = clicks;
        EventSystem::Tap(Centre(b));
        EXPECT_EQ(clicks - before, c.clickable ? 1 : 0);
    }
    // A non-interactable button shows the disabled tint.
    og->interactable = false;
    ig->ignoreParentGroups = false;
    RunFrames(12);
    EXPECT_NEAR(b->targetGraphic()->canvasRendererColor().a, 128.0f / 255.0f, 0.01f);
    // Below a group that does not block, a button underneath gets the touch.
    int below = 0;
    GameObject* belowGo = MakeButton("Below", root_, {0, 0}, {200, 200}, &below)->gameObject();
    belowGo->transform()->SetAsFirstSibling();
    og->interactable = true;
    og->blocksRaycasts = false;
    EventSystem::Tap(Centre(b));
    EXPECT_EQ(below, 1);
}

TEST_F(EventSystemTest, ReleasingOffTheButtonOrLosingFocusGivesNoClick) {
    int clicks = 0;
    Button* b = MakeButton("Button", root_, {0, 0}, {200, 200}, &clicks);
    const Vector2 c = Centre(b);
    EventSystem::PointerDown(c);
    EXPECT_TRUE(b->isPointerDown());
    EventSystem::PointerUp(c + Vector2{300, 0});
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(b->isPointerDown());  // the pressed object still got its pointer-up

    // Focus loss mid-press: Input reports a cancel, the press ends without a click, and the
    // later release does nothing.
    Input::FeedPointerDown(c);
    RunFrames(1);
    EXPECT_TRUE(b->isPointerDown());
    Input::ReleaseAll();
    RunFrames(1);
    EXPECT_FALSE(b->isPointerDown());
    EventSystem::PointerUp(c);
    EXPECT_EQ(clicks, 0);

    // A whole tap injected through Input reaches the button in the next frame.
    Input::InjectTap(c);
    RunFrames(1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, DraggingInAScrollViewCancelsTheButtonsClick) {
    RectTransform* view = MakeRect("View", root_, {0, 0}, {600, 600});
    view->gameObject()->AddComponent<RaycastTarget>();
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    RectTransform* content = MakeRect("Content", view, {0, 0}, {600, 2000}, {0, 1}, {1, 1}, {0.5f, 1});
    content->SetSizeDelta(Vector2{0, 2000});
    scroll->SetContent(content);
    scroll->horizontal = false;
    int clicks = 0;
    Button* b = MakeButton("Item", content, {0, -100}, {400, 150}, &clicks);
    const Vector2 c = Centre(b);
    const float scale = canvas_->scaleFactor();

    // A move below the drag threshold (10 px) is still a click.
    EventSystem::PointerDown(c);
    EventSystem::PointerMove(c + Vector2{0, 9});
    EventSystem::PointerUp(c + Vector2{0, 9});
    EXPECT_EQ(clicks, 1);

    // A real drag scrolls the content and takes the click away from the button.
    const float before = content->anchoredPosition().y;
    EventSystem::PointerDown(c);
    EXPECT_TRUE(b->isPointerDown());
    EventSystem::PointerMove(c + Vector2{0, 40});
    EXPECT_FALSE(b->isPointerDown());
    EXPECT_TRUE(scroll->isDragging());
    EventSystem::PointerMove(c + Vector2{0, 100});
    EventSystem::PointerUp(c + Vector2{0, 100});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(scroll->isDragging());
    // The content follows the pointer from where the drag began (the move that crossed the
    // threshold, at 40 px): 60 screen pixels = 60 / scale canvas units.
    EXPECT_NEAR(content->anchoredPosition().y - before, 60 / scale, 0.5f);
}

TEST_F(EventSystemTest, PressButtonByNameRefusesHiddenCoveredAndDisabledButtons) {
    int clicks = 0;
    Button* b = MakeButton("Play", root_, {0, 0}, {200, 100}, &clicks);
    EXPECT_TRUE(EventSystem::PressButton("Play"));
    EXPECT_EQ(clicks, 1);

    EXPECT_FALSE(EventSystem::PressButton("Nope"));
    EXPECT_TRUE(Logged("no active button named \"Nope\""));

    b->SetInteractable(false);
    EXPECT_FALSE(EventSystem::PressButton("Play"));
    EXPECT_TRUE(Logged("not interactable"));
    b->SetInteractable(true);

    auto* group = b->gameObject()->AddComponent<CanvasGroup>();
    group->alpha = 0;
    EXPECT_FALSE(EventSystem::PressButton("Play"));
    EXPECT_TRUE(Logged("faded out"));
    group->alpha = 1;

    canvas_->SetEnabled(false);
    EXPECT_FALSE(EventSystem::PressButton("Play"));
    canvas_->SetEnabled(true);

    GameObject* cover = MakeImage("Dialog", root_, {0, 0}, {500, 500})->gameObject();
    EXPECT_FALSE(EventSystem::PressButton("Play"));
    EXPECT_TRUE(Logged("covered"));
    cover->SetActive(false);

    RectTransform* rt = dynamic_cast<RectTransform*>(b->transform());
    rt->SetAnchoredPosition(Vector2{5000, 0});
    EXPECT_FALSE(EventSystem::PressButton("Play"));
    EXPECT_TRUE(Logged("off screen"));
    rt->SetAnchoredPosition(Vector2{0, 0});

    b->gameObject()->SetActive(false);
    EXPECT_FALSE(EventSystem::PressButton("Play"));
    b->gameObject()->SetActive(true);
    EXPECT_EQ(clicks, 1);

    // Of two buttons with one name, the pressable one is pressed.
    int second = 0;
    MakeButton("Play", root_, {0, 600}, {200, 100}, &second);
    b->SetInteractable(false);
    EXPECT_TRUE(EventSystem::PressButton("Play"));
    EXPECT_EQ(second, 1);
}

TEST_F(EventSystemTest, PressedTintFadesOnUnscaledTime) {
    Button* b = MakeButton("Button", root_, {0, 0}, {200, 200});
    Time::SetTimeScale(0.0f);
    RunFrames(1);
    EventSystem::PointerDown(Centre(b));
    RunFrames(3);  // 0.05 s: half way from 1 to 200/255
    const float mid = b->targetGraphic()->canvasRendererColor().r;
    EXPECT_GT(mid, 200.0f / 255.0f + 0.02f);
    EXPECT_LT(mid, 0.98f);
    RunFrames(4);
    EXPECT_NEAR(b->targetGraphic()->canvasRendererColor().r, 200.0f / 255.0f, 1e-3f);
    // The element's own colour is untouched by the tint.
    EXPECT_FLOAT_EQ(b->targetGraphic()->color().r, 1.0f);
    // Released under a mouse pointer: highlighted until the pointer leaves.
    EventSystem::PointerUp(Centre(b));
    RunFrames(8);
    EXPECT_NEAR(b->targetGraphic()->canvasRendererColor().r, 245.0f / 255.0f, 1e-3f);
    EXPECT_TRUE(b->isPointerInside());
    EventSystem::PointerMove(Vector2{2, 2});
    RunFrames(8);
    EXPECT_FALSE(b->isPointerInside());
    EXPECT_FLOAT_EQ(b->targetGraphic()->canvasRendererColor().r, 1.0f);
}

TEST_F(EventSystemTest, HoverEntersAndExitsBelowTheCommonAncestor) {
    struct Hover : Component, IPointerEnterHandler, IPointerExitHandler {
        int enters = 0, exits = 0;
        void OnPointerEnter(PointerEventData&) override { ++enters; }
        void OnPointerExit(PointerEventData&) override { ++exits; }
    };
    RectTransform* panel = MakeRect("Panel", root_, {0, 0}, {800, 800});
    panel->gameObject()->AddComponent<UIImage>();
    auto* panelHover = panel->gameObject()->AddComponent<Hover>();
    Button* a = MakeButton("A", panel, {-200, 0}, {200, 200});
    Button* b = MakeButton("B", panel, {200, 0}, {200, 200});
    EventSystem::PointerMove(Centre(a));
    EXPECT_EQ(panelHover->enters, 1);
    EXPECT_TRUE(a->isPointerInside());
    // From A to B inside the panel: the panel is the common ancestor and sees nothing.
    EventSystem::PointerMove(Centre(b));
    EXPECT_FALSE(a->isPointerInside());
    EXPECT_TRUE(b->isPointerInside());
    EXPECT_EQ(panelHover->enters, 1);
    EXPECT_EQ(panelHover->exits, 0);
    // Off everything: both leave. Focus loss also ends hovering.
    EventSystem::PointerMove(Vector2{1, 1});
    EXPECT_FALSE(b->isPointerInside());
    EXPECT_EQ(panelHover->exits, 1);
    EventSystem::PointerMove(Centre(a));
    EventSystem::CancelPress();
    EXPECT_FALSE(a->isPointerInside());
    EXPECT_EQ(panelHover->exits, 2);
}

}  // namespace
}  // namespace gf
