// Steady play in --stats: which frames count, what the work markers do, and the recycler that
// lets blocks and grid cells come and go without the heap.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Recycler.h"
#include "platform/Routine.h"
#include "platform/Stats.h"
#include "support/EngineTest.h"

namespace gf::testing {
namespace {

// Feeds frames to the static Stats counters and blocks to the Recycler free lists, then checks the
// totals. The fixture registers InPlay as the play probe, so a test switches play by writing
// g_inPlay and then closes a frame with RecordFrame or RunFrames. A frame is steady when the probe
// said true both at its end and at the end of the frame before, and no work was noted, begun,
// ended or still open in it. Stats outlives a test, so the fixture resets it before each one.
bool g_inPlay = false;
bool InPlay() { return g_inPlay; }

class SteadyPlayTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_inPlay = false;
        Stats::SetPlayProbe(&InPlay);
        Stats::Reset();
    }
    void TearDown() override {
        // The probe is a registration that outlives Reset: no other test may inherit it.
        Stats::SetPlayProbe(nullptr);
        EngineTest::TearDown();
    }
};

enum class Work { None, Note, Begin, End };

// One row is one frame, and the rows only make sense in order: whether a frame began in play is
// the previous row's inPlayAtEnd, and work begun in one row stays open in the next.
struct FrameCase {
    const char* what;
    bool inPlayAtEnd;
    Work work;
    uint64_t allocations;
    bool steady;
};

TEST_F(SteadyPlayTest, OnlyFramesInPlayFromStartToEndWithNoWorkUnderWayCount) {
    const FrameCase frames[] = {
        {"out of play", false, Work::None, 9, false},
        {"play starts during the frame", true, Work::None, 9, false},
        {"in play", true, Work::None, 0, true},
        {"a save", true, Work::Note, 3, false},
        {"in play again", true, Work::None, 2, true},
        {"a fill begins", true, Work::Begin, 7, false},
        {"the fill goes on", true, Work::None, 7, false},
        {"the fill ends", true, Work::End, 7, false},
        {"in play after the fill", true, Work::None, 0, true},
        {"play ends during the frame", false, Work::None, 4, false},
        {"play starts again", true, Work::None, 4, false},
    };
    // Expected total for the fill, summed over its three rows: 7 + 7 + 7 = 21.
    uint64_t fillAllocations = 0;
    for (const FrameCase& f : frames) {
        SCOPED_TRACE(f.what);
        if (f.work == Work::Note) Stats::NoteWork(UnsteadyWork::Save);
        if (f.work == Work::Begin) Stats::BeginWork(UnsteadyWork::PoolFill);
        if (f.work == Work::End) Stats::EndWork(UnsteadyWork::PoolFill);
        // The middle frame of the fill carries no marker of its own, so it is picked by its label.
        // Rewording that row without this line would leave the expected sum at 14.
        if (f.work == Work::Begin || f.work == Work::End || std::string(f.what) == "the fill goes on")
            fillAllocations += f.allocations;
        // Set before RecordFrame, so that the probe already gives this row's value when the frame
        // is closed.
        g_inPlay = f.inPlayAtEnd;
        Stats::RecordFrame(0.1, 0.2, f.allocations);
        EXPECT_EQ(Stats::wasLastFrameSteady(), f.steady);
    }
    const Stats::SteadyPlay steady = Stats::steadyPlay();
    // The steady rows are "in play" with 0 allocations, "in play again" with 2 and "in play after
    // the fill" with 0.
    EXPECT_EQ(steady.frames, 3u);
    EXPECT_EQ(steady.allocations, 2u);
    EXPECT_EQ(steady.maxAllocations, 2u);
    EXPECT_EQ(steady.framesWithAllocations, 1u);
    EXPECT_EQ(Stats::workFrames(UnsteadyWork::PoolFill).frames, 3u);
    EXPECT_EQ(Stats::workFrames(UnsteadyWork::PoolFill).allocations, fillAllocations);
    EXPECT_EQ(Stats::workFrames(UnsteadyWork::Save).frames, 1u);
    EXPECT_EQ(Stats::workFrames(UnsteadyWork::Save).allocations, 3u);

    // The JSON has the block next to the figures it had before.
    const auto doc = nlohmann::json::parse(Stats::ToJson());
    EXPECT_EQ(doc["steady_play"]["frames"], 3);
    EXPECT_DOUBLE_EQ(doc["steady_play"]["mean"].get<double>(), 2.0 / 3.0);
    EXPECT_EQ(doc["steady_play"]["max"], 2);
    EXPECT_EQ(doc["steady_play"]["frames_with_allocations"], 1);
    EXPECT_EQ(doc["unsteady_work"]["save"]["frames"], 1);
    EXPECT_TRUE(doc["allocations_per_frame"].contains("steady_mean"));
    // The overall maximum still includes unsteady frames, so it is the 9 of the first two rows and
    // not the steady 2.
    EXPECT_EQ(doc["allocations_per_frame"]["max"], 9);
}

