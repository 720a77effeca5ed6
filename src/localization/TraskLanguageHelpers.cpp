/*
 * Converts language codes in both directions by scanning one table of pairs, and hands back a copy
 * of the partner.
 */
#include "localization/TraskLanguageHelpers.h"

namespace gf {

const std::array<std::pair<std::string_view, std::string_view>, 19> TraskLanguageHelpers::LangCodes{{
    {"ENG", "en"}, {"FRE", "fr"}, {"SPA", "es"}, {"BUL", "bg"}, {"DAN", "da"},
    {"DUT", "nl"}, {"GER", "de"}, {"HUN", "hu"}, {"ITA", "it"}, {"NOR", "nb"},
    {"POL", "pl"}, {"RON", "ro"}, {"RUS", "ru"}, {"SWE", "sv"}, {"ARB", "ar"},
    {"POR", "pt"}, {"TUR", "tr"}, {"POR-BRA", "pt-BR"}, {"SPA-LAM", "es-US"},
}};

// Whole codes are compared, case included: "pt-BR" gives "POR-BRA" and does not fall back to
// "POR", while "pt-br" matches no row and gives nullopt.
std::optional<std::string> TraskLanguageHelpers::ConvertPackageCodeToGameCode(std::string_view packageCode) {
    for (const auto& [game, package] : LangCodes) {
        if (package == packageCode) return std::string(game);
    }
    return std::nullopt;
}

std::optional<std::string> TraskLanguageHelpers::ConvertGameCodeToPackageCode(std::string_view gameCode) {
    for (const auto& [game, package] : LangCodes) {
        if (game == gameCode) return std::string(package);
    }
    return std::nullopt;
}

}  // namespace gf
