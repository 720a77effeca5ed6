#pragma once
// A font as the text widget sees it: a regular face, an optional bold face, and a chain of
// fallback fonts tried in order for characters this font lacks. The game's fonts and their
// chains (all files under the asset folder "Fonts/"):
//   "NotoSans"        Latin and Cyrillic           -> falls back to NotoSansArabic
//   "NotoSansArabic"  Arabic, presentation forms   -> falls back to NotoSans
//   "Comfortaa"       the rounded display face     -> falls back to NotoSans, NotoSansArabic
// A character no font in the chain has is drawn with the first font's missing-glyph box.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/FontFace.h"

namespace gf {

class Font {
public:
    // Which face draws a character, and whether the style has to be synthesized.
    struct FaceChoice {
        FontFace* face = nullptr;
        bool embolden = false;  // bold asked for but the font has no bold face
    };

    // The named font of the game, opened on first use and kept for the process; none (and a
    // log line) for an unknown name or missing files. Names are those listed above.
    static std::shared_ptr<Font> Get(std::string_view name);
    // The font of a text widget that was given none: "NotoSans".
    static std::shared_ptr<Font> Default();
    // Builds a font from files directly (tests, tools). `bold` may be empty.
    static std::shared_ptr<Font> FromFiles(std::string name, const std::string& regular, const std::string& bold);
    // Where font files are looked up: $GLOOPFALL_ASSETS/Fonts, then the build's and the
    // source tree's assets/Fonts. Empty when not found.
    static std::string FindFontFile(std::string_view fileName);

    const std::string& name() const { return name_; }
    void AddFallback(std::shared_ptr<Font> fallback);
    const std::vector<std::shared_ptr<Font>>& fallbacks() const { return fallbacks_; }

    // The face of this font or of the first fallback that has the character (one level of
    // fallbacks: the chains above are already complete lists). Never a null face for a font
    // with a regular face.
    FaceChoice FaceFor(char32_t codepoint, bool bold) const;
    // True when this font itself (not a fallback) has the character.
    bool HasOwnGlyph(char32_t codepoint) const;

    FontFace* regular() const { return regular_.get(); }
    FontFace* bold() const { return bold_.get(); }

private:
    std::string name_;
    std::shared_ptr<FontFace> regular_;
    std::shared_ptr<FontFace> bold_;
    std::vector<std::shared_ptr<Font>> fallbacks_;
};

}  // namespace gf
