#pragma once
// Pairs of the game's three-letter language codes ("ENG", "POR-BRA") with the codes the
// localization package uses for the same languages ("en", "pt-BR"). The language menu goes
// through the package, then converts its code with these to switch the game's own text table.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace gf {

class TraskLanguageHelpers {
public:
    // (game code, package code), in the column order of the text table.
    static const std::array<std::pair<std::string_view, std::string_view>, 19> LangCodes;

    // The game code of the first pair whose package code is `packageCode` (exact match), or
    // nullopt.
    static std::optional<std::string> ConvertPackageCodeToGameCode(std::string_view packageCode);
    // The package code of the first pair whose game code is `gameCode`, or nullopt.
    static std::optional<std::string> ConvertGameCodeToPackageCode(std::string_view gameCode);
};

}  // namespace gf
