/*
 * Loads text assets and parses them as JSON or XML, turning parser failures into log lines and an
 * empty or false result. The load functions fetch the asset and hand its text to the matching
 * parse function, which converts the parser's byte offset into a line and column.
 */
#include "platform/DataFile.h"

#include "platform/Log.h"
#include "platform/Resources.h"

namespace gf {

void DataFile::LineAndColumn(std::string_view text, size_t offset, size_t& line, size_t& column) {
    line = 1;
    column = 1;
    const size_t end = offset < text.size() ? offset : text.size();
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

std::optional<nlohmann::json> DataFile::ParseJson(std::string_view text, std::string_view name) {
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        size_t line, column;
        // e.byte is 1-based and points just past the offending character.
        LineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0, line, column);
        // A message without the ": " separator is kept whole.
        std::string what = e.what();
        // Drop the library's own "[json.exception.parse_error.101] parse error at line x, column y: " prefix.
        if (const size_t colon = what.find(": "); colon != std::string::npos) what = what.substr(colon + 2);
        Log::Error(std::string(name) + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + what);
    } catch (const std::exception& e) {
        Log::Error(std::string(name) + ": " + e.what());
    }
    return std::nullopt;
}

std::optional<nlohmann::json> DataFile::LoadJson(std::string_view resourcePath) {
    auto asset = Resources::Load<TextAsset>(resourcePath);
    if (!asset) return std::nullopt;
    // Errors name the asset's file path when it has one, otherwise the resource path.
    return ParseJson(asset->text(), asset->filePath().empty() ? resourcePath : std::string_view(asset->filePath()));
}

// The buffer is copied by pugixml, so text need not outlive doc. After a failure doc may hold the
// part parsed before the error; use it only when this returns true.
bool DataFile::ParseXml(std::string_view text, std::string_view name, pugi::xml_document& doc) {
    const pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (r) return true;
    size_t line, column;
    // This offset is already 0-based, unlike the JSON parser's byte position, so nothing is
    // subtracted.
    LineAndColumn(text, r.offset > 0 ? static_cast<size_t>(r.offset) : 0, line, column);
    Log::Error(std::string(name) + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + r.description());
    return false;
}

bool DataFile::LoadXml(std::string_view resourcePath, pugi::xml_document& doc) {
    auto asset = Resources::Load<TextAsset>(resourcePath);
    if (!asset) return false;
    return ParseXml(asset->text(), asset->filePath().empty() ? resourcePath : std::string_view(asset->filePath()), doc);
}

void DataFile::ReportFieldError(std::string_view name, std::string_view field, std::string_view what) {
    Log::Error(std::string(name) + ": field \"" + std::string(field) + "\": " + std::string(what));
}

}  // namespace gf
