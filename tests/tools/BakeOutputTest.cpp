// Checks of the baked assets folder (the build bakes it before the tests run): every name the
// game asks for exists, atlases are well formed, sounds decode and loops close cleanly.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "Art.h"
#include "Bake.h"
#include "Ogg.h"
#include "Png.h"
#include "Source.h"
#include "Synth.h"
#include "generation/GameEnvironment.h"
#include "platform/Atlas.h"
#include "world/Player.h"

namespace gf::bake {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Reads the baked atlases and sounds back from disk and holds them against name lists built from
// the game's enumerations and fixed paths, then compares the committed art manifest with a freshly
// generated one. The atlas tests share one cached parse through Atlases(), while the sound tests
// decode a file anew on each Decode call. Both helpers record a read problem as a non-fatal
// failure and still return what they have, so one run can list several bad assets. The assets
// folder is only read; the seam self-check writes its own sounds to a temporary folder.
const std::string kAssets = GF_ASSETS_DIR;

// Position and size in texture pixels. The right and bottom edges, x + w and y + h, are exclusive.
struct Rect {
    int x, y, w, h;
};

// One atlas as raw JSON, bypassing the game's loader, so the tests can see entries the loader
// would drop. The texture size comes from the PNG itself, not from the JSON.
struct AtlasFile {
    std::string name;
    json doc;
    int texW = 0, texH = 0;
};

// The static is filled on the first call, so a PNG failure is reported under whichever test
// happens to call first. Callers share the same documents and get them const.
const std::vector<AtlasFile>& Atlases() {
    static std::vector<AtlasFile> all = [] {
        std::vector<AtlasFile> out;
        for (const auto& e : fs::directory_iterator(kAssets + "/Atlases")) {
            // The index sits in the same folder but is not treated as an atlas: the tests rely on
            // the "texture", "sprites" and "clips" keys of every document kept here.
            if (e.path().extension() != ".json" || e.path().stem() == "index") continue;
            AtlasFile a;
            a.name = e.path().stem().string();
            // Malformed JSON throws here. The static then stays uninitialised, and the next caller
            // runs the whole scan again.
            a.doc = json::parse(ReadFileText(e.path().string()));
            std::vector<uint8_t> px;
            std::string err;
            // The decoded pixels are discarded; the read proves that the texture opens and
            // supplies its dimensions. An atlas whose texture fails is still added, so its names
            // take part in the other checks.
            if (!ReadPng(kAssets + "/Atlases/" + a.doc.at("texture").get<std::string>(), a.texW, a.texH, px, err))
                ADD_FAILURE() << a.name << ": " << err;
            out.push_back(std::move(a));
        }
        return out;
    }();
    return all;
}

// Sprites and clips go into one set, so a required name is satisfied by either kind, from
// whichever atlas holds it. Names that occur twice collapse into one.
std::set<std::string> AllSpriteAndClipNames() {
    std::set<std::string> names;
    for (const AtlasFile& a : Atlases()) {
        for (const json& s : a.doc.at("sprites")) names.insert(s.at("name").get<std::string>());
        for (const json& c : a.doc.at("clips")) names.insert(c.at("name").get<std::string>());
    }
    return names;
}

TEST(BakedAtlases, RectanglesLieInsideTheirTextureAndNeverOverlap) {
    ASSERT_FALSE(Atlases().empty());
    for (const AtlasFile& a : Atlases()) {
        EXPECT_LE(a.texW, 2048) << a.name;
        EXPECT_LE(a.texH, 2048) << a.name;
        std::vector<Rect> rects;
        for (const json& s : a.doc.at("sprites")) {
            Rect r{s.at("x"), s.at("y"), s.at("w"), s.at("h")};
            // A rectangle may end exactly on the texture's edge: x = 1952 with w = 96 reaches 2048
            // and passes in a texture 2048 wide. An empty rectangle fails.
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= a.texW && r.y + r.h <= a.texH)
                << a.name << " " << s.at("name");
            // The pivot is a fraction from 0 to 1 on each axis, both ends allowed.
            float px = s.at("pivot")[0], py = s.at("pivot")[1];
            EXPECT_TRUE(px >= 0 && px <= 1 && py >= 0 && py <= 1) << s.at("name");
            // Added even after a failed check, so that indices in rects match those in the
            // "sprites" array, which the overlap message below depends on.
            rects.push_back(r);
        }
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const Rect &p = rects[i], &q = rects[j];
                // Two rectangles are apart when one ends at or before the start of the other on
                // either axis. Touching is allowed: x = 0, w = 96 next to x = 96 gives 96 <= 96.
                bool apart = p.x + p.w <= q.x || q.x + q.w <= p.x || p.y + p.h <= q.y || q.y + q.h <= p.y;
                EXPECT_TRUE(apart) << a.name << ": " << a.doc["sprites"][i]["name"] << " overlaps " << a.doc["sprites"][j]["name"];
            }
    }
}

