/*
 * Turns a JSON script of short texts into one PNG per language and picture. BakePictures checks
 * the whole script first, so a bad entry stops the run before a folder is created, then takes the
 * colours from the common art file and draws code by code. DrawPicture shrinks the text to fit,
 * copies its glyphs from the atlas into a coverage mask, turns the mask into a signed distance
 * field and paints that field several times, grown, shifted or shrunk. The glyph atlas is shared
 * global state that each layout resets, so only the quads of the latest layout may be read against
 * it.
 */
#include "CountdownPictures.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "Png.h"
#include "Source.h"
#include "platform/ui/Font.h"
#include "platform/ui/GlyphAtlas.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Utf8.h"

namespace gf::countdown {

namespace {

namespace fs = std::filesystem;
using bake::BakeError;
using bake::Canvas;
using bake::Shape;
using bake::V2;
using nlohmann::json;

// The line is given as 0 because parsed JSON values carry no line numbers. Being noreturn, it
// works as a guard: callers read the checked value straight after it.
[[noreturn]] void Bad(const std::string& file, const std::string& message) { throw BakeError(file + ":0: " + message); }

// A code becomes a folder name under LocalizedTextures, so dots, slashes and lower case are
// refused. Hyphens may not stand at either end: ENG passes, ENG- fails.
bool IsCode(const std::string& s) {
    return !s.empty() && s.front() != '-' && s.back() != '-' &&
           std::all_of(s.begin(), s.end(), [](char c) { return (c >= 'A' && c <= 'Z') || c == '-'; });
}
// The name becomes the stem of the PNG's file name; an empty one fails.
bool IsName(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}
// OpenFonts joins this to the fonts folder, so separators and a leading dot are refused:
// "../x.ttf" fails.
bool IsFontFile(const std::string& s) {
    return !s.empty() && s.front() != '.' && s.find('/') == std::string::npos && s.find('\\') == std::string::npos;
}

// A missing key gives the fallback with no range check. A key that is present must hold an
// integer, with lo and hi both allowed; 200.0 counts as floating point and is refused.
int ReadInt(const std::string& file, const std::string& where, const json& o, const char* key, int fallback, int lo,
            int hi) {
    if (!o.contains(key)) return fallback;
    const json& v = o.at(key);
    if (!v.is_number_integer() || v.get<int>() < lo || v.get<int>() > hi)
        Bad(file, where + "." + key + " must be a whole number in " + std::to_string(lo) + ".." + std::to_string(hi));
    return v.get<int>();
}

// Squared Euclidean distance transform of one row or column (Felzenszwalb and Huttenlocher):
// the lower envelope of the parabolas rooted at every sample. Doubles: "no seed" is 1e12.
void Edt1D(const std::vector<double>& f, std::vector<double>& d, std::vector<int>& v, std::vector<double>& z) {
    // The length comes from f alone. v and z are scratch space the caller sizes for the longest
    // line: v needs n entries and z needs n + 1.
    const int n = int(f.size());
    const double inf = std::numeric_limits<double>::infinity();
    // Position where the parabolas rooted at q and p meet; right of it the later root q is the
    // nearer one. For f = {0, 1e12, 1e12, 0}, cross(3, 0) = 9 / 6 = 1.5, so samples 0 and 1 belong
    // to root 0, and 2 and 3 to root 3.
    auto cross = [&](int q, int p) {
        return ((f[size_t(q)] + double(q) * q) - (f[size_t(p)] + double(p) * p)) / double(2 * q - 2 * p);
    };
    // k is the index of the last parabola in the envelope: v[k] is its root, and it is lowest
    // between z[k] and z[k + 1].
    int k = 0;
    v[0] = 0;
    // Minus infinity stops the popping loop below at k = 0, since no finite crossing is that
    // small. This is also why "no seed" is a large finite number: two infinities would subtract to
    // NaN.
    z[0] = -inf;
    z[1] = inf;
    for (int q = 1; q < n; ++q) {
        double s = cross(q, v[size_t(k)]);
        while (s <= z[size_t(k)]) s = cross(q, v[size_t(--k)]);
        ++k;
        v[size_t(k)] = q;
        z[size_t(k)] = s;
        z[size_t(k) + 1] = inf;
    }
    // Second sweep: q only grows, so k only moves forward and the whole line costs linear time.
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[size_t(k) + 1] < double(q)) ++k;
        const int p = v[size_t(k)];
        d[size_t(q)] = double(q - p) * double(q - p) + f[size_t(p)];
    }
}

