// The software rasterizer: coverage rules, sampling, blend modes and clipping.

#include "platform/headless/SoftwareRasterizer.h"
#include "platform/Texture.h"

#include <gtest/gtest.h>

namespace gf {
namespace {

// The tests draw small quads into a 32 x 32 surface and read single pixels back, so each rule is
// checked by exact counts or colours. Quad fills four corners, and these indices split them into
// two triangles that share the diagonal from corner 0 to corner 2. That shared edge is where a
// coverage mistake would leave a gap or blend twice. A frame must be begun before drawing, and
// beginning another clears the surface to the given colour.
constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};

// Corners run from (x0, y1) around to (x0, y0). v is 0 at y0 and 1 at y1, so the texture's first
// row lands on the smaller y. The colour is 0xRRGGBBAA, and each cast keeps the low byte of the
// shifted value.
void Quad(Vertex (&q)[4], float x0, float y0, float x1, float y1, uint32_t rgba = 0xFFFFFFFF) {
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y1, y1, y0, y0}, us[4] = {0, 1, 1, 0}, vs[4] = {1, 1, 0, 0};
    for (int i = 0; i < 4; ++i) {
        q[i].x = xs[i], q[i].y = ys[i], q[i].u = us[i], q[i].v = vs[i];
        q[i].r = uint8_t(rgba >> 24), q[i].g = uint8_t(rgba >> 16), q[i].b = uint8_t(rgba >> 8), q[i].a = uint8_t(rgba);
    }
}

class SoftwareRasterizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without this a frame that nobody captures is skipped, and there would be no pixels to
        // read.
        r.SetDrawEveryFrame(true);
        r.BeginFrame(32, 32, 0x000000FF, false);
    }
    // Counts the pixels that differ from the value; with the background colour that is the number
    // of pixels drawn.
    int CountNot(uint32_t value) const {
        int n = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) n += r.surface().GetPixel(x, y) != value;
        return n;
    }
    SoftwareRasterizer r;
    const PixelRect all{0, 0, 32, 32};
};

TEST_F(SoftwareRasterizerTest, HalfAlphaQuadBlendsEveryPixelExactlyOnce) {
    Vertex q[4];
    // Half alpha makes a second blend visible; an opaque colour would hide it.
    Quad(q, 3.3f, 2.7f, 20.6f, 17.2f, 0xFF000080);
    r.Draw(nullptr, BlendMode::Alpha, all, q, kQuad);
    // No pixel along the shared diagonal is blended twice: only one blended value appears.
    const uint32_t once = r.surface().GetPixel(10, 10);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint32_t p = r.surface().GetPixel(x, y);
            EXPECT_TRUE(p == once || p == 0x000000FFu) << x << "," << y;
        }
    // Pixel centres 3.5 .. 20.5 by 3.5 .. 16.5 are inside: 18 x 14.
    EXPECT_EQ(CountNot(0x000000FF), 18 * 14);
}

TEST_F(SoftwareRasterizerTest, AdjacentQuadsLeaveNoGapAndNoOverlap) {
    Vertex a[4], b[4];
    Quad(a, 0, 0, 10.25f, 32, 0xFF000080);
    // The shared edge at 10.25 lies left of pixel 10's centre at 10.5, so that column belongs to
    // this quad alone. One blended colour everywhere proves there is neither gap nor overlap.
    Quad(b, 10.25f, 0, 32, 32, 0xFF000080);
    r.Draw(nullptr, BlendMode::Alpha, all, a, kQuad);
    r.Draw(nullptr, BlendMode::Alpha, all, b, kQuad);
    const uint32_t once = r.surface().GetPixel(0, 0);
    EXPECT_EQ(CountNot(once), 0);
}

