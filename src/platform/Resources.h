#pragma once
// Resources: assets by resource path ("Audio/sfx_coinpickup", "Prefabs/UI/credits") and
// templates ("prefabs") built by code.
//
// File assets: a resource path names a file under one of the asset roots at that path plus one of
// the extensions registered for the requested type. Roots, searched in order:
//   1. every entry of the environment variable GLOOPFALL_ASSETS (':'-separated), if set;
//   2. GF_BUILD_DIR/assets (generated assets);
//   3. GF_SOURCE_DIR/assets.
// A resource path may not leave the roots: absolute paths, backslashes, empty segments, "." and
// ".." segments are refused (with the missing-resource log line). Load<T> loads on first use and
// keeps the asset (one cache per type and path) until UnloadUnusedAssets finds nothing else
// holds it. A path that is not found gives nullptr and logs one warning, once per path and type:
//   Resources: "<path>" not found
//
// Templates: RegisterPrefab maps a resource path, or a family with {placeholders}
// ("Prefabs/Environments/{env}/NormalBlock_0{n}"), to a builder. LoadPrefab builds the template on
// first use (dormant: no lifecycle, never found by Find) and keeps it; Instantiate copies it.
// Exact paths win over families; among families, the first registered that matches wins. A
// placeholder matches one or more characters other than '/'.
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace gf {

class GameObject;

// Plain text of a .txt/.json/.xml asset (UTF-8, byte-exact, BOM kept).
class TextAsset {
public:
    explicit TextAsset(std::string text, std::string filePath = {})
        : text_(std::move(text)), filePath_(std::move(filePath)) {}
    const std::string& text() const { return text_; }
    // The file it came from (for error messages).
    const std::string& filePath() const { return filePath_; }

private:
    std::string text_;
    std::string filePath_;
};

// Values of the placeholders of a template family, by name ("env" -> "Grass").
class PrefabArgs {
public:
    // The full resource path that was requested.
    const std::string& path() const { return path_; }
    // Empty when the placeholder does not exist.
    std::string_view Get(std::string_view name) const;
    // The placeholder as a decimal integer, or `fallback` when absent or not a number.
    int GetInt(std::string_view name, int fallback = 0) const;
    bool Has(std::string_view name) const;

    // Engine side.
    void Set(std::string name, std::string value) { values_.emplace_back(std::move(name), std::move(value)); }
    void SetPath(std::string path) { path_ = std::move(path); }

private:
    std::string path_;
    std::vector<std::pair<std::string, std::string>> values_;
};

// Builds the template's root (GameObject::Create, AddComponent...) and returns it; nullptr for "no
// such template" (logged like a missing path).
using PrefabBuilder = std::function<GameObject*(const PrefabArgs&)>;

class Resources {
public:
    using RawLoader = std::function<std::shared_ptr<void>(const std::string& filePath)>;

    // Loaders take a file path (resolved by the engine) and return the asset or nullptr (they log
    // their own reason). Several extensions may map to one type; a second registration of an
    // extension for the same type replaces the first.
    template <class T>
    static void RegisterLoader(std::initializer_list<std::string_view> extensions,
                               std::function<std::shared_ptr<T>(const std::string& filePath)> loader) {
        RegisterRawLoader(std::type_index(typeid(T)), extensions,
                          [loader = std::move(loader)](const std::string& file) -> std::shared_ptr<void> {
                              return loader(file);
                          });
    }

    // For assets that are not files of their own (sprites and clips inside atlases): the
    // resolver is asked with the resource path before the file loaders; nullptr falls through
    // to them. Results are cached like file assets.
    template <class T>
    static void RegisterResolver(std::function<std::shared_ptr<T>(std::string_view path)> resolver) {
        RegisterRawResolver(std::type_index(typeid(T)),
                            [resolver = std::move(resolver)](std::string_view path) -> std::shared_ptr<void> {
                                return resolver(path);
                            });
    }

    // A loader in two halves so the file can be decoded ahead of need: `decode` runs on the
    // BackgroundLoader thread for Prefetch (and inline for a plain Load) and may only read the
    // file and decode into the value it returns (no Log, no engine state); `finish` runs on the
    // main thread, logs what decode reported and makes the asset (or nullptr). A plain Load is
    // finish(decode(file)), so a prefetched asset is the same as a synchronously loaded one.
    // Such assets are plain memory: UnloadUnusedAssets lets the loader thread free them.
    template <class T, class Decoded>
    static void RegisterBackgroundLoader(std::initializer_list<std::string_view> extensions,
                                         std::function<Decoded(const std::string& filePath)> decode,
                                         std::function<std::shared_ptr<T>(Decoded&& decoded, const std::string& filePath)> finish) {
        BackgroundHalves halves;
        halves.decode = [decode](const std::string& file) -> std::shared_ptr<void> {
            return std::make_shared<Decoded>(decode(file));
        };
        halves.finish = [finish](const std::shared_ptr<void>& decoded, const std::string& file) -> std::shared_ptr<void> {
            return finish(std::move(*std::static_pointer_cast<Decoded>(decoded)), file);
        };
        RegisterRawBackgroundLoader(std::type_index(typeid(T)), extensions, std::move(halves));
    }

    // Starts decoding `path` on the loader thread when its file has a background loader and it is
    // neither cached nor already on its way; otherwise does nothing (a later Load works as
    // always). Call it when the need becomes known (an environment is chosen, the curtains
    // close). Finished decodes are taken into the cache once per frame (EarlyUpdate); a Load
    // before that waits for the decode only if it has not finished yet.
    template <class T>
    static void Prefetch(std::string_view path) {
        PrefetchRaw(std::type_index(typeid(T)), path);
    }
    // A finished prefetch is kept (UnloadUnusedAssets leaves it) until its first Load.
    // Prefetches still decoding, or finished and not yet asked for.
    static size_t pendingPrefetchCount();
    // Takes every finished prefetch into the cache (the engine calls it once per frame).
    static void CollectPrefetched();

    template <class T>
    static std::shared_ptr<T> Load(std::string_view path) {
        return std::static_pointer_cast<T>(LoadRaw(std::type_index(typeid(T)), path));
    }

    // The first existing file for a resource path with one of the extensions (each like ".png"),
    // searching the roots in order; nullopt for a missing or unsafe path. No log.
    static std::optional<std::string> ResolveFile(std::string_view path, std::initializer_list<std::string_view> extensions);
    // True for a relative path of plain segments (see above).
    static bool IsSafeResourcePath(std::string_view path);
    static std::vector<std::string> roots();
    // Tests: replace the roots (empty list: back to the defaults).
    static void SetRootsForTests(std::vector<std::string> roots);

    static void RegisterPrefab(std::string pathOrFamily, PrefabBuilder builder);
    static bool HasPrefab(std::string_view path);
    // The template, or nullptr (one warning per path) when nothing is registered or the builder gave none.
    static GameObject* LoadPrefab(std::string_view path);

    // Frees cached assets that nothing else holds. Templates stay (they are code).
    static void UnloadUnusedAssets();
    // Number of cached assets (all types).
    static size_t cachedCount();

    // Engine::Reset: clears the cache, built templates and the once-per-path log memory; keeps
    // registered loaders and template builders (they are code, registered once).
    static void Reset();

    struct BackgroundHalves {
        std::function<std::shared_ptr<void>(const std::string& file)> decode;
        std::function<std::shared_ptr<void>(const std::shared_ptr<void>& decoded, const std::string& file)> finish;
    };

private:
    static void RegisterRawBackgroundLoader(std::type_index type, std::initializer_list<std::string_view> extensions,
                                            BackgroundHalves halves);
    static void PrefetchRaw(std::type_index type, std::string_view path);
    static void RegisterRawLoader(std::type_index type, std::initializer_list<std::string_view> extensions, RawLoader loader);
    static void RegisterRawResolver(std::type_index type, std::function<std::shared_ptr<void>(std::string_view)> resolver);
    static std::shared_ptr<void> LoadRaw(std::type_index type, std::string_view path);
};

}  // namespace gf