// Squared distance from every pixel to the nearest pixel where `seed` is set.
std::vector<float> DistanceSquared(const std::vector<uint8_t>& seed, int w, int h) {
    // The squared distance splits by axis, so a pass over the columns followed by one over the
    // rows, fed with the column results, gives the exact 2D value. With no seed set, every result
    // stays at 1e12 or thereabouts.
    std::vector<double> g(seed.size());
    for (size_t i = 0; i < seed.size(); ++i) g[i] = seed[i] ? 0.0 : 1e12;
    const int n = std::max(w, h);
    std::vector<double> f, d;
    std::vector<int> v(size_t(n) + 1);
    std::vector<double> z(size_t(n) + 2);
    f.resize(size_t(h));
    d.resize(size_t(h));
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) f[size_t(y)] = g[size_t(y) * size_t(w) + size_t(x)];
        Edt1D(f, d, v, z);
        for (int y = 0; y < h; ++y) g[size_t(y) * size_t(w) + size_t(x)] = d[size_t(y)];
    }
    // Edt1D takes its length from f, so the buffers must change from column to row length before
    // the second pass.
    f.resize(size_t(w));
    d.resize(size_t(w));
    for (int y = 0; y < h; ++y) {
        std::copy_n(g.begin() + long(y) * w, w, f.begin());
        Edt1D(f, d, v, z);
        std::copy_n(d.begin(), w, g.begin() + long(y) * w);
    }
    return std::vector<float>(g.begin(), g.end());
}

// A signed distance field (pixels, negative inside) sampled bilinearly as a Shape.
Shape FieldShape(std::shared_ptr<std::vector<float>> field, int w, int h) {
    // The lambda holds the shared pointer, so the field lives as long as any copy of the shape.
    Shape s;
    s.box = {0, 0, float(w), float(h)};
    s.sdf = [field, w, h](V2 p) {
        // Field values belong to pixel centres, hence the half-pixel shift: p.x = 2.0 gives 1.5,
        // an even blend of columns 1 and 2.
        const float fx = p.x - 0.5f, fy = p.y - 0.5f;
        const float cx = std::clamp(fx, 0.0f, float(w - 1)), cy = std::clamp(fy, 0.0f, float(h - 1));
        // Outside the grid the nearest border value is used plus the distance to it, so grown or
        // shifted shapes still get rising values there.
        const float beyond = std::hypot(fx - cx, fy - cy);
        // Stopping at w - 2 keeps the right-hand neighbour in range at the last column; a field
        // one pixel wide uses column 0 twice.
        const int x0 = std::min(int(cx), w - 2 < 0 ? 0 : w - 2), y0 = std::min(int(cy), h - 2 < 0 ? 0 : h - 2);
        const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
        const float tx = cx - float(x0), ty = cy - float(y0);
        auto at = [&](int x, int y) { return (*field)[size_t(y) * size_t(w) + size_t(x)]; };
        const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * tx;
        const float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * tx;
        return top + (bottom - top) * ty + beyond;
    };
    return s;
}

// Glyph coverage of the whole picture, in canvas pixels, before it becomes a distance field.
struct TextMask {
    int w = 0, h = 0;
    std::vector<float> coverage;  // 0..1, row-major, y down
};

// Bounds of all quads of one layout; the numbers mean nothing while `empty` is true.
struct LaidOut {
    float minX = 0, maxX = 0, minY = 0, maxY = 0;  // glyph box, generator pixels, y up
    bool empty = true;
};

// Fallbacks are added in script order. One missing or unreadable file fails the whole chain, even
// if the text at hand would not need it.
std::shared_ptr<Font> OpenFonts(const PictureScript& script, const std::string& fontsDir) {
    auto open = [&](const std::string& file) {
        const std::string path = fontsDir + "/" + file;
        if (!fs::exists(path)) throw BakeError(path + ":0: font file missing (the fonts are copied into assets/Fonts)");
        std::shared_ptr<Font> f = Font::FromFiles(file, path, "");
        if (!f || !f->regular()) throw BakeError(path + ":0: not a font");
        return f;
    };
    std::shared_ptr<Font> main = open(script.font);
    for (const std::string& fb : script.fallbacks) main->AddFallback(open(fb));
    return main;
}

