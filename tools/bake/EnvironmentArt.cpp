// Environment sets. Every environment file gives a palette and a few silhouette choices; the
// drawing below turns them into the pieces of a tower:
//   - walkable tops wear a bright cap with drips: the one thing the eye looks for first;
//   - breakable fill is darker, textured and capless;
//   - crystal overlays are gems in two strong colours, 2 or 3 of them, matching their hit count;
//   - hazards use the set's warning colours with red tips, never the cap colour.
#include <cmath>

#include "Art.h"
#include "ArtKit.h"

namespace gf::bake {

namespace {

constexpr int kBlock = 96;  // pixels per cell (192 world units at 2 units per pixel)
constexpr float kPi = 3.14159265f;

// Everything the drawing functions need from one environment file. shapes points into the
// SourceFile and is not owned, so that file has to outlive the Env; both builders keep it alive by
// holding the Env as a local.
struct Env {
    std::string name;
    Palette pal;
    const Section* shapes = nullptr;
    float radius = 18;
    std::string cap, drip, decor, floating, skyline, particle, crate;

    Rgba C(const std::string& key) const { return pal.Get(key); }
    // Returns the text stored under key if it is in the allowed list, otherwise reports the entry
    // with the choices joined by commas, such as "round, point, flat". Nothing is returned after
    // FailAt, so that call must not come back.
    const std::string& Style(const std::string& key, const std::vector<std::string>& allowed) const {
        const std::string& v = shapes->Text(key);
        for (const std::string& a : allowed)
            if (a == v) return v;
        std::string list;
        for (const std::string& a : allowed) list += (list.empty() ? "" : ", ") + a;
        shapes->FailAt(*shapes->Find(key), "'" + v + "' is not one of " + list);
    }
};

// shapes has to be set before the radius and style lines, because they read through it. In the
// drawing code one choice of decor, floating, skyline and particle has no test of its own and is
// the final else: pebbles, cloud, planets and sparkle. A new word added to those lists without a
// branch would therefore be drawn as that one.
Env LoadEnv(const SourceFile& f, const std::string& name) {
    Env e;
    e.name = name;
    e.pal = Palette(f.Get("palette"));
    e.shapes = &f.Get("shapes");
    e.radius = e.shapes->Number("blockRadius");
    // The cell's body has a half-size of 44.5 px, so a limit of 40 keeps a short straight edge on
    // each side even for the roundest block.
    if (e.radius < 2 || e.radius > 40) e.shapes->FailAt(*e.shapes->Find("blockRadius"), "blockRadius must be 2..40 px");
    e.cap = e.Style("cap", {"grass", "snow", "crust", "plate", "frosting"});
    e.drip = e.Style("drip", {"round", "point", "flat"});
    e.decor = e.Style("decor", {"pebbles", "bubbles", "embers", "rivets", "sprinkles"});
    e.floating = e.Style("floating", {"leafy", "floe", "rock", "hover", "cloud"});
    e.skyline = e.Style("skyline", {"hills", "bergs", "volcano", "planets", "candy"});
    e.particle = e.Style("particle", {"leaf", "flake", "ember", "star", "sparkle"});
    e.crate = e.Style("crate", {"wood", "ice", "metal", "cargo", "gift"});
    // Touch every colour the drawing needs now, so a missing one fails before any drawing.
    for (const char* k : {"fill", "fillDark", "fillLight", "decor", "glow", "cap", "capDark", "capLight", "accent",
                          "crate", "crateDark", "crateLight", "metal", "metalDark", "crystal2", "crystal3", "slime",
                          "slimeDark", "slimeLight", "spike", "spikeTip", "turret", "beam", "beamCore", "ball",
                          "skyTop", "skyBottom", "far", "near", "particle", "outline"})
        e.C(k);
    return e;
}

// Folds the name into a hash one byte at a time and then mixes in the salt. The same name and salt
// give the same seed, so repeated bakes scatter details alike, while renaming an environment moves
// them all. The cast to uint8_t keeps the result the same whether char is signed or not, and the
// unsigned multiplications may wrap.
uint32_t Seed(const Env& e, uint32_t salt) {
    uint32_t h = 2166136261u;
    for (char c : e.name) h = (h ^ uint8_t(c)) * 16777619u;
    return h ^ (salt * 0x9E3779B1u);
}

// The body covers 3.5 to 92.5 px on both axes, which leaves room in the 96 px cell for the 3 px
// outline.
Shape BlockShape(const Env& e) { return RoundBox({48, 48}, 44.5f, 44.5f, e.radius); }

// The breakable fill: body, then the decor of the variant (1..6; 1 is the common plain one).
void DrawFill(Canvas& c, const Env& e, int variant) {
    Shape body = BlockShape(e);
    GlossyBody(c, body, e.C("fill"), e.C("fillLight"), e.C("outline"), 3.f, 0.18f);
    // Each variant gets its own salt: 14 for variant 1, 27 for variant 2, up to 79 for 6. Other
    // pieces that draw variant 1, such as the plain top and the idle elevator, show exactly the
    // dots of the plain fill.
    uint32_t s = Seed(e, uint32_t(variant) * 13 + 1);
    Rgba dec = e.C("decor"), dark = e.C("fillDark"), glow = e.C("glow");
    // Small dots everywhere: texture that says "solid stuff you can dig".
    int dots = 5 + variant % 3;
    // Between 5 and 7 dots, depending on the variant: 6 for variant 1, 7 for 2 and 5 for 3.
    for (int i = 0; i < dots; ++i) {
        // Centres stay within 14..82 across and 16..82 down, clear of the rounded outline. The
        // last argument of Hash01 separates x, y, radius and angle for the same dot.
        V2 p{14 + Hash01(s, uint32_t(i)) * 68, 16 + Hash01(s, uint32_t(i), 1) * 66};
        float r = 3 + Hash01(s, uint32_t(i), 2) * 4;
        if (e.decor == "rivets") {
            c.FillInside(Circle(p, 3.2f), dark);
            c.FillInside(Circle({p.x - 0.8f, p.y - 0.8f}, 1.6f), Lighten(dec, 0.4f));
        } else if (e.decor == "sprinkles") {
            // Half a turn is enough, since a sprinkle looks the same from either end.
            float a = Hash01(s, uint32_t(i), 3) * kPi;
            V2 d{std::cos(a) * 4, std::sin(a) * 4};
            // The colour follows the index rather than the hash, so even the smallest set of 5
            // sprinkles shows all three colours.
            Rgba col = i % 3 == 0 ? e.C("accent") : (i % 3 == 1 ? e.C("capLight") : dec);
            c.FillInside(Capsule(p - d, p + d, 1.8f), col);
        } else if (e.decor == "bubbles") {
            c.FillInside(Ring(p, r * 0.8f, 1.6f), Lighten(dec, 0.3f), 0.8f);
        } else if (e.decor == "embers") {
            c.FillInside(Circle(p, r * 0.55f), glow, 0.85f);
            c.FillInside(Circle(p, r * 0.25f), Lighten(glow, 0.6f));
        } else {
            c.FillInside(Ellipse(p, r, r * 0.75f), dark, 0.9f);
            c.FillInside(Ellipse({p.x - r * 0.25f, p.y - r * 0.25f}, r * 0.45f, r * 0.3f), dec, 0.9f);
        }
    }
    // The variant's feature is painted over the dots and may cover some of them. Variant 1 has no
    // case and falls to default, which keeps the common block plain.
    switch (variant) {
        case 2: {  // a crack
            std::vector<V2> pts = {{30, 20}, {40, 36}, {34, 50}, {46, 64}, {42, 78}};
            // Joins five points with four capsules. The condition adds 1 to i instead of
            // subtracting from the unsigned size. In an ember set the crack glows; elsewhere it is
            // dark.
            for (size_t i = 0; i + 1 < pts.size(); ++i) c.FillInside(Capsule(pts[i], pts[i + 1], 2.f), e.decor == "embers" ? glow : dark);
            break;
        }
        case 3:  // strata
            for (int i = 0; i < 3; ++i) {
                float y = 30 + i * 20.f;
                // Layers start at y = 30, 50 and 70 and drop 4 px toward the right, so they don't
                // look ruled.
                c.FillInside(Capsule({10, y}, {86, y + 4}, 2.2f), dark, 0.55f);
            }
            break;
        case 4:  // an embedded stone
            // The stone grown by 2.5 px is laid down first in the outline colour, and the stone on
            // top leaves that much as its edge.
            c.FillInside(Grow(Ellipse({58, 58}, 16, 12), 2.5f), e.C("outline"));
            c.FillInside(Ellipse({58, 58}, 16, 12), Linear({58, 46}, Lighten(dec, 0.3f), {58, 70}, dark));
            break;
        case 5:  // a buried gem: the rare fill
            Crystal(c, {40, 70}, 30, 16, -0.35f, Mix(e.C("accent"), e.C("fillDark"), 0.45f), e.C("outline"));  // dull: never a pickup
            break;
        case 6:  // a swirl fossil
            c.FillInside(Arc({50, 52}, 14, 4, 0.3f, 5.6f), dark);
            c.FillInside(Arc({50, 52}, 7, 3.5f, 2.0f, 6.0f), dark);
            break;
        default: break;
    }
}

// The walkable cap across the top of a block. Variants add flowers, lumps or gizmos.
void DrawCap(Canvas& c, const Env& e, int variant, float top = 3.f, float x0 = 4.f, float x1 = 92.f) {
    // Caps use salts from 102 up, apart from those of the fills, so drips and dots are not drawn
    // from the same seed. top is the y of the walking edge, and x0 and x1 are the cap's ends; the
    // defaults suit a full cell.
    uint32_t s = Seed(e, 101 + uint32_t(variant));
    float depth = e.cap == "plate" ? 30 : 34;
    // A plate is shallower, 30 px instead of 34, and passes 1 and 6 where the soft caps pass 5 and
    // 10. The drip shape itself comes from the environment's drip choice.
    Shape band = DripBand(x0, x1, top, depth, e.cap == "plate" ? 1 : 5, e.drip, s, e.cap == "plate" ? 6 : 10);
    c.Fill(Grow(band, 3), e.C("outline"));
    c.Fill(band, Linear({0, top}, e.C("capLight"), {0, top + depth}, e.C("capDark")));
    // Lit upper rim of the cap.
    c.Fill(Capsule({x0 + 10, top + 5}, {x1 - 10, top + 5}, 2.5f), WithAlpha(Lighten(e.C("capLight"), 0.5f), 0.9f));
    if (e.cap == "grass") {
        for (int i = 0; i < 6; ++i) {
            float x = x0 + 8 + i * (x1 - x0 - 16) / 5.f;
            // Six blades are spread evenly from x0 + 8 to x1 - 8, so 12 to 84 on a full cell. Each
            // one leans 3 px right and ends 5 px above top: with top 6 that is y = 1, with the
            // default 3 it would be -2, off the canvas.
            c.Fill(Capsule({x, top + 2}, {x + 3, top - 5}, 1.6f), e.C("capDark"));
        }
    } else if (e.cap == "plate") {
        for (int i = 0; i < 4; ++i) {
            // Four studs with 12 px kept free at both ends: x = 16, 37.3, 58.7 and 80 on a full
            // cell.
            float x = x0 + 12 + i * (x1 - x0 - 24) / 3.f;
            c.Fill(Circle({x, top + 13}, 3), e.C("accent"));
            c.Fill(Circle({x - 0.7f, top + 12.3f}, 1.2f), {1, 1, 1, 0.9f});
        }
    } else if (e.cap == "crust") {
        c.Fill(Capsule({x0 + 14, top + 14}, {x1 - 20, top + 16}, 1.6f), e.C("glow"), 0.9f);
    }
    if (variant == 2) {  // decoration on the cap
        for (int i = 0; i < 2; ++i) {
            V2 p{x0 + 22 + i * 40.f, top + 6};  // inside the canvas: nothing may poke above the cell
            if (e.cap == "grass" || e.cap == "frosting") {
                // Five petals 72 degrees apart on a 4 px circle. They overlap in the middle, so
                // the yellow centre is painted after them.
                for (int k = 0; k < 5; ++k) {
                    float a = k * 2 * kPi / 5;
                    c.FillOutlined(Circle({p.x + 4 * std::cos(a), p.y + 4 * std::sin(a)}, 3), Solid(e.C("accent")), e.C("outline"), 1.5f);
                }
                c.Fill(Circle(p, 2.5f), {1, 0.95f, 0.6f, 1});
            } else if (e.cap == "snow") {
                c.FillOutlined(Ellipse({p.x, p.y + 2}, 9, 6), Solid(e.C("capLight")), e.C("outline"), 2);
            } else {
                c.FillOutlined(Circle(p, 4), Solid(e.C("accent")), e.C("outline"), 1.5f);
            }
        }
    } else if (variant == 3) {  // a taller tuft / icicle cluster / vent
        // The x is fixed, unlike variant 2, which counts from x0. That works because only TopBlock
        // asks for this variant, with the full-width cap.
        V2 p{66, top + 9};
        if (e.cap == "grass") {
            c.FillOutlined(Ellipse({p.x, p.y - 2}, 10, 7), Solid(e.C("accent")), e.C("outline"), 2);
            c.Fill(Circle({p.x - 4, p.y - 4}, 2), {1, 1, 1, 0.9f});
            c.FillOutlined(RoundBox({p.x, p.y + 5}, 3, 5, 2), Solid({1, 0.96f, 0.85f, 1}), e.C("outline"), 1.5f);
        } else if (e.cap == "snow") {
            // The three crystals lean -0.35, 0 and 0.35 rad and grow from 10 to 14 px toward the
            // right. They take the 2-hit crystal colour but are decoration only.
            for (int k = 0; k < 3; ++k) Crystal(c, {p.x - 8 + k * 8.f, p.y + 4}, 10 + k * 2.f, 7, (k - 1) * 0.35f, e.C("crystal2"), e.C("outline"));
        } else if (e.cap == "crust") {
            c.FillOutlined(Ellipse(p, 9, 5), Solid(e.C("glow")), e.C("outline"), 2);
            c.Fill(Ellipse({p.x, p.y - 1}, 5, 2.5f), Lighten(e.C("glow"), 0.6f));
        } else if (e.cap == "plate") {
            c.FillOutlined(RoundBox({p.x, p.y}, 10, 5, 3), Solid(e.C("metal")), e.C("outline"), 2);
            c.Fill(Circle({p.x, p.y}, 2.5f), e.C("accent"));
        } else {
            c.FillOutlined(Circle({p.x, p.y - 2}, 7), Solid(e.C("accent")), e.C("outline"), 2);
            c.FillOutlined(Circle({p.x + 12, p.y}, 5), Solid(e.C("capLight")), e.C("outline"), 2);
        }
    }
}

// Variants 1 to 6 pick the feature in DrawFill; the canvas is one cell and no cap is added, which
// is what sets fill apart from walkable pieces.
Canvas NormalBlock(const Env& e, int variant) {
    Canvas c(kBlock, kBlock);
    DrawFill(c, e, variant);
    return c;
}

Canvas TopBlock(const Env& e, int variant) {
    Canvas c(kBlock, kBlock);
    // The fill goes first because the cap and its drips hang over it. The third top sits on the
    // layered fill and the others on the plain one. Its top edge is at 6 rather than the default
    // 3, to make room for what rises from the cap.
    DrawFill(c, e, variant == 3 ? 3 : 1);
    DrawCap(c, e, variant, 6.f);
    return c;
}

Canvas Crate(const Env& e, int variant) {
    Canvas c(kBlock, kBlock);
    Rgba base = e.C("crate"), dark = e.C("crateDark"), light = e.C("crateLight"), rim = e.C("outline");
    // Crates are squarer than the set's blocks: half the block radius, at most 10. A radius of 18
    // gives 9, and one of 40 gives 10 instead of 20.
    Shape body = RoundBox({48, 48}, 42, 42, std::min(e.radius * 0.5f, 10.f));
    GlossyBody(c, body, base, light, rim, 3, 0.2f);
    // Frame.
    c.FillInside(Subtract(body, RoundBox({48, 48}, 32, 32, 4)), dark, 0.85f);
    // Set trim under the emblem, so the coin stays on top.
    if (e.crate == "gift") {  // ribbon
        c.FillInside(RoundBox({48, 48}, 5, 44, 1), e.C("accent"), 0.9f);
    } else if (e.crate == "ice") {
        c.FillInside(RoundBox({48, 8}, 40, 5, 4), Lighten(light, 0.6f), 0.8f);
    }
    if (variant == 1) {
        // Plank seams and a diagonal brace.
        for (int i = 1; i < 3; ++i) c.FillInside(RoundBox({48, 16 + i * 21.3f}, 30, 1.2f, 1), dark, 0.6f);
        c.FillInside(Capsule({22, 74}, {74, 22}, 6), dark);
        // The brace is laid twice, dark with radius 6 and light with 3.5, which leaves a 2.5 px
        // dark edge on each side.
        c.FillInside(Capsule({22, 74}, {74, 22}, 3.5f), light, 0.7f);
    } else {
        // Banded crate with a coin emblem: crates pay out coins.
        c.FillInside(RoundBox({48, 48}, 30, 7, 2), dark, 0.6f);
        // The coin's gold is written out here instead of taken from the palette, so it looks the
        // same on crates of every environment.
        c.FillOutlined(Circle({48, 48}, 13), Linear({48, 35}, {1, 0.93f, 0.45f, 1}, {48, 61}, {0.93f, 0.62f, 0.1f, 1}), rim, 2.5f);
        c.Fill(Star({48, 48}, 7, 3, 5), {1, 0.98f, 0.8f, 1});
    }
    // Corner studs.
    for (int k = 0; k < 4; ++k) {
        // The low bit of k picks the column and k / 2 the row, giving the four corners at 16 and
        // 80, in the middle of the frame band.
        V2 p{k % 2 ? 80.f : 16.f, k / 2 ? 80.f : 16.f};
        c.Fill(Circle(p, e.crate == "gift" ? 4.5f : 3.5f), e.crate == "gift" ? e.C("accent") : e.C("metal"));
        c.Fill(Circle({p.x - 1, p.y - 1}, 1.4f), {1, 1, 1, 0.8f});
    }
    return c;
}

// Crystal overlay: 2 or 3 gems on the block; the count and the colour both tell the hits left.
Canvas CrystalOverlay(const Env& e, int hits) {
    Canvas c(kBlock, kBlock);
    // Only 2 and 3 are meaningful. Colour and gems treat any value but 2 as three, while the pips
    // count hits itself, so another number would show a mismatch. The canvas is left clear around
    // the gems, because the block underneath is a separate sprite.
    Rgba col = e.C(hits == 2 ? "crystal2" : "crystal3");
    Rgba rim = e.C("outline");
    if (hits == 2) {
        Crystal(c, {36, 82}, 50, 22, -0.3f, col, rim);
        Crystal(c, {60, 84}, 40, 19, 0.35f, col, rim);
    } else {
        // The harder block also gets a soft halo behind its gems. The tall middle gem is painted
        // last, so it stands in front of the two that lean away.
        c.Fill(Circle({48, 52}, 40), Radial({48, 52}, 40, WithAlpha(col, 0.45f), WithAlpha(col, 0)));
        Crystal(c, {28, 84}, 44, 20, -0.5f, col, rim);
        Crystal(c, {68, 84}, 44, 20, 0.5f, col, rim);
        Crystal(c, {48, 86}, 64, 24, 0.f, col, rim);
    }
    // Pips: one dot per hit still needed, along the bottom edge.
    for (int i = 0; i < hits; ++i) {
        // The offset centres the row for either count: 2 pips land at x = 42 and 54, 3 pips at 36,
        // 48 and 60.
        float x = 48 + (i - (hits - 1) * 0.5f) * 12;
        c.FillOutlined(Circle({x, 88}, 3.5f), Solid({1, 1, 1, 1}), rim, 1.5f);
    }
    return c;
}

Canvas ElevatorIdle(const Env& e) {
    Canvas c(kBlock, kBlock);
    DrawFill(c, e, 1);
    // The pad always uses round drips and slime colours, whatever the set's own cap looks like, so
    // an elevator can be told from a normal top. It keeps the plain fill underneath.
    Shape pad = DripBand(6, 90, 5, 30, 4, "round", Seed(e, 77), 10);
    c.Fill(Grow(pad, 3), e.C("outline"));
    c.Fill(pad, Linear({0, 5}, e.C("slimeLight"), {0, 35}, e.C("slime")));
    // Up chevrons: this block lifts you.
    for (int k = 0; k < 2; ++k) {
        float y = 58 - k * 16.f;
        // Two strokes meet at the upper point, 12 px above their outer ends since y is down. The
        // second chevron sits 16 px above the first. Joining the strokes before outlining keeps
        // the rim out of the tip.
        Shape chev = Union(Capsule({34, y + 8}, {48, y - 4}, 4), Capsule({48, y - 4}, {62, y + 8}, 4));
        c.FillOutlined(chev, Solid(e.C("slimeLight")), e.C("outline"), 2.5f);
    }
    c.Fill(Circle({28, 14}, 3.5f), {1, 1, 1, 0.85f});
    return c;
}

Canvas ElevatorBase(const Env& e) {
    Canvas c(kBlock, kBlock);
    DrawFill(c, e, 3);
    // A flat puddle on the top edge with two runs of different length, one to y = 34 and one to
    // 28. SmoothUnion with 6 rounds the inner corners, so the runs seem to flow out of the puddle.
    Shape pool = SmoothUnion(Ellipse({48, 14}, 38, 12), Capsule({20, 14}, {20, 34}, 6), 6);
    pool = SmoothUnion(pool, Capsule({70, 14}, {70, 28}, 5), 6);
    c.Fill(Grow(pool, 3), e.C("outline"));
    c.Fill(pool, Linear({0, 2}, e.C("slimeLight"), {0, 34}, e.C("slime")));
    for (int k = 0; k < 3; ++k) c.Fill(Circle({30 + k * 18.f, 10 + (k % 2) * 4.f}, 3.f), {1, 1, 1, 0.7f});
    return c;
}

Canvas ElevatorTop(const Env& e) {
    Canvas c(kBlock, kBlock);
    // No block fill here: the platform is a slime dome of its own, a wide box blended with an
    // ellipse.
    Shape dome = SmoothUnion(RoundBox({48, 62}, 42, 26, 20), Ellipse({48, 44}, 34, 18), 10);
    GlossyBody(c, dome, e.C("slime"), e.C("slimeLight"), e.C("outline"), 3, 0.45f);
    c.FillInside(Capsule({22, 70}, {30, 86}, 4), e.C("slimeDark"), 0.7f);
    c.FillInside(Capsule({66, 70}, {60, 86}, 4), e.C("slimeDark"), 0.7f);
    // The cap is 72 px wide instead of 88 and its edge is at y = 20, not 6, because the dome is
    // rounded and starts lower in the cell. It has to come last to lie over the slime.
    DrawCap(c, e, 1, 20, 12, 84);
    return c;
}

// One frame of the slime column: 96 x 68 px (one 133-unit ride segment, with a pixel to spare),
// bubbles rising; frames tile seamlessly in y and loop in time.
Canvas MidFlow(const Env& e, int frame, int frames) {
    // 133 units are 66.5 px at 2 units per pixel, so 68 px makes neighbouring segments overlap
    // slightly instead of leaving a seam.
    const int h = 68;
    Canvas c(kBlock, h);
    // The column goes 4 px past the canvas at both ends, so no rounded corner or outline shows
    // where two segments meet.
    Shape column = RoundBox({48, h * 0.5f}, 27, h * 0.5f + 4, 2);
    c.Fill(Grow(column, 3), e.C("outline"));
    c.Fill(column, Linear({21, 0}, e.C("slimeLight"), {75, 0}, e.C("slimeDark")));
    c.FillInside(RoundBox({36, h * 0.5f}, 4, h * 0.5f + 4, 3), {1, 1, 1, 0.35f});
    // The shift grows by one tile height over the loop, so the frame after the last would equal
    // frame 0. frames must be above 0.
    float shift = float(frame) / frames * h;
    for (int i = 0; i < 5; ++i) {
        // The seeds don't include the frame number, so a bubble keeps its x and size while it
        // rises. x stays within 34..62, inside the column's 21..75.
        float x = 34 + Hash01(Seed(e, 300), uint32_t(i)) * 28;
        // Subtracting the shift moves bubbles up, and adding h first keeps the value positive for
        // fmod. Bubble 1 starts at 13.6; in frame 3 of 6 the shift is 34, so 13.6 + 68 - 34 gives
        // 47.6: it has left at the top and come back in from below.
        float y0 = std::fmod(i * h / 5.f + h - shift, float(h));
        float r = 3 + Hash01(Seed(e, 301), uint32_t(i)) * 3.5f;
        // Each bubble is drawn three times, one tile apart. One that is cut by the top edge then
        // shows its other part at the bottom edge, which makes the tile seamless.
        for (float wrap : {-float(h), 0.f, float(h)}) {
            V2 p{x, y0 + wrap};
            c.FillInside(Ring(p, r, 1.6f), Lighten(e.C("slimeLight"), 0.4f), 0.9f);
            c.FillInside(Circle({p.x - r * 0.35f, p.y - r * 0.35f}, 1.1f), {1, 1, 1, 0.9f});
        }
    }
    return c;
}

// The style picks the underside, and every style then gets the same plain cap at the same height
// as a TopBlock, so floating blocks stand level with normal ones. Leafy and rock share one
// tapering silhouette and differ in the details added after the body.
Canvas Floating(const Env& e) {
    Canvas c(kBlock, kBlock);
    Shape under;
    if (e.floating == "leafy" || e.floating == "rock") {
        under = SmoothUnion(RoundBox({48, 40}, 42, 18, 10), Polygon({{14, 46}, {82, 46}, {54, 90}, {42, 90}}), 8);
    } else if (e.floating == "floe") {
        under = Polygon({{6, 28}, {90, 28}, {84, 52}, {70, 60}, {60, 84}, {46, 70}, {32, 78}, {18, 56}});
    } else if (e.floating == "hover") {
        under = RoundBox({48, 44}, 42, 20, 12);
    } else {
        // Three circles of different size, blended by 8 px so that the joints between the puffs
        // are soft.
        under = SmoothUnion(SmoothUnion(Circle({28, 52}, 20), Circle({52, 58}, 24), 8), Circle({72, 50}, 18), 8);
    }
    GlossyBody(c, under, e.C("fill"), e.C("fillLight"), e.C("outline"), 3, 0.15f);
    if (e.floating == "leafy") {
        for (int i = 0; i < 3; ++i) c.Fill(Capsule({30 + i * 18.f, 66}, {28 + i * 20.f, 86 - i * 3.f}, 2), e.C("capDark"));
    } else if (e.floating == "rock") {
        c.FillInside(Capsule({34, 50}, {50, 70}, 2), e.C("glow"));
        // This glow lies below the body, which ends at y = 90, so it is painted with Fill and not
        // FillInside.
        c.Fill(Ellipse({48, 92}, 18, 3), WithAlpha(e.C("glow"), 0.6f));
    } else if (e.floating == "hover") {
        for (int k = 0; k < 2; ++k) {
            float x = 28 + k * 40.f;
            c.FillOutlined(RoundBox({x, 68}, 9, 6, 3), Solid(e.C("metal")), e.C("outline"), 2);
            // The flames under the two thrusters narrow to a point at y = 94 and fade to alpha 0
            // there, so they end inside the cell.
            c.Fill(Polygon({{x - 6, 74}, {x + 6, 74}, {x, 94}}), Linear({x, 74}, e.C("glow"), {x, 94}, WithAlpha(e.C("glow"), 0)));
        }
    }
    DrawCap(c, e, 1, 6);
    return c;
}

// Spikes: a 96 x 64 strip standing on the block's top face (pivot at its bottom centre).
// `rise` 0..1 is how far they are out; `jiggle` shakes the tips (the rattle warning).
Canvas SpikeFrame(const Env& e, float rise, float jiggle) {
    Canvas c(kBlock, 64);
    // Even at rise 0 the spikes are 8 px high, so their points can still be seen when retracted;
    // at rise 1 they are 58 px, which fits the 64 px canvas.
    float height = 8 + 50 * rise;
    for (int i = 0; i < 5; ++i) {
        // Spikes are centred at 12, 30, 48, 66 and 84. Jiggle shifts base and point together by
        // 1.5 px, odd and even spikes in opposite directions, so flipping its sign between frames
        // reads as rattling.
        float cx = 12 + i * 18.f + jiggle * (i % 2 ? 1.5f : -1.5f);
        Shape sp = Polygon({{cx - 8, 64}, {cx + 8, 64}, {cx + 1, 64 - height}, {cx - 1, 64 - height}});
        c.Fill(Grow(sp, 2.5f), e.C("outline"));
        c.Fill(sp, Linear({cx, 64}, e.C("spike"), {cx, 64 - height}, Lighten(e.C("spike"), 0.4f)));
        // Red tips: dangerous at a glance.
        Shape tip = Intersect(sp, RoundBox({cx, 64 - height}, 10, std::max(6.f, height * 0.3f), 1));
        // The red part is the spike cut by a box centred on its point, so it covers 30% of the
        // height and at least 6 px: 17.4 px when fully out, 6 px of the 8 px stub. Cutting the
        // spike itself keeps the red inside its outline.
        c.Fill(tip, e.C("spikeTip"));
        c.Fill(Capsule({cx - 3, 62}, {cx - 1, 66 - height * 0.8f}, 1), {1, 1, 1, 0.5f});
    }
    return c;
}

Canvas SpikeBlock(const Env& e) {
    Canvas c(kBlock, kBlock);
    DrawFill(c, e, 1);
    Shape plate = RoundBox({48, 14}, 42, 11, 5);
    c.Fill(Grow(plate, 3), e.C("outline"));
    c.Fill(plate, Linear({0, 3}, Lighten(e.C("metal"), 0.2f), {0, 25}, e.C("metalDark")));
    // The slots use the same 12 + 18 * i spacing as the spikes in SpikeFrame. Change both
    // together, or the spikes will no longer rise from their slots.
    for (int i = 0; i < 5; ++i) c.Fill(RoundBox({12 + i * 18.f, 10}, 6, 2.2f, 1), e.C("outline"));
    // Warning stripes on the front.
    for (int i = 0; i < 5; ++i) {
        float x = 14 + i * 18.f;
        // Each stripe is 8 px wide and slants 6 px to the left on its way down; a gap of 10 px
        // separates them.
        c.FillInside(Polygon({{x, 20}, {x + 8, 20}, {x + 2, 28}, {x - 6, 28}}), e.C("spikeTip"), 0.9f);
    }
    return c;
}

// Turret: the walkable block with an emitter dome on its top face. 96 x 112 px: the dome sticks
// out 16 px above the cell, so the pivot sits at the cell's centre (48 px above the bottom).
Canvas TurretBlock(const Env& e) {
    Canvas c(kBlock, 112);
    // DrawFill and DrawCap work in the coordinates of a 96 px cell, so the block is drawn on its
    // own canvas and copied 16 px lower. The dome follows the copy, since otherwise the block's
    // cap would cover its foot.
    Canvas block(kBlock, kBlock);
    DrawFill(block, e, 4);
    DrawCap(block, e, 1, 6);
    c.Blit(block, 0, 16);
    Shape dome = SmoothUnion(Ellipse({48, 24}, 22, 16), RoundBox({48, 30}, 26, 7, 4), 5);
    GlossyBody(c, dome, e.C("turret"), Lighten(e.C("turret"), 0.35f), e.C("outline"), 3, 0.4f);
    c.FillOutlined(RoundBox({48, 10}, 8, 7, 3), Solid(e.C("metalDark")), e.C("outline"), 2.5f);
    c.Fill(Circle({48, 9}, 4), e.C("beamCore"));
    c.Fill(Circle({48, 9}, 2), {1, 1, 1, 1});
    return c;
}

// The charge cloud: a glowing swirl 80 x 80 (pivot at the bottom: it grows upward from the nozzle).
Canvas TurretCloud(const Env& e) {
    Canvas c(80, 80);
    c.Fill(Circle({40, 44}, 36), Radial({40, 44}, 36, WithAlpha(e.C("beam"), 0.85f), WithAlpha(e.C("beam"), 0)));
    // Three arcs start 120 degrees apart at radii 14, 20 and 26. Each is 2.4 rad long, about 137
    // degrees, so they overlap a little in angle and look like one turning swirl.
    for (int k = 0; k < 3; ++k) {
        float a = k * 2 * kPi / 3;
        c.Fill(Arc({40, 44}, 14 + k * 6.f, 4, a, a + 2.4f), WithAlpha(e.C("beamCore"), 0.9f));
    }
    c.Fill(Circle({40, 44}, 9), e.C("beamCore"));
    c.Fill(Circle({40, 44}, 5), {1, 1, 1, 1});
    for (int k = 0; k < 6; ++k) {
        float a = k * kPi / 3 + 0.3f;
        c.Fill(Sparkle({40 + 28 * std::cos(a), 44 + 28 * std::sin(a)}, 4.5f), {1, 1, 1, 0.9f});
    }
    return c;
}

// The beam: 48 x 400 px (800 units, four cells) with a white core; pivot at the bottom centre.
Canvas TurretBeam(const Env& e) {
    Canvas c(48, 400);
    Shape outer = RoundBox({24, 200}, 20, 198, 18);
    c.Fill(outer, Linear({4, 0}, WithAlpha(e.C("beam"), 0.35f), {24, 0}, WithAlpha(e.C("beam"), 0.95f)));
    c.Fill(RoundBox({24, 200}, 20, 198, 18), Linear({44, 0}, WithAlpha(e.C("beam"), 0.35f), {24, 0}, WithAlpha(e.C("beam"), 0)));
    // The body, the coloured core and the white line are nested, with half-widths 20, 8 and 3.5.
    // They must be painted from widest to narrowest.
    c.Fill(RoundBox({24, 200}, 8, 196, 8), e.C("beamCore"));
    c.Fill(RoundBox({24, 200}, 3.5f, 194, 3.5f), {1, 1, 1, 1});
    // Eight sparkles run from y = 30 to 366, 48 px apart, alternating 9 px left and right of the
    // centre line.
    for (int i = 0; i < 8; ++i) c.Fill(Sparkle({24 + (i % 2 ? 9.f : -9.f), 30 + i * 48.f}, 5), {1, 1, 1, 0.9f});
    return c;
}

// Slime ball: a glossy wobbling blob, 56 x 56. `squash` in -1..1 animates the wobble.
Canvas SlimeBall(const Env& e, float squash) {
    Canvas c(56, 56);
    // Width and height change in opposite directions by up to 8%, so the ball seems to keep its
    // volume: squash 1 gives radii of 21.6 by 17.5, squash -1 gives 18.4 by 20.5. The face below
    // isn't scaled and stays still while the body wobbles.
    float sx = 1 + 0.08f * squash, sy = 1 - 0.08f * squash;
    Shape ball = SmoothUnion(Ellipse({28, 30}, 20 * sx, 19 * sy), Circle({18, 20}, 6), 6);
    GlossyBody(c, ball, e.C("ball"), Lighten(e.C("ball"), 0.45f), e.C("outline"), 3, 0.55f);
    // Angry eyes: it is a hazard, not a pickup.
    for (int k = 0; k < 2; ++k) {
        float x = 22 + k * 13.f;
        c.Fill(Ellipse({x, 30}, 4, 5), {1, 1, 1, 1});
        c.Fill(Circle({x + 1, 31}, 2.3f), {0.1f, 0.05f, 0.1f, 1});
        // The brows slope down toward the middle of the face: the left one goes from y = 22 to 25
        // and the right one from 25 to 22, which is what makes the look angry.
        c.Fill(Capsule({x - 5, 23 + (k ? 2.f : -1.f)}, {x + 5, 23 + (k ? -1.f : 2.f)}, 1.6f), e.C("outline"));
    }
    return c;
}

// The train's emitter marker: chevrons pointing in the train's direction (right; mirrored for left).
Canvas TrainMarker(const Env& e) {
    Canvas c(64, 64);
    c.Fill(Circle({32, 32}, 28), Radial({32, 32}, 28, WithAlpha(e.C("ball"), 0.6f), WithAlpha(e.C("ball"), 0)));
    for (int k = 0; k < 2; ++k) {
        float x = 22 + k * 14.f;
        // Both strokes end at x + 12, so the points lie to the right, at x = 34 and 48. The soft
        // glow behind them takes the ball's colour, which ties the marker to what it launches.
        Shape chev = Union(Capsule({x, 18}, {x + 12, 32}, 4.5f), Capsule({x + 12, 32}, {x, 46}, 4.5f));
        c.FillOutlined(chev, Solid(e.C("spikeTip")), e.C("outline"), 2.5f);
    }
    return c;
}

// Break effects: 128 x 128 frames of pieces flying out and fading.
enum class Debris { Chunks, Planks, Shards };
std::vector<Canvas> BreakFrames(const Env& e, Debris kind, int frames) {
    std::vector<Canvas> out;
    // One seed serves the whole clip and differs only by kind. Since the frame number isn't part
    // of it, every piece keeps its direction, speed and size from frame to frame; with it, the
    // pieces would flicker about.
    uint32_t s = Seed(e, uint32_t(kind) * 31 + 500);
    for (int f = 0; f < frames; ++f) {
        Canvas c(128, 128);
        // Counting from f + 1 means the first of 8 frames is at 0.125 with the pieces already
        // moving, and the last at 1. There fade is 0, so the clip ends on an empty picture. Fading
        // by the square keeps pieces solid early on: halfway through, fade is still 0.75.
        float t = float(f + 1) / frames;  // 0..1 over the effect
        float fade = 1 - t * t;
        // Dust puff.
        for (int k = 0; k < 5; ++k) {
            float a = k * 2 * kPi / 5 + 0.4f;
            float r = 10 + 34 * t;
            V2 p{64 + std::cos(a) * r * 0.8f, 64 + std::sin(a) * r * 0.6f};
            Rgba dust = kind == Debris::Shards ? WithAlpha(e.C("crystal2"), 0.35f) : WithAlpha(Lighten(e.C("fillLight"), 0.5f), 0.55f);
            c.Fill(Circle(p, 12 + 10 * t), dust, fade * 0.8f);
        }
        int n = kind == Debris::Planks ? 6 : 8;
        for (int i = 0; i < n; ++i) {
            // Every piece has its own slice of the circle and is moved by at most 0.6 of a slice,
            // so the burst is uneven but leaves no side empty and pieces don't change places.
            float a = (i + Hash01(s, uint32_t(i)) * 0.6f) * 2 * kPi / n;
            float speed = 34 + 22 * Hash01(s, uint32_t(i), 1);
            // Fast at first and then slowing: at half time a piece has already covered 75% of its
            // distance.
            float dist = speed * (1 - (1 - t) * (1 - t));
            V2 p{64 + std::cos(a) * dist, 64 + std::sin(a) * dist * 0.9f + 30 * t * t};  // gravity pulls down
            // Neighbouring pieces turn in opposite directions, by up to 5 rad over the clip, each
            // starting from its flight angle.
            float spin = a + t * 5 * (i % 2 ? 1 : -1);
            float size = (kind == Debris::Chunks ? 9.f : 7.f) * (1 - 0.35f * t) * (0.8f + 0.4f * Hash01(s, uint32_t(i), 2));
            if (kind == Debris::Planks) {
                Shape pl = RoundBox(p, size * 1.8f, size * 0.6f, 2, spin);
                c.Fill(Grow(pl, 2), e.C("outline"), fade);
                // Every kind is painted the same way: the shape grown a little in the outline
                // colour, then the shape itself, both with the same fade so that the outline
                // vanishes together with its piece.
                c.Fill(pl, (i % 2) ? e.C("crate") : e.C("crateLight"), fade);
            } else if (kind == Debris::Chunks) {
                Shape ch = RoundBox(p, size, size * 0.8f, 3, spin);
                c.Fill(Grow(ch, 2), e.C("outline"), fade);
                c.Fill(ch, (i % 3 == 0) ? e.C("fillLight") : e.C("fill"), fade);
                if (i % 4 == 0) c.Fill(Circle(p, size * 0.35f), e.C("capLight"), fade);
            } else {
                // A thin triangle: one long corner at 1.6 times the size and two short ones at
                // 0.7, set 2.4 rad to either side, so it points along spin.
                Shape sh = Polygon({{p.x + std::cos(spin) * size * 1.6f, p.y + std::sin(spin) * size * 1.6f},
                                    {p.x + std::cos(spin + 2.4f) * size * 0.7f, p.y + std::sin(spin + 2.4f) * size * 0.7f},
                                    {p.x + std::cos(spin - 2.4f) * size * 0.7f, p.y + std::sin(spin - 2.4f) * size * 0.7f}});
                c.Fill(Grow(sh, 1.5f), e.C("outline"), fade);
                c.Fill(sh, (i % 2) ? e.C("crystal2") : e.C("crystal3"), fade);
            }
        }
        // The flash belongs to the first half only, 4 of 8 frames, and shrinks from about 26 px as
        // t grows.
        if (kind == Debris::Shards && f < frames / 2) c.Fill(Sparkle({64, 64}, 30 * (1 - t)), {1, 1, 1, 1}, fade);
        out.push_back(std::move(c));
    }
    return out;
}

Canvas AmbientParticle(const Env& e, int variant) {
    Canvas c(24, 24);
    Rgba col = e.C("particle");
    if (e.particle == "leaf") {
        float a = variant ? 0.9f : -0.5f;
        // Two circles of radius 9 with centres 10 px apart overlap in a lens, about 15 px long and
        // 8 px wide. Turning the offsets by a turns the leaf, and the vein uses the same angle to
        // stay on its long axis.
        Shape leaf = Intersect(Circle(V2{12, 12} + Rotate({0, 5}, a), 9), Circle(V2{12, 12} + Rotate({0, -5}, a), 9));
        c.FillOutlined(leaf, Solid(col), WithAlpha(e.C("outline"), 0.6f), 1.2f);
        c.Fill(Capsule(V2{12, 12} + Rotate({-6, 0}, a), V2{12, 12} + Rotate({6, 0}, a), 0.8f), Darken(col, 0.3f));
    } else if (e.particle == "flake") {
        // Each capsule runs through the centre, so three of them 60 degrees apart make six arms.
        for (int k = 0; k < 3; ++k) {
            float a = k * kPi / 3;
            V2 d{std::cos(a) * 9, std::sin(a) * 9};
            c.Fill(Capsule(V2{12, 12} - d, V2{12, 12} + d, 1.4f), col);
        }
        c.Fill(Circle({12, 12}, 2.5f), col);
    } else if (e.particle == "ember") {
        c.Fill(Circle({12, 12}, 10), Radial({12, 12}, 10, col, WithAlpha(col, 0)));
        c.Fill(Circle({12, 12}, 3.5f), Lighten(col, 0.6f));
    } else if (e.particle == "star") {
        c.Fill(Sparkle({12, 12}, variant ? 10.f : 7.f), col);
        c.Fill(Circle({12, 12}, 2), {1, 1, 1, 1});
    } else {
        c.Fill(Star({12, 12}, 10, 4.5f, 5, variant * 0.3f), col);
        c.Fill(Circle({12, 12}, 2.5f), {1, 1, 1, 0.9f});
    }
    return c;
}

// Scaffolding behind the tower: one 384 x 683-unit tile (192 x 342 px) that repeats in both
// directions, in the environment's own "scaffold" colours; the joints take its accent so each
// environment's lattice reads as its own against its backdrop.
Canvas Scaffolding(const Env& e) {
    const int w = 192, h = 342;
    Canvas c(w, h);
    Rgba pole = e.C("scaffold"), dark = e.C("scaffoldDark");
    // Poles are centred on the left and right edges, so each tile holds only half of each, and the
    // neighbouring tile supplies the other half. The rails at the top and bottom work the same
    // way. Moving one edge without its partner would break the repeat.
    for (float x : {0.f, float(w)}) {
        c.Fill(RoundBox({x, h / 2.f}, 7, h / 2.f + 4, 0), dark);
        c.Fill(RoundBox({x, h / 2.f}, 4, h / 2.f + 4, 0), pole);
    }
    for (float y : {0.f, h / 2.f, float(h)}) {
        c.Fill(RoundBox({w / 2.f, y}, w / 2.f + 4, 5, 0), dark);
        c.Fill(RoundBox({w / 2.f, y}, w / 2.f + 4, 3, 0), pole);
    }
    // One brace per bay, both rising to the right, and held 8 px away from the poles and rails.
    // The joints are painted last, over the crossings.
    c.Fill(Capsule({8, h / 2.f - 8}, {w - 8.f, 8}, 3), WithAlpha(pole, 0.8f));
    c.Fill(Capsule({8, h - 8.f}, {w - 8.f, h / 2.f + 8}, 3), WithAlpha(pole, 0.8f));
    for (float x : {0.f, float(w)})
        for (float y : {0.f, h / 2.f, float(h)}) {
            c.Fill(Circle({x, y}, 6), dark);
            c.Fill(Circle({x, y}, 3), WithAlpha(e.C("accent"), 0.9f));
        }
    return c;
}

}  // namespace

// Loading comes first, so a bad style or radius stops the build before anything is drawn. The name
// goes into the atlas name, the sprite paths and the seed.
Atlas BuildEnvironmentAtlas(const SourceFile& f, const std::string& name) {
    Env e = LoadEnv(f, name);
    // Only the exact text "true" turns hazards on; any other value leaves them out without an
    // error. The flag also covers the two crystal overlays, while the crystal hit effect further
    // down is added in either case.
    bool hazards = e.shapes->Text("hazards") == "true";
    Atlas a;
    a.name = "Env_" + name;
    a.unitsPerPixel = 2;
    const std::string env = "Sprites/Environments/" + name + "/";
    const std::string haz = "Sprites/Hazards/" + name + "/";
    const std::string fx = "Sprites/Effects/Environments/" + name + "/";
    a.AddSprite(env + "Crate_01", "crate (75% of crates), breaks into coins", Crate(e, 1));
    a.AddSprite(env + "Crate_02", "crate variant with coin emblem (25%)", Crate(e, 2));
    if (hazards) {
        a.AddSprite(env + "Crystal_2Hit", "crystal overlay child of a block needing 2 more hits", CrystalOverlay(e, 2));
        a.AddSprite(env + "Crystal_3Hit", "crystal overlay child of a block needing 3 more hits", CrystalOverlay(e, 3));
    }
    a.AddSprite(env + "Elevator_Idle", "elevator block before a ride (walkable)", ElevatorIdle(e));
    a.AddSprite(env + "Elevator_MovingBase", "elevator block during a ride: the slime source", ElevatorBase(e));
    a.AddSprite(env + "Elevator_MovingTop", "platform carrying the character up a ride", ElevatorTop(e));
    {
        std::vector<Canvas> flow;
        for (int i = 0; i < 6; ++i) flow.push_back(MidFlow(e, i, 6));
        // The still picture is frame 0 of the flow, so starting the clip causes no jump.
        a.AddSprite(env + "Elevator_MovingMid", "one 133-unit slime segment under the top (still)", MidFlow(e, 0, 6));
        a.AddClip(env + "Elevator_MovingMid/MidFlow", "slime flow of the segments and of the top's MidFlow child (loop)",
                  12, true, std::move(flow));
    }
    a.AddSprite(env + "FloatingBlock", "floating walkable block", Floating(e));
    a.AddSprite(env + "Scaffolding", "scaffolding tile in the environment's colours, 384 x 683 units, tiles 3 x 3",
                Scaffolding(e));
    const char* normalUse[6] = {"breakable fill, plain (50%)", "breakable fill, cracked", "breakable fill, layered",
                                "breakable fill, stone", "breakable fill, rare gem", "breakable fill, rare fossil"};
    for (int i = 1; i <= 6; ++i)
        a.AddSprite(env + "NormalBlock_0" + std::to_string(i), normalUse[i - 1], NormalBlock(e, i));
    const char* topUse[3] = {"walkable top, plain", "walkable top, decorated", "walkable top, tall decoration (22%)"};
    for (int i = 1; i <= 3; ++i) a.AddSprite(env + "TopBlock_0" + std::to_string(i), topUse[i - 1], TopBlock(e, i));
    if (hazards) {
        a.AddSprite(haz + "Spikes", "spike block (walkable) under the spikes strip", SpikeBlock(e));
        // The strips have their pivot at the bottom centre, where the spikes meet the block. Their
        // rise values chain the clips: 0 while waiting, at most 0.1 in the rattle, 0.3 to 1 going
        // out, then 0.75 down to 0.05. UpHold moves between 1 and 0.97, so the spikes aren't
        // frozen.
        a.AddClip(haz + "Spikes/DownHold", "spikes retracted, waiting", 12, true, {SpikeFrame(e, 0, 0)}, 0.5f, 0);
        a.AddClip(haz + "Spikes/Rattle", "spikes rattling before they shoot (warning, loop)", 18, true,
                  {SpikeFrame(e, 0.05f, 1), SpikeFrame(e, 0.1f, -1), SpikeFrame(e, 0.05f, 1), SpikeFrame(e, 0.1f, -1)}, 0.5f, 0);
        a.AddClip(haz + "Spikes/Extend", "spikes shooting up (the hit window opens)", 24, false,
                  {SpikeFrame(e, 0.3f, 0), SpikeFrame(e, 0.6f, 0), SpikeFrame(e, 0.9f, 0), SpikeFrame(e, 1, 0)}, 0.5f, 0);
        a.AddClip(haz + "Spikes/UpHold", "spikes out", 12, true, {SpikeFrame(e, 1, 0), SpikeFrame(e, 0.97f, 0)}, 0.5f, 0);
        a.AddClip(haz + "Spikes/Retract", "spikes going back down", 18, false,
                  {SpikeFrame(e, 0.75f, 0), SpikeFrame(e, 0.5f, 0), SpikeFrame(e, 0.25f, 0), SpikeFrame(e, 0.05f, 0)}, 0.5f, 0);
        // 48 / 112 puts the pivot at the centre of the cell, not of the taller picture. With 0.5
        // the block would sit 8 px too low against its neighbours.
        a.AddSprite(haz + "Turret", "turret block (walkable); 16 px dome above the cell", TurretBlock(e), 0.5f, 48.f / 112.f);
        a.AddSprite(haz + "Turret_Cloud", "turret charge cloud child (scaled in y to show)", TurretCloud(e), 0.5f, 0.f);
        a.AddSprite(haz + "Turret_Beam", "turret beam child, 800 units up (scaled in y to show)", TurretBeam(e), 0.5f, 0.f);
        a.AddSprite(haz + "ProjectileTrain", "projectile train emitter marker (points right)", TrainMarker(e));
        a.AddSprite(haz + "Projectile", "slime ball of a projectile train", SlimeBall(e, 0));
        // The list goes through rest again between the two extremes, so the loop has no jump from
        // 1 to -1.
        a.AddClip(haz + "Projectile/Wobble", "slime ball wobble (loop)", 10, true,
                  {SlimeBall(e, 0), SlimeBall(e, 1), SlimeBall(e, 0), SlimeBall(e, -1)});
    }
    a.AddClip(fx + "CrateBreakPfx/Break", "crate break effect (fades out, default clip)", 15, false, BreakFrames(e, Debris::Planks, 8));
    a.AddClip(fx + "CrystalHitPfx/Break", "crystal hit effect", 15, false, BreakFrames(e, Debris::Shards, 8));
    a.AddClip(fx + "BlockBreakPfx/Break", "block break effect (fades out, default clip)", 15, false, BreakFrames(e, Debris::Chunks, 8));
    a.AddSprite(fx + "AmbientParticles", "ambient particle sprite", AmbientParticle(e, 0));
    a.AddSprite(fx + "AmbientParticles_2", "ambient particle sprite, second shape", AmbientParticle(e, 1));
    return a;
}

// Uses the same loader as the tower pieces, so the whole file is checked here too, even though
// only the skyline choice and a few colours are drawn. At 4 units per pixel the picture needs half
// the resolution of the tower pieces in each direction.
Atlas BuildBackgroundAtlas(const SourceFile& f, const std::string& name) {
    Env e = LoadEnv(f, name);
    Atlas a;
    a.name = "Background_" + name;
    a.unitsPerPixel = 4;
    const int w = 288, h = 512;  // 1152 x 2048 units: the whole design view
    Canvas c(w, h);
    // The sky reaches 2 px past the canvas on every side, so the box's edge can't leave a soft
    // border. Everything after it is layered from far to near.
    c.Fill(RoundBox({w / 2.f, h / 2.f}, w / 2.f + 2, h / 2.f + 2, 0), Linear({0, 0}, e.C("skyTop"), {0, float(h)}, e.C("skyBottom")));
    uint32_t s = Seed(e, 900);
    Rgba far = e.C("far"), near = e.C("near");
    if (e.skyline == "hills" || e.skyline == "candy") {
        for (int i = 0; i < 4; ++i) {
            float x = -20 + i * 100.f + Hash01(s, uint32_t(i)) * 30;
            // Far hills reach up to between y = 340 and 380, and the near row, painted over them,
            // to 450. Both have centres low in the picture, so only their upper parts show.
            c.Fill(Circle({x, 470}, 90 + Hash01(s, uint32_t(i), 1) * 40), far);
        }
        for (int i = 0; i < 3; ++i) c.Fill(Circle({20 + i * 130.f, 560}, 110), near);
        for (int i = 0; i < 5; ++i) {  // soft clouds
            V2 p{Hash01(s, uint32_t(i), 5) * w, 40 + Hash01(s, uint32_t(i), 6) * 220};
            Shape cl = SmoothUnion(SmoothUnion(Circle(p, 14), Circle({p.x + 16, p.y + 4}, 11), 6), Circle({p.x - 15, p.y + 5}, 10), 6);
            // Hills and candy share this branch and differ in shape only through the seed; the
            // clouds are fainter in candy, 0.35 against 0.55.
            c.Fill(cl, {1, 1, 1, e.skyline == "candy" ? 0.35f : 0.55f});
        }
    } else if (e.skyline == "bergs") {
        for (int i = 0; i < 5; ++i) {
            float x = -10 + i * 70.f, top = 330 + Hash01(s, uint32_t(i)) * 70;
            // The feet lie at y = 520, below the 512 px canvas, so the bergs have no visible
            // bottom edge. Their peaks fall between 330 and 400, and those of the near row between
            // 410 and 450.
            c.Fill(Polygon({{x - 60, 520}, {x, top}, {x + 20, top + 20}, {x + 70, 520}}), far);
        }
        for (int i = 0; i < 3; ++i) {
            float x = 30 + i * 110.f, top = 410 + Hash01(s, uint32_t(i), 3) * 40;
            c.Fill(Polygon({{x - 70, 520}, {x - 10, top}, {x + 30, top + 30}, {x + 80, 520}}), near);
        }
        for (int i = 0; i < 3; ++i) c.Fill(Capsule({0, 80 + i * 40.f}, {float(w), 60 + i * 45.f}, 8), WithAlpha(e.C("particle"), 0.12f));
    } else if (e.skyline == "volcano") {
        c.Fill(Polygon({{20, 520}, {120, 300}, {170, 300}, {270, 520}}), far);
        // Glow and halo are centred on x = 145, the middle of the flat summit that runs from 120
        // to 170 at y = 300. They follow the cone so that they light its rim, and the near hills
        // come after them.
        c.Fill(Ellipse({145, 300}, 30, 8), e.C("glow"), 0.8f);
        c.Fill(Circle({145, 290}, 60), Radial({145, 290}, 60, WithAlpha(e.C("glow"), 0.35f), WithAlpha(e.C("glow"), 0)));
        for (int i = 0; i < 4; ++i) c.Fill(Circle({-30 + i * 110.f, 580}, 100), near);
        for (int i = 0; i < 5; ++i) {
            V2 p{60 + Hash01(s, uint32_t(i)) * 170, 60 + i * 45.f};
            // Five puffs climb from the summit, 45 px apart, with radii from 22 at the top to 34
            // nearest the cone.
            c.Fill(Circle(p, 22 + i * 3.f), WithAlpha(Darken(e.C("skyTop"), 0.2f), 0.4f));
        }
        for (int i = 0; i < 40; ++i) {  // drifting embers
            V2 p{Hash01(s, uint32_t(i), 8) * w, Hash01(s, uint32_t(i), 9) * 480};
            // Position, size and strength each take their own channel of Hash01. Reusing one would
            // tie them together, for instance making embers brighter toward one side.
            c.Fill(Circle(p, 0.8f + Hash01(s, uint32_t(i), 10) * 1.4f), WithAlpha(e.C("particle"), 0.35f + 0.5f * Hash01(s, uint32_t(i), 11)));
        }
        c.Fill(RoundBox({w / 2.f, 505}, w / 2.f + 2, 14, 0), Linear({0, 490}, WithAlpha(e.C("glow"), 0), {0, 512}, WithAlpha(e.C("glow"), 0.55f)));
    } else {  // planets
        for (int i = 0; i < 60; ++i) {
            V2 p{Hash01(s, uint32_t(i)) * w, Hash01(s, uint32_t(i), 1) * h};
            float r = 0.6f + Hash01(s, uint32_t(i), 2) * 1.4f;
            c.Fill(Circle(p, r), {1, 1, 1, 0.5f + 0.5f * Hash01(s, uint32_t(i), 3)});
        }
        // The gradient runs from a lighter upper left to a darker lower right, and the small
        // planet is lit from the same side.
        c.Fill(Circle({220, 130}, 46), Linear({190, 90}, Lighten(far, 0.3f), {250, 170}, Darken(far, 0.3f)));
        c.Fill(Ring({220, 130}, 64, 5), WithAlpha(e.C("particle"), 0.5f));
        c.Fill(Circle({60, 360}, 24), Linear({45, 340}, Lighten(near, 0.3f), {75, 380}, Darken(near, 0.2f)));
        // The centre is 128 px below the canvas, so only the top of this large circle is seen,
        // from y = 440 down. It fades to alpha 0 at its edge and reads as a glow on the horizon.
        c.Fill(Circle({150, 640}, 200), Radial({150, 640}, 200, WithAlpha(near, 0.5f), WithAlpha(near, 0)));
    }
    a.AddSprite("Sprites/Environments/" + name + "/Background", "camera background, fills the 1152 x 2048 view", std::move(c));
    return a;
}

}  // namespace gf::bake
