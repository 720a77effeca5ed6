/*
 * Converts between UTF-8 bytes and code points, turning malformed input into kReplacementChar
 * instead of reporting an error. The lead byte fixes how many bytes follow and narrows the range
 * of the second; each following byte then adds six bits. DecodeUtf8 advances by byteLength, which
 * is at least 1, so its loop ends.
 */
#include "platform/ui/Utf8.h"

namespace gf {

DecodedChar DecodeUtf8At(std::string_view text, size_t offset) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    const unsigned char b0 = s[offset];
    const auto bad = [&](uint32_t len) {
        return DecodedChar{kReplacementChar, static_cast<uint32_t>(offset), len};
    };
    if (b0 < 0x80) return DecodedChar{b0, static_cast<uint32_t>(offset), 1};
    int need;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1; cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2; cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;        // overlong
        if (b0 == 0xED) hi = 0x9F;        // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3; cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;        // overlong
        if (b0 == 0xF4) hi = 0x8F;        // above U+10FFFF
    } else {
        // Bytes 0x80 to 0xC1 and those above 0xF4 cannot start a sequence.
        return bad(1);
    }
    uint32_t len = 1;
    for (int i = 0; i < need; ++i) {
        if (offset + len >= n) return bad(len);
        const unsigned char b = s[offset + len];
        // The offending byte is not counted in len, so decoding resumes at it: E2 82 41 gives one
        // replacement of length 2, then the letter A.
        if (i == 0 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) return bad(len);
        // For C3 A9, cp starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
        cp = (cp << 6) | (b & 0x3F);
        ++len;
    }
    return DecodedChar{cp, static_cast<uint32_t>(offset), len};
}

void DecodeUtf8(std::string_view text, std::vector<DecodedChar>& out) {
    out.clear();
    for (size_t i = 0; i < text.size();) {
        const DecodedChar c = DecodeUtf8At(text, i);
        out.push_back(c);
        i += c.byteLength;
    }
}

void AppendUtf8(std::string& out, char32_t cp) {
    // Surrogates and values past the Unicode limit have no UTF-8 form.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementChar;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace gf