TEST_F(SteadyPlayTest, AnUnpairedEndIsIgnoredAndWorkNests) {
    g_inPlay = true;
    // This frame ends in play, which lets the frames after it begin in play.
    Stats::RecordFrame(0.1, 0.1, 0);
    Stats::EndWork(UnsteadyWork::RoomSwap);  // never begun
    Stats::RecordFrame(0.1, 0.1, 0);
    EXPECT_FALSE(Stats::wasLastFrameSteady()) << "the frame of an End is the work's";
    Stats::RecordFrame(0.1, 0.1, 0);
    EXPECT_TRUE(Stats::wasLastFrameSteady()) << "and the unpaired End left nothing open";

    Stats::BeginWork(UnsteadyWork::WorldGeneration);
    Stats::BeginWork(UnsteadyWork::WorldGeneration);
    Stats::EndWork(UnsteadyWork::WorldGeneration);
    Stats::RecordFrame(0.1, 0.1, 0);
    // The first frame holds the markers and is unsteady for that reason alone. Only this second
    // one shows that the Begin left open is enough.
    Stats::RecordFrame(0.1, 0.1, 0);
    EXPECT_FALSE(Stats::wasLastFrameSteady()) << "one of the two is still under way";
    Stats::EndWork(UnsteadyWork::WorldGeneration);
    Stats::RecordFrame(0.1, 0.1, 0);
    // Again the first frame belongs to the End, and the second is the first one free of work.
    Stats::RecordFrame(0.1, 0.1, 0);
    EXPECT_TRUE(Stats::wasLastFrameSteady());
}

class LongWork : public Component {
public:
    RoutineHandle handle;
    void Start() override { handle = StartRoutine(Hold()); }
    Routine Hold() {
        // The scope is a local of the coroutine, so it stays open across each co_await. The loop
        // never exits, which leaves destruction of the coroutine frame as the only way to close
        // it.
        const Stats::WorkScope working(UnsteadyWork::PoolFill);
        for (;;) co_await NextFrame();
    }
};

TEST_F(SteadyPlayTest, WorkHeldByARoutineEndsWhenTheRoutineIsStopped) {
    g_inPlay = true;
    // Two frames, because the first only establishes that play was on at a frame's end.
    RunFrames(2);
    ASSERT_TRUE(Stats::wasLastFrameSteady());
    GameObject* holder = GameObject::Create("Holder");
    holder->AddComponent<LongWork>();
    RunFrames(3);
    EXPECT_FALSE(Stats::wasLastFrameSteady());
    Destroy(holder);  // stops the routine: its frame, and the scope in it, go
    RunFrames(2);
    EXPECT_TRUE(Stats::wasLastFrameSteady());
}

struct Small {
    int a = 0, b = 0;
};
struct Large {
    char bytes[200] = {};
};

TEST(Recycler, AFreedBlockServesTheNextObjectOfItsSizeOnly) {
    void* first = nullptr;
    {
        // allocate_shared puts the object and its control block into one allocation, so the
        // object's address tells which block was handed out. The block is freed at the closing
        // brace.
        auto small = std::allocate_shared<Small>(RecyclingAllocator<Small>());
        first = small.get();
    }
    // A different size class does not take it...
    auto large = std::allocate_shared<Large>(RecyclingAllocator<Large>());
    EXPECT_NE(static_cast<void*>(large.get()), first);
    // ...the same one does, from the head of its list.
    auto again = std::allocate_shared<Small>(RecyclingAllocator<Small>());
    EXPECT_EQ(static_cast<void*>(again.get()), first);
    again->a = 7;
    large->bytes[199] = 1;
    EXPECT_EQ(again->a, 7) << "the two live objects do not overlap";
}

TEST(Recycler, MapNodesGoBackToTheListAndComeOutAgain) {
    using Map = std::unordered_map<int, int, std::hash<int>, std::equal_to<int>, RecyclingAllocator<std::pair<const int, int>>>;
    Map map;
    // Buckets are allocated up front, so the 32 inserts cause no rehash and the counts below
    // change through nodes alone.
    map.reserve(64);
    for (int i = 0; i < 32; ++i) map.emplace(i, i);
    // Every node is the same size; whatever its class holds now, erasing adds 32 to it.
    const size_t nodeSize = sizeof(std::pair<const int, int>) + sizeof(void*);
    const size_t before = Recycler::FreeCount(nodeSize);
    for (int i = 0; i < 32; ++i) map.erase(i);
    EXPECT_EQ(Recycler::FreeCount(nodeSize), before + 32);
    for (int i = 0; i < 32; ++i) map.emplace(i + 100, i);
    EXPECT_EQ(Recycler::FreeCount(nodeSize), before);
    // The new keys run from 100 to 131, and key 131 was stored with i = 31.
    EXPECT_EQ(map.at(131), 31);
}

}  // namespace
}  // namespace gf::testing
