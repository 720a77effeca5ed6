/*
 * Turns the JSON script into a checked VoiceScript, stopping at the first problem with an
 * exception. Style comes first, then voices, then clips, because each clip's lines are checked
 * against the codes that voices defined. The bake relies on these checks and indexes lines, voices
 * and beats without testing again. Unknown keys are ignored.
 */
#include "VoiceLines.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "Source.h"

namespace gf::voices {

namespace {

using nlohmann::json;

// Being noreturn, it lets the checks below go straight on to use the value they have just tested.
[[noreturn]] void Bad(const std::string& file, const std::string& message) {
    throw bake::BakeError(file + ":0: " + message);
}

// With only capitals and inner hyphens, a code cannot hold a dot or slash and so stays a single
// folder name.
bool IsCode(const std::string& s) {
    if (s.empty() || s.front() == '-' || s.back() == '-') return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return (c >= 'A' && c <= 'Z') || c == '-'; });
}

bool IsClipName(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// A leading hyphen is refused because the program could take the name for an option.
bool IsVoiceName(const std::string& s) {
    // Handed to espeak-ng as one argument; keep it to the shapes its voice names take.
    return !s.empty() && s.front() != '-' && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == '+';
    });
}

// Reads an optional number. A missing key leaves out as it was, which is how the defaults of
// VoiceStyle and VoiceClip survive; a present one must lie within lo..hi, both ends included.
template <class T>
void ReadNumber(const std::string& file, const std::string& where, const json& object, const char* key, T& out,
                double lo, double hi) {
    if (!object.contains(key)) return;
    const json& v = object.at(key);
    if (!v.is_number()) Bad(file, where + "." + key + " is not a number");
    double d = v.get<double>();
    // Written as a negated range test so that NaN fails as well.
    if (!(d >= lo && d <= hi))
        Bad(file, where + "." + key + " = " + v.dump() + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
    // For an int field this drops the fraction: 165.9 becomes 165.
    out = static_cast<T>(d);
}

}  // namespace

