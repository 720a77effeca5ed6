// The bot walks into a door with a key, plays the secret room through to the room's other door and
// comes back out: the room replaces the grid while World::InSpecial is set, the climb's grid comes
// back exactly as it was left, and the bot climbs on. Three bot seeds; with the fixture's game
// seed they meet the coin stairs (1), the crate room (25) and the elevator shaft (2), so every
// layout is played through (each case says which room it met).
//
// The run is set up as it stands right after a key was taken (the key in hand, every other key
// of the world turned into a locked door, as taking a key does): the first world's keys are
// rarely reached early enough for a short test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/AutoPlay.h"
#include "app/RunStats.h"
#include "generation/ChunkGenerator.h"
#include "generation/EnvironmentManager.h"
#include "hazards/KeyPickup.h"
#include "platform/GameObject.h"
#include "platform/SceneManager.h"
#include "progression/SaveLoadManager.h"
#include "run/GameStateManager.h"
#include "run/GameplayScene.h"
#include "support/EngineTest.h"
#include "support/GameplaySetup.h"
#include "world/Block.h"
#include "world/Player.h"
#include "world/PlayerBlock.h"
#include "world/ScoreManager.h"
#include "world/SpecialRoomSwap.h"
#include "world/Transit.h"
#include "world/World.h"

namespace gf {
namespace {

class SecretRoomFlowTest : public EngineTest, public ::testing::WithParamInterface<uint32_t> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        InstallGameplay();
        // Where the door took the key (the character has just moved into the door's cell), and
        // which blocks were shown then.
        entered = BTransit::HandleSecretRoomEntered.Subscribe([this] {
            shown = Cells(World::Instance());
            climbEnvironment = EnvironmentManager::CurrentEnvironment;
            if (const auto& p = Player::PlayerBlock) door = {p->x, int32_t(p->y)};
        });
        // A player past the tutorial: the scene's state manager reads this save when it starts.
        testing::SavePastTheTutorial();
    }

    // Every block of a grid by cell: the block itself (its identity), and whether its visual is
    // shown.
    using CellMap = std::map<std::pair<int32_t, uint32_t>, std::pair<const Block*, bool>>;
    static CellMap Cells(const World& world) {
        CellMap out;
        for (const auto& [x, column] : world.Blocks())
            for (const auto& [y, block] : column) {
                if (!block) continue;
                const GameObject* visual = block->TransformHandle.get();
                out[{x, y}] = {block.get(), visual && visual->activeSelf()};
            }
        return out;
    }

    static GameState State() { return BGameStateManager::CurrentGameState(); }

    Subscription entered;
    CellMap shown;
    GameEnvironment climbEnvironment = GameEnvironment::Grass;
    std::pair<int32_t, int32_t> door{0, 0};
};

TEST_P(SecretRoomFlowTest, TheBotTakesADoorPlaysTheRoomThroughAndClimbsOn) {
    SceneManager::LoadScene("Gameplay");
    BAutoPlay::Launch(GetParam());
    ASSERT_TRUE(RunUntil([] { return State() == GameState::Gameplay; }, 600));
    Player::SetKeyCount(1);
    ASSERT_GE(BKeyPickup::TurnOtherKeysIntoDoors(nullptr), 1) << "the first world has keys";

    // Into the room, without a death on the way; the climb's grid as the swap puts it aside.
    ASSERT_TRUE(RunUntil([] { return SpecialRoomSwap::mainWorld || State() == GameState::Purgatory; }, 60 * 120))
        << "no room in two minutes; highest row " << ScoreManager::HighestRow();
    ASSERT_TRUE(World::InSpecial) << "the bot died before it reached a door";
    EXPECT_EQ(RunStats::roomsEntered(), 1u);
    EXPECT_EQ(Player::KeyCount(), 0u) << "the door took the key";
    const CellMap climb = Cells(*SpecialRoomSwap::mainWorld);
    ASSERT_FALSE(climb.empty());
    ASSERT_TRUE(RunUntil([] { return State() == GameState::Gameplay; }, 60 * 5));
    EXPECT_EQ(EnvironmentManager::CurrentEnvironment, GameEnvironment::Secret);
    uint32_t top = 0;
    for (const auto& [x, column] : World::Instance().Blocks())
        for (const auto& [y, block] : column) top = std::max(top, y);
    RecordProperty("room", std::to_string(World::Instance().Blocks().size()) + " columns, top row " + std::to_string(top));
    const uint32_t coinsBefore = RunStats::coinsCollected();

    // The bot plays the room through to its way out: the tallest room takes it a quarter minute.
    ASSERT_TRUE(RunUntil([] { return !World::InSpecial || State() == GameState::Purgatory; }, 60 * 60))
        << "still in the room after a minute, at " << Player::PlayerBlock->x << ", " << Player::PlayerBlock->y;
    ASSERT_FALSE(World::InSpecial);
    const CellMap back = Cells(World::Instance());
    ASSERT_TRUE(RunUntil([] { return State() == GameState::Gameplay; }, 60 * 5));
    EXPECT_GT(RunStats::coinsCollected(), coinsBefore) << "every room has coins on the way out";
    EXPECT_EQ(RunStats::roomsEntered(), 1u) << "leaving a room is not entering one";

    // The climb is back as it was: every block in its cell and shown again, the character on the
    // door's cell, the climb's environment.
    EXPECT_EQ(EnvironmentManager::CurrentEnvironment, climbEnvironment);
    ASSERT_NE(Player::PlayerBlock, nullptr);
    EXPECT_EQ(std::make_pair(Player::PlayerBlock->x, int32_t(Player::PlayerBlock->y)), door);
    EXPECT_EQ(back.size(), climb.size());
    size_t hidden = 0;
    for (const auto& [cell, entry] : climb) {
        const auto it = back.find(cell);
        ASSERT_NE(it, back.end()) << "block lost at " << cell.first << ", " << cell.second;
        EXPECT_EQ(it->second.first, entry.first) << "another block at " << cell.first << ", " << cell.second;
        const auto before = shown.find(cell);
        if (before != shown.end() && before->second.second && !it->second.second) ++hidden;
    }
    EXPECT_EQ(hidden, 0u) << "visuals left hidden";

    // The bot climbs on from there.
    const uint32_t row = ScoreManager::HighestRow();
    EXPECT_TRUE(RunUntil([row] { return ScoreManager::HighestRow() >= row + 3; }, 60 * 20));
    EXPECT_EQ(State(), GameState::Gameplay);
    EXPECT_FALSE(World::InSpecial);
}

INSTANTIATE_TEST_SUITE_P(BotSeeds, SecretRoomFlowTest, ::testing::Values(1u, 25u, 2u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) { return "Seed" + std::to_string(info.param); });

}  // namespace
}  // namespace gf