TEST(BakedAtlases, ClipFramesAreSpritesOfTheSameAtlas) {
    for (const AtlasFile& a : Atlases()) {
        // Built anew for each atlas, so a frame that names a sprite of another atlas fails.
        std::set<std::string> sprites;
        for (const json& s : a.doc.at("sprites")) sprites.insert(s.at("name").get<std::string>());
        for (const json& c : a.doc.at("clips")) {
            EXPECT_GT(c.at("fps").get<float>(), 0.f) << c.at("name");
            EXPECT_FALSE(c.at("frames").empty()) << c.at("name");
            for (const json& f : c.at("frames")) EXPECT_TRUE(sprites.count(f.get<std::string>())) << c.at("name") << " frame " << f;
        }
    }
}

// The game's own loader keeps every sprite and clip (it skips malformed entries with a log).
TEST(BakedAtlases, GameLoaderAcceptsEveryEntry) {
    for (const AtlasFile& a : Atlases()) {
        std::shared_ptr<gf::Atlas> loaded = gf::Atlas::Load(kAssets + "/Atlases/" + a.name + ".json");
        // Fatal, because the size checks below dereference the pointer.
        ASSERT_TRUE(loaded) << a.name;
        // The raw JSON gives the expected count, so an entry skipped by the loader shows up as a
        // smaller number.
        EXPECT_EQ(loaded->sprites().size(), a.doc.at("sprites").size()) << a.name;
        EXPECT_EQ(loaded->clips().size(), a.doc.at("clips").size()) << a.name;
    }
    std::shared_ptr<gf::Atlas> grass = gf::Atlas::Load(kAssets + "/Atlases/Env_Grass.json");
    ASSERT_TRUE(grass);
    std::shared_ptr<gf::Sprite> block = grass->FindSprite("Sprites/Environments/Grass/NormalBlock_01");
    ASSERT_TRUE(block);
    EXPECT_FLOAT_EQ(block->worldWidth(), 192.f);  // one cell of the grid
    std::shared_ptr<gf::AnimationClip> flow = grass->FindClip("Sprites/Environments/Grass/Elevator_MovingMid/MidFlow");
    ASSERT_TRUE(flow);
    EXPECT_EQ(flow->frameCount(), 6);
}

// The names the game's code builds from its enumerations and resource paths.
std::vector<std::string> RequiredSpriteNames() {
    // Written out separately from the atlases, so a name the baker stops producing is noticed. A
    // new resource path in the game needs an entry here to be covered.
    std::vector<std::string> n;
    for (const std::string& env : EnvironmentNames()) {
        const std::string e = "Sprites/Environments/" + env + "/", h = "Sprites/Hazards/" + env + "/",
                          fx = "Sprites/Effects/Environments/" + env + "/";
        for (const char* s : {"Crate_01", "Crate_02", "Elevator_Idle", "Elevator_MovingBase", "Elevator_MovingMid",
                              "Elevator_MovingTop", "Elevator_MovingMid/MidFlow", "FloatingBlock", "Background", "Scaffolding"})
            n.push_back(e + s);
        for (int i = 1; i <= 6; ++i) n.push_back(e + "NormalBlock_0" + std::to_string(i));
        for (int i = 1; i <= 3; ++i) n.push_back(e + "TopBlock_0" + std::to_string(i));
        for (const char* s : {"CrateBreakPfx/Break", "CrystalHitPfx/Break", "BlockBreakPfx/Break", "AmbientParticles"}) n.push_back(fx + s);
        // Everything below this line in the loop is crystal overlays and hazards, which Secret
        // does not have; the names above are required of it too.
        if (env == "Secret") continue;
        n.push_back(e + "Crystal_2Hit");
        n.push_back(e + "Crystal_3Hit");
        for (const char* s : {"Spikes", "Spikes/DownHold", "Spikes/Rattle", "Spikes/Extend", "Spikes/UpHold", "Spikes/Retract",
                              "Turret", "Turret_Cloud", "Turret_Beam", "ProjectileTrain", "Projectile"})
            n.push_back(h + s);
    }
    for (const char* s : {"Environments/DoorLocked", "Environments/DoorUnlocked", "Environments/PortalPrefab",
                          "Environments/PortalPrefab_Button", "Pickups/Coin", "Pickups/Coin/Sheen",
                          "Pickups/Coin/SheenBack", "Pickups/Coin/Spin", "Pickups/Coin_Static", "Pickups/Key", "Pickups/Key_Rayburst",
                          "Effects/CoinKeyPfx", "Effects/ShieldPrefab", "Effects/IncomingReticle", "Effects/SpeedLines",
                          "Crane/Idle", "Crane/Clamp", "Crane/Unclamp", "UI/Countdown/Ready", "UI/Countdown/Go"})
        n.push_back(std::string("Sprites/") + s);
    for (const std::string& skin : SkinNames())
        for (const char* clip : {"Idle", "Jump", "BreakBlock", "TakeHit"}) n.push_back("Sprites/Characters/" + skin + "/" + clip);
    for (const std::string& t : TrailNames()) n.push_back("Sprites/Trails/Materials/" + t);
    return n;
}

