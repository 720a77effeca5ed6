#include "platform/ArabicShaping.h"

#include <fribidi.h>

#include <vector>

#include "platform/ui/Utf8.h"

namespace gf {

namespace {

// fribidi indexes with int; a UI text is a few hundred characters, so anything near the
// limit is not a text we could show anyway and is passed through untouched.
constexpr size_t kMaxShapedBytes = size_t{1} << 24;

}  // namespace

std::string ArabicShaping::Shape(std::string_view logicalUtf8) {
    if (logicalUtf8.empty() || logicalUtf8.size() > kMaxShapedBytes) {
        return std::string(logicalUtf8);
    }

    std::vector<DecodedChar> decoded;
    DecodeUtf8(logicalUtf8, decoded);
    const FriBidiStrIndex len = static_cast<FriBidiStrIndex>(decoded.size());

    std::vector<FriBidiChar> chars(decoded.size());
    for (size_t i = 0; i < decoded.size(); ++i) {
        chars[i] = static_cast<FriBidiChar>(decoded[i].codepoint);
    }

    std::vector<FriBidiCharType> types(decoded.size());
    std::vector<FriBidiBracketType> brackets(decoded.size());
    std::vector<FriBidiLevel> levels(decoded.size());
    std::vector<FriBidiArabicProp> joining(decoded.size());

    fribidi_get_bidi_types(chars.data(), len, types.data());
    fribidi_get_bracket_types(chars.data(), len, types.data(), brackets.data());

    // Only Arabic-language texts come here, so the paragraph is right to left even when
    // it happens to start with a digit or a Latin word.
    FriBidiParType baseDir = FRIBIDI_PAR_RTL;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), len, &baseDir,
                                            levels.data()) == 0) {
        return std::string(logicalUtf8);
    }

    fribidi_get_joining_types(chars.data(), len, joining.data());
    fribidi_join_arabic(types.data(), len, levels.data(), joining.data());

    const FriBidiFlags flags = FRIBIDI_FLAG_SHAPE_MIRRORING | FRIBIDI_FLAG_REORDER_NSM |
                               FRIBIDI_FLAG_SHAPE_ARAB_PRES | FRIBIDI_FLAG_SHAPE_ARAB_LIGA;
    fribidi_shape(flags, levels.data(), len, joining.data(), chars.data());

    if (fribidi_reorder_line(flags, types.data(), len, 0, baseDir, levels.data(), chars.data(),
                             nullptr) == 0) {
        return std::string(logicalUtf8);
    }

    std::string out;
    out.reserve(logicalUtf8.size() + 8);
    for (FriBidiChar c : chars) {
        // The ligature step leaves a zero-width filler where the second letter was
        // (lam + alef -> ligature + filler); it has no glyph and must not be drawn.
        if (c == FRIBIDI_CHAR_FILL) continue;
        AppendUtf8(out, static_cast<char32_t>(c));
    }
    return out;
}

}  // namespace gf
