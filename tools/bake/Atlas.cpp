/*
 * Collects named pictures and frame clips, packs the pictures into one texture and writes it as a
 * PNG with a JSON index. AddSprite and AddClip fill the atlas; WriteAtlas then checks the names,
 * asks PackAtlas for positions, copies the pixels with their gutters and writes both files.
 * PackAtlas tries many texture widths through TryPack and keeps the best. Positions are indexed
 * like Atlas::sprites throughout, whatever order the packing visits them in.
 */
#include "Atlas.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <set>
#include <sstream>

#include "Png.h"

namespace gf::bake {

namespace {
constexpr int kGutter = 2;     // pixels of edge colour around every sprite
// Limit for both sides. It is a multiple of 16, so rounding a height that fits up to 16 px cannot
// push it past the limit.
constexpr int kMaxSide = 2048;

// Escapes quotes and backslashes only, so names must hold no control characters.
std::string JsonEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// Four significant digits, and a ".0" for whole numbers so they still read as floats: 2 becomes
// "2.0", 0.08 stays "0.08".
std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4g", double(v));
    std::string s = buf;
    if (s.find('.') == std::string::npos && s.find('e') == std::string::npos) s += ".0";
    return s;
}

// Shelf packing, tallest first (ties by name), at one texture width. Textures need not be
// powers of two for our renderers, so sizes are only rounded up to 16 px.
bool TryPack(const Atlas& a, const std::vector<size_t>& order, int texW, std::vector<PlacedSprite>& out, int& usedH) {
    int x = 0, y = 0, shelfH = 0;
    for (size_t i : order) {
        int w = a.sprites[i].image.W() + 2 * kGutter, h = a.sprites[i].image.H() + 2 * kGutter;
        if (w > texW) return false;
        // The shelf is full, so the next one starts below its tallest sprite. Because order runs
        // from tall to short, that is the first sprite on the shelf.
        if (x + w > texW) {
            y += shelfH;
            x = 0;
            shelfH = 0;
        }
        // Stored under the sprite's own index, not its place in order, and pointing at the picture
        // itself, inside the gutter.
        out[i] = {x + kGutter, y + kGutter};
        x += w;
        shelfH = std::max(shelfH, h);
    }
    usedH = y + shelfH;
    return usedH <= kMaxSide;
}
}  // namespace

void Atlas::AddSprite(const std::string& n, const std::string& use, Canvas image, float px, float py) {
    sprites.push_back({n, use, std::move(image), px, py});
}

// Frames become ordinary sprites, and the clip refers to them by name in playing order.
// ManifestMarkdown recognises them by the "frame " at the start of their use text, so keep that
// wording in step.
void Atlas::AddClip(const std::string& base, const std::string& use, float fps, bool loop, std::vector<Canvas> frames,
                    float px, float py) {
    Clip c{base, use, fps, loop, {}};
    for (size_t i = 0; i < frames.size(); ++i) {
        std::string n = base + "_" + std::to_string(i);
        sprites.push_back({n, "frame " + std::to_string(i) + " of " + base, std::move(frames[i]), px, py});
        c.frames.push_back(n);
    }
    clips.push_back(std::move(c));
}

std::vector<PlacedSprite> PackAtlas(const Atlas& a, int& texW, int& texH) {
    std::vector<size_t> order(a.sprites.size());
    std::iota(order.begin(), order.end(), 0);
    // The tie on names makes the layout independent of the order in which sprites were added, as
    // long as names are unique.
    std::stable_sort(order.begin(), order.end(), [&](size_t l, size_t r) {
        if (a.sprites[l].image.H() != a.sprites[r].image.H()) return a.sprites[l].image.H() > a.sprites[r].image.H();
        return a.sprites[l].name < a.sprites[r].name;
    });
    std::vector<PlacedSprite> placed(a.sprites.size()), trial(a.sprites.size());
    int widest = 0;
    for (const SpriteImage& s : a.sprites) widest = std::max(widest, s.image.W() + 2 * kGutter);
    // Every width in 16-px steps: keep the smallest texture, and of equal ones the squarer.
    long long bestArea = -1;
    int bestSide = 0;
    // Starts at the widest sprite with gutters, rounded up: 100 px gives 112. An atlas without
    // sprites ends up as 16 x 16.
    for (int w = std::max(16, (widest + 15) / 16 * 16); w <= kMaxSide; w += 16) {
        int usedH = 0;
        if (!TryPack(a, order, w, trial, usedH)) continue;
        int h = std::max(16, (usedH + 15) / 16 * 16);
        long long area = (long long)w * h;
        int side = std::max(w, h);
        // 256 x 1024 and 512 x 512 have equal areas; the second replaces the first because its
        // longer side is 512, not 1024.
        if (bestArea < 0 || area < bestArea || (area == bestArea && side < bestSide)) {
            bestArea = area, bestSide = side;
            texW = w, texH = h;
            // A copy, since the next width overwrites trial.
            placed = trial;
        }
    }
    if (bestArea >= 0) return placed;
    throw BakeError("atlas " + a.name + ":0: sprites do not fit in 2048 x 2048");
}

