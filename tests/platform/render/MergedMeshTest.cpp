// MergedMesh: a baked group of sprites draws exactly like its unmerged pieces, in fewer batches.

#include "RenderTestUtil.h"
#include "support/EngineTest.h"

#include "platform/MergedMesh.h"

namespace gf {
namespace {

// The fixture builds a group of child sprites under one root and draws it. MergedMesh then bakes
// the children into one mesh on the root, and the tests draw again and compare. A group must be
// merged after its children have their sprites and placement, because Merge takes what is there
// and switches the merged children off. Frame supplies the captured image that the pixel checks
// read.
class MergedMeshTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Frame asks for the picture only after the frame has run, so every frame has to be drawn
        // without a capture request.
        Graphics::SetDrawEveryFrame(true);
        camera = test::MakeCamera();
        // A sheet of two half-transparent tiles, so overlaps show any change of order.
        Image img(64, 32, 0);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) img.SetPixel(x, y, x < 32 ? 0xFF400080u : 0x20C0FFC0u);
        sheet = Texture::FromImage(std::move(img), "Tiles");
        tileA = Sprite::Create(sheet, {0, 0, 32, 32}, 0.5f, 0.5f, 3.0f, "A");
        // The off-centre pivot makes rotation and flipping move this tile differently from tileA,
        // so a pivot mistake in the bake shows up.
        tileB = Sprite::Create(sheet, {32, 0, 32, 32}, 0.3f, 0.6f, 3.0f, "B");
    }
    // Scaffolding: overlapping, rotated, scaled, flipped and tinted pieces in two orders.
    GameObject* BuildGroup() {
        GameObject* root = GameObject::Create("Scaffold");
        root->transform()->SetPosition({-100, 40, 0});
        root->transform()->SetEulerAngles({0, 0, 10});
        for (int i = 0; i < 12; ++i) {
            GameObject* piece = GameObject::Create("Piece" + std::to_string(i), root->transform());
            // Four columns by three rows. Piece 7, for example, lands at (210, 60), turned by 119
            // degrees and 1.1 wide, with tileA, order 1, no flip and green 0.65.
            piece->transform()->SetLocalPosition({float(i % 4) * 70.0f, float(i / 4) * 60.0f, 0});
            piece->transform()->SetLocalEulerAngles({0, 0, float(i * 17)});
            piece->transform()->SetLocalScale({1.0f + 0.1f * float(i % 3), 1.0f, 1.0f});
            auto* r = piece->AddComponent<SpriteRenderer>(i % 3 ? tileA : tileB);
            // Odd pieces draw above even ones, so creation order is not drawing order and the bake
            // has to sort.
            r->SetSortingOrder(i % 2 ? 1 : 0);
            r->flipX = i % 5 == 0;
            r->color = Color(1.0f, 1.0f - 0.05f * float(i), 1.0f, 1.0f);
        }
        return root;
    }
    Image Frame() {
        RunFrames(1);
        Image img;
        EXPECT_TRUE(Graphics::CaptureLastFrame(img));
        return img;
    }
    Camera* camera = nullptr;
    std::shared_ptr<Texture> sheet;
    std::shared_ptr<Sprite> tileA, tileB;
};

TEST_F(MergedMeshTest, MergedPiecesArePixelIdenticalToTheUnmergedOnes) {
    GameObject* root = BuildGroup();
    const Image before = Frame();
    // Read now, because the next frame replaces the statistics.
    const int batchesBefore = Graphics::lastFrameStats().batches;
    auto* mesh = root->AddComponent<MergedMesh>();
    EXPECT_EQ(mesh->Merge(), 12);
    // A merged child must stop drawing itself, or its translucent pixels would be blended twice.
    EXPECT_FALSE(root->transform()->GetChild(0)->gameObject()->activeSelf());
    const Image after = Frame();
    ASSERT_EQ(before.width(), after.width());
    size_t differing = 0;
    for (size_t i = 0; i < before.pixels().size(); ++i) differing += before.pixels()[i] != after.pixels()[i];
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(Graphics::lastFrameStats().items, 1);  // one texture: one submission
    EXPECT_LE(Graphics::lastFrameStats().batches, batchesBefore);
    EXPECT_EQ(mesh->pieceCount(), 12);
}

TEST_F(MergedMeshTest, MergedMeshMovesWithItsObject) {
    GameObject* root = GameObject::Create("Row");
    for (int i = 0; i < 3; ++i) {
        GameObject* p = GameObject::Create("P", root->transform());
        p->transform()->SetLocalPosition({float(i) * 96.0f, 0, 0});
        p->AddComponent<SpriteRenderer>(tileA);
    }
    root->AddComponent<MergedMesh>()->Merge();
    // The move comes after the bake, so the picture is right only if the baked geometry still
    // follows the root's transform.
    root->transform()->SetPosition({0, 300, 0});
    const Image img = Frame();
    EXPECT_NE(test::PixelAtWorld(img, *camera, {96, 300, 0}), 0x000000FFu);
    // The middle piece's old place must be background again, with neither a child nor baked
    // geometry left behind.
    EXPECT_EQ(test::PixelAtWorld(img, *camera, {96, 0, 0}), 0x000000FFu);
}

// The child has no SpriteRenderer, so Merge returns 0 and must not deactivate it.
TEST_F(MergedMeshTest, NothingToMergeLeavesTheChildrenAlone) {
    GameObject* root = GameObject::Create("Empty");
    GameObject* child = GameObject::Create("Child", root->transform());
    EXPECT_EQ(root->AddComponent<MergedMesh>()->Merge(), 0);
    EXPECT_TRUE(child->activeSelf());
}

} // namespace
} // namespace gf
