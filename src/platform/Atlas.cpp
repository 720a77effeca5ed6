/*
 * Turns an atlas JSON file and its PNG into sprites and animation clips built on one texture.
 * Decode gathers the data and records a refusal in its result; Finish then logs that refusal, or
 * creates the texture and hands the text to Parse. Parse reads the sprites before the clips,
 * because clip frames are resolved by name against the sprites already accepted. A fault in the
 * top level or the sprite list gives null, whereas a bad entry or clip list is logged and the rest
 * is kept.
 */
#include "platform/Atlas.h"

#include "platform/Log.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace gf {

namespace {
constexpr size_t kMaxAtlasJsonBytes = 16u * 1024u * 1024u;

using Json = nlohmann::json;

void Reject(const std::string& file, const std::string& what) { Log::Error("Atlas " + file + ": " + what); }

// On failure `out` keeps its old value. A number written as 96.0 is a float to the JSON library
// and fails here, as does a missing key. Reading 64 bits before the range test lets 3000000000 be
// refused instead of wrapping into an int.
bool ReadInt(const Json& entry, const char* key, int& out) {
    auto it = entry.find(key);
    if (it == entry.end() || !it->is_number_integer()) return false;
    const auto v = it->get<int64_t>();
    if (v < -(1 << 30) || v > (1 << 30)) return false;
    out = int(v);
    return true;
}
} // namespace

// Linear scan with an exact match. Parse calls it for each sprite it is about to add and for each
// named clip frame, so load time grows with the product of those counts.
std::shared_ptr<Sprite> Atlas::FindSprite(std::string_view name) const {
    for (const auto& s : sprites_)
        if (s->name() == name) return s;
    return nullptr;
}

// Parse does not compare clip names, so when two clips share one the earlier is returned here and
// the later is reachable only through clips().
std::shared_ptr<AnimationClip> Atlas::FindClip(std::string_view name) const {
    for (const auto& c : clips_)
        if (c->name == name) return c;
    return nullptr;
}

Atlas::Decoded Atlas::Decode(const std::string& jsonPath) {
    Decoded out;
    out.jsonPath = jsonPath;
    std::ifstream in(jsonPath, std::ios::binary);
    if (!in) {
        out.rejection = "cannot open the file";
        return out;
    }
    {
        std::ostringstream buffer;
        buffer << in.rdbuf();
        out.text = buffer.str();
    }
    // Exactly 16777216 bytes still passes; one more is refused before the JSON parser runs.
    if (out.text.size() > kMaxAtlasJsonBytes) {
        out.rejection = "file is larger than 16 MB";
        return out;
    }
    // Find the texture name first so a bad texture is reported before the sprites.
    Json doc = Json::parse(out.text, nullptr, false);
    // The parse above was told not to throw, so the error position is unknown here. The text stays
    // in the result for Finish to parse again.
    if (doc.is_discarded()) {
        out.malformed = true;
        return out;
    }
    std::string textureName;
    if (doc.is_object() && doc.contains("texture") && doc["texture"].is_string())
        textureName = doc["texture"].get<std::string>();
    // A missing or non-string "texture" leaves the name empty. The emptiness test must come first,
    // since front() on an empty string is undefined. Any double dot is refused, even in a plain
    // name such as "a..b.png".
    if (textureName.empty() || textureName.find("..") != std::string::npos || textureName.front() == '/' ||
        textureName.find('\\') != std::string::npos) {
        out.rejection = "\"texture\" must name a file beside the atlas";
        return out;
    }
    // "Atlases/Grass.json" naming "Grass.png" gives "Atlases/Grass.png", whatever the working
    // directory.
    out.texturePath = (std::filesystem::path(jsonPath).parent_path() / textureName).string();
    std::string error;
    out.image = Image::LoadPng(out.texturePath, &error);
    if (!out.image) out.rejection = "texture: " + error;
    return out;
}

std::shared_ptr<Atlas> Atlas::Finish(Decoded&& decoded) {
    // The null texture does no harm on this path: Parse meets the same syntax error and returns
    // before it looks at the texture.
    if (decoded.malformed) return Parse(decoded.text, decoded.jsonPath, nullptr);  // Parse reports the position
    if (!decoded.rejection.empty()) {
        Reject(decoded.jsonPath, decoded.rejection);
        return nullptr;
    }
    // The image is present here because Decode sets a rejection whenever PNG loading yields none.
    // Its pixels are moved out, so `decoded` cannot be finished twice.
    return Parse(decoded.text, decoded.jsonPath, Texture::FromImage(std::move(*decoded.image), decoded.texturePath));
}

std::shared_ptr<Atlas> Atlas::Load(const std::string& jsonPath) { return Finish(Decode(jsonPath)); }

