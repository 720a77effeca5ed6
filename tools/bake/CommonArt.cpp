// Pieces shared by every environment: doors, the portal, pickups and their sparkle, the
// shield, the incoming-block reticle, the crane, the countdown pictures and the
// environment reel's pictures. Pickups are gold and glowing in every set, so they never read as
// part of the tower.
#include <cmath>

#include "Art.h"
#include "ArtKit.h"

namespace gf::bake {

namespace {

constexpr float kPi = 3.14159265f;

// Carries the shared palette into the drawing functions. C looks a colour up by key on each call
// and returns a copy, so a function can lighten or fade its colour without changing the palette.
struct Common {
    Palette pal;
    Rgba C(const std::string& k) const { return pal.Get(k); }
};

// Frame and opening are each a box joined to a circle and cut flat by a second box, which gives a
// round arch on a straight base. Both states share the stone frame and differ only in what is
// painted after it, so one sprite can replace the other in place.
Canvas Door(const Common& m, bool locked) {
    Canvas c(96, 96);
    Rgba rim = m.C("rim");
    Shape frame = Union(RoundBox({48, 56}, 38, 38, 6), Circle({48, 40}, 38));
    frame = Intersect(frame, RoundBox({48, 48}, 40, 46, 4));
    GlossyBody(c, frame, m.C("stone"), Lighten(m.C("stone"), 0.3f), rim, 3, 0.2f);
    Shape opening = Intersect(Union(RoundBox({48, 62}, 27, 30, 3), Circle({48, 44}, 27)), RoundBox({48, 52}, 28, 40, 2));
    if (locked) {
        // The opening grown by 2 px goes down first and the opening itself on top, which leaves a
        // 2 px rim around it. Swapping the two fills would bury the door under the rim colour.
        c.Fill(Grow(opening, 2), rim);
        c.Fill(opening, Linear({0, 18}, Lighten(m.C("doorWood"), 0.2f), {0, 92}, m.C("doorDark")));
        for (int i = -1; i <= 1; ++i) c.FillInside(RoundBox({48 + i * 14.f, 58}, 1.3f, 34, 1), m.C("doorDark"), 0.8f);
        // Chains across and a fat golden padlock: needs a key.
        c.Fill(Capsule({22, 40}, {74, 72}, 3), m.C("metal"));
        c.Fill(Capsule({22, 72}, {74, 40}, 3), m.C("metal"));
        // The shackle is two rings on one centre, the wider in rim colour and the narrower in
        // metal. The lock body is painted after them and hides their lower part, so the shackle
        // seems to enter it.
        c.Fill(Ring({48, 46}, 8, 4), rim);
        c.Fill(Ring({48, 46}, 8, 2.2f), m.C("metal"));
        Shape lock = RoundBox({48, 60}, 14, 12, 4);
        c.FillOutlined(lock, Linear({0, 48}, m.C("goldLight"), {0, 72}, m.C("gold")), rim, 2.5f);
        c.Fill(Circle({48, 58}, 3.2f), rim);
        c.Fill(RoundBox({48, 63}, 1.4f, 4, 1), rim);
    } else {
        c.Fill(Grow(opening, 2), rim);
        c.Fill(opening, Radial({48, 60}, 40, m.C("glow"), m.C("doorDark")));
        for (int i = 0; i < 5; ++i) {
            // Five wedges fan out from (48, 70), centred on straight up because y is down: i = 0
            // points 0.7 rad (about 40 degrees) to the left, i = 2 straight up and i = 4 the same
            // angle to the right.
            float a = -kPi / 2 + (i - 2) * 0.35f;
            c.FillInside(Polygon({{48, 70}, {48 + std::cos(a - 0.08f) * 60, 70 + std::sin(a - 0.08f) * 60},
                                  {48 + std::cos(a + 0.08f) * 60, 70 + std::sin(a + 0.08f) * 60}}),
                         {1, 1, 1, 0.35f});
        }
        // The door swung open to the left.
        Shape leaf = Polygon({{14, 26}, {24, 20}, {24, 92}, {14, 88}});
        c.FillOutlined(leaf, Solid(m.C("doorWood")), rim, 2);
        c.Fill(Sparkle({62, 40}, 7), {1, 1, 1, 0.9f});
    }
    return c;
}

// The time t runs from 0 up to but not including 1: the last of 8 frames is at 7/8, so the loop
// doesn't hold the same picture twice at its seam. frames must be above 0.
Canvas Portal(const Common& m, int frame, int frames) {
    Canvas c(144, 144);
    Rgba rim = m.C("rim");
    float t = float(frame) / frames;
    c.Fill(Circle({72, 72}, 70), Radial({72, 72}, 70, WithAlpha(m.C("portalLight"), 0.6f), WithAlpha(m.C("portal"), 0)));
    c.Fill(Grow(Ellipse({72, 70}, 50, 58), 4), rim);
    c.Fill(Ellipse({72, 70}, 50, 58), Radial({72, 70}, 58, m.C("portalLight"), m.C("portalDark")));
    for (int k = 0; k < 4; ++k) {
        float a = k * kPi / 2 + t * 2 * kPi / 4;  // a quarter turn per loop: the four arms repeat
        for (int r = 0; r < 3; ++r) {
            // Three arcs make one arm, at radii 14, 27 and 40. Each starts 0.5 rad further round
            // than the one inside it, which bends the arm into a spiral, and alpha drops from 0.9
            // to 0.7 to 0.5 going out.
            float rad = 14 + r * 13.f;
            c.FillInside(Arc({72, 70}, rad, 4.5f, a + r * 0.5f, a + r * 0.5f + 1.2f), WithAlpha(m.C("portalLight"), 0.9f - r * 0.2f));
        }
    }
    c.Fill(Circle({72, 70}, 10), {1, 1, 1, 0.95f});
    for (int i = 0; i < 6; ++i) {
        float a = i * kPi / 3 + t * 2 * kPi / 6;
        // The sparkles ride an ellipse of 62 by 66, just outside the 50 by 58 opening. The sine
        // makes them swell between 3 and 7 px, and adding i keeps them out of step.
        c.Fill(Sparkle({72 + std::cos(a) * 62, 70 + std::sin(a) * 66}, 5 + 2 * std::sin(t * 2 * kPi + i)), {1, 1, 1, 0.9f});
    }
    return c;
}

Canvas PortalButton(const Common& m, float pressed) {
    Canvas c(64, 32);
    Rgba rim = m.C("rim");
    c.FillOutlined(RoundBox({32, 26}, 28, 5, 3), Solid(m.C("metal")), rim, 2.5f);
    float h = 8 - 6 * pressed;
    // The cap's bottom stays at y = 23 for every value of pressed, because its centre moves by
    // half of h while its half-height changes by the same amount. Only the top moves: pressed 0
    // gives h = 8 and a top at 9, pressed 1 gives h = 2 and a top at 15. The base is painted
    // earlier and starts at y = 21, so the cap overlaps it and no gap opens.
    Shape cap = RoundBox({32, 20 - h * 0.5f}, 18, h * 0.5f + 3, 5);
    GlossyBody(c, cap, m.C("button"), Lighten(m.C("button"), 0.4f), rim, 2.5f, 0.5f);
    return c;
}

// All measures are for a 64 px coin and are multiplied by s, so a 48 px coin uses s = 0.75 and
// keeps its proportions. A negative sheen means no sweep at all; otherwise sheen goes from 0 to 1
// across the face, and back mirrors that path.
Canvas Coin(const Common& m, int size, float sheen, bool back) {
    Canvas c(size, size);
    float s = size / 64.f;
    V2 ctr{size * 0.5f, size * 0.5f};
    Rgba rim = m.C("rim");
    c.Fill(Grow(Circle(ctr, 26 * s), 3 * s), rim);
    c.Fill(Circle(ctr, 26 * s), Linear({0, ctr.y - 26 * s}, m.C("goldLight"), {0, ctr.y + 26 * s}, m.C("goldDark")));
    c.Fill(Ring(ctr, 19 * s, 3 * s), m.C("goldDark"), 0.6f);
    c.Fill(Star(ctr, 12 * s, 5.5f * s, 5), m.C("goldLight"));
    // The same star shrunk by 2 px (at size 64) is laid over the light one, which leaves a bright
    // edge that looks raised.
    c.Fill(Grow(Star(ctr, 12 * s, 5.5f * s, 5), -2 * s), m.C("gold"));
    if (sheen >= 0) {
        float x = back ? (1 - sheen) : sheen;
        // At size 64 bx goes from -8 at the start to 72 at the end. The band slants, its foot 12
        // px left of its top, and at x = 0 it is still wholly left of the canvas, so the sweep
        // enters from outside.
        float bx = ctr.x - 40 * s + x * 80 * s;
        c.FillInside(Polygon({{bx - 6 * s, 0}, {bx + 4 * s, 0}, {bx - 8 * s, float(size)}, {bx - 18 * s, float(size)}}), {1, 1, 1, 0.75f});
    }
    c.Fill(Ellipse({ctr.x - 9 * s, ctr.y - 13 * s}, 6 * s, 3 * s), {1, 1, 1, 0.7f});
    return c;
}

// One frame of a coin turning about its vertical axis: the face squeezed to |cos| of the turn,
// with the rim showing as a gold edge when it is seen side-on.
Canvas CoinTurn(const Common& m, float turn) {
    Canvas face = Coin(m, 64, -1, false);
    Canvas c(64, 64);
    float k = std::fabs(std::cos(turn));
    // The width never falls below 12% of 64, about 7.7 px. Without that floor the quarter-turn
    // frame, where the cosine is about 0, would have no face to draw.
    float w = 64 * std::max(k, 0.12f);
    float edge = std::max(w * 0.4f, 3.f);
    // The edge is drawn only when the face is narrower than half, and before the face, so the face
    // covers most of it and the 2 px offset leaves gold showing on the right. In the 8-frame spin
    // this happens for frames 3, 4 and 5.
    if (k < 0.5f) c.FillOutlined(RoundBox({32 + 2, 32}, edge, 26, edge), m.C("goldDark"), m.C("rim"), 2.5f);
    c.BlitScaled(face, 32 - w * 0.5f, 0, w, 64);
    return c;
}

Canvas Key(const Common& m) {
    Canvas c(64, 64);
    Rgba rim = m.C("rim");
    // Bow, shaft and both teeth are merged into one shape before the outline is made. Growing each
    // part by itself would draw rim lines across the joints.
    Shape key = Union(Ring({22, 22}, 11, 8), Capsule({29, 29}, {52, 52}, 4.5f));
    key = Union(key, Capsule({44, 44}, {52, 36}, 4));
    key = Union(key, Capsule({50, 50}, {57, 43}, 3.5f));
    c.Fill(Grow(key, 3), rim);
    c.Fill(key, Linear({10, 10}, m.C("goldLight"), {56, 56}, m.C("goldDark")));
    c.Fill(Circle({22, 22}, 4), m.C("gem"));
    c.Fill(Arc({22, 22}, 11, 2, 3.4f, 4.6f), {1, 1, 1, 0.8f});
    return c;
}

Canvas RayBurst(const Common& m) {
    Canvas c(192, 192);
    for (int i = 0; i < 12; ++i) {
        // A ray is 0.26 rad wide and the rays start every 0.52 rad, so rays and gaps are about
        // equal. The gradient reaches alpha 0 at 94 px, where the polygon ends, so the rays have
        // no hard outer edge.
        float a = i * 2 * kPi / 12;
        Shape ray = Polygon({{96, 96}, {96 + std::cos(a - 0.13f) * 94, 96 + std::sin(a - 0.13f) * 94},
                             {96 + std::cos(a + 0.13f) * 94, 96 + std::sin(a + 0.13f) * 94}});
        c.Fill(ray, Radial({96, 96}, 94, WithAlpha(m.C("goldLight"), 0.8f), WithAlpha(m.C("goldLight"), 0)));
    }
    c.Fill(Circle({96, 96}, 40), Radial({96, 96}, 40, {1, 1, 1, 0.7f}, {1, 1, 1, 0}));
    return c;
}

Canvas Shield(const Common& m) {
    Canvas c(128, 128);
    Rgba s = m.C("shield");
    // Nearly clear in the middle (alpha 0.08) and denser at the edge (0.35), so whoever stands
    // inside stays visible.
    c.Fill(Circle({64, 64}, 58), Radial({64, 64}, 58, WithAlpha(s, 0.08f), WithAlpha(s, 0.35f)));
    c.Fill(Ring({64, 64}, 57, 5), WithAlpha(Lighten(s, 0.3f), 0.9f));
    c.Fill(Arc({64, 64}, 48, 6, 3.5f, 4.5f), {1, 1, 1, 0.75f});
    c.Fill(Circle({40, 34}, 4), {1, 1, 1, 0.8f});
    for (int i = 0; i < 6; ++i) {  // hex dots around the rim: a force field, not a bubble pickup
        float a = i * kPi / 3 + 0.5f;
        c.Fill(Circle({64 + std::cos(a) * 57, 64 + std::sin(a) * 57}, 3.5f), Lighten(s, 0.6f));
    }
    return c;
}

Canvas Reticle(const Common& m, float pulse) {
    Canvas c(96, 96);
    Rgba r = m.C("reticle"), rim = m.C("rim");
    float in = 4 * pulse;
    for (int k = 0; k < 4; ++k) {
        // k counts the corners: its low bit picks left or right and k / 2 picks top or bottom, so
        // 0 is top left and 3 bottom right. With pulse 1 the brackets move 4 px inward on both
        // axes: the top left corner goes from (8, 8) to (12, 12).
        float sx = k % 2 ? 1.f : -1.f, sy = k / 2 ? 1.f : -1.f;
        V2 corner{48 + sx * (40 - in), 48 + sy * (40 - in)};
        Shape br = Union(Capsule(corner, {corner.x - sx * 18, corner.y}, 4), Capsule(corner, {corner.x, corner.y - sy * 18}, 4));
        c.FillOutlined(br, Solid(r), rim, 2);
    }
    Shape arrow = Union(Capsule({48, 30}, {48, 58}, 5), Union(Capsule({48, 64}, {36, 50}, 5), Capsule({48, 64}, {60, 50}, 5)));
    c.FillOutlined(arrow, Solid(r), rim, 2);
    // The glow is strongest at pulse 0 and gone at pulse 1, so it dims while the brackets close
    // in. It is painted last and therefore tints the arrow too.
    c.Fill(Circle({48, 48}, 30), Radial({48, 48}, 30, WithAlpha(r, 0.25f * (1 - pulse)), WithAlpha(r, 0)));
    return c;
}

// Crane head: hub, arm and two claws; `close` 0 open .. 1 clamped. 128 x 128, pivot at the
// claws' grip point (the character's mid-height) so a clamped crane centres on the character.
Canvas Crane(const Common& m, float close) {
    Canvas c(128, 128);
    Rgba rim = m.C("rim"), body = m.C("crane"), dark = m.C("craneDark");
    c.Fill(RoundBox({64, 8}, 5, 12, 2), m.C("cable"));
    Shape hub = RoundBox({64, 30}, 30, 14, 10);
    GlossyBody(c, hub, body, Lighten(body, 0.35f), rim, 3, 0.4f);
    c.Fill(Circle({64, 30}, 6), m.C("reticle"));
    c.Fill(Circle({62, 28}, 2), {1, 1, 1, 0.9f});
    for (int s = -1; s <= 1; s += 2) {
        float open = (1 - close) * 0.55f;
        V2 pivot{64 + s * 24.f, 40};
        float a = -s * open;  // y is down: a positive angle swings a claw clockwise
        // Claw points are given for the right-hand claw, relative to its pivot; s mirrors x and
        // the turn follows. With close 0 each claw is swung outward by 0.55 rad (about 31
        // degrees), with close 1 it hangs unturned. Mirroring has to come before the rotation,
        // since a already carries the sign of s.
        auto P = [&](float x, float y) { return pivot + Rotate({s * x, y}, a); };
        Shape upper = Capsule(P(0, 0), P(10, 36), 5.5f);
        Shape lower = Capsule(P(10, 36), P(2, 62), 5);
        Shape tip = Capsule(P(2, 62), P(-6, 66), 4.5f);
        Shape claw = Union(Union(upper, lower), tip);
        c.Fill(Grow(claw, 3), rim);
        c.Fill(claw, Linear({0, 40}, Lighten(dark, 0.3f), {0, 100}, dark));
        c.Fill(Circle(pivot, 4), m.C("metal"));
    }
    return c;
}

Canvas CraneCable(const Common& m) {
    Canvas c(16, 64);
    // The box reaches 2 px past the top and bottom of the 64 px canvas, so neither end shows when
    // tiles are stacked. The strands repeat every 16 px, four to a tile, and so carry on evenly
    // into the next one.
    c.Fill(RoundBox({8, 32}, 4, 34, 0), m.C("rim"));
    c.Fill(RoundBox({8, 32}, 2.2f, 34, 0), m.C("cable"));
    for (int i = 0; i < 4; ++i) c.Fill(Capsule({6, i * 16.f + 4}, {10, i * 16.f + 12}, 0.8f), Lighten(m.C("cable"), 0.4f));
    return c;
}

Canvas Countdown(const Common& m, const std::string& text, float h, int w, int hh) {
    Canvas c(w, hh);
    float adv = 0;
    float stroke = h * 0.24f;
    StrokeText(text, {0, 0}, h, stroke, adv);  // measure, then shrink to fit the picture
    // fit compares the room left, after 2.2 strokes of margin, with the measured advance. Text is
    // only ever shrunk: a fit of 1 or more leaves h as asked. Height and stroke shrink together,
    // so the letters keep their weight.
    float fit = (w - stroke * 2.2f) / adv;
    if (fit < 1) {
        h *= fit;
        stroke *= fit;
        // Measured again because adv still holds the width at the old size, and the centring below
        // depends on it.
        StrokeText(text, {0, 0}, h, stroke, adv);
    }
    V2 origin{(w - adv) * 0.5f + stroke * 0.55f, (hh - h) * 0.5f};
    Shape t = StrokeText(text, origin, h, stroke, adv);
    // Painted from back to front: a thick rim, a darker copy pushed down by a fifth of the stroke
    // to give depth, the gradient face, then a thin highlight shifted up and left. Another order
    // would hide layers.
    c.Fill(Grow(t, stroke * 0.28f + 3), m.C("textRim"));
    c.Fill(Transformed(t, {0, stroke * 0.2f}, 1, 1, {0, 0}), Darken(m.C("textRim"), 0.2f));
    c.Fill(t, Linear({0, origin.y}, m.C("textLight"), {0, origin.y + h}, m.C("text")));
    c.FillInside(Transformed(Grow(t, -stroke * 0.3f), {-stroke * 0.08f, -stroke * 0.12f}, 1, 1, {0, 0}), {1, 1, 1, 0.45f});
    return c;
}

Canvas Arrow(const Common& m, const std::string& key) {
    Canvas c(48, 48);
    Shape a = Polygon({{8, 10}, {42, 24}, {8, 38}, {16, 24}});
    c.FillOutlined(a, Solid(m.C(key)), m.C("rim"), 3);
    c.Fill(Ellipse({18, 18}, 6, 2.5f), {1, 1, 1, 0.6f});
    return c;
}

// A reel picture: a tiny tower in the environment's colours on its sky.
Canvas ReelPicture(const Common& m, const SourceFile& env) {
    // The scene uses the environment's own palette; only the outer rim comes from the shared one,
    // so the reel pictures have matching borders.
    Palette p(env.Get("palette"));
    Canvas c(160, 160);
    Shape frame = RoundBox({80, 80}, 74, 74, 18);
    c.Fill(Grow(frame, 4), m.C("rim"));
    c.Fill(frame, Linear({0, 6}, p.Get("skyTop"), {0, 154}, p.Get("skyBottom")));
    c.FillInside(Circle({40, 150}, 60), p.Get("far"));
    c.FillInside(Circle({130, 160}, 55), p.Get("near"));
    for (int k = 0; k < 3; ++k) {
        // Blocks are 26 px wide and set 28 px apart, at x = 52, 80 and 108. The middle one is
        // raised by 26 px, its own height, so its bottom at y = 107 is level with its neighbours'
        // tops.
        V2 b{52 + k * 28.f, 120 - (k == 1 ? 26.f : 0.f)};
        Shape blk = RoundBox(b, 13, 13, 5);
        c.Fill(Grow(blk, 2), p.Get("outline"));
        c.Fill(blk, Linear({0, b.y - 13}, p.Get("fillLight"), {0, b.y + 13}, p.Get("fill")));
        Shape cap = RoundBox({b.x, b.y - 9}, 13, 5, 4);
        c.Fill(Grow(cap, 1.5f), p.Get("outline"));
        c.Fill(cap, p.Get("cap"));
    }
    c.Fill(Sparkle({120, 40}, 10), {1, 1, 1, 0.9f});
    return c;
}

}  // namespace

// envs and names run in parallel: names[i] is the path of the picture drawn from envs[i], so names
// needs at least as many entries as envs and the same order. At 2 units per pixel a 96 px door
// covers 192 units.
Atlas BuildCommonAtlas(const SourceFile& f, const std::vector<SourceFile>& envs, const std::vector<std::string>& names) {
    Common m{Palette(f.Get("palette"))};
    Atlas a;
    a.name = "Common";
    a.unitsPerPixel = 2;
    a.AddSprite("Sprites/Environments/DoorLocked", "door to a secret room; needs a key", Door(m, true));
    a.AddSprite("Sprites/Environments/DoorUnlocked", "open door (inside a secret room, and after unlocking)", Door(m, false));
    std::vector<Canvas> swirl;
    for (int i = 0; i < 8; ++i) swirl.push_back(Portal(m, i, 8));
    a.AddSprite("Sprites/Environments/PortalPrefab", "portal to the next environment (still)", Portal(m, 0, 8));
    a.AddClip("Sprites/Environments/PortalPrefab/Swirl", "portal swirl (loop)", 12, true, std::move(swirl));
    a.AddSprite("Sprites/Environments/PortalPrefab_Button", "portal button, the portal's first child", PortalButton(m, 0), 0.5f, 0.f);
    // The clip begins at 0.33 because the still sprite already shows the button at rest, and it
    // ends fully pressed. The pivot is at the bottom centre, so the base stays put.
    a.AddClip("Sprites/Environments/PortalPrefab_Button/Depress", "the button pressed down (\"Depress\")", 24, false,
              {PortalButton(m, 0.33f), PortalButton(m, 0.66f), PortalButton(m, 1)}, 0.5f, 0.f);
    a.AddSprite("Sprites/Pickups/Coin", "coin pickup (the spinning child)", Coin(m, 64, -1, false));
    std::vector<Canvas> sheen, sheenBack;
    // Dividing by 5 for six frames includes both ends, 0 and 1, so the sweep runs its whole path.
    for (int i = 0; i < 6; ++i) sheen.push_back(Coin(m, 64, i / 5.f, false));
    for (int i = 0; i < 6; ++i) sheenBack.push_back(Coin(m, 64, i / 5.f, true));
    a.AddClip("Sprites/Pickups/Coin/Sheen", "sheen sweep (\"SheenTrigger\")", 15, false, std::move(sheen));
    a.AddClip("Sprites/Pickups/Coin/SheenBack", "sheen sweep back (\"SheenBackTrigger\")", 15, false, std::move(sheenBack));
    std::vector<Canvas> spin;
    for (int i = 0; i < 8; ++i) spin.push_back(CoinTurn(m, i * kPi / 8));  // half a turn: both faces look alike
    a.AddClip("Sprites/Pickups/Coin/Spin", "coin turning, for where a rotation about y is not drawn (loop)", 12, true, std::move(spin));
    a.AddSprite("Sprites/Pickups/Coin_Static", "coin bursting from crates, flies to the counter", Coin(m, 48, -1, false));
    a.AddSprite("Sprites/Pickups/Key", "key pickup", Key(m));
    a.AddSprite("Sprites/Pickups/Key_Rayburst", "ray burst behind the key (spins)", RayBurst(m));
    {
        Canvas sp(32, 32);
        sp.Fill(Sparkle({16, 16}, 15), m.C("goldLight"));
        sp.Fill(Circle({16, 16}, 3), {1, 1, 1, 1});
        a.AddSprite("Sprites/Effects/CoinKeyPfx", "collect sparkle particle", std::move(sp));
        Canvas ring(48, 48);
        ring.Fill(Ring({24, 24}, 19, 4), WithAlpha(m.C("goldLight"), 0.9f));
        a.AddSprite("Sprites/Effects/CoinKeyPfx_Ring", "collect ring particle", std::move(ring));
    }
    a.AddSprite("Sprites/Effects/ShieldPrefab", "shield around the character", Shield(m));
    a.AddSprite("Sprites/Effects/IncomingReticle", "incoming-block warning reticle", Reticle(m, 0));
    a.AddClip("Sprites/Effects/IncomingReticle/Blink", "reticle pulse (loop)", 12, true,
              {Reticle(m, 0), Reticle(m, 0.5f), Reticle(m, 1), Reticle(m, 0.5f)});
    // The pivot is a quarter up from the bottom, at y = 96 of 128, between the claws. Still, Clamp
    // and Unclamp must share it or the head would jump between clips. Clamp starts one step after
    // open and Unclamp one step after closed.
    a.AddSprite("Sprites/Crane/Idle", "crane head, claws open", Crane(m, 0), 0.5f, 0.25f);
    a.AddClip("Sprites/Crane/Clamp", "claws closing (\"ClampTrigger\")", 20, false,
              {Crane(m, 0.25f), Crane(m, 0.5f), Crane(m, 0.75f), Crane(m, 1)}, 0.5f, 0.25f);
    a.AddClip("Sprites/Crane/Unclamp", "claws opening (\"UnclampTrigger\")", 20, false,
              {Crane(m, 0.75f), Crane(m, 0.5f), Crane(m, 0.25f), Crane(m, 0)}, 0.5f, 0.25f);
    a.AddSprite("Sprites/Crane/Cable", "crane cable, tiles vertically above the head", CraneCable(m), 0.5f, 0.f);
    a.AddSprite("Sprites/UI/Countdown/Ready", "countdown picture shown first (English)", Countdown(m, "READY", 110, 420, 160));
    a.AddSprite("Sprites/UI/Countdown/Go", "countdown picture shown last (English)", Countdown(m, "GO!", 140, 340, 240));
    for (size_t i = 0; i < envs.size(); ++i)
        a.AddSprite("Sprites/UI/Spinner/" + names[i], "environment reel picture", ReelPicture(m, envs[i]));
    a.AddSprite("Sprites/UI/Spinner/RedArrow", "reel pointer while spinning", Arrow(m, "reticle"));
    a.AddSprite("Sprites/UI/Spinner/GreenArrow", "reel pointer once stopped", Arrow(m, "go"));
    return a;
}

// A stage curtain panel of the loading screen, drawn for a right-hand panel: velvet folds,
// a gold trim down the inner (left) edge and a scalloped hem with gold tassels. Stretched to
// each panel's rectangle (about 300-620 x 2300 units), so the folds are soft and wide.
Canvas Curtain(const Common& m) {
    const int w = 160, h = 550;
    Canvas c(w, h);
    const Rgba rim = m.C("rim"), dark = m.C("curtainDark"), light = m.C("curtainLight"), base = m.C("curtain");
    const Rgba gold = m.C("gold"), goldDark = m.C("goldDark");
    const int scallops = 4;
    // Four scallops on 160 px give r = 20 and centres at 20, 60, 100 and 140. Their circles are 2
    // px larger than r, so neighbours overlap and the hem has no gaps between them.
    const float hemY = h - 44.f, r = w / (2.f * scallops);
    Shape hem = Circle({r, hemY}, r + 2);
    for (int i = 1; i < scallops; ++i) hem = Union(hem, Circle({(2 * i + 1) * r, hemY}, r + 2));
    Shape body = SmoothUnion(RoundBox({w / 2.f, hemY / 2.f}, w / 2.f, hemY / 2.f, 0), hem, 6);
    // Both mixes give plain base at fold 0.5, so the colour has no step there. x = 0 is a crest
    // and x = w a valley, since the cosine covers three and a half periods.
    c.FillOutlined(body, [=](V2 p) {
        // Three and a half folds across; light on their crests, shade in their valleys.
        const float fold = 0.5f + 0.5f * std::cos(p.x / w * 2 * kPi * 3.5f);
        Rgba col = fold > 0.5f ? Mix(base, light, (fold - 0.5f) * 1.1f) : Mix(dark, base, fold * 2);
        return Mix(col, dark, 0.25f * p.y / h);  // a touch darker toward the floor
    }, rim, 3);
    c.FillInside(RoundBox({w / 2.f, 8}, w / 2.f, 16, 0), Linear({0, 0}, WithAlpha(dark, 0.9f), {0, 24}, WithAlpha(dark, 0)));
    const Shape trim = RoundBox({7, hemY / 2.f}, 7, hemY / 2.f + 4, 0);
    c.FillOutlined(trim, Linear({0, 0}, Lighten(gold, 0.2f), {14, 0}, goldDark), rim, 2);
    for (int i = 0; i < scallops; ++i) {
        const V2 tip{(2 * i + 1) * r, hemY + r + 8};
        // Tassels are drawn twice, in rim colour and then 1.5 px smaller in gold, which leaves an
        // even outline. The knobs end at y = 540, inside the 550 px canvas.
        c.Fill(Capsule({tip.x, hemY + r - 4}, tip, 3.5f), rim);
        c.Fill(Circle(tip, 6), rim);
        c.Fill(Capsule({tip.x, hemY + r - 4}, tip, 2), gold);
        c.Fill(Circle(tip, 4.5f), Linear({0, tip.y - 4}, m.C("goldLight"), {0, tip.y + 4}, goldDark));
    }
    return c;
}

// The backing of a HUD counter: a soft rounded pill, white so each image tints it.
Canvas HudPill() {
    const int w = 150, h = 60;
    Canvas c(w, h);
    // The corner radius equals the half-height, 29, so the ends are full half circles. One pixel
    // is left free on each side.
    c.Fill(RoundBox({w / 2.f, h / 2.f}, w / 2.f - 1, h / 2.f - 1, h / 2.f - 1), {1, 1, 1, 1});
    c.FillInside(RoundBox({w / 2.f, h - 8.f}, w / 2.f, 10, 0), {0.82f, 0.82f, 0.82f, 1});
    return c;
}

Atlas BuildFullscreenAtlas(const SourceFile& f) {
    Common m{Palette(f.Get("palette"))};
    Atlas a;
    a.name = "Fullscreen";
    a.unitsPerPixel = 4;
    Canvas c(288, 512);
    for (int i = 0; i < 26; ++i) {
        // Position and length use the same index with different salts, so a line's x, y and length
        // are drawn separately.
        float x = Hash01(41, uint32_t(i)) * 288, y = Hash01(42, uint32_t(i)) * 512;
        float len = 60 + Hash01(43, uint32_t(i)) * 140;
        // Lines gather toward the edges so the centre (the character) stays clear.
        float edge = std::fabs(x - 144) / 144;
        // Lines get wider and stronger with distance from the centre: at x = 72 edge is 0.5, so
        // the radius is 2.25 and the lower end has alpha 0.6. The upper end is fully transparent.
        c.Fill(Capsule({x, y}, {x, y + len}, 1 + 2.5f * edge), Linear({x, y}, {1, 1, 1, 0}, {x, y + len}, {1, 1, 1, 0.35f + 0.5f * edge}));
    }
    a.AddSprite("Sprites/Effects/SpeedLines", "full-screen speed lines (1152 x 2048 units)", std::move(c));
    a.AddSprite("Sprites/UI/Curtain", "loading screen curtain panel (right-hand; mirrored for the left)", Curtain(m));
    a.AddSprite("Sprites/UI/HudPill", "rounded backing of a HUD counter (white, tinted)", HudPill());
    return a;
}

}  // namespace gf::bake
