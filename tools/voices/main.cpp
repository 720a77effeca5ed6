// gf_voices: speaks the announcer's script into the game's assets folder.
//   gf_voices --script art/voices/lines.json --out DIR --work DIR [--espeak PROGRAM] [--jobs N]
// Notes (a language spoken by a fallback voice, a line sped up to fit) go to standard output;
// a malformed script or an espeak-ng that cannot speak prints "gf_voices: error: ..." and exits 1.
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "VoiceBake.h"

namespace {
int Usage() {
    std::fprintf(stderr, "usage: gf_voices --script FILE --out DIR --work DIR [--espeak PROGRAM] [--jobs N]\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    gf::voices::VoiceBakeOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return Usage();
        const std::string v = argv[++i];
        if (a == "--script") o.script = v;
        else if (a == "--out") o.outDir = v;
        else if (a == "--work") o.workDir = v;
        else if (a == "--espeak") o.espeak = v;
        else if (a == "--jobs") {
            try {
                o.jobs = std::stoi(v);
            } catch (const std::exception&) {
                return Usage();
            }
        } else return Usage();
    }
    if (o.script.empty() || o.outDir.empty() || o.workDir.empty()) return Usage();
    try {
        const auto t0 = std::chrono::steady_clock::now();
        gf::voices::VoiceBakeResult r = gf::voices::BakeVoices(o);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        for (const std::string& n : r.notes) std::printf("gf_voices: %s\n", n.c_str());
        std::printf("gf_voices: %zu clips in %zu languages, %.1f KiB in %.1f s\n", r.files.size(), r.voiceOf.size(),
                    double(r.bytes) / 1024.0, s);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gf_voices: error: %s\n", e.what());
        return 1;
    }
    return 0;
}
