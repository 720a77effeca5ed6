/*
 * Resolves font names to shared Font objects and chooses which face draws a character. Get looks
 * in the cache, then in the table of known fonts, opens the files through FindFontFile and
 * FromFiles, and attaches the fallbacks before caching the result. FaceFor then works on that
 * finished font without opening anything.
 */
#include "platform/ui/Font.h"

#include <cstdlib>
#include <map>
#include <sys/stat.h>

#include "platform/Log.h"

namespace gf {
namespace {

// Directories and other non-regular files count as missing.
bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Unused fallback slots are null. A fallback must match the `name` of another row exactly, or Get
// passes over it silently.
struct KnownFont {
    const char* name;
    const char* regular;
    const char* bold;
    const char* fallbacks[2];
};

constexpr KnownFont kKnownFonts[] = {
    {"NotoSans", "NotoSans-Regular.ttf", "NotoSans-Bold.ttf", {"NotoSansArabic", nullptr}},
    {"NotoSansArabic", "NotoSansArabic-Regular.ttf", "NotoSansArabic-Bold.ttf", {"NotoSans", nullptr}},
    {"Comfortaa", "Comfortaa-Regular.ttf", "Comfortaa-Bold.ttf", {"NotoSans", "NotoSansArabic"}},
};

// Fonts are immutable once built and shared by every text; the cache lives for the process
// (an engine reset keeps it: reopening font files per test would only cost time).
std::map<std::string, std::shared_ptr<Font>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<Font>, std::less<>> cache;
    return cache;
}

// The regular file is required. A missing bold file gives an empty path, which FromFiles skips,
// and bold text is then synthesized.
std::shared_ptr<Font> OpenKnownBare(const KnownFont& k) {
    const std::string regular = Font::FindFontFile(k.regular);
    if (regular.empty()) {
        Log::Error(std::string("Font file not found: Fonts/") + k.regular);
        return nullptr;
    }
    const std::string bold = Font::FindFontFile(k.bold);
    return Font::FromFiles(k.name, regular, bold);
}

}  // namespace

// Each file is searched on its own, so regular and bold may come from different roots. With the
// variable set to /data, the first path tried is /data/Fonts/ plus the file name.
std::string Font::FindFontFile(std::string_view fileName) {
    std::string roots[3];
    if (const char* env = std::getenv("GLOOPFALL_ASSETS"); env && *env) roots[0] = env;
    roots[1] = std::string(GF_BUILD_DIR) + "/assets";
    roots[2] = std::string(GF_SOURCE_DIR) + "/assets";
    for (const std::string& root : roots) {
        if (root.empty()) continue;
        std::string path = root + "/Fonts/" + std::string(fileName);
        if (FileExists(path)) return path;
    }
    return {};
}

std::shared_ptr<Font> Font::FromFiles(std::string name, const std::string& regular, const std::string& bold) {
    auto font = std::make_shared<Font>();
    font->name_ = std::move(name);
    font->regular_ = FontFace::Open(regular);
    if (!font->regular_) return nullptr;
    if (!bold.empty()) font->bold_ = FontFace::Open(bold);
    return font;
}

// Failures are not cached, so a later call tries, and logs, again. A font whose fallback would not
// open is cached without it.
std::shared_ptr<Font> Font::Get(std::string_view name) {
    auto& cache = Cache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    const KnownFont* known = nullptr;
    for (const KnownFont& k : kKnownFonts) {
        if (name == k.name) known = &k;
    }
    if (!known) {
        Log::Error("Unknown font: " + std::string(name));
        return nullptr;
    }
    std::shared_ptr<Font> font = OpenKnownBare(*known);
    if (!font) return nullptr;
    // Fallbacks are bare fonts (without chains of their own) so chains never loop.
    for (const char* fb : known->fallbacks) {
        if (!fb) continue;
        for (const KnownFont& k : kKnownFonts) {
            if (std::string_view(fb) == k.name) {
                // Opens separate copies: the NotoSans behind Comfortaa is not the object
                // Get("NotoSans") returns, and its faces have their own ids.
                if (auto f = OpenKnownBare(k)) font->AddFallback(std::move(f));
            }
        }
    }
    cache.emplace(std::string(name), font);
    return font;
}

std::shared_ptr<Font> Font::Default() {
    // Weak, because the cache already owns the font. After a failed Get it stays empty and the
    // next call retries.
    static std::weak_ptr<Font> cached;
    if (auto f = cached.lock()) return f;
    auto f = Get("NotoSans");
    cached = f;
    return f;
}

void Font::AddFallback(std::shared_ptr<Font> fallback) {
    if (fallback && fallback.get() != this) fallbacks_.push_back(std::move(fallback));
}

bool Font::HasOwnGlyph(char32_t cp) const {
    return regular_ && regular_->HasGlyph(cp);
}

Font::FaceChoice Font::FaceFor(char32_t cp, bool bold) const {
    const auto pick = [&](const Font& f) -> FaceChoice {
        if (bold) {
            // Bold is decided per character: one missing from the bold face is drawn with the
            // regular face, thickened.
            if (f.bold_ && f.bold_->HasGlyph(cp)) return {f.bold_.get(), false};
            return {f.regular_.get(), true};
        }
        return {f.regular_.get(), false};
    };
    if (HasOwnGlyph(cp)) return pick(*this);
    for (const auto& fb : fallbacks_) {
        if (fb->HasOwnGlyph(cp)) return pick(*fb);
    }
    // No font has the character, so this font's own face draws its missing-glyph box.
    return pick(*this);
}

}  // namespace gf
