/*
 * Loads an XML table into two maps per language, one by key and one by English text, and
 * translates strings and text widgets with them. Awake keeps a single instance, loads the table,
 * chooses the language and subscribes to scene loads; Start and each later scene load then run a
 * pass over the active widgets. The static lookups read the maps of the current language through
 * pointers held by the instance, and return the caller's fallback while there is no instance.
 * Translations found for the right-to-left language are shaped on the way out if the caller asks
 * for it.
 */
#include "localization/TextLocalizationManager.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <locale.h>
#include <pugixml.hpp>

#include "localization/TextForLocalization.h"
#include "localization/UiTextWidget.h"
#include "platform/ArabicShaping.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"
#include "platform/ui/Utf8.h"

// Index: 1. language table  2. text forms  3. loading  4. lookup  5. language choice
//        6. widgets and passes  7. lifecycle

namespace gf {

// ---- 1. language table --------------------------------------------------------------------

const std::array<std::string_view, 20> TextLocalizationManager::localizationNames{
    "id",  "ENG", "FRE", "SPA", "BUL", "DAN", "DUT", "GER", "HUN",     "ITA",
    "NOR", "POL", "RON", "RUS", "SWE", "ARB", "POR", "TUR", "POR-BRA", "SPA-LAM",
};

namespace {

constexpr std::string_view kPrefKey = "LANG";
constexpr std::string_view kDefaultCode = "ENG";
constexpr std::string_view kReverseCode = "ARB";
// The text table is ~250 kB; anything far larger is not ours.
constexpr size_t kMaxTableBytes = 16u << 20;
// Height of the trial layout box of the right-to-left re-flow, canvas units.
constexpr float kReflowBoxHeight = 200.0f;

// English names of the device languages, in table columns 1..17 (the two regional variants
// have no device language of their own and are reached only through the menu).
struct DeviceLanguage {
    std::string_view isoCode;      // ISO 639 code as it starts a POSIX locale name
    std::string_view englishName;  // the platform's name for it
    std::string_view gameCode;
};
// GetCurrentSystemLanguageCode compares isoCode with the whole lower-cased language part of the
// locale, so the codes here must be lower case. Several codes may lead to the same column, as the
// Norwegian ones do.
constexpr DeviceLanguage kDeviceLanguages[] = {
    {"en", "English", "ENG"},    {"fr", "French", "FRE"},     {"es", "Spanish", "SPA"},
    {"bg", "Bulgarian", "BUL"},  {"da", "Danish", "DAN"},     {"nl", "Dutch", "DUT"},
    {"de", "German", "GER"},     {"hu", "Hungarian", "HUN"},  {"it", "Italian", "ITA"},
    {"nb", "Norwegian", "NOR"},  {"no", "Norwegian", "NOR"},  {"nn", "Norwegian", "NOR"},
    {"pl", "Polish", "POL"},     {"ro", "Romanian", "RON"},   {"ru", "Russian", "RUS"},
    {"sv", "Swedish", "SWE"},    {"ar", "Arabic", "ARB"},     {"pt", "Portuguese", "POR"},
    {"tr", "Turkish", "TUR"},
};

bool LogsDebug() { return Log::level() <= LogLevel::Debug; }

// "{0} = {1}" style lines are built only when someone will read them.
void LogLookup(const char* what, std::string_view text, std::string_view result) {
    if (!LogsDebug()) return;
    std::string line(what);
    line.append(" ").append(text).append(" = ").append(result);
    Log::Debug(line);
}

// ---- 2. text forms ------------------------------------------------------------------------
// Case mapping follows Unicode (the C.UTF-8 locale's tables), so "é" and "É" meet; without
// that locale it falls back to ASCII.

locale_t Utf8Locale() {
    // Created on the first call and kept for the process. A null result means the locale is not
    // installed, and MapCase then returns non-ASCII characters unchanged.
    static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return loc;
}

char32_t MapCase(char32_t c, bool upper) {
    // ASCII letters differ by 32 between the cases ('a' is 97, 'A' is 65), so they need no locale
    // and still work when it is missing.
    if (c < 0x80) {
        if (upper && c >= 'a' && c <= 'z') return c - 32;
        if (!upper && c >= 'A' && c <= 'Z') return c + 32;
        return c;
    }
    locale_t loc = Utf8Locale();
    if (!loc) return c;
    const wint_t w = static_cast<wint_t>(c);
    return static_cast<char32_t>(upper ? towupper_l(w, loc) : towlower_l(w, loc));
}

// Upper- or lower-cases `text`; with `firstUpper` the first character goes up and the rest down.
std::string ChangeCase(std::string_view text, bool upper, bool firstUpper = false) {
    std::string out;
    out.reserve(text.size());
    bool first = true;
    for (size_t i = 0; i < text.size();) {
        DecodedChar d = DecodeUtf8At(text, i);
        // firstUpper takes precedence over upper: "new GAME" becomes "New game". Only the very
        // first character counts, so in " play" the space uses up the capital and the text stays
        // as it is.
        const bool up = firstUpper ? first : upper;
        AppendUtf8(out, MapCase(d.codepoint, up));
        i += d.byteLength;
        first = false;
    }
    return out;
}

bool IsWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Returns a view into `text`, so the caller's string must outlive it. The second loop moves `end`
// behind each character that is not white space, and the last one decides. For "  Play now " begin
// is 2 and end is 10, which gives "Play now"; text of white space alone gives an empty view.
std::string_view Trim(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size()) {
        DecodedChar d = DecodeUtf8At(text, begin);
        if (!IsWhiteSpace(d.codepoint)) break;
        begin += d.byteLength;
    }
    size_t end = begin;
    for (size_t i = begin; i < text.size();) {
        DecodedChar d = DecodeUtf8At(text, i);
        i += d.byteLength;
        if (!IsWhiteSpace(d.codepoint)) end = i;
    }
    return text.substr(begin, end - begin);
}

// The text without " ", ".", ",", "!", ":", "-", "?" and line breaks.
std::string ClearForm(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Going byte by byte cannot split a character: the removed ones are ASCII, and the bytes of a
    // multi-byte UTF-8 character are all 0x80 or above. "Game over!" becomes "Gameover".
    for (char c : text) {
        switch (c) {
            case ' ': case '.': case ',': case '!': case ':': case '-': case '?': case '\n': case '\r':
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // An empty `from` would match at every position and the loop would not end.
    if (from.empty()) return;
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Continuing behind the inserted text keeps a replacement that contains `from` from being
        // replaced again.
        pos += to.size();
    }
}

// The result points into the map and is good only until the map is cleared or reloaded. A null map
// counts as having no entry.
const std::string* Find(const TextLocalizationManager::TextMap* map, std::string_view text) {
    if (!map) return nullptr;
    auto it = map->find(text);
    return it == map->end() ? nullptr : &it->second;
}

std::vector<std::string_view> SplitPieces(std::string_view text) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        // The end of the text acts as a last separator, so the final piece is taken too. Runs of
        // separators give no empty pieces: "Level 2, go" yields "Level", "2" and "go". The pieces
        // are views into `text`.
        if (i == text.size() || text[i] == ' ' || text[i] == ',' || text[i] == '.' || text[i] == '-') {
            if (i > start) pieces.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return pieces;
}

std::string FormatWidth(float width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(width));
    return buf;
}

// Widget kinds, registered once for the process.
std::vector<std::shared_ptr<const TextWidgetAccess>>& Kinds() {
    // Built on the first call, so a kind can be registered at any time, whatever the order in
    // which static objects are initialized.
    static std::vector<std::shared_ptr<const TextWidgetAccess>> kinds;
    return kinds;
}

}  // namespace

