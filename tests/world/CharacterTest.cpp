// The character's visual: its template, jump settings, clip rates, shield and trail controller.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/Animator.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/SpriteRegistry.h"
#include "support/EngineTest.h"
#include "support/WorldFixtures.h"
#include "world/CharacterTemplates.h"
#include "world/JumpMotion.h"
#include "world/PlayerBlock.h"
#include "world/TrailController.h"

namespace gf {
namespace {

// Builds character visuals through PlayerBlock::CreateVisual and reads the result back from the
// block, its GameObject and the Player statics. SetUp registers placeholder clips and a shield
// prefab so a visual can be made without a scene. The last test goes to the template parser
// directly, first with the shipped skin data and then with small broken texts, and looks for the
// field path in the log.
class CharacterTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Atlas clips of 12 frames each for two characters; the data file resamples them.
        for (const char* skin : {"Gloop", "Wisp"})
            for (const char* clip : CharacterTemplates::ClipNames)
                SpriteRegistry::AddClip(
                    testing::MakeClip(std::string("Sprites/Characters/") + skin + "/" + clip, 12, false));
        // The registered object is called ShieldPrefab, yet the tests look for a child called
        // "shield", so building the visual has to supply that name.
        Resources::RegisterPrefab("Prefabs/Effects/ShieldPrefab",
                                  [](const PrefabArgs&) { return GameObject::Create("ShieldPrefab"); });
    }
};

TEST_F(CharacterTest, CharacterIsBuiltFromItsSkinWithDataDrivenJumpTiming) {
    struct Case {
        Skin skin;
        float seconds;
        MotionType motion;
    };
    // Gloop's time comes from its clip: 6 frames at 18 per second is 0.333 s, although the clip
    // registered above has 12 frames. Wisp's 0.4 s is its AltJumpTime, which takes the place of
    // the clip length.
    for (const Case& c : {Case{Skin::Gloop, 6.0f / 18.0f, MotionType::Default}, Case{Skin::Wisp, 0.4f, MotionType::Float}}) {
        SCOPED_TRACE(SkinName(c.skin));
        // The block's constructor takes a cell and a shield flag but no skin, so the skin must be
        // current before CreateVisual runs.
        Player::CurrentSkin = c.skin;
        PlayerBlock block(0, 4, false);
        GameObject* visual = block.CreateVisual();
        ASSERT_NE(visual, nullptr);
        EXPECT_EQ(visual->name(), "PlayerBlock");
        EXPECT_EQ(visual->tag(), "Player");
        EXPECT_EQ(block.TransformHandle.get(), visual);
        ASSERT_TRUE(Player::CurrentJumpMotion);
        EXPECT_EQ(Player::CurrentJumpMotion->CharMotionType, c.motion);
        EXPECT_NEAR(block.JumpDuration(), c.seconds, 1e-5f);
        ASSERT_TRUE(block.PlayerAnimator);
        EXPECT_FLOAT_EQ(block.PlayerAnimator->GetClipFrameRate("BreakBlock"), 18.0f);
        EXPECT_TRUE(Player::CurrentTrailController);
        const Vector3 feet = visual->transform()->position();
        EXPECT_FLOAT_EQ(feet.y, PlayerBlock::PlayerToWorldSpace(0, 4).y);
        EXPECT_EQ(visual->transform()->Find("shield"), nullptr);
    }
}

TEST_F(CharacterTest, AShieldedCharacterWearsTheShieldHalfABlockUp) {
    PlayerBlock block(0, 4, true);
    GameObject* visual = block.CreateVisual();
    ASSERT_NE(visual, nullptr);
    Transform* shield = visual->transform()->Find("shield");
    ASSERT_NE(shield, nullptr);
    EXPECT_FLOAT_EQ(shield->localPosition().y, 96.0f);
    // The shield's object goes away during the test, so it is held by a Ref, which turns false on
    // destruction where a raw pointer would dangle.
    Ref<GameObject> shieldRef = shield->gameObject();
    EXPECT_TRUE(block.BreakShield());
    RunSeconds(0.5f);
    EXPECT_FALSE(shieldRef) << "the shield grows away and destroys itself";
}

TEST_F(CharacterTest, SkinDataErrorsNameTheField) {
    std::vector<std::string> lines;
    Log::AddHandler([&](LogLevel, std::string_view m) { lines.emplace_back(m); });
    std::ifstream in(std::string(GF_SOURCE_DIR) + "/assets/data/skins.json");
    std::stringstream text;
    text << in.rdbuf();
    // The shipped file has to parse as a whole before the broken texts mean anything; the result
    // is indexed by the Skin value.
    auto all = CharacterTemplates::Parse(text.str(), "skins.json");
    ASSERT_TRUE(all);
    EXPECT_FLOAT_EQ((*all)[size_t(Skin::Wisp)].AltJumpTime, 0.4f);

    struct Case {
        const char* text;
        const char* field;
    };
    // In order: an unknown skin, a negative time, an unknown motion name, a zero clip entry, and a
    // path whose last key is 0.3 where the first is 0.
    for (const Case& c : {
             Case{R"({"skins": {"Nobody": {}}})", "skins.Nobody"},
             Case{R"({"skins": {"Gloop": {"AltJumpTime": -1}}})", "skins.Gloop.AltJumpTime"},
             Case{R"({"skins": {"Gloop": {"CharMotionType": "Hover"}}})", "skins.Gloop.CharMotionType"},
             Case{R"({"skins": {"Gloop": {"Clips": {"Jump": 0}}}})", "skins.Gloop.Clips.Jump"},
             Case{R"({"default": {"MotionPath": [[0,0,0,0],[1,0.3,0,0]]}})", "default.MotionPath"},
         }) {
        // Cleared for each case so that a message from the previous text cannot satisfy the check
        // on the last line.
        lines.clear();
        EXPECT_FALSE(CharacterTemplates::Parse(c.text, "skins.json")) << c.text;
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.back().find(c.field), std::string::npos) << lines.back();
    }
}

}  // namespace
}  // namespace gf
