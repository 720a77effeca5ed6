/*
 * Runs the localization manager against a small table that the fixture writes to the test's data
 * directory. A test stores a language, starts a manager, and then either calls the static lookups,
 * which work at once, or runs a frame so that the pass over the text widgets takes place. Log
 * lines are collected as well, because they tell which step of the lookup found a text. Tests that
 * need a fresh launch call Engine::Reset and then set the resource roots again, plus the log
 * handler where they read the log, before starting another manager.
 */
#include "localization/TextLocalizationManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "FakeTextWidget.h"
#include "localization/TextForLocalization.h"
#include "localization/TextLocalization.h"
#include "platform/ArabicShaping.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Ref.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"
#include "support/EngineTest.h"

namespace gf {
namespace {

using test::FakeText;
using test::FakeTextAccess;

// The order is that of the table's columns: kCodes[i] belongs to cell i + 1, after the key. Row
// and the header of the fixture table both depend on it.
const std::vector<std::string> kCodes = {"ENG", "FRE", "SPA", "BUL", "DAN", "DUT", "GER", "HUN", "ITA", "NOR",
                                         "POL", "RON", "RUS", "SWE", "ARB", "POR", "TUR", "POR-BRA", "SPA-LAM"};

// One table row: key, English, then translations by code (columns not given stay empty).
std::vector<std::string> Row(std::string key, std::string english, std::map<std::string, std::string> byCode) {
    // The row ends at the last language given, with empty cells for those skipped before it. With
    // GER alone, index 6, it has eight cells: key, English, five empty ones and the German text.
    // With no translations it keeps just the first two. A code that is not in kCodes is ignored.
    std::vector<std::string> cells{std::move(key), std::move(english)};
    size_t last = 0;
    for (size_t i = 1; i < kCodes.size(); ++i)
        if (byCode.count(kCodes[i])) last = i;
    for (size_t i = 1; i <= last; ++i) cells.push_back(byCode.count(kCodes[i]) ? byCode[kCodes[i]] : "");
    return cells;
}

// Escapes the two characters that may not stand bare in XML text. Working one character at a time
// keeps the "&" of an inserted "&lt;" from being escaped again.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else out += c;
    }
    return out;
}

std::string TableXml(const std::vector<std::vector<std::string>>& rows) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<table>\n";
    for (const auto& row : rows) {
        xml += "  <entry>";
        for (const auto& cell : row) xml += "<c>" + Escape(cell) + "</c>";
        xml += "</entry>\n";
    }
    return xml + "</table>\n";
}

// Four words in logical order, the first one read standing first. The re-flow tests depend on the
// word lengths 4, 6, 3 and 5.
const char* kArabicLong = "واصل التسلق حتى القمة";

// The rows are picked so that each lookup step has a text of its own. "k" shares nothing with its
// English "Play", so a hit by key cannot be mistaken for a hit by wording, and the differing
// capitals of "tap here", "Hold on" and "Good luck" need different steps to be found.
std::vector<std::vector<std::string>> FixtureRows() {
    std::vector<std::string> header{"id"};
    header.insert(header.end(), kCodes.begin(), kCodes.end());
    return {
        header,
        Row("Native Language", "English", {{"FRE", "Français"}, {"SPA", "Español"}, {"RUS", "Русский"}}),
        Row("k", "Play", {{"FRE", "Jouer"}, {"SPA", "Jugar"}, {"GER", "Spielen"}, {"ARB", "العب"}}),
        Row("tap_lower", "tap here", {{"FRE", "touche ici"}}),
        Row("hold_on", "Hold on", {{"FRE", "Tiens bon"}}),
        Row("good_luck", "Good luck", {{"FRE", "Bonne chance"}}),
        Row("climb_long", "Keep climbing to the top", {{"FRE", "Grimpe jusqu'en haut"}, {"ARB", kArabicLong}}),
        Row("dots", "...", {{"FRE", "…"}}),
        // Fewer cells than languages: only English and French.
        {"short_entry", "Short", "Court"},
        // A later entry with the same key wins.
        Row("dup", "Dup", {{"FRE", "premier"}}),
        Row("dup", "Dup", {{"FRE", "second"}}),
    };
}

