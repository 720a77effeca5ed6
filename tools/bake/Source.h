// Art sources: small line-based text files under art/.
//
// Format (one entry a line, '#' starts a comment that runs to the end of the line):
//   [section name]        opens a section; everything up to the next header belongs to it
//   key = value           an entry; keys may repeat (a sound's several "voice" lines)
// Blank lines are ignored. Every section and entry remembers its line so that a malformed
// source fails with "art/<file>:<line>: <what was wrong>" instead of a silent bad asset.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace gf::bake {

// Thrown for any malformed source; what() always starts with "<file>:<line>: ".
class BakeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& file, int line, const std::string& message);

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;  // straight alpha, 0..1, sRGB-encoded values
};

struct Entry {
    std::string key;
    std::string value;
    int line = 0;
};

class Section {
public:
    std::string file;  // path as given to the parser, for messages
    std::string name;
    int line = 0;
    std::vector<Entry> entries;

    bool Has(const std::string& key) const;
    const Entry* Find(const std::string& key) const;  // first entry with this key, or null
    std::vector<const Entry*> All(const std::string& key) const;

    // Required values: a missing key fails naming the section; a bad value names its line.
    const std::string& Text(const std::string& key) const;
    float Number(const std::string& key) const;
    float Number(const std::string& key, float fallback) const;
    int Integer(const std::string& key) const;
    int Integer(const std::string& key, int fallback) const;
    std::string Text(const std::string& key, const std::string& fallback) const;

    [[noreturn]] void FailAt(const Entry& e, const std::string& message) const;
    [[noreturn]] void FailHere(const std::string& message) const;
};

class SourceFile {
public:
    std::string path;
    std::vector<Section> sections;

    const Section* Find(const std::string& name) const;
    const Section& Get(const std::string& name) const;  // fails naming the file when missing
};

// Parses text (the contents of `path`); fails on lines that are neither header nor entry.
SourceFile ParseSource(const std::string& path, const std::string& text);
// Reads and parses a file; a missing file fails naming it.
SourceFile LoadSource(const std::string& path);
std::string ReadFileText(const std::string& path);

// Numbers and colours in values. `where` is used for the message on failure.
bool ParseFloat(const std::string& s, float& out);
bool ParseHexColor(const std::string& s, Rgba& out);  // "#rrggbb" or "#rrggbbaa"
std::vector<std::string> SplitWords(const std::string& s);  // on blanks and commas

// A named set of colours: the [palette] section of an environment or of the common art.
class Palette {
public:
    Palette() = default;
    explicit Palette(const Section& s);
    // A palette name or a literal "#rrggbb"; unknown names fail at `e`'s line.
    Rgba Get(const std::string& name) const;
    bool Has(const std::string& name) const { return colors_.count(name) != 0; }

private:
    const Section* section_ = nullptr;
    std::map<std::string, Rgba> colors_;
};

}  // namespace gf::bake