TEST_F(SoftwareRasterizerTest, NearestSamplingMapsTexelsOneToOne) {
    auto tex = Texture::Create(4, 4);
    // Red encodes the column and green the row, so a swapped, flipped or shifted lookup gives a
    // different colour.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) tex->EditPixels().SetPixel(x, y, uint32_t(x * 60) << 24 | uint32_t(y * 60) << 16 | 0xFF);
    tex->SetFilter(TextureFilter::Nearest);
    Vertex q[4];
    Quad(q, 8, 8, 16, 16);  // 2 pixels per texel
    r.Draw(tex.get(), BlendMode::Alpha, all, q, kQuad);
    for (int ty = 0; ty < 4; ++ty)
        for (int tx = 0; tx < 4; ++tx) {
            EXPECT_EQ(r.surface().GetPixel(8 + tx * 2, 8 + ty * 2), tex->image().GetPixel(tx, ty));
            EXPECT_EQ(r.surface().GetPixel(9 + tx * 2, 9 + ty * 2), tex->image().GetPixel(tx, ty));
        }
}

TEST_F(SoftwareRasterizerTest, BlendModesAndVertexTint) {
    // Alpha: 0x80 is just over half, so red becomes 0x80 and blue drops to 0x7F. Additive: the
    // source is scaled by its alpha first, 0x40 + 0x80 / 2 = 0x80. Multiply: 0x80 times full red
    // stays 0x80 and the other channels become 0. Opaque: the source replaces everything, its
    // alpha included.
    struct Case {
        BlendMode mode;
        uint32_t dst, src, expected;
    } cases[] = {
        {BlendMode::Alpha, 0x0000FFFF, 0xFF000080, 0x80007FFF},
        {BlendMode::Additive, 0x404040FF, 0x80808080, 0x808080FF},
        {BlendMode::Multiply, 0x808080FF, 0xFF0000FF, 0x800000FF},
        {BlendMode::Opaque, 0x123456FF, 0xFF000040, 0xFF000040},
    };
    for (const Case& c : cases) {
        r.BeginFrame(32, 32, c.dst, false);
        Vertex q[4];
        Quad(q, 0, 0, 32, 32, c.src);
        r.Draw(nullptr, c.mode, all, q, kQuad);
        const uint32_t got = r.surface().GetPixel(5, 5);
        // Each channel may be off by one, which allows for rounding.
        for (int shift : {24, 16, 8, 0})
            EXPECT_NEAR(int((got >> shift) & 0xFF), int((c.expected >> shift) & 0xFF), 1) << int(c.mode) << " " << std::hex << got;
    }
}

TEST_F(SoftwareRasterizerTest, ClipRectangleAndBadIndicesAreRespected) {
    Vertex q[4];
    Quad(q, 0, 0, 32, 32, 0xFFFFFFFF);
    r.Draw(nullptr, BlendMode::Alpha, {4, 6, 10, 3}, q, kQuad);
    // The clip is 10 wide and 3 high, so 30 pixels. Its right edge is exclusive: it starts at
    // column 4, and column 14 is the first one outside.
    EXPECT_EQ(CountNot(0x000000FF), 30);
    EXPECT_EQ(r.surface().GetPixel(4, 6), 0xFFFFFFFFu);
    EXPECT_EQ(r.surface().GetPixel(14, 6), 0x000000FFu);
    // There are four vertices, so 99 and -1 are both out of range. Each triangle contains one of
    // them, and both must be dropped without drawing.
    const int bad[6] = {0, 1, 99, -1, 2, 3};
    r.BeginFrame(32, 32, 0x000000FF, false);
    r.Draw(nullptr, BlendMode::Alpha, all, q, bad);
    EXPECT_EQ(CountNot(0x000000FF), 0);
}

// A fresh rasterizer draws only when the last argument asks for a capture, and BeginFrame's result
// tells the caller whether the frame is drawn.
TEST_F(SoftwareRasterizerTest, SkipsFramesNobodyCaptures) {
    SoftwareRasterizer lazy;
    EXPECT_FALSE(lazy.BeginFrame(8, 8, 0, false));
    EXPECT_TRUE(lazy.BeginFrame(8, 8, 0, true));
    lazy.EndFrame();
    Image out;
    EXPECT_TRUE(lazy.ReadPixels(out));
    EXPECT_EQ(out.width(), 8);
}

} // namespace
} // namespace gf