// The baker's fixed names are the game's enumerator names, in the same order.
TEST(BakedAtlases, NamesMatchTheGamesEnumerations) {
    // The sizes must match before the loop indexes the vector up to kSkinCount, hence the fatal
    // check. The same holds for trails and environments below.
    ASSERT_EQ(int(SkinNames().size()), kSkinCount);
    for (int i = 0; i < kSkinCount; ++i) EXPECT_EQ(SkinNames()[size_t(i)], SkinName(Skin(i))) << i;
    ASSERT_EQ(int(TrailNames().size()), kTrailCount - 1);  // Trail 0 is None: no material
    EXPECT_STREQ(TrailName(Trail(0)), "None");
    // Shifted by one because None has no entry: TrailNames()[0] belongs to Trail(1), and the last
    // entry to Trail(kTrailCount - 1).
    for (int i = 1; i < kTrailCount; ++i) EXPECT_EQ(TrailNames()[size_t(i - 1)], TrailName(Trail(i))) << i;
    ASSERT_EQ(int(EnvironmentNames().size()), kGameEnvironmentCount);
    for (int i = 0; i < kGameEnvironmentCount; ++i)
        EXPECT_EQ(EnvironmentNames()[size_t(i)], GameEnvironmentName(GameEnvironment(i))) << i;
}

TEST(BakedAtlases, EveryNameTheGameAsksForExists) {
    EXPECT_EQ(SkinNames().size(), 30u);
    EXPECT_EQ(TrailNames().size(), 34u);  // 35 trails, None has no material
    std::set<std::string> have = AllSpriteAndClipNames();
    for (const std::string& want : RequiredSpriteNames()) EXPECT_TRUE(have.count(want)) << "missing " << want;
    // Secret has no hazards and no crystal overlays: nothing the catalogue would not load.
    for (const char* absent : {"Sprites/Environments/Secret/Crystal_2Hit", "Sprites/Hazards/Secret/Spikes"})
        EXPECT_FALSE(have.count(absent)) << absent;
}

TEST(BakedAtlases, BlocksAreOneCellAndCharactersShareTheirFrameCounts) {
    std::map<std::string, json> sprites, clips;
    for (const AtlasFile& a : Atlases()) {
        // Keyed by name across all atlases; if a name occurs twice, the entry read last is the one
        // checked.
        for (const json& s : a.doc.at("sprites")) sprites[s.at("name")] = s;
        for (const json& c : a.doc.at("clips")) clips[c.at("name")] = c;
    }
    for (const std::string& env : EnvironmentNames())
        for (const char* b : {"NormalBlock_01", "TopBlock_02", "Crate_01", "FloatingBlock"}) {
            const json& s = sprites["Sprites/Environments/" + env + "/" + b];
            EXPECT_EQ(s.value("w", 0), 96) << env << b;  // 192 world units at 2 units per pixel
            EXPECT_EQ(s.value("h", 0), 96) << env << b;
        }
    // The jump's duration is frames / 18 fps for every skin, so all skins must agree.
    for (const std::string& skin : SkinNames()) {
        // A missing clip fails here as 0 frames: the map adds a null entry for it, and its absent
        // "frames" has size 0. Six frames at 18 fps make a jump of a third of a second.
        EXPECT_EQ(clips["Sprites/Characters/" + skin + "/Jump"]["frames"].size(), 6u) << skin;
        EXPECT_EQ(clips["Sprites/Characters/" + skin + "/BreakBlock"]["frames"].size(), 6u) << skin;
    }
}

