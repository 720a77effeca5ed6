// Scroll views: inertia, deceleration, elastic return, clamping, normalized position and the
// drag messages sent up the hierarchy.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Input.h"
#include "platform/Time.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RaycastTarget.h"
#include "platform/ui/ScrollRect.h"
#include "support/EngineTest.h"
#include "UiTestKit.h"

namespace gf {
namespace {

using namespace uitest;

class DragListener : public Component, public IDragMessageReceiver {
public:
    int drags = 0, ends = 0;
    void onDrag(const PointerEventData&) override { ++drags; }
    void onDragEnded(const PointerEventData&) override { ++ends; }
};

class ScrollRectTest : public EngineTest {
protected:
    // A 600 x 600 view over a 600 x 3000 content, top edges aligned (content pivot at its top).
    void SetUp() override {
        EngineTest::SetUp();
        canvas_ = MakeCanvas("Canvas");
        view_ = MakeRect("View", canvas_->rectTransform(), {0, 0}, {600, 600});
        view_->gameObject()->AddComponent<RaycastTarget>();
        scroll_ = view_->gameObject()->AddComponent<ScrollRect>();
        content_ = MakeRect("Content", view_, {0, 0}, {0, 3000}, {0, 1}, {1, 1}, {0.5f, 1});
        scroll_->SetContent(content_);
        scroll_->horizontal = false;
        RunFrames(1);
    }
    float y() const { return content_->anchoredPosition().y; }

