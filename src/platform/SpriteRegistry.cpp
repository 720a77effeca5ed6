#include "platform/SpriteRegistry.h"

#include "platform/Log.h"
#include "platform/Resources.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace gf {

namespace {
struct State {
    bool scanned = false;
    std::vector<std::shared_ptr<Atlas>> atlases;
    std::unordered_map<std::string, std::shared_ptr<Sprite>> sprites;
    std::unordered_map<std::string, std::shared_ptr<AnimationClip>> clips;
};

State& S() {
    static State s;
    return s;
}

void EnsureScanned() {
    if (!S().scanned) SpriteRegistry::LoadAtlases();
}
} // namespace

void SpriteRegistry::LoadAtlases() {
    State& s = S();
    s.scanned = true;
    for (const std::string& root : Resources::roots()) {
        const std::filesystem::path dir = std::filesystem::path(root) / "Atlases";
        std::error_code ec;
        if (!std::filesystem::is_directory(dir, ec)) continue;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
            if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const auto& file : files)
            if (auto atlas = Atlas::Load(file.string())) AddAtlas(atlas);
    }
}

void SpriteRegistry::AddAtlas(const std::shared_ptr<Atlas>& atlas) {
    if (!atlas) return;
    S().atlases.push_back(atlas);
    for (const auto& sprite : atlas->sprites()) {
        auto [it, added] = S().sprites.emplace(sprite->name(), sprite);
        if (!added) Log::Warning("Atlas " + atlas->fileName() + ": sprite \"" + sprite->name() + "\" is already defined by another atlas; kept the first");
    }
    for (const auto& clip : atlas->clips()) {
        auto [it, added] = S().clips.emplace(clip->name, clip);
        if (!added) Log::Warning("Atlas " + atlas->fileName() + ": clip \"" + clip->name + "\" is already defined by another atlas; kept the first");
    }
}

void SpriteRegistry::AddSprite(std::shared_ptr<Sprite> sprite) {
    if (sprite) S().sprites.emplace(sprite->name(), std::move(sprite));
}

void SpriteRegistry::AddClip(std::shared_ptr<AnimationClip> clip) {
    if (clip) S().clips.emplace(clip->name, std::move(clip));
}

std::shared_ptr<Sprite> SpriteRegistry::FindSprite(std::string_view name) {
    EnsureScanned();
    auto it = S().sprites.find(std::string(name));
    return it == S().sprites.end() ? nullptr : it->second;
}

std::shared_ptr<AnimationClip> SpriteRegistry::FindClip(std::string_view name) {
    EnsureScanned();
    auto it = S().clips.find(std::string(name));
    return it == S().clips.end() ? nullptr : it->second;
}

size_t SpriteRegistry::atlasCount() { return S().atlases.size(); }

void SpriteRegistry::Reset() { S() = State{}; }

} // namespace gf