// ---- 3. loading ---------------------------------------------------------------------------

bool TextLocalizationManager::LoadFromText(const std::string* xml) {
    // The current-language pointers lead into these maps, so clearing the maps must null the
    // pointers as well. A language has to be chosen again after each load.
    localizationsKey_.clear();
    localizationsEnglish_.clear();
    curLocalizationKey_ = nullptr;
    curLocalizationEnglish_ = nullptr;
    // Each language gets its pair of maps before the file is read. If reading fails they stay
    // empty: choosing a language still works, and lookups return their fallback. Index 0 is the
    // key column and not a language.
    for (size_t i = 1; i < localizationNames.size(); ++i) {
        localizationsKey_[std::string(localizationNames[i])];
        localizationsEnglish_[std::string(localizationNames[i])];
    }

    pugi::xml_document doc;
    pugi::xml_parse_result parsed;
    if (xml && xml->size() <= kMaxTableBytes) {
        // Whitespace-only cells are kept (a translation may be a single space).
        parsed = doc.load_buffer(xml->data(), xml->size(), pugi::parse_default | pugi::parse_ws_pcdata);
    }
    if (!xml || xml->size() > kMaxTableBytes || !parsed || !doc.document_element()) {
        Log::Error("CAN'T READ localization file");
        if (xml && LogsDebug()) Log::Debug(std::string("localization: ") + parsed.description());
        return false;
    }

    // Column i of every entry, resolved once: the per-language maps.
    std::array<TextMap*, 20> keyMaps{};
    std::array<TextMap*, 20> englishMaps{};
    // These pointers stay good through the loop below because it fills the inner maps and adds no
    // language to the outer ones.
    for (size_t i = 1; i < localizationNames.size(); ++i) {
        keyMaps[i] = &localizationsKey_.find(localizationNames[i])->second;
        englishMaps[i] = &localizationsEnglish_.find(localizationNames[i])->second;
    }

    std::vector<std::string> cells;
    for (pugi::xml_node entry : doc.document_element().children()) {
        // Keeping white space for the cells also produces text nodes between the elements.
        // Skipping whatever is not an element, here and among the cells, keeps those nodes and
        // comments from shifting the columns.
        if (entry.type() != pugi::node_element) continue;
        cells.clear();
        for (pugi::xml_node cell : entry.children()) {
            if (cell.type() != pugi::node_element) continue;
            if (cells.size() == localizationNames.size()) break;  // cells past the last language
            std::string value;
            for (pugi::xml_node part : cell.children()) {
                // A cell may mix plain text and CDATA sections; they are joined in document order.
                if (part.type() == pugi::node_pcdata || part.type() == pugi::node_cdata) value += part.value();
            }
            // An empty cell is stored too, so the cells after it keep the index of their language.
            cells.push_back(std::move(value));
        }
        // A row without a key is dropped whole, even if it has translations.
        if (cells.empty() || cells[0].empty()) continue;
        const std::string& key = cells[0];
        const std::string english = cells.size() > 1 ? cells[1] : std::string();
        // The English text is indexed in several forms so that small differences still match.
        // "Play now!" is stored as itself, as "Playnow" and as "PLAYNOW". When two rows share a
        // form, the later row wins.
        const std::string trimmed(Trim(english));
        const std::string clear = ClearForm(english);
        const std::string clearUpper = ChangeCase(clear, true);
        for (size_t i = 1; i < cells.size(); ++i) {
            // An empty cell is a missing translation, not a request to blank the text.
            if (cells[i].empty()) continue;
            (*keyMaps[i])[key] = cells[i];
            // Column 1 is English itself and gets only the key map. With ENG chosen, a text that
            // is not a key therefore finds nothing and comes back as the fallback.
            if (i < 2) continue;
            TextMap& english_map = *englishMaps[i];
            for (const std::string* form : {&english, &trimmed, &clear, &clearUpper}) {
                // An all-punctuation English text has an empty clear form; it must not catch
                // every other all-punctuation text.
                if (!form->empty()) english_map[*form] = cells[i];
            }
        }
    }
    return true;
}