// ---- sounds ----------------------------------------------------------------------------

std::vector<float> Decode(const std::string& resource) {
    std::vector<float> pcm;
    int rate = 0, channels = 0;
    EXPECT_TRUE(ReadOgg(kAssets + "/" + resource + ".ogg", pcm, rate, channels)) << resource;
    EXPECT_EQ(rate, 48000) << resource;
    EXPECT_EQ(channels, 1) << resource;
    return pcm;
}

// The step across the loop seam (last sample to first) against the largest step within 50 ms
// on either side. A clean loop's seam is just another step (ratio at most about 1); a cut note
// or a phase jump stands far above everything around it.
float SeamRatio(const std::vector<float>& x) {
    // k is 50 ms at 48 kHz. The loop reads up to x[2400] from the front and down to x[n - 2401]
    // from the back, so the input needs at least 2401 samples.
    const size_t n = x.size(), k = 2400;
    float largest = 0;
    for (size_t i = 0; i < k; ++i)
        largest = std::max({largest, std::fabs(x[i + 1] - x[i]), std::fabs(x[n - 1 - i] - x[n - 2 - i])});
    // The seam step is not part of `largest`, so it cannot hide itself. The small constant avoids
    // dividing by zero: pure silence gives 0 / 0.0001 = 0.
    return std::fabs(x[0] - x[n - 1]) / (largest + 1e-4f);
}

TEST(BakedSounds, EverySoundTheGameNamesDecodes) {
    std::vector<std::string> want = {"Audio/sfx_coinpickup", "Audio/button_forward", "Audio/button_backward", "Audio/button_short",
                                     "Audio/music_title", "Audio/music_collection", "Audio/music_results", "Audio/sfx_gameover_jingle"};
    for (const std::string& env : EnvironmentNames()) {
        want.push_back("Audio/" + env + "/music_gameplay");
        want.push_back("Audio/" + env + "/ambience");
        if (env != "Secret") want.push_back("Audio/" + env + "/music_gameplay_intro");
    }
    for (const std::string& w : want) {
        std::vector<float> pcm = Decode(w);
        EXPECT_GT(pcm.size(), 2400u) << w;  // at least 50 ms
        float peak = 0;
        for (float s : pcm) peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.05f) << w << " is silent";
        // Allows a slight overshoot; NoSoundClipsWhenDecoded holds every .ogg file under Audio to
        // the stricter limit of below 1.
        EXPECT_LE(peak, 1.05f) << w << " clips";
    }
    EXPECT_FALSE(fs::exists(kAssets + "/Audio/Secret/music_gameplay_intro.ogg"));
}

TEST(BakedSounds, NoSoundClipsWhenDecoded) {
    size_t count = 0;
    for (const auto& e : fs::recursive_directory_iterator(kAssets + "/Audio")) {
        if (e.path().extension() != ".ogg") continue;
        // Turns a file path into the form Decode expects, which adds the extension back:
        // Audio/Grass/ambience.ogg becomes Audio/Grass/ambience.
        std::string rel = fs::relative(e.path(), kAssets).replace_extension("").string();
        std::vector<float> pcm = Decode(rel);
        float peak = 0;
        for (float s : pcm) peak = std::max(peak, std::fabs(s));
        EXPECT_LT(peak, 1.f) << rel;
        ++count;
    }
    // Without a minimum count, an empty or nearly empty folder would pass with nothing checked.
    EXPECT_GT(count, 60u);
}

TEST(BakedSounds, LoopsCloseWithoutAClick) {
    std::vector<std::string> loops = {"Audio/music_title", "Audio/music_collection", "Audio/music_results",
                                      "Audio/sfx_crane_rush_loop", "Audio/sfx_prize_machine_loop", "Audio/sfx_score_tick"};
    for (const std::string& env : EnvironmentNames()) {
        loops.push_back("Audio/" + env + "/music_gameplay");
        loops.push_back("Audio/" + env + "/ambience");
    }
    // The limit lies between a clean seam, about 1, and the phase jump of the next test, which
    // must exceed 5.
    for (const std::string& l : loops) EXPECT_LT(SeamRatio(Decode(l)), 1.5f) << l;
}

