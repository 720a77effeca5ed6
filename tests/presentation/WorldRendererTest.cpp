/*
 * Runs BWorldRenderer against small hand-made worlds and checks which blocks get visuals, which
 * rows are pruned, what is prefilled and when the music starts. The usual order is to place
 * blocks, call BringToLife, then read the result from the blocks' own TransformHandle or from
 * World. Blocks must be in place first, because the character is set on top of column 0 and the
 * first sweep is centred there. Tests with several cases reset the engine between them, since
 * world, pools and managers are shared static state.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "generation/ChunkGenerator.h"
#include "generation/DifficultyManager.h"
#include "generation/EnvironmentManager.h"
#include "hazards/ProjectileSpawner.h"
#include "hazards/ProjectileTrainGenerator.h"
#include "presentation/ObjectPool.h"
#include "world/ElevatorBlock.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Routine.h"
#include "platform/media/AudioSource.h"
#include "platform/media/MediaRuntime.h"
#include "presentation/AudioManager.h"
#include "presentation/PrefabCache.h"
#include "presentation/EnvironmentTemplates.h"
#include "presentation/WorldRenderer.h"
#include "support/EngineTest.h"
#include "world/BreakableBlock.h"
#include "world/InputManager.h"
#include "world/Player.h"
#include "world/PlayerBlock.h"
#include "world/TraversableBlock.h"
#include "world/World.h"

namespace gf {
namespace {

// Worlds are laid out by hand (no difficulty record is in force, so the generator adds nothing)
// and drawn with the game's own templates.
class WorldRendererTest : public EngineTest {
protected:
    // The log lines are kept because some results, such as a missing template, are checked through
    // what was reported and how often.
    void SetUp() override {
        EngineTest::SetUp();
        EnvironmentTemplates::Register();
        EnvironmentManager::Reset();
        Log::AddHandler([this](LogLevel, std::string_view m) { lines.emplace_back(m); });
    }

    // Makes an ordinary breakable block unless another type is named, and adds it to the world. No
    // visual exists yet; that is the renderer's work.
    template <class T = BreakableBlock>
    std::shared_ptr<Block> Put(int32_t x, uint32_t y) {
        auto block = std::make_shared<T>(x, y);
        World::Instance().AddBlock(block);
        return block;
    }
    // Column 0 solid from row 0 to top - 1: the character is placed on row `top`.
    void Column0(uint32_t top) {
        for (uint32_t y = 0; y < top; ++y) Put(0, y);
    }

    // Runs frames until the world is live, then until the first sweep is subscribed and done.
    BWorldRenderer* BringToLife() {
        GameObject* holder = GameObject::Create("Renderer");
        auto* renderer = holder->AddComponent<BWorldRenderer>();
        // Gives up after 60 frames, so a world that never comes alive fails the check below and
        // does not hang.
        for (int i = 0; i < 60 && !renderer->IsLive(); ++i) RunFrames(1);
        EXPECT_TRUE(renderer->IsLive());
        RunFrames(16);
        return renderer;
    }

    // Null means either that there is no block or that the block has no visual. It never creates
    // one, so asking does not disturb the result.
    static GameObject* VisualAt(int32_t x, uint32_t y) {
        Block* b = World::Instance().Item(x, y);
        return b ? b->TransformHandle.get() : nullptr;
    }

    int CountLines(std::string_view part) const {
        int n = 0;
        // Each comparison adds 0 or 1, so this counts lines containing the text, not the number of
        // times it occurs.
        for (const std::string& l : lines) n += l.find(part) != std::string::npos;
        return n;
    }

    std::vector<std::string> lines;
};

// One expected result for a position. In the first table it says whether a visual exists at all,
// in the second whether an existing one is active.
struct Shown {
    int32_t x;
    uint32_t y;
    bool shown;
};

TEST_F(WorldRendererTest, ShowsTheBlocksWithinFiveColumnsAndTwentyFourRowsOfTheCharacter) {
    Column0(30);  // character on row 30, the sweep centred on the block under it (0, 29)
    // Pairs on either side of each edge. Around (0, 29) the window spans columns -5 to 5 and rows
    // 5 to 53, so rows 53 and 5 are in while 54 and 4 are out.
    for (const auto& [x, y] : std::vector<std::pair<int32_t, uint32_t>>{
             {5, 29}, {6, 29}, {-5, 29}, {-6, 29}, {1, 53}, {1, 54}, {1, 5}, {1, 4}})
        Put(x, y);
    BWorldRenderer* renderer = BringToLife();
    ASSERT_EQ(BWorldRenderer::Instance(), renderer);
    ASSERT_TRUE(Player::PlayerBlock);
    EXPECT_EQ(Player::PlayerBlock->y, 30u);

    const std::vector<Shown> first = {
        {5, 29, true},  {6, 29, false}, {-5, 29, true}, {-6, 29, false}, {1, 53, true},
        {1, 54, false}, {1, 5, true},   {1, 4, false},  {0, 5, true},    {0, 4, false},
    };
    for (const Shown& c : first) {
        GameObject* visual = VisualAt(c.x, c.y);
        // Outside the window nothing is made at all; inside, the visual is shown under regularParent.
        EXPECT_EQ(visual != nullptr, c.shown) << c.x << ", " << c.y;
        if (visual) {
            EXPECT_TRUE(visual->activeSelf()) << c.x << ", " << c.y;
            EXPECT_EQ(visual->transform()->parent(), renderer->BlockParent->transform());
            EXPECT_EQ(visual->tag(), "SpawnedBlock");
        }
    }

    // The character is about to move far right: the sweep restarts around (6, 29).
    BInputManager::HandleBeforePlayerMoved.Invoke(World::Instance().Item(6, 29));
    RunFrames(16);
    const std::vector<Shown> second = {
        {6, 29, true}, {5, 29, true}, {1, 53, true}, {0, 29, false}, {-5, 29, false},
    };
    for (const Shown& c : second) {
        GameObject* visual = VisualAt(c.x, c.y);
        ASSERT_NE(visual, nullptr) << c.x << ", " << c.y;  // hidden visuals stay created
        EXPECT_EQ(visual->activeSelf(), c.shown) << c.x << ", " << c.y;
    }
}

TEST_F(WorldRendererTest, PrunesTenRowsBelowTheCharacterEveryThreeSecondsOnlyAboveRowTen) {
    struct Case {
        uint32_t characterRow;
        bool rowZeroPruned;
    };
    // With the character on row 11 the block under it is on row 10, and row 0 lies ten below that,
    // so it goes while row 1 stays. On row 10 nothing lies that far down.
    for (const Case c : {Case{10, false}, Case{11, true}}) {
        SCOPED_TRACE("character on row " + std::to_string(c.characterRow));
        Column0(c.characterRow);
        Put(1, 0);
        Put(4, 0);  // beyond the three columns pruning looks at
        BringToLife();
        ASSERT_EQ(Player::PlayerBlock->y, c.characterRow);
        // Just over three seconds, so that at least one pruning pass has come round.
        RunSeconds(3.2f);
        EXPECT_EQ(!World::Instance().Exists(0, 0), c.rowZeroPruned);
        EXPECT_EQ(!World::Instance().Exists(1, 0), c.rowZeroPruned);
        EXPECT_TRUE(World::Instance().Exists(0, 1));
        EXPECT_TRUE(World::Instance().Exists(4, 0));
        // The next case needs an empty world. The base SetUp is called by name, so only the engine
        // and the templates are set up again, not this fixture's log handler.
        Engine::Reset();
        EngineTest::SetUp();
        EnvironmentTemplates::Register();
    }
}

TEST_F(WorldRendererTest, ABlockWithoutTemplateGetsNoVisualAndTheWorldGoesOn) {
    // The secret rooms have no hazards: a spike block there has no template.
    EnvironmentManager::CurrentEnvironment = GameEnvironment::Secret;
    Column0(6);
    Put<SpikeBlock>(1, 3);
    // An ordinary block on the other side, to show that the spike's missing template does not stop
    // the rest of the sweep.
    Put(-1, 3);
    BWorldRenderer* renderer = BringToLife();
    EXPECT_TRUE(renderer->IsLive());
    EXPECT_EQ(VisualAt(1, 3), nullptr);
    EXPECT_NE(VisualAt(-1, 3), nullptr);
    EXPECT_TRUE(Player::PlayerBlock->TransformHandle);

    renderer->updateWorld(nullptr);  // a second sweep asks again
    RunFrames(8);
    EXPECT_EQ(VisualAt(1, 3), nullptr);
    // Two sweeps asked for the template, yet it was reported once: the failure is remembered, so
    // the log is not flooded.
    EXPECT_EQ(CountLines("\"Prefabs/Hazards/Secret/Spikes\" not found"), 1);
}

TEST_F(WorldRendererTest, DestroyingTheRendererTakesTheBlockVisualsAndStopsListening) {
    Column0(5);
    Put(1, 2);
    BWorldRenderer* renderer = BringToLife();
    // Both Refs are taken while the objects live, so they turn false when the objects are
    // destroyed.
    Ref<GameObject> parent = renderer->BlockParent;
    Ref<GameObject> visual = VisualAt(1, 2);
    ASSERT_TRUE(visual);
    Destroy(renderer->gameObject());
    // Destruction is checked a frame later. The visuals are children of the block parent and go
    // with it.
    RunFrames(1);
    EXPECT_FALSE(parent);
    EXPECT_FALSE(visual);
    EXPECT_EQ(BWorldRenderer::Instance(), nullptr);
    EXPECT_EQ(CountLines("regularParent is being destroyed"), 1);

    // Moves after the world is gone make nothing.
    BInputManager::HandleBeforePlayerMoved.Invoke(World::Instance().Item(1, 2));
    RunFrames(3);
    EXPECT_EQ(VisualAt(1, 2), nullptr);
}

TEST_F(WorldRendererTest, PrefillsTheSlimeAndElevatorPoolsOnlyWhenTheRecordUsesThem) {
    // No renderer is added by hand in this test. Once registered, it appears by itself after the
    // difficulty manager has been given its record.
    BWorldRenderer::Register();
    for (const bool used : {true, false}) {
        SCOPED_TRACE(used ? "hazards and elevators on" : "off");
        // Starts from the built-in record and changes only what decides the two pools, so slime
        // and elevators are all that differ between the runs.
        SingleEnvironmentValues record = DifficultyData::BuiltIn();
        record.AllowedHazards.Slime = used;
        record.ElevatorChance = MacroValues{used ? 0.05f : 0.0f, used ? 0.05f : 0.0f, 0};
        ChunkGenerator::GenerateTutorial = false;
        ObjectPool& slime = BProjectileTrainGenerator::SlimeBallPool();
        ObjectPool& segments = ElevatorBlock::ElevatorMidPool();
        // The pools are reached through static functions and may hold objects already; emptying
        // them makes the later counts come from this run alone.
        slime.Fill(0);
        BProjectileSpawner::TrainPool().Fill(0);
        segments.Fill(0);
        GameObject* holder = GameObject::Create("DifficultyManager");
        holder->AddComponent<BDifficultyManager>()->GameDifficulty = {record};
        // The instance is null until the renderer has been created, so it is tested before IsLive
        // in each round.
        for (int i = 0; i < 120 && !(BWorldRenderer::Instance() && BWorldRenderer::Instance()->IsLive()); ++i)
            RunFrames(1);
        ASSERT_TRUE(BWorldRenderer::Instance() && BWorldRenderer::Instance()->IsLive());
        // Here a difficulty record is in force, so the generator builds the world; the other tests
        // place each block by hand.
        EXPECT_GT(World::Instance().AllBlocksSet().size(), 50u);
        RunFrames(3);  // the slime balls come 30 a frame
        // 120 balls at 30 a frame are four batches. These are lower bounds only; the exact
        // figures, zero included, are checked once the reserve has come.
        EXPECT_GE(slime.Count(), used ? 120u : 0u);
        EXPECT_GE(segments.Count(), used ? 15u : 0u);
        // Then the reserve on top: every ball the trains can hold at once, and the segments of
        // the rides that can overlap.
        RunFrames(10);
        EXPECT_EQ(slime.Count(), used ? size_t(BProjectileTrainGenerator::MaxBallsOut) : 0u);
        EXPECT_EQ(BProjectileSpawner::TrainPool().Count(), used ? size_t(BProjectileSpawner::MaxTrainsOut) : 0u);
        // More than the 15 prefilled segments, which shows that the reserve was added to them.
        if (used) EXPECT_GT(segments.Count(), 15u);
        else EXPECT_EQ(segments.Count(), 0u);
        Engine::Reset();
        EngineTest::SetUp();
        EnvironmentTemplates::Register();
    }
}

TEST_F(WorldRendererTest, StartsTheSongWithItsIntroUnlessTheIntroShareIsZeroThenTheAmbience) {
    // The fixture does not install the media runtime, so this test does it before a world starts
    // its music, and again after each reset.
    MediaRuntime::Install();
    struct Case {
        GameEnvironment env;
        bool intro;
    };
    // The secret rooms' song has no intro, so only the loop has a source. In Ice the intro is
    // still sounding when it is checked.
    for (const Case c : {Case{GameEnvironment::Secret, false}, Case{GameEnvironment::Ice, true}}) {
        SCOPED_TRACE(GameEnvironmentName(c.env));
        EnvironmentManager::CurrentEnvironment = c.env;
        Column0(4);
        BringToLife();
        BAudioManager* audio = BAudioManager::Existing();
        ASSERT_NE(audio, nullptr);
        ASSERT_NE(audio->currentSongSource(), nullptr);
        // Compared with the cache's clip, which ties the song to the current environment and not
        // merely to some music playing.
        EXPECT_EQ(audio->currentSongSource()->clip(), PrefabCache::CurrentSong);
        EXPECT_EQ(audio->currentSongIntroSource() != nullptr, c.intro);
        EXPECT_EQ(audio->currentAmbienceSource(), nullptr);  // a second after the world is live
        // BringToLife has already run 16 frames since the world came alive, so another full second
        // is surely past the ambience's start.
        RunSeconds(1.0f);
        ASSERT_NE(audio->currentAmbienceSource(), nullptr);
        EXPECT_EQ(audio->currentAmbienceSource()->clip(), PrefabCache::CurrentAmbience);
        Engine::Reset();
        EngineTest::SetUp();
        EnvironmentTemplates::Register();
        MediaRuntime::Install();
    }
}

}  // namespace
}  // namespace gf