// ---- 4. lookup ----------------------------------------------------------------------------

std::optional<std::string> TextLocalizationManager::Lookup(std::string_view text, std::string_view lang,
                                                           const TextMap* keyMap, const TextMap* englishMap,
                                                           std::optional<std::string> fallback,
                                                           bool directionCorection) {
    // The steps below go from exact to loose, and the first match ends the search. Empty text and
    // a complete miss return the fallback as it was given, without shaping.
    if (text.empty()) return fallback;

    auto hit = [&](const char* what, std::string_view looked, const std::string& result) {
        LogLookup(what, looked, result);
        return std::optional<std::string>(ReverseIfArabic(result, lang, directionCorection));
    };

    // Keys come before English texts and must match exactly; case, spaces and punctuation are not
    // evened out for them.
    if (const std::string* r = Find(keyMap, text)) return hit("Localize by key", text, *r);
    if (!englishMap) return fallback;

    if (const std::string* r = Find(englishMap, text)) return hit("Localize by eng", text, *r);
    // The table keeps the English text in its own case, so the text is tried in three other cases
    // against it. "PLAY NOW" finds an entry "Play now" at the third, with only the first letter
    // raised.
    const std::string upper = ChangeCase(text, true);
    if (const std::string* r = Find(englishMap, upper)) return hit("Localize by eng uppercase", text, *r);
    const std::string lower = ChangeCase(text, false);
    if (const std::string* r = Find(englishMap, lower)) return hit("Localize by eng lowercase", text, *r);
    const std::string firstUpper = ChangeCase(text, false, true);
    if (const std::string* r = Find(englishMap, firstUpper))
        return hit("Localize by eng lowercase with First Upper", text, *r);
    // A match from here on returns the table's text as it is: white space or punctuation that only
    // the looked-up text had is not put back.
    const std::string_view trimmed = Trim(text);
    if (const std::string* r = Find(englishMap, trimmed)) return hit("Localize by eng trim", text, *r);
    const std::string clear = ClearForm(text);
    // Text made only of the removed characters has nothing left to compare and skips both clear
    // forms.
    if (!clear.empty()) {
        if (const std::string* r = Find(englishMap, clear)) return hit("Localize by eng clear", text, *r);
        // The loosest whole-text match. "play now" reaches an entry "Play Now!" only here: its
        // clear form is "playnow", the upper-case version "PLAYNOW", and the loader stored the
        // same for the entry.
        const std::string clearUpper = ChangeCase(clear, true);
        if (const std::string* r = Find(englishMap, clearUpper))
            return hit("Localize by eng clear uppercase", text, *r);
    }

    // Word by word: each piece is looked up on its own (and shaped on its own), then put back
    // in place of the English word wherever a separator touches it.
    const std::vector<std::string_view> pieces = SplitPieces(text);
    // A lone piece can be the whole text, and looking it up again would recurse without end.
    // Pieces contain no separators, so the calls below never split again and the recursion is one
    // level deep.
    if (pieces.size() >= 2) {
        std::string result(text);
        bool any = false;
        for (std::string_view piece : pieces) {
            // The empty fallback lets a miss be told from a translation. Words without one stay in
            // the result as they are.
            std::optional<std::string> translated =
                Lookup(piece, lang, keyMap, englishMap, std::nullopt, directionCorection);
            if (!translated) continue;
            any = true;
            // With two or more pieces each one touches a separator on at least one side, so the
            // two loops cover the first word, the last word and those between. In "Level 2", with
            // "Level" translated as "Niveau", the first loop finds no " Level", and the second
            // turns "Level " into "Niveau ", giving "Niveau 2".
            for (char sep : {' ', '.', ',', '-'}) {
                ReplaceAll(result, std::string(1, sep).append(piece), std::string(1, sep).append(*translated));
            }
            for (char sep : {' ', '.', ',', '-'}) {
                ReplaceAll(result, std::string(piece).append(1, sep), std::string(*translated).append(1, sep));
            }
        }
        if (any) {
            LogLookup("Localize by split", text, result);
            return result;
        }
    }

    if (LogsDebug()) Log::Debug(std::string("Can't Localize any in ").append(text));
    return fallback;
}

