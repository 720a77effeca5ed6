// 2D triggers: enter/exit delivery, disable and destroy during contact, shapes, broad phase.

#include "RenderTestUtil.h"
#include "support/EngineTest.h"

#include "platform/Collider2D.h"
#include "platform/Physics2D.h"
#include "platform/Random.h"

#include <map>
#include <set>

namespace gf {
namespace {

// Counts the trigger callbacks its object receives, by the other object's name.
class TriggerProbe : public Component {
public:
    // Indexing creates a zero entry for a new name before counting. Reading a count with [] in a
    // test does the same, so a check for an empty map has to come before such reads.
    void OnTriggerEnter2D(Collider2D& other) override { ++enters[other.gameObject()->name()]; }
    void OnTriggerExit2D(Collider2D& other) override { ++exits[other.gameObject()->name()]; }
    std::map<std::string, int> enters, exits;
};

// Disables the other collider in its enter callback.
class DisableOnEnter : public Component {
public:
    // This changes the contact set while enter callbacks are being delivered, which the physics
    // step has to survive.
    void OnTriggerEnter2D(Collider2D& other) override { other.SetEnabled(false); }
};

// The fixture gives every object made by Make a probe, so a test can ask both sides of a pair what
// they received. Contacts are found when a frame runs: tests move or create colliders, run a
// frame, then read the probes, while disabling or deactivating reports its exits immediately.
class Physics2DTest : public EngineTest {
protected:
    // The extra arguments go to the collider's constructor: a size for a box, a radius for a
    // circle. Names must differ within a test, since a second object of the same name would
    // replace the first one's probe in the map.
    template <class C, class... Args>
    C* Make(const std::string& name, Vector2 at, bool trigger, Args... args) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition({at.x, at.y, 0});
        auto* c = go->AddComponent<C>(args...);
        c->isTrigger = trigger;
        probes[name] = go->AddComponent<TriggerProbe>();
        return c;
    }
    // Borrowed pointers: an entry is unusable once its object is destroyed.
    std::map<std::string, TriggerProbe*> probes;
};

TEST_F(Physics2DTest, EnterAndExitReachBothObjectsOnce) {
    auto* box = Make<BoxCollider2D>("Box", {0, 0}, true, Vector2{100, 100});
    auto* ball = Make<CircleCollider2D>("Ball", {200, 0}, false, 20.0f);
    RunFrames(1);
    EXPECT_TRUE(probes["Box"]->enters.empty());
    ball->transform()->SetPosition({60, 0, 0});  // 60 - 20 = 40 < 50: overlapping
    RunFrames(1);
    EXPECT_EQ(probes["Box"]->enters["Ball"], 1);
    EXPECT_EQ(probes["Ball"]->enters["Box"], 1);
    RunFrames(5);  // staying inside sends nothing more
    EXPECT_EQ(probes["Box"]->enters["Ball"], 1);
    EXPECT_TRUE(Physics2D::AreTouching(*box, *ball));
    // 71 - 20 = 51, just past the box's edge at 50.
    ball->transform()->SetPosition({71, 0, 0});
    RunFrames(1);
    EXPECT_EQ(probes["Box"]->exits["Ball"], 1);
    EXPECT_EQ(probes["Ball"]->exits["Box"], 1);
    EXPECT_EQ(Physics2D::contactCount(), 0u);
}

TEST_F(Physics2DTest, DisablingDuringContactSendsExitAndReenablingEntersAgain) {
    Make<BoxCollider2D>("Zone", {0, 0}, true, Vector2{100, 100});
    auto* player = Make<BoxCollider2D>("Player", {10, 10}, false, Vector2{20, 20});
    RunFrames(1);
    ASSERT_EQ(probes["Zone"]->enters["Player"], 1);
    player->SetEnabled(false);
    EXPECT_EQ(probes["Zone"]->exits["Player"], 1);  // at once, while the collider still exists
    EXPECT_EQ(probes["Player"]->exits["Zone"], 1);
    // Further frames must not report the exit a second time.
    RunFrames(2);
    EXPECT_EQ(probes["Zone"]->exits["Player"], 1);
    player->SetEnabled(true);
    RunFrames(1);
    EXPECT_EQ(probes["Zone"]->enters["Player"], 2);
}

TEST_F(Physics2DTest, DeactivatingOrDestroyingAnObjectEndsItsContacts) {
    Make<BoxCollider2D>("Zone", {0, 0}, true, Vector2{100, 100});
    auto* a = Make<CircleCollider2D>("A", {0, 0}, false, 10.0f);
    // A and B touch each other at x = 10, but neither is a trigger, so only their contacts with
    // Zone exist.
    auto* b = Make<CircleCollider2D>("B", {20, 0}, false, 10.0f);
    RunFrames(1);
    a->gameObject()->SetActive(false);
    EXPECT_EQ(probes["Zone"]->exits["A"], 1);
    // Destroying B takes its probe along, so from here only Zone's probe may be read. Unlike the
    // deactivation above, the exit is checked after frames have run.
    Destroy(b->gameObject());
    RunFrames(2);
    EXPECT_EQ(probes["Zone"]->exits["B"], 1);
    EXPECT_EQ(Physics2D::contactCount(), 0u);
}

TEST_F(Physics2DTest, ColliderDisabledInsideEnterCallbackGetsItsExit) {
    auto* zone = Make<BoxCollider2D>("Zone", {0, 0}, true, Vector2{100, 100});
    zone->gameObject()->AddComponent<DisableOnEnter>();
    Make<CircleCollider2D>("Coin", {0, 0}, false, 10.0f);
    RunFrames(1);
    EXPECT_EQ(probes["Zone"]->enters["Coin"], 1);
    // The exit arrives within the same frame as the enter, so the pair stays balanced although the
    // contact ended during delivery.
    EXPECT_EQ(probes["Zone"]->exits["Coin"], 1);
    RunFrames(3);
    EXPECT_EQ(probes["Zone"]->enters["Coin"], 1);
}

// The two solids overlap but neither is a trigger. The two triggers overlap but share one object,
// which is moved to (500, 500) so that they cannot touch the solids.
TEST_F(Physics2DTest, PairsNeedATriggerAndTwoObjects) {
    Make<BoxCollider2D>("Solid1", {0, 0}, false, Vector2{50, 50});
    Make<BoxCollider2D>("Solid2", {10, 0}, false, Vector2{50, 50});
    GameObject* both = GameObject::Create("Both");
    both->AddComponent<BoxCollider2D>(Vector2{10, 10})->isTrigger = true;
    both->AddComponent<CircleCollider2D>(5.0f)->isTrigger = true;
    both->transform()->SetPosition({500, 500, 0});
    RunFrames(2);
    EXPECT_EQ(Physics2D::contactCount(), 0u);
}

// The unscaled box reaches 50 from its centre. Its corner is about 11.3 from a ball at (58, 58),
// more than the radius of 10, though their bounding boxes overlap. Turned by 45 degrees, the
// corner reaches about 70.7 along x, but the face on the diagonal is still at 50, and a ball at
// (45, 45) with radius 5 comes no nearer than about 58.6. Scaled by 3 in x, the box reaches 150
// sideways and still 50 upwards.
TEST_F(Physics2DTest, ShapesFollowTheTransform) {
    struct Case {
        const char* name;
        Vector2 boxAt;
        float boxAngle;
        Vector3 boxScale;
        Vector2 ballAt;
        float ballRadius;
        bool touching;
    } cases[] = {
        {"corner gap of an axis box", {0, 0}, 0, {1, 1, 1}, {58, 58}, 10, false},
        {"same gap reached when rotated 45", {0, 0}, 45, {1, 1, 1}, {58, 0}, 10, true},
        {"rotated box misses along the diagonal", {0, 0}, 45, {1, 1, 1}, {45, 45}, 5, false},
        {"scaled box reaches far", {0, 0}, 0, {3, 1, 1}, {160, 0}, 20, true},
        {"scaled box is not taller", {0, 0}, 0, {3, 1, 1}, {0, 80}, 20, false},
        {"edges touching count", {0, 0}, 0, {1, 1, 1}, {70, 0}, 20, true},
    };
    for (const Case& c : cases) {
        // Removes the previous case's objects, which also leaves the probe pointers dangling, so
        // the map is cleared with them.
        Engine::Reset();
        probes.clear();
        auto* box = Make<BoxCollider2D>("Box", c.boxAt, true, Vector2{100, 100});
        box->transform()->SetEulerAngles({0, 0, c.boxAngle});
        box->transform()->SetLocalScale(c.boxScale);
        auto* ball = Make<CircleCollider2D>("Ball", c.ballAt, false, c.ballRadius);
        RunFrames(1);
        EXPECT_EQ(Physics2D::AreTouching(*box, *ball), c.touching) << c.name;
        // Overlaps tests the two shapes directly, while AreTouching reports the contacts of the
        // last step; both must agree.
        EXPECT_EQ(box->Overlaps(*ball), c.touching) << c.name;
    }
}

TEST_F(Physics2DTest, RotatedBoxesUseTheirOwnAxes) {
    auto* a = Make<BoxCollider2D>("A", {0, 0}, true, Vector2{100, 20});
    // Both boxes are 20 tall, so centres 45 apart leave a gap of 25. Once A is turned it reaches
    // 50, past B's lower edge at 35.
    auto* b = Make<BoxCollider2D>("B", {0, 45}, false, Vector2{100, 20});
    RunFrames(1);
    EXPECT_FALSE(Physics2D::AreTouching(*a, *b));
    a->transform()->SetEulerAngles({0, 0, 90});  // now 20 wide, 100 tall: reaches y = 50
    RunFrames(1);
    EXPECT_TRUE(Physics2D::AreTouching(*a, *b));
}

TEST_F(Physics2DTest, SweepFindsExactlyThePairsABruteForceFinds) {
    // A fixed seed gives the same layout on every run, so a failing pair can be reproduced.
    Random::InitState(99);
    std::vector<Collider2D*> all;
    for (int i = 0; i < 300; ++i) {
        const Vector2 at{Random::Range(-2000.0f, 2000.0f), Random::Range(-2000.0f, 2000.0f)};
        GameObject* go = GameObject::Create("C" + std::to_string(i));
        go->transform()->SetPosition({at.x, at.y, 0});
        go->transform()->SetEulerAngles({0, 0, Random::Range(0.0f, 90.0f)});
        Collider2D* c = nullptr;
        if (i % 2) c = go->AddComponent<BoxCollider2D>(Vector2{Random::Range(20.0f, 200.0f), Random::Range(20.0f, 200.0f)});
        else c = go->AddComponent<CircleCollider2D>(Random::Range(10.0f, 100.0f));
        // Every third collider is solid, so some overlapping pairs must be left out.
        c->isTrigger = i % 3 != 0;
        all.push_back(c);
    }
    RunFrames(1);
    size_t expected = 0;
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) {
            // Each collider has its own object here, so the rule about shared objects needs no
            // term.
            const bool pairs = (all[i]->isTrigger || all[j]->isTrigger) && all[i]->Overlaps(*all[j]);
            expected += pairs;
            ASSERT_EQ(Physics2D::AreTouching(*all[i], *all[j]), pairs) << i << " " << j;
        }
    // The loop checks pair by pair; the total also catches contacts that are stored twice or left
    // over.
    EXPECT_EQ(Physics2D::contactCount(), expected);
    // Guards against a layout so sparse that the comparison would prove nothing.
    EXPECT_GT(expected, 10u);
    // The sweep looked at far fewer candidates than all pairs.
    EXPECT_LT(Physics2D::lastCandidateCount(), all.size() * all.size() / 20);
}

} // namespace
} // namespace gf
