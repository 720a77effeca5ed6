// Runs the espeak-ng program to speak one text into a WAV file.
//
// The program is started directly (posix_spawn, no shell) and reads the text from a file, so no
// text of the script is ever parsed as a command line option or by a shell. Its own output goes
// to /dev/null; the exit status tells success (it exits non-zero for a voice it does not have).
#pragma once

#include <string>

namespace gf::voices {

struct EspeakRequest {
    std::string program = "espeak-ng";  // a path, or a name looked up in PATH
    std::string voice;                  // "fr-fr", "pt-br", ...
    int speed = 165;                    // words per minute
    int pitch = 72;                     // 0..99
    std::string textFile;               // UTF-8 text to speak
    std::string wavFile;                // written by espeak-ng
};

// True when espeak-ng exited with status 0 and wrote the WAV file.
bool RunEspeak(const EspeakRequest& request);

}  // namespace gf::voices
