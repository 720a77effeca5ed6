#pragma once
// UTF-8 decoding for text layout. Every byte sequence decodes to something drawable: a
// malformed or truncated sequence, an overlong form, a surrogate or a value above U+10FFFF
// becomes one U+FFFD per offending byte run (the maximal-subpart rule), so a corrupt save
// or download can never crash or hang the text renderer.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gf {

inline constexpr char32_t kReplacementChar = 0xFFFD;

struct DecodedChar {
    char32_t codepoint;
    uint32_t byteOffset;  // where the sequence starts in the source string
    uint32_t byteLength;  // bytes consumed (1..4)
};

// Decodes one code point at `offset` (which must be < text.size()).
DecodedChar DecodeUtf8At(std::string_view text, size_t offset);

// Appends every code point of `text` to `out` (cleared first). Reuses out's capacity.
void DecodeUtf8(std::string_view text, std::vector<DecodedChar>& out);

void AppendUtf8(std::string& out, char32_t codepoint);

}  // namespace gf