// Sets up the locale variables for one scope and puts the old ones back at its end. It has to be
// created before the manager starts and must live as long as the device language may be read.
class ScopedEnv {
public:
    explicit ScopedEnv(std::map<std::string, std::optional<std::string>> values) {
        // All four are cleared first, so the language of the machine running the tests cannot leak
        // into a case. Only these four are saved, so a value passed under any other name would
        // stay set afterwards.
        for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
            const char* old = std::getenv(var);
            // The optional keeps an unset variable apart from one set to an empty string, and the
            // destructor restores each as it was.
            saved_[var] = old ? std::optional<std::string>(old) : std::nullopt;
            unsetenv(var);
        }
        for (auto& [k, v] : values)
            if (v) setenv(k.c_str(), v->c_str(), 1);
    }
    ~ScopedEnv() {
        for (auto& [k, v] : saved_) {
            if (v) setenv(k.c_str(), v->c_str(), 1);
            else unsetenv(k.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// Gives each test a fresh data directory table, collected log lines and a registered widget kind.
// No manager is started here, so a test can prepare preferences, widgets or a forced language
// first.
class LocalizationTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Log::SetLevel(LogLevel::Debug);
        Log::SetStderrEnabled(false);
        Log::AddHandler([this](LogLevel, std::string_view m) { logs_.emplace_back(m); });
        // dataDir comes from the base fixture, so its SetUp has to run first. The roots then point
        // the resource lookup at this directory, where WriteTable puts the file.
        assets_ = dataDir() + "/assets";
        std::filesystem::create_directories(assets_);
        Resources::SetRootsForTests({assets_});
        FakeTextAccess::EnsureRegistered();
        WriteTable(TableXml(FixtureRows()));
    }
    void TearDown() override {
        EngineTest::TearDown();
        Resources::SetRootsForTests({});
    }

    // The stream is a temporary, so the file is flushed and closed by the end of the statement and
    // a manager can read it right after. Binary mode writes the bytes unchanged, which the
    // malformed tables need.
    void WriteTable(const std::string& xml) { std::ofstream(assets_ + "/localization.xml", std::ios::binary) << xml; }
    void RemoveTable() { std::filesystem::remove(assets_ + "/localization.xml"); }

    // A manager starting with `lang` stored (empty: nothing stored).
    TextLocalizationManager* StartManager(const std::string& lang) {
        // The preference has to be stored before the component is added, because the manager
        // already knows its language when AddComponent returns.
        if (!lang.empty()) PlayerPrefs::SetString("LANG", lang);
        GameObject* go = GameObject::Create("TextLocalizationManager");
        return go->AddComponent<TextLocalizationManager>();
    }

    // Compares whole lines, so a test has to give the message exactly, down to the spaces around a
    // trimmed text.
    bool Logged(const std::string& line) const {
        for (const auto& l : logs_)
            if (l == line) return true;
        return false;
    }

    std::string assets_;
    std::vector<std::string> logs_;
};

// ---- lookup -------------------------------------------------------------------------------

TEST_F(LocalizationTest, LooseMatchesFindTheTranslationThroughEachStepOfTheChain) {
    StartManager("FRE");
    struct Case {
        const char* text;
        const char* expected;
        const char* log;
    };
    // Each text fails the earlier steps and is caught by the one its log names. "HOLD ON" misses
    // as "hold on" and matches as "Hold on"; "Pl-ay!" matches once its punctuation is gone. The
    // last case is wrapped in a no-break space and an ideographic space, so trimming must handle
    // more than ASCII blanks.
    const Case cases[] = {
        {"k", "Jouer", "Localize by key k = Jouer"},
        {"Play", "Jouer", "Localize by eng Play = Jouer"},
        {"PLAY", "Jouer", "Localize by eng PLAY = Jouer"},  // the clear upper form is entered as is
        {"play", "Jouer", "Localize by eng uppercase play = Jouer"},
        {"Tap Here", "touche ici", "Localize by eng lowercase Tap Here = touche ici"},
        {"HOLD ON", "Tiens bon", "Localize by eng lowercase with First Upper HOLD ON = Tiens bon"},
        {" Play ", "Jouer", "Localize by eng trim  Play  = Jouer"},
        {"Pl-ay!", "Jouer", "Localize by eng clear Pl-ay! = Jouer"},
        {"good-luck", "Bonne chance", "Localize by eng clear uppercase good-luck = Bonne chance"},
        {"\xC2\xA0Play\xE3\x80\x80", "Jouer", "Localize by eng trim \xC2\xA0Play\xE3\x80\x80 = Jouer"},
    };
    for (const Case& c : cases) {
        // Cleared per case, so that a line logged for an earlier text cannot satisfy the check.
        logs_.clear();
        EXPECT_EQ(TextLocalizationManager::GetLocalizedText(c.text, false), c.expected) << c.text;
        EXPECT_TRUE(Logged(c.log)) << c.text << " -> " << (logs_.empty() ? "(no log)" : logs_.back());
    }
}

TEST_F(LocalizationTest, EnglishFindsKeysOnlyAndLeavesEnglishWordingAlone) {
    StartManager("ENG");
    EXPECT_EQ(TextLocalizationManager::GetLocalizedText("k", false), "Play");
    EXPECT_EQ(TextLocalizationManager::GetLocalizedText("PLAY", false), "PLAY");
    EXPECT_EQ(TextLocalizationManager::GetLocalizedText("Jouer", false), "Jouer");
    // With English active the map by English wording stays empty. That is why "PLAY" comes back as
    // written instead of turning into the table's "Play".
    EXPECT_TRUE(TextLocalizationManager::instance()->localizationsEnglish().at("ENG").empty());
}

TEST_F(LocalizationTest, SplitStepTranslatesTheKnownWordsOfAnUnknownText) {
    StartManager("FRE");
    // Words without a translation stay in place, so the result can mix both languages.
    EXPECT_EQ(TextLocalizationManager::GetLocalizedText("Play now", false), "Jouer now");
    EXPECT_TRUE(Logged("Localize by split Play now = Jouer now"));
    // Every separator counts as a neighbour, and every occurrence is replaced.
    EXPECT_EQ(TextLocalizationManager::GetLocalizedText("now-Play,Play.then Play", false),
              "now-Jouer,Jouer.then Jouer");
}

TEST_F(LocalizationTest, UnknownTextComesBackUnchangedOrAsTheFallback) {
    StartManager("FRE");
    EXPECT_EQ(TextLocalizationManager::GetLocalizedText("Banana", false), "Banana");
    EXPECT_TRUE(Logged("Can't Localize any in Banana"));
    // The overload with a fallback returns it only when nothing matched: "Banana" gives nullopt or
    // "?", while "Play" is still translated. An empty text counts as no match.
    EXPECT_EQ(TextLocalizationManager::GetLocalizedText("Banana", std::nullopt, false), std::nullopt);
    EXPECT_EQ(TextLocalizationManager::GetLocalizedText("Banana", std::string("?"), false), "?");
    EXPECT_EQ(TextLocalizationManager::GetLocalizedText("Play", std::nullopt, false), "Jouer");
    EXPECT_EQ(TextLocalizationManager::GetLocalizedText("", std::nullopt, false), std::nullopt);
    // An all-punctuation text is not caught by "..." (whose clear form is empty).
    EXPECT_EQ(TextLocalizationManager::GetLocalizedText("?!", false), "?!");
    EXPECT_EQ(TextLocalizationManager::GetLocalizedText("...", false), "…");
}

// No manager is started here. The static calls must cope with that and return the text itself or,
// where one is given, the fallback.
TEST_F(LocalizationTest, WithoutALiveManagerTextsStayAsAuthored) {
    EXPECT_EQ(TextLocalizationManager::GetLocalizedText("Play", true), "Play");
    EXPECT_TRUE(Logged("Can't Localize Play"));
    EXPECT_EQ(TextLocalizationManager::GetLocalizedTextForLang("Play", "FRE", true), "Play");
    EXPECT_EQ(TextLocalizationManager::GetLocalizedTextForLang("Play", "FRE", std::nullopt, true), std::nullopt);
}

TEST_F(LocalizationTest, TableEntriesFillOnlyTheColumnsTheyHaveAndLaterEntriesWin) {
    StartManager("FRE");
    EXPECT_EQ(TextLocalizationManager::GetLocalizedText("short_entry", false), "Court");
    // This entry ends after French, so German has no cell at all. The lookup treats that like an
    // empty cell and hands the text back.
    EXPECT_EQ(TextLocalizationManager::GetLocalizedTextForLang("short_entry", "GER", false), "short_entry");
    EXPECT_EQ(TextLocalizationManager::GetLocalizedTextForLang("Play", "GER", false), "Spielen");
    // Empty cells are missing translations, not blank texts.
    EXPECT_EQ(TextLocalizationManager::GetLocalizedTextForLang("Play", "DAN", false), "Play");
    EXPECT_EQ(TextLocalizationManager::GetLocalizedText("dup", false), "second");
    // The header entry gives each language's code; "Native Language" its own name.
    EXPECT_EQ(TextLocalizationManager::GetLocalizedTextForLang("id", "POR-BRA", true), "POR-BRA");
    EXPECT_EQ(TextLocalizationManager::GetLocalizedTextForLang("Native Language", "RUS", true), "Русский");
    // A code outside the table is no error; the text comes back as it was passed.
    EXPECT_EQ(TextLocalizationManager::GetLocalizedTextForLang("Play", "XYZ", false), "Play");
}

TEST_F(LocalizationTest, ArabicResultsAreShapedOnlyWithDirectionCorrection) {
    StartManager("ARB");
    // The expected value is built with the same shaping function, so this checks that shaping is
    // applied, not what it produces.
    EXPECT_EQ(TextLocalizationManager::GetLocalizedText("Play", true), ArabicShaping::Shape("العب"));
    EXPECT_EQ(TextLocalizationManager::GetLocalizedText("Play", false), "العب");
    EXPECT_TRUE(TextLocalizationManager::IsCurrentLocalizationReverse());
    // ReverseIfArabic needs both conditions: here the language is not Arabic, and in the next
    // check correction is switched off. Either one alone leaves the text in logical order.
    EXPECT_EQ(TextLocalizationManager::ReverseIfArabic("العب", "FRE", true), "العب");
    EXPECT_EQ(TextLocalizationManager::ReverseIfArabic("العب", "ARB", false), "العب");
}

TEST_F(LocalizationTest, MissingOrMalformedTableLeavesEveryTextAsAuthored) {
    // An empty file, a cut-off one, plain text and raw bytes. The explicit length of the last
    // keeps the zero byte at its front, which would otherwise end the string at once.
    const std::string broken[] = {"", "<table><entry><c>k</c>", "not xml at all", std::string("\0\xff<a>", 6)};
    for (const std::string& xml : broken) {
        logs_.clear();
        WriteTable(xml);
        // Each table needs a new launch, as a second manager beside a living one would remove
        // itself. The roots and the log setup are applied again afterwards, so that the new
        // manager finds the file and its message is collected.
        Engine::Reset();
        Resources::SetRootsForTests({assets_});
        Log::SetLevel(LogLevel::Debug);
        Log::SetStderrEnabled(false);
        Log::AddHandler([this](LogLevel, std::string_view m) { logs_.emplace_back(m); });
        StartManager("FRE");
        EXPECT_TRUE(Logged("CAN'T READ localization file")) << xml;
        EXPECT_EQ(TextLocalizationManager::GetLocalizedText("Play", true), "Play");
    }
    logs_.clear();
    // The same expectations with no file at all, which is a different failure from a file that
    // cannot be parsed.
    RemoveTable();
    Engine::Reset();
    Resources::SetRootsForTests({assets_});
    Log::AddHandler([this](LogLevel, std::string_view m) { logs_.emplace_back(m); });
    Log::SetStderrEnabled(false);
    StartManager("FRE");
    EXPECT_TRUE(Logged("CAN'T READ localization file"));
    EXPECT_EQ(TextLocalizationManager::GetLocalizedText("k", true), "k");
    // Losing the table does not lose the language: the stored code is still reported.
    EXPECT_EQ(TextLocalizationManager::GetCurrentLocalizationCode(), "FRE");
}

TEST_F(LocalizationTest, NoByteSequenceCrashesLoadingOrLookup) {
    TextLocalizationManager* manager = StartManager("ARB");
    // The fixed seed makes a failing round come up again on the next run with the same standard
    // library.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> len(0, 64), byte(0, 255);
    std::string prefix = TableXml(FixtureRows());
    // Besides the junk lookups, each round loads two damaged tables. The first is cut at byte *
    // size / 255, so it ranges from empty for 0 to complete for 255; the second has junk inside a
    // cell. Load results are ignored here, since either outcome is acceptable as long as nothing
    // crashes.
    for (int round = 0; round < 300; ++round) {
        std::string junk;
        const int n = len(rng);
        for (int i = 0; i < n; ++i) junk.push_back(static_cast<char>(byte(rng)));
        // Lookups of junk, shaped, through every step including the split.
        (void)TextLocalizationManager::GetLocalizedText(junk, true);
        (void)TextLocalizationManager::GetLocalizedText("Play " + junk + " Play", true);
        // A table cut at a random point, or with junk spliced into a cell.
        std::string table = prefix.substr(0, static_cast<size_t>(byte(rng)) * prefix.size() / 255);
        (void)manager->LoadFromText(&table);
        std::string spliced = prefix;
        // find gives the first "Jouer", which lies inside a cell, so the junk lands in text. A "<"
        // or "&" among its bytes can still break the markup around it.
        spliced.insert(prefix.find("Jouer"), junk);
        (void)manager->LoadFromText(&spliced);
        manager->ChangeLocalization("ARB");
    }
    // After 300 rounds of damaged input an intact table must load and translate as usual, so
    // nothing left over from a bad load may get in the way.
    ASSERT_TRUE(manager->LoadFromText(&prefix));
    manager->ChangeLocalization("FRE");
    EXPECT_EQ(TextLocalizationManager::GetLocalizedText("Play", true), "Jouer");
}

// ---- languages ----------------------------------------------------------------------------

TEST_F(LocalizationTest, FirstStartChoosesByDeviceLanguageAndStoresIt) {
    struct Case {
        std::map<std::string, std::optional<std::string>> env;
        const char* expected;
    };
    // Region, encoding and modifier do not matter: "de_AT.UTF-8@euro" gives GER. LC_ALL and
    // LC_MESSAGES each win over LANG, and the first name in the LANGUAGE list is used.
    const Case cases[] = {
        {{{"LANG", "es_ES.UTF-8"}}, "SPA"},
        {{{"LC_ALL", "de_AT.UTF-8@euro"}, {"LANG", "fr_FR.UTF-8"}}, "GER"},  // LC_ALL first
        {{{"LC_MESSAGES", "ar_EG.UTF-8"}, {"LANG", "en_US.UTF-8"}}, "ARB"},
        {{{"LANGUAGE", "nb_NO:en"}}, "NOR"},
        {{{"LANG", "pt_BR.UTF-8"}}, "POR"},  // regional variants have no device language
        {{{"LANG", "ja_JP.UTF-8"}}, "ENG"},  // outside the table
        {{{"LANG", "C.UTF-8"}}, "ENG"},      // no language named
        {{}, "ENG"},
    };
    for (const Case& c : cases) {
        // Declared inside the loop, so the variables are restored at the end of each case before
        // the next one sets its own.
        ScopedEnv env(c.env);
        Engine::Reset();
        Resources::SetRootsForTests({assets_});
        // The previous case stored its language, and a stored one wins over the device, so it has
        // to go before the next start.
        PlayerPrefs::DeleteAll();
        StartManager("");
        EXPECT_EQ(TextLocalizationManager::GetCurrentLocalizationCode(), c.expected);
        EXPECT_EQ(PlayerPrefs::GetString("LANG"), c.expected);
        EXPECT_EQ(TextLocalizationManager::instance()->currentMapsCode(), c.expected);
    }
}

TEST_F(LocalizationTest, StoredLanguageWinsOverTheDeviceUnlessItIsNotALanguage) {
    // Stays in force for the whole test: the first start has to ignore it in favour of the stored
    // language, the second has to fall back to it.
    ScopedEnv env(std::map<std::string, std::optional<std::string>>{{"LANG", "es_ES.UTF-8"}});
    StartManager("GER");
    EXPECT_EQ(TextLocalizationManager::GetLocalizedText("Play", false), "Spielen");

    Engine::Reset();
    Resources::SetRootsForTests({assets_});
    // An unknown stored code counts as nothing stored, so the Spanish device language decides.
    PlayerPrefs::SetString("LANG", "Klingon");
    StartManager("");
    EXPECT_EQ(TextLocalizationManager::GetCurrentLocalizationCode(), "SPA");
    EXPECT_EQ(TextLocalizationManager::GetLocalizedText("Play", false), "Jugar");
}

TEST_F(LocalizationTest, ChangingLanguageSwitchesMapsAndStoresTheCode) {
    StartManager("FRE");
    TextLocalizationManager::ChangeLocalizationStatic("SPA");
    EXPECT_EQ(PlayerPrefs::GetString("LANG"), "SPA");
    EXPECT_EQ(TextLocalizationManager::GetLocalizedText("Play", false), "Jugar");
    // An unknown or missing code (no game code for a package language) changes nothing.
    TextLocalizationManager::ChangeLocalizationStatic("");
    // Codes are case-sensitive: "spa" is as unknown as the empty code, and both leave the stored
    // preference and the loaded maps as they are.
    TextLocalizationManager::ChangeLocalizationStatic("spa");
    EXPECT_EQ(PlayerPrefs::GetString("LANG"), "SPA");
    EXPECT_EQ(TextLocalizationManager::GetLocalizedText("Play", false), "Jugar");
}

// A change made without a manager takes effect through the preference, and the current code is
// read back from there.
TEST_F(LocalizationTest, ChangeWithoutAManagerOnlyStoresTheCode) {
    TextLocalizationManager::ChangeLocalizationStatic("TUR");
    EXPECT_EQ(PlayerPrefs::GetString("LANG"), "TUR");
    EXPECT_EQ(TextLocalizationManager::GetCurrentLocalizationCode(), "TUR");
}

TEST_F(LocalizationTest, ForcedLanguageIsUsedForTheLaunchWithoutBeingStored) {
    // A code outside the table is refused. The accepted one is set before the manager starts and
    // then beats the stored FRE.
    EXPECT_FALSE(TextLocalizationManager::ForceLanguageForLaunch("xx"));
    ASSERT_TRUE(TextLocalizationManager::ForceLanguageForLaunch("GER"));
    StartManager("FRE");
    EXPECT_EQ(TextLocalizationManager::GetCurrentLocalizationCode(), "GER");
    EXPECT_EQ(TextLocalizationManager::GetLocalizedText("Play", false), "Spielen");
    // The forced language must not overwrite the player's stored choice.
    EXPECT_EQ(PlayerPrefs::GetString("LANG"), "FRE");
    // The player's own choice ends the override and is stored.
    TextLocalizationManager::ChangeLocalizationStatic("SPA");
    EXPECT_EQ(TextLocalizationManager::GetCurrentLocalizationCode(), "SPA");
    EXPECT_EQ(PlayerPrefs::GetString("LANG"), "SPA");
}

TEST_F(LocalizationTest, GetAllLangsListsTheNineteenCodesInTableOrder) {
    const std::vector<std::string> langs = TextLocalizationManager::GetAllLangs();
    EXPECT_EQ(langs, kCodes);
    // Entry 0 of localizationNames stands for the key column, which is why GetAllLangs has one
    // entry fewer and starts at ENG.
    EXPECT_EQ(TextLocalizationManager::localizationNames[0], "id");
}

// ---- lifecycle and passes -----------------------------------------------------------------

TEST_F(LocalizationTest, ASecondManagerRemovesItselfAndTheFirstSurvivesSceneLoads) {
    TextLocalizationManager* first = StartManager("FRE");
    SceneManager::RegisterScene("L10nEmpty", [] {});
    GameObject* second = GameObject::Create("Copy");
    second->AddComponent<TextLocalizationManager>();
    // A Ref turns false once its object is gone, which a raw pointer could not show. The surplus
    // manager takes its whole object with it, and that is done after one frame.
    Ref<GameObject> secondRef(second);
    RunFrames(1);
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(TextLocalizationManager::instance(), first);
    SceneManager::LoadScene("L10nEmpty");
    RunFrames(1);
    EXPECT_EQ(TextLocalizationManager::instance(), first);
}

TEST_F(LocalizationTest, PassRunsAtStartAndAfterEverySceneLoadOnActiveWidgetsOnly) {
    GameObject* boot = GameObject::Create("BootText");
    auto* bootText = boot->AddComponent<FakeText>("Play");
    StartManager("FRE");
    // Adding the manager loads the table but does not touch widgets yet; the pass comes with the
    // next frame.
    EXPECT_EQ(bootText->text, "Play");  // not before the manager starts
    RunFrames(1);
    EXPECT_EQ(bootText->text, "Jouer");
    // The pass leaves a marker on the widget that keeps the original text. The flag stays false,
    // so by default later passes do not translate it again.
    auto* marker = boot->GetComponent<TextForLocalization>();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->textForLocalization, "Play");
    EXPECT_FALSE(marker->useForLocalization);

    FakeText* visible = nullptr;
    FakeText* hidden = nullptr;
    // The lambda runs when the scene loads and fills the two pointers by reference, so they are
    // null until then. Both locals must outlive the load.
    SceneManager::RegisterScene("L10nScene", [&] {
        visible = GameObject::Create("Visible")->AddComponent<FakeText>("good luck");
        GameObject* panel = GameObject::Create("Panel");
        hidden = panel->AddComponent<FakeText>("k");
        panel->SetActive(false);
    });
    SceneManager::LoadScene("L10nScene");
    RunFrames(1);
    EXPECT_EQ(visible->text, "Bonne chance");
    EXPECT_EQ(hidden->text, "k");  // activated later: English until a pass runs
    hidden->gameObject()->SetActive(true);
    EXPECT_EQ(hidden->text, "k");
    // Neither loading the scene nor activating the object translated this widget, so code that
    // shows a hidden panel has to ask for a pass itself.
    TextLocalizationManager::LocalizeAllTextObjectsStatic();
    EXPECT_EQ(hidden->text, "Jouer");
}