size_t WriteAtlas(const Atlas& a, const std::string& dir) {
    // Sprites and clips share one set of names, so a clip may not be called like a sprite either.
    // The check runs before anything is written.
    std::set<std::string> names;
    for (const SpriteImage& s : a.sprites)
        if (!names.insert(s.name).second) throw BakeError("atlas " + a.name + ":0: sprite name repeats: " + s.name);
    for (const Clip& c : a.clips) {
        if (!names.insert(c.name).second) throw BakeError("atlas " + a.name + ":0: clip name repeats: " + c.name);
    }
    int tw = 0, th = 0;
    std::vector<PlacedSprite> placed = PackAtlas(a, tw, th);
    std::vector<uint8_t> tex(size_t(tw) * th * 4, 0);
    for (size_t i = 0; i < a.sprites.size(); ++i) {
        std::vector<uint8_t> px = a.sprites[i].image.ToRgba8();
        int w = a.sprites[i].image.W(), h = a.sprites[i].image.H();
        // Colour of fully transparent pixels: the nearest opaque-ish neighbour's, alpha kept 0.
        for (int pass = 0; pass < 3; ++pass) {
            // Reading px while writing next makes a pass spread colour by exactly one pixel in
            // each direction, whatever the scan order. Three passes therefore reach three pixels
            // out from the drawn edge.
            std::vector<uint8_t> next = px;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    uint8_t* o = &next[(size_t(y) * w + x) * 4];
                    if (px[(size_t(y) * w + x) * 4 + 3] != 0 || (o[0] | o[1] | o[2])) continue;
                    int sum[3] = {0, 0, 0}, n = 0;
                    for (int k = 0; k < 4; ++k) {
                        int nx = x + (k == 0) - (k == 1), ny = y + (k == 2) - (k == 3);
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        const uint8_t* q = &px[(size_t(ny) * w + nx) * 4];
                        // A transparent black neighbour has no colour to pass on yet; counting it
                        // would darken the average.
                        if (q[3] == 0 && !(q[0] | q[1] | q[2])) continue;
                        for (int c = 0; c < 3; ++c) sum[c] += q[c];
                        ++n;
                    }
                    if (n)
                        for (int c = 0; c < 3; ++c) o[c] = uint8_t(sum[c] / n);
                }
            px.swap(next);
        }
        // Walks the sprite plus its gutter. Clamping the source position repeats the edge pixels
        // outward, which needs a picture at least one pixel wide and high.
        for (int y = -kGutter; y < h + kGutter; ++y)
            for (int x = -kGutter; x < w + kGutter; ++x) {
                int sx = std::clamp(x, 0, w - 1), sy = std::clamp(y, 0, h - 1);
                const uint8_t* s = &px[(size_t(sy) * w + sx) * 4];
                uint8_t* d = &tex[(size_t(placed[i].y + y) * tw + placed[i].x + x) * 4];
                std::copy(s, s + 4, d);
            }
    }
    std::string png = dir + "/" + a.name + ".png";
    WritePng(png, tw, th, tex);

    std::ostringstream js;
    js << "{\"texture\": \"" << JsonEscape(a.name) << ".png\", \"unitsPerPixel\": " << Num(a.unitsPerPixel)
       << ",\n \"sprites\": [\n";
    for (size_t i = 0; i < a.sprites.size(); ++i) {
        const SpriteImage& s = a.sprites[i];
        js << "  {\"name\": \"" << JsonEscape(s.name) << "\", \"x\": " << placed[i].x << ", \"y\": " << placed[i].y
           << ", \"w\": " << s.image.W() << ", \"h\": " << s.image.H() << ", \"pivot\": [" << Num(s.pivotX) << ", "
           << Num(s.pivotY) << "]}" << (i + 1 < a.sprites.size() ? ",\n" : "\n");
    }
    js << " ],\n \"clips\": [\n";
    for (size_t i = 0; i < a.clips.size(); ++i) {
        const Clip& c = a.clips[i];
        js << "  {\"name\": \"" << JsonEscape(c.name) << "\", \"fps\": " << Num(c.fps)
           << ", \"loop\": " << (c.loop ? "true" : "false") << ", \"frames\": [";
        for (size_t f = 0; f < c.frames.size(); ++f) js << (f ? ", " : "") << "\"" << JsonEscape(c.frames[f]) << "\"";
        js << "]}" << (i + 1 < a.clips.size() ? ",\n" : "\n");
    }
    js << " ]}\n";
    std::string json = dir + "/" + a.name + ".json";
    // Binary mode keeps line ends as written, so the text's length is also the file's size, as the
    // returned sum expects.
    std::ofstream out(json, std::ios::binary);
    out << js.str();
    if (!out) throw BakeError(json + ":0: cannot write");
    out.close();
    // Opened at the end, so tellg gives the size of the PNG.
    std::ifstream pf(png, std::ios::binary | std::ios::ate);
    return size_t(pf.tellg()) + js.str().size();
}

}  // namespace gf::bake