std::optional<std::string> TextLocalizationManager::GetLocalizedText(std::string_view text,
                                                                     std::optional<std::string> defaulText,
                                                                     bool directionCorection) {
    // True before the manager's Awake and after its OnDestroy. The caller then gets its own
    // default back, unshaped.
    if (!instance_) {
        if (LogsDebug()) Log::Debug(std::string("Can't Localize ").append(text));
        return defaulText;
    }
    return Lookup(text, instance_->curCode_, instance_->curLocalizationKey_, instance_->curLocalizationEnglish_,
                  std::move(defaulText), directionCorection);
}

std::string TextLocalizationManager::GetLocalizedText(std::string_view text, bool directionCorection) {
    // The text itself is the fallback, so each path returns a value and the optional can be
    // dereferenced.
    return *GetLocalizedText(text, std::optional<std::string>(std::string(text)), directionCorection);
}

std::optional<std::string> TextLocalizationManager::GetLocalizedTextForLang(std::string_view text,
                                                                            std::string_view lang,
                                                                            std::optional<std::string> defaulText,
                                                                            bool directionCorection) {
    if (!instance_) {
        if (LogsDebug()) Log::Debug(std::string("Can't Localize ").append(text));
        return defaulText;
    }
    // Reads the maps of `lang` directly and leaves the current language alone. A code without maps
    // gives two null pointers, with which Lookup returns the fallback.
    auto keys = instance_->localizationsKey_.find(lang);
    auto english = instance_->localizationsEnglish_.find(lang);
    const TextMap* keyMap = keys == instance_->localizationsKey_.end() ? nullptr : &keys->second;
    const TextMap* englishMap = english == instance_->localizationsEnglish_.end() ? nullptr : &english->second;
    return Lookup(text, lang, keyMap, englishMap, std::move(defaulText), directionCorection);
}

