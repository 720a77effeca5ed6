// Input: one pointer for mouse and touch, per-frame flags, tap sides, keys and pads, injection.

#include "RenderTestUtil.h"
#include "support/EngineTest.h"

#include "platform/Input.h"

namespace gf {
namespace {

// Records what Update saw, so the flags are checked from inside a frame.
class InputProbe : public Component {
public:
    // Each query adds 0 or 1, so a counter holds the number of frames in which its query was true.
    // A flag that stays up one frame too long shows as 2.
    void Update() override {
        left += Input::LeftTapPressed();
        right += Input::RightTapPressed();
        back += Input::BackPressed();
        submit += Input::SubmitPressed();
        downs += Input::pointerDown();
        ups += Input::pointerUp();
        held += Input::pointerHeld();
    }
    // Lets one probe serve many table cases, each counting from zero.
    void Clear() { left = right = back = submit = downs = ups = held = 0; }
    int left = 0, right = 0, back = 0, submit = 0, downs = 0, ups = 0, held = 0;
};

class InputTest : public EngineTest {
protected:
    // The warm-up frame runs before the probe exists, so it leaves no trace in the counters.
    void SetUp() override {
        EngineTest::SetUp();
        RunFrames(1);  // the game view takes the headless size
        probe = GameObject::Create("Probe")->AddComponent<InputProbe>();
    }
    InputProbe* probe = nullptr;
};

// An injected tap presses and releases within one frame, so down and up both count while held
// stays 0. The side depends on the half of the view: 100 of 576 pixels is left, 900 of 1152 design
// units is right.
TEST_F(InputTest, TapsCountForOneFrameOnTheirSide) {
    Input::InjectTap({100, 500});
    RunFrames(1);
    EXPECT_EQ(probe->left, 1);
    EXPECT_EQ(probe->right, 0);
    EXPECT_EQ(probe->downs, 1);
    EXPECT_EQ(probe->ups, 1);
    EXPECT_EQ(probe->held, 0);
    RunFrames(2);
    // Two more frames without input must not count the tap again.
    EXPECT_EQ(probe->left, 1);
    Input::InjectDesignTap({900, 1000});
    RunFrames(1);
    EXPECT_EQ(probe->right, 1);
    EXPECT_NEAR(Input::pointerDesignPosition().x, 900.0f, 0.5f);
    // Design units are twice the pixels at this size, so 900 becomes 450.
    EXPECT_NEAR(Input::pointerPosition().x, 900.0f * 576.0f / 1152.0f, 0.5f);
}

TEST_F(InputTest, HeldPointerAndMoveEventsInOrder) {
    Input::FeedPointerDown({400, 300});
    RunFrames(1);
    EXPECT_EQ(probe->downs, 1);
    EXPECT_EQ(probe->right, 1);
    Input::FeedPointerMove({420, 310});
    Input::FeedPointerMove({440, 320});
    // Fed events can be read before the next frame runs. The count of two also shows that the
    // earlier press has left the queue, and the fatal check protects the index below.
    ASSERT_EQ(Input::pointerEvents().size(), 2u);
    EXPECT_EQ(Input::pointerEvents()[1].type, PointerEventType::Move);
    // 440 pixels * 1152 / 576 = 880 design units.
    EXPECT_FLOAT_EQ(Input::pointerEvents()[1].design.x, 880.0f);
    RunFrames(3);
    // One frame from the press plus three more: moving does not interrupt the hold.
    EXPECT_EQ(probe->held, 4);
    EXPECT_EQ(probe->right, 1);  // holding is not tapping again
    Input::FeedPointerUp({440, 320});
    RunFrames(1);
    EXPECT_EQ(probe->ups, 1);
    EXPECT_TRUE(Input::pointerEvents().empty());
}

// The table pairs a press with a pointer to the counter it should raise, so keys, pad buttons and
// the device back signal go through the same checks.
TEST_F(InputTest, KeysPadsAndBackKeyMapToTheGameQueries) {
    struct Case {
        const char* name;
        void (*press)();
        int InputProbe::*counter;
    } cases[] = {
        {"Left arrow", [] { Input::InjectKeyPress(Key::Left); }, &InputProbe::left},
        {"A", [] { Input::InjectKeyPress(Key::A); }, &InputProbe::left},
        {"d-pad left", [] { Input::InjectPadPress(PadButton::DpadLeft); }, &InputProbe::left},
        {"left shoulder", [] { Input::InjectPadPress(PadButton::LeftShoulder); }, &InputProbe::left},
        {"Right arrow", [] { Input::InjectKeyPress(Key::Right); }, &InputProbe::right},
        {"D", [] { Input::InjectKeyPress(Key::D); }, &InputProbe::right},
        {"d-pad right", [] { Input::InjectPadPress(PadButton::DpadRight); }, &InputProbe::right},
        {"right shoulder", [] { Input::InjectPadPress(PadButton::RightShoulder); }, &InputProbe::right},
        {"Escape", [] { Input::InjectKeyPress(Key::Escape); }, &InputProbe::back},
        {"pad B", [] { Input::InjectPadPress(PadButton::B); }, &InputProbe::back},
        {"pad Back", [] { Input::InjectPadPress(PadButton::Back); }, &InputProbe::back},
        {"device back", [] { Input::FeedDeviceBack(); }, &InputProbe::back},
        {"Enter", [] { Input::InjectKeyPress(Key::Enter); }, &InputProbe::submit},
        {"Space", [] { Input::InjectKeyPress(Key::Space); }, &InputProbe::submit},
        {"pad A", [] { Input::InjectPadPress(PadButton::A); }, &InputProbe::submit},
    };
    for (const Case& c : cases) {
        probe->Clear();
        c.press();
        // The second frame would raise the counter to 2 if a press lasted longer than one frame.
        RunFrames(2);
        EXPECT_EQ(probe->*(c.counter), 1) << c.name;
        // The sum rules out a press that also answers another query.
        EXPECT_EQ(probe->left + probe->right + probe->back + probe->submit, 1) << c.name;
    }
}

// The down query fires on the change, so three frames of holding count once while GetKey stays
// true.
TEST_F(InputTest, HeldKeyIsDownOnceAndFocusLossReleasesIt) {
    Input::FeedKey(Key::Right, true);
    RunFrames(3);
    EXPECT_EQ(probe->right, 1);
    EXPECT_TRUE(Input::GetKey(Key::Right));
    Input::FeedPointerDown({10, 10});
    // No frame runs after the pointer press, so the release must take effect at once. It ends the
    // hold with Cancel instead of Up, which lets receivers tell an aborted press from a finished
    // one.
    Input::ReleaseAll();
    EXPECT_FALSE(Input::GetKey(Key::Right));
    EXPECT_FALSE(Input::pointerHeld());
    ASSERT_FALSE(Input::pointerEvents().empty());
    EXPECT_EQ(Input::pointerEvents().back().type, PointerEventType::Cancel);
}

// The view is 576 x 1024 pixels, so x = -5 lies left of it and y = 1030 above it. Neither may
// reach the pointer or count as a tap on a side.
TEST_F(InputTest, PressesInTheLetterboxBarsAreIgnored) {
    Input::InjectTap({-5, 500});
    Input::InjectTap({300, 1030});
    RunFrames(1);
    EXPECT_EQ(probe->downs, 0);
    EXPECT_EQ(probe->left + probe->right, 0);
}

} // namespace
} // namespace gf
