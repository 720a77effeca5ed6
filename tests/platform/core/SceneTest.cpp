// Objects, components and their lifecycle; destroy, activation, Instantiate, finding, scenes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Ref.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"
#include "support/EngineTest.h"

namespace gf {
namespace {

// Follows objects through their life by letting Recorder components write each hook call into this
// shared list and comparing it with the expected order. Tests create objects, run frames and call
// Take, which hands over the list and empties it, so an expectation covers just the calls since
// the last Take. Small helper components create, destroy or load during Update to test changes
// made in the middle of a frame. Other tests cover copying, finding, scene loading and transform
// arithmetic.
std::vector<std::string> g_calls;

// Records every hook as "<label>.<hook>".
struct Recorder : Component {
    // Copied along with the component, so an instantiated copy logs under the same label as its
    // source.
    std::string label;
    explicit Recorder(std::string l = "r") : label(std::move(l)) {}
    void Awake() override { g_calls.push_back(label + ".Awake"); }
    void OnEnable() override { g_calls.push_back(label + ".OnEnable"); }
    void Start() override { g_calls.push_back(label + ".Start"); }
    void Update() override { g_calls.push_back(label + ".Update"); }
    void LateUpdate() override { g_calls.push_back(label + ".LateUpdate"); }
    void OnDisable() override { g_calls.push_back(label + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(label + ".OnDestroy"); }
};

class SceneTest : public EngineTest {
protected:
    void SetUp() override {
        // The base fixture is set up first; the list is cleared after it, so calls from an earlier
        // test or from the set-up do not count.
        EngineTest::SetUp();
        g_calls.clear();
    }
    // The exchange returns the old calls and leaves an empty list in one step.
    std::vector<std::string> Take() { return std::exchange(g_calls, {}); }
};

using Calls = std::vector<std::string>;

TEST_F(SceneTest, HooksRunInLifecycleOrder) {
    GameObject* go = GameObject::Create("a");
    go->AddComponent<Recorder>("a");
    EXPECT_EQ(Take(), (Calls{"a.Awake", "a.OnEnable"}));  // inside AddComponent
    RunFrames(1);
    EXPECT_EQ(Take(), (Calls{"a.Start", "a.Update", "a.LateUpdate"}));
    RunFrames(1);
    EXPECT_EQ(Take(), (Calls{"a.Update", "a.LateUpdate"}));
    Destroy(go);
    EXPECT_TRUE(Take().empty());  // deferred
    RunFrames(1);
    // The destroyed object still gets a whole frame of updates; OnDisable and OnDestroy come after
    // LateUpdate.
    EXPECT_EQ(Take(), (Calls{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
    RunFrames(1);
    EXPECT_TRUE(Take().empty());
}

// Adds a Recorder to a fresh object from its first Update.
struct Spawner : Component {
    // Without this, another object would be created on each later Update.
    bool done = false;
    void Update() override {
        if (done) return;
        done = true;
        GameObject::Create("late")->AddComponent<Recorder>("late");
    }
};

TEST_F(SceneTest, ComponentAddedDuringUpdateStartsThatFrameAndUpdatesNext) {
    GameObject::Create("s")->AddComponent<Spawner>();
    RunFrames(1);
    // Awake and OnEnable run inside AddComponent, in the middle of the update pass. Start and
    // LateUpdate still follow in this frame, but the new component joins the update pass in the
    // next.
    EXPECT_EQ(Take(), (Calls{"late.Awake", "late.OnEnable", "late.Start", "late.LateUpdate"}));
    RunFrames(1);
    EXPECT_EQ(Take(), (Calls{"late.Update", "late.LateUpdate"}));
}

// Destroys its victim during Update, deferred or at once.
struct Killer : Component {
    // Becomes null once the object is gone, which makes the check in Update stop the killer from
    // destroying twice.
    Ref<GameObject> victim;
    bool immediate = false;
    void Update() override {
        if (!victim) return;
        if (immediate)
            DestroyImmediate(victim.get());
        else
            Destroy(victim.get());
    }
};

TEST_F(SceneTest, DestroyDuringUpdateIsSafe) {
    struct Case {
        bool immediate;
        Calls expected;
    };
    const Case cases[] = {
        // Deferred: the victim still updates this frame and dies at its end.
        {false, {"v.Update", "v.LateUpdate", "v.OnDisable", "v.OnDestroy"}},
        // Immediate: gone before its turn, no Update at all.
        {true, {"v.OnDisable", "v.OnDestroy"}},
    };
    for (const Case& c : cases) {
        // The killer updates before its victim (creation order), so the victim is destroyed while
        // the update pass is still ahead of it.
        GameObject* k = GameObject::Create("k");
        auto* killer = k->AddComponent<Killer>();
        killer->immediate = c.immediate;
        GameObject* v = GameObject::Create("v");
        v->AddComponent<Recorder>("v");
        RunFrames(1);
        // Drops Awake, OnEnable and the first ordinary frame, so the comparison below sees the
        // frame of the destruction alone.
        Take();
        killer->victim = v;
        RunFrames(1);
        EXPECT_EQ(Take(), c.expected) << "immediate=" << c.immediate;
        // In both modes the object is gone when the frame is over.
        EXPECT_FALSE(killer->victim);
        Destroy(k);
        // Carries out the deferred Destroy of the killer before the next case starts.
        RunFrames(1);
    }
}

TEST_F(SceneTest, RefsReadNullOnlyAfterTheDestroyTakesEffect) {
    GameObject* go = GameObject::Create("a");
    auto* rec = go->AddComponent<Recorder>();
    Ref<GameObject> goRef(go);
    Ref<Recorder> recRef(rec);
    // A Ref to a derived type converts to one of its base and must go null together with it.
    Ref<Component> baseRef = recRef;
    Destroy(go);
    // Destroy has only been requested; until the end of a frame the object is alive and its refs
    // still resolve.
    EXPECT_TRUE(goRef);
    EXPECT_EQ(recRef.get(), rec);
    RunFrames(1);
    EXPECT_FALSE(goRef);
    EXPECT_FALSE(recRef);
    EXPECT_FALSE(baseRef);
    // A new object in the recycled slot does not revive old refs.
    GameObject::Create("b");
    EXPECT_EQ(goRef.get(), nullptr);
}

TEST_F(SceneTest, DestroyingAComponentKeepsItsObject) {
    GameObject* go = GameObject::Create("a");
    auto* rec = go->AddComponent<Recorder>("a");
    Ref<Recorder> ref(rec);
    // Discards Awake and OnEnable, which ran inside AddComponent.
    Take();
    Destroy(rec);
    RunFrames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    // Destroyed before its first frame, the component still gets Start and one round of updates,
    // since the deferred destroy waits for the end of that frame.
    EXPECT_EQ(Take(), (Calls{"a.Start", "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(SceneTest, DelayedDestroyCountsGameTimeAndFreezesAtTimeScaleZero) {
    GameObject* go = GameObject::Create("a");
    Ref<GameObject> ref(go);
    // Half a second is 30 frames of 1/60 s.
    Destroy(go, 0.5f);
    RunFrames(29);
    EXPECT_TRUE(ref);
    Time::SetTimeScale(0.0f);
    // Two seconds of real time pass, four times the delay, while the game clock stands still.
    RunFrames(120);
    EXPECT_TRUE(ref) << "game time stood still";
    Time::SetTimeScale(1.0f);
    // One frame of delay was left; the second allows for rounding in the summed steps.
    RunFrames(2);
    EXPECT_FALSE(ref);
}

TEST_F(SceneTest, ActivationDrivesEnableDisableThroughTheHierarchy) {
    GameObject* parent = GameObject::Create("p");
    GameObject* child = GameObject::Create("c", parent->transform());
    parent->SetActive(false);
    // The child's own flag is on, but its parent is off, and that alone must hold Awake back.
    child->AddComponent<Recorder>("c");
    EXPECT_TRUE(Take().empty()) << "no Awake while inactive";
    RunFrames(1);
    EXPECT_TRUE(Take().empty());
    // Awake was postponed, not lost: it runs inside the call that first makes the object active.
    parent->SetActive(true);
    EXPECT_EQ(Take(), (Calls{"c.Awake", "c.OnEnable"}));
    RunFrames(1);
    EXPECT_EQ(Take(), (Calls{"c.Start", "c.Update", "c.LateUpdate"}));
    parent->SetActive(false);
    // activeInHierarchy takes the parents into account, activeSelf is the object's own flag and is
    // untouched by them.
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    EXPECT_EQ(Take(), (Calls{"c.OnDisable"}));
    RunFrames(1);
    EXPECT_TRUE(Take().empty());
    // Disabling only the component: OnDisable, no more Update, object still active.
    parent->SetActive(true);
    // Drops the OnEnable of the reactivation, so the next check sees just the effect of
    // SetEnabled.
    Take();
    child->GetComponent<Recorder>()->SetEnabled(false);
    EXPECT_EQ(Take(), (Calls{"c.OnDisable"}));
    RunFrames(1);
    EXPECT_TRUE(Take().empty());
    // Reparenting under an inactive object deactivates.
    GameObject* off = GameObject::Create("off");
    off->SetActive(false);
    // Enabled again first, so that the OnDisable expected below can come from the reparenting
    // alone.
    child->GetComponent<Recorder>()->SetEnabled(true);
    Take();
    child->transform()->SetParent(off->transform());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_EQ(Take(), (Calls{"c.OnDisable"}));
}

// Copyable component with a reference inside the copied tree and one outside it.
struct Linked : Component {
    int value = 0;
    Ref<Transform> inside;
    Ref<GameObject> outside;
    // Counts across originals and copies alike, since a copy could not report its own Awake
    // through a member of the source.
    static int awakes;
    void Awake() override { ++awakes; }
};
int Linked::awakes = 0;

struct NotCopyable : Component {
    // A unique_ptr member deletes the copy constructor, which makes the whole component impossible
    // to copy.
    std::unique_ptr<int> data = std::make_unique<int>(1);
};

TEST_F(SceneTest, InstantiateCopiesTheTreeAndRetargetsInnerRefs) {
    GameObject* other = GameObject::Create("other");
    GameObject* root = GameObject::Create("Crate");
    GameObject* child = GameObject::Create("Lid", root->transform());
    child->transform()->SetLocalPosition({1, 2, 0});
    root->SetTag("Pickup");
    auto* link = root->AddComponent<Linked>();
    link->value = 7;
    link->inside = child->transform();
    link->outside = other;
    root->AddComponent<NotCopyable>();
    // Adding the component to the original has already counted one Awake.
    Linked::awakes = 0;

    std::vector<std::string> errors;
    Log::AddHandler([&](LogLevel level, std::string_view m) {
        if (level == LogLevel::Error) errors.emplace_back(m);
    });
    GameObject* copy = Instantiate(root);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Crate(Clone)");
    EXPECT_EQ(copy->tag(), "Pickup");
    EXPECT_EQ(Linked::awakes, 1) << "Awake runs inside Instantiate";
    ASSERT_EQ(copy->transform()->childCount(), 1);
    Transform* copiedLid = copy->transform()->GetChild(0);
    EXPECT_EQ(copiedLid->gameObject()->name(), "Lid");
    EXPECT_EQ(copiedLid->localPosition(), (Vector3{1, 2, 0}));
    auto* copiedLink = copy->GetComponent<Linked>();
    ASSERT_NE(copiedLink, nullptr);
    EXPECT_NE(copiedLink, link);
    EXPECT_EQ(copiedLink->value, 7);
    EXPECT_EQ(copiedLink->inside.get(), copiedLid) << "refs inside the tree point into the copy";
    EXPECT_EQ(copiedLink->outside.get(), other) << "refs outside the tree are kept";
    EXPECT_EQ(copy->GetComponent<NotCopyable>(), nullptr);
    // The one component that cannot be copied is left out and logged, while the rest of the tree
    // is still built. This is checked before the copies below, which may log again.
    EXPECT_EQ(errors.size(), 1u);
    // Cloning a clone appends again; the original is untouched.
    EXPECT_EQ(Instantiate(copy)->name(), "Crate(Clone)(Clone)");
    // Retargeting must write to the copy's refs; the source still points at its own lid.
    EXPECT_EQ(link->inside.get(), child->transform());
    // The component overload returns the copy's matching component.
    Linked* third = Instantiate(link);
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third->gameObject(), root);
    EXPECT_EQ(third->value, 7);
}

TEST_F(SceneTest, StartWaitsForTheFirstEnableAndInactiveCopiesStayAsleep) {
    GameObject* go = GameObject::Create("a");
    auto* rec = go->AddComponent<Recorder>("a");
    rec->SetEnabled(false);
    RunFrames(2);
    // The component was enabled while it was added, hence the first two calls. Switched off before
    // a frame ran, it gets no Start in the two frames that follow.
    EXPECT_EQ(Take(), (Calls{"a.Awake", "a.OnEnable", "a.OnDisable"}));
    rec->SetEnabled(true);
    RunFrames(1);
    // OnEnable runs again, Awake does not, and the postponed Start comes before the first Update.
    EXPECT_EQ(Take(), (Calls{"a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));

    GameObject* sleeping = GameObject::Create("s");
    sleeping->SetActive(false);
    sleeping->AddComponent<Recorder>("s");
    GameObject* copy = Instantiate(sleeping);
    // The copy takes over the inactive flag of its source, so nothing in it has woken yet.
    EXPECT_FALSE(copy->activeSelf());
    RunFrames(1);
    // The first object is still running and has logged its own frame, which does not belong to the
    // check below.
    Take();
    copy->SetActive(true);
    RunFrames(1);
    // The calls under s come from the copy, as its source stays inactive. Start precedes the
    // updates, and all Update calls run before the first LateUpdate, so the two components
    // interleave by phase.
    EXPECT_EQ(Take(), (Calls{"s.Awake", "s.OnEnable", "s.Start", "a.Update", "s.Update", "a.LateUpdate", "s.LateUpdate"}));
}

TEST_F(SceneTest, FindSeesActiveObjectsOnly) {
    GameObject* canvas = GameObject::Create("Canvas");
    GameObject* panel = GameObject::Create("Panel", canvas->transform());
    GameObject* button = GameObject::Create("Button", panel->transform());
    button->SetTag("Respawn");
    button->AddComponent<Recorder>();
    GameObject* hidden = GameObject::Create("Hidden");
    // Same component and tag as the button, so the counts of 1 below show that the inactive object
    // is left out.
    hidden->AddComponent<Recorder>();
    hidden->SetTag("Respawn");
    hidden->SetActive(false);

    EXPECT_EQ(GameObject::Find("Button"), button);
    // A plain name matches at any depth, while slashes spell out a path from parent to child.
    EXPECT_EQ(GameObject::Find("Canvas/Panel/Button"), button);
    EXPECT_EQ(GameObject::Find("/Canvas/Panel"), panel);
    EXPECT_EQ(GameObject::Find("/Panel"), nullptr) << "leading slash wants a root";
    EXPECT_EQ(GameObject::Find("Hidden"), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("Respawn"), button);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Respawn").size(), 1u);
    EXPECT_EQ(GameObject::FindObjectsOfType<Recorder>().size(), 1u);
    EXPECT_EQ(canvas->GetComponentInChildren<Recorder>(), button->GetComponent<Recorder>());
    // The search towards the parents begins with the object itself, so its own transform is the
    // answer.
    EXPECT_EQ(button->GetComponentInParent<Transform>(), button->transform());
    // This path is relative to the transform it is called on and does not include that object's
    // name.
    EXPECT_EQ(canvas->transform()->Find("Panel/Button"), button->transform());
    // The button's own flag stays on; it vanishes from the searches because its parent is
    // inactive.
    panel->SetActive(false);
    EXPECT_EQ(GameObject::Find("Button"), nullptr);
    EXPECT_EQ(canvas->GetComponentInChildren<Recorder>(), nullptr);
    // Passing true takes inactive objects into the search.
    EXPECT_EQ(canvas->GetComponentInChildren<Recorder>(true), button->GetComponent<Recorder>());
}

TEST_F(SceneTest, SceneLoadKeepsOnlyDontDestroyOnLoadObjects) {
    int built = 0;
    // Registration stores the builder, which runs when the scene is loaded; built is captured by
    // reference, so it must outlive any load.
    SceneManager::RegisterScene("A", [&] {
        ++built;
        GameObject::Create("fromA");
    });
    SceneManager::RegisterScene("B", [&] { GameObject::Create("fromB"); });
    SceneManager::LoadScene("A");  // between frames: at once
    EXPECT_EQ(SceneManager::activeSceneName(), "A");
    GameObject* keeper = GameObject::Create("keeper");
    GameObject* keptChild = GameObject::Create("keptChild", keeper->transform());
    // Marking the parent is enough: the child it carries must survive as well.
    GameObject::DontDestroyOnLoad(keeper);
    Ref<GameObject> keptRef(keptChild);
    Ref<GameObject> fromA(GameObject::Find("fromA"));

    std::string loaded;
    Subscription sub = SceneManager::sceneLoaded.Subscribe([&](const std::string& n) { loaded = n; });
    // Requested inside a frame: deferred to its end.
    struct Loader : Component {
        // The loader is itself kept across the load, so it asks for B again whenever it updates;
        // the checks below hold after one load or several.
        void Update() override { SceneManager::LoadScene("B"); }
    };
    GameObject* loader = GameObject::Create("loader");
    loader->AddComponent<Loader>();
    GameObject::DontDestroyOnLoad(loader);
    RunFrames(1);  // Start only
    RunFrames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "B");
    EXPECT_EQ(loaded, "B");
    // Created by scene A and not marked, so the load of B destroys it.
    EXPECT_FALSE(fromA);
    EXPECT_TRUE(keptRef);
    EXPECT_NE(GameObject::Find("fromB"), nullptr);
    // A was built by the first load and not again when B replaced it.
    EXPECT_EQ(built, 1);
}

TEST_F(SceneTest, TransformsComposeParentSpace) {
    GameObject* parent = GameObject::Create("p");
    parent->transform()->SetLocalPosition({10, 0, 0});
    parent->transform()->SetLocalEulerAngles({0, 0, 90});
    parent->transform()->SetLocalScale({2, 2, 1});
    GameObject* child = GameObject::Create("c", parent->transform());
    child->transform()->SetLocalPosition({1, 0, 0});
    const Vector3 world = child->transform()->position();
    // Scale, rotation and position apply in that order: (1,0,0) becomes (2,0,0), a quarter turn
    // makes it (0,2,0), and the parent's position gives (10,2,0).
    EXPECT_NEAR(world.x, 10.0f, 1e-4f);
    EXPECT_NEAR(world.y, 2.0f, 1e-4f);
    const Vector3 back = parent->transform()->InverseTransformPoint(world);
    EXPECT_NEAR(back.x, 1.0f, 1e-4f);
    EXPECT_NEAR(back.y, 0.0f, 1e-4f);
    EXPECT_NEAR(child->transform()->eulerAngles().z, 90.0f, 1e-3f);

    // Reparenting to the root keeps the world pose; without worldPositionStays it keeps local values.
    child->transform()->SetParent(nullptr, true);
    // With no parent, local and world values are the same, so the old world position and the
    // inherited scale of 2 now appear as local ones.
    EXPECT_NEAR(child->transform()->localPosition().x, 10.0f, 1e-4f);
    EXPECT_NEAR(child->transform()->localPosition().y, 2.0f, 1e-4f);
    EXPECT_NEAR(child->transform()->localScale().x, 2.0f, 1e-4f);
    child->transform()->SetParent(parent->transform(), false);
    EXPECT_NEAR(child->transform()->localPosition().x, 10.0f, 1e-4f);
    // Cycles are refused.
    parent->transform()->SetParent(child->transform());
    // The child hangs below the parent at this point, so the call would close a loop; the parent
    // stays a root.
    EXPECT_EQ(parent->transform()->parent(), nullptr);
    // Moving the parent moves the child's cached world position.
    parent->transform()->SetLocalPosition({0, 0, 0});
    parent->transform()->SetLocalEulerAngles({0, 0, 0});
    // The parent's scale of 2 is still in place: the child's local x of 10 gives 20 in the world.
    EXPECT_NEAR(child->transform()->position().x, 20.0f, 1e-4f);
}

TEST_F(SceneTest, EulerAnglesRoundTrip) {
    const Vector3 cases[] = {{0, 0, 0}, {0, 0, 45}, {0, 0, 355}, {30, 0, 0}, {0, 60, 0}, {10, 20, 30}, {350, 200, 10}};
    for (const Vector3& e : cases) {
        const Quaternion q = Quaternion::Euler(e);
        const Quaternion back = Quaternion::Euler(q.eulerAngles());
        // Rotations are compared and not the angles, because different angle triples can describe
        // the same rotation.
        EXPECT_LT(Quaternion::Angle(q, back), 0.01f) << e.x << "," << e.y << "," << e.z;
    }
    // Angles are read back as positive values, so -5 returns as 355.
    EXPECT_NEAR(Quaternion::Euler(0, 0, -5).eulerAngles().z, 355.0f, 1e-3f);
}

}  // namespace
}  // namespace gf