LaidOut Layout(TextLayout& layout, const Font& font, const std::string& text, int fontSize) {
    // A fresh glyph page per picture: the page never fills up, so every quad stays valid.
    GlyphAtlas::Reset();
    TextGenerationSettings s;
    s.font = &font;
    s.fontSize = fontSize;
    s.richText = false;
    s.textAnchor = TextAnchor::MiddleCenter;
    // Overflow is asked for both ways because fitting is done by DrawPicture, which lays the text
    // out again at a smaller size.
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    s.generationExtents = {4096, 1024};
    layout.Populate(text, s);
    LaidOut r;
    for (const TextQuad& q : layout.quads()) {
        // The first quad replaces the zero defaults; otherwise the box would always stretch to
        // include the origin.
        if (r.empty) r = {q.left, q.right, q.bottom, q.top, false};
        r.minX = std::min(r.minX, q.left);
        r.maxX = std::max(r.maxX, q.right);
        r.minY = std::min(r.minY, q.bottom);
        r.maxY = std::max(r.maxY, q.top);
    }
    return r;
}

}  // namespace

PictureScript ParsePictureScript(const std::string& file, const std::string& jsonText) {
    // With exceptions turned off, broken JSON comes back as a discarded value, so it is reported
    // as a BakeError like the other faults.
    json doc = json::parse(jsonText, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) Bad(file, "not a JSON object");
    PictureScript script;
    if (!doc.contains("font") || !doc.at("font").is_string() || !IsFontFile(doc.at("font").get<std::string>()))
        Bad(file, "font must name a file of assets/Fonts");
    script.font = doc.at("font").get<std::string>();
    if (doc.contains("fallbacks")) {
        if (!doc.at("fallbacks").is_array()) Bad(file, "fallbacks must be a list of font files");
        for (const json& f : doc.at("fallbacks")) {
            if (!f.is_string() || !IsFontFile(f.get<std::string>())) Bad(file, "fallbacks holds " + f.dump());
            script.fallbacks.push_back(f.get<std::string>());
        }
    }
    if (!doc.contains("pictures") || !doc.at("pictures").is_object() || doc.at("pictures").empty())
        Bad(file, "pictures must map each picture name to its texts");
    // Gathers the codes of every picture. The completeness check has to wait until this loop ends:
    // if one picture has ENG and ARA and another only ENG, the second is refused for ARA.
    std::set<std::string> codes;
    for (const auto& [name, body] : doc.at("pictures").items()) {
        if (!IsName(name)) Bad(file, "picture name \"" + name + "\" may hold only a-z, 0-9 and _");
        if (!body.is_object() || !body.contains("texts") || !body.at("texts").is_object() || body.at("texts").empty())
            Bad(file, "pictures." + name + " needs a \"texts\" object");
        PictureEntry entry;
        entry.name = name;
        entry.height = ReadInt(file, "pictures." + name, body, "height", entry.height, 32, 1024);
        entry.maxWidth = ReadInt(file, "pictures." + name, body, "maxWidth", entry.maxWidth, 32, 2048);
        entry.fontSize = ReadInt(file, "pictures." + name, body, "fontSize", entry.fontSize, 8, 300);
        for (const auto& [code, text] : body.at("texts").items()) {
            if (!IsCode(code)) Bad(file, "pictures." + name + ": language code \"" + code + "\" is not ABC or ABC-DEF");
            // Only spaces and tabs count as blank here; a text that passes but lays out no glyph
            // is refused later by DrawPicture.
            if (!text.is_string() || text.get<std::string>().find_first_not_of(" \t") == std::string::npos)
                Bad(file, "pictures." + name + "." + code + " must be a non-blank text");
            entry.texts[code] = text.get<std::string>();
            codes.insert(code);
        }
        script.pictures.push_back(std::move(entry));
    }
    script.codes.assign(codes.begin(), codes.end());
    for (const PictureEntry& p : script.pictures)
        for (const std::string& code : script.codes)
            if (!p.texts.count(code)) Bad(file, "pictures." + p.name + " has no text for " + code);
    std::sort(script.pictures.begin(), script.pictures.end(),
              [](const PictureEntry& a, const PictureEntry& b) { return a.name < b.name; });
    return script;
}

