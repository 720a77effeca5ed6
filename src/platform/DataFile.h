#pragma once
// Reading authored data files (JSON with nlohmann::json, XML with pugixml) with errors that name
// the file and the position, so a bad edit is found at once:
//   data/difficulty.json:12:7: syntax error ... (JSON)
//   localization.xml:40:3: Error parsing end element tag (XML)
//   data/prices.json: field "Skins[3].Price": expected a number
// All parsing here is bounded by the input; nothing throws to the caller.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

namespace gf {

class DataFile {
public:
    // Parses JSON text. On error logs "<name>:<line>:<column>: <what>" and returns nullopt.
    static std::optional<nlohmann::json> ParseJson(std::string_view text, std::string_view name);
    // Loads a TextAsset by resource path and parses it; missing resources log as Resources does.
    static std::optional<nlohmann::json> LoadJson(std::string_view resourcePath);

    // Parses XML into `doc`. On error logs "<name>:<line>:<column>: <what>" and returns false.
    static bool ParseXml(std::string_view text, std::string_view name, pugi::xml_document& doc);
    static bool LoadXml(std::string_view resourcePath, pugi::xml_document& doc);

    // "<name>: field "<field>": <what>" as an error line, for validation after parsing.
    static void ReportFieldError(std::string_view name, std::string_view field, std::string_view what);

    // 1-based line and column of a byte offset in text (column counts bytes).
    static void LineAndColumn(std::string_view text, size_t offset, size_t& line, size_t& column);
};

}  // namespace gf
