// Characters: round gloopy blobs, 112 x 100 px frames (224 x 200 world units) with the feet 8 px
// above the bottom edge (pivot y 0.08), facing right (the game mirrors them for left moves).
// Each skin in art/characters.txt picks colours, a body silhouette, a head feature and an
// optional costume; costume skins copy everything else from their `base` skin.
#include <cmath>

#include "Art.h"
#include "ArtKit.h"

namespace gf::bake {

namespace {

// All drawing below is in frame pixels with y growing downward, so "up" means subtracting. The
// body is centred on x = 56 and every lean turns about the point (56, kFeetY). Changing kFeetY
// moves body, fist and costume together, and BuildCharacterAtlas derives the pivot from it.
constexpr int kFrameW = 112; // room for the punch on the right
constexpr int kFrameH = 100; // room for the jump stretch and head features
constexpr float kFeetY = 92;
constexpr float kPi = 3.14159265f;

// The colours and strings end up fully resolved: LoadSkin has already merged the base skin, the
// palette and the defaults, so the drawing functions never look at the source file again.
struct Skin {
    std::string name;
    Rgba body, bodyDark, belly, eye, feature, rim;
    std::string shape, featureKind, costume;
};

enum class Eyes { Open, Closed, Squint, Cross, Wide };
enum class Mouth { Smile, Open, Oh, Grit };

// The defaults describe a neutral standing blob, so a clip sets just the fields that differ from
// it, frame by frame.
struct Pose {
    float sx = 1, sy = 1;   // squash and stretch of the body
    float lift = 0;         // px above the feet line
    float lean = 0;         // radians, positive leans forward (right)
    Eyes eyes = Eyes::Open;
    Mouth mouth = Mouth::Smile;
    float punch = -1;       // <0 no fist; 0..1 how far the fist is out
    bool impact = false;    // burst at the fist
    float flash = 0;        // white flash 0..1
    float hurt = 0;         // red tint 0..1
    bool dizzy = false;     // stars around the head
    float spin = 0;         // radians the dizzy stars have turned
};

// Turns s by a radians about o. The distance function is sampled at the point turned back by -a,
// which leaves the shape itself untouched; s, o and a are captured by value so the result can
// outlive the arguments.
Shape Rotated(const Shape& s, V2 o, float a) {
    if (a == 0) return s;
    // The new box must hold the shape at any angle. A box corner is at most sqrt(2) = 1.414 times
    // the larger axis distance from o, hence 1.42: a corner 30 px off on both axes is 42.4 px away
    // and ext is 42.6.
    float ext = std::max(std::max(std::fabs(s.box.x0 - o.x), std::fabs(s.box.x1 - o.x)),
                         std::max(std::fabs(s.box.y0 - o.y), std::fabs(s.box.y1 - o.y))) * 1.42f;
    return {[s, o, a](V2 p) { return s.sdf(o + Rotate(p - o, -a)); }, {o.x - ext, o.y - ext, o.x + ext, o.y + ext}};
}

// Builds a skin in layers: the base skin first if there is one, then whatever this section
// overrides. The depth argument allows a single level of inheritance, which also stops two skins
// naming each other as base from recursing forever.
Skin LoadSkin(const SourceFile& f, const std::string& name, int depth = 0) {
    const Section& s = f.Get(name);
    Skin k;
    k.name = name;
    if (s.Has("base")) {
        if (depth > 0) s.FailAt(*s.Find("base"), "a base skin cannot itself have a base");
        k = LoadSkin(f, s.Text("base"), 1);
        // The copy from the base also brought its name along, so the skin's own name has to be put
        // back.
        k.name = name;
    }
    Palette pal(f.Get("palette"));
    // A value is tried as a hex colour first and as a palette name second. Without an entry, out
    // keeps what it had: the inherited colour for a skin with a base, or the palette's rim for
    // "rim".
    auto col = [&](const char* key, Rgba& out) {
        if (const Entry* e = s.Find(key)) {
            Rgba c;
            if (ParseHexColor(e->value, c)) out = c;
            else if (pal.Has(e->value)) out = pal.Get(e->value);
            else s.FailAt(*e, "'" + e->value + "' is neither a colour nor a palette name");
        } else if (!s.Has("base") && depth == 0 && std::string(key) != "rim") {
            s.FailHere(std::string("missing key '") + key + "'");
        }
    };
    // Must run before col("rim"), which then overrides it if the section has its own. A skin with
    // a base skips this, so a rim colour set in the base is inherited instead of being reset.
    if (!s.Has("base")) k.rim = pal.Get("rim");
    col("body", k.body);
    col("bodyDark", k.bodyDark);
    col("belly", k.belly);
    col("eye", k.eye);
    // Mind the naming: the key "featureColor" fills the colour field feature, while the key
    // "feature" fills the string featureKind.
    col("featureColor", k.feature);
    col("rim", k.rim);
    // Checks a word against its allowed list. A missing key is fine as long as out already holds
    // an inherited or default value. A kind added here also needs a branch where it is drawn,
    // because the drawing code silently ignores words it does not know.
    auto pick = [&](const char* key, std::string& out, std::vector<std::string> allowed) {
        const Entry* e = s.Find(key);
        if (!e) {
            if (out.empty()) s.FailHere(std::string("missing key '") + key + "'");
            return;
        }
        for (const std::string& a : allowed)
            if (a == e->value) {
                out = e->value;
                return;
            }
        std::string list;
        for (const std::string& a : allowed) list += (list.empty() ? "" : ", ") + a;
        s.FailAt(*e, "'" + e->value + "' is not one of " + list);
    };
    pick("shape", k.shape, {"round", "tall", "wide", "drop"});
    pick("feature", k.featureKind, {"none", "ears", "horns", "leaf", "antenna", "flame", "bumps", "fin", "crown",
                                    "spots", "cloud", "bolt", "swirl", "tail", "bubbles", "wisp", "moon", "bow"});
    // Gives pick a non-empty value to fall back on, which is what makes the costume key optional.
    // A costume inherited from the base is left alone.
    if (!s.Has("costume") && k.costume.empty()) k.costume = "none";
    pick("costume", k.costume, {"none", "pirate", "ninja", "knight", "astro"});
    // Rejects misspelt keys, which for an optional or inherited key would otherwise go unnoticed.
    // A new key has to be added to this list as well as read above.
    for (const Entry& e : s.entries) {
        static const char* known[] = {"base", "body", "bodyDark", "belly", "eye", "featureColor", "feature", "rim", "shape", "costume"};
        bool ok = false;
        for (const char* kk : known) ok = ok || e.key == kk;
        if (!ok) s.FailAt(e, "unknown key");
    }
    return k;
}

// Body silhouette for the skin, standing on the feet line, scaled by the pose.
Shape BodyShape(const Skin& k, const Pose& p, float& top, float& cx, float& cy, float& halfW, float& halfH) {
    // These half sizes are for "round". In the lines below the comma keeps both assignments under
    // the same if.
    float w = 26, h = 24;
    if (k.shape == "tall") w = 22, h = 28;
    if (k.shape == "wide") w = 30, h = 20;
    if (k.shape == "drop") w = 25, h = 25;
    // The five output values describe the upright body; the lean is applied only to the returned
    // shape. Callers therefore have to turn any point they derive from these values themselves.
    halfW = w * p.sx;
    halfH = h * p.sy;
    cx = kFrameW * 0.5f;
    // Subtracting halfH keeps the underside 3 px above the feet line however the body is squashed.
    // Round with sy 0.84: halfH = 20.16, cy = 68.84, underside = 89, the same as with sy 1.
    cy = kFeetY - 3 - halfH - p.lift;
    top = cy - halfH;
    Shape body = SmoothUnion(Ellipse({cx, cy}, halfW, halfH), RoundBox({cx, cy + halfH * 0.55f}, halfW * 0.95f, halfH * 0.45f, halfH * 0.4f), 6);
    // The tip of the drop reaches 10 * sy px above top, but top is not moved, so head features sit
    // at the ellipse's crown and overlap the tip.
    if (k.shape == "drop")
        body = SmoothUnion(body, Polygon({{cx - halfW * 0.45f, cy - halfH * 0.5f}, {cx + halfW * 0.45f, cy - halfH * 0.5f}, {cx + 2, top - 10 * p.sy}}), 6);
    return Rotated(body, {cx, kFeetY}, p.lean);
}

// Draws the head feature, or nothing for "none" and "spots"; DrawCharacter paints the spots
// itself.
void DrawFeature(Canvas& c, const Skin& k, const Pose& p, float top, float cx, float cy, float hw, float hh) {
    Rgba f = k.feature, rim = k.rim;
    // Here x is relative to cx but y is an absolute frame coordinate, unlike the helper of the
    // same name in DrawFace. Offsets added to the result are not turned, so most features travel
    // with the lean but stay upright.
    auto at = [&](float x, float y) { return V2{cx, kFeetY} + Rotate(V2{cx + x, y} - V2{cx, kFeetY}, p.lean); };
    const std::string& kind = k.featureKind;
    if (kind == "ears") {
        for (int s = -1; s <= 1; s += 2) {
            c.FillOutlined(Circle(at(s * hw * 0.62f, top + 5), 8), Solid(k.body), rim, 2.5f);
            c.Fill(Circle(at(s * hw * 0.62f, top + 5), 4), f);
        }
    } else if (kind == "horns") {
        for (int s = -1; s <= 1; s += 2) {
            V2 b = at(s * hw * 0.5f, top + 6);
            Shape h = Polygon({{b.x - 5, b.y}, {b.x + 5, b.y}, {b.x + s * 6, b.y - 15}});
            c.FillOutlined(h, Solid(f), rim, 2.5f);
        }
    } else if (kind == "leaf") {
        V2 b = at(0, top + 2);
        c.Fill(Capsule(b, {b.x + 1, b.y - 9}, 1.8f), rim);
        for (int s = -1; s <= 1; s += 2) {
            V2 lc{b.x + s * 7, b.y - 11};
            // Two circles of radius 8 with centres 10 px apart overlap in a lens 6 px thick and
            // about 12.5 px long, which is the leaf before it is tilted.
            Shape leaf = Intersect(Circle({lc.x, lc.y + 5}, 8), Circle({lc.x, lc.y - 5}, 8));
            c.FillOutlined(Rotated(leaf, lc, s * 0.9f), Solid(f), rim, 2);
        }
    } else if (kind == "antenna") {
        V2 b = at(4, top + 2);
        c.Fill(Capsule(b, {b.x + 4, b.y - 13}, 1.8f), rim);
        c.FillOutlined(Circle({b.x + 4, b.y - 15}, 4.5f), Solid(f), rim, 2);
    } else if (kind == "flame") {
        V2 b = at(0, top + 4);
        Shape fl = SmoothUnion(Circle({b.x, b.y - 2}, 8), Polygon({{b.x - 7, b.y - 4}, {b.x + 7, b.y - 4}, {b.x - 2, b.y - 22}}), 3);
        c.FillOutlined(fl, Linear({0, b.y - 22}, Lighten(f, 0.5f), {0, b.y + 4}, f), rim, 2);
        c.Fill(Circle({b.x, b.y - 3}, 3.5f), {1, 0.95f, 0.7f, 1});
    } else if (kind == "bumps") {
        // The outer bumps sit 4 px lower than the middle one, following the curve of the head.
        for (int i = -2; i <= 2; ++i) c.FillOutlined(Circle(at(i * hw * 0.3f, top + 3 + std::fabs(float(i)) * 2), 4.5f), Solid(f), rim, 2);
    } else if (kind == "fin") {
        V2 b = at(-hw * 0.2f, top + 4);
        c.FillOutlined(Polygon({{b.x - 9, b.y + 2}, {b.x + 9, b.y + 2}, {b.x - 6, b.y - 14}}), Solid(f), rim, 2.5f);
    } else if (kind == "crown") {
        V2 b = at(0, top + 1);
        Shape cr = Polygon({{b.x - 11, b.y}, {b.x + 11, b.y}, {b.x + 12, b.y - 12}, {b.x + 6, b.y - 6}, {b.x, b.y - 14},
                            {b.x - 6, b.y - 6}, {b.x - 12, b.y - 12}});
        c.FillOutlined(cr, Linear({0, b.y - 14}, Lighten(f, 0.4f), {0, b.y}, f), rim, 2);
        c.Fill(Circle({b.x, b.y - 5}, 2.2f), {0.9f, 0.2f, 0.4f, 1});
    } else if (kind == "cloud") {
        V2 b = at(0, top + 2);
        Shape cl = SmoothUnion(SmoothUnion(Circle({b.x - 7, b.y - 2}, 7), Circle({b.x + 6, b.y - 4}, 8), 4), Circle({b.x, b.y - 9}, 7), 4);
        c.FillOutlined(cl, Solid(f), rim, 2);
    } else if (kind == "bolt") {
        V2 b = at(2, top + 2);
        Shape bolt = Polygon({{b.x - 2, b.y}, {b.x + 4, b.y - 8}, {b.x, b.y - 8}, {b.x + 6, b.y - 18}, {b.x - 4, b.y - 7}, {b.x, b.y - 7}});
        c.FillOutlined(bolt, Solid(f), rim, 2);
    } else if (kind == "swirl") {
        V2 b = at(0, top + 3);
        c.FillOutlined(SmoothUnion(Ellipse({b.x, b.y - 2}, 12, 5), Ellipse({b.x + 1, b.y - 8}, 8, 4), 3), Solid(f), rim, 2);
        c.FillOutlined(Polygon({{b.x - 4, b.y - 10}, {b.x + 5, b.y - 10}, {b.x + 3, b.y - 17}}), Solid(f), rim, 2);
    } else if (kind == "tail") {
        V2 b = at(-hw * 0.8f, cy - hh * 0.2f);
        // Fades to transparent over its 30 px and has no outline, since a rim would end the fade
        // in a hard edge.
        c.Fill(Polygon({{b.x + 4, b.y - 9}, {b.x + 4, b.y + 9}, {b.x - 30, b.y + 2}}), Linear({b.x, 0}, f, {b.x - 30, 0}, WithAlpha(f, 0)));
    } else if (kind == "bubbles") {
        for (int i = 0; i < 3; ++i) {
            V2 b = at(hw * 0.3f + i * 6.f, top - 4 - i * 7.f);
            c.Fill(Ring(b, 3 + i * 0.8f, 1.6f), f);
        }
    } else if (kind == "wisp") {
        V2 b = at(0, top + 4);
        c.FillOutlined(SmoothUnion(Circle(b, 7), Capsule(b, {b.x - 8, b.y - 16}, 2.5f), 5), Solid(f), rim, 2);
    } else if (kind == "moon") {
        V2 b = at(6, top - 4);
        c.FillOutlined(Subtract(Circle(b, 8), Circle({b.x + 4, b.y - 3}, 7)), Solid(f), rim, 2);
    } else if (kind == "bow") {
        V2 b = at(hw * 0.45f, top + 4);
        c.FillOutlined(Union(Polygon({{b.x, b.y}, {b.x - 10, b.y - 7}, {b.x - 10, b.y + 7}}), Polygon({{b.x, b.y}, {b.x + 10, b.y - 7}, {b.x + 10, b.y + 7}})), Solid(f), rim, 2);
        c.Fill(Circle(b, 3), Lighten(f, 0.3f));
    }
}

// Spacing follows the body's half sizes, so the face squashes with it, while the eyes and mouth
// keep a fixed pixel size.
void DrawFace(Canvas& c, const Skin& k, const Pose& p, float cx, float cy, float hw, float hh) {
    // Both coordinates are relative to the body centre here, so callers pass eyeY without adding
    // cy.
    auto at = [&](float x, float y) { return V2{cx, kFeetY} + Rotate(V2{cx + x, cy + y} - V2{cx, kFeetY}, p.lean); };
    Rgba ink{0.1f, 0.07f, 0.12f, 1};
    // For a round body at rest hw is 26, giving face = 4.68 and gap = 9.36: the eyes land at -4.68
    // and +14.04 from the centre.
    float eyeY = -hh * 0.18f, gap = hw * 0.36f, face = hw * 0.18f;  // eyes shifted toward the facing side
    for (int s = -1; s <= 1; s += 2) {
        V2 e = at(face + s * gap, eyeY);
        float er = 6.5f;
        switch (p.eyes) {
            case Eyes::Open:
            case Eyes::Wide: {
                float r = p.eyes == Eyes::Wide ? er * 1.15f : er;
                c.FillOutlined(Ellipse(e, r * 0.85f, r), Solid({1, 1, 1, 1}), k.rim, 1.8f);
                c.Fill(Circle({e.x + 1.2f, e.y + 0.8f}, r * 0.55f), k.eye);
                c.Fill(Circle({e.x + 1.5f, e.y + 1}, r * 0.3f), ink);
                c.Fill(Circle({e.x - 0.5f, e.y - 2}, r * 0.22f), {1, 1, 1, 1});
                break;
            }
            case Eyes::Closed:
                c.Fill(Arc(e, 4.5f, 2.4f, 0.3f, kPi - 0.3f), ink);
                break;
            case Eyes::Squint:
                // The two strokes mirror each other, each dropping toward the middle of the face,
                // which reads as a frown.
                c.Fill(Capsule({e.x - 5, e.y + (s < 0 ? -2.f : 1.f)}, {e.x + 5, e.y + (s < 0 ? 1.f : -2.f)}, 1.8f), ink);
                c.Fill(Ellipse({e.x, e.y + 2}, 3.5f, 2.5f), ink);
                break;
            case Eyes::Cross:
                c.Fill(Capsule({e.x - 4, e.y - 4}, {e.x + 4, e.y + 4}, 1.7f), ink);
                c.Fill(Capsule({e.x - 4, e.y + 4}, {e.x + 4, e.y - 4}, 1.7f), ink);
                break;
        }
    }
    // Cheeks.
    for (int s = -1; s <= 1; s += 2) c.Fill(Ellipse(at(face + s * (gap + 5), eyeY + 9), 4, 2.5f), {1, 0.45f, 0.55f, 0.45f});
    V2 m = at(face, eyeY + 11);
    switch (p.mouth) {
        case Mouth::Smile: c.Fill(Arc({m.x, m.y - 3}, 5, 2.2f, 0.45f, kPi - 0.45f), ink); break;
        case Mouth::Open:
            // The box cuts off the upper part of the circle, leaving a mouth with a flat top and a
            // round bottom.
            c.Fill(Intersect(Circle({m.x, m.y - 2}, 6), RoundBox({m.x, m.y + 2}, 7, 5, 0)), ink);
            c.Fill(Ellipse({m.x, m.y + 2.5f}, 3, 1.5f), {0.95f, 0.4f, 0.45f, 1});
            break;
        case Mouth::Oh: c.Fill(Ellipse(m, 3, 3.8f), ink); break;
        case Mouth::Grit:
            c.FillOutlined(RoundBox(m, 5.5f, 2.5f, 1.5f), Solid({1, 1, 1, 1}), ink, 1.5f);
            break;
    }
}

// Drawn after the face, so hats, patch and helmet cover whatever lies under them.
void DrawCostume(Canvas& c, const Skin& k, const Pose& p, float top, float cx, float cy, float hw, float hh) {
    auto at = [&](float x, float y) { return V2{cx, kFeetY} + Rotate(V2{cx + x, y} - V2{cx, kFeetY}, p.lean); };
    Rgba rim = k.rim;
    // The same proportions as in DrawFace, with cy added because at() takes an absolute y here. If
    // the eyes move there, these must change too, or the eye patch and headband no longer line up.
    float face = hw * 0.18f, gap = hw * 0.36f, eyeY = cy - hh * 0.18f;
    if (k.costume == "pirate") {
        V2 b = at(0, top + 4);
        Shape hat = SmoothUnion(Ellipse({b.x, b.y}, hw * 0.95f, 5), Polygon({{b.x - hw * 0.6f, b.y}, {b.x + hw * 0.6f, b.y}, {b.x + hw * 0.3f, b.y - 14}, {b.x - hw * 0.35f, b.y - 13}}), 3);
        c.FillOutlined(hat, Solid({0.16f, 0.13f, 0.2f, 1}), rim, 2);
        c.Fill(Capsule({b.x - hw * 0.8f, b.y + 1}, {b.x + hw * 0.8f, b.y + 1}, 1.3f), {0.95f, 0.78f, 0.25f, 1});
        c.Fill(Circle({b.x, b.y - 7}, 3), {1, 1, 1, 1});
        // face - gap is the rear eye, the one on the left; the forward eye stays visible.
        V2 e = at(face - gap, eyeY);
        c.Fill(Capsule(at(-hw * 0.9f, eyeY - 8), at(hw * 0.7f, eyeY - 12), 1.1f), {0.1f, 0.08f, 0.1f, 1});
        c.FillOutlined(Ellipse(e, 6, 6.5f), Solid({0.12f, 0.1f, 0.12f, 1}), rim, 1.2f);
    } else if (k.costume == "ninja") {
        V2 l = at(-hw * 0.95f, eyeY - 9), r = at(hw * 0.95f, eyeY - 9);
        // Clipping to the slightly grown body ellipse ends the band at the silhouette instead of
        // in the capsule's round caps.
        Shape band = Intersect(Capsule(l, r, 4.2f), Grow(Ellipse({cx, cy}, hw, hh), 1.5f));
        // The larger rim-coloured copy goes down first and shows as a 1.5 px outline once the band
        // covers its middle.
        c.Fill(Grow(band, 1.5f), rim);
        c.Fill(band, Solid({0.85f, 0.15f, 0.2f, 1}));
        V2 knot = at(-hw * 0.95f, eyeY - 9);
        c.FillOutlined(Capsule(knot, {knot.x - 12, knot.y + 8}, 2.5f), Solid({0.85f, 0.15f, 0.2f, 1}), rim, 1.5f);
        c.FillOutlined(Capsule(knot, {knot.x - 14, knot.y + 1}, 2.5f), Solid({0.85f, 0.15f, 0.2f, 1}), rim, 1.5f);
        c.Fill(RoundBox(at(0, eyeY - 9), 3, 2.5f, 1, p.lean), {0.95f, 0.85f, 0.3f, 1});
    } else if (k.costume == "knight") {
        V2 b = at(0, top);
        // The upper part of an ellipse 2 px larger than the body, cut by a box. For hh = 24 the
        // lower edge is 15.3 px below top, while the eye centres are at 19.7 px, so the eyes still
        // show beneath it.
        Shape helm = Intersect(Ellipse({cx, cy}, hw + 2, hh + 2), RoundBox({cx, top + hh * 0.3f - 2}, hw + 3, hh * 0.42f, 2));
        // Built upright around the body's centre, then turned about the same foot point as the
        // body so the two stay aligned.
        helm = Rotated(helm, {cx, kFeetY}, p.lean);
        c.FillOutlined(helm, Linear({0, top}, {0.9f, 0.92f, 0.98f, 1}, {0, top + hh * 0.7f}, {0.55f, 0.58f, 0.68f, 1}), rim, 2);
        c.Fill(Capsule({b.x - 3, b.y - 2}, {b.x - 12, b.y - 14}, 4.5f), {0.9f, 0.2f, 0.25f, 1});
        c.Fill(Capsule({b.x - 3, b.y + 1}, {b.x + 1, b.y + 1}, 2.5f), {0.95f, 0.78f, 0.25f, 1});
    } else if (k.costume == "astro") {
        V2 b{cx, cy - hh * 0.05f};
        Shape dome = Ellipse(b, hw + 7, hh + 7);
        // Only the 2.5 px shell is nearly opaque; the inside gets a fill of 0.18 alpha so the face
        // shows through.
        c.Fill(Subtract(Grow(dome, 2.5f), dome), {0.75f, 0.85f, 0.95f, 0.95f});
        c.Fill(dome, {0.7f, 0.9f, 1, 0.18f});
        c.Fill(Arc(b, hw + 2, 3, 3.6f, 4.6f), {1, 1, 1, 0.75f});
        V2 a = at(hw * 0.4f, top - 7);
        c.Fill(Capsule(a, {a.x + 3, a.y - 9}, 1.4f), rim);
        c.Fill(Circle({a.x + 3, a.y - 10}, 3), {1, 0.3f, 0.35f, 1});
    }
}

// Paints one frame from back to front, so the order of the calls is the layering. BodyShape has to
// come first because it fills in the measurements the other steps use.
Canvas DrawCharacter(const Skin& k, const Pose& p) {
    Canvas c(kFrameW, kFrameH);
    float top, cx, cy, hw, hh;
    Shape body = BodyShape(k, p, top, cx, cy, hw, hh);
    // Feet, then the body over them.
    for (int s = -1; s <= 1; s += 2) {
        // The feet rise by 0.6 of the lift, so they trail the body in the air: at lift 8 they are
        // up 4.8 px. They step 3 px forward for a punch above 0, but not at exactly 0, where the
        // fist is still drawn.
        V2 foot{cx + s * hw * 0.45f + (p.punch > 0 ? 3.f : 0.f), kFeetY - 2 - (p.lift > 0 ? p.lift * 0.6f : 0.f)};
        c.FillOutlined(Ellipse(foot, 7 * std::min(p.sx, 1.2f), 4), Solid(k.bodyDark), k.rim, 2.5f);
    }
    // These two attach at the back, so they are drawn before the body, which then hides their
    // roots.
    bool behind = k.featureKind == "tail" || k.featureKind == "fin";
    if (behind) DrawFeature(c, k, p, top, cx, cy, hw, hh);
    GlossyBody(c, body, k.body, Lighten(k.body, 0.25f), k.rim, 3, 0.42f);
    c.FillInside(Rotated(Ellipse({cx + hw * 0.12f, cy + hh * 0.45f}, hw * 0.55f, hh * 0.42f), {cx, kFeetY}, p.lean), k.belly, 0.9f);
    if (k.featureKind == "spots") {
        for (int i = 0; i < 4; ++i) {
            // Four spots at -0.675, -0.225, 0.225 and 0.675 of hw, with every second one 8 px
            // lower.
            V2 s{cx + (i - 1.5f) * hw * 0.45f, cy - hh * 0.55f + (i % 2) * 8.f};
            c.FillInside(Circle(s, 3.5f), k.feature);
        }
    }
    if (!behind && k.featureKind != "spots") DrawFeature(c, k, p, top, cx, cy, hw, hh);
    DrawFace(c, k, p, cx, cy, hw, hh);
    DrawCostume(c, k, p, top, cx, cy, hw, hh);
    if (p.punch >= 0) {
        // The fist travels 14 px as punch goes from 0 to 1. A round body at punch 1 and sx 1.08
        // has hw = 28.08, so the fist centre is at x = 89.7, and the burst 9 px further still
        // needs the space on the right.
        V2 fist{cx + hw * 0.7f + p.punch * 14, cy + hh * 0.2f};
        c.FillOutlined(Capsule({cx + hw * 0.4f, cy + hh * 0.25f}, fist, 3.5f), Solid(k.bodyDark), k.rim, 2);
        c.FillOutlined(Circle(fist, 7), Solid(k.body), k.rim, 2.5f);
        c.Fill(Circle({fist.x - 2, fist.y - 2}, 2), {1, 1, 1, 0.6f});
        if (p.impact) c.Fill(Star({fist.x + 9, fist.y}, 11, 5, 6, 0.2f), {1, 0.95f, 0.5f, 0.95f});
    }
    if (p.dizzy) {
        for (int i = 0; i < 3; ++i) {
            // Three stars a third of a turn apart on a flat ellipse, 20 px wide and 5 px high to
            // each side, which looks like a ring circling the head.
            float a = i * 2 * kPi / 3 + p.spin;
            c.Fill(Star({cx + std::cos(a) * 20, top - 4 + std::sin(a) * 5}, 5, 2.2f, 5), {1, 0.9f, 0.3f, 1});
        }
    }
    // The tints come last so that they colour everything already painted, costume, fist and stars
    // included.
    if (p.flash > 0) c.Tint({1, 1, 1, 1}, p.flash);
    if (p.hurt > 0) c.Tint({1, 0.25f, 0.25f, 1}, p.hurt);
    return c;
}

}  // namespace

// Renders the four clips for one skin. A clip's frame count is the number of poses pushed, and
// each canvas list is moved into the atlas, so it must not be used after its AddClip call.
Atlas BuildCharacterAtlas(const SourceFile& f, const std::string& name) {
    Skin k = LoadSkin(f, name);
    Atlas a;
    a.name = "Character_" + name;
    a.unitsPerPixel = 2;
    const std::string base = "Sprites/Characters/" + name + "/";
    // (100 - 92) / 100 = 0.08, measured from the bottom edge. Passing the same pivot to each clip
    // keeps the feet in place when the game switches between them.
    const float pivotY = (kFrameH - kFeetY) / kFrameH;

    std::vector<Canvas> idle;
    for (int i = 0; i < 8; ++i) {
        Pose p;
        // One full sine period over 8 frames: a ninth frame would equal the first, so the loop has
        // no jump. Height and width move in opposite directions, e.g. sy 1.04 with sx 0.97 at i =
        // 2.
        float s = std::sin(2 * kPi * i / 8);
        p.sy = 1 + 0.04f * s;
        p.sx = 1 - 0.03f * s;
        // A blink of a single frame, at the lowest point of the breath.
        if (i == 6) p.eyes = Eyes::Closed;
        idle.push_back(DrawCharacter(k, p));
    }
    a.AddClip(base + "Idle", "standing (loop)", 10, true, std::move(idle), 0.5f, pivotY);

    std::vector<Canvas> jump;
    // Columns are sx, sy, lift and an airborne flag that picks the face: crouch, three frames in
    // the air, landing squash, settle. The second frame reaches highest; a tall body has its top
    // at y = 18.9 there, and a flame rising 18 px above that just fits the frame.
    const float js[6][4] = {{1.14f, 0.84f, 0, 0}, {0.86f, 1.18f, 4, 1}, {1.0f, 1.04f, 8, 1},
                            {0.92f, 1.1f, 5, 1},  {1.16f, 0.82f, 0, 0}, {1.02f, 0.97f, 0, 0}};
    for (const auto& j : js) {
        Pose p;
        p.sx = j[0], p.sy = j[1], p.lift = j[2];
        p.mouth = j[3] > 0 ? Mouth::Open : Mouth::Smile;
        p.eyes = j[3] > 0 ? Eyes::Wide : Eyes::Open;
        jump.push_back(DrawCharacter(k, p));
    }
    a.AddClip(base + "Jump", "one move (6 frames; the game plays it at 18 fps)", 18, false, std::move(jump), 0.5f, pivotY);

    std::vector<Canvas> brk;
    // Columns are lean, punch and impact: two frames leaning back, two striking, one recovering.
    // The last row's punch of -1 removes the fist and returns to the neutral pose.
    const float bs[6][3] = {{-0.12f, 0.1f, 0}, {-0.16f, 0.0f, 0}, {0.2f, 1.0f, 1}, {0.16f, 0.9f, 1}, {0.06f, 0.4f, 0}, {0, -1, 0}};
    for (const auto& b : bs) {
        Pose p;
        p.lean = b[0];
        p.punch = b[1];
        p.impact = b[2] > 0;
        p.eyes = b[1] >= 0 ? Eyes::Squint : Eyes::Open;
        p.mouth = b[2] > 0 ? Mouth::Grit : Mouth::Smile;
        p.sx = b[2] > 0 ? 1.08f : 1.f;
        p.sy = b[2] > 0 ? 0.94f : 1.f;
        brk.push_back(DrawCharacter(k, p));
    }
    a.AddClip(base + "BreakBlock", "punching a block (6 frames; played at 18 fps)", 18, false, std::move(brk), 0.5f, pivotY);

    std::vector<Canvas> hit;
    for (int i = 0; i < 6; ++i) {
        Pose p;
        // White on the first frame, then red on frames 1 and 3 with a plain frame between them, so
        // the hit flickers.
        p.flash = i == 0 ? 0.75f : 0;
        p.hurt = (i == 1 || i == 3) ? 0.4f : 0;
        p.sy = i < 2 ? 0.8f : (i < 4 ? 1.08f : 1.f);
        p.sx = i < 2 ? 1.16f : (i < 4 ? 0.95f : 1.f);
        // Rocks between -0.1 and 0.1 radians and stands straight on the last frame, where size,
        // eyes and stars also return to normal.
        p.lean = (i % 2 ? 0.1f : -0.1f) * (i < 5 ? 1 : 0);
        p.eyes = i < 5 ? Eyes::Cross : Eyes::Open;
        p.mouth = Mouth::Oh;
        p.dizzy = i >= 1 && i < 5;
        p.spin = i * 0.7f;
        hit.push_back(DrawCharacter(k, p));
    }
    a.AddClip(base + "TakeHit", "hit by a hazard", 12, false, std::move(hit), 0.5f, pivotY);
    return a;
}

}  // namespace gf::bake