TEST_F(LocalizationTest, APassAfterALanguageChangeRetranslatesOnlyMarkedWidgets) {
    StartManager("FRE");
    auto* plain = GameObject::Create("Plain")->AddComponent<FakeText>("Play");
    auto* marked = GameObject::Create("Marked")->AddComponent<FakeText>("Play");
    RunFrames(1);
    TextLocalizationManager::LocalizeAllTextObjectsStatic();
    ASSERT_EQ(marked->text, "Jouer");
    // With the flag set, the next pass starts from the marker's "Play" and reaches "Jugar". The
    // visible "Jouer" would not do, as it is neither a key nor an English text in the table.
    marked->gameObject()->GetComponent<TextForLocalization>()->useForLocalization = true;

    TextLocalizationManager::ChangeLocalizationStatic("SPA");
    TextLocalizationManager::LocalizeAllTextObjectsStatic();
    EXPECT_EQ(plain->text, "Jouer");
    EXPECT_EQ(marked->text, "Jugar");
    std::vector<TextForLocalization*> markers;
    plain->gameObject()->GetComponents(markers);
    // Three passes have gone over this widget, and it must still carry one marker.
    EXPECT_EQ(markers.size(), 1u);  // passes never stack markers
}

TEST_F(LocalizationTest, TextLocalizationTranslatesItsOwnWidgetOnceWhenItStarts) {
    StartManager("FRE");
    // Lets the manager's own first pass finish before the label exists, so the translation below
    // can come only from the TextLocalization component.
    RunFrames(1);
    GameObject* go = GameObject::Create("Label");
    auto* label = go->AddComponent<FakeText>("Play");
    go->AddComponent<TextLocalization>();
    RunFrames(1);
    EXPECT_EQ(label->text, "Jouer");
    // Putting the English text back shows that the component acts once: two more frames leave it
    // alone.
    label->text = "Play";
    RunFrames(2);
    EXPECT_EQ(label->text, "Play");
    // An object without a text widget is left alone.
    GameObject::Create("Empty")->AddComponent<TextLocalization>();
    RunFrames(1);
}

