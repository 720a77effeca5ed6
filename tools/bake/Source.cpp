/*
 * Turns line-based source text into sections of key/value entries and hands them out with checked
 * conversions. LoadSource reads a whole file and passes it to ParseSource, which keeps every value
 * as plain text; numbers and colours are converted only when a caller asks, so a bad one surfaces
 * at that lookup. Malformed input ends in a BakeError. Find returns pointers into the parsed
 * vectors, and Palette keeps one to its Section, so the parsed data must stay alive and unchanged
 * while they are in use.
 */
#include "Source.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace gf::bake {

// Declared noreturn, which the lookups rely on: after a null check that ends here they dereference
// the pointer without a return in between.
void Fail(const std::string& file, int line, const std::string& message) {
    throw BakeError(file + ":" + std::to_string(line) + ": " + message);
}

namespace {
// Carriage returns count as blanks because files are read in binary mode and getline removes only
// the newline, so CRLF sources would otherwise leave one on each value. Text made only of blanks
// gives an empty string.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

// A comment is a '#' at the start of a line or followed by a blank; "#8a5a3c" is a colour.
std::string StripComment(const std::string& s) {
    // Takes the first '#' that qualifies: in "tint = #8a5a3c # warm" the first is followed by 8
    // and skipped, the second by a blank, so the result is "tint = #8a5a3c " for the caller to
    // trim.
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '#') continue;
        bool atStart = Trim(s.substr(0, i)).empty();
        bool blankAfter = i + 1 == s.size() || s[i + 1] == ' ' || s[i + 1] == '\t' || s[i + 1] == '\r';
        if (atStart || blankAfter) return s.substr(0, i);
    }
    return s;
}
}  // namespace

bool Section::Has(const std::string& key) const { return Find(key) != nullptr; }

const Entry* Section::Find(const std::string& key) const {
    for (const Entry& e : entries)
        if (e.key == key) return &e;
    return nullptr;
}

std::vector<const Entry*> Section::All(const std::string& key) const {
    std::vector<const Entry*> out;
    for (const Entry& e : entries)
        if (e.key == key) out.push_back(&e);
    return out;
}

void Section::FailAt(const Entry& e, const std::string& message) const {
    Fail(file, e.line, "[" + name + "] " + e.key + ": " + message);
}

void Section::FailHere(const std::string& message) const { Fail(file, line, "[" + name + "] " + message); }

const std::string& Section::Text(const std::string& key) const {
    const Entry* e = Find(key);
    if (!e) FailHere("missing key '" + key + "'");
    return e->value;
}

std::string Section::Text(const std::string& key, const std::string& fallback) const {
    const Entry* e = Find(key);
    return e ? e->value : fallback;
}

float Section::Number(const std::string& key) const {
    const Entry* e = Find(key);
    if (!e) FailHere("missing key '" + key + "'");
    float v = 0;
    if (!ParseFloat(e->value, v)) FailAt(*e, "'" + e->value + "' is not a number");
    return v;
}

// The fallback covers a missing key only; a value that is present but malformed still fails.
float Section::Number(const std::string& key, float fallback) const {
    return Has(key) ? Number(key) : fallback;
}

int Section::Integer(const std::string& key) const {
    float v = Number(key);
    // The round trip through int detects a fraction: 2.5 becomes 2 and differs, while "3.0" passes
    // as 3.
    if (v != static_cast<float>(static_cast<int>(v))) FailAt(*Find(key), "expected a whole number");
    return static_cast<int>(v);
}

int Section::Integer(const std::string& key, int fallback) const {
    return Has(key) ? Integer(key) : fallback;
}

const Section* SourceFile::Find(const std::string& name) const {
    for (const Section& s : sections)
        if (s.name == name) return &s;
    return nullptr;
}

const Section& SourceFile::Get(const std::string& name) const {
    const Section* s = Find(name);
    if (!s) Fail(path, 1, "missing section [" + name + "]");
    return *s;
}

SourceFile ParseSource(const std::string& path, const std::string& text) {
    SourceFile file;
    file.path = path;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        // Counted before blank lines are skipped, so the numbers match the file in an editor.
        ++lineNo;
        std::string line = Trim(StripComment(raw));
        if (line.empty()) continue;
        if (line.front() == '[') {
            if (line.back() != ']' || line.size() < 3) Fail(path, lineNo, "malformed section header '" + line + "'");
            Section s;
            s.file = path;
            s.name = Trim(line.substr(1, line.size() - 2));
            s.line = lineNo;
            // Checked before the push, or the section would find itself.
            if (file.Find(s.name)) Fail(path, lineNo, "section [" + s.name + "] appears twice");
            file.sections.push_back(std::move(s));
            continue;
        }
        // Splits at the first '=' only, so "voice = wave=sine freq=440" gives the key voice and
        // the value "wave=sine freq=440".
        size_t eq = line.find('=');
        if (eq == std::string::npos) Fail(path, lineNo, "expected 'key = value' or '[section]', got '" + line + "'");
        if (file.sections.empty()) Fail(path, lineNo, "entry before the first [section]");
        Entry e;
        e.key = Trim(line.substr(0, eq));
        e.value = Trim(line.substr(eq + 1));
        e.line = lineNo;
        if (e.key.empty()) Fail(path, lineNo, "empty key");
        file.sections.back().entries.push_back(std::move(e));
    }
    return file;
}

std::string ReadFileText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw BakeError(path + ":0: cannot open source file");
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

SourceFile LoadSource(const std::string& path) { return ParseSource(path, ReadFileText(path)); }

bool ParseFloat(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // strtof sets errno on overflow but does not clear it, so a stale value would reject good
    // input. The end check refuses trailing text such as "12px"; out is left alone on failure.
    errno = 0;
    float v = std::strtof(s.c_str(), &end);
    if (errno != 0 || end != s.c_str() + s.size()) return false;
    out = v;
    return true;
}

bool ParseHexColor(const std::string& s, Rgba& out) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    unsigned v[4] = {0, 0, 0, 255};
    // The digit pairs sit at i + 1 and i + 2: "#8a5a3c" gives i = 0, 2, 4 and the bytes 138, 90,
    // 60. Without a fourth pair alpha keeps its 255.
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        unsigned byte = 0;
        for (size_t k = 1; k <= 2; ++k) {
            char c = s[i + k];
            byte <<= 4;
            if (c >= '0' && c <= '9') byte |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f') byte |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') byte |= unsigned(c - 'A' + 10);
            else return false;
        }
        v[i / 2] = byte;
    }
    out = {v[0] / 255.f, v[1] / 255.f, v[2] / 255.f, v[3] / 255.f};
    return true;
}

std::vector<std::string> SplitWords(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == ' ' || c == '\t' || c == ',') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

Palette::Palette(const Section& s) : section_(&s) {
    for (const Entry& e : s.entries) {
        Rgba c;
        if (!ParseHexColor(e.value, c)) s.FailAt(e, "'" + e.value + "' is not a colour (#rrggbb or #rrggbbaa)");
        // A repeated name overwrites, so the last one wins here, while Section::Find returns the
        // first.
        colors_[e.key] = c;
    }
}

Rgba Palette::Get(const std::string& name) const {
    Rgba c;
    // Literals are tried first, so a mistyped hex value ends up reported as an unknown colour
    // name.
    if (ParseHexColor(name, c)) return c;
    auto it = colors_.find(name);
    if (it == colors_.end()) {
        if (section_) section_->FailHere("unknown colour '" + name + "'");
        throw BakeError("<palette>:0: unknown colour '" + name + "'");
    }
    return it->second;
}

}  // namespace gf::bake
