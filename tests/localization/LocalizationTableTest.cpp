// Checks of the shipped text table, assets/localization.xml: its shape, its coverage of the
// texts the game looks up, and a few translations read back through the manager.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

#include "localization/TextLocalizationManager.h"
#include "platform/GameObject.h"
#include "platform/PlayerPrefs.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Utf8.h"
#include "support/EngineTest.h"

namespace gf {
namespace {

const std::string kTablePath = std::string(GF_SOURCE_DIR) + "/assets/localization.xml";

// The table in file order, with two indexes into it. Cell 0 of a row is the key, cell 1 the
// English text, and the other languages follow. The maps hold row numbers, which stay valid while
// rows grows. If a key or an English text repeats, the map points at the last row that has it.
struct Table {
    std::vector<std::vector<std::string>> rows;
    std::map<std::string, size_t> byKey;
    std::map<std::string, size_t> byEnglish;
};

// Parses the table once, on the first call, and shares it between the tests. A failed load is
// reported in the test that happened to call first; later callers just get whatever rows were
// read, so a table without rows shows up there as failed checks.
const Table& Shipped() {
    static const Table table = [] {
        Table t;
        pugi::xml_document doc;
        // By default pugixml drops text made of whitespace alone, which would turn a cell holding
        // just spaces into an empty one. Keeping it also keeps the line breaks between elements as
        // nodes of their own, which is why both loops skip everything that is not an element.
        EXPECT_TRUE(doc.load_file(kTablePath.c_str(), pugi::parse_default | pugi::parse_ws_pcdata));
        for (pugi::xml_node entry : doc.document_element().children()) {
            if (entry.type() != pugi::node_element) continue;
            std::vector<std::string> cells;
            for (pugi::xml_node cell : entry.children())
                if (cell.type() == pugi::node_element) cells.push_back(cell.text().get());
            t.byKey[cells.empty() ? "" : cells[0]] = t.rows.size();
            if (cells.size() > 1) t.byEnglish[cells[1]] = t.rows.size();
            t.rows.push_back(std::move(cells));
        }
        return t;
    }();
    return table;
}

// The "{n}" placeholders of a text, as a multiset.
std::multiset<std::string> Placeholders(const std::string& s) {
    std::multiset<std::string> out;
    // Adding to i instead of subtracting from the size keeps short texts right: for a size of 1,
    // size minus 2 would wrap to a huge unsigned number. Only a single digit is recognised, so
    // "{0}m {1}s" yields "{0}" and "{1}", while "{10}" yields nothing.
    for (size_t i = 0; i + 2 < s.size(); ++i) {
        if (s[i] == '{' && s[i + 1] >= '0' && s[i + 1] <= '9' && s[i + 2] == '}') out.insert(s.substr(i, 3));
    }
    return out;
}

// True if at least one code point lies in lo to hi, both ends included. The text is decoded first
// because these scripts take several bytes per character in UTF-8.
bool HasCodePointIn(const std::string& s, char32_t lo, char32_t hi) {
    std::vector<DecodedChar> chars;
    DecodeUtf8(s, chars);
    for (const auto& c : chars)
        if (c.codepoint >= lo && c.codepoint <= hi) return true;
    return false;
}

TEST(LocalizationTable, EveryEntryHasAKeyAndAllNineteenLanguages) {
    const Table& t = Shipped();
    // Also stops the test when the file could not be loaded, since that leaves no rows and the
    // loop below would pass without checking anything.
    ASSERT_GT(t.rows.size(), 200u);
    // The limit is one mebibyte, 1,048,576 bytes.
    EXPECT_LT(std::filesystem::file_size(kTablePath), 1u << 20);
    std::set<std::string> keys;
    for (const auto& row : t.rows) {
        // Twenty cells are the key plus nineteen languages. The check has to be fatal because the
        // lines below index into the row.
        ASSERT_EQ(row.size(), 20u) << row[0];
        // Goes through the rows and not byKey, where a repeated key has already collapsed into one
        // entry.
        EXPECT_TRUE(keys.insert(row[0]).second) << "duplicate key " << row[0];
        // Compared as a multiset, so a translation may put "{1}" before "{0}", but it may not
        // drop, add or repeat one.
        const std::multiset<std::string> english = Placeholders(row[1]);
        for (size_t i = 1; i < row.size(); ++i) {
            EXPECT_FALSE(row[i].empty()) << row[0] << " column " << i;
            std::vector<DecodedChar> chars;
            DecodeUtf8(row[i], chars);
            for (const auto& c : chars) EXPECT_NE(c.codepoint, kReplacementChar) << row[0] << " column " << i;
            EXPECT_EQ(Placeholders(row[i]), english) << row[0] << " column " << i << ": placeholders must match the English";
        }
    }
}

TEST(LocalizationTable, HeaderAndNativeNamesIdentifyEachLanguage) {
    const Table& t = Shipped();
    // The header is an ordinary entry whose key is "id". Its cell 0 is that key, so language i
    // stands in cell i + 1. The at() calls throw when a key is missing, which fails the test.
    const auto& header = t.rows.at(t.byKey.at("id"));
    const auto codes = TextLocalizationManager::GetAllLangs();
    for (size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(header[i + 1], codes[i]);
    const auto& names = t.rows.at(t.byKey.at("Native Language"));
    EXPECT_EQ(names[1], "English");
    EXPECT_EQ(names[15], "العربية");
    // The set merges equal names, so a size below 19 means two columns share a name.
    EXPECT_EQ(std::set<std::string>(names.begin() + 1, names.end()).size(), 19u) << "each language names itself";
}

TEST(LocalizationTable, ScriptsMatchTheirLanguages) {
    const Table& t = Shipped();
    // These rows are exempt from the script rule. The header, for one, holds Latin codes in every
    // column, including those for Bulgarian, Russian and Arabic.
    const std::set<std::string> skip = {"id", "Native Language", "privacy_link", "Dev/AgreementURL"};
    for (const auto& row : t.rows) {
        if (skip.count(row[0])) continue;
        for (size_t i = 1; i < row.size(); ++i) {
            const bool cyrillic = HasCodePointIn(row[i], 0x0400, 0x04FF);
            const bool arabic = HasCodePointIn(row[i], 0x0600, 0x06FF);
            // Columns are counted with the key as 0. One Cyrillic letter is enough to pass, so a
            // text may mix in Latin words, and a bare "OK" needs none.
            if (i == 4 || i == 13) {  // BUL, RUS
                if (row[i] != "OK") {
                    EXPECT_TRUE(cyrillic) << row[0] << ": " << row[i];
                }
            } else if (i == 15) {  // ARB
                EXPECT_TRUE(arabic) << row[0] << ": " << row[i];
                // No vowel marks: the renderer draws presentation forms without mark placement.
                EXPECT_FALSE(HasCodePointIn(row[i], 0x064B, 0x065F)) << row[0];
            } else {
                // The remaining columns must contain neither script, which catches a translation
                // that slipped into a neighbouring column.
                EXPECT_FALSE(cyrillic || arabic) << row[0] << " column " << i << ": " << row[i];
            }
        }
    }
}

TEST(LocalizationTable, CoversEveryTextTheGameLooksUp) {
    const Table& t = Shipped();
    // Texts found by their English wording. They must equal the table's English cell character for
    // character, including the space that ends "SCORE: " and the nineteen that pad "Free Gift!".
    const std::vector<std::string> englishTexts = {
        "Welcome to Gloopfall!", "Hold your device like this.",
        "Tap the sides of the screen to move and to break blocks.", "Keep climbing!",
        "You're ready for the big leagues. Good luck!", "SCORE: ", "SCORE: 0", "BEST: ",
        "Free Gift in {0}m {1}s", "Free Gift in {0}h {1}m", "Free Gift!" + std::string(19, ' '), "FREE!",
        "{0}h {1}m", "{0}m {1}s", "NOTIFICATIONS: ON", "NOTIFICATIONS: OFF", "Use now and earn 200 coins!",
        "Equip & Play", "No Thanks", "Unlock the Coin Booster for FREE!", "Gimme!", "Not Now",
        "Your Free Gift is ready!", "Your Free Gift is waiting!",
        "What's in the box? Get your Free Gift right now!", "Your Boost is charged and ready! Play now!",
        "Your Boost is at full charge! Come on down!", "What are you waiting for? Your Boost is charged!",
        "It's slime time! Can you beat your high score?",
        "You haven't played in a while. Test your skills in Gloopfall!",
    };
    // An exact match in the map, stricter than a lookup through the manager, which also accepts
    // other spellings of a text.
    for (const auto& text : englishTexts) EXPECT_TRUE(t.byEnglish.count(text)) << '"' << text << '"';
    for (const char* key : {"privacy_link", "Dev/AgreementURL", "loading", "countdown_ready", "countdown_go",
                            "revive_title", "revive_body", "ad_disclaimer_body", "consent_body"}) {
        EXPECT_TRUE(t.byKey.count(key)) << key;
    }

    const std::vector<std::string> skins = {
        "Gloop", "Blip", "Mossy", "Frosty", "Ember", "Comet", "Pebble", "Bubbles", "Sprout", "Zap",
        "Marsh", "Coral", "Dusk", "Glimmer", "Taffy", "Nimbus", "Rusty", "Wisp", "GloopPirate",
        "BlipPirate", "MossyPirate", "GloopNinja", "BlipNinja", "MossyNinja", "GloopKnight",
        "BlipKnight", "MossyKnight", "GloopAstro", "BlipAstro", "MossyAstro"};
    const std::vector<std::string> trails = {
        "None", "Boombox", "Bubble", "Burger", "Cassette", "Cupcake", "Donut", "Duck", "Flower",
        "Football", "Gamepad", "Glasses", "GlassesYellow", "Hotdog", "IceCream", "Ladybug",
        "Lightning", "Peace", "Pizza", "Pointer", "Pop", "Popcorn", "Rainbow", "RainbowPixels",
        "RockOn", "Star", "Strawberry", "Sun", "Volleyball", "Daisy", "Pretzel", "Comet", "Heart",
        "Snail", "BabyDucks"};
    const std::vector<std::string> boosts = {"ElevatorBoost", "Magnet", "Slow", "CoinBoost", "IronFist", "Shield"};
    // These two counts guard the lists above against a lost name; they say nothing about the table
    // itself.
    ASSERT_EQ(skins.size(), 30u);
    ASSERT_EQ(trails.size(), 35u);
    // Each name needs two entries: "Gloop" under "Skin/" asks for "Skin/Gloop/Name" and
    // "Skin/Gloop/Description". The lists are passed by pointer, so they are not copied into the
    // pairs.
    for (const auto& [prefix, names] : {std::pair{"Skin/", &skins}, {"Trail/", &trails}, {"Boost/", &boosts}}) {
        for (const auto& name : *names) {
            EXPECT_TRUE(t.byKey.count(prefix + name + "/Name")) << prefix << name;
            EXPECT_TRUE(t.byKey.count(prefix + name + "/Description")) << prefix << name;
        }
    }
}

// For the tests that need preferences and game objects; those above read the file directly and do
// without the engine.
class ShippedTableTest : public EngineTest {};

TEST_F(ShippedTableTest, TranslationsReadBackThroughTheManager) {
    // Stored before the manager is added. The lookups below run without a frame in between, so
    // language and table must be ready when AddComponent returns.
    PlayerPrefs::SetString("LANG", "FRE");
    GameObject::Create("L10n")->AddComponent<TextLocalizationManager>();
    // French keeps its no-break space before "!".
    EXPECT_EQ(TextLocalizationManager::GetLocalizedText("Welcome to Gloopfall!", true),
              "Bienvenue dans Gloopfall\xC2\xA0!");
    EXPECT_EQ(TextLocalizationManager::GetLocalizedTextForLang("Skin/GloopPirate/Name", "RUS", true), "Пират Глуп");
    EXPECT_EQ(TextLocalizationManager::GetLocalizedTextForLang("FREE!", "POR-BRA", true), "GRÁTIS!");
    // The two Portuguese columns are separate languages. This text differs between them, so
    // falling back from one to the other would be noticed.
    EXPECT_NE(TextLocalizationManager::GetLocalizedTextForLang("Settings", "POR-BRA", true),
              TextLocalizationManager::GetLocalizedTextForLang("Settings", "POR", true));
    EXPECT_EQ(TextLocalizationManager::GetLocalizedTextForLang("id", "SPA-LAM", true), "SPA-LAM");
    // The Arabic score label is stored without its trailing space: the results screen puts the
    // number on its left itself.
    EXPECT_EQ(TextLocalizationManager::GetLocalizedTextForLang("SCORE: ", "ARB", false), "النقاط:");
}

}  // namespace
}  // namespace gf

namespace gf {
namespace {

// The re-flow with the UI kit's own Text and font: a long Arabic tutorial line in a narrow
// bubble comes back on several lines, and reading those lines bottom to top gives back the
// shaped translation, so nothing is lost or duplicated at the cuts.
TEST_F(ShippedTableTest, ArabicTutorialLineReflowsInARealTextWidget) {
    PlayerPrefs::SetString("LANG", "ARB");
    GameObject::Create("L10n")->AddComponent<TextLocalizationManager>();
    GameObject* go = GameObject::Create("Bubble");
    // The rectangle is narrow for a line this long at font size 30, which forces the wrap that the
    // test is about.
    go->AddComponent<RectTransform>()->SetSizeDelta(Vector2{260.0f, 200.0f});
    Text* bubble = go->AddComponent<Text>();
    bubble->SetFontSize(30);
    const std::string key = "Tap the sides of the screen to move and to break blocks.";
    const std::string result = TextLocalizationManager::GetLocalizedTextWithWordWrapIfReverse(*bubble, key, true);
    const std::string shaped = TextLocalizationManager::GetLocalizedText(key, true);
    std::vector<std::string> lines;
    // Splits at line breaks. The loop ends after storing the piece that has no break behind it, so
    // a text without any still gives one line, and "c\nb\na" gives c, b, a.
    for (size_t start = 0;;) {
        const size_t nl = result.find('\n', start);
        lines.push_back(result.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    ASSERT_GE(lines.size(), 2u) << result;
    std::string rejoined;
    // Joined without adding spaces: the space at a cut has to be still in its line, or the result
    // would be shorter than the shaped text.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) rejoined += *it;
    EXPECT_EQ(rejoined, shaped);
}

}  // namespace
}  // namespace gf

namespace gf {
namespace {

TEST_F(ShippedTableTest, PassTranslatesTheUiKitsTextWidgets) {
    PlayerPrefs::SetString("LANG", "GER");
    GameObject* go = GameObject::Create("Label");
    go->AddComponent<RectTransform>()->SetSizeDelta(Vector2{600.0f, 100.0f});
    Text* label = go->AddComponent<Text>();
    // The label carries its English text before the manager exists, so the manager's first pass
    // finds it. That pass needs the frame run below.
    label->SetText("Keep climbing!");
    GameObject::Create("L10n")->AddComponent<TextLocalizationManager>();
    RunFrames(1);
    EXPECT_EQ(label->text(), "Klettere weiter!");
}

}  // namespace
}  // namespace gf