std::string TextLocalizationManager::GetLocalizedTextForLang(std::string_view text, std::string_view lang,
                                                             bool directionCorection) {
    return *GetLocalizedTextForLang(text, lang, std::optional<std::string>(std::string(text)), directionCorection);
}

std::string TextLocalizationManager::ReverseIfArabic(std::string_view text, std::string_view lang,
                                                     bool directionCorection) {
    if (directionCorection && lang == kReverseCode) return ArabicShaping::Shape(text);
    return std::string(text);
}

// ---- 5. language choice -------------------------------------------------------------------

bool TextLocalizationManager::IsKnownLanguageCode(std::string_view code) {
    for (size_t i = 1; i < localizationNames.size(); ++i) {
        if (localizationNames[i] == code) return true;
    }
    return false;
}

std::vector<std::string> TextLocalizationManager::GetAllLangs() {
    return std::vector<std::string>(localizationNames.begin() + 1, localizationNames.end());
}

std::string TextLocalizationManager::GetCurrentLocalizationCode() {
    // A launch override comes first, then a stored code that is not empty, then English. This
    // works without an instance, and the stored code is returned without a check against the
    // language table.
    if (forcedLanguage_) return *forcedLanguage_;
    if (PlayerPrefs::HasKey(kPrefKey)) {
        std::string stored = PlayerPrefs::GetString(kPrefKey);
        if (!stored.empty()) return stored;
    }
    return std::string(kDefaultCode);
}

bool TextLocalizationManager::IsCurrentLocalizationReverse() { return GetCurrentLocalizationCode() == kReverseCode; }