    Canvas* canvas_ = nullptr;
    RectTransform* view_ = nullptr;
    RectTransform* content_ = nullptr;
    ScrollRect* scroll_ = nullptr;
};

TEST_F(ScrollRectTest, InertiaDeceleratesByTheRatePerSecondAndGlidesTheExpectedDistance) {
    scroll_->movementType = ScrollRect::MovementType::Unrestricted;
    const float v0 = 1000.0f;
    scroll_->SetVelocity(Vector2{0, v0});
    const float start = y();
    RunFrames(60);  // one second
    EXPECT_NEAR(scroll_->velocity().y, v0 * 0.135f, v0 * 0.135f * 0.02f);
    RunFrames(60 * 8);
    EXPECT_FLOAT_EQ(scroll_->velocity().y, 0.0f);  // below 1 unit/s it stops
    // Continuous glide v0 / ln(1 / 0.135); the per-frame sum is within a couple of percent.
    EXPECT_NEAR(y() - start, v0 / std::log(1.0f / 0.135f), 0.03f * v0 / 2.0f);

    // Time scale does not matter: the view runs on unscaled time.
    Time::SetTimeScale(0.0f);
    const float paused = y();
    scroll_->SetVelocity(Vector2{0, 500});
    RunFrames(10);
    EXPECT_GT(y(), paused + 50);
    Time::SetTimeScale(1.0f);

    // No inertia: the velocity is dropped at once.
    scroll_->inertia = false;
    scroll_->SetVelocity(Vector2{0, 500});
    const float before = y();
    RunFrames(2);
    EXPECT_FLOAT_EQ(y(), before);
    EXPECT_FLOAT_EQ(scroll_->velocity().y, 0.0f);
}

TEST_F(ScrollRectTest, ClampedStopsAtTheEdgesAndElasticSpringsBack) {
    // Content top at the view top is the upper limit of scrolling down (y = 0): moving the
    // content down (negative y) exposes empty space above it.
    scroll_->movementType = ScrollRect::MovementType::Clamped;
    scroll_->SetVelocity(Vector2{0, -2000});
    RunFrames(30);
    EXPECT_NEAR(y(), 0.0f, 0.01f);
    scroll_->SetVelocity(Vector2{0, 50000});
    RunFrames(240);
    EXPECT_NEAR(y(), 3000 - 600, 0.01f);  // the bottom edge: content bottom at view bottom

    scroll_->movementType = ScrollRect::MovementType::Elastic;
    content_->SetAnchoredPosition(Vector2{0, -200});  // pulled 200 past the top
    RunFrames(1);
    const float first = y();
    EXPECT_GT(first, -200.0f);
    RunFrames(60);
    EXPECT_NEAR(y(), 0.0f, 0.5f);
    EXPECT_FLOAT_EQ(scroll_->velocity().y, 0.0f);

    // While dragging past the edge the overshoot is rubber-banded: less than the pull.
    const float scale = canvas_->scaleFactor();
    const Vector2 centre = ToScreen(view_);
    EventSystem::PointerDown(centre);
    EventSystem::PointerMove(centre + Vector2{0, -20});
    EventSystem::PointerMove(centre + Vector2{0, -300 * scale - 20});
    const float pulled = -y();
    EXPECT_GT(pulled, 50.0f);
    EXPECT_LT(pulled, 300.0f);
    EventSystem::PointerUp(centre + Vector2{0, -300 * scale - 20});
    RunFrames(90);
    EXPECT_NEAR(y(), 0.0f, 0.5f);
}

TEST_F(ScrollRectTest, DragSetsVelocityAndFlickGlides) {
    scroll_->movementType = ScrollRect::MovementType::Elastic;
    const Vector2 c = ToScreen(view_);
    Input::FeedPointerDown(c);
    RunFrames(1);
    for (int i = 1; i <= 6; ++i) {
        Input::FeedPointerMove(c + Vector2{0, 20.0f * static_cast<float>(i)});
        RunFrames(1);
    }
    EXPECT_TRUE(scroll_->isDragging());
    EXPECT_GT(scroll_->velocity().y, 200.0f);  // canvas units per second, upwards
    Input::FeedPointerUp(c + Vector2{0, 120});
    RunFrames(1);
    const float released = y();
    RunFrames(30);
    EXPECT_GT(y(), released + 20.0f);  // keeps gliding after the release
}

TEST_F(ScrollRectTest, NormalizedPositionMapsTopToOneAndBottomToZero) {
    EXPECT_NEAR(scroll_->verticalNormalizedPosition(), 1.0f, 1e-4f);
    scroll_->SetVerticalNormalizedPosition(0.0f);
    EXPECT_NEAR(y(), 2400.0f, 0.01f);
    EXPECT_NEAR(scroll_->verticalNormalizedPosition(), 0.0f, 1e-4f);
    scroll_->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(y(), 1200.0f, 0.01f);
    // Setting stops that axis's motion.
    scroll_->SetVelocity(Vector2{0, 300});
    scroll_->SetVerticalNormalizedPosition(0.25f);
    EXPECT_FLOAT_EQ(scroll_->velocity().y, 0.0f);
    // A change of under 0.01 units is ignored.
    const float before = y();
    scroll_->SetVerticalNormalizedPosition(0.25f + 0.001f / 2400.0f);
    EXPECT_FLOAT_EQ(y(), before);

    // Content smaller than the view: 1 when the view's bottom is above the content's.
    content_->SetSizeDelta(Vector2{0, 300});
    EXPECT_FLOAT_EQ(scroll_->verticalNormalizedPosition(), 0.0f);

    int calls = 0;
    scroll_->onValueChanged.AddListener([&](Vector2) { ++calls; });
    content_->SetSizeDelta(Vector2{0, 3000});
    scroll_->SetVerticalNormalizedPosition(0.8f);
    RunFrames(1);
    EXPECT_GE(calls, 1);
}

TEST_F(ScrollRectTest, DragMessagesReachTheObjectAndItsParents) {
    auto* onCanvas = canvas_->gameObject()->AddComponent<DragListener>();
    auto* onView = view_->gameObject()->AddComponent<DragListener>();
    EventSystem::Drag(ToScreen(view_), ToScreen(view_) + Vector2{0, 80}, 4);
    EXPECT_GE(onView->drags, 3);
    EXPECT_EQ(onView->drags, onCanvas->drags);
    EXPECT_EQ(onView->ends, 1);
    EXPECT_EQ(onCanvas->ends, 1);
}

}  // namespace
}  // namespace gf
