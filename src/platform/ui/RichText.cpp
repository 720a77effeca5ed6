/*
 * Splits text with inline bold, italic, colour and size tags into a per-character record of which
 * characters belong to tags and which style applies. Parse walks the text once, keeping the open
 * tags on a stack; after each recognised tag CurrentStyle folds the stack into one style and
 * StyleIndexFor finds or adds it in the style table. Each Parse starts these tables afresh, and
 * anything not recognised as a tag remains ordinary text.
 */
#include "platform/ui/RichText.h"

#include <algorithm>
#include <cstring>

namespace gf {
namespace {

int HexDigit(char32_t c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    return -1;
}

// Ignores ASCII case in `a` only, so `b` has to be given in lower case.
bool Equals(std::span<const char32_t> a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char32_t c = a[i];
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
        if (c != static_cast<unsigned char>(b[i])) return false;
    }
    return true;
}

bool StartsWith(std::span<const char32_t> a, const char* b) {
    const size_t n = std::strlen(b);
    return a.size() >= n && Equals(a.first(n), b);
}

constexpr size_t kMaxTagLength = 32;  // longest tag we recognise, with room to spare

}  // namespace

// Takes # with six or eight hex digits, or one of the names below. On failure `out` is left
// untouched.
bool RichTextParser::ParseColor(std::span<const char32_t> v, Color& out) {
    if (!v.empty() && v[0] == '#') {
        if (v.size() != 7 && v.size() != 9) return false;
        float c[4] = {1, 1, 1, 1};
        // `i` steps over digit pairs, offset by one for the '#'. For #FF8000 the pairs at i = 0, 2
        // and 4 give 255, 128 and 0, so green becomes 128 / 255, about 0.5, and alpha stays 1.
        for (size_t i = 0; i + 1 < v.size(); i += 2) {
            const int hi = HexDigit(v[i + 1]);
            const int lo = i + 2 < v.size() ? HexDigit(v[i + 2]) : -1;
            if (hi < 0 || lo < 0) return false;
            c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = Color{c[0], c[1], c[2], c[3]};
        return true;
    }
    struct Named { const char* name; Color color; };
    static const Named kNames[] = {
        {"red", {1, 0, 0, 1}},        {"green", {0, 0.5f, 0, 1}},    {"blue", {0, 0, 1, 1}},
        {"white", {1, 1, 1, 1}},      {"black", {0, 0, 0, 1}},       {"yellow", {1, 1, 0, 1}},
        {"cyan", {0, 1, 1, 1}},       {"magenta", {1, 0, 1, 1}},     {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"orange", {1, 0.65f, 0, 1}},
    };
    for (const Named& n : kNames) {
        if (Equals(v, n.name)) {
            out = n.color;
            return true;
        }
    }
    return false;
}

RichStyle RichTextParser::CurrentStyle() const {
    RichStyle s;
    // Runs from the oldest open tag to the newest, so an inner colour or size overrides an outer
    // one, and the outer one returns once the inner is closed.
    for (const Open& o : stack_) {
        switch (o.kind) {
            case Open::Kind::Bold: s.bold = true; break;
            case Open::Kind::Italic: s.italic = true; break;
            case Open::Kind::Color: s.hasColor = true; s.color = o.color; break;
            case Open::Kind::Size: s.size = o.size; break;
        }
    }
    return s;
}

uint16_t RichTextParser::StyleIndexFor(const RichStyle& style) {
    // Equal styles share one index, so text that returns to an earlier style adds no entry.
    for (size_t i = 0; i < styles_.size(); ++i) {
        if (styles_[i] == style) return static_cast<uint16_t>(i);
    }
    // A pathological text could open thousands of distinct styles; past the cap the last
    // style is reused, which only affects how such a text looks.
    if (styles_.size() >= 0xFFFF) return static_cast<uint16_t>(styles_.size() - 1);
    styles_.push_back(style);
    return static_cast<uint16_t>(styles_.size() - 1);
}

void RichTextParser::Parse(std::span<const char32_t> text, bool enabled) {
    // One entry per input character, tags included, keeps indices here equal to indices in `text`.
    chars_.assign(text.size(), RichChar{false, 0});
    styles_.clear();
    stack_.clear();
    // Index 0 is the plain style. It must exist before the early return, because all characters
    // refer to it when tags are disabled.
    styles_.push_back(RichStyle{});
    if (!enabled) return;

    uint16_t current = 0;
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '<') {
            chars_[i].styleIndex = current;
            ++i;
            continue;
        }
        // The search for '>' gives up at another '<' or after kMaxTagLength characters, so a stray
        // '<' costs a bounded scan and cannot swallow a real tag after it. In "1 < 2 <b>" the
        // first one stays text and the second opens bold.
        size_t close = i + 1;
        while (close < text.size() && close - i <= kMaxTagLength && text[close] != '>' && text[close] != '<') ++close;
        bool recognised = false;
        if (close < text.size() && text[close] == '>') {
            const std::span<const char32_t> body = text.subspan(i + 1, close - i - 1);
            const bool closing = !body.empty() && body[0] == '/';
            const std::span<const char32_t> name = closing ? body.subspan(1) : body;
            if (closing) {
                Open::Kind kind{};
                bool known = true;
                if (Equals(name, "b")) kind = Open::Kind::Bold;
                else if (Equals(name, "i")) kind = Open::Kind::Italic;
                else if (Equals(name, "color")) kind = Open::Kind::Color;
                else if (Equals(name, "size")) kind = Open::Kind::Size;
                else known = false;
                if (known) {
                    // Searching from the newest tag down lets tags close out of order: after
                    // <b><i></b> italic remains open. A closing tag with no open partner is not
                    // recognised and stays visible.
                    for (size_t k = stack_.size(); k-- > 0;) {
                        if (stack_[k].kind == kind) {
                            stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(k));
                            recognised = true;
                            break;
                        }
                    }
                }
            } else if (Equals(name, "b")) {
                stack_.push_back(Open{Open::Kind::Bold, {}, 0});
                recognised = true;
            } else if (Equals(name, "i")) {
                stack_.push_back(Open{Open::Kind::Italic, {}, 0});
                recognised = true;
            } else if (StartsWith(name, "color=")) {
                Color c;
                std::span<const char32_t> value = name.subspan(6);
                // Quotes are removed only as a pair, so a value with one quote goes to ParseColor
                // as it is and is rejected.
                if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.subspan(1, value.size() - 2);
                if (ParseColor(value, c)) {
                    stack_.push_back(Open{Open::Kind::Color, c, 0});
                    recognised = true;
                }
            } else if (StartsWith(name, "size=")) {
                const std::span<const char32_t> value = name.subspan(5);
                int n = 0;
                bool ok = !value.empty() && value.size() <= 3;
                for (char32_t c : value) {
                    if (c < '0' || c > '9') { ok = false; break; }
                    n = n * 10 + static_cast<int>(c - '0');
                }
                if (ok && n >= 1 && n <= 300) {
                    stack_.push_back(Open{Open::Kind::Size, {}, n});
                    recognised = true;
                }
            }
        }
        if (recognised) {
            // The tag's own characters, brackets included, are flagged and keep the style in force
            // before it.
            for (size_t k = i; k <= close; ++k) chars_[k] = RichChar{true, current};
            // The style is rebuilt from the whole stack because a closing tag may have removed an
            // entry from its middle.
            current = StyleIndexFor(CurrentStyle());
            i = close + 1;
        } else {
            // Only the '<' is consumed, so the characters after it are examined again as ordinary
            // text or as the start of another tag.
            chars_[i].styleIndex = current;
            ++i;
        }
    }
}

}  // namespace gf