// ---- right-to-left re-flow ----------------------------------------------------------------

// The shaped translation split at its spaces (visual order: last logical word first).
std::vector<std::string> ShapedWords(const std::string& logical) {
    // Position size is treated like a space, so the last word is stored too. Two spaces in a row
    // would give an empty word.
    const std::string shaped = ArabicShaping::Shape(logical);
    std::vector<std::string> words;
    size_t start = 0;
    for (size_t i = 0; i <= shaped.size(); ++i) {
        if (i == shaped.size() || shaped[i] == ' ') {
            words.push_back(shaped.substr(start, i - start));
            start = i + 1;
        }
    }
    return words;
}

TEST_F(LocalizationTest, ArabicTranslationOnThreeLinesComesBackLastLineFirst) {
    StartManager("ARB");
    RunFrames(1);
    // The fake widget wraps at width / charWidth characters, here 100 / 10 = 10. The first line
    // takes 5 + 1 + 3 + 1 = 10. The next two words would need 6 + 1 + 4 = 11, so the break falls
    // after the space between them.
    auto* widget = GameObject::Create("Bubble")->AddComponent<FakeText>("", 100.0f);  // 10 characters a line
    const std::string result =
        TextLocalizationManager::GetLocalizedTextWithWordWrapIfReverse(*widget, "Keep climbing to the top", true);
    // Shaped (visual) order is "Q5 H3 T6 W4"; laid out 10 a line: "Q5 H3 " / "T6 " / "W4".
    const std::vector<std::string> w = ShapedWords(kArabicLong);
    ASSERT_EQ(w.size(), 4u);
    // The laid-out lines come back in reverse, so the word that is read first, w[3], stands on
    // top. Inside a line the order is unchanged, and each line keeps the space it was cut after.
    EXPECT_EQ(result, w[3] + "\n" + w[2] + " \n" + w[0] + " " + w[1] + " ");
    // The message is compared character for character, "windth" included.
    EXPECT_TRUE(Logged("GetLocalizedTextWithWordWrapIfReverse in windth 100:" + result));
}

