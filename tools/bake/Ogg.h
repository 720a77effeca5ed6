// Ogg Vorbis files of the baked sounds: mono, 48 kHz. The stream serial number comes from the
// file's name, never from a clock or random source, so the same samples give the same bytes.
#pragma once

#include <string>
#include <vector>

namespace gf::bake {

// Encodes `samples` (-1..1) at 48 kHz; `quality` is Vorbis VBR quality (-0.1..1). Returns bytes
// written. Throws BakeError naming `path` on failure.
size_t WriteOgg(const std::string& path, const std::vector<float>& samples, float quality = 0.3f);

// Decodes a file written by WriteOgg (or any Ogg Vorbis) to mono floats; false on failure.
bool ReadOgg(const std::string& path, std::vector<float>& samples, int& rate, int& channels);

}  // namespace gf::bake