std::optional<std::string> TextLocalizationManager::GetCurrentSystemLanguageCode() {
    std::string_view locale;
    // The first variable that is set and not empty decides; the later ones are not looked at even
    // if its language turns out to have no table.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
        const char* value = std::getenv(var);
        if (value && *value) {
            locale = value;
            break;
        }
    }
    // LANGUAGE may list several ("pt_BR:pt:en"); the first is the preferred one.
    locale = locale.substr(0, locale.find(':'));
    // "de_AT.UTF-8@euro" -> "de"
    const std::string_view iso = locale.substr(0, locale.find_first_of("_.@-"));
    if (iso.empty() || iso == "C" || iso == "POSIX") {
        // The platform cannot name the language: English.
        return std::string(kDefaultCode);
    }
    const std::string lowered = ChangeCase(iso, false);
    for (const DeviceLanguage& d : kDeviceLanguages) {
        if (d.isoCode == lowered) return std::string(d.gameCode);
    }
    // The device names a language the game has no column for. ChooseStartLanguage turns the empty
    // result into English.
    return std::nullopt;
}

bool TextLocalizationManager::ForceLanguageForLaunch(std::string_view code) {
    if (!IsKnownLanguageCode(code)) return false;
    // Installs the reset hook before the override is set, so that an engine reset clears it.
    EnsureRegistered();
    forcedLanguage_ = std::string(code);
    if (instance_) {
        // Started already: switch the maps without storing the choice.
        auto keys = instance_->localizationsKey_.find(code);
        // Both finds succeed for a known code, because LoadFromText creates the maps of each
        // language even when the table cannot be read.
        auto english = instance_->localizationsEnglish_.find(code);
        instance_->curLocalizationKey_ = &keys->second;
        instance_->curLocalizationEnglish_ = &english->second;
        instance_->curCode_ = std::string(code);
    }
    return true;
}

// An unknown code changes nothing. A known one switches the maps and stores the choice, but does
// not touch widgets already showing text; that takes a call to LocalizeAllTextObjects.
void TextLocalizationManager::ChangeLocalization(std::string_view lang) {
    auto keys = localizationsKey_.find(lang);
    auto english = localizationsEnglish_.find(lang);
    if (!IsKnownLanguageCode(lang) || keys == localizationsKey_.end() || english == localizationsEnglish_.end()) {
        Log::Warning(std::string("ChangeLocalization: unknown language code \"").append(lang).append("\""));
        return;
    }
    curLocalizationKey_ = &keys->second;
    curLocalizationEnglish_ = &english->second;
    curCode_ = std::string(lang);
    forcedLanguage_.reset();  // the player's choice ends a launch override
    PlayerPrefs::SetString(kPrefKey, lang);
}

void TextLocalizationManager::ChangeLocalizationStatic(std::string_view key) {
    if (!IsKnownLanguageCode(key)) {
        Log::Warning(std::string("ChangeLocalizationStatic: unknown language code \"").append(key).append("\""));
        return;
    }
    if (instance_) {
        instance_->ChangeLocalization(key);
    } else {
        // Without an instance there are no maps to switch, so the choice is only stored, and
        // ChooseStartLanguage reads it when a manager wakes. The override has to go as well, or it
        // would win over the stored code there.
        forcedLanguage_.reset();
        PlayerPrefs::SetString(kPrefKey, key);
    }
}

void TextLocalizationManager::ChooseStartLanguage() {
    if (forcedLanguage_) {
        // Copied because ForceLanguageForLaunch assigns to forcedLanguage_ while still using the
        // view passed to it.
        const std::string code = *forcedLanguage_;
        ForceLanguageForLaunch(code);
        return;
    }
    std::string code;
    if (PlayerPrefs::HasKey(kPrefKey)) {
        code = PlayerPrefs::GetString(kPrefKey);
        if (!IsKnownLanguageCode(code)) {
            // A damaged preferences file must not leave the game in a language it has no table
            // for; fall back to the first-start choice.
            Log::Warning(std::string("stored LANG \"").append(code).append("\" is not a language; choosing again"));
            code.clear();
        }
    }
    if (code.empty()) code = GetCurrentSystemLanguageCode().value_or(std::string(kDefaultCode));
    // This also stores the code. A language taken from the device on the first start is therefore
    // kept, and a later change of the device language has no effect.
    ChangeLocalization(code);
}