std::shared_ptr<Atlas> Atlas::Parse(std::string_view json, const std::string& fileName,
                                    std::shared_ptr<Texture> texture) {
    Json doc;
    try {
        doc = Json::parse(json.begin(), json.end());
    } catch (const Json::parse_error& e) {
        Reject(fileName, "malformed JSON at byte " + std::to_string(e.byte) + ": " + e.what());
        return nullptr;
    }
    if (!doc.is_object()) {
        Reject(fileName, "the top level must be an object");
        return nullptr;
    }
    if (!texture || texture->empty()) {
        Reject(fileName, "no texture");
        return nullptr;
    }
    auto atlas = std::make_shared<Atlas>();
    atlas->fileName_ = fileName;
    atlas->texture_ = texture;
    // Read before the sprites because each one is created with this scale. A bad value is logged
    // and leaves the default in place.
    if (auto it = doc.find("unitsPerPixel"); it != doc.end()) {
        if (!it->is_number() || !(it->get<double>() > 0.0) || it->get<double>() > 1e4) {
            Reject(fileName, "\"unitsPerPixel\" must be a positive number; using 1");
        } else {
            atlas->unitsPerPixel_ = float(it->get<double>());
        }
    }

    // One branch is a temporary, so the conditional yields a copy that the reference keeps alive
    // until the function returns. A missing key acts as an empty list, but an explicit null is
    // refused below.
    const Json& sprites = doc.contains("sprites") ? doc["sprites"] : Json::array();
    if (!sprites.is_array()) {
        Reject(fileName, "\"sprites\" must be an array");
        return nullptr;
    }
    for (size_t i = 0; i < sprites.size(); ++i) {
        const Json& e = sprites[i];
        const std::string where = "sprite #" + std::to_string(i);
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string()) {
            Reject(fileName, where + " has no \"name\"");
            continue;
        }
        const std::string name = e["name"].get<std::string>();
        PixelRect r;
        if (!ReadInt(e, "x", r.x) || !ReadInt(e, "y", r.y) || !ReadInt(e, "w", r.width) || !ReadInt(e, "h", r.height)) {
            Reject(fileName, "sprite \"" + name + "\" needs integer x, y, w, h");
            continue;
        }
        // A bad pivot costs only the pivot, not the sprite. Values are not limited to 0..1, so a
        // pivot outside the sprite is kept.
        float px = 0.5f, py = 0.5f;
        if (auto pv = e.find("pivot"); pv != e.end()) {
            if (!pv->is_array() || pv->size() != 2 || !(*pv)[0].is_number() || !(*pv)[1].is_number()) {
                Reject(fileName, "sprite \"" + name + "\" has a bad \"pivot\"; using the centre");
            } else {
                px = float((*pv)[0].get<double>());
                py = float((*pv)[1].get<double>());
            }
        }
        // Touching the border is allowed: in a texture 128 wide, x = 32 with w = 96 ends at 128
        // and fits, while x = 33 ends at 129 and is skipped.
        if (r.width <= 0 || r.height <= 0 || r.x < 0 || r.y < 0 || r.x + r.width > texture->width() ||
            r.y + r.height > texture->height()) {
            Reject(fileName, "sprite \"" + name + "\" rectangle (" + std::to_string(r.x) + ", " + std::to_string(r.y) +
                                 ", " + std::to_string(r.width) + " x " + std::to_string(r.height) +
                                 ") is outside the " + std::to_string(texture->width()) + " x " +
                                 std::to_string(texture->height()) + " texture");
            continue;
        }
        // Only accepted sprites are searched, so an entry skipped above does not reserve its name
        // for a later valid one.
        if (atlas->FindSprite(name)) {
            Reject(fileName, "sprite \"" + name + "\" appears twice; the first is kept");
            continue;
        }
        atlas->sprites_.push_back(Sprite::Create(texture, r, px, py, atlas->unitsPerPixel_, name));
    }

    const Json& clips = doc.contains("clips") ? doc["clips"] : Json::array();
    // The sprites are complete by now, so a bad clip list loses the clips only.
    if (!clips.is_array()) {
        Reject(fileName, "\"clips\" must be an array");
        return atlas;
    }
    for (size_t i = 0; i < clips.size(); ++i) {
        const Json& e = clips[i];
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("frames") ||
            !e["frames"].is_array()) {
            Reject(fileName, "clip #" + std::to_string(i) + " needs \"name\" and \"frames\"");
            continue;
        }
        auto clip = std::make_shared<AnimationClip>();
        clip->name = e["name"].get<std::string>();
        if (auto f = e.find("fps"); f != e.end()) {
            if (f->is_number() && f->get<double>() > 0.0 && f->get<double>() <= 1000.0)
                clip->frameRate = float(f->get<double>());
            else
                Reject(fileName, "clip \"" + clip->name + "\" has a bad \"fps\"; using 12");
        }
        // A "loop" that is not a boolean is ignored without a log line, and the clip keeps its
        // default.
        if (auto l = e.find("loop"); l != e.end() && l->is_boolean()) clip->loop = l->get<bool>();
        for (const Json& frame : e["frames"]) {
            // A frame that is not a string takes the same path as an unknown name. The bad frame
            // is dropped and the others close up, so A, missing, B plays as A, B. A name listed
            // twice gives two entries sharing one sprite.
            std::shared_ptr<Sprite> sprite = frame.is_string() ? atlas->FindSprite(frame.get<std::string>()) : nullptr;
            if (!sprite) {
                Reject(fileName, "clip \"" + clip->name + "\" names a frame that is not a sprite of this atlas: " +
                                     frame.dump());
                continue;
            }
            clip->frames.push_back(std::move(sprite));
        }
        // Frames may all have been dropped above. Animator::AddState refuses a clip without
        // frames, so none is stored.
        if (clip->frames.empty()) {
            Reject(fileName, "clip \"" + clip->name + "\" has no usable frames");
            continue;
        }
        atlas->clips_.push_back(std::move(clip));
    }
    return atlas;
}

} // namespace gf
