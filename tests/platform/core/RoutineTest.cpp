// Routines: waits, nesting, stopping, owners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/Time.h"
#include "support/EngineTest.h"

namespace gf {
namespace {

// Runs small coroutines on the engine's routine runner and checks when they resume, in frames and
// in seconds, and when they must never resume again. Routines start either on a Host component,
// whose object then owns them, or on the runner itself. StartRoutine runs a body up to its first
// wait; RunFrames then carries it onward, and counters, logs and the Witness destructor show how
// far it got and whether its frame was freed.
class RoutineTest : public EngineTest {};

// An empty component, there to own routines.
struct Host : Component {};

// Counts how many steps of a routine ran, and in which frame.
struct Trace {
    std::vector<int> frames;
    void Mark() { frames.push_back(Time::frameCount()); }
};

TEST_F(RoutineTest, RunsToFirstWaitAtOnceThenOncePerFrame) {
    Trace trace;
    // The bodies take their state as parameters, not captures: a coroutine's frame keeps its
    // parameters, while captures live in the lambda object and are gone if that dies before the
    // routine resumes.
    auto body = [](Trace& t) -> Routine {
        t.Mark();
        co_await NextFrame();
        t.Mark();
        co_await NextFrame();
        t.Mark();
    };
    auto* host = GameObject::Create("h")->AddComponent<Host>();
    RunFrames(1);
    RoutineHandle h = host->StartRoutine(body(trace));
    // No frame has run since the count reached 1, so this mark was made inside StartRoutine.
    EXPECT_EQ(trace.frames, (std::vector<int>{1}));
    EXPECT_TRUE(RoutineRunner::IsRunning(h));
    RunFrames(1);
    EXPECT_EQ(trace.frames, (std::vector<int>{1, 2}));
    RunFrames(1);
    EXPECT_EQ(trace.frames, (std::vector<int>{1, 2, 3}));
    // The third mark was the last statement; a routine that returns stops counting as running in
    // that same frame.
    EXPECT_FALSE(RoutineRunner::IsRunning(h));
}

TEST_F(RoutineTest, SecondsFollowGameTimeAndRealSecondsIgnoreTimeScale) {
    bool gameDone = false, realDone = false;
    auto game = [](bool& done) -> Routine {
        co_await Seconds(1.0f);
        done = true;
    };
    auto real = [](bool& done) -> Routine {
        co_await RealSeconds(1.0f);
        done = true;
    };
    Time::SetTimeScale(0.0f);
    RoutineRunner::Instance().StartRoutine(game(gameDone));
    RoutineRunner::Instance().StartRoutine(real(realDone));
    // One frame short of the 60 that make a real second.
    RunFrames(59);
    EXPECT_FALSE(realDone);
    RunFrames(1);
    EXPECT_TRUE(realDone) << "1 s of real time is 60 headless frames, whatever the time scale";
    RunFrames(600);
    EXPECT_FALSE(gameDone) << "game time is stopped";
    Time::SetTimeScale(2.0f);
    // The game-time wait has not advanced at all so far. At scale 2 a frame adds 2/60 s, so 29
    // frames fall just short and the 30th completes the second.
    RunFrames(29);
    EXPECT_FALSE(gameDone);
    RunFrames(1);
    EXPECT_TRUE(gameDone) << "at time scale 2, 1 s of game time is 30 frames";
}

TEST_F(RoutineTest, ZeroSecondsStillWaitsOneFrame) {
    int steps = 0;
    auto body = [](int& n) -> Routine {
        ++n;
        co_await Seconds(0.0f);
        ++n;
    };
    RoutineRunner::Instance().StartRoutine(body(steps));
    // The second step must not happen inside StartRoutine, even though there is no time to wait
    // for.
    EXPECT_EQ(steps, 1);
    RunFrames(1);
    EXPECT_EQ(steps, 2);
}

TEST_F(RoutineTest, UntilAndWhileCheckAtOnceThenEveryFrame) {
    bool flag = true;
    int passed = 0;
    auto body = [](bool& f, int& n) -> Routine {
        co_await Until([&] { return f; });  // already true: no frame spent
        ++n;
        co_await While([&] { return f; });
        ++n;
    };
    RoutineRunner::Instance().StartRoutine(body(flag, passed));
    // Until let the body through at once and While now holds it, as the flag is still true.
    EXPECT_EQ(passed, 1);
    RunFrames(3);
    EXPECT_EQ(passed, 1);
    flag = false;
    RunFrames(1);
    EXPECT_EQ(passed, 2);
}

// A local whose destructor tells whether the frame was destroyed.
struct Witness {
    // Points at a flag in the test, which must outlive the coroutine frame.
    bool* destroyed;
    // Destroying a suspended coroutine runs the destructors of its locals, so the flag is set even
    // when the body never reaches its end.
    ~Witness() { *destroyed = true; }
};

TEST_F(RoutineTest, NestedRoutineFinishesBeforeItsParentAndStopsWithIt) {
    std::vector<std::string> log;
    auto child = [](std::vector<std::string>& l) -> Routine {
        l.push_back("child start");
        co_await NextFrame();
        l.push_back("child end");
    };
    auto instant = [](std::vector<std::string>& l) -> Routine {
        l.push_back("instant");
        co_return;
    };
    // Captures the two child lambdas by reference, which holds because they and this lambda live
    // until the test ends.
    auto parent = [&](std::vector<std::string>& l) -> Routine {
        co_await instant(l);
        l.push_back("after instant");  // same frame: the child never waited
        co_await child(l);
        l.push_back("parent end");
    };
    RoutineRunner::Instance().StartRoutine(parent(log));
    EXPECT_EQ(log, (std::vector<std::string>{"instant", "after instant", "child start"}));
    RunFrames(1);
    // The child's end and the parent's next step fall in one frame: a finished child hands control
    // back without a further wait.
    EXPECT_EQ(log.back(), "parent end");
    EXPECT_EQ(log[3], "child end");

    // Stopping the parent destroys the waiting child too.
    bool childDestroyed = false, childResumed = false;
    auto longChild = [](bool* destroyed, bool* resumed) -> Routine {
        Witness w{destroyed};
        co_await Seconds(10.0f);
        *resumed = true;
    };
    auto outer = [&](bool* destroyed, bool* resumed) -> Routine { co_await longChild(destroyed, resumed); };
    RoutineHandle h = RoutineRunner::Instance().StartRoutine(outer(&childDestroyed, &childResumed));
    RunFrames(2);
    RoutineRunner::Instance().StopRoutine(h);
    // No frame runs between the stop and this check, so the child's frame must be freed within
    // StopRoutine.
    EXPECT_TRUE(childDestroyed);
    // Longer than the child's 10 s wait, so a surviving timer would have fired.
    RunSeconds(11.0f);
    EXPECT_FALSE(childResumed);
}

TEST_F(RoutineTest, RoutinesOfADestroyedOrDeactivatedOwnerNeverResume) {
    struct Case {
        const char* what;
        // Ends the owner in the way the case names.
        void (*end)(GameObject*);
    };
    const Case cases[] = {
        {"destroyed", [](GameObject* go) { Destroy(go); }},
        {"deactivated", [](GameObject* go) { go->SetActive(false); }},
        {"component destroyed", [](GameObject* go) { Destroy(go->GetComponent<Host>()); }},
    };
    for (const Case& c : cases) {
        GameObject* go = GameObject::Create("owner");
        // Tells later whether the object survived. In the first case it does not, and the plain
        // pointer must then not be used.
        Ref<GameObject> goRef(go);
        auto* host = go->AddComponent<Host>();
        int resumed = 0;
        bool destroyed = false;
        auto body = [](int* n, bool* d) -> Routine {
            Witness w{d};
            for (;;) {
                co_await NextFrame();
                ++*n;
            }
        };
        RoutineHandle h = host->StartRoutine(body(&resumed, &destroyed));
        RunFrames(2);
        EXPECT_EQ(resumed, 2) << c.what;
        c.end(go);
        // Destroy takes effect at the end of a frame, so the routine may resume once more here.
        // That is why up to 3 resumes are accepted, and why the final count is read after this
        // frame.
        RunFrames(1);
        const int atEnd = resumed;
        RunFrames(5);
        EXPECT_EQ(resumed, atEnd) << c.what;
        EXPECT_LE(atEnd, 3) << c.what;
        EXPECT_TRUE(destroyed) << c.what << ": the frame is freed";
        EXPECT_FALSE(RoutineRunner::IsRunning(h)) << c.what;
        // Reached in the deactivated and component-destroyed cases, where the object itself is
        // still there.
        if (goRef) {
            go->SetActive(true);  // reactivation does not bring it back
            RunFrames(2);
            EXPECT_EQ(resumed, atEnd) << c.what;
            Destroy(go);
        }
        // Lets the deferred Destroy above take effect before the next case creates its owner.
        RunFrames(1);
    }
}

TEST_F(RoutineTest, DisablingTheComponentDoesNotStopItsRoutines) {
    auto* host = GameObject::Create("h")->AddComponent<Host>();
    int n = 0;
    auto body = [](int* c) -> Routine {
        for (;;) {
            co_await NextFrame();
            ++*c;
        }
    };
    host->StartRoutine(body(&n));
    // Switching off the component is weaker than deactivating its object: the routine keeps its
    // one step per frame and needs StopAllRoutines to end.
    host->SetEnabled(false);
    RunFrames(3);
    EXPECT_EQ(n, 3);
    host->StopAllRoutines();
    RunFrames(2);
    EXPECT_EQ(n, 3);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectRunsNothing) {
    GameObject* go = GameObject::Create("off");
    auto* host = go->AddComponent<Host>();
    go->SetActive(false);
    int errors = 0;
    Log::AddHandler([&](LogLevel l, std::string_view) { errors += l == LogLevel::Error; });
    bool ran = false;
    // The body has no wait, so a single step would set the flag; it staying false shows the
    // routine was not even begun.
    auto body = [](bool* r) -> Routine {
        *r = true;
        co_return;
    };
    RoutineHandle h = host->StartRoutine(body(&ran));
    EXPECT_FALSE(ran);
    // The refused start gives an empty handle and logs one error.
    EXPECT_FALSE(h);
    EXPECT_EQ(errors, 1);
}

TEST_F(RoutineTest, EndOfFrameResumesAfterLateUpdateOfTheSameFrame) {
    std::vector<std::string> order;
    struct Late : Component {
        std::vector<std::string>* order;
        void LateUpdate() override { order->push_back("late " + std::to_string(Time::frameCount())); }
    };
    auto* late = GameObject::Create("l")->AddComponent<Late>();
    late->order = &order;
    // Spends frame 1 before the routine starts, so the recorded frame numbers begin at 2.
    RunFrames(1);
    order.clear();
    auto body = [](std::vector<std::string>* o) -> Routine {
        co_await EndOfFrame();
        o->push_back("eof " + std::to_string(Time::frameCount()));
        // Awaited while frame 2 is already at its end, so it must wait for the end of frame 3 and
        // not resume at once.
        co_await EndOfFrame();
        o->push_back("eof " + std::to_string(Time::frameCount()));
    };
    RoutineRunner::Instance().StartRoutine(body(&order));
    RunFrames(2);
    EXPECT_EQ(order, (std::vector<std::string>{"late 2", "eof 2", "late 3", "eof 3"}));
}

TEST_F(RoutineTest, ARoutineMayStopItselfAndItsOwner) {
    GameObject* go = GameObject::Create("self");
    auto* host = go->AddComponent<Host>();
    int after = 0;
    auto body = [](Host* h, int* a) -> Routine {
        co_await NextFrame();
        h->StopAllRoutines();  // deferred until it suspends: it is running
        // Destroys the owner while its own routine is executing; the body must not touch h after
        // this.
        DestroyImmediate(h->gameObject());
        // The first suspension after the stop, and the point where the routine is dropped: the
        // increment below is never reached.
        co_await NextFrame();
        ++*a;
    };
    host->StartRoutine(body(host, &after));
    RunFrames(3);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(RoutineRunner::runningCount(), 0u);
}

}  // namespace
}  // namespace gf
