/*
 * Turns text into placed glyph quads in two phases: work that does not depend on the font size,
 * then work that does. Populate decodes and parses the source, Itemize copies the drawable
 * characters into parallel vis arrays that share one index, and Shape stores advances and offsets
 * as em fractions. BreakLines can therefore be repeated at many sizes during best fit without
 * shaping again. Place breaks once more at the final size, then fills the lines, carets and quads.
 * The steps pass data through member buffers and must run in this order; visSrc_ leads from a
 * visible character back to its source character.
 */
#include "platform/ui/TextLayout.h"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/ui/GlyphAtlas.h"

namespace gf {
namespace {

// A single hit switches off reordering for its whole paragraph in Itemize, so these ranges must
// not cover letters that still need shaping.
bool IsPresentationForm(char32_t c) {
    return (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

// Decides merely whether a paragraph goes through FriBidi, which then computes the real levels.
// The explicit embedding and isolate controls count too, since they can change the order without
// any right-to-left letter.
bool IsRtlCandidate(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
           (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

// U+00A0 is left out on purpose of the rule: a no-break space gives no break opportunity and keeps
// its width at a line end.
bool IsSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x205F || c == 0x3000;
}

bool IsIdeographic(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Characters that belong to no particular script: they take the face of their neighbour when
// it has them, so "مرحبا 42!" stays one run in the Arabic face.
bool IsNeutral(char32_t c) {
    // Digits, punctuation and spaces in ASCII all count as neutral; just the letters are tied to a
    // face.
    if (c < 0x80) return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
    return (c >= 0x2000 && c <= 0x206F) || c == 0x00A0 || c == 0x060C || c == 0x061B || c == 0x061F;
}

// A line may break after this character (before the next one).
bool BreakAfter(char32_t c, char32_t next) {
    // Within a run of spaces each one allows a break, so the latest opportunity lies after the
    // last of them and the spaces stay on the upper line.
    if (IsSpace(c)) return true;
    // A hyphen directly before a space gives no break of its own; the break comes after that space
    // instead.
    if ((c == '-' || c == 0x2010 || c == 0x2013 || c == 0x00AD) && !IsSpace(next)) return true;
    return IsIdeographic(c) || IsIdeographic(next);
}

}  // namespace

TextLayout::TextLayout() : hb_(hb_buffer_create()) {}
TextLayout::~TextLayout() { hb_buffer_destroy(hb_); }

// Reads the decode result of the latest Populate. For "éa", index 1 gives byte 2 and index 2 or
// more gives the length, 3.
int TextLayout::byteIndexOfChar(int charIndex) const {
    if (charIndex < 0) return 0;
    if (charIndex >= static_cast<int>(decoded_.size())) return sourceBytes_;
    return static_cast<int>(decoded_[static_cast<size_t>(charIndex)].byteOffset);
}

// Takes an index into the vis arrays, not a source index, and needs scale_ to be set already. With
// scale 2, a tag size of 20 gives 40 pixels whatever basePx is.
float TextLayout::SizePx(int vis, float basePx) const {
    const int tagSize = rich_.styles()[visStyle_[static_cast<size_t>(vis)]].size;
    // Tag sizes are absolute canvas units: best fit scales the widget's size, not theirs.
    return tagSize > 0 ? static_cast<float>(tagSize) * scale_ : basePx;
}

// Fills the vis arrays in step: each kept character is pushed to all five, so one index fits them
// all. Tags and control characters get no entry, which is why source and visible indices drift
// apart.
void TextLayout::Itemize(const Font& font, const TextGenerationSettings& s) {
    const bool styleBold = s.fontStyle == FontStyle::Bold || s.fontStyle == FontStyle::BoldAndItalic;
    const bool styleItalic = s.fontStyle == FontStyle::Italic || s.fontStyle == FontStyle::BoldAndItalic;
    visCp_.clear(); visSrc_.clear(); visStyle_.clear(); visFace_.clear(); visSlant_.clear();
    paras_.clear();

    int paraVis = 0, paraSrc = 0;
    bool paraBidi = false, paraPreshaped = false;
    // The newline's index becomes srcEnd and the next paragraph starts one past it. "a\nb" gives
    // source ranges 0..1 and 2..3, visible ranges 0..1 and 1..2.
    const auto closePara = [&](int srcEnd) {
        paras_.push_back(Para{paraVis, static_cast<int>(visCp_.size()), paraSrc, srcEnd, paraBidi && !paraPreshaped});
        paraVis = static_cast<int>(visCp_.size());
        paraSrc = srcEnd + 1;
        paraBidi = paraPreshaped = false;
    };
    const auto& rc = rich_.chars();
    for (size_t i = 0; i < codepoints_.size(); ++i) {
        const char32_t c = codepoints_[i];
        if (c == '\n') {
            closePara(static_cast<int>(i));
            continue;
        }
        if (rc[i].isTag) continue;
        // Other control characters take no space (a '\r' before '\n' included).
        if (c < 0x20 && c != '\t') continue;
        if (c >= 0x7F && c < 0xA0) continue;
        const RichStyle& st = rich_.styles()[rc[i].styleIndex];
        const bool bold = styleBold || st.bold;
        Font::FaceChoice face = font.FaceFor(c, bold);
        // The size check against paraVis keeps a neutral from borrowing a face across a newline.
        // The slant must match as well, because it is part of what separates shaping runs.
        if (IsNeutral(c) && !visFace_.empty() && static_cast<int>(visFace_.size()) > paraVis &&
            visFace_.back().face->HasGlyph(c) && visSlant_.back() == static_cast<uint8_t>(styleItalic || st.italic)) {
            face = visFace_.back();
        }
        paraBidi = paraBidi || IsRtlCandidate(c);
        paraPreshaped = paraPreshaped || IsPresentationForm(c);
        // A tab is measured and drawn as one ordinary space; there are no tab stops.
        visCp_.push_back(c == '\t' ? U' ' : c);
        visSrc_.push_back(static_cast<int>(i));
        visStyle_.push_back(rc[i].styleIndex);
        visFace_.push_back(face);
        visSlant_.push_back(static_cast<uint8_t>(styleItalic || st.italic));
    }
    // Runs even for empty text or after a final newline, so there is at least one paragraph and
    // the caret has a line to sit on.
    closePara(static_cast<int>(codepoints_.size()));
}

// Works paragraph by paragraph and splits each into runs HarfBuzz can shape in one call. Results
// are added per visible character, in em fractions, so widths at a given size are a plain
// multiplication later.
void TextLayout::Shape() {
    const size_t n = visCp_.size();
    // Level 0 means left to right, and it stays for paragraphs that skip the bidi pass.
    visLevel_.assign(n, 0);
    visAdvance_.assign(n, 0.0f);
    visGlyphBegin_.assign(n, 0);
    visGlyphCount_.assign(n, 0);
    glyphs_.clear();

    for (const Para& p : paras_) {
        const int len = p.visEnd - p.visBegin;
        if (len <= 0) continue;
        const auto* cps = reinterpret_cast<const FriBidiChar*>(&visCp_[static_cast<size_t>(p.visBegin)]);
        if (p.bidi) {
            bidiTypes_.resize(static_cast<size_t>(len));
            bidiBrackets_.resize(static_cast<size_t>(len));
            bidiLevels_.resize(static_cast<size_t>(len));
            auto* types = reinterpret_cast<FriBidiCharType*>(bidiTypes_.data());
            auto* brackets = reinterpret_cast<FriBidiBracketType*>(bidiBrackets_.data());
            fribidi_get_bidi_types(cps, len, types);
            fribidi_get_bracket_types(cps, len, types, brackets);
            // Lets FriBidi take the base direction from the first strong character of the
            // paragraph.
            FriBidiParType dir = FRIBIDI_PAR_ON;
            // Zero signals failure; the levels then remain 0 and the paragraph is laid out left to
            // right.
            if (fribidi_get_par_embedding_levels_ex(types, brackets, len, &dir, bidiLevels_.data()) != 0) {
                for (int i = 0; i < len; ++i) visLevel_[static_cast<size_t>(p.visBegin + i)] = static_cast<uint8_t>(bidiLevels_[static_cast<size_t>(i)]);
            }
        }
        // Runs: same face, synthesized style and level.
        for (int runStart = p.visBegin; runStart < p.visEnd;) {
            int runEnd = runStart + 1;
            const auto& f0 = visFace_[static_cast<size_t>(runStart)];
            while (runEnd < p.visEnd) {
                const auto& f = visFace_[static_cast<size_t>(runEnd)];
                if (f.face != f0.face || f.embolden != f0.embolden || visLevel_[static_cast<size_t>(runEnd)] != visLevel_[static_cast<size_t>(runStart)] ||
                    visSlant_[static_cast<size_t>(runEnd)] != visSlant_[static_cast<size_t>(runStart)])
                    break;
                ++runEnd;
            }
            // Odd levels run right to left, even ones left to right.
            const bool rtl = (visLevel_[static_cast<size_t>(runStart)] & 1) != 0;
            hb_buffer_clear_contents(hb_);
            // The whole paragraph is passed with the run as a window, so letters at a run's edge
            // can join according to their neighbours outside it. Cluster values consequently count
            // from the paragraph start, not the run start.
            hb_buffer_add_utf32(hb_, reinterpret_cast<const uint32_t*>(cps), len, static_cast<unsigned>(runStart - p.visBegin),
                                runEnd - runStart);
            hb_buffer_guess_segment_properties(hb_);
            // The direction comes from the bidi level, not from the guess: a guess based on an
            // Arabic script would turn text that is stored reversed around a second time.
            hb_buffer_set_direction(hb_, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
            if (!p.bidi && hb_buffer_get_script(hb_) == HB_SCRIPT_ARABIC) {
                // Pre-shaped, pre-reversed Arabic: draw the presentation forms as they are.
                hb_buffer_set_script(hb_, HB_SCRIPT_COMMON);
            }
            FontFace* face = f0.face;
            hb_shape(face->hbFont(), hb_, nullptr, 0);
            unsigned count = 0;
            const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(hb_, &count);
            const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(hb_, &count);
            const float upem = static_cast<float>(face->unitsPerEm());
            for (unsigned g = 0; g < count; ++g) {
                // Clusters are paragraph-relative, so adding visBegin gives the visible index.
                const int vis = p.visBegin + static_cast<int>(info[g].cluster);
                if (vis < runStart || vis >= runEnd) continue;
                // Glyphs of one cluster come out next to each other, so a start and a count
                // describe them. When a font joins "fi" into one glyph, "f" owns the glyph and its
                // full advance, while "i" keeps count 0 and advance 0.
                if (visGlyphCount_[static_cast<size_t>(vis)] == 0) visGlyphBegin_[static_cast<size_t>(vis)] = static_cast<int>(glyphs_.size());
                visGlyphCount_[static_cast<size_t>(vis)]++;
                // Font units become em fractions: 1024 units of 2048 per em is 0.5, which makes 10
                // pixels at size 20.
                const float adv = static_cast<float>(pos[g].x_advance) / upem;
                visAdvance_[static_cast<size_t>(vis)] += adv;
                glyphs_.push_back(Glyph{info[g].codepoint, adv, static_cast<float>(pos[g].x_offset) / upem,
                                        static_cast<float>(pos[g].y_offset) / upem});
            }
            runStart = runEnd;
        }
    }
}

// Breaks every paragraph into lines at `basePx`; returns the height of all lines.
float TextLayout::BreakLines(float basePx, float maxWidth, bool wrap, const Font& font, float spacing) {
    work_.clear();
    const float eps = 0.01f;
    const auto widthOf = [&](int v) { return visAdvance_[static_cast<size_t>(v)] * SizePx(v, basePx); };
    const auto emit = [&](int b, int e, int srcStart, int para, bool forced) {
        // Width stops at the last character that is not a space, so trailing spaces do not shift
        // centred or right-aligned text. They still belong to the line and count towards its
        // tallest size.
        float w = 0, maxSize = 0;
        int lastInk = b;
        for (int v = b; v < e; ++v) {
            if (!IsSpace(visCp_[static_cast<size_t>(v)])) lastInk = v + 1;
        }
        for (int v = b; v < e; ++v) {
            if (v < lastInk) w += widthOf(v);
            maxSize = std::max(maxSize, SizePx(v, basePx));
        }
        // An empty line has no character to take a size from, so it gets the base size and keeps
        // its height.
        if (b == e) maxSize = basePx;
        work_.push_back(Line{b, e, srcStart, para, w, maxSize, forced});
    };
    for (int pi = 0; pi < static_cast<int>(paras_.size()); ++pi) {
        const Para& p = paras_[static_cast<size_t>(pi)];
        int lineStart = p.visBegin, lineSrc = p.srcBegin, lastBreak = -1;
        float x = 0;
        for (int v = p.visBegin; v < p.visEnd; ++v) {
            const float w = widthOf(v);
            const char32_t c = visCp_[static_cast<size_t>(v)];
            // A space never starts a new line; it hangs past the edge. Requiring v > lineStart
            // leaves at least one character on each line, so a rectangle narrower than one letter
            // still makes progress.
            if (wrap && !IsSpace(c) && v > lineStart && x + w > maxWidth + eps) {
                // True when the line offers no break opportunity and a word has to be split; best
                // fit rejects sizes where this happens.
                const bool forced = lastBreak <= lineStart;
                const int breakAt = forced ? v : lastBreak;
                emit(lineStart, breakAt, lineSrc, pi, forced);
                lineStart = breakAt;
                // Starting right after the previous line's last visible character gives any tags
                // in between to the new line, so source ranges join without gaps. In "aa <b>bb" a
                // break after the space starts the next line at index 3, the tag's bracket.
                lineSrc = visSrc_[static_cast<size_t>(breakAt - 1)] + 1;
                lastBreak = -1;
                x = 0;
                // Re-measures what moves down with the break. For "ab cd" at 10 pixels each and a
                // width of 45, "d" overflows, the break goes to index 3, and x restarts at 10 for
                // the "c" already passed.
                for (int k = breakAt; k < v; ++k) x += widthOf(k);
            }
            x += w;
            const char32_t next = v + 1 < p.visEnd ? visCp_[static_cast<size_t>(v + 1)] : U' ';
            if (BreakAfter(c, next)) lastBreak = v + 1;
        }
        emit(lineStart, p.visEnd, lineSrc, pi, false);
    }
    const float lineH = font.regular()->lineHeightEm();
    float h = 0;
    // Spacing applies between lines, not after the last. Two lines of 24 pixels at spacing 1.5
    // take 36 + 24 = 60.
    for (size_t i = 0; i < work_.size(); ++i) h += work_[i].maxSize * lineH * (i + 1 < work_.size() ? spacing : 1.0f);
    return h;
}

// Takes a count that is an upper bound for code points. The small fixed reserves for paragraphs,
// lines and colours are starting sizes; those lists grow when a text needs more.
void TextLayout::Reserve(size_t n) {
    decoded_.reserve(n);
    codepoints_.reserve(n);
    rich_.Reserve(n);
    visCp_.reserve(n);
    visSrc_.reserve(n);
    visStyle_.reserve(n);
    visFace_.reserve(n);
    visSlant_.reserve(n);
    visLevel_.reserve(n);
    visAdvance_.reserve(n);
    visGlyphBegin_.reserve(n);
    visGlyphCount_.reserve(n);
    glyphs_.reserve(n);
    paras_.reserve(4);
    work_.reserve(4);
    order_.reserve(n);
    bidiTypes_.reserve(n);
    bidiBrackets_.reserve(n);
    bidiLevels_.reserve(n);
    placed_.reserve(n);
    srcEndX_.reserve(n);
    lines_.reserve(4);
    characters_.reserve(n + 1);
    quads_.reserve(n);
    styleColors_.reserve(8);
}

bool TextLayout::Populate(std::string_view text, const TextGenerationSettings& s) {
    // Only the first call, or a text longer than any before, changes a capacity.
    Reserve(std::max(kReservedCharacters, text.size()));
    lines_.clear();
    characters_.clear();
    quads_.clear();
    styleColors_.clear();
    characterCountVisible_ = 0;
    preferredWidth_ = preferredHeight_ = 0;
    sourceBytes_ = static_cast<int>(text.size());

    DecodeUtf8(text, decoded_);
    codepoints_.resize(decoded_.size());
    for (size_t i = 0; i < decoded_.size(); ++i) codepoints_[i] = decoded_[i].codepoint;
    rich_.Parse(codepoints_, s.richText);
    for (const RichStyle& st : rich_.styles()) styleColors_.push_back(st.color);

    const Font* font = s.font;
    // Holds the default font alive for the rest of this call.
    std::shared_ptr<Font> fallback;
    if (!font) {
        fallback = Font::Default();
        font = fallback.get();
    }
    // One entry beyond the text for the terminating caret, set before the font check so that
    // characters() has its full length even when false is returned.
    characters_.assign(codepoints_.size() + 1, UICharInfo{});
    if (!font || !font->regular()) {
        atlasGeneration_ = GlyphAtlas::Instance().generation();
        return false;
    }

    Itemize(*font, s);
    Shape();

    const float scale = s.scaleFactor > 0 ? s.scaleFactor : 1.0f;
    // SizePx reads this member, so it must be set before the first BreakLines call.
    scale_ = scale;
    const float maxWidth = s.generationExtents.x * scale;
    const float maxHeight = s.generationExtents.y * scale;
    const bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap;
    const float spacing = s.lineSpacing;

    int size = std::clamp(s.fontSize, 0, 300);
    if (s.resizeTextForBestFit) {
        // Largest size in [min, max] whose lines fit the rectangle without breaking a word.
        int lo = std::clamp(std::min(s.resizeTextMinSize, s.resizeTextMaxSize), 0, 300);
        int hi = std::clamp(std::max(s.resizeTextMinSize, s.resizeTextMaxSize), 0, 300);
        int best = lo;
        // Binary search, relying on smaller sizes fitting whenever a larger one does. For 10..40
        // with 27 as the largest fit it tries 25, 33, 29, 27 and 28. If nothing fits, the minimum
        // is used.
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            fontSizeUsed_ = mid;
            const float h = BreakLines(static_cast<float>(mid) * scale, maxWidth, wrap, *font, spacing);
            bool fits = h <= maxHeight + 0.5f;
            // The width test matters when wrapping is off, where no line is ever marked forced,
            // and for single characters wider than the rectangle.
            for (const Line& l : work_) fits = fits && !l.forced && l.width <= maxWidth + 0.5f;
            if (fits) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        size = best;
    }
    fontSizeUsed_ = size;
    Place(*font, s, static_cast<float>(size) * scale);
    return true;
}

// Appends to lines_ and quads_, so both must be empty on entry. Breaks the lines again because
// work_ may still hold the last size best fit tried, not the chosen one.
void TextLayout::Place(const Font& font, const TextGenerationSettings& s, float basePx) {
    const float scale = s.scaleFactor > 0 ? s.scaleFactor : 1.0f;
    const float W = s.generationExtents.x * scale, H = s.generationExtents.y * scale;
    const bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap;
    const float spacing = s.lineSpacing;
    const float lineH = font.regular()->lineHeightEm();
    // Line height beyond ascent plus descent is split evenly above and below. With 1.2, 0.9 and
    // 0.2 the baseline lies 0.95 em under the line's top.
    const float ascent = font.regular()->ascentEm() + (lineH - font.regular()->ascentEm() - font.regular()->descentEm()) * 0.5f;

    const float totalH = BreakLines(basePx, W, wrap, font, spacing);
    preferredHeight_ = totalH;
    preferredWidth_ = 0;
    for (const Line& l : work_) preferredWidth_ = std::max(preferredWidth_, l.width);

    // Truncate: keep the lines that fit entirely.
    size_t visibleLines = work_.size();
    float blockH = totalH;
    if (s.verticalOverflow == VerticalWrapMode::Truncate) {
        float h = 0;
        visibleLines = 0;
        for (size_t i = 0; i < work_.size(); ++i) {
            const float lh = work_[i].maxSize * lineH;
            if (h + lh > H + 0.5f) break;
            // The block ends at the bottom of the last kept line without its spacing, so alignment
            // uses the visible text alone.
            blockH = h + lh;
            h += lh * spacing;
            visibleLines = i + 1;
        }
        if (visibleLines == 0) blockH = 0;
    }

    const float left = -s.pivot.x * W, bottom = -s.pivot.y * H, top = bottom + H;
    const int anchor = static_cast<int>(s.textAnchor);
    // Anchors are numbered row by row: 7 gives row 2 and column 1, lower centre.
    const int row = std::clamp(anchor, 0, 8) / 3, col = std::clamp(anchor, 0, 8) % 3;
    // If the block is taller than the rectangle, the middle row overhangs equally at both ends, as
    // H - blockH is then negative.
    float y = row == 0 ? top : row == 1 ? top - (H - blockH) * 0.5f : bottom + blockH;
    y = std::round(y);

    GlyphAtlas& atlas = GlyphAtlas::Instance();
    // Taken before the first glyph request, so a rebuild during this pass shows up as a difference
    // at the end.
    const uint32_t generationAtStart = atlas.generation();
    const float inv = 1.0f / static_cast<float>(atlas.size());
    placed_.assign(codepoints_.size(), 0);
    srcEndX_.assign(codepoints_.size(), 0.0f);

    for (size_t li = 0; li < visibleLines; ++li) {
        const Line& L = work_[li];
        const float lh = L.maxSize * lineH;
        const float lineTop = y;
        const float baseline = std::round(lineTop - L.maxSize * ascent);
        float x = col == 0 ? left : col == 1 ? left + (W - L.width) * 0.5f : left + W - L.width;
        x = std::round(x);
        lines_.push_back(UILineInfo{L.srcStart, byteIndexOfChar(L.srcStart), lh, lineTop, lh * (spacing - 1.0f)});

        // Visual order: reverse runs of level >= k for k from the highest level down to the
        // lowest odd one. Trailing spaces take the paragraph's base level.
        order_.clear();
        uint8_t maxLevel = 0, minOdd = 255;
        for (int v = L.visBegin; v < L.visEnd; ++v) {
            order_.push_back(v);
            const uint8_t lv = visLevel_[static_cast<size_t>(v)];
            maxLevel = std::max(maxLevel, lv);
            if (lv & 1) minOdd = std::min(minOdd, lv);
        }
        if (maxLevel > 0) {
            // Levels 1 1 2 2, Arabic followed by digits, turn order 0 1 2 3 into 0 1 3 2 at k = 2
            // and 2 3 1 0 at k = 1, so the digits still read left to right. Without an odd level
            // minOdd stays 255 and nothing moves.
            for (int k = maxLevel; k >= minOdd && k > 0; --k) {
                size_t i = 0;
                while (i < order_.size()) {
                    if (visLevel_[static_cast<size_t>(order_[i])] >= k) {
                        size_t j = i;
                        while (j < order_.size() && visLevel_[static_cast<size_t>(order_[j])] >= k) ++j;
                        std::reverse(order_.begin() + static_cast<std::ptrdiff_t>(i), order_.begin() + static_cast<std::ptrdiff_t>(j));
                        i = j;
                    } else {
                        ++i;
                    }
                }
            }
        }

        float pen = x;
        for (int v : order_) {
            const float px = SizePx(v, basePx);
            const float adv = visAdvance_[static_cast<size_t>(v)] * px;
            const bool rtl = (visLevel_[static_cast<size_t>(v)] & 1) != 0;
            const int src = visSrc_[static_cast<size_t>(v)];
            // The caret before a right-to-left character is at its right edge and the one after it
            // at its left, hence the swap here and in srcEndX_.
            characters_[static_cast<size_t>(src)] = UICharInfo{Vector2{rtl ? pen + adv : pen, lineTop}, adv};
            placed_[static_cast<size_t>(src)] = 1;
            srcEndX_[static_cast<size_t>(src)] = rtl ? pen : pen + adv;
            const int gc = visGlyphCount_[static_cast<size_t>(v)];
            if (gc > 0) {
                const Font::FaceChoice fc = visFace_[static_cast<size_t>(v)];
                // Atlas glyphs are requested at whole pixel sizes, while advances keep the
                // fractional size so that rounding does not add up along the line.
                const int pixelSize = std::max(1, static_cast<int>(std::lround(px)));
                const RichStyle& st = rich_.styles()[visStyle_[static_cast<size_t>(v)]];
                float gx = pen;
                for (int g = visGlyphBegin_[static_cast<size_t>(v)], ge = g + gc; g < ge; ++g) {
                    const Glyph& gl = glyphs_[static_cast<size_t>(g)];
                    const AtlasGlyph* ag = atlas.Get(*fc.face, gl.index, pixelSize, fc.embolden, visSlant_[static_cast<size_t>(v)] != 0);
                    // Glyphs without a bitmap, such as spaces, make no quad, but the pen still
                    // moves on.
                    if (ag && ag->width > 0) {
                        const float qx = std::round(gx + gl.xOffset * px) + ag->left;
                        const float qy = baseline + std::round(gl.yOffset * px) + ag->top;
                        quads_.push_back(TextQuad{qx, qy - ag->height, qx + ag->width, qy,
                                                  ag->x * inv, ag->y * inv, (ag->x + ag->width) * inv, (ag->y + ag->height) * inv,
                                                  static_cast<int16_t>(st.hasColor ? visStyle_[static_cast<size_t>(v)] : -1)});
                    }
                    gx += gl.advance * px;
                }
            }
            pen += adv;
        }
        y = std::round(lineTop - lh * spacing);
    }

    // Characters that take no place of their own (tags, newlines, control characters) sit
    // where the caret is at that point of the line: after the previous character, or at the
    // start of the line's first drawn character.
    const int lineEndSrc = visibleLines < work_.size() ? work_[visibleLines].srcStart : static_cast<int>(codepoints_.size());
    // Counts source characters, so tags and newlines on the visible lines are included.
    characterCountVisible_ = visibleLines == 0 ? 0 : lineEndSrc;
    for (size_t li = 0; li < visibleLines; ++li) {
        const int b = work_[li].srcStart;
        const int e = li + 1 < work_.size() ? work_[li + 1].srcStart : static_cast<int>(codepoints_.size());
        const float lineTop = lines_[li].topY;
        // NAN stands for no drawn character yet on this line.
        float caret = NAN;
        for (int c = b; c < e; ++c) {
            if (placed_[static_cast<size_t>(c)]) {
                caret = srcEndX_[static_cast<size_t>(c)];
                continue;
            }
            float cx = caret;
            if (std::isnan(cx)) {
                // Before any drawn character: the next drawn one's caret, or the line start.
                cx = NAN;
                // In "<b>Hi" the three tag characters take the caret of "H".
                for (int k = c + 1; k < e && std::isnan(cx); ++k) {
                    if (placed_[static_cast<size_t>(k)]) cx = characters_[static_cast<size_t>(k)].cursorPos.x;
                }
                if (std::isnan(cx)) {
                    // A line with nothing drawn puts its caret where aligned text of zero width
                    // would go.
                    cx = std::round(col == 0 ? left : col == 1 ? left + W * 0.5f : left + W);
                }
            }
            characters_[static_cast<size_t>(c)] = UICharInfo{Vector2{cx, lineTop}, 0.0f};
        }
    }
    // Truncated characters and the terminating entry: the caret after the last visible one.
    Vector2 end{std::round(left), std::round(top)};
    if (visibleLines > 0) {
        const int last = lineEndSrc - 1;
        end.y = lines_.back().topY;
        if (last >= 0) {
            const size_t l = static_cast<size_t>(last);
            end.x = placed_[l] ? srcEndX_[l] : characters_[l].cursorPos.x;
        } else {
            end.x = characters_[0].cursorPos.x;
        }
    }
    for (size_t c = static_cast<size_t>(visibleLines == 0 ? 0 : lineEndSrc); c < characters_.size(); ++c) {
        characters_[c] = UICharInfo{end, 0.0f};
    }

    atlasGeneration_ = atlas.generation();
    // The flag limits this to one repeat, so a second rebuild cannot recurse without end.
    if (atlasGeneration_ != generationAtStart && !replacing_) {
        // The atlas was rebuilt while this text asked for glyphs: the early quads point into
        // the old page. Place once more; the fresh page has room for one text.
        lines_.clear();
        quads_.clear();
        replacing_ = true;
        Place(font, s, basePx);
        replacing_ = false;
    }
}

}  // namespace gf
