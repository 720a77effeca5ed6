#pragma once
// TextLocalizationManager: the game's text table and its lookup.
//
// Every text of the game is authored in English, in the scenes and in code. The one live
// manager replaces texts by the current language's wording, read once from the XML resource
// "localization" (assets/localization.xml; format and list of keys in
// src/localization/README.md). A text is found by its key, or by its English wording through
// a chain of looser matches (case, surrounding spaces, punctuation), and as a last resort word
// by word. The current language is a three-letter code ("ENG", "POR-BRA") kept in the stored
// preference "LANG"; on a first start it comes from the device's language.
//
// Lifetime: add the component once, in the first scene; it keeps its object through scene
// loads, localizes the active text widgets when it starts and after every scene load, and a
// second copy in a later scene destroys its own object. The static operations work without a
// live manager and then give every text back as authored.
//
// Arabic ("ARB", the only right-to-left language): with `directionCorection` set, results are
// shaped for our left-to-right renderer (ArabicShaping) and multi-line texts are re-flowed so
// that their first line reads on top (GetLocalizedTextWithWordWrapIfReverse).
//
// Main thread only. The maps are filled once when the manager is created and only read after.
//
// Index: 1. language table  2. static operations  3. widgets  4. instance side
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "localization/TextWidgetAccess.h"
#include "platform/Component.h"
#include "platform/Event.h"

namespace gf {

class TextLocalizationManager : public Component {
public:
    // ---- 1. language table -----------------------------------------------------------------
    // Column order of the localization file: "id" (the key column), then the 19 language codes.
    static const std::array<std::string_view, 20> localizationNames;

    // ---- 2. static operations ----------------------------------------------------------------
    // The live manager, or nullptr.
    static TextLocalizationManager* instance() { return instance_; }

    // The language in use: the one forced for this launch (ForceLanguageForLaunch) if any, else
    // the stored "LANG", else "ENG".
    static std::string GetCurrentLocalizationCode();
    // True when the current code is "ARB".
    static bool IsCurrentLocalizationReverse();

    // Translation of `text` in the current language, or `text` itself when none is found.
    static std::string GetLocalizedText(std::string_view text, bool directionCorection);
    // The same with an explicit fallback (nullopt allowed), for callers that must tell
    // "not found" apart.
    static std::optional<std::string> GetLocalizedText(std::string_view text,
                                                       std::optional<std::string> defaulText,
                                                       bool directionCorection);
    // A bare string as the second argument would silently convert to the bool above.
    static std::string GetLocalizedText(std::string_view, const char*) = delete;

    // Translation into `lang` (the language menu shows each language's own name). Without a
    // live manager the text comes back unchanged (or the fallback).
    static std::string GetLocalizedTextForLang(std::string_view text, std::string_view lang,
                                               bool directionCorection);
    static std::optional<std::string> GetLocalizedTextForLang(std::string_view text, std::string_view lang,
                                                              std::optional<std::string> defaulText,
                                                              bool directionCorection);

    // Arabic shaping of `text` when `lang` is "ARB" and `directionCorection` is set; otherwise
    // `text` unchanged.
    static std::string ReverseIfArabic(std::string_view text, std::string_view lang, bool directionCorection);

    // Stores `key` as "LANG" and, with a live manager, switches to it. A code that is not one of
    // GetAllLangs() (including empty: "the package has no game code for its language") is
    // refused with a warning and changes nothing.
    static void ChangeLocalizationStatic(std::string_view key);

    // The 19 language codes in table order: "ENG" first, "SPA-LAM" last.
    static std::vector<std::string> GetAllLangs();
    static bool IsKnownLanguageCode(std::string_view code);

    // With a live manager, runs the localization pass (below) now. Call after activating texts
    // that were inactive when the scene loaded (overlays, panels, results).
    static void LocalizeAllTextObjectsStatic();

