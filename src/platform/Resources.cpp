/*
 * Finds assets by type and resource path, and builds prefab templates from registered builders,
 * with all tables in one shared state object behind rs(). A load looks in the cache, then among
 * finished prefetches, then waits for a pending decode, then asks resolvers, and last searches the
 * roots for a file. A prefetch moves from `pending` to `prefetched` once its decode is done, and
 * to `cache` on its first load. Cached assets are owned here by shared_ptr, while templates are
 * held through weak Refs and rebuilt if their object is gone. Loaders, resolvers and builders have
 * to be registered before the request that needs them.
 */
#include "platform/Resources.h"

#include <cstdlib>
#include <set>

#include "platform/BackgroundLoader.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"
#include "platform/Log.h"
#include "platform/SceneRuntime.h"

namespace gf {
namespace {

// One entry per type and extension. The order of entries matters: within a root, the first entry
// whose file exists is tried first.
struct LoaderEntry {
    std::type_index type;
    std::string extension;  // ".png"
    Resources::RawLoader loader;
    Resources::BackgroundHalves halves;  // empty decode: this loader only runs inline
};

struct PrefabEntry {
    std::string pattern;
    bool family;  // has {placeholders}
    PrefabBuilder builder;
};

// The type is part of the key, so the same path loaded as two types gives two separate assets.
struct CacheKey {
    std::type_index type;
    std::string path;
    bool operator<(const CacheKey& o) const { return type != o.type ? type < o.type : path < o.path; }
};

// A prefetch on its way: the worker fills `decoded`; the main thread finishes it.
struct PendingDecode {
    std::string file;
    Resources::BackgroundHalves halves;
    std::shared_ptr<std::shared_ptr<void>> decoded;
    BackgroundJob job;
};

// The maps of one asset's life are separate on purpose: a key sits in `pending` while decoding, in
// `prefetched` until asked for, then in `cache`.
struct ResState {
    std::vector<LoaderEntry> loaders;
    std::vector<std::pair<std::type_index, std::function<std::shared_ptr<void>(std::string_view)>>> resolvers;
    std::vector<PrefabEntry> prefabs;
    std::map<CacheKey, std::shared_ptr<void>> cache;
    // Weak handles: the entry does not keep the template alive, so LoadPrefab checks each hit.
    // std::less<> allows lookup by string_view without building a string.
    std::map<std::string, Ref<GameObject>, std::less<>> templates;
    std::set<CacheKey> missingLogged;
    std::set<std::string, std::less<>> missingPrefabLogged;
    std::vector<std::string> rootsOverride;
    std::map<CacheKey, PendingDecode> pending;
    // Prefetched and finished but not asked for yet: held here so UnloadUnusedAssets (a run's
    // teardown between the prefetch and the first use) does not throw the decode away.
    std::map<CacheKey, std::shared_ptr<void>> prefetched;
    bool collectHooked = false;
};

// Built on first call, so registrations made during static initialisation find it ready.
ResState& rs() {
    static ResState s;
    return s;
}

// Called at the start of each load and prefetch. The flag matters beyond speed: registering again
// would replace a loader set since then for one of these extensions.
void RegisterTextAssets() {
    static bool done = false;
    if (done) return;
    done = true;
    Resources::RegisterLoader<TextAsset>({".txt", ".json", ".xml", ".bytes", ".html", ".csv"},
                                         [](const std::string& file) -> std::shared_ptr<TextAsset> {
                                             auto text = Files::Read(file);
                                             if (!text) {
                                                 Log::Warning("Resources: cannot read \"" + file + "\"");
                                                 return nullptr;
                                             }
                                             return std::make_shared<TextAsset>(std::move(*text), file);
                                         });
}

// Placeholder match: {name} takes one or more characters other than '/'. Backtracking over
// candidate lengths keeps "Crate_0{n}" and "{env}/Crate" both working.
bool MatchFamily(std::string_view pattern, std::string_view path, PrefabArgs& args) {
    if (pattern.empty()) return path.empty();
    if (pattern.front() == '{') {
        const size_t close = pattern.find('}');
        // A brace that is not closed makes the pattern match nothing.
        if (close == std::string_view::npos) return false;
        const std::string name(pattern.substr(1, close - 1));
        const std::string_view rest = pattern.substr(close + 1);
        for (size_t len = 1; len <= path.size(); ++len) {
            if (path[len - 1] == '/') break;
            // Each length works on its own copy, so values gathered by a failed try do not leak
            // into the result.
            PrefabArgs attempt = args;
            if (MatchFamily(rest, path.substr(len), attempt)) {
                // Set after the recursion, so values are stored from the last placeholder to the
                // first. If a name occurs twice, Get returns the rightmost one.
                attempt.Set(name, std::string(path.substr(0, len)));
                args = std::move(attempt);
                return true;
            }
        }
        return false;
    }
    if (path.empty() || pattern.front() != path.front()) return false;
    return MatchFamily(pattern.substr(1), path.substr(1), args);
}

}  // namespace

// ---- PrefabArgs ----
std::string_view PrefabArgs::Get(std::string_view name) const {
    for (auto& [k, v] : values_)
        if (k == name) return v;
    return {};
}

bool PrefabArgs::Has(std::string_view name) const {
    for (auto& [k, v] : values_)
        if (k == name) return true;
    return false;
}

int PrefabArgs::GetInt(std::string_view name, int fallback) const {
    const std::string_view v = Get(name);
    // strtol on an empty string would stop at the terminator with 0 and pass the check below, so
    // the empty case is handled first.
    if (v.empty()) return fallback;
    char* end = nullptr;
    // strtol needs a terminated string, which a view into a longer one does not promise.
    const std::string s(v);
    const long n = std::strtol(s.c_str(), &end, 10);
    // The whole value must be consumed: "07" gives 7, "3a" gives the fallback.
    return (end && *end == '\0') ? static_cast<int>(n) : fallback;
}

// ---- paths ----
bool Resources::IsSafeResourcePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos)
        return false;
    size_t start = 0;
    // `<=` lets the loop see the empty segment after a trailing slash: for "a/" the second round
    // starts at 2, equal to the size, and refuses the path. Dots inside a longer segment, as in
    // "a..b", are accepted.
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string_view seg = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

