/*
 * Finds sprites and clips by name while putting off texture decoding. A single scan maps names to
 * atlas files; a lookup tries the objects already registered, then loads the file mapped to the
 * name and tries again. Prefetch moves the decode to the background loader, and LoadFile finishes
 * it on a later lookup or on the per-frame collect. Both paths end in AddAtlas, and the tables
 * live in one State that Reset replaces.
 */
#include "platform/SpriteRegistry.h"

#include "platform/BackgroundLoader.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Resources.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace gf {

namespace {
constexpr size_t kMaxIndexBytes = 16u * 1024u * 1024u;

// An atlas file known from the scan; its texture is decoded on the first lookup of one of its
// names, so a run pays only for the atlases it uses.
struct AtlasFile {
    std::string path;
    // Means that a load was attempted, not that it succeeded.
    bool loaded = false;
    // Set by Prefetch while the loader thread decodes the file; taken by LoadFile.
    std::shared_ptr<Atlas::Decoded> decoded;
    BackgroundJob job;
};

struct State {
    bool scanned = false;
    std::vector<AtlasFile> files;
    // Indices stay valid because files only grows, during the scan, until Reset replaces the whole
    // State.
    std::unordered_map<std::string, size_t> spriteFile;  // name -> index into files
    std::unordered_map<std::string, size_t> clipFile;
    std::vector<std::shared_ptr<Atlas>> atlases;
    std::unordered_map<std::string, std::shared_ptr<Sprite>> sprites;
    std::unordered_map<std::string, std::shared_ptr<AnimationClip>> clips;
    size_t prefetching = 0;  // files with a decode in flight or not yet taken
};

bool g_collectHooked = false;  // the per-frame hook is a registration: it survives Reset

State& S() {
    static State s;
    return s;
}

// The atlas files of one root: the list in Atlases/index.json when there is one, else every
// .json in the folder (in name order).
std::vector<std::string> AtlasFilesIn(const std::string& root) {
    const std::filesystem::path dir = std::filesystem::path(root) / "Atlases";
    std::vector<std::string> out;
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return out;
    const std::string indexPath = (dir / "index.json").string();
    if (auto text = Files::Read(indexPath, kMaxIndexBytes)) {
        // Parsing with exceptions off turns malformed text into a value that is not an object, so
        // a broken index falls through to the folder scan below.
        auto doc = nlohmann::json::parse(*text, nullptr, false);
        if (doc.is_object() && doc.contains("atlases") && doc["atlases"].is_array()) {
            for (const auto& name : doc["atlases"]) {
                if (!name.is_string()) continue;
                const std::string file = name.get<std::string>();
                // Entries must be plain names, since a separator or \"..\" could lead outside the
                // Atlases folder.
                if (file.empty() || file.find('/') != std::string::npos || file.find('\\') != std::string::npos ||
                    file.find("..") != std::string::npos) {
                    Log::Error("Atlas index " + indexPath + ": skipped \"" + file + "\" (not a file name)");
                    continue;
                }
                out.push_back((dir / file).string());
            }
            // A valid index is final even when its list is empty: the folder is not scanned as
            // well.
            return out;
        }
        Log::Error("Atlas index " + indexPath + ": needs {\"atlases\": [...]}; scanning the folder instead");
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json" && entry.path().filename() != "index.json")
            out.push_back(entry.path().string());
    // Directory iteration has no defined order, and the first file to claim a name wins, so
    // sorting keeps the winner the same from run to run.
    std::sort(out.begin(), out.end());
    return out;
}

// Reads only the names of an atlas (no texture); errors are reported when it is loaded.
void IndexNames(size_t fileIndex) {
    State& s = S();
    auto text = Files::Read(s.files[fileIndex].path, kMaxIndexBytes);
    if (!text) return;
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (!doc.is_object()) {
        // Malformed: load it now so the error (with its position) is reported once.
        s.files[fileIndex].loaded = true;
        Atlas::Load(s.files[fileIndex].path);
        return;
    }
    // emplace keeps the first entry: a name present in files 0 and 2 stays mapped to 0.
    auto names = [&](const char* key, std::unordered_map<std::string, size_t>& into) {
        if (!doc.contains(key) || !doc[key].is_array()) return;
        for (const auto& e : doc[key])
            if (e.is_object() && e.contains("name") && e["name"].is_string()) into.emplace(e["name"].get<std::string>(), fileIndex);
    };
    names("sprites", s.spriteFile);
    names("clips", s.clipFile);
}

void EnsureScanned() {
    State& s = S();
    if (s.scanned) return;
    s.scanned = true;
    for (const std::string& root : Resources::roots())
        for (std::string& path : AtlasFilesIn(root)) {
            s.files.push_back({std::move(path), false, nullptr, {}});
            IndexNames(s.files.size() - 1);
        }
}

void LoadFile(size_t index) {
    State& s = S();
    AtlasFile& file = s.files[index];
    if (file.loaded) return;
    // Set before the attempt, so an atlas that fails to load is not read again by each lookup of
    // its names.
    file.loaded = true;
    std::shared_ptr<Atlas> atlas;
    if (file.decoded) {
        // Prefetched: wait only if the decode has not finished yet.
        file.job.WaitAndReport(file.path);
        // The move leaves file.decoded null, which is how Prefetch and CollectPrefetched see that
        // nothing is pending for this file.
        std::shared_ptr<Atlas::Decoded> decoded = std::move(file.decoded);
        file.job = {};
        --s.prefetching;
        atlas = Atlas::Finish(std::move(*decoded));
    } else {
        atlas = Atlas::Load(file.path);
    }
    if (atlas) SpriteRegistry::AddAtlas(atlas);
}

template <class Map, class Index>
auto Lookup(Map& loaded, Index& where, std::string_view name) -> typename Map::mapped_type {
    // The map references were taken by the caller before this scan; they hold because the scan
    // fills the same maps in place.
    EnsureScanned();
    const std::string key(name);
    // Checked before the file index, so a sprite registered from code hides an atlas entry of the
    // same name without loading that atlas for it.
    if (auto it = loaded.find(key); it != loaded.end()) return it->second;
    if (auto at = where.find(key); at != where.end()) {
        LoadFile(at->second);
        // The second search can still miss, for instance when the atlas failed to load; the result
        // is then null.
        if (auto it = loaded.find(key); it != loaded.end()) return it->second;
    }
    return nullptr;
}
} // namespace

void SpriteRegistry::LoadAtlases() {
    EnsureScanned();
    // Files already loaded return at once, and prefetched ones are finished rather than decoded
    // again.
    for (size_t i = 0; i < S().files.size(); ++i) LoadFile(i);
}

void SpriteRegistry::Prefetch(std::string_view namePrefix) {
    EnsureScanned();
    State& s = S();
    std::vector<size_t> wanted;
    auto collect = [&](const std::unordered_map<std::string, size_t>& names) {
        // substr clamps to the name's length, so names shorter than the prefix just fail to match.
        // An empty prefix selects every indexed name.
        for (const auto& [name, index] : names)
            if (std::string_view(name).substr(0, namePrefix.size()) == namePrefix) wanted.push_back(index);
    };
    collect(s.spriteFile);
    collect(s.clipFile);
    // One atlas usually matches through many names: {4, 4, 1, 4} becomes {1, 4}, giving one job
    // per file.
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    for (size_t index : wanted) {
        AtlasFile& file = s.files[index];
        if (file.loaded || file.decoded) continue;
        if (!g_collectHooked) {
            g_collectHooked = true;
            Engine::AddFrameHook(FramePhase::EarlyUpdate, [] { SpriteRegistry::CollectPrefetched(); });
        }
        file.decoded = std::make_shared<Atlas::Decoded>();
        // The job owns a copy of the path and a share of the result object, so it does not touch
        // the State tables from the loader thread.
        file.job = BackgroundLoader::Submit([path = file.path, out = file.decoded] { *out = Atlas::Decode(path); });
        ++s.prefetching;
    }
}

void SpriteRegistry::CollectPrefetched() {
    State& s = S();
    if (s.prefetching == 0) return;
    // Ready files are added in index order, not in the order their decodes finished.
    for (size_t i = 0; i < s.files.size(); ++i)
        if (s.files[i].decoded && s.files[i].job.IsReady()) LoadFile(i);
}

size_t SpriteRegistry::pendingPrefetchCount() { return S().prefetching; }

void SpriteRegistry::AddAtlas(const std::shared_ptr<Atlas>& atlas) {
    if (!atlas) return;
    State& s = S();
    // The atlas is kept even if some of its names turn out to be taken.
    s.atlases.push_back(atlas);
    for (const auto& sprite : atlas->sprites()) {
        if (!s.sprites.emplace(sprite->name(), sprite).second)
            Log::Warning("Atlas " + atlas->fileName() + ": sprite \"" + sprite->name() +
                         "\" is already defined by another atlas; kept the first");
    }
    for (const auto& clip : atlas->clips()) {
        if (!s.clips.emplace(clip->name, clip).second)
            Log::Warning("Atlas " + atlas->fileName() + ": clip \"" + clip->name +
                         "\" is already defined by another atlas; kept the first");
    }
}

void SpriteRegistry::AddSprite(std::shared_ptr<Sprite> sprite) {
    // Unlike AddAtlas, a name already registered is ignored here without a log line.
    if (sprite) S().sprites.emplace(sprite->name(), std::move(sprite));
}

void SpriteRegistry::AddClip(std::shared_ptr<AnimationClip> clip) {
    if (clip) S().clips.emplace(clip->name, std::move(clip));
}

std::shared_ptr<Sprite> SpriteRegistry::FindSprite(std::string_view name) {
    return Lookup(S().sprites, S().spriteFile, name);
}

std::shared_ptr<AnimationClip> SpriteRegistry::FindClip(std::string_view name) {
    return Lookup(S().clips, S().clipFile, name);
}

size_t SpriteRegistry::atlasCount() { return S().atlases.size(); }

void SpriteRegistry::Reset() {
    // Decodes in flight write only their own result objects; let them end before dropping them.
    if (S().prefetching) BackgroundLoader::WaitIdle();
    // Clears the scanned flag as well, so the next lookup reads the asset roots afresh.
    S() = State{};
}

} // namespace gf