// The check itself: a loop a quarter cycle short of whole cycles jumps at the seam.
TEST(BakedSounds, SeamCheckCatchesAPhaseJump) {
    // One second each. The largest normal step of these tones is about 0.5 * 2π * 440 / 48000 =
    // 0.029. The bad tone ends near its peak of 0.5 and restarts at 0, a ratio of about 17; the
    // good one completes 440 whole cycles, so its seam is an ordinary step, a ratio of about 1.
    std::vector<float> bad(48000), good(48000);
    for (size_t i = 0; i < bad.size(); ++i) {
        bad[i] = 0.5f * std::sin(2 * 3.14159265f * 440.25f * float(i) / 48000);
        good[i] = 0.5f * std::sin(2 * 3.14159265f * 440.f * float(i) / 48000);
    }
    fs::path tmp = fs::path(std::getenv("GF_TEST_TMP") ? std::getenv("GF_TEST_TMP") : "/tmp");
    fs::create_directories(tmp);
    // Both tones pass through the encoder and decoder, so the limits are tried on samples with the
    // same coding losses as the baked loops.
    WriteOgg((tmp / "seam_bad.ogg").string(), bad);
    WriteOgg((tmp / "seam_good.ogg").string(), good);
    std::vector<float> b, g;
    int rate, ch;
    ASSERT_TRUE(ReadOgg((tmp / "seam_bad.ogg").string(), b, rate, ch));
    ASSERT_TRUE(ReadOgg((tmp / "seam_good.ogg").string(), g, rate, ch));
    EXPECT_EQ(b.size(), bad.size());  // the encoder keeps the exact length
    EXPECT_GT(SeamRatio(b), 5.f);
    EXPECT_LT(SeamRatio(g), 1.5f);
}

// The game starts the loop at share x the intro's length; that must be the intro's last
// downbeat, and what follows must be a tail that dies away before the intro ends.
TEST(BakedSounds, IntroTailsEndWhereTheLoopStarts) {
    // Loop start as a fraction of the intro's length, and beats per minute. Both maps need the
    // same keys, since tempo.at throws on a missing one. Secret is left out because it has no
    // intro.
    const std::map<std::string, double> share = {{"Grass", 0.85}, {"Ice", 0.825}, {"Lava", 0.82}, {"Space", 0.875}};
    const std::map<std::string, double> tempo = {{"Grass", 124}, {"Ice", 112}, {"Lava", 140}, {"Space", 118}};
    for (const auto& [env, p] : share) {
        std::vector<float> intro = Decode("Audio/" + env + "/music_gameplay_intro");
        double seconds = double(intro.size()) / 48000.0;
        double loopStart = seconds * p;
        // Four beats to the bar: Grass at 124 beats per minute has bars of 240 / 124 = 1.935 s.
        double bar = 4 * 60.0 / tempo.at(env);
        double bars = loopStart / bar;
        // Any whole number of bars passes. The tolerance is a thousandth of a bar, about 1.9 ms
        // for Grass.
        EXPECT_NEAR(bars, std::round(bars), 1e-3) << env << ": the loop would start " << bars << " bars in";
        auto rms = [&](double from, double to) {
            // The end is clamped to the samples there are, and the divisor below is at least 1, so
            // an empty range yields 0.
            size_t a = size_t(from * 48000), b = std::min(intro.size(), size_t(to * 48000));
            double s = 0;
            for (size_t i = a; i < b; ++i) s += double(intro[i]) * intro[i];
            return std::sqrt(s / double(std::max<size_t>(1, b - a)));
        };
        // The last 50 ms must stay below 5% of the level before the loop start. Being relative,
        // the limit does not depend on how loud the intro is.
        EXPECT_LT(rms(seconds - 0.05, seconds), 0.05 * rms(0, loopStart)) << env << " intro does not die away";
        EXPECT_LT(std::fabs(intro.back()), 0.01f) << env;
    }
}

TEST(BakedManifest, ArtManifestIsCurrent) {
    // Compares the source tree's text exactly with what the art folder yields now, so even a
    // difference in whitespace fails until the manifest is rewritten.
    std::string committed = ReadFileText(std::string(GF_SOURCE_DIR) + "/art/MANIFEST.md");
    EXPECT_EQ(committed, ManifestMarkdown(std::string(GF_SOURCE_DIR) + "/art"))
        << "run: gf_bake --art art --write-manifest art/MANIFEST.md";
}

}  // namespace
}  // namespace gf::bake
