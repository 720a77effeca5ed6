#pragma once
// WavDecoder: RIFF/WAVE files to float PCM.
//
// Accepts integer PCM (8-bit unsigned, 16/24/32-bit signed), IEEE float (32/64-bit) and the
// WAVE_FORMAT_EXTENSIBLE wrapper around either. Every chunk header is checked against the
// bytes actually present before it is read: a chunk that claims to run past the end of the
// file is an error, except the sample data chunk, which is cut to the whole frames present
// (recorders that crash or stream leave the size field wrong; the audio before the cut is
// still good). Unknown chunks are skipped by their (even-padded) size.

#include "platform/media/PcmBuffer.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace gf {

class WavDecoder {
public:
    // Decodes a whole file held in memory. On failure returns nothing and sets `error` to a
    // short reason (no trailing newline) when given.
    static std::optional<PcmBuffer> Decode(std::span<const uint8_t> bytes, std::string* error = nullptr);

    // True when the bytes start like a RIFF/WAVE file.
    static bool LooksLikeWav(std::span<const uint8_t> bytes);
};

} // namespace gf