// Built anew on each call, so a changed override or environment variable counts from the next
// search on. A non-empty override replaces the whole list, defaults included.
std::vector<std::string> Resources::roots() {
    if (!rs().rootsOverride.empty()) return rs().rootsOverride;
    std::vector<std::string> out;
    if (const char* env = std::getenv("GLOOPFALL_ASSETS"); env && *env) {
        std::string_view list(env);
        while (!list.empty()) {
            const size_t colon = list.find(':');
            const std::string_view item = list.substr(0, colon);
            // Empty entries are skipped: "a::b:" gives "a" and "b".
            if (!item.empty()) out.emplace_back(item);
            if (colon == std::string_view::npos) break;
            list.remove_prefix(colon + 1);
        }
    }
    out.emplace_back(std::string(GF_BUILD_DIR) + "/assets");
    out.emplace_back(std::string(GF_SOURCE_DIR) + "/assets");
    return out;
}

void Resources::SetRootsForTests(std::vector<std::string> roots) { rs().rootsOverride = std::move(roots); }

std::optional<std::string> Resources::ResolveFile(std::string_view path, std::initializer_list<std::string_view> extensions) {
    if (!IsSafeResourcePath(path)) return std::nullopt;
    // Roots are the outer loop: a file in an earlier root wins even if its extension comes later
    // in the list.
    for (const std::string& root : roots()) {
        for (std::string_view ext : extensions) {
            std::string file = Files::Join(root, path);
            file.append(ext);
            if (Files::Exists(file) && !Files::IsDirectory(file)) return file;
        }
    }
    return std::nullopt;
}

// ---- loading ----
void Resources::RegisterRawLoader(std::type_index type, std::initializer_list<std::string_view> extensions, RawLoader loader) {
    auto& loaders = rs().loaders;
    for (std::string_view ext : extensions) {
        bool replaced = false;
        for (auto& e : loaders) {
            if (e.type == type && e.extension == ext) {
                e.loader = loader;
                // A replaced loader must not keep the old decode and finish, or a prefetch would
                // make the asset differently from a plain load. The entry keeps its place in the
                // search order.
                e.halves = {};
                replaced = true;
            }
        }
        if (!replaced) loaders.push_back({type, std::string(ext), loader, {}});
    }
}

void Resources::RegisterRawResolver(std::type_index type,
                                    std::function<std::shared_ptr<void>(std::string_view)> resolver) {
    // Resolvers add up instead of replacing each other; for one type they are asked in this order
    // until one returns an asset.
    rs().resolvers.emplace_back(type, std::move(resolver));
}

void Resources::RegisterRawBackgroundLoader(std::type_index type, std::initializer_list<std::string_view> extensions,
                                            BackgroundHalves halves) {
    RawLoader inlineLoader = [halves](const std::string& file) { return halves.finish(halves.decode(file), file); };
    // Must come before the loop below, because registering clears the halves of an existing entry.
    RegisterRawLoader(type, extensions, inlineLoader);
    for (auto& e : rs().loaders)
        if (e.type == type)
            for (std::string_view ext : extensions)
                if (e.extension == ext) e.halves = halves;
}

