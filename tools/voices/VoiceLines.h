// The announcer's script: art/voices/lines.json, read by gf_voices.
//
//   {
//     "style":  {"speed": 165, "pitch": 72, "rate": 1.12, "wobbleHz": 5.5, "wobbleDepth": 0.03,
//                "drive": 1.8},
//     "voices": {"ENG": ["en-us", "en"], "FRE": ["fr-fr", "fr"], ...},
//     "clips":  {"snail_countdown": {"beats": [0.0, 1.05],
//                                    "lines": {"ENG": ["Ready?", "Go!"], ...}},
//                "snail_hit_ohhh":  {"speed": 110, "lines": {"ENG": "Ohhh nooo!", ...}}, ...}
//   }
//
// "voices" lists, per game language code, the espeak-ng voices to try in order (the first one
// the installed espeak-ng has is used). A line is one text, or a list of parts spoken
// separately and placed at the clip's "beats" (seconds from the clip's start; a part that would
// overlap the one before it starts right after it). A clip's "speed" (words per minute) and
// "pitch" (0..99) replace the style's for its lines (a drawn-out groan, an excited cheer). Every clip must have a line for every
// language of "voices". Language codes and clip names become file and folder names, so they are
// restricted to [A-Z-] and [a-z0-9_].
#pragma once

#include <map>
#include <string>
#include <vector>

namespace gf::voices {

// How every line is delivered. speed (words per minute) and pitch (0..99) go to espeak-ng; the
// rest drives the cartoon touch of VoiceFx.
struct VoiceStyle {
    int speed = 165;
    int pitch = 72;
    float rate = 1.12f;         // playback speed-up: raises pitch and formants together
    float wobbleHz = 5.5f;      // the gloopy warble of the speed-up
    float wobbleDepth = 0.03f;  // fraction of `rate`
    float drive = 1.8f;         // soft saturation before the final peak normalisation
};

struct VoiceClip {
    std::string name;
    int speed = 0;                                           // 0: the style's speed
    int pitch = -1;                                          // -1: the style's pitch
    std::vector<float> beats;                                // empty: parts follow each other
    std::map<std::string, std::vector<std::string>> lines;   // code -> parts (at least one)
};

struct VoiceScript {
    VoiceStyle style;
    std::vector<std::string> codes;                          // sorted
    std::map<std::string, std::vector<std::string>> voices;  // code -> espeak-ng voices to try
    std::vector<VoiceClip> clips;                            // sorted by name
};

// Parses and checks the script; throws gf::bake::BakeError ("<file>:0: <problem>") when it is
// malformed, names an unsafe code or clip, or misses a line.
VoiceScript ParseVoiceScript(const std::string& file, const std::string& jsonText);
VoiceScript LoadVoiceScript(const std::string& file);

}  // namespace gf::voices