// ---- 6. widgets and passes ----------------------------------------------------------------

void TextLocalizationManager::RegisterTextWidgetKind(std::shared_ptr<const TextWidgetAccess> kind) {
    if (!kind) return;
    // A kind listed twice would have its widgets collected, and so translated, twice in each pass.
    for (const auto& k : Kinds()) {
        if (k == kind) return;
    }
    Kinds().push_back(std::move(kind));
}

TextLocalizationManager::WidgetRef TextLocalizationManager::FindTextWidgetOn(const GameObject& object) {
    // Kinds are asked in the order they were registered, and the first that finds its component on
    // the object wins.
    for (const auto& kind : Kinds()) {
        if (Component* c = kind->FindOn(object)) return WidgetRef{kind.get(), c};
    }
    return {};
}

const TextWidgetAccess* TextLocalizationManager::KindOf(const Component& widget) {
    for (const auto& kind : Kinds()) {
        if (kind->Owns(widget)) return kind.get();
    }
    return nullptr;
}

std::string TextLocalizationManager::GetLocalizedTextWithWordWrapIfReverse(Component& obj, std::string_view text,
                                                                           bool directionCorection) {
    // The translation is made and shaped first, because the layout below has to measure the text
    // that will be shown.
    std::string translated = GetLocalizedText(text, directionCorection);
    if (!directionCorection || GetCurrentLocalizationCode() != kReverseCode) return translated;

    const TextWidgetAccess* kind = KindOf(obj);
    if (!kind) {
        Log::Warning("GetLocalizedTextWithWordWrapIfReverse: not a text widget");
        return translated;
    }
    const float width = kind->RectWidth(obj);
    TextLayoutLines layout;
    if (!kind->LayOut(obj, translated, width, kReflowBoxHeight, layout)) {
        Log::Warning("GetLocalizedTextWithWordWrapIfReverse: layout failed");
        return translated;
    }
    const std::vector<int>& starts = layout.lineStartBytes;
    // A single line has no order to change. The line count must also agree with the list of
    // starts, since the loops below index by it.
    if (layout.lineCount < 2 || layout.lineCount != static_cast<int>(starts.size())) return translated;

    // Line starts must cut the text at increasing offsets inside it, or the re-flow would
    // duplicate or drop characters.
    const int size = static_cast<int>(translated.size());
    for (size_t i = 0; i < starts.size(); ++i) {
        // Equal neighbouring starts are allowed and stand for an empty line.
        if (starts[i] < 0 || starts[i] > size || (i > 0 && starts[i] < starts[i - 1])) {
            Log::Warning("GetLocalizedTextWithWordWrapIfReverse: inconsistent line records");
            return translated;
        }
    }

    std::string result;
    result.reserve(translated.size() + starts.size());
    // Writes the lines last to first, with a line break between them. With starts 0, 6 and 12 in a
    // text of 17 bytes, the ranges 12 to 17, 6 to 12 and 0 to 6 are appended in that order. The
    // decrement sits in the condition because `i` is unsigned and could not go below zero to end
    // the loop.
    for (size_t i = starts.size(); i-- > 0;) {
        const int begin = starts[i];
        const int end = i + 1 < starts.size() ? starts[i + 1] : size;
        result.append(translated, static_cast<size_t>(begin), static_cast<size_t>(end - begin));
        if (i > 0) result.push_back('\n');
    }
    if (LogsDebug()) {
        Log::Debug(std::string("GetLocalizedTextWithWordWrapIfReverse in windth ") + FormatWidth(width) + ":" + result);
    }
    return result;
}

