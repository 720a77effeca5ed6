#pragma once
// OggDecoder: Ogg Vorbis files to float PCM through libvorbisfile.
//
// The whole file is decoded from memory in one go. Chained streams are accepted as long as
// every link keeps the first link's rate and channel count; a change is an error rather than
// a silent pitch shift. Decoding stops with an error past kMaxSeconds so a hostile file that
// claims hours of audio cannot make us allocate without bound.

#include "platform/media/PcmBuffer.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace gf {

class OggDecoder {
public:
    static constexpr double kMaxSeconds = 30.0 * 60.0;

    // On failure returns nothing and sets `error` to a short reason when given.
    static std::optional<PcmBuffer> Decode(std::span<const uint8_t> bytes, std::string* error = nullptr);

    static bool LooksLikeOgg(std::span<const uint8_t> bytes);
};

} // namespace gf