TEST_F(LocalizationTest, ReflowLeavesOneLineAndNonArabicTextsAlone) {
    StartManager("ARB");
    RunFrames(1);
    // At 1000 units a line holds 100 characters, so the text fits on one and there is nothing to
    // reorder.
    auto* wide = GameObject::Create("Wide")->AddComponent<FakeText>("", 1000.0f);
    const std::string shaped = ArabicShaping::Shape(kArabicLong);
    EXPECT_EQ(TextLocalizationManager::GetLocalizedTextWithWordWrapIfReverse(*wide, "climb_long", true), shaped);
    EXPECT_EQ(TextLocalizationManager::GetLocalizedTextWithWordWrapIfReverse(*wide, "climb_long", false), kArabicLong);

    TextLocalizationManager::ChangeLocalizationStatic("FRE");
    // Three characters a line would break any text that was laid out. The zero count below shows
    // that a French text is returned without a trial layout.
    auto* narrow = GameObject::Create("Narrow")->AddComponent<FakeText>("", 30.0f);
    EXPECT_EQ(TextLocalizationManager::GetLocalizedTextWithWordWrapIfReverse(*narrow, "climb_long", true),
              "Grimpe jusqu'en haut");
    EXPECT_EQ(narrow->layouts, 0);
}

TEST_F(LocalizationTest, ReflowFallsBackToThePlainTranslationOnAnyLayoutProblem) {
    StartManager("ARB");
    RunFrames(1);
    const std::string shaped = ArabicShaping::Shape(kArabicLong);
    auto* failing = GameObject::Create("Failing")->AddComponent<FakeText>("", 100.0f);
    failing->failLayout = true;
    EXPECT_EQ(TextLocalizationManager::GetLocalizedTextWithWordWrapIfReverse(*failing, "climb_long", true), shaped);
    auto* inconsistent = GameObject::Create("Inconsistent")->AddComponent<FakeText>("", 100.0f);
    // The fake now claims four lines while giving only three line starts. Using that count would
    // read past the records, so the result must be the unbroken shaped text.
    inconsistent->inconsistentLayout = true;
    EXPECT_EQ(TextLocalizationManager::GetLocalizedTextWithWordWrapIfReverse(*inconsistent, "climb_long", true),
              shaped);
    // A component that is no text widget at all.
    auto* notText = GameObject::Create("NotText")->AddComponent<TextForLocalization>();
    EXPECT_EQ(TextLocalizationManager::GetLocalizedTextWithWordWrapIfReverse(*notText, "climb_long", true), shaped);
}

TEST_F(LocalizationTest, FirstPassReflowsArabicWidgets) {
    // Created before the manager starts, so its first pass finds the widget. The width and text
    // are those of the three-line test above, so the same result is expected, this time written
    // into the widget by the pass.
    auto* bubble = GameObject::Create("Bubble")->AddComponent<FakeText>("Keep climbing to the top", 100.0f);
    StartManager("ARB");
    RunFrames(1);
    const std::vector<std::string> w = ShapedWords(kArabicLong);
    EXPECT_EQ(bubble->text, w[3] + "\n" + w[2] + " \n" + w[0] + " " + w[1] + " ");
}

}  // namespace
}  // namespace gf