Canvas DrawPicture(const PictureScript& script, const PictureEntry& entry, const std::string& text,
                   const std::string& fontsDir, const PictureColours& colours) {
    std::shared_ptr<Font> font = OpenFonts(script, fontsDir);
    // A letter no font of the chain has would be drawn as the missing-glyph box: refuse it here
    // rather than ship a picture of boxes.
    std::vector<DecodedChar> chars;
    DecodeUtf8(text, chars);
    for (const DecodedChar& ch : chars) {
        // These two draw nothing, so they need no glyph. Any other code point, a tab included,
        // must be found in the chain.
        if (ch.codepoint == U' ' || ch.codepoint == 0xA0) continue;
        const Font::FaceChoice face = font->FaceFor(ch.codepoint, false);
        if (!face.face || !face.face->HasGlyph(ch.codepoint)) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "U+%04X", unsigned(ch.codepoint));
            throw BakeError("\"" + text + "\" (" + entry.name + "): no font of " + script.font + " and its fallbacks has " +
                            hex);
        }
    }
    TextLayout layout;

    // Room for the dark rim (8% of the letter size) and the drop under it (5% lower still).
    auto marginFor = [](float px) { return std::ceil(px * 0.13f) + 4.0f; };
    int size = entry.fontSize;
    LaidOut box = Layout(layout, *font, text, size);
    if (box.empty) throw BakeError("\"" + text + "\" lays out no glyph with " + script.font);
    // Margin and glyph box both change with the size, so the fit is measured again after each
    // shrink. At size 200 the margin is 30; a box 1880 wide with maxWidth 1000 gives 940 / 1880 =
    // 0.5, so size 100. There the margin is 17, and a box of 940 fits in 966. Text that already
    // fits is never enlarged.
    for (int pass = 0; pass < 3; ++pass) {
        const float margin = marginFor(float(size));
        const float fitW = (float(entry.maxWidth) - 2 * margin) / (box.maxX - box.minX);
        const float fitH = (float(entry.height) - 2 * margin) / (box.maxY - box.minY);
        const float fit = std::min(fitW, fitH);
        if (fit >= 1.0f) break;
        size = std::max(8, int(std::floor(float(size) * fit)));
        box = Layout(layout, *font, text, size);
    }

    // The margin is worked out again for the final size, since the loop may have ended right after
    // a shrink.
    const float px = float(size);
    const float margin = marginFor(px);
    const int w = int(std::ceil(box.maxX - box.minX + 2 * margin));
    const int h = entry.height;
    // Generator pixels (y up) to canvas pixels (y down): the glyph box centred in the picture.
    const float offX = margin - box.minX;
    // With h = 320 and a box from -70 to 70, offY is 230 - 70 = 160, so the glyphs span rows 90 to
    // 230 with 90 free on both sides.
    const float offY = std::round((float(h) + (box.maxY - box.minY)) * 0.5f) + box.minY;

    TextMask mask{w, h, std::vector<float>(size_t(w) * size_t(h), 0.0f)};
    const GlyphAtlas& atlas = GlyphAtlas::Instance();
    for (const TextQuad& q : layout.quads()) {
        // Texture coordinates become texel positions in the page filled by the last Layout call;
        // v0 is read as the glyph's top row.
        const int ax = int(std::lround(q.u0 * float(atlas.size()))), ay = int(std::lround(q.v0 * float(atlas.size())));
        const int gw = int(q.right - q.left), gh = int(q.top - q.bottom);
        const int cx = int(std::lround(offX + q.left)), cy = int(std::lround(offY - q.top));
        for (int r = 0; r < gh; ++r)
            for (int c = 0; c < gw; ++c) {
                const int x = cx + c, y = cy + r;
                if (x < 0 || y < 0 || x >= w || y >= h) continue;
                float& m = mask.coverage[size_t(y) * size_t(w) + size_t(x)];
                // Quads may overlap, and taking the maximum keeps the blank border of one glyph
                // from erasing its neighbour.
                m = std::max(m, float(atlas.CoverageAt(ax + c, ay + r)) / 255.0f);
            }
    }

    std::vector<uint8_t> inside(mask.coverage.size()), outside(mask.coverage.size());
    for (size_t i = 0; i < mask.coverage.size(); ++i) {
        inside[i] = mask.coverage[i] >= 0.5f;
        outside[i] = !inside[i];
    }
    // Two transforms are needed because each gives distances on one side of the outline only and
    // zero on the other.
    const std::vector<float> toInside = DistanceSquared(inside, w, h);
    const std::vector<float> toOutside = DistanceSquared(outside, w, h);
    auto field = std::make_shared<std::vector<float>>(mask.coverage.size());
    for (size_t i = 0; i < field->size(); ++i) {
        const float c = mask.coverage[i];
        // Distances run between pixel centres, while the outline lies halfway. A solid pixel
        // beside a blank one gets 0.5 - 1 = -0.5 and the blank one 1 - 0.5 = 0.5, so zero falls
        // between them. A pixel covered 0.75 gets -0.25.
        if (c > 0.0f && c < 1.0f) (*field)[i] = 0.5f - c;  // edge pixels: coverage is the better estimate
        else (*field)[i] = inside[i] ? 0.5f - std::sqrt(toOutside[i]) : std::sqrt(toInside[i]) - 0.5f;
    }
    const Shape t = FieldShape(field, w, h);

    Canvas canvas(w, h);
    // Painted from back to front: wide rim, darker drop, letters, highlight. At px = 200 the rim
    // reaches 15 + 3 = 18 pixels and the drop 10 + 6 = 16 downwards, both within the margin of 30.
    // Raising these factors means raising marginFor too.
    const float rim = px * 0.075f;
    const float top = offY - box.maxY, bottom = offY - box.minY;
    canvas.Fill(bake::Grow(t, rim + 3), colours.textRim);
    canvas.Fill(bake::Transformed(bake::Grow(t, rim * 0.4f), {0, px * 0.05f}, 1, 1, {0, 0}),
                bake::Darken(colours.textRim, 0.2f));
    canvas.Fill(t, bake::Linear({0, top}, colours.textLight, {0, bottom}, colours.text));
    // The highlight is the letter shrunk by 4.5% of its size and moved slightly up and left, in
    // white at 40% opacity.
    canvas.FillInside(bake::Transformed(bake::Grow(t, -px * 0.045f), {-px * 0.012f, -px * 0.018f}, 1, 1, {0, 0}),
                      bake::Rgba{1, 1, 1, 0.4f});
    return canvas;
}

