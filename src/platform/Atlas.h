#pragma once
// Atlas: one baked texture atlas, `Atlases/<Name>.png` + `Atlases/<Name>.json`:
//   {"texture": "<Name>.png", "unitsPerPixel": 2.0,
//    "sprites": [{"name": "Sprites/Environments/Grass/Crate_01", "x": 0, "y": 0, "w": 96, "h": 96,
//                 "pivot": [0.5, 0.5]}],
//    "clips":   [{"name": "Sprites/Characters/Gloop/Idle", "fps": 12, "loop": true,
//                 "frames": ["Sprites/Characters/Gloop/Idle_0", ...]}]}
// x, y count from the texture's top-left; the pivot from the sprite's bottom-left (default
// centre); unitsPerPixel defaults to 1. The texture is looked up beside the JSON file.
//
// Untrusted input: malformed JSON is refused with one log line naming the file and the byte
// position; a sprite entry with missing or wrong fields, a rectangle outside the texture, a
// duplicate name, or a clip frame that names no sprite of this atlas is skipped with a log line
// naming the file and the entry. A missing or unreadable texture refuses the atlas (one line).

#include "platform/AnimationClip.h"
#include "platform/Sprite.h"
#include "platform/Texture.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gf {

class Atlas {
public:
    // Reads `jsonPath` and the texture it names. Null on failure (logged).
    static std::shared_ptr<Atlas> Load(const std::string& jsonPath);
    // Load in two halves, for decoding ahead of need: Decode reads the JSON and decodes the
    // texture's PNG and touches nothing else (safe on the loader thread, logs nothing); Finish, on
    // the main thread, logs what Decode found wrong and builds the atlas. Load is
    // Finish(Decode(jsonPath)).
    struct Decoded {
        std::string jsonPath;
        std::string text;
        std::string texturePath;
        std::optional<Image> image;
        std::string rejection;  // non-empty: refused with this reason
        bool malformed = false; // the JSON does not parse; Finish reports where
    };
    static Decoded Decode(const std::string& jsonPath);
    static std::shared_ptr<Atlas> Finish(Decoded&& decoded);
    // Parses already-read JSON against a given texture (null texture: refused). `fileName` is
    // used in log lines only.
    static std::shared_ptr<Atlas> Parse(std::string_view json, const std::string& fileName,
                                        std::shared_ptr<Texture> texture);

    const std::string& fileName() const { return fileName_; }
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    float unitsPerPixel() const { return unitsPerPixel_; }
    const std::vector<std::shared_ptr<Sprite>>& sprites() const { return sprites_; }
    const std::vector<std::shared_ptr<AnimationClip>>& clips() const { return clips_; }

    std::shared_ptr<Sprite> FindSprite(std::string_view name) const;
    std::shared_ptr<AnimationClip> FindClip(std::string_view name) const;

private:
    std::string fileName_;
    std::shared_ptr<Texture> texture_;
    float unitsPerPixel_ = 1.0f;
    std::vector<std::shared_ptr<Sprite>> sprites_;
    std::vector<std::shared_ptr<AnimationClip>> clips_;
};

} // namespace gf
