// Trail materials: one 48 x 48 sprite per trail, used as the particle of the standing trail and
// of the burst on every move. Each icon is a few bold shapes that survive being drawn at 20 px.
#include <cmath>

#include "Art.h"
#include "ArtKit.h"

namespace gf::bake {

namespace {

constexpr float kPi = 3.14159265f;

// The colours of one icon: a, b and c come from the trail's own section, rim from the shared
// palette.
struct Ink {
    Rgba a, b, c, rim;
};

void Disc(Canvas& k, V2 p, float r, Rgba col, Rgba rim) { k.FillOutlined(Circle(p, r), Solid(col), rim, 2.5f); }
// A translucent white highlight, flattened to 0.55 of its width. Call it after the shape it sits
// on, or that shape paints over it.
void Gloss(Canvas& k, V2 p, float r) { k.Fill(Ellipse(p, r, r * 0.55f), {1, 1, 1, 0.6f}); }

// Maps an icon name to a list of shapes in 48 x 48 canvas coordinates. Each branch paints from
// back to front, so the order of calls decides what stays visible. Where parts should read as one
// body they are merged with Union or SmoothUnion before a single FillOutlined, so that the rim
// follows the common silhouette and does not cross the joins.
Canvas Icon(const std::string& icon, const Ink& in, const Section& s) {
    Canvas k(48, 48);
    Rgba A = in.a, B = in.b, C = in.c, R = in.rim;
    V2 m{24, 24};
    if (icon == "boombox") {
        k.FillOutlined(RoundBox({24, 28}, 20, 12, 4), Solid(A), R, 2.5f);
        k.Fill(Capsule({12, 14}, {36, 14}, 2), R);
        Disc(k, {14, 28}, 6, B, R);
        Disc(k, {34, 28}, 6, B, R);
        k.Fill(RoundBox({24, 22}, 4, 2, 1), C);
    } else if (icon == "bubble") {
        k.Fill(Circle(m, 18), WithAlpha(A, 0.35f));
        k.Fill(Ring(m, 18, 3), A);
        Gloss(k, {17, 16}, 5);
    } else if (icon == "burger") {
        k.FillOutlined(Intersect(Circle({24, 26}, 18), RoundBox({24, 16}, 20, 10, 0)), Solid(A), R, 2.5f);
        k.FillOutlined(RoundBox({24, 28}, 19, 3, 2), Solid(C), R, 2);
        k.FillOutlined(RoundBox({24, 33}, 18, 3.5f, 2), Solid(B), R, 2);
        k.FillOutlined(RoundBox({24, 39}, 18, 3.5f, 3), Solid(A), R, 2.5f);
        for (int i = 0; i < 3; ++i) k.Fill(Ellipse({16 + i * 8.f, 14}, 1.5f, 1), {1, 0.95f, 0.8f, 1});
    } else if (icon == "cassette") {
        k.FillOutlined(RoundBox(m, 20, 14, 3), Solid(A), R, 2.5f);
        k.Fill(RoundBox({24, 22}, 13, 6, 2), B);
        Disc(k, {17, 22}, 3.5f, C, R);
        Disc(k, {31, 22}, 3.5f, C, R);
    } else if (icon == "cupcake") {
        k.FillOutlined(Polygon({{10, 26}, {38, 26}, {33, 42}, {15, 42}}), Solid(A), R, 2.5f);
        k.FillOutlined(SmoothUnion(Ellipse({24, 24}, 16, 8), Circle({24, 14}, 8), 4), Solid(B), R, 2.5f);
        Disc(k, {24, 7}, 3.5f, C, R);
    } else if (icon == "donut" || icon == "pretzel") {
        if (icon == "donut") {
            k.FillOutlined(Ring(m, 12, 12), Solid(A), R, 2.5f);
            // The icing is narrower than the dough (8 against 12) and one pixel off centre, so
            // dough shows around it.
            k.Fill(Ring({24, 23}, 12, 8), B);
            for (int i = 0; i < 6; ++i) {
                float a = i * kPi / 3;
                // Sprinkles sit on the icing's radius of 12 at steps of 60 degrees: i = 0 gives
                // (36, 23).
                V2 p{24 + std::cos(a) * 12, 23 + std::sin(a) * 12};
                k.Fill(Capsule(p, {p.x + 2, p.y + 1}, 1.1f), C);
            }
        } else {
            Shape p = Union(Union(Ring({17, 26}, 9, 6), Ring({31, 26}, 9, 6)), Capsule({16, 14}, {32, 38}, 3));
            k.FillOutlined(p, Solid(A), R, 2);
            for (int i = 0; i < 4; ++i) k.Fill(Circle({14 + i * 7.f, 22 + (i % 2) * 6.f}, 1.2f), {1, 1, 1, 0.9f});
        }
    } else if (icon == "duck" || icon == "babyducks") {
        int n = icon == "duck" ? 1 : 3;
        for (int i = 0; i < n; ++i) {
            float sc = n == 1 ? 1.f : 0.55f;
            // One full-size duck, or three at 0.55 scale centred on (10, 30), (24, 24) and (38,
            // 30). Offsets from o are multiplied by sc, so the parts stay together at both sizes.
            V2 o{n == 1 ? 24.f : 10 + i * 14.f, n == 1 ? 28.f : 30.f - (i % 2) * 6};
            k.FillOutlined(SmoothUnion(Ellipse(o, 14 * sc, 9 * sc), Circle({o.x + 6 * sc, o.y - 11 * sc}, 7 * sc), 3), Solid(A), R, 2);
            k.FillOutlined(Ellipse({o.x + 14 * sc, o.y - 10 * sc}, 4 * sc, 2.5f * sc), Solid(B), R, 1.5f);
            // The fixed 0.4 keeps the eye visible on small ducks: the radius is 2 at full size and
            // 1.28 at 0.55.
            k.Fill(Circle({o.x + 8 * sc, o.y - 13 * sc}, 1.6f * sc + 0.4f), R);
        }
    } else if (icon == "flower" || icon == "daisy") {
        // Eight petals of radius 5 or five of 8, evenly spaced on a circle of 12. The centre disc
        // is drawn last to cover their inner ends.
        int petals = icon == "daisy" ? 8 : 5;
        for (int i = 0; i < petals; ++i) {
            float a = i * 2 * kPi / petals;
            V2 p{24 + std::cos(a) * 12, 24 + std::sin(a) * 12};
            k.FillOutlined(icon == "daisy" ? Ellipse(p, 5, 5) : Circle(p, 8), Solid(A), R, 2);
        }
        Disc(k, m, 7, B, R);
    } else if (icon == "football" || icon == "volleyball") {
        if (icon == "football") {
            k.FillOutlined(RoundBox(m, 20, 12, 12, -0.6f), Solid(A), R, 2.5f);
            k.Fill(Capsule({17, 31}, {31, 17}, 1.4f), B);
            // Each stitch crosses the lace at a right angle, centred on it: i = -1 runs from (17,
            // 25) to (23, 31) through (20, 28).
            for (int i = -1; i <= 1; ++i) k.Fill(Capsule({24 + i * 4.f - 3, 24 - i * 4.f - 3}, {24 + i * 4.f + 3, 24 - i * 4.f + 3}, 1.2f), B);
        } else {
            Disc(k, m, 19, A, R);
            k.Fill(Arc({10, 12}, 20, 3, 0.2f, 1.6f), B);
            k.Fill(Arc({38, 12}, 20, 3, 1.6f, 2.9f), C);
            k.Fill(Arc({24, 50}, 20, 3, 3.8f, 5.6f), B);
        }
    } else if (icon == "gamepad") {
        k.FillOutlined(SmoothUnion(RoundBox({24, 24}, 17, 9, 8), Union(Circle({12, 30}, 8), Circle({36, 30}, 8)), 4), Solid(A), R, 2.5f);
        k.Fill(RoundBox({14, 25}, 5, 1.6f, 0.5f), B);
        k.Fill(RoundBox({14, 25}, 1.6f, 5, 0.5f), B);
        k.Fill(Circle({32, 23}, 2.4f), C);
        k.Fill(Circle({37, 27}, 2.4f), B);
    } else if (icon == "glasses" || icon == "glassesyellow") {
        // s is -1 and then 1, giving lenses at x = 13 and 35; inside this loop it hides the
        // Section parameter. Both icon names draw the same shapes and differ only by their inks.
        for (int s = -1; s <= 1; s += 2) k.FillOutlined(RoundBox({24 + s * 11.f, 25}, 9, 7, 3), Solid(A), R, 2.5f);
        k.Fill(Capsule({20, 22}, {28, 22}, 1.8f), R);
        k.Fill(Capsule({10, 20}, {16, 22}, 1.2f), {1, 1, 1, 0.8f});
    } else if (icon == "hotdog") {
        k.FillOutlined(Capsule({8, 28}, {40, 28}, 9), Solid(A), R, 2.5f);
        k.FillOutlined(Capsule({6, 23}, {42, 23}, 5.5f), Solid(B), R, 2);
        for (int i = 0; i < 4; ++i) k.Fill(Arc({12 + i * 8.f, 24}, 3, 1.8f, 3.3f, 6.1f), C);
    } else if (icon == "icecream") {
        k.FillOutlined(Polygon({{14, 24}, {34, 24}, {24, 45}}), Solid(A), R, 2.5f);
        k.FillOutlined(Circle({24, 18}, 11), Solid(B), R, 2.5f);
        Disc(k, {24, 6}, 3.5f, C, R);
    } else if (icon == "ladybug") {
        k.FillOutlined(Circle({24, 27}, 16), Solid(A), R, 2.5f);
        k.FillOutlined(Intersect(Circle({24, 12}, 9), RoundBox({24, 8}, 12, 8, 0)), Solid(R), R, 1);
        k.Fill(Capsule({24, 12}, {24, 42}, 1.3f), R);
        for (V2 p : {V2{17, 22}, V2{31, 22}, V2{16, 33}, V2{32, 33}}) k.Fill(Circle(p, 3.2f), R);
    } else if (icon == "lightning") {
        k.FillOutlined(Polygon({{28, 2}, {12, 26}, {22, 26}, {18, 46}, {36, 20}, {26, 20}}), Solid(A), R, 2.5f);
    } else if (icon == "peace") {
        // Only the ring is outlined. The bars are filled afterwards in the same colour, which
        // covers the rim where they meet the ring; the slanted ones end about 14.9 from the
        // centre, close to its radius of 15.
        k.FillOutlined(Ring(m, 15, 5), Solid(A), R, 2);
        k.Fill(Capsule({24, 10}, {24, 38}, 2.5f), A);
        k.Fill(Capsule({24, 26}, {14, 35}, 2.5f), A);
        k.Fill(Capsule({24, 26}, {34, 35}, 2.5f), A);
    } else if (icon == "pizza") {
        k.FillOutlined(Polygon({{8, 10}, {40, 10}, {24, 44}}), Solid(A), R, 2.5f);
        k.Fill(RoundBox({24, 11}, 16, 3.5f, 2), B);
        for (V2 p : {V2{20, 19}, V2{29, 22}, V2{24, 31}}) k.Fill(Circle(p, 3.2f), C);
    } else if (icon == "pointer") {
        k.FillOutlined(Polygon({{14, 6}, {36, 28}, {26, 28}, {32, 40}, {27, 42}, {21, 30}, {14, 36}}), Solid(A), R, 2.5f);
    } else if (icon == "pop") {
        k.FillOutlined(Star(m, 20, 11, 8, 0.2f), Solid(A), R, 2.5f);
        k.Fill(Star(m, 11, 6, 8, 0.2f), B);
    } else if (icon == "popcorn") {
        k.FillOutlined(Polygon({{12, 22}, {36, 22}, {32, 44}, {16, 44}}), Solid(A), R, 2.5f);
        k.Fill(RoundBox({20, 33}, 2, 10, 1), B);
        k.Fill(RoundBox({28, 33}, 2, 10, 1), B);
        for (V2 p : {V2{15, 18}, V2{24, 14}, V2{33, 18}, V2{20, 10}, V2{29, 9}}) Disc(k, p, 5, C, R);
    } else if (icon == "rainbow") {
        // An ink has three colours, so the fourth band uses a fixed one.
        Rgba cols[4] = {A, B, C, {0.4f, 0.7f, 1, 1}};
        // Radii shrink by 4.5, the width of a band, so the bands at 18, 13.5, 9 and 4.5 touch
        // without gaps.
        for (int i = 0; i < 4; ++i) k.Fill(Arc({24, 36}, 18 - i * 4.5f, 4.5f, kPi, 2 * kPi), cols[i]);
        // The white circles come last to cover the ends of the outer bands.
        k.Fill(Circle({10, 37}, 5), {1, 1, 1, 1});
        k.Fill(Circle({38, 37}, 5), {1, 1, 1, 1});
    } else if (icon == "rainbowpixels") {
        Rgba cols[5] = {A, B, C, {0.4f, 0.7f, 1, 1}, {0.7f, 0.45f, 1, 1}};
        // Cells fill where i + j is even, a checkerboard, plus the whole middle row i = 2: 15 of
        // 25. The colour index (i + j) % 5 is constant along a diagonal.
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j)
                if ((i + j) % 2 == 0 || i == 2) k.Fill(RoundBox({8 + j * 8.f, 8 + i * 8.f}, 3.6f, 3.6f, 1), cols[(i + j) % 5]);
    } else if (icon == "rockon") {
        Shape hand = SmoothUnion(RoundBox({24, 30}, 11, 10, 5), Union(Capsule({16, 28}, {14, 8}, 3.5f), Capsule({31, 28}, {33, 8}, 3.5f)), 2);
        hand = Union(hand, Capsule({14, 34}, {8, 26}, 3.5f));
        k.FillOutlined(hand, Solid(A), R, 2.5f);
    } else if (icon == "star") {
        k.FillOutlined(Star(m, 21, 9, 5), Solid(A), R, 2.5f);
        Gloss(k, {19, 18}, 4);
    } else if (icon == "strawberry") {
        k.FillOutlined(SmoothUnion(Circle({24, 24}, 15), Polygon({{12, 28}, {36, 28}, {24, 44}}), 4), Solid(A), R, 2.5f);
        k.FillOutlined(Star({24, 11}, 9, 4, 5), Solid(B), R, 1.5f);
        for (V2 p : {V2{18, 22}, V2{28, 22}, V2{23, 30}, V2{30, 31}, V2{16, 30}}) k.Fill(Ellipse(p, 1.3f, 2), {1, 0.95f, 0.6f, 1});
    } else if (icon == "sun") {
        for (int i = 0; i < 8; ++i) {
            float a = i * kPi / 4;
            // Each ray reaches from 14 to 21 out from the centre; the disc comes after them and
            // lies on top.
            k.FillOutlined(Capsule({24 + std::cos(a) * 14, 24 + std::sin(a) * 14}, {24 + std::cos(a) * 21, 24 + std::sin(a) * 21}, 2.5f), Solid(B), R, 1.5f);
        }
        Disc(k, m, 11, A, R);
    } else if (icon == "comet") {
        // The tail fades to the same colour at zero alpha, so only opacity changes along it. It
        // has no outline, which would stay visible where the fill has faded.
        k.Fill(Polygon({{30, 14}, {38, 24}, {4, 44}}), Linear({34, 18}, A, {6, 42}, WithAlpha(A, 0)));
        Disc(k, {32, 18}, 9, B, R);
        Gloss(k, {29, 15}, 3);
    } else if (icon == "heart") {
        Shape h = SmoothUnion(SmoothUnion(Circle({17, 19}, 10), Circle({31, 19}, 10), 2), Polygon({{8, 23}, {40, 23}, {24, 42}}), 3);
        k.FillOutlined(h, Solid(A), R, 2.5f);
        Gloss(k, {15, 16}, 4);
    } else if (icon == "snail") {
        k.FillOutlined(Capsule({6, 38}, {40, 38}, 5), Solid(B), R, 2);
        k.FillOutlined(Circle({22, 25}, 13), Solid(A), R, 2.5f);
        // Darkened from the shell's own ink, so it follows the trail's colour. 5.2 radians is less
        // than a full turn, so the curl stays open.
        k.Fill(Arc({22, 25}, 7, 3, 0, 5.2f), Darken(A, 0.3f));
        k.Fill(Capsule({38, 34}, {42, 24}, 1.4f), R);
        k.Fill(Circle({42, 23}, 2.2f), R);
    } else {
        // The caller read the icon name from this same key, so Find cannot return null.
        s.FailAt(*s.Find("icon"), "unknown icon '" + icon + "'");
    }
    return k;
}

}  // namespace

Atlas BuildTrailAtlas(const SourceFile& f) {
    Palette pal(f.Get("palette"));
    Atlas a;
    a.name = "Trails";
    a.unitsPerPixel = 2;
    // Driven by TrailNames, not by the file: a listed name without a section fails, and a trail
    // section that is not listed is not drawn.
    for (const std::string& name : TrailNames()) {
        const Section& s = f.Get(name);
        auto col = [&](const char* key) {
            const std::string& v = s.Text(key);
            Rgba c;
            if (ParseHexColor(v, c)) return c;
            // Tested before Get so that the error names this trail's line; Palette::Get would
            // report the palette's header line.
            if (!pal.Has(v)) s.FailAt(*s.Find(key), "'" + v + "' is neither a colour nor a palette name");
            return pal.Get(v);
        };
        // All three keys are required even for icons that use only a, such as lightning.
        Ink in{col("a"), col("b"), col("c"), pal.Get("rim")};
        // The icon is chosen separately from the name, so several trails can share one drawing
        // with different inks.
        a.AddSprite("Sprites/Trails/Materials/" + name, "trail material (particle sprite)", Icon(s.Text("icon"), in, s));
    }
    return a;
}

}  // namespace gf::bake
