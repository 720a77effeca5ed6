/*
 * Runs the scenery components around a tagged main camera and checks where their objects end up,
 * which sprites they carry and which are active. The usual path is to place the camera, build an
 * object, run a frame so that its components act, then move the camera, run another frame and
 * compare transforms. The current environment is static state shared by the tests, so it is reset
 * on both sides of each one and set before the backdrop or layer that depends on it is made.
 * Objects whose components need settings are often built inactive, filled in and only then
 * activated.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "generation/EnvironmentManager.h"
#include "generation/GameEnvironment.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/MergedMesh.h"
#include "platform/ParticleSystem.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/SpriteRenderer.h"
#include "platform/Time.h"
#include "presentation/BackgroundFixup.h"
#include "presentation/BackgroundPicker.h"
#include "presentation/CameraAnchor.h"
#include "presentation/LightsBlinker.h"
#include "presentation/ParallaxWithCamMovement.h"
#include "presentation/ParticlesTiler.h"
#include "presentation/RandomizeCameraBackgroundColor.h"
#include "presentation/RepositionWhenFarFromCam.h"
#include "presentation/ScaffoldingTiler.h"
#include "presentation/SceneryTemplates.h"
#include "presentation/TempCombine.h"
#include "support/EngineTest.h"

namespace gf {
namespace {

// Holds the one camera the tests steer. The pointer is set up anew for each test and belongs to
// the game object, not to the fixture.
class SceneryTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SceneryTemplates::Register();
        EnvironmentManager::Reset();
        GameObject* go = GameObject::Create("Main Camera");
        // The wrap-around, parallax and colour components are never handed a camera by the tests,
        // so they have to find it themselves; the tag marks this object as the main one.
        go->SetTag("MainCamera");
        camera = go->AddComponent<Camera>();
    }
    void TearDown() override {
        // Tests leave CurrentEnvironment at whatever they set last, and as a static it would
        // outlive the fixture.
        EnvironmentManager::Reset();
        EngineTest::TearDown();
    }
    void MoveCamera(Vector3 p) { camera->transform()->SetPosition(p); }

    Camera* camera = nullptr;
};

// ---- background ----------------------------------------------------------------------------

TEST_F(SceneryTest, BackgroundIsTheCurrentEnvironmentsAndShownOnce) {
    auto* picker = SceneryTemplates::AttachToCamera(*camera);
    // Away from the origin, so a backdrop left at the world's origin would have a non-zero local
    // position and fail the check below.
    MoveCamera({300, 5000, -10});
    for (int e = 0; e < kGameEnvironmentCount; ++e) {
        const auto env = static_cast<GameEnvironment>(e);
        SCOPED_TRACE(GameEnvironmentName(env));
        EnvironmentManager::CurrentEnvironment = env;
        picker->CreateBackgroundForEnvironment();
        picker->CreateBackgroundForEnvironment();  // twice: still one
        GameObject* bg = picker->currentBackground();
        ASSERT_NE(bg, nullptr);
        // Counting the camera's children also catches a second backdrop that the picker no longer
        // points to.
        EXPECT_EQ(camera->transform()->childCount(), 1);
        EXPECT_EQ(bg->transform()->parent(), camera->transform());
        EXPECT_EQ(bg->transform()->localPosition(), (Vector3{0, 0, 0}));
        auto* sr = bg->GetComponent<SpriteRenderer>();
        ASSERT_NE(sr, nullptr);
        EXPECT_EQ(sr->sortingLayerName(), "Background");
        const auto expected = Resources::Load<Sprite>(std::string("Sprites/Environments/") + GameEnvironmentName(env) + "/Background");
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(sr->sprite(), expected);
        // A portal swaps worlds within one frame: destroy, switch, create.
        picker->DestroyCurrentBackground();
        EXPECT_EQ(picker->currentBackground(), nullptr);
        // The picker lets go of its backdrop at once, but the child count is read only after a
        // frame, which leaves room for the object itself to go later.
        RunFrames(1);
        EXPECT_EQ(camera->transform()->childCount(), 0);
    }
    EnvironmentManager::CurrentEnvironment = GameEnvironment::Grass;
    picker->CreateBackgroundForEnvironment();
    // Kept only to compare addresses. Once the backdrop has been destroyed this pointer must not
    // be followed.
    GameObject* grass = picker->currentBackground();
    picker->DestroyCurrentBackground();
    EnvironmentManager::CurrentEnvironment = GameEnvironment::Lava;
    picker->CreateBackgroundForEnvironment();  // same frame as the destroy
    // Creating right after destroying must give a new object; reusing the old one would leave the
    // picker with a backdrop that is about to vanish.
    ASSERT_NE(picker->currentBackground(), nullptr);
    EXPECT_NE(picker->currentBackground(), grass);
    EXPECT_EQ(picker->currentBackground()->GetComponent<SpriteRenderer>()->sprite(),
              Resources::Load<Sprite>("Sprites/Environments/Lava/Background"));
    picker->DestroyCurrentBackground();  // twice is harmless
    picker->DestroyCurrentBackground();
}

// ---- wrap-around -----------------------------------------------------------------------------

TEST_F(SceneryTest, TileMovesThreeWidthsOnlyWhenMoreThanOneAndAHalfAway) {
    struct Case {
        float scale;
        float offset;      // camera minus tile, in x and in y
        float expectMove;  // in tile widths (of the scaled tile), towards the camera's side
    };
    const Case cases[] = {
        {1.0f, 576.0f, 0.0f},        // exactly 1.5 x 384: stays
        {1.0f, 577.0f, 3.0f},        // slightly more: jumps over
        {1.0f, -576.0f, 0.0f},
        {1.0f, -577.0f, -3.0f},
        {2.0f, 1000.0f, 0.0f},       // scale widens the tile: 1.5 x 768 = 1152
        {2.0f, 1153.0f, 3.0f},
        {0.5f, -289.0f, -3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " offset " << c.offset);
        GameObject* tile = GameObject::Create("Tile");
        tile->transform()->SetLocalScale({c.scale, c.scale, 1});
        // Both axes get the same size and the same offset, so each case checks the horizontal and
        // the vertical rule at once.
        auto* wrap = tile->AddComponent<BRepositionWhenFarFromCam>();
        wrap->CheckWidth = true;
        wrap->WidthToUse = 384;
        wrap->CheckHeight = true;
        wrap->HeightToUse = 384;
        tile->transform()->SetPosition({100, 200, 400});
        MoveCamera({100 + c.offset, 200 + c.offset, -10});
        RunFrames(1);
        // With scale 1 and offset 577 the camera is at x = 677. The step is 3 x 384 = 1152, so the
        // tile goes from 100 to 1252 and ends 575 past the camera, back within the limit of 576.
        // With scale 0.5 the limit is 288, so an offset of -289 moves the tile by -576.
        const float step = c.expectMove * 384.0f * c.scale;
        EXPECT_FLOAT_EQ(tile->transform()->position().x, 100 + step);
        EXPECT_FLOAT_EQ(tile->transform()->position().y, 200 + step);
        EXPECT_FLOAT_EQ(tile->transform()->position().z, 400);
        wrap->CheckWidth = false;  // an unchecked axis never moves
        // The camera keeps the tile's own y, so the height check, still on, has no reason to move
        // it, while x is thousands of units off.
        MoveCamera({10000, tile->transform()->position().y, -10});
        const float x = tile->transform()->position().x;
        RunFrames(1);
        EXPECT_FLOAT_EQ(tile->transform()->position().x, x);
        // Removed at once, so that the next case runs with its own tile alone.
        DestroyImmediate(tile);
    }
}

// Checks the starting layout first, then the cover on every frame of a long climb, and last the
// spacing of the tiles where they ended up.
TEST_F(SceneryTest, ScaffoldingTilerLaysNineTilesAndKeepsTheViewCoveredAroundAClimbingCamera) {
    const GameObject* tile = Resources::LoadPrefab(BScaffoldingTiler::TemplatePath(GameEnvironment::Grass));
    ASSERT_NE(tile, nullptr);
    const Vector3 s = tile->transform()->localScale();
    // The tile size is worked out from the prefab's own scale, so the expected positions follow if
    // that scale is changed.
    const float w = 384 * s.x, h = 683 * s.y;
    GameObject* layer = GameObject::Create("Layer");
    layer->AddComponent<BScaffoldingTiler>();
    RunFrames(1);
    Transform* grid = layer->transform();
    ASSERT_EQ(grid->childCount(), 9);
    const float xs[3] = {w, 0, -w}, ys[3] = {h, 0, -h};
    // The column is i % 3 and runs from +w to -w, the row is i / 3 and runs downwards. Tile 5, for
    // example, has column 2 and row 1, so it belongs at (-w, 0).
    for (int i = 0; i < 9; ++i) {
        const Vector3 p = grid->GetChild(i)->localPosition();
        EXPECT_EQ(p, (Vector3{xs[i % 3], ys[i / 3], 400})) << "tile " << i << ": row by row from the top";
        EXPECT_NE(grid->GetChild(i)->gameObject()->GetComponent<BRepositionWhenFarFromCam>(), nullptr);
    }
    // The camera climbs 20 screens and drifts sideways; the tiles follow a row or column at a time
    // and the 1152 x 2048 view never shows past the lattice's edge.
    int uncovered = 0;
    // 400 steps of 100 up and 3 sideways take the camera to (1200, 40000). Running a frame after
    // every step gives the tiles a chance to wrap before the cover is measured.
    for (int step = 1; step <= 400; ++step) {
        MoveCamera({step * 3.0f, step * 100.0f, -10});
        RunFrames(1);
        const Vector3 c = camera->transform()->position();
        // Only the outer edges of the nine tiles are measured here, as centre plus or minus half a
        // tile. A hole inside the grid would not show, which is why the spacing is checked after
        // the climb.
        float lowX = 1e9f, highX = -1e9f, lowY = 1e9f, highY = -1e9f;
        for (int i = 0; i < 9; ++i) {
            const Vector3 p = grid->GetChild(i)->position();
            lowX = std::min(lowX, p.x - w / 2), highX = std::max(highX, p.x + w / 2);
            lowY = std::min(lowY, p.y - h / 2), highY = std::max(highY, p.y + h / 2);
        }
        // 576 and 1024 are half the width and half the height of the view. Bad frames are counted
        // instead of asserted, so a failure gives one total and not a message per frame.
        if (lowX > c.x - 576 || highX < c.x + 576 || lowY > c.y - 1024 || highY < c.y + 1024) ++uncovered;
    }
    EXPECT_EQ(uncovered, 0) << "frames with an edge of the view past the scaffolding";
    const Vector3 c = camera->transform()->position();
    std::vector<float> rows, cols;
    for (int i = 0; i < 9; ++i) {
        const Vector3 p = grid->GetChild(i)->position();
        // The wrap rule seen from the result: no tile may rest more than one and a half sizes from
        // the camera. The small margin allows for float rounding.
        EXPECT_LE(std::abs(c.x - p.x), 1.5f * w + 1e-3f);
        EXPECT_LE(std::abs(c.y - p.y), 1.5f * h + 1e-3f);
        rows.push_back(p.y);
        cols.push_back(p.x);
    }
    // Each row's y occurs three times and so does each column's x. Once sorted, entries 0 to 2 are
    // the lowest row, 3 to 5 the middle one and 6 to 8 the top one, so [3] - [0] and [6] - [3] are
    // the two row gaps.
    std::sort(rows.begin(), rows.end());
    std::sort(cols.begin(), cols.end());
    // Still a gapless 3 x 3 grid: three distinct rows a tile height apart, columns a width apart.
    EXPECT_NEAR(rows[3] - rows[0], h, 0.05f);
    EXPECT_NEAR(rows[6] - rows[3], h, 0.05f);
    EXPECT_NEAR(cols[3] - cols[0], w, 0.05f);
    EXPECT_NEAR(cols[6] - cols[3], w, 0.05f);
}

// The layers are made with the scene, before the first world's environment is drawn, and live on
// through portals and secret rooms: each backdrop shown re-dresses them, tile by tile in place.
TEST_F(SceneryTest, ScaffoldingAndMotesAreThoseOfTheEnvironmentWhoseBackdropIsShown) {
    auto* picker = SceneryTemplates::AttachToCamera(*camera);
    GameObject* root = SceneryTemplates::CreateLayers();
    RunFrames(1);  // dressed for Grass, the environment before any draw
    Transform* scaffolding = root->transform()->Find("ScaffoldingLayer");
    Transform* motes = root->transform()->Find("AmbientParticlesLayer");
    ASSERT_TRUE(scaffolding && motes);
    // Children that are switched off but still attached to the layer are left out, so they do not
    // upset the count of nine.
    auto activeChildren = [](Transform* layer) {
        std::vector<Transform*> out;
        for (Transform* t : layer->children())
            if (t->gameObject()->activeSelf()) out.push_back(t);
        return out;
    };
    // Secret comes in the middle on purpose of the check: Ice after it shows that the motes return
    // once a backdrop without them has been left.
    for (GameEnvironment env : {GameEnvironment::Space, GameEnvironment::Secret, GameEnvironment::Ice, GameEnvironment::Lava}) {
        SCOPED_TRACE(GameEnvironmentName(env));
        // The long move lets tiles wrap away from their first places. A re-dress that laid the
        // grid out afresh would then show up as changed positions.
        MoveCamera(camera->transform()->position() + Vector3{40, 3000, 0});
        RunFrames(2);
        std::vector<Vector3> places;
        // Recorded in child order and compared by index further down, so a tile must keep its
        // place among the children as well as its position. The camera stays still in between,
        // which leaves the re-dress as the only cause of a change.
        for (Transform* t : activeChildren(scaffolding)) places.push_back(t->localPosition());
        picker->DestroyCurrentBackground();
        EnvironmentManager::CurrentEnvironment = env;
        picker->CreateBackgroundForEnvironment();
        RunFrames(1);

        const std::vector<Transform*> tiles = activeChildren(scaffolding);
        ASSERT_EQ(tiles.size(), 9u);
        const auto lattice = Resources::Load<Sprite>("Sprites/Environments/" + std::string(GameEnvironmentName(env)) + "/Scaffolding");
        ASSERT_NE(lattice, nullptr);
        for (size_t i = 0; i < tiles.size(); ++i) {
            EXPECT_EQ(tiles[i]->gameObject()->GetComponent<SpriteRenderer>()->sprite(), lattice) << "tile " << i;
            EXPECT_EQ(tiles[i]->localPosition(), places[i]) << "tile " << i << " kept its place";
        }
        const std::vector<Transform*> shown = activeChildren(motes);
        if (env == GameEnvironment::Secret) {
            EXPECT_TRUE(shown.empty()) << "the rooms have no motes";
            continue;
        }
        ASSERT_EQ(shown.size(), 9u);
        const auto mote = Resources::Load<Sprite>("Sprites/Effects/Environments/" + std::string(GameEnvironmentName(env)) + "/AmbientParticles");
        for (Transform* t : shown) EXPECT_EQ(t->gameObject()->GetComponent<ParticleSystem>()->sprite, mote);
    }
}

TEST_F(SceneryTest, ParticlesTilerMakesNineTilesOrOneCopyOfTheEnvironmentsParticles) {
    EnvironmentManager::CurrentEnvironment = GameEnvironment::Ice;
    for (bool tile : {true, false}) {
        SCOPED_TRACE(tile);
        GameObject* layer = GameObject::Create("Layer");
        // Off the origin, so that local and world positions differ: the nine tiles are checked
        // relative to the layer, the single copy by its place in the world.
        layer->transform()->SetPosition({50, 70, 0});
        // Inactive until Tile is set, so the component first runs with the chosen mode and not
        // with its default.
        layer->SetActive(false);
        layer->AddComponent<BParticlesTiler>()->Tile = tile;
        layer->SetActive(true);
        RunFrames(1);
        ASSERT_EQ(layer->transform()->childCount(), tile ? 9 : 1);
        Transform* first = layer->transform()->GetChild(0);
        auto* ps = first->gameObject()->GetComponent<ParticleSystem>();
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->sprite, nullptr);
        EXPECT_EQ(ps->sprite, Resources::Load<Sprite>("Sprites/Effects/Environments/Ice/AmbientParticles"));
        if (tile) {
            // The first and last children stand at opposite corners, upper right and lower left,
            // the same order as the scaffolding grid.
            EXPECT_EQ(first->localPosition(), (Vector3{2000, 4000, 400}));
            EXPECT_EQ(layer->transform()->GetChild(8)->localPosition(), (Vector3{-2000, -4000, 400}));
        } else {
            EXPECT_EQ(first->position(), (Vector3{50, 70, 0}));
        }
        DestroyImmediate(layer);
    }
}

// ---- parallax --------------------------------------------------------------------------------

TEST_F(SceneryTest, ParallaxOffsetsTheLayerByTheCameraTravelTimesItsScalars) {
    struct Case {
        bool horizontal, vertical;
        Vector3 expected;  // local position after the camera moved by (100, 400)
    };
    // The layer moves against the camera by travel times scalar. From (10, 20), a travel of (100,
    // 400) gives x = 10 - 50 = -40 and y = 20 - 100 = -80; an axis whose flag is off keeps its
    // value.
    const Case cases[] = {
        {true, false, {10 - 0.5f * 100, 20, 5}},
        {false, true, {10, 20 + 0.25f * -400, 5}},
        {true, true, {10 - 0.5f * 100, 20 - 0.25f * 400, 5}},
    };
    for (const Case& c : cases) {
        MoveCamera({0, 1000, -10});
        GameObject* layer = GameObject::Create("Layer");
        layer->transform()->SetLocalPosition({10, 20, 5});
        layer->SetActive(false);
        auto* parallax = layer->AddComponent<BParallaxWithCamMovement>();
        parallax->HasHorizontalParallax = c.horizontal;
        parallax->HasVerticalParallax = c.vertical;
        parallax->XDeltaScalar = 0.5f;
        parallax->YDeltaScalar = 0.25f;
        layer->SetActive(true);
        RunFrames(1);
        // The camera already stands at y = 1000 when the layer wakes. That starting place must not
        // count as travel, so a frame without movement leaves the layer where it was.
        EXPECT_EQ(layer->transform()->localPosition(), (Vector3{10, 20, 5}));
        MoveCamera({100, 1400, -10});
        RunFrames(1);
        EXPECT_EQ(layer->transform()->localPosition(), c.expected);
        DestroyImmediate(layer);
    }
}

TEST_F(SceneryTest, AnchoredParallaxLayerStartsAtItsAnchorThenOnlyDrifts) {
    MoveCamera({0, 3000, -10});
    GameObject* layer = GameObject::Create("Layer");
    layer->SetActive(false);
    auto* anchor = layer->AddComponent<BCameraAnchor>();
    anchor->viewportPoint = {0.5f, 1.0f};  // top edge of the view
    anchor->offset = {0, -100, 600};
    auto* parallax = layer->AddComponent<BParallaxWithCamMovement>();
    parallax->cameraAnchor = anchor;
    parallax->HasVerticalParallax = true;
    parallax->YDeltaScalar = -1.0f;  // rides with the camera
    parallax->XDeltaScalar = 0.0f;
    layer->SetActive(true);
    // Checked before any frame has run, so activation alone must place the layer. The view's top
    // edge is 3000 + 1024 = 4024, less 100 gives 3924, and z is -10 + 600 = 590.
    EXPECT_EQ(layer->transform()->position(), (Vector3{0, 3000 + 1024 - 100, 590}));
    EXPECT_FALSE(anchor->enabled()) << "the anchor is switched off after placing the layer once";
    RunFrames(1);
    MoveCamera({400, 3500, -10});
    RunFrames(1);
    // A scalar of -1 turns the shift round, so the climb of 500 is added in full: 3924 becomes
    // 4424. The 400 sideways are multiplied by 0, and x stays put.
    EXPECT_EQ(layer->transform()->position(), (Vector3{0, 3000 + 1024 - 100 + 500, 590}));

    // The fix-up only anchors; the anchor (enabled) then follows the camera.
    GameObject* backdrop = GameObject::Create("Backdrop");
    // This anchor is given no camera, viewport point or offset. The fix-up has to supply the
    // camera, and the default settings put the backdrop exactly on the camera's position, z
    // included.
    auto* own = backdrop->AddComponent<BCameraAnchor>();
    backdrop->AddComponent<BackgroundFixup>();
    RunFrames(1);
    EXPECT_EQ(own->anchoredCamera(), camera);
    MoveCamera({-50, 100, -10});
    RunFrames(1);
    EXPECT_EQ(backdrop->transform()->position(), (Vector3{-50, 100, -10}));
}

// ---- lights ----------------------------------------------------------------------------------

class LightsTest : public SceneryTest {
protected:
    // The root stays inactive until the list is full, so the blinker wakes with all its lights and
    // settings in place. The same lights are appended to out in the same order, so position i in a
    // pattern is light i. They are not children of the root and outlive it.
    BLightsBlinker* MakeBlinker(int lights, bool prizeMachine, bool persist, std::vector<GameObject*>& out) {
        GameObject* root = GameObject::Create("Lights");
        root->SetActive(false);
        auto* blinker = root->AddComponent<BLightsBlinker>();
        blinker->PrizeMachine = prizeMachine;
        blinker->PersistOnDisable = persist;
        for (int i = 0; i < lights; ++i) {
            // Lights live outside the blinker's object so deactivating it leaves them visible.
            GameObject* light = GameObject::Create("Light" + std::to_string(i));
            out.push_back(light);
            blinker->LightsToBlink.push_back(light);
        }
        root->SetActive(true);
        return blinker;
    }
    // One character per light in list order, 1 for on and 0 for off, read from the light's own
    // flag.
    static std::string Pattern(const std::vector<GameObject*>& lights) {
        std::string s;
        for (GameObject* l : lights) s += l->activeSelf() ? '1' : '0';
        return s;
    }
};

TEST_F(LightsTest, IntervalPatternFlipsEveryHalfSecondOfRealTime) {
    std::vector<GameObject*> lights;
    MakeBlinker(3, false, false, lights);
    // An uneven start tells flipping apart from setting all lights alike: 101 has to become 010,
    // each light turned over by itself.
    lights[1]->SetActive(false);
    Time::SetTimeScale(0.0f);  // paused menus keep blinking
    // The checks fall at about 0.45, 0.55 and 1.05 seconds, just before the first flip, just after
    // it and just after the second.
    RunSeconds(0.45f);
    EXPECT_EQ(Pattern(lights), "101");
    RunSeconds(0.1f);
    EXPECT_EQ(Pattern(lights), "010");
    RunSeconds(0.5f);
    EXPECT_EQ(Pattern(lights), "101");
}

TEST_F(LightsTest, ChaserShowsOnePairLitAndMovesEveryQuarterSecond) {
    std::vector<GameObject*> lights;
    // Six lights make three pairs, so 011010 reads 01 10 10 with the first pair active. It is
    // checked before any time passes, which means activation itself must set the pattern.
    auto* blinker = MakeBlinker(6, true, false, lights);
    // Pairs (off-look, on-look): the active pair shows "01", the others "10".
    EXPECT_EQ(Pattern(lights), "011010");
    // Each wait ends slightly past a quarter-second mark: at 0.26 the pairs read 10 01 10, at 0.51
    // they read 10 10 01, and at 0.76 the first pair is active again.
    RunSeconds(0.26f);
    EXPECT_EQ(Pattern(lights), "100110");
    EXPECT_EQ(blinker->activePair(), 1u);
    RunSeconds(0.25f);
    EXPECT_EQ(Pattern(lights), "101001");
    RunSeconds(0.25f);
    EXPECT_EQ(Pattern(lights), "011010") << "wraps to the first pair";
}

TEST_F(LightsTest, OnlyPersistentLightsKeepBlinkingWhileTheirObjectIsInactive) {
    for (bool persist : {false, true}) {
        SCOPED_TRACE(persist);
        std::vector<GameObject*> lights;
        auto* blinker = MakeBlinker(2, false, persist, lights);
        RunFrames(2);  // the persistent pattern starts one frame after activation
        blinker->gameObject()->SetActive(false);
        // Taken after the deactivation, so any later difference comes from blinking that went on
        // without an active object.
        const std::string before = Pattern(lights);
        // Long enough for one flip but too short for two, since a second flip would bring the
        // first pattern back and hide that the lights had blinked.
        RunSeconds(0.55f);
        if (persist) EXPECT_NE(Pattern(lights), before);
        else EXPECT_EQ(Pattern(lights), before);
        // Destroying the blinker stops even the persistent pattern.
        DestroyImmediate(blinker->gameObject());
        // Read again after the destroy, because the persistent lights have changed since the
        // earlier snapshot.
        const std::string atDestroy = Pattern(lights);
        RunSeconds(1.1f);
        EXPECT_EQ(Pattern(lights), atDestroy);
        // Destroying the blinker leaves the lights behind, so each pass clears its own.
        for (GameObject* l : lights) DestroyImmediate(l);
    }
}

// ---- mesh merge and the colour button ----------------------------------------------------------

TEST_F(SceneryTest, TempCombineMergesItsChildrenAndHidesThem) {
    GameObject* root = GameObject::Create("Decor");
    root->SetActive(false);
    for (int i = 0; i < 3; ++i) {
        // The pieces are attached while the root is inactive, so all three are there when the
        // merge component first wakes.
        GameObject* piece = GameObject::Create("Piece", root->transform());
        piece->transform()->SetLocalPosition({i * 100.0f, 0, 0});
        piece->AddComponent<SpriteRenderer>(Resources::Load<Sprite>("Sprites/Environments/Grass/Scaffolding"));
    }
    root->AddComponent<BTempCombine>();
    root->SetActive(true);
    RunFrames(1);
    auto* mesh = root->GetComponent<MergedMesh>();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->pieceCount(), 3);
    // The root has to stay active because it carries the merged mesh; only the separate pieces are
    // hidden, or they would be drawn as well as the mesh.
    EXPECT_TRUE(root->activeSelf());
    for (Transform* child : root->transform()->children()) EXPECT_FALSE(child->gameObject()->activeSelf());
}

TEST_F(SceneryTest, RandomizeColourGivesTheMainCameraAnOpaqueRandomColour) {
    GameObject* button = GameObject::Create("Button");
    auto* randomizer = button->AddComponent<BRandomizeCameraBackgroundColor>();
    // Seeding twice with the same number replays the sequence. The click must therefore take its
    // values in the order red, green, blue with no other draw before them, or the colours will not
    // match.
    Random::InitState(7);
    const float r = Random::value(), g = Random::value(), b = Random::value();
    Random::InitState(7);
    randomizer->RandomizeColorOnClick();
    EXPECT_EQ(camera->backgroundColor, (Color{r, g, b, 1.0f}));
    randomizer->RandomizeColorOnClick();
    // No new seed here: the second click goes on along the sequence and gets other values, while
    // alpha stays at 1.
    EXPECT_NE(camera->backgroundColor, (Color{r, g, b, 1.0f}));
    EXPECT_EQ(camera->backgroundColor.a, 1.0f);
}

}  // namespace
}  // namespace gf
