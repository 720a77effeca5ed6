#pragma once
// `gloopfall --save-dump FILE`: a save or achievement file shown as JSON, every member in file
// order, enumerations as integers, date-times as {"ticks", "kind"} (the same shape as the
// reference values kept with the test fixtures).
#include <cstdint>
#include <span>
#include <string>

namespace gf {

// Formats `bytes` as JSON into `json` (indented, ends with a newline). False with a reason in
// `error` when the bytes are not a readable save or achievement file.
bool SaveFileToJson(std::span<const uint8_t> bytes, std::string& json, std::string& error);

// The command: prints the JSON of `file` to standard output and returns 0, or prints
// "gloopfall: cannot read save file FILE: reason" to standard error and returns 1.
int RunSaveDump(const std::string& file);

}  // namespace gf