    // The code the device's language selects, or nullopt. On the desktop the language is read
    // from the locale variables LC_ALL, LC_MESSAGES, LANG, LANGUAGE (first one set), e.g.
    // "es_ES.UTF-8" -> Spanish -> "SPA"; "C"/"POSIX" name no language.
    static std::optional<std::string> GetCurrentSystemLanguageCode();

    // Command line --lang: use `code` for this launch without storing it. Call before the
    // manager starts; a later ChangeLocalization (the player's choice) ends the override. An
    // unknown code is refused (false).
    static bool ForceLanguageForLaunch(std::string_view code);

    // ---- 3. widgets ---------------------------------------------------------------------------
    // Kinds of text widget the passes look at. The UI kit's Text is registered when the first
    // manager awakes; tests add their own. A kind stays registered for the process.
    static void RegisterTextWidgetKind(std::shared_ptr<const TextWidgetAccess> kind);

    struct WidgetRef {
        const TextWidgetAccess* kind = nullptr;
        Component* component = nullptr;
        explicit operator bool() const { return component != nullptr; }
    };
    // The first registered widget on `object`, or an empty ref.
    static WidgetRef FindTextWidgetOn(const GameObject& object);
    // The kind that owns `widget`, or nullptr.
    static const TextWidgetAccess* KindOf(const Component& widget);

    // Translation of `text` for the widget `obj` (current language, GetLocalizedText). For
    // "ARB" with `directionCorection`, a translation that lays out on two or more lines in the
    // widget (its settings, centred, scale 1, the widget's width, 200 units high) is rebuilt
    // from its last laid-out line to its first, joined with "\n": the shaped text is stored in
    // reversed character order, so this puts its first visual line on top. Never fails a text:
    // any layout problem is logged and the plain translation returned.
    static std::string GetLocalizedTextWithWordWrapIfReverse(Component& obj, std::string_view text,
                                                             bool directionCorection);

    // ---- 4. instance side ---------------------------------------------------------------------
    // Inner maps: text -> translation, with lookups by std::string_view (no copies).
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using TextMap = std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;
    using LanguageMaps = std::unordered_map<std::string, TextMap, TextHash, std::equal_to<>>;

    // Switches the current maps to `lang` and stores it as "LANG" (unknown codes: see
    // ChangeLocalizationStatic).
    void ChangeLocalization(std::string_view lang);
    // The localization pass over every active text widget of the loaded scenes.
    void LocalizeAllTextObjects();

    // Code -> (key -> text) and code -> (English forms -> text), one inner map per language.
    const LanguageMaps& localizationsKey() const { return localizationsKey_; }
    const LanguageMaps& localizationsEnglish() const { return localizationsEnglish_; }
    // The language the current maps belong to ("" until one is set).
    const std::string& currentMapsCode() const { return curCode_; }

    // Reads `xml` as the localization file into the maps (replacing them). False, with the
    // log line "CAN'T READ localization file", when it is missing (nullptr) or malformed; the
    // maps are then empty. Used by Awake with the "localization" resource, and by tests.
    bool LoadFromText(const std::string* xml);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Engine reset: forgets the live manager and any forced language.
    static void ResetStatics();

private:
    static std::optional<std::string> Lookup(std::string_view text, std::string_view lang, const TextMap* keyMap,
                                             const TextMap* englishMap, std::optional<std::string> fallback,
                                             bool directionCorection);
    void ChooseStartLanguage();
    // Once per process: the engine reset hook and the UI kit's Text as a widget kind.
    static void EnsureRegistered();

    static inline TextLocalizationManager* instance_ = nullptr;
    static inline std::optional<std::string> forcedLanguage_;

    LanguageMaps localizationsKey_;
    LanguageMaps localizationsEnglish_;
    const TextMap* curLocalizationKey_ = nullptr;      // set by ChangeLocalization
    const TextMap* curLocalizationEnglish_ = nullptr;  // set by ChangeLocalization
    std::string curCode_;
    bool isDuplicate_ = false;  // a second manager: its object is being destroyed
    Subscription sceneLoadedSub_;
};

}  // namespace gf
