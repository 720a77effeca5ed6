// The demo gallery as a player drives it: buttons pressed by name, the shake on click, buttons
// hidden by the scroll view's mask until scrolled into view.
#include <gtest/gtest.h>

#include "platform/ui/EventSystem.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/WidgetGallery.h"
#include "support/EngineTest.h"
#include "UiTestKit.h"

namespace gf {
namespace {

class WidgetGalleryTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        BuildWidgetGallery(GameObject::Create("SandboxUI")->transform());
        RunFrames(2);
    }
};

TEST_F(WidgetGalleryTest, ShakeButtonShakesAndComesBackToRest) {
    auto* rt = dynamic_cast<RectTransform*>(GameObject::Find("ShakeButton")->transform());
    const Vector2 rest = rt->anchoredPosition();
    ASSERT_TRUE(EventSystem::PressButton("ShakeButton"));
    float maxOffset = 0;
    for (int i = 0; i < 30; ++i) {
        RunFrames(1);
        maxOffset = std::max(maxOffset, std::fabs(rt->anchoredPosition().x - rest.x));
    }
    EXPECT_GT(maxOffset, 5.0f);
    RunSeconds(0.5f);
    EXPECT_NEAR(rt->anchoredPosition().x, rest.x, 1e-3f);
    EXPECT_FLOAT_EQ(rt->anchoredPosition().y, rest.y);
}

TEST_F(WidgetGalleryTest, MaskedListButtonsArePressableOnlyOnceScrolledIntoView) {
    EXPECT_TRUE(EventSystem::PressButton("ListButton1"));
    EXPECT_FALSE(EventSystem::PressButton("ListButton12"));  // below the viewport, clipped away
    auto* scroll = GameObject::Find("ScrollView")->GetComponent<ScrollRect>();
    scroll->SetVerticalNormalizedPosition(0.0f);
    RunFrames(1);
    EXPECT_TRUE(EventSystem::PressButton("ListButton12"));
    EXPECT_FALSE(EventSystem::PressButton("ListButton1"));
}

}  // namespace
}  // namespace gf
