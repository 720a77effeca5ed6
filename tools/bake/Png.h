// PNG files of the baked atlases and contact sheets: 8-bit RGBA, no time or text chunks, so the
// same pixels always give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gf::bake {

// Writes straight-alpha RGBA rows (top first). Throws BakeError naming `path` on failure.
void WritePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba, int zlibLevel = 6);

// Reads any PNG as straight-alpha RGBA8; false (and `error` set) when it cannot.
bool ReadPng(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgba, std::string& error);

}  // namespace gf::bake