void TextLocalizationManager::LocalizeAllTextObjects() {
    std::vector<Component*> widgets;
    std::vector<const TextWidgetAccess*> kinds;
    for (const auto& kind : Kinds()) {
        kind->CollectActive(widgets);
        // Fills the slots of the widgets this kind has just appended, so kinds[i] belongs to
        // widgets[i]. Three widgets of the first kind and two of the second give three entries of
        // the first followed by two of the second.
        kinds.resize(widgets.size(), kind.get());
    }
    for (size_t i = 0; i < widgets.size(); ++i) {
        Component& widget = *widgets[i];
        const TextWidgetAccess& kind = *kinds[i];
        std::string text = kind.GetText(widget);
        auto* marker = widget.gameObject()->GetComponent<TextForLocalization>();
        if (!marker) {
            // The marker has to receive the authored text before the next line replaces it with
            // the translation.
            widget.gameObject()->AddComponent<TextForLocalization>(text, false);
            text = GetLocalizedTextWithWordWrapIfReverse(widget, text, true);
        } else if (marker->useForLocalization && !marker->textForLocalization.empty()) {
            // Starting from the authored text lets the widget follow a change of language, as its
            // current text may already be in the previous one. This path goes through the plain
            // lookup only, without the re-flow of wrapped lines.
            text = marker->textForLocalization;
        }
        // On a first pass this looks up the text already translated above; it normally has no
        // entry and comes back unchanged.
        kind.SetText(widget, GetLocalizedText(text, true));
    }
}

void TextLocalizationManager::LocalizeAllTextObjectsStatic() {
    if (instance_) instance_->LocalizeAllTextObjects();
}

// ---- 7. lifecycle -------------------------------------------------------------------------

void TextLocalizationManager::ResetStatics() {
    // The registered widget kinds are kept, since EnsureRegistered adds the built-in one only once
    // per process.
    instance_ = nullptr;
    forcedLanguage_.reset();
}

void TextLocalizationManager::EnsureRegistered() {
    // The initializer of a local static runs on the first call only, so the hook and the widget
    // kind are added once however often this is called.
    static const bool registered = [] {
        Engine::AddResetHook(&TextLocalizationManager::ResetStatics);
        RegisterTextWidgetKind(UiTextWidget::Access());
        return true;
    }();
    (void)registered;
}

void TextLocalizationManager::Awake() {
    EnsureRegistered();

    if (instance_ && instance_ != this) {
        // Start reads this flag and skips its pass on the object being destroyed. The duplicate
        // leaves before it loads the table or subscribes.
        isDuplicate_ = true;
        Destroy(gameObject());
        return;
    }
    // Must be set before ChooseStartLanguage: with a launch override, ForceLanguageForLaunch
    // switches the maps only when there is an instance.
    instance_ = this;
    GameObject::DontDestroyOnLoad(gameObject());

    std::shared_ptr<TextAsset> file = Resources::Load<TextAsset>("localization");
    // A missing file is passed on as null; the loader logs it and leaves the maps empty, so the
    // game shows its texts untranslated. Loading resets the current maps, so the language is
    // chosen after it.
    LoadFromText(file ? &file->text() : nullptr);
    ChooseStartLanguage();

    sceneLoadedSub_ = SceneManager::sceneLoaded.Subscribe([this](const std::string&) { LocalizeAllTextObjects(); });
}

void TextLocalizationManager::Start() {
    if (isDuplicate_) return;
    // Covers widgets that are already active when the manager starts; the subscription made in
    // Awake covers scenes loaded later.
    LocalizeAllTextObjects();
}

void TextLocalizationManager::OnDestroy() {
    // The handler captures `this`, so it must not stay subscribed once the manager is gone.
    sceneLoadedSub_.Unsubscribe();
    // The check keeps a destroyed duplicate from clearing the pointer to the manager still in use.
    if (instance_ == this) instance_ = nullptr;
}

}  // namespace gf