// Gives up silently in each case it cannot serve; the later load does the search and the logging.
void Resources::PrefetchRaw(std::type_index type, std::string_view path) {
    RegisterTextAssets();
    ResState& s = rs();
    if (!IsSafeResourcePath(path)) return;
    CacheKey key{type, std::string(path)};
    if (s.cache.count(key) || s.pending.count(key) || s.prefetched.count(key)) return;
    // Resolvers (atlas sprites) answer without files; those assets are prefetched by their owner.
    for (const auto& entry : s.resolvers)
        if (entry.first == type) return;
    // The same file Load would pick: first root, then loader registration order.
    for (const std::string& root : roots()) {
        for (const LoaderEntry& e : s.loaders) {
            if (e.type != type) continue;
            std::string file = Files::Join(root, path);
            file.append(e.extension);
            if (!Files::Exists(file) || Files::IsDirectory(file)) continue;
            // Load would pick this file, so going on to another candidate would decode the wrong
            // one.
            if (!e.halves.decode) return;
            // One hook serves all prefetches, added when the first decode is submitted.
            if (!s.collectHooked) {
                s.collectHooked = true;
                Engine::AddFrameHook(FramePhase::EarlyUpdate, [] { Resources::CollectPrefetched(); });
            }
            // The result lives in its own shared allocation, which the job also holds. The record
            // can therefore be moved into and out of the map while the worker writes.
            PendingDecode p{file, e.halves, std::make_shared<std::shared_ptr<void>>(), {}};
            p.job = BackgroundLoader::Submit([decode = e.halves.decode, file, out = p.decoded] { *out = decode(file); });
            s.pending.emplace(std::move(key), std::move(p));
            return;
        }
    }
}

size_t Resources::pendingPrefetchCount() { return rs().pending.size() + rs().prefetched.size(); }

void Resources::CollectPrefetched() {
    ResState& s = rs();
    for (auto it = s.pending.begin(); it != s.pending.end();) {
        if (!it->second.job.IsReady()) {
            ++it;
            continue;
        }
        // Record and key are taken out before the erase destroys them; erase then gives the next
        // valid iterator. The asset goes to `prefetched`, and LoadRaw moves it to `cache`.
        PendingDecode p = std::move(it->second);
        CacheKey key = it->first;
        it = s.pending.erase(it);
        // A null result is left to a later Load, which searches the other files as usual.
        if (auto asset = p.halves.finish(*p.decoded, p.file)) s.prefetched.emplace(std::move(key), std::move(asset));
    }
}

// Main-thread entry behind Load. A failure is not cached, so each later call searches again and
// can succeed once the file exists.
std::shared_ptr<void> Resources::LoadRaw(std::type_index type, std::string_view path) {
    RegisterTextAssets();
    ResState& s = rs();
    CacheKey key{type, std::string(path)};
    if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;
    if (auto it = s.prefetched.find(key); it != s.prefetched.end()) {
        std::shared_ptr<void> asset = std::move(it->second);
        s.prefetched.erase(it);
        s.cache.emplace(std::move(key), asset);
        return asset;
    }
    if (auto it = s.pending.find(key); it != s.pending.end()) {
        // Needed now: wait for the decode if it is still running.
        PendingDecode p = std::move(it->second);
        s.pending.erase(it);
        // `decoded` may be read only after this wait, since the worker writes it. If finish then
        // gives null, the ordinary search below runs.
        p.job.WaitAndReport(p.file);
        if (auto asset = p.halves.finish(*p.decoded, p.file)) {
            s.cache.emplace(std::move(key), asset);
            return asset;
        }
    }

    std::shared_ptr<void> asset;
    bool anyLoader = false;
    if (IsSafeResourcePath(path)) {
        for (const auto& [resolverType, resolver] : s.resolvers) {
            if (resolverType != type) continue;
            anyLoader = true;
            asset = resolver(path);
            if (asset) break;
        }
    }
    if (!asset && IsSafeResourcePath(path)) {
        for (const std::string& root : roots()) {
            for (const LoaderEntry& e : s.loaders) {
                if (e.type != type) continue;
                anyLoader = true;
                std::string file = Files::Join(root, path);
                file.append(e.extension);
                if (!Files::Exists(file) || Files::IsDirectory(file)) continue;
                asset = e.loader(file);
                if (asset) break;
            }
            if (asset) break;
        }
    }
    if (!asset) {
        // insert reports true only for a new key, which limits the warning to once. The "no
        // loader" hint is left out for a refused path, because loaders were not consulted for it.
        if (s.missingLogged.insert(key).second) {
            Log::Warning("Resources: \"" + std::string(path) + "\" not found" +
                         (anyLoader || !IsSafeResourcePath(path) ? "" : " (no loader registered for this asset type)"));
        }
        return nullptr;
    }
    s.cache.emplace(std::move(key), asset);
    return asset;
}

