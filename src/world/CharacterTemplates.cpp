/*
 * Turns a JSON text asset into one SkinSettings per skin and builds character objects from those
 * settings. Settings loads the file on first use through Parse, which runs ReadEntry on the
 * default entry and then on the listed skins, and it keeps the result in the storage behind Loaded
 * until Reset empties it. EnsureRegistered gives BuildCharacter to Resources as a prefab factory,
 * and each build reads Settings, so building a character can itself trigger the load. An engine
 * reset hook calls Reset.
 */
#include "world/CharacterTemplates.h"

#include <nlohmann/json.hpp>

#include "platform/Animator.h"
#include "platform/Collider2D.h"
#include "platform/DataFile.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/SpriteRenderer.h"
#include "platform/SpriteRegistry.h"
#include "world/GameplayCameraSettings.h"

namespace gf {

namespace {
using nlohmann::json;

// An empty optional means "not loaded yet". As a function-local static it is built on the first
// call, whatever the order in which other static objects are set up.
std::optional<std::array<SkinSettings, kSkinCount>>& Loaded() {
    static std::optional<std::array<SkinSettings, kSkinCount>> loaded;
    return loaded;
}
// Reset leaves this flag alone: dropping the settings does not lead to a second registration.
bool registeredFamily = false;

// The value is never needed; initializing it is what installs the hook before main code runs.
const bool resetRegistered = [] {
    Engine::AddResetHook([] { CharacterTemplates::Reset(); });
    return true;
}();

// Overwrites only the fields that are present and valid, so anything an entry omits keeps the
// value `out` came in with; that is how a skin inherits the default entry. Reading goes on after a
// bad field so that one pass reports the problems of all fields, and the result is false if there
// was at least one.
bool ReadEntry(const json& j, const std::string& path, std::string_view file, SkinSettings& out) {
    bool ok = true;
    auto fail = [&](const std::string& field, const std::string& what) {
        DataFile::ReportFieldError(file, path + field, what);
        ok = false;
    };
    if (!j.is_object()) {
        fail("", "expected an object");
        return false;
    }
    if (auto it = j.find("MotionPath"); it != j.end()) {
        if (!it->is_array() || it->size() < 2 || it->size() > 16) {
            fail("MotionPath", "expected a list of 2 to 16 keys");
        } else {
            std::vector<Keyframe> keys;
            for (size_t i = 0; i < it->size(); ++i) {
                const json& k = (*it)[i];
                bool good = k.is_array() && k.size() == 4;
                for (size_t c = 0; good && c < 4; ++c) good = k[c].is_number();
                if (!good) {
                    fail("MotionPath[" + std::to_string(i) + "]", "expected [time, value, inTangent, outTangent]");
                    continue;
                }
                keys.emplace_back(k[0].get<float>(), k[1].get<float>(), k[2].get<float>(), k[3].get<float>());
            }
            // MotionPath is the first field read, so `ok` can only have been cleared by a bad key
            // above. Bad keys were skipped, and a curve built from the rest would be checked
            // against the wrong shape.
            if (ok) {
                // The tolerance is 0.001: at t = 0.5 a value of 0.5005 passes and 0.502 is
                // reported.
                AnimationCurve curve{std::span<const Keyframe>(keys)};
                // Drops use the first half, climbs the second: the path must pass the three anchors.
                for (float t : {0.0f, 0.5f, 1.0f})
                    if (std::abs(curve.Evaluate(t) - t) > 1e-3f)
                        fail("MotionPath", "must pass through (0, 0), (0.5, 0.5) and (1, 1)");
                if (ok) out.MotionPath = curve;
            }
        }
    }
    if (auto it = j.find("CharMotionType"); it != j.end()) {
        if (*it == "Default") out.CharMotionType = MotionType::Default;
        else if (*it == "Float") out.CharMotionType = MotionType::Float;
        else fail("CharMotionType", "expected \"Default\" or \"Float\"");
    }
    if (auto it = j.find("AltJumpTime"); it != j.end()) {
        if (!it->is_number() || it->get<double>() < 0.0 || it->get<double>() > 2.0)
            fail("AltJumpTime", "expected seconds between 0 and 2");
        else out.AltJumpTime = it->get<float>();
    }
    if (auto it = j.find("Clips"); it != j.end()) {
        if (!it->is_object()) {
            fail("Clips", "expected an object");
        } else {
            // Looks up the known names only, so an unknown key inside Clips is ignored, unlike an
            // unknown skin name in Parse.
            for (size_t c = 0; c < CharacterTemplates::ClipNames.size(); ++c) {
                auto f = it->find(CharacterTemplates::ClipNames[c]);
                if (f == it->end()) continue;
                // The type test comes first because the conversions after it need a number. A
                // count written as 6.0 is a floating-point value in JSON and is refused.
                if (!f->is_number_integer() || f->get<int64_t>() < 1 || f->get<int64_t>() > 60)
                    fail(std::string("Clips.") + CharacterTemplates::ClipNames[c], "expected a frame count from 1 to 60");
                else out.ClipFrames[c] = f->get<int>();
            }
        }
    }
    return ok;
}

// The atlas clip resampled to `frames` frames (frame i shows source frame i * n / frames).
std::shared_ptr<AnimationClip> ClipFor(Skin skin, size_t clipIndex, int frames) {
    const std::string name =
        std::string("Sprites/Characters/") + SkinName(skin) + "/" + CharacterTemplates::ClipNames[clipIndex];
    std::shared_ptr<AnimationClip> source = SpriteRegistry::FindClip(name);
    // Past this point n is at least 1, so the index computed below stays inside the source. The
    // caller adds no state for a null clip.
    if (!source || source->frames.empty()) return nullptr;
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->frameRate = source->frameRate;
    clip->loop = clipIndex == 0;  // only Idle loops
    const size_t n = source->frames.size();
    // Multiplying before dividing spreads the frames evenly: 4 source frames shown as 6 give 0, 0,
    // 1, 2, 2, 3, and 12 shown as 6 give 0, 2, 4, 6, 8, 10.
    for (int i = 0; i < frames; ++i) clip->frames.push_back(source->frames[size_t(i) * n / size_t(frames)]);
    return clip;
}

// Finds the skin whose name equals the "skin" argument; an unknown name gives null and creates no
// object.
GameObject* BuildCharacter(const PrefabArgs& args) {
    const std::string_view name = args.Get("skin");
    for (Skin skin : EnumUtil::GetValues<Skin>()) {
        if (name != SkinName(skin)) continue;
        const SkinSettings& settings = CharacterTemplates::Settings(skin);
        GameObject* root = GameObject::Create(std::string(name));
        auto* sprite = root->AddComponent<SpriteRenderer>();
        sprite->SetSortingLayerName("Player");
        auto* animator = root->AddComponent<Animator>();
        for (size_t c = 0; c < CharacterTemplates::ClipNames.size(); ++c)
            if (auto clip = ClipFor(skin, c, settings.ClipFrames[c])) animator->AddState(clip, CharacterTemplates::ClipNames[c]);
        // A clip missing from the atlas has no state, hence the check before wiring its return to
        // Idle.
        if (animator->HasState("Jump")) animator->AddExitTransition("Jump", "Idle");
        if (animator->HasState("BreakBlock")) animator->AddExitTransition("BreakBlock", "Idle");
        auto* motion = root->AddComponent<BJumpMotion>();
        motion->MotionPath = settings.MotionPath;
        motion->CharMotionType = settings.CharMotionType;
        motion->AltJumpTime = settings.AltJumpTime;
        // The pivot is at the feet: the hit box covers the lower two thirds of a cell, centred.
        const float size = static_cast<float>(GameplayCameraSettings::BlockSize);
        // With the offset below, the box runs from 0.005 to 0.655 of a cell above the feet (0.33
        // minus and plus half of 0.65).
        auto* box = root->AddComponent<BoxCollider2D>(Vector2(0.55f * size, 0.65f * size));
        box->isTrigger = true;
        box->offset = Vector2(0.0f, 0.33f * size);
        return root;
    }
    return nullptr;
}
}  // namespace

std::optional<std::array<SkinSettings, kSkinCount>> CharacterTemplates::Parse(std::string_view text,
                                                                             std::string_view fileName) {
    std::optional<json> doc = DataFile::ParseJson(text, fileName);
    if (!doc) return std::nullopt;
    if (!doc->is_object()) {
        DataFile::ReportFieldError(fileName, "(top level)", "expected an object");
        return std::nullopt;
    }
    bool ok = true;
    SkinSettings fallback;
    if (auto it = doc->find("default"); it != doc->end()) ok = ReadEntry(*it, "default.", fileName, fallback) && ok;
    std::array<SkinSettings, kSkinCount> out;
    // Must precede the skins loop: if the default sets AltJumpTime to 0.2 and a skin lists only
    // Clips, that skin still gets 0.2.
    out.fill(fallback);
    if (auto it = doc->find("skins"); it != doc->end()) {
        if (!it->is_object()) {
            DataFile::ReportFieldError(fileName, "skins", "expected an object");
            return std::nullopt;
        }
        for (auto& [key, value] : it->items()) {
            bool known = false;
            for (Skin skin : EnumUtil::GetValues<Skin>()) {
                if (key != SkinName(skin)) continue;
                known = true;
                // ReadEntry stands left of && so that it still runs, and reports, after an earlier
                // entry has failed.
                ok = ReadEntry(value, "skins." + key + ".", fileName, out[size_t(skin)]) && ok;
            }
            if (!known) {
                DataFile::ReportFieldError(fileName, "skins." + key, "no such character");
                ok = false;
            }
        }
    }
    // All or nothing: one bad field discards the settings of every skin.
    if (!ok) return std::nullopt;
    return out;
}

// The reference points into the cached array, so it must not be kept across a Reset;
// BuildCharacter copies the values out at once.
const SkinSettings& CharacterTemplates::Settings(Skin skin) {
    auto& loaded = Loaded();
    if (!loaded) {
        std::shared_ptr<TextAsset> asset = Resources::Load<TextAsset>(ResourcePath);
        if (asset) loaded = Parse(asset->text(), FileName);
        if (!loaded) {
            Log::Error(std::string(FileName) + ": not usable; characters use the built-in jump settings");
            // Storing built-in defaults makes the cache non-empty, so a bad file is read and
            // logged once, not on each call.
            loaded.emplace();
        }
    }
    // Answers a skin value outside the array.
    static const SkinSettings none;
    const auto i = static_cast<size_t>(skin);
    return i < loaded->size() ? (*loaded)[i] : none;
}

void CharacterTemplates::EnsureRegistered() {
    if (registeredFamily) return;
    registeredFamily = true;
    Resources::RegisterPrefab("Prefabs/Characters/{skin}", &BuildCharacter);
}

// The next Settings call reads the file again.
void CharacterTemplates::Reset() { Loaded().reset(); }

}  // namespace gf
