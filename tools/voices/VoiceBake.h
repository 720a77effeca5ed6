// The announcer bake: every clip of the script in every language, spoken by espeak-ng, run
// through VoiceFx and written as Ogg Vorbis (48 kHz mono) to
//   <out>/Audio/LocalizedVO/<code>/<clip>.ogg
// then the stamp <out>/Audio/LocalizedVO/voices-manifest.txt (every file with its length, the
// voice that spoke each language, the notes; written last: the build's output of the step).
//
// Voices: each language takes the first voice of its list that espeak-ng has. When it has none
// of them the language is spoken by the fallback voice ("en") and a note says so; the bake only
// fails when espeak-ng cannot speak at all. A clip longer than kMaxClipSeconds is spoken again
// faster (at most twice); one still too long is written with a note.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "VoiceLines.h"

namespace gf::voices {

constexpr float kMaxClipSeconds = 3.0f;
constexpr const char* kFallbackVoice = "en";

struct VoiceBakeOptions {
    std::string script;            // art/voices/lines.json
    std::string outDir;            // the assets folder
    std::string workDir;           // scratch folder for texts and raw WAVs
    std::string espeak = "espeak-ng";
    int jobs = 0;                  // 0: one per hardware thread
};

struct VoiceBakeResult {
    std::vector<std::string> files;             // relative to outDir, sorted
    std::map<std::string, std::string> voiceOf; // code -> espeak-ng voice used
    std::vector<std::string> notes;             // fallbacks and over-long clips, in a stable order
    size_t bytes = 0;
};

// Throws gf::bake::BakeError for a malformed script, an espeak-ng that speaks nothing, or a
// line that comes out silent.
VoiceBakeResult BakeVoices(const VoiceBakeOptions& options);

}  // namespace gf::voices