void Resources::UnloadUnusedAssets() {
    auto& cache = rs().cache;
    // Decided by type, not by how this asset was loaded: one background loader for the type is
    // enough.
    auto decodedInBackground = [](std::type_index type) {
        for (const LoaderEntry& e : rs().loaders)
            if (e.type == type && e.halves.decode) return true;
        return false;
    };
    // Assets a background loader made are plain memory (decoded clips, tens of MB for a song):
    // the loader thread frees them, so the teardown frame does not pay for returning the pages.
    std::vector<std::shared_ptr<void>> releaseOffThread;
    // An asset can hold others (an atlas its texture): repeat until nothing more is freed.
    bool freed = true;
    while (freed) {
        freed = false;
        for (auto it = cache.begin(); it != cache.end();) {
            // A count of 1 means the cache is the last owner. A texture held by a cached atlas has
            // 2; once the atlas is erased it drops to 1 and goes in this pass or the next.
            if (it->second.use_count() == 1) {
                if (decodedInBackground(it->first.type)) releaseOffThread.push_back(std::move(it->second));
                it = cache.erase(it);
                freed = true;
            } else {
                ++it;
            }
        }
    }
    if (!releaseOffThread.empty()) BackgroundLoader::ReleaseOnLoaderThread(std::move(releaseOffThread));
}

size_t Resources::cachedCount() { return rs().cache.size(); }

// ---- templates ----
void Resources::RegisterPrefab(std::string pathOrFamily, PrefabBuilder builder) {
    auto& list = rs().prefabs;
    const bool family = pathOrFamily.find('{') != std::string::npos;
    // Registering the same pattern again swaps the builder but keeps its rank among families. A
    // template already built stays in use while its object lives.
    for (auto& e : list) {
        if (e.pattern == pathOrFamily) {
            e.builder = std::move(builder);
            return;
        }
    }
    list.push_back({std::move(pathOrFamily), family, std::move(builder)});
}

namespace {

// The pointer leads into the prefab list, so it is valid only until the next registration. Exact
// entries are checked in a first pass, so they win regardless of registration order.
const PrefabEntry* MatchPrefab(std::string_view path, PrefabArgs& args) {
    for (const auto& e : rs().prefabs)
        if (!e.family && e.pattern == path) return &e;
    for (const auto& e : rs().prefabs) {
        if (!e.family) continue;
        PrefabArgs attempt;
        if (MatchFamily(e.pattern, path, attempt)) {
            args = std::move(attempt);
            return &e;
        }
    }
    return nullptr;
}

}  // namespace

// Tells whether a pattern matches, without running the builder, which may still return null.
bool Resources::HasPrefab(std::string_view path) {
    PrefabArgs args;
    return MatchPrefab(path, args) != nullptr;
}

GameObject* Resources::LoadPrefab(std::string_view path) {
    ResState& s = rs();
    if (auto it = s.templates.find(path); it != s.templates.end()) {
        // A null Ref means the template object was destroyed; the stale entry is dropped and the
        // template built again.
        if (GameObject* t = it->second.get()) return t;
        s.templates.erase(it);
    }
    PrefabArgs args;
    const PrefabEntry* entry = MatchPrefab(path, args);
    GameObject* built = nullptr;
    if (entry && entry->builder) {
        // Set after matching, because a family match replaces the whole of `args`.
        args.SetPath(std::string(path));
        PrefabBuilder builder = entry->builder;  // the builder may register more templates
        // Objects created between these two calls are meant to become templates; the isTemplate
        // check below rejects a root made elsewhere.
        SceneRuntime::BeginTemplateBuild();
        built = builder(args);
        SceneRuntime::EndTemplateBuild();
        if (built && !built->isTemplate()) {
            Log::Error("Resources: the builder of \"" + std::string(path) +
                       "\" returned an object that already existed; templates must be created inside the builder");
            built = nullptr;
        }
    }
    // Reached for an unknown path, an empty builder, a null result and a rejected object alike.
    // Nothing is stored, so the next request tries the builder again.
    if (!built) {
        if (s.missingPrefabLogged.emplace(path).second)
            Log::Warning("Resources: template \"" + std::string(path) + "\" not found");
        return nullptr;
    }
    s.templates.emplace(std::string(path), Ref<GameObject>(built));
    return built;
}

void Resources::Reset() {
    ResState& s = rs();
    // Decodes in flight write only their own result objects; let them end before dropping them.
    BackgroundLoader::WaitIdle();
    s.pending.clear();
    s.prefetched.clear();
    s.cache.clear();
    s.templates.clear();  // the template objects themselves die with Engine::Reset's teardown
    // With the log memory gone, a path that is still missing is warned about once more.
    s.missingLogged.clear();
    s.missingPrefabLogged.clear();
    s.rootsOverride.clear();
}

}  // namespace gf
