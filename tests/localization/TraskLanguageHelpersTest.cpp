/*
 * Checks that the mapping between game and package language codes gives the same pairs in both
 * directions and refuses codes outside it. It also checks that its entries line up, index by
 * index, with the languages the text manager lists.
 */
#include "localization/TraskLanguageHelpers.h"

#include <gtest/gtest.h>

#include "localization/TextLocalizationManager.h"

namespace gf {
namespace {

TEST(TraskLanguageHelpers, ConvertsBothWaysAndRefusesUnknownCodes) {
    struct Case {
        const char* game;
        const char* package;
    };
    const Case cases[] = {{"ENG", "en"}, {"NOR", "nb"}, {"ARB", "ar"}, {"POR", "pt"}, {"POR-BRA", "pt-BR"},
                          {"SPA-LAM", "es-US"}, {"SPA", "es"}};
    for (const Case& c : cases) {
        EXPECT_EQ(TraskLanguageHelpers::ConvertPackageCodeToGameCode(c.package), c.game);
        EXPECT_EQ(TraskLanguageHelpers::ConvertGameCodeToPackageCode(c.game), c.package);
    }
    // Matching is exact, case included: "pt-br" is refused although "pt-BR" converts, and "EN"
    // although "en" does.
    for (const char* unknown : {"", "EN", "pt-br", "no", "xx"}) {
        EXPECT_EQ(TraskLanguageHelpers::ConvertPackageCodeToGameCode(unknown), std::nullopt) << unknown;
    }
    EXPECT_EQ(TraskLanguageHelpers::ConvertGameCodeToPackageCode("eng"), std::nullopt);
}

TEST(TraskLanguageHelpers, PairsFollowTheTextTableColumns) {
    const auto langs = TextLocalizationManager::GetAllLangs();
    // This must stop the test, because the loop indexes LangCodes by positions in langs.
    ASSERT_EQ(langs.size(), TraskLanguageHelpers::LangCodes.size());
    for (size_t i = 0; i < langs.size(); ++i) EXPECT_EQ(TraskLanguageHelpers::LangCodes[i].first, langs[i]);
}

}  // namespace
}  // namespace gf
