// The portal: the reports on entry, the camera row of the transfer, the crane's swing while the
// next world loads, and the whole transfer into a world made with the next difficulty record.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TransitFixture.h"
#include "generation/ChunkGenerator.h"
#include "generation/DifficultyManager.h"
#include "platform/Camera.h"
#include "platform/Log.h"
#include "progression/Spinner.h"
#include "platform/SpriteRenderer.h"
#include "platform/Tween.h"
#include "run/GameStateManager.h"
#include "run/GameplayLoading.h"
#include "services/AnalyticsManager.h"
#include "world/EnterableBlock.h"
#include "world/JumpMotion.h"
#include "world/GameplayCameraSettings.h"
#include "world/Player.h"
#include "world/PlayerBlock.h"
#include "world/PortalTransfer.h"
#include "world/ScoreManager.h"
#include "world/TraversableBlock.h"

namespace gf {
namespace {

using testing::TransitTest;

// Returns a pointer to the first report whose action matches, so with repeated actions the
// earliest is read. Null means nothing was reported under that action, which is why callers assert
// before they dereference.
const NimboAnalytics::AnalyticsReport* FindReport(const char* action) {
    for (const auto& r : AnalyticsManager::Reports())
        if (r.action == action) return &r;
    return nullptr;
}

class PortalTransferTest : public TransitTest {
protected:
    void SetUp() override {
        TransitTest::SetUp();
        GameObject* cameraObject = GameObject::Create("Main Camera");
        cameraObject->SetTag("MainCamera");
        cameraObject->transform()->SetPosition({0.0f, 0.0f, -10.0f});
        cameraObject->AddComponent<Camera>();
        // The crane is a child of the camera, so its rest position is local and stays the same
        // wherever the camera travels.
        crane = GameObject::Create("Crane", cameraObject->transform());
        crane->transform()->SetLocalPosition(craneRest);
        GameObject* head = GameObject::Create("Head", crane->transform());
        auto* claws = head->AddComponent<Animator>();
        claws->AddState(testing::MakeClip("Idle", 1, true), "Idle");
        claws->AddState(testing::MakeClip("Clamp", 4, false), "Clamp");
        claws->AddState(testing::MakeClip("Unclamp", 4, false), "Unclamp");
        claws->AddTransition("", "Clamp", "ClampTrigger");
        claws->AddTransition("", "Unclamp", "UnclampTrigger");
        // Starts switched off, as it must be again after a transfer; an active crane therefore
        // means that one is under way.
        crane->SetActive(false);
        transit->CraneObject = crane;
        transit->SpeedLinesObject = PortalTransfer::BuildSpeedLines(cameraObject->transform());
    }
    // Shared body of the two failing transfers. records says whether the manager gets difficulty
    // records at all, and error is text that the first logged error must contain.
    void ExpectTheCraneSwingsOn(bool records, const char* error);
    Vector3 craneRest{0.0f, 1500.0f, 10.0f};
    GameObject* crane = nullptr;
};

TEST_F(PortalTransferTest, EnteringReportsTheWinAndTheMilestoneWithTheRaisedStreak) {
    for (uint32_t y = 0; y <= 2; ++y) Put<TraversableBlock>(0, y);
    testing::MakeCharacter(0, 3);
    auto portal = Put<PortalBlock>(0, 3);
    // Starting at 1 shows the order of work: the label can read 2 only if the streak is raised
    // before the milestone is reported.
    transit->portalsThisRun = 1;
    // The portal is entered by a direct call, so no jump or landing has to be run first.
    transit->engageEnterableBlock(*portal);
    EXPECT_EQ(transit->portalsThisRun, 2);
    const auto* win = FindReport("gamewins");
    ASSERT_NE(win, nullptr);
    const auto* milestone = FindReport("gamemilestone");
    ASSERT_NE(milestone, nullptr);
    bool sawLabel = false;
    // Compares values and ignores their keys. The match is exact, so a space before the number or
    // a streak of 1 would fail.
    for (const auto& [key, value] : milestone->data.pairs) sawLabel = sawLabel || value == "game level2";
    EXPECT_TRUE(sawLabel) << "the label carries the streak right after \"game level\"";
    EXPECT_EQ(BGameStateManager::CurrentGameState(), GameState::Transition);
}

TEST_F(PortalTransferTest, AStepOntoAPortalStandsOnItsButtonWhichGoesDownAFifthOfASecondLater) {
    Put<TraversableBlock>(0, 0);
    Put<TraversableBlock>(1, 0);
    auto player = testing::MakeCharacter(0, 1, 6, 6, 0.6f);
    auto portal = Put<PortalBlock>(1, 1);
    GameObject* visual = MakePortalVisual(*portal);
    Player::MoveRight();
    // The checks at about 0.15 s and 0.25 s bracket the press at 0.2 s.
    RunSeconds(0.15f);
    EXPECT_FALSE(ButtonPressed(visual));
    RunSeconds(0.1f);
    EXPECT_TRUE(ButtonPressed(visual)) << "pressed 0.2 s after the jump began, while still in the air";
    // Waiting for Transition runs the rest of the jump, so the height read next is that of the
    // landed character: 25 units above the cell's usual position.
    RunUntil([] { return BGameStateManager::CurrentGameState() == GameState::Transition; }, 120);
    EXPECT_NEAR(player->TransformHandle->transform()->position().y, PlayerBlock::PlayerToWorldSpace(1, 1).y + 25.0f,
                1e-2f);
    EXPECT_EQ(BGameStateManager::CurrentGameState(), GameState::Transition) << "the landing entered the portal";
}

TEST_F(PortalTransferTest, TheCameraRowAddsThreeRowsAtPortraitAspect) {
    struct Case {
        uint32_t row;
        float aspect;
        uint32_t expected;
    };
    // At 0.5625 and narrower, row 10 becomes 13, while at 0.75 it becomes 12. Row 0 shows that the
    // offset is added at the very bottom too.
    for (const Case& c : {Case{10, 0.5625f, 13}, Case{10, 0.5f, 13}, Case{10, 0.75f, 12}, Case{0, 0.5625f, 3}}) {
        SCOPED_TRACE(c.aspect);
        EXPECT_EQ(PortalTransfer::CameraRow(c.row, c.aspect), c.expected);
    }
}

TEST_F(PortalTransferTest, TheCraneSwingsThreeSecondsAtATimeForAsLongAsTheWorldLoads) {
    GameObject* mover = GameObject::Create("Mover");
    // Both flags are set before the routine starts: isLoading makes it begin another swing, and
    // craneIsShifting is the flag it clears when it is done.
    BGameplayLoading::isLoading = true;
    transit->craneIsShifting = true;
    const Vector3 destination{100.0f, 900.0f, 0.0f};
    transit->StartRoutine(PortalTransfer::shiftyCraneMovement(*transit, destination, mover, 3.0f));
    // Swings end at 3 s and 6 s. Loading stops at 4 s, so the second swing is already running; it
    // is still going at 5.9 s and over at 6.1 s.
    RunSeconds(4.0f);
    BGameplayLoading::isLoading = false;  // loading ends during the second swing
    RunSeconds(1.9f);
    EXPECT_TRUE(transit->craneIsShifting) << "a swing always runs to its end";
    RunSeconds(0.2f);
    EXPECT_FALSE(transit->craneIsShifting);
    // Ending exactly at the destination matters because whatever follows the swing continues from
    // there.
    const Vector3 at = mover->transform()->position();
    EXPECT_NEAR(at.x, destination.x, 1e-2f);
    EXPECT_NEAR(at.y, destination.y, 1e-2f);
}

TEST_F(PortalTransferTest, TheNextWorldIsMadeWithTheNextDifficultyRecordOnTopOfTheHighestRow) {
    GameObject* difficultyObject = GameObject::Create("DifficultyManager");
    auto* difficulty = difficultyObject->AddComponent<BDifficultyManager>();
    difficulty->GameDifficulty.resize(3);
    // Filled by the hook below with the record index in force at each attach, so its size also
    // tells how many worlds were asked for.
    std::vector<int32_t> recordAtAttach;
    uint32_t zeroAtAttach = 0;
    BDifficultyManager::AttachWorldRenderer = [&](GameObject&) {
        recordAtAttach.push_back(BDifficultyManager::Instance()->CurrentIndex());
        // The first call belongs to the world in play, whose blocks the test places itself. Only
        // the transfer's call should produce a new world.
        if (recordAtAttach.size() < 2) return;
        // Read at the moment of attaching, because the zero point has to be in place before
        // anything generates from it.
        zeroAtAttach = ChunkGenerator::SemanticZeroPoint;
        // Stands in for the renderer: the new world and its character appear after 2 s.
        Tween::DelayedCall(nullptr, 2.0f, [] {
            // Rows are counted from the highest row reached, so the new floor and character land
            // at h + 3 and h + 4, above the old world.
            const uint32_t h = ScoreManager::HighestRow();
            auto floor = std::make_shared<TraversableBlock>(0, h + 3);
            World::Instance().AddBlock(floor);
            GameObject* floorVisual = GameObject::Create("Floor");
            floorVisual->transform()->SetPosition(Block::BlockSpaceToWorldSpace(0, h + 3));
            floor->TransformHandle = floorVisual;
            testing::MakeCharacter(0, h + 4);
            // Comes last on purpose: the transfer waits for this flag and then looks for the new
            // character, so clearing it earlier would send it on without one.
            BGameplayLoading::isLoading = false;
        });
    };
    // Without this frame the transfer's attach would be the first call, and the hook would return
    // before making a world.
    RunFrames(1);  // the first record comes into force
    ASSERT_EQ(recordAtAttach.size(), 1u);

    for (uint32_t y = 0; y <= 6; ++y) Put<TraversableBlock>(0, y);
    // A block beside the character's column, kept by the test so that it can check the grid entry
    // and the visual separately after the old world has gone.
    auto neighbour = Put<TraversableBlock>(1, 4);
    GameObject* neighbourVisual = GameObject::Create("Neighbour");
    neighbour->TransformHandle = neighbourVisual;
    neighbourVisual->transform()->SetPosition(Block::BlockSpaceToWorldSpace(1, 4));
    auto old = testing::MakeCharacter(0, 7);
    // Turns the character the other way, so that the facing has to be carried through the dummy to
    // the new character to show up at the end.
    old->TransformHandle->GetComponent<SpriteRenderer>()->flipX = true;
    for (int i = 0; i < 7; ++i) ScoreManager::OnRowChange(1);
    // Leaves two rows owed, which the transfer has to forgive; otherwise the first climbs in the
    // new world would score nothing.
    ScoreManager::OnRowChange(-2);
    auto portal = Put<PortalBlock>(0, 7);
    MakePortalVisual(*portal);

    transit->engageEnterableBlock(*portal);
    // The reel spins for its sound's length, then the crane comes.
    RunSeconds(0.1f);
    // The spinner's own SpinTime sets the wait, so the test follows the reel if its length
    // changes.
    const BSpinner* reel = GameObject::FindObjectOfType<BSpinner>();
    ASSERT_NE(reel, nullptr) << "the reel runs";
    RunSeconds(reel->SpinTime + 0.5f);
    EXPECT_TRUE(crane->activeSelf()) << "the crane came for the dummy";
    GameObject* dummy = GameObject::Find("PortalDummy");
    ASSERT_NE(dummy, nullptr);
    // The dummy is a picture of the character and nothing more: it has its own sorting layer and
    // depth, and no collider or jump component that could make it act in the game.
    EXPECT_EQ(dummy->GetComponent<SpriteRenderer>()->sortingLayerName(), "PortalLines");
    EXPECT_EQ(dummy->GetComponent<Collider2D>(), nullptr);
    EXPECT_EQ(dummy->GetComponent<BJumpMotion>(), nullptr);
    EXPECT_FLOAT_EQ(dummy->transform()->position().z, PortalTransfer::DummyZ);

    // Keeps the greatest height at which the new floor's visual was found. The predicate updates
    // it as a side effect while waiting for play to resume.
    float flyingFloorY = 0.0f;
    ASSERT_TRUE(RunUntil(
        [&] {
            // Null until the new world has been made, so the early checks leave the maximum alone.
            const Block* f = World::Instance().Item(0, ScoreManager::HighestRow() + 3);
            if (f && f->TransformHandle) flyingFloorY = std::max(flyingFloorY, f->TransformHandle->transform()->position().y);
            return BGameStateManager::CurrentGameState() == GameState::Gameplay;
        },
        1200));
    ASSERT_EQ(recordAtAttach.size(), 2u);
    // Indices count from 0, so 1 is the second of the three records.
    EXPECT_EQ(recordAtAttach[1], 1) << "the second world uses the second record";
    EXPECT_EQ(zeroAtAttach, ScoreManager::HighestRow());
    EXPECT_FALSE(World::Instance().AllBlocksSet().Contains(neighbour.get())) << "the old grid is gone";
    // The visual outlives its grid entry: it stays in the scene, ten block sizes below where it
    // was placed.
    EXPECT_NEAR(neighbourVisual->transform()->position().y,
                Block::BlockSpaceToWorldSpace(1, 4).y - 10.0f * float(GameplayCameraSettings::BlockSize), 1e-2f)
        << "the old world sank ten blocks";
    EXPECT_EQ(ScoreManager::MovesDownCount(), 0) << "what was owed is forgiven";
    // The old character is still owned by the test, so a different pointer really means a
    // different object.
    EXPECT_NE(Player::PlayerBlock, old);
    EXPECT_TRUE(Player::PlayerBlock->TransformHandle->GetComponent<SpriteRenderer>()->flipX)
        << "the new character faces the way the dummy did";
    EXPECT_EQ(GameObject::Find("PortalDummy"), nullptr);
    EXPECT_FALSE(crane->activeSelf());
    EXPECT_EQ(crane->transform()->localPosition().y, craneRest.y);
    EXPECT_FALSE(transit->SpeedLinesObject->activeSelf());
    const uint32_t h = ScoreManager::HighestRow();
    Block* floor = World::Instance().Item(0, h + 3);
    ASSERT_NE(floor, nullptr);
    ASSERT_TRUE(floor->TransformHandle);
    const float place = Block::BlockSpaceToWorldSpace(0, h + 3).y;
    // The fly-in starts about ten blocks up; asking for more than five leaves room for the
    // distance covered before the first sample.
    EXPECT_GT(flyingFloorY, place + 5.0f * float(GameplayCameraSettings::BlockSize)) << "it flew in from above";
    EXPECT_NEAR(floor->TransformHandle->transform()->position().y, place, 1e-2f);
}

// While the crane swings, the next world is made and its blocks and character get visuals at
// their places. None of that may be seen before the fly-in: each block shows first about ten
// blocks above its place, and the new character only once the dummy is gone.
// Takes a portal whose next world cannot be made and checks that the transfer neither finishes
// nor freezes: the crane swings on in Transition and the log names the cause.
void PortalTransferTest::ExpectTheCraneSwingsOn(bool records, const char* error) {
    std::vector<std::string> errors;
    const LogHandlerId handler = Log::AddHandler([&](LogLevel level, std::string_view m) {
        // Other levels are dropped, so the first entry is the first real error. The text is copied
        // because a string_view does not own it.
        if (level == LogLevel::Error) errors.emplace_back(m);
    });
    GameObject* difficultyObject = GameObject::Create("DifficultyManager");
    auto* difficulty = difficultyObject->AddComponent<BDifficultyManager>();
    // Two records cover the world in play and the next one. Without any, the transfer already
    // fails when it looks for the next record.
    if (records) difficulty->GameDifficulty.resize(2);
    int attached = 0;
    BDifficultyManager::AttachWorldRenderer = [&](GameObject&) {
        // Stands in for a renderer whose world comes out without a start for the character.
        if (++attached > 1) Tween::DelayedCall(nullptr, 1.0f, [] { BGameplayLoading::isLoading = false; });
    };
    RunFrames(1);
    for (uint32_t y = 0; y <= 6; ++y) Put<TraversableBlock>(0, y);
    testing::MakeCharacter(0, 7);
    auto portal = Put<PortalBlock>(0, 7);
    MakePortalVisual(*portal);
    transit->engageEnterableBlock(*portal);

    // Long enough for the reel to finish and the crane to fetch the dummy, so the second wait
    // measures swinging alone.
    RunSeconds(12.0f);
    GameObject* dummy = GameObject::Find("PortalDummy");
    ASSERT_NE(dummy, nullptr);
    const Vector3 before = dummy->transform()->position();
    RunSeconds(10.0f);
    EXPECT_EQ(BGameStateManager::CurrentGameState(), GameState::Transition);
    EXPECT_TRUE(transit->craneIsShifting);
    EXPECT_TRUE(crane->activeSelf());
    // Adds the sideways and vertical change, so a dummy that had frozen in place would give about
    // 0 and fail.
    const Vector3 moved = dummy->transform()->position() - before;
    EXPECT_GT(std::abs(moved.x) + std::abs(moved.y), 1.0f) << "still swinging";
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find(error), std::string::npos) << errors.front();
    Log::RemoveHandler(handler);
}

TEST_F(PortalTransferTest, WithoutARecordForTheNextWorldTheCraneSwingsOnAndTheLogSaysWhy) {
    // The list of records stays empty, so there is nothing to build a second world from.
    ExpectTheCraneSwingsOn(false, "no difficulty record");
}

TEST_F(PortalTransferTest, ANextWorldWithoutACharacterKeepsTheCraneSwingingAndTheLogSaysWhy) {
    // Here a record exists and loading ends after 1 s, but no character was made, so the transfer
    // fails one stage later than in the test above.
    ExpectTheCraneSwingsOn(true, "no character");
}

TEST_F(PortalTransferTest, TheNewWorldIsNeverSeenAtItsPlaceBeforeItFliesIn) {
    constexpr float kBlock = float(GameplayCameraSettings::BlockSize);
    struct Made {
        int32_t x;
        uint32_t above;  // rows above the highest row reached
        std::shared_ptr<Block> block;
        bool seen = false;
        float firstSeenAbove = 0.0f;  // blocks above its place when first seen
    };
    std::vector<Made> made;
    // The blocks are spread over columns -4 to 4 and from 0 to 13 rows up, so hiding just the
    // floor or the middle column would not pass. The first one is the floor under the new
    // character.
    for (auto [x, above] : {std::pair{0, 3u}, {-4, 0u}, {2, 1u}, {4, 9u}, {-1, 13u}}) made.push_back({x, above, nullptr});
    GameObject* difficultyObject = GameObject::Create("DifficultyManager");
    difficultyObject->AddComponent<BDifficultyManager>()->GameDifficulty.resize(2);
    int attaches = 0;
    BDifficultyManager::AttachWorldRenderer = [&](GameObject&) {
        if (++attaches < 2) return;
        // Stands in for the renderer: 1 s into the 3 s swing the world has visuals at their places.
        Tween::DelayedCall(nullptr, 1.0f, [&made] {
            const uint32_t h = ScoreManager::HighestRow();
            for (Made& m : made) {
                auto b = std::make_shared<TraversableBlock>(m.x, h + m.above);
                World::Instance().AddBlock(b);
                GameObject* v = GameObject::Create("Made");
                // Placed straight at its final position with a renderer, so unless the transfer
                // hides it, the very next frame would show it there.
                v->transform()->SetPosition(Block::BlockSpaceToWorldSpace(m.x, h + m.above));
                v->AddComponent<SpriteRenderer>();
                b->TransformHandle = v;
                m.block = b;
            }
            testing::MakeCharacter(0, h + 4);
            BGameplayLoading::isLoading = false;
        });
    };
    RunFrames(1);
    for (uint32_t y = 0; y <= 6; ++y) Put<TraversableBlock>(0, y);
    auto old = testing::MakeCharacter(0, 7);
    for (int i = 0; i < 7; ++i) ScoreManager::OnRowChange(1);
    auto portal = Put<PortalBlock>(0, 7);
    MakePortalVisual(*portal);
    transit->engageEnterableBlock(*portal);

    // A visual counts as seen only with a renderer that is visible and an object that is active up
    // through its parents, so the test accepts any of these ways of hiding. Null counts as unseen.
    auto shown = [](GameObject* v) {
        const SpriteRenderer* r = v ? v->GetComponent<SpriteRenderer>() : nullptr;
        return r && r->isVisible && v->activeInHierarchy();
    };
    bool characterSeenWithDummy = false;
    // The frame limit keeps a stuck transfer from hanging the test; the assertion after the loop
    // tells a timeout from a real finish.
    for (int frame = 0; frame < 1500 && BGameStateManager::CurrentGameState() != GameState::Gameplay; ++frame) {
        RunFrames(1);  // what stands after a frame is what that frame drew
        const uint32_t h = ScoreManager::HighestRow();
        for (Made& m : made) {
            GameObject* v = m.block ? m.block->TransformHandle.get() : nullptr;
            // Blocks already recorded, not yet made or still hidden are skipped, so the height
            // below is taken on the first visible frame.
            if (m.seen || !shown(v)) continue;
            m.seen = true;
            // Turns the height into blocks: a visual first drawn ten block sizes above its place
            // gives 10, while one that pops in at its place gives 0.
            m.firstSeenAbove = (v->transform()->position().y - Block::BlockSpaceToWorldSpace(m.x, h + m.above).y) / kBlock;
        }
        const PlayerBlock* p = Player::PlayerBlock.get();
        // The old character is excluded by pointer, since it may share the scene with the dummy at
        // the start; just the new one must wait until the dummy is gone.
        if (p != old.get() && p && shown(p->TransformHandle.get()) && GameObject::Find("PortalDummy"))
            characterSeenWithDummy = true;
    }
    ASSERT_EQ(BGameStateManager::CurrentGameState(), GameState::Gameplay);
    const uint32_t h = ScoreManager::HighestRow();
    for (const Made& m : made) {
        SCOPED_TRACE(::testing::Message() << "block at column " << m.x << ", " << m.above << " rows up");
        ASSERT_TRUE(m.seen);
        // 8.5 and not 10, because the block may already have fallen a little by the end of the
        // frame that first shows it.
        EXPECT_GT(m.firstSeenAbove, 8.5f) << "first seen near its place: it popped in before flying";
        EXPECT_NEAR(m.block->TransformHandle->transform()->position().y, Block::BlockSpaceToWorldSpace(m.x, h + m.above).y, 1e-2f);
    }
    EXPECT_FALSE(characterSeenWithDummy) << "two characters on screen";
    // Guards against passing by never showing the character at all: it must be visible once play
    // resumes.
    EXPECT_TRUE(shown(Player::PlayerBlock->TransformHandle.get()));
}

}  // namespace
}  // namespace gf
