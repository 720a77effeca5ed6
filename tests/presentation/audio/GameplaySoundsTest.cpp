// The sounds a move or a break makes, heard through the audio manager: which list the clip comes
// from, at which volume, on the effects channel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/media/AudioSource.h"
#include "platform/media/MediaFixtures.h"
#include "platform/media/MediaRuntime.h"
#include "presentation/AudioManager.h"
#include "support/EngineTest.h"
#include "support/WorldFixtures.h"
#include "world/BreakableBlock.h"
#include "world/InputManager.h"
#include "world/TraversableBlock.h"

namespace gf {
namespace {

using mediatest::ConstantClip;

// Each test gets a world with one traversable block at (0, 0), a character on top of it at (0, 1),
// and an audio manager whose clips are named after the list they sit in. The clip name found on a
// playing source therefore tells which list the sound was taken from.
class GameplaySoundsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        MediaRuntime::Install();
        audio = BAudioManager::Instance();
        // Long, told-apart clips: still playing when the action is over.
        auto clip = [](const char* name) { return ConstantClip(0.1f, 2 * AudioClip::kFrequency, name); };
        // One clip per list, so however a clip is picked from a list, the name heard is known in
        // advance.
        audio->MoveSoundsDefault = {clip("move")};
        audio->MoveSoundsWhoosh = {clip("whoosh")};
        audio->BreakSoundsBlock = {clip("block")};
        audio->BreakSoundsCrystal = {clip("crystal")};
        audio->BreakSoundCrate = clip("crate");
        input = GameObject::Create("Input")->AddComponent<BInputManager>();
        World::Instance().AddBlock(std::make_shared<TraversableBlock>(0, 0));
        player = testing::MakeCharacter(0, 1);
    }
    // Runs one frame at a time until no action is running and no input is queued. The limit of 600
    // frames ends the loop if an action never finishes; no failure is raised then, so the caller's
    // own checks have to show it.
    void RunUntilIdle() {
        for (int i = 0; i < 600 && (input->HasCurrentAction() || input->HasQueuedInput()); ++i) RunFrames(1);
    }
    struct Heard {
        std::string clip;
        float volume;
    };
    // Names and volumes are copied out, so the result stays valid after the sources stop. Sounds
    // on other channels and sources without a clip are left out.
    static std::vector<Heard> Playing() {
        std::vector<Heard> out;
        for (BAudioType* t : GameObject::FindObjectsOfType<BAudioType>()) {
            AudioSource* s = t->GetComponent<AudioSource>();
            if (t->Type == AudioType::Sfx && s && s->isPlaying() && s->clip()) out.push_back({s->clip()->name(), s->volume()});
        }
        return out;
    }

    BAudioManager* audio = nullptr;
    BInputManager* input = nullptr;
    std::shared_ptr<PlayerBlock> player;
};

TEST_F(GameplaySoundsTest, EachActionPlaysItsOwnSoundAtItsOwnVolume) {
    struct Case {
        const char* what;
        std::shared_ptr<Block> target;  // put right of the character
        MotionType motion;
        const char* clip;
        float volume;
    };
    const Case cases[] = {
        {"a step up", std::make_shared<TraversableBlock>(1, 1), MotionType::Default, "move", 0.4f},
        {"a floating step", std::make_shared<TraversableBlock>(1, 1), MotionType::Float, "whoosh", 0.4f},
        {"a block broken", std::make_shared<BreakableBlock>(1, 1, 1u), MotionType::Default, "block", 0.35f},
        {"a crystal hit", std::make_shared<BreakableBlock>(1, 1, 2u), MotionType::Default, "crystal", 0.35f},
        {"a crate broken", std::make_shared<CrateBlock>(1, 1, 1u), MotionType::Default, "crate", 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Back to the start: the character on (0, 1), the target beside it, nothing sounding.
        World::Instance().RemoveBlock(World::Instance().Item(1, 1), true, 0.0f);
        // A step onto a target at (1, 1) ends one cell higher, so (1, 2) is emptied too before the
        // character is put back.
        World::Instance().RemoveBlock(World::Instance().Item(1, 2), true, 0.0f);
        World::Instance().MoveBlockTo(player.get(), 0, 1, true);
        // The clips last two seconds, so 2.5 seconds lets the one from the previous case run out.
        RunSeconds(2.5f);
        ASSERT_TRUE(Playing().empty());

        World::Instance().AddBlock(c.target);
        // Set in every case, Default included: the motion is held outside the case, and the Float
        // of the second one would otherwise carry over into the third.
        Player::CurrentJumpMotion->CharMotionType = c.motion;
        Player::MoveRight();
        RunUntilIdle();
        const std::vector<Heard> heard = Playing();
        // Stops the test here on silence or a doubled sound, which also keeps heard[0] below
        // within bounds.
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].clip, c.clip);
        EXPECT_FLOAT_EQ(heard[0].volume, c.volume);
    }
}

}  // namespace
}  // namespace gf