PicturesResult BakePictures(const std::string& scriptFile, const std::string& commonArt, const std::string& fontsDir,
                            const std::string& outDir) {
    const PictureScript script = ParsePictureScript(scriptFile, bake::ReadFileText(scriptFile));
    const bake::SourceFile common = bake::LoadSource(commonArt);
    const bake::Palette palette(common.Get("palette"));
    const PictureColours colours{palette.Get("text"), palette.Get("textLight"), palette.Get("textRim")};

    PicturesResult result;
    for (const std::string& code : script.codes) {
        const std::string dir = outDir + "/LocalizedTextures/" + code;
        fs::create_directories(dir);
        for (const PictureEntry& entry : script.pictures) {
            const Canvas c = DrawPicture(script, entry, entry.texts.at(code), fontsDir, colours);
            const std::string target = dir + "/" + entry.name + ".png";
            // Written under a temporary name and then renamed, so a failed write leaves no partial
            // file under the final name.
            bake::WritePng(target + ".tmp", c.W(), c.H(), c.ToRgba8());
            fs::rename(target + ".tmp", target);
            result.bytes += fs::file_size(target);
            result.files.push_back("LocalizedTextures/" + code + "/" + entry.name + ".png");
        }
    }
    // Path order differs from code order: "-" sorts before "/", so files of ENG-X come before
    // those of ENG.
    std::sort(result.files.begin(), result.files.end());
    // The stamp comes last, so it is replaced only after every picture is in place; an earlier
    // failure leaves the old stamp untouched.
    const std::string stamp = outDir + "/LocalizedTextures/pictures-manifest.txt";
    std::ofstream m(stamp + ".tmp", std::ios::binary);
    for (const std::string& f : result.files) m << "file " << f << "\n";
    // Closing flushes the stream, so the test after it also catches errors that show up only at
    // the final write.
    m.close();
    if (!m) throw BakeError(stamp + ":0: cannot write");
    fs::rename(stamp + ".tmp", stamp);
    return result;
}

}  // namespace gf::countdown