// Works on text alone; file is used only to prefix error messages.
VoiceScript ParseVoiceScript(const std::string& file, const std::string& jsonText) {
    // With exceptions turned off, a syntax error yields a discarded value, which the next line
    // reports as a BakeError like other problems.
    json doc = json::parse(jsonText, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) Bad(file, "not a JSON object");
    VoiceScript script;

    if (doc.contains("style")) {
        const json& s = doc.at("style");
        if (!s.is_object()) Bad(file, "style is not an object");
        ReadNumber(file, "style", s, "speed", script.style.speed, 80, 450);
        ReadNumber(file, "style", s, "pitch", script.style.pitch, 0, 99);
        ReadNumber(file, "style", s, "rate", script.style.rate, 0.5, 2.0);
        ReadNumber(file, "style", s, "wobbleHz", script.style.wobbleHz, 0, 30);
        ReadNumber(file, "style", s, "wobbleDepth", script.style.wobbleDepth, 0, 0.2);
        ReadNumber(file, "style", s, "drive", script.style.drive, 0, 10);
    }

    if (!doc.contains("voices") || !doc.at("voices").is_object() || doc.at("voices").empty())
        Bad(file, "voices must map each language code to a list of espeak-ng voices");
    for (const auto& [code, list] : doc.at("voices").items()) {
        if (!IsCode(code)) Bad(file, "language code \"" + code + "\" is not of the form ABC or ABC-DEF");
        if (!list.is_array() || list.empty()) Bad(file, "voices." + code + " must be a non-empty list");
        // Creates the entry for this code; the clip checks below look codes up in this map.
        std::vector<std::string>& names = script.voices[code];
        for (const json& v : list) {
            if (!v.is_string() || !IsVoiceName(v.get<std::string>()))
                Bad(file, "voices." + code + " holds " + v.dump() + ", not a voice name");
            names.push_back(v.get<std::string>());
        }
        script.codes.push_back(code);
    }
    // This order decides the order of jobs, notes and reported errors in the bake.
    std::sort(script.codes.begin(), script.codes.end());

    if (!doc.contains("clips") || !doc.at("clips").is_object() || doc.at("clips").empty())
        Bad(file, "clips must map each clip name to its lines");
    for (const auto& [name, body] : doc.at("clips").items()) {
        if (!IsClipName(name)) Bad(file, "clip name \"" + name + "\" may hold only a-z, 0-9 and _");
        if (!body.is_object() || !body.contains("lines") || !body.at("lines").is_object())
            Bad(file, "clips." + name + " needs a \"lines\" object");
        VoiceClip clip;
        clip.name = name;
        // The defaults 0 and -1 lie outside the accepted ranges, so the script cannot write them
        // itself and they can only mean that the style's value applies.
        ReadNumber(file, "clips." + name, body, "speed", clip.speed, 80, 450);
        ReadNumber(file, "clips." + name, body, "pitch", clip.pitch, 0, 99);
        if (body.contains("beats")) {
            const json& beats = body.at("beats");
            if (!beats.is_array() || beats.empty()) Bad(file, "clips." + name + ".beats must be a non-empty list");
            for (const json& b : beats) {
                if (!b.is_number() || b.get<double>() < 0 || b.get<double>() > 3)
                    Bad(file, "clips." + name + ".beats holds " + b.dump() + ", not a time in 0..3 s");
                // Equal beats are allowed; SpeakClip then starts the later part where the earlier
                // one ends.
                if (!clip.beats.empty() && b.get<float>() < clip.beats.back())
                    Bad(file, "clips." + name + ".beats must not go backwards");
                clip.beats.push_back(b.get<float>());
            }
        }
        for (const auto& [code, line] : body.at("lines").items()) {
            if (!script.voices.count(code)) Bad(file, "clips." + name + " has a line for " + code + ", which has no voices");
            // A single text becomes a list of one, so later code handles only lists.
            std::vector<std::string> parts;
            if (line.is_string()) parts.push_back(line.get<std::string>());
            else if (line.is_array())
                for (const json& p : line) {
                    if (!p.is_string()) Bad(file, "clips." + name + "." + code + " holds " + p.dump() + ", not a text");
                    parts.push_back(p.get<std::string>());
                }
            else Bad(file, "clips." + name + "." + code + " is neither a text nor a list of texts");
            // An empty list or a blank part would give nothing to speak, so it is refused here,
            // before any synthesis starts.
            if (parts.empty()) Bad(file, "clips." + name + "." + code + " is empty");
            for (const std::string& p : parts)
                if (p.find_first_not_of(" \t\r\n") == std::string::npos)
                    Bad(file, "clips." + name + "." + code + " has a blank part");
            // SpeakClip reads beats[p] for each part, so a shorter beat list would be read past
            // its end.
            if (!clip.beats.empty() && parts.size() != clip.beats.size())
                Bad(file, "clips." + name + "." + code + " has " + std::to_string(parts.size()) + " parts for " +
                              std::to_string(clip.beats.size()) + " beats");
            clip.lines[code] = std::move(parts);
        }
        // Together with the check for unknown codes above, this makes the clip's languages exactly
        // those of voices, so at(code) finds a line for each.
        for (const std::string& code : script.codes)
            if (!clip.lines.count(code)) Bad(file, "clips." + name + " has no line for " + code);
        script.clips.push_back(std::move(clip));
    }
    // The first clip in this order also supplies the line ChooseVoice tests voices with.
    std::sort(script.clips.begin(), script.clips.end(),
              [](const VoiceClip& a, const VoiceClip& b) { return a.name < b.name; });
    return script;
}

VoiceScript LoadVoiceScript(const std::string& file) { return ParseVoiceScript(file, bake::ReadFileText(file)); }

}  // namespace gf::voices
