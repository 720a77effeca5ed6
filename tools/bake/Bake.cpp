/*
 * Turns the art sources into atlases and Ogg files, and describes or previews them. MakeJobs lists
 * the work as independent jobs; RunBake picks some or all, runs them on worker threads and merges
 * their results, and a full bake ends by writing its manifest. JobNames uses the same list without
 * running it. BuildAllAtlases is a separate, single-threaded path that builds atlases in memory,
 * and both the contact sheet and the Markdown manifest are made from it.
 */
#include "Bake.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "Art.h"
#include "Ogg.h"
#include "Png.h"
#include <cmath>

namespace gf::bake {

namespace fs = std::filesystem;

namespace {

// One unit of work. The name is what BakeOptions::only is matched against. run is called later on
// a worker thread, so its closure must own copies of what it needs rather than refer to locals of
// MakeJobs.
struct Job {
    std::string name;
    std::function<void(BakeResult&)> run;  // adds its files and names to the result
};

// The merged result of the jobs. Workers hold lock while adding to it; after they are joined it is
// used without the lock.
struct Output {
    std::mutex lock;
    BakeResult result;
};

std::string Join(const std::string& a, const std::string& b) { return (fs::path(a) / b).string(); }

// Returns an empty list when there is no music folder. Directory iteration has no fixed order, so
// sorting is what keeps the job list and the manifest stable.
std::vector<std::string> SongFiles(const std::string& artDir) {
    std::vector<std::string> out;
    fs::path dir = fs::path(artDir) / "music";
    if (!fs::exists(dir)) return out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".txt") out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Atlas and song sources are read when their job runs, but sounds.txt is loaded and parsed here.
// An error in it therefore surfaces while the list is being made, before a job has started.
std::vector<Job> MakeJobs(const std::string& artDir, const std::string& outDir) {
    std::vector<Job> jobs;
    const std::string atlasDir = Join(outDir, "Atlases");
    auto atlasJob = [&](const std::string& name, std::function<Atlas()> build) {
        jobs.push_back({"atlas " + name, [build, atlasDir, name](BakeResult& r) {
                            Atlas a = build();
                            // WriteAtlas names its files after a.name, while the lines below
                            // record the job's name. The two must agree, or a full bake would take
                            // the new files for stale ones and delete them.
                            r.bytes += WriteAtlas(a, atlasDir);
                            r.files.push_back("Atlases/" + name + ".png");
                            r.files.push_back("Atlases/" + name + ".json");
                            for (const SpriteImage& s : a.sprites) r.names.push_back(s.name);
                            for (const Clip& c : a.clips) r.names.push_back(c.name);
                        }});
    };
    for (const std::string& env : EnvironmentNames()) {
        // Each job loads the environment for itself, so jobs share no data and can run in any
        // order.
        atlasJob("Env_" + env, [artDir, env] { return BuildEnvironmentAtlas(LoadEnvironment(artDir, env), env); });
        atlasJob("Background_" + env, [artDir, env] { return BuildBackgroundAtlas(LoadEnvironment(artDir, env), env); });
    }
    atlasJob("Common", [artDir] {
        std::vector<SourceFile> envs;
        for (const std::string& e : EnvironmentNames()) envs.push_back(LoadEnvironment(artDir, e));
        return BuildCommonAtlas(LoadSource(Join(artDir, "common.txt")), envs, EnvironmentNames());
    });
    atlasJob("Fullscreen", [artDir] { return BuildFullscreenAtlas(LoadSource(Join(artDir, "common.txt"))); });
    atlasJob("Trails", [artDir] { return BuildTrailAtlas(LoadSource(Join(artDir, "trails.txt"))); });
    for (const std::string& skin : SkinNames())
        atlasJob("Character_" + skin, [artDir, skin] { return BuildCharacterAtlas(LoadSource(Join(artDir, "characters.txt")), skin); });

    // Sounds: one job each (parsing is cheap; the encoder is not).
    SourceFile sounds = LoadSource(Join(artDir, "sounds.txt"));
    for (const Section& s : sounds.sections) {
        // rfind with position 0 can match only at the start, so this is a prefix test.
        if (s.name.rfind("sound ", 0) != 0) s.FailHere("expected [sound <path under Audio/>]");
        SoundPatch patch = ParseSound(s);
        jobs.push_back({"sound " + patch.name, [patch, outDir](BakeResult& r) {
                            std::vector<float> pcm = RenderSound(patch);
                            fs::path p = fs::path(outDir) / "Audio" / (patch.name + ".ogg");
                            // A patch name may contain folders. Creating one that already exists
                            // is no error, so several jobs can do this for the same folder.
                            fs::create_directories(p.parent_path());
                            r.bytes += WriteOgg(p.string(), pcm, patch.loop ? 0.2f : 0.3f);
                            r.files.push_back("Audio/" + patch.name + ".ogg");
                            r.names.push_back("Audio/" + patch.name);
                        }});
    }
    for (const std::string& path : SongFiles(artDir)) {
        // The score is parsed under this fixed name instead of its real path, so the name does not
        // depend on where artDir lies.
        std::string display = "art/music/" + fs::path(path).filename().string();
        // The job is named after the score's file, but the output after the path given in its
        // [song] section, so the two can differ.
        jobs.push_back({"song " + fs::path(path).stem().string(), [path, display, outDir](BakeResult& r) {
                            SourceFile score = ParseSource(display, ReadFileText(path));
                            std::string res = score.Get("song").Text("path");
                            RenderedSong song = RenderSong(score);
                            fs::path p = fs::path(outDir) / "Audio" / (res + ".ogg");
                            fs::create_directories(p.parent_path());
                            r.bytes += WriteOgg(p.string(), song.loop, 0.25f);
                            r.files.push_back("Audio/" + res + ".ogg");
                            r.names.push_back("Audio/" + res);
                            // The intro is optional. It goes beside the loop, in the folder
                            // created above.
                            if (!song.intro.empty()) {
                                r.bytes += WriteOgg((fs::path(outDir) / "Audio" / (res + "_intro.ogg")).string(), song.intro, 0.25f);
                                r.files.push_back("Audio/" + res + "_intro.ogg");
                                r.names.push_back("Audio/" + res + "_intro");
                            }
                        }});
    }
    return jobs;
}

}  // namespace

SourceFile LoadEnvironment(const std::string& artDir, const std::string& name) {
    return LoadSource(Join(Join(artDir, "environments"), name + ".txt"));
}

std::vector<std::string> JobNames(const std::string& artDir) {
    std::vector<std::string> out;
    // The output folder is only captured by the closures, and none of them runs here, so this path
    // is not touched. The art folder is still read, for the sounds and the list of songs.
    for (const Job& j : MakeJobs(artDir, "/nonexistent")) out.push_back(j.name);
    return out;
}

// Runs the jobs named in o.only, or all of them when it is empty. Only a full bake touches the
// manifest and clears out old atlases. The first failure of a job is rethrown here once the
// threads have ended; files that other jobs have written by then stay on disk.
BakeResult RunBake(const BakeOptions& o) {
    fs::create_directories(Join(o.outDir, "Atlases"));
    fs::create_directories(Join(o.outDir, "Audio"));
    // A full bake first drops its stamp, so a failed bake is never taken for a finished one.
    if (o.only.empty()) fs::remove(Join(o.outDir, "bake-manifest.txt"));
    // Comes after the stamp is removed, so an error in sounds.txt also leaves a full bake without
    // one.
    std::vector<Job> all = MakeJobs(o.artDir, o.outDir);
    std::vector<Job> jobs;
    for (Job& j : all)
        if (o.only.empty() || std::find(o.only.begin(), o.only.end(), j.name) != o.only.end()) jobs.push_back(std::move(j));
    // A misspelt name stops the bake before a thread starts, rather than being skipped quietly.
    for (const std::string& want : o.only) {
        bool found = false;
        for (const Job& j : jobs) found = found || j.name == want;
        if (!found) throw BakeError("gf_bake:0: no job named '" + want + "'");
    }
    Output out;
    // Hands each index to exactly one worker.
    std::atomic<size_t> next{0};
    std::exception_ptr failure;
    std::mutex failLock;
    // A worker takes jobs until the list runs out or it sees a failure. Jobs already running
    // elsewhere are allowed to finish. The two locks are never held together, so they cannot
    // deadlock.
    auto worker = [&]() {
        for (;;) {
            size_t i = next++;
            if (i >= jobs.size()) return;
            {
                std::lock_guard<std::mutex> g(failLock);
                if (failure) return;
            }
            try {
                // Collected privately, so the lock is held for the merge and not for the slow
                // work. A job that throws adds nothing to the merged result.
                BakeResult part;
                jobs[i].run(part);
                std::lock_guard<std::mutex> g(out.lock);
                out.result.bytes += part.bytes;
                out.result.files.insert(out.result.files.end(), part.files.begin(), part.files.end());
                out.result.names.insert(out.result.names.end(), part.names.begin(), part.names.end());
            } catch (...) {
                // An exception leaving a thread function would end the program, so it is stored
                // for the calling thread. Only the first one is kept.
                std::lock_guard<std::mutex> g(failLock);
                if (!failure) failure = std::current_exception();
            }
        }
    };
    // hardware_concurrency may return 0 when the count is unknown; at least one worker is needed
    // or no job would run.
    int n = o.jobs > 0 ? o.jobs : int(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (int t = 0; t < n; ++t) threads.emplace_back(worker);
    // After the joins no worker is left, so failure and out can be read without their locks.
    for (std::thread& t : threads) t.join();
    // Must stay ahead of the cleanup and the manifest: a failed bake then deletes no atlases and
    // leaves no stamp.
    if (failure) std::rethrow_exception(failure);
    // Jobs finish in a varying order; sorting gives the same lists on every run.
    std::sort(out.result.files.begin(), out.result.files.end());
    std::sort(out.result.names.begin(), out.result.names.end());
    // Written last: the build's stamp that the whole bake finished.
    if (o.only.empty()) {
        // Atlases/ is ours alone: drop atlases of earlier bakes that no source makes any more,
        // or the game would load their stale sprites too.
        std::vector<std::string> keep = out.result.files;
        // Names are compared in the form the jobs record them, such as "Atlases/Common.png". A
        // partial bake must not come here, because its list holds only its own files and the rest
        // would be deleted.
        for (const auto& e : fs::directory_iterator(Join(o.outDir, "Atlases"))) {
            std::string rel = "Atlases/" + e.path().filename().string();
            if (std::find(keep.begin(), keep.end(), rel) == keep.end()) fs::remove(e.path());
        }
        std::ofstream m(Join(o.outDir, "bake-manifest.txt"), std::ios::binary);
        for (const std::string& nm : out.result.names) m << nm << "\n";
    }
    return out.result;
}

// Builds atlases without writing them. The names in only are bare atlas names such as "Env_Grass",
// without the "atlas " that job names carry; an empty list means all, and an unknown name is
// ignored.
std::vector<Atlas> BuildAllAtlases(const std::string& artDir, const std::vector<std::string>& only) {
    auto want = [&](const std::string& n) { return only.empty() || std::find(only.begin(), only.end(), n) != only.end(); };
    std::vector<Atlas> out;
    std::vector<SourceFile> envs;
    // Loaded even when few atlases are wanted, because Common draws on all the environments. envs
    // keeps the order of EnvironmentNames, which the index below relies on.
    for (const std::string& e : EnvironmentNames()) envs.push_back(LoadEnvironment(artDir, e));
    for (size_t i = 0; i < envs.size(); ++i) {
        const std::string& e = EnvironmentNames()[i];
        if (want("Env_" + e)) out.push_back(BuildEnvironmentAtlas(envs[i], e));
        if (want("Background_" + e)) out.push_back(BuildBackgroundAtlas(envs[i], e));
    }
    SourceFile common = LoadSource(Join(artDir, "common.txt"));
    if (want("Common")) out.push_back(BuildCommonAtlas(common, envs, EnvironmentNames()));
    if (want("Fullscreen")) out.push_back(BuildFullscreenAtlas(common));
    if (want("Trails")) out.push_back(BuildTrailAtlas(LoadSource(Join(artDir, "trails.txt"))));
    SourceFile chars = LoadSource(Join(artDir, "characters.txt"));
    for (const std::string& s : SkinNames())
        if (want("Character_" + s)) out.push_back(BuildCharacterAtlas(chars, s));
    return out;
}

namespace {
// A made-up stretch of tower at the game's own scale (one 96 px block per column, six columns:
// the 1152 x 2048-unit view at 2 units per pixel), to judge at a glance what reads as walkable,
// breakable, dangerous and collectable.
Canvas MockScreen(const std::vector<Atlas>& atlases, const std::string& env) {
    // The pointer leads into atlases, so it holds only while those vectors are unchanged. A
    // missing sprite gives null, and the callers then draw nothing.
    auto find = [&](const std::string& name) -> const SpriteImage* {
        for (const Atlas& a : atlases)
            for (const SpriteImage& s : a.sprites)
                if (s.name == name) return &s;
        return nullptr;
    };
    Canvas c(576, 1024);
    if (const SpriteImage* bg = find("Sprites/Environments/" + env + "/Background")) c.BlitScaled(bg->image, 0, 0, 576, 1024);
    const std::string E = "Sprites/Environments/" + env + "/", H = "Sprites/Hazards/" + env + "/";
    // An environment without its own spikes shows a top block and an elevator in the hazard cells
    // instead.
    const bool hazards = find(H + "Spikes") != nullptr;
    // One character per cell, top row first; a dot is empty. The loops below count on 11 rows of
    // 6.
    const char* rows[] = {"......", "p....o", "tt..tt", "nn..nc", "n2.@.n", "n3tt.n",
                          "ncnrsn", "nnn2tu", "k.fnnn", "tt.n3n", "nnnnnn"};
    // Stands a sprite on bottomY with its horizontal pivot at cx. The vertical pivot is not used.
    auto put = [&](const std::string& name, float cx, float bottomY) {
        const SpriteImage* s = find(name);
        if (!s) return;
        float x = cx - s->pivotX * s->image.W(), y = bottomY - s->image.H();
        c.Blit(s->image, int(std::lround(x)), int(std::lround(y)));
    };
    for (int r = 0; r < 11; ++r)
        for (int col = 0; col < 6; ++col) {
            char k = rows[r][col];
            // Row 0 spans -32 to 64, so its top third is cut off, and row 10 ends at 11 * 96 - 32
            // = 1024, exactly the canvas height.
            float cx = col * 96 + 48.f, bottom = (r + 1) * 96.f - 32;  // the top row is cut like the real view
            switch (k) {
                // The sum modulo 6 picks one of six pictures in a fixed pattern: row 3, column 0
                // gives 21 % 6 = 3, so NormalBlock_04.
                case 'n': put(E + "NormalBlock_0" + std::to_string(1 + (r * 7 + col * 3) % 6), cx, bottom); break;
                case 't': put(E + "TopBlock_0" + std::to_string(1 + (r + col) % 3), cx, bottom); break;
                case 'c': put(E + "Crate_01", cx, bottom); break;
                case 'f': put(E + "FloatingBlock", cx, bottom); break;
                case '2':
                case '3':
                    // The crystal is an overlay, so the plain block has to be drawn first.
                    put(E + "NormalBlock_01", cx, bottom);
                    put(E + (k == '2' ? "Crystal_2Hit" : "Crystal_3Hit"), cx, bottom);
                    break;
                case 's':
                    put(hazards ? H + "Spikes" : E + "TopBlock_01", cx, bottom);
                    // The raised spikes stand in the cell above their block, hence one cell of 96
                    // px higher.
                    if (hazards) put(H + "Spikes/UpHold_0", cx, bottom - 96);
                    break;
                case 'u': put(hazards ? H + "Turret" : E + "Elevator_Idle", cx, bottom); break;
                case 'o': put("Sprites/Pickups/Coin", cx, bottom - 16); break;
                case 'k': put("Sprites/Pickups/Key", cx, bottom - 16); break;
                case 'p': put("Sprites/Environments/PortalPrefab", cx, bottom + 24); break;
                case 'r': put("Sprites/Effects/IncomingReticle", cx, bottom); break;
                case '@': put("Sprites/Characters/Gloop/Idle_0", cx, bottom + 8); break;
                default: break;
            }
        }
    if (hazards) put(H + "Projectile", 2 * 96 + 48.f, 2 * 96.f - 20);
    return c;
}
}  // namespace

// Draws one environment's mock screen and, below it, the sprites of that environment, Common,
// Trails and every skin. The name is checked first, so a typing error gets a message listing the
// choices before anything is built.
void WriteContactSheet(const std::string& artDir, const std::string& env, const std::string& outPng) {
    if (std::find(EnvironmentNames().begin(), EnvironmentNames().end(), env) == EnvironmentNames().end())
        throw BakeError("gf_bake:0: unknown environment '" + env + "' (Grass, Ice, Lava, Space or Secret)");
    std::vector<std::string> want = {"Env_" + env, "Background_" + env, "Common", "Trails"};
    for (const std::string& s : SkinNames()) want.push_back("Character_" + s);
    std::vector<Atlas> atlases = BuildAllAtlases(artDir, want);
    Canvas mock = MockScreen(atlases, env);
    const int width = 2320, gap = 6;
    // Lay out row by row; every atlas starts a new row, big sprites shrink to 256 px tall.
    struct Item {
        // Points into mock or atlases, which both have to stay alive and unmoved until the sheet
        // is drawn.
        const Canvas* c;
        int x, y, w, h;
    };
    std::vector<Item> items;
    items.push_back({&mock, gap, gap, mock.W(), mock.H()});
    // The mock is 1024 px high and starts at 6, so it ends at 1030 and the sprites begin at 1048.
    int x = gap, y = gap * 4 + mock.H(), rowH = 0;
    for (const Atlas& a : atlases) {
        // Starts a new row only if the current one holds something, so the first atlas leaves no
        // empty strip.
        if (x > gap) x = gap, y += rowH + gap * 3, rowH = 0;
        for (const SpriteImage& s : a.sprites) {
            int w = s.image.W(), h = s.image.H();
            // The width is scaled before h is overwritten: 288 x 512 becomes 144 x 256.
            if (h > 256) w = w * 256 / h, h = 256;
            if (x + w + gap > width) x = gap, y += rowH + gap, rowH = 0;
            items.push_back({&s.image, x, y, w, h});
            x += w + gap;
            rowH = std::max(rowH, h);
        }
    }
    // The sheet's height is known only after the layout, which is why positions are gathered first
    // and drawn afterwards.
    int height = y + rowH + gap;
    Canvas sheet(width, height);
    // A checkerboard of 16 px squares, laid under the pictures so that their transparent parts can
    // be told from painted ones.
    for (int yy = 0; yy < height; yy += 16)
        for (int xx = 0; xx < width; xx += 16) {
            bool dark = ((xx / 16) + (yy / 16)) % 2 == 0;
            float v = dark ? 0.62f : 0.74f;
            sheet.Fill(RoundBox({xx + 8.f, yy + 8.f}, 8, 8, 0), Rgba{v, v, v + 0.04f, 1});
        }
    for (const Item& it : items) sheet.BlitScaled(*it.c, float(it.x), float(it.y), float(it.w), float(it.h));
    WritePng(outPng, width, height, sheet.ToRgba8(), 2);  // a throwaway picture: fast over small
}

namespace {
// The per-language assets made by gf_voices and gf_countdown_pictures from their JSON scripts;
// listed here so the manifest names every resource the game loads.
void LocalizedManifest(const std::string& artDir, std::ostringstream& md) {
    using nlohmann::json;
    // The last argument turns off the parser's exceptions. Bad text comes back as a discarded
    // value and becomes a BakeError that names the file.
    auto load = [](const std::string& path) {
        json doc = json::parse(ReadFileText(path), nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) throw BakeError(path + ":0: not a JSON object");
        return doc;
    };
    // Gives null for a missing key and also when o is not an object, so an incomplete entry yields
    // blank text instead of an exception. The pointer lives only as long as the document it leads
    // into.
    auto member = [](const json& o, const char* key) -> const json* {
        return o.is_object() && o.contains(key) ? &o.at(key) : nullptr;
    };
    auto text = [&](const json& o, const char* key) {
        const json* v = member(o, key);
        return v && v->is_string() ? v->get<std::string>() : std::string();
    };
    // The English line: one text, or its parts joined.
    auto english = [&](const json& o, const char* key) {
        // Looks up o[key]["ENG"]. A list such as ["Ready", "Go"] is joined to "Ready ... Go", and
        // parts that are not strings are skipped.
        const json* all = member(o, key);
        const json* v = all ? member(*all, "ENG") : nullptr;
        if (!v) return std::string();
        if (v->is_string()) return v->get<std::string>();
        std::string joined;
        if (v->is_array())
            for (const json& part : *v)
                if (part.is_string()) joined += (joined.empty() ? "" : " ... ") + part.get<std::string>();
        return joined;
    };
    const std::string voices = Join(artDir, "voices/lines.json");
    // Each section appears only when its script exists, so art folders without them still get a
    // manifest.
    if (fs::exists(voices)) {
        const json doc = load(voices);
        md << "\n## Announcer voices (`assets/Audio/LocalizedVO/<code>/<clip>.ogg`, from `voices/lines.json`)\n\n"
           << "Spoken by espeak-ng and given the announcer's voice by `gf_voices` (48 kHz mono, 0.3 to 3 s) for every\n"
           << "language code:";
        // The JSON library keeps object keys sorted by default, so the codes come out in the same
        // order each time.
        if (const json* codes = member(doc, "voices"); codes && codes->is_object())
            for (auto it = codes->begin(); it != codes->end(); ++it) md << " " << it.key();
        md << ".\n\n";
        if (const json* clips = member(doc, "clips"); clips && clips->is_object())
            for (auto it = clips->begin(); it != clips->end(); ++it)
                md << "- `Audio/LocalizedVO/<code>/" << it.key() << "`: " << text(*it, "use") << ". English: \""
                   << english(*it, "lines") << "\"\n";
    }
    const std::string pictures = Join(artDir, "countdown/pictures.json");
    if (fs::exists(pictures)) {
        const json doc = load(pictures);
        md << "\n## Localized pictures (`assets/LocalizedTextures/<code>/<name>.png`, from `countdown/pictures.json`)\n\n"
           << "Drawn by `gf_countdown_pictures` with the game's fonts, one world unit per pixel, for the same codes.\n\n";
        if (const json* all = member(doc, "pictures"); all && all->is_object())
            for (auto it = all->begin(); it != all->end(); ++it) {
                const json* h = member(*it, "height");
                // A height that is missing or not a number is shown as 0.
                md << "- `LocalizedTextures/<code>/" << it.key() << "` (" << (h && h->is_number() ? h->get<int>() : 0)
                   << " px high): " << text(*it, "use") << ". English: \"" << english(*it, "texts") << "\"\n";
            }
    }
}
}  // namespace

// Returns the manifest as text and writes no file. It really builds every atlas, so sizes, pivots
// and frame counts come from the finished sprites, at the cost of drawing them all.
std::string ManifestMarkdown(const std::string& artDir) {
    std::ostringstream md;
    md << "# Baked assets\n\n"
       << "Generated by `gf_bake --write-manifest art/MANIFEST.md` from the sources in art/; a test checks that\n"
       << "it is current. Sprites live in atlases under `assets/Atlases/` (one texture and one JSON index each);\n"
       << "a clip's frames are the sprites `<clip>_0`, `<clip>_1`, ... Sounds are `assets/Audio/<path>.ogg`\n"
       << "(48 kHz mono). Templates named `Prefabs/X` use the sprite `Sprites/X`.\n";
    std::vector<Atlas> atlases = BuildAllAtlases(artDir);
    bool charactersListed = false;
    for (const Atlas& a : atlases) {
        bool character = a.name.rfind("Character_", 0) == 0;
        // The skins have the same clips, so the first character atlas is described for all of them
        // and later ones are skipped.
        if (character && charactersListed) continue;
        if (character) {
            md << "\n## Characters (atlases `Character_<Skin>`, " << a.unitsPerPixel << " units per pixel)\n\n"
               << "Every skin has the same clips; frames are 112 x 100 px with the feet at pivot (0.5, 0.08), facing right.\n"
               << "Skins: ";
            for (size_t i = 0; i < SkinNames().size(); ++i) md << (i ? ", " : "") << SkinNames()[i];
            md << ".\n\n";
            for (const Clip& c : a.clips) {
                // Keeps what follows the last slash, so "Sprites/Characters/Gloop/Idle" becomes
                // "Idle". Without a slash, rfind returns npos, adding 1 wraps to 0 and the whole
                // name is kept.
                std::string n = c.name.substr(c.name.rfind('/') + 1);
                md << "- `Sprites/Characters/<Skin>/" << n << "`: " << c.frames.size() << " frames, " << c.fps << " fps"
                   << (c.loop ? ", loop" : "") << ". " << c.use << "\n";
            }
            charactersListed = true;
            continue;
        }
        md << "\n## Atlas `" << a.name << "` (" << a.unitsPerPixel << " units per pixel)\n\n";
        for (const SpriteImage& s : a.sprites) {
            // Clip frames carry the use text set by AddClip and are left out, since the clip's own
            // line covers them. A single sprite's use text must therefore not begin with "frame ".
            if (s.use.rfind("frame ", 0) == 0) continue;
            md << "- `" << s.name << "` (" << s.image.W() << " x " << s.image.H() << " px, pivot " << s.pivotX << ", "
               << s.pivotY << "): " << s.use << "\n";
        }
        for (const Clip& c : a.clips)
            md << "- clip `" << c.name << "`: " << c.frames.size() << " frames, " << c.fps << " fps" << (c.loop ? ", loop" : "")
               << ". " << c.use << "\n";
    }
    md << "\n## Sounds (`assets/Audio/`)\n\n";
    SourceFile sounds = LoadSource(Join(artDir, "sounds.txt"));
    for (const Section& s : sounds.sections) {
        // Parsed as in the bake, so the name and the loop mark shown here come from the same data
        // as the sound file.
        SoundPatch patch = ParseSound(s);
        md << "- `Audio/" << patch.name << "`" << (patch.loop ? " (loop)" : "") << ": " << s.Text("use", "") << "\n";
    }
    md << "\n## Music (`assets/Audio/`)\n\n";
    for (const std::string& path : SongFiles(artDir)) {
        SourceFile score = LoadSource(path);
        const Section& song = score.Get("song");
        // A song counts as looping unless oneshot is exactly "true".
        md << "- `Audio/" << song.Text("path") << "`" << (song.Text("oneshot", "false") == "true" ? "" : " (loop)") << ": "
           << song.Text("use", "");
        if (song.Has("intro")) md << " Intro `Audio/" << song.Text("path") << "_intro`; the loop starts at " << song.Text("share") << " of it.";
        md << "\n";
    }
    LocalizedManifest(artDir, md);
    return md.str();
}

}  // namespace gf::bake
