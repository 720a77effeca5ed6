#pragma once
// The character templates "Prefabs/Characters/<skin>" and their authored settings.
//
// Each skin's jump settings (MotionPath, CharMotionType, AltJumpTime) and the frame counts of its
// clips ("Idle", "Jump", "BreakBlock", "TakeHit") come from assets/data/skins.json; a skin the
// file does not list uses its "default" entry, and a missing or bad file (logged with the file,
// field and problem) the built-in settings. The clip frames are the atlas clips
// "Sprites/Characters/<skin>/<clip>", resampled to the authored frame count (the jump and break
// durations are frame count / 18 fps, so the count is what times a move).
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/AnimationCurve.h"
#include "world/JumpMotion.h"
#include "world/Player.h"

namespace gf {

struct SkinSettings {
    AnimationCurve MotionPath = BJumpMotion().MotionPath;
    MotionType CharMotionType = MotionType::Default;
    float AltJumpTime = 0.0f;
    // Frame counts of Idle, Jump, BreakBlock, TakeHit.
    std::array<int, 4> ClipFrames{8, 6, 6, 6};
};

class CharacterTemplates {
public:
    static constexpr const char* ResourcePath = "data/skins";
    static constexpr const char* FileName = "data/skins.json";
    static constexpr std::array<const char*, 4> ClipNames{"Idle", "Jump", "BreakBlock", "TakeHit"};

    // Parses the settings of every skin; nullopt (each problem logged) when the text is unusable.
    static std::optional<std::array<SkinSettings, kSkinCount>> Parse(std::string_view text, std::string_view fileName);
    // The settings of a skin (loaded from the data file on first use).
    static const SkinSettings& Settings(Skin skin);
    // Registers the template family once; called before a character is instantiated.
    static void EnsureRegistered();
    static void Reset();
};

}  // namespace gf
