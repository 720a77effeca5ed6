// Toggles, toggle groups and the dropdown.
#include <gtest/gtest.h>

#include <vector>

#include "platform/Time.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "support/EngineTest.h"
#include "UiTestKit.h"

namespace gf {
namespace {

using namespace uitest;

class WidgetsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        canvas_ = MakeCanvas("Canvas");
    }
    Toggle* MakeToggle(const char* name, Vector2 pos, ToggleGroup* group, std::vector<bool>* calls) {
        UIImage* img = MakeImage(name, canvas_->rectTransform(), pos, {100, 100});
        auto* t = img->gameObject()->AddComponent<Toggle>();
        UIImage* check = MakeImage("Check", img->transform(), {0, 0}, {50, 50});
        t->SetGraphic(check);
        if (group) t->SetGroup(group);
        if (calls) t->onValueChanged.AddListener([calls](bool on) { calls->push_back(on); });
        return t;
    }
    Canvas* canvas_ = nullptr;
};

TEST_F(WidgetsTest, ToggleSetterRulesAndGroupExclusivity) {
    GameObject* holder = GameObject::Create("Group", canvas_->transform());
    auto* group = holder->AddComponent<ToggleGroup>();
    std::vector<bool> a, b;
    Toggle* ta = MakeToggle("A", {-200, 0}, group, &a);
    Toggle* tb = MakeToggle("B", {200, 0}, group, &b);

    ta->SetIsOn(true);
    EXPECT_EQ(a, std::vector<bool>{true});
    ta->SetIsOn(true);  // same value: no callback
    EXPECT_EQ(a.size(), 1u);

    tb->SetIsOn(true);  // turns A off
    EXPECT_TRUE(tb->isOn());
    EXPECT_FALSE(ta->isOn());
    EXPECT_EQ(a, (std::vector<bool>{true, false}));

    // The active toggle of a group that must keep one on stays on, and still reports.
    tb->SetIsOn(false);
    EXPECT_TRUE(tb->isOn());
    EXPECT_EQ(b, (std::vector<bool>{true, true}));

    group->allowSwitchOff = true;
    tb->SetIsOn(false);
    EXPECT_FALSE(tb->isOn());
    EXPECT_FALSE(group->AnyTogglesOn());

    // Clicking flips it; the checkmark fades in 0.1 s of unscaled time.
    Time::SetTimeScale(0.0f);
    EventSystem::Tap(ScreenCentre(ta));
    EXPECT_TRUE(ta->isOn());
    EXPECT_FLOAT_EQ(ta->graphic()->canvasRendererColor().a, 0.0f);
    RunFrames(7);
    EXPECT_FLOAT_EQ(ta->graphic()->canvasRendererColor().a, 1.0f);
    // Without the fade the checkmark follows at once; without notify no callback.
    ta->toggleTransition = Toggle::ToggleTransition::None;
    const size_t calls = a.size();
    ta->SetIsOnWithoutNotify(false);
    EXPECT_EQ(a.size(), calls);
    EXPECT_FLOAT_EQ(ta->graphic()->canvasRendererColor().a, 0.0f);
}

TEST_F(WidgetsTest, DropdownClampsNotifiesOnlyOnChangeAndPicksFromItsList) {
    UIImage* img = MakeImage("Language", canvas_->rectTransform(), {0, 0}, {400, 80});
    auto* dd = img->gameObject()->AddComponent<Dropdown>();
    RectTransform* captionRect = MakeRect("Caption", img->transform(), {0, 0}, {400, 80});
    auto* caption = captionRect->gameObject()->AddComponent<Text>();
    dd->SetCaptionText(caption);
    dd->AddOptions({"English", "Русский", "العربية"});
    std::vector<int> values;
    dd->onValueChanged.AddListener([&](int v) { values.push_back(v); });

    EXPECT_EQ(caption->text(), "English");
    dd->SetValue(7);
    EXPECT_EQ(dd->value(), 2);
    EXPECT_EQ(caption->text(), "العربية");
    dd->SetValue(2);
    dd->SetValue(-3);
    EXPECT_EQ(values, (std::vector<int>{2, 0}));

    // Clicking opens the list over everything: blocker at 29999, list at 30000.
    EventSystem::Tap(ScreenCentre(img));
    ASSERT_TRUE(dd->IsExpanded());
    GameObject* list = dd->listObject();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetComponent<Canvas>()->sortingOrder(), 30000);
    GameObject* blocker = GameObject::Find("Blocker");
    ASSERT_NE(blocker, nullptr);
    EXPECT_EQ(blocker->GetComponent<Canvas>()->sortingOrder(), 29999);

    // Pick the second option through its toggle, as a player taps it.
    Transform* item = list->transform()->Find("Item 1: Русский");
    ASSERT_NE(item, nullptr);
    EventSystem::Tap(ScreenCentre(item));
    EXPECT_EQ(dd->value(), 1);
    EXPECT_EQ(values.back(), 1);
    EXPECT_FALSE(dd->IsExpanded());
    // The list fades out and is gone after 0.15 s of real time, even with game time stopped.
    Time::SetTimeScale(0.0f);
    Ref<GameObject> listRef(list);
    RunFrames(3);
    EXPECT_TRUE(static_cast<bool>(listRef));
    RunFrames(10);
    EXPECT_FALSE(static_cast<bool>(listRef));

    // A tap outside the open list closes it without a change.
    EventSystem::Tap(ScreenCentre(img));
    ASSERT_TRUE(dd->IsExpanded());
    EventSystem::Tap(Vector2{5, 5});
    EXPECT_FALSE(dd->IsExpanded());
    EXPECT_EQ(dd->value(), 1);
}

}  // namespace
}  // namespace gf
