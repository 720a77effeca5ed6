// A small subtractive synthesizer for effects, ambience loops and the instruments of songs.
//
// A voice is written in the sources as blank-separated key=value tokens, e.g.
//   wave=square freq=988>1480 dur=0.06 attack=0.002 release=0.05 gain=0.4 lp=6000
// Keys (all optional except where noted; times in seconds, frequencies in Hz):
//   wave      sine | triangle | square | pulse | saw | noise            (default sine)
//   freq      start pitch, "a>b" sweeps exponentially over `sweep` s   (default 440)
//   sweep     duration of the pitch and filter sweeps (default: dur)
//   at        start time in the sound                                  (default 0)
//   dur       gate time before the release starts                      (default 0.1)
//   attack, decay, sustain (0..1 level), release                       (0.002, 0, 1, 0.05)
//   gain      peak level 0..1                                          (default 0.5)
//   lp, hp    one-pole low/high-pass cutoffs, "a>b" sweeps             (off)
//   vib       vibrato rate (Hz); vibdepth in semitones                 (off, 0.3)
//   trem      tremolo rate (Hz); tremdepth 0..1                        (off, 0.5)
//   detune    a second oscillator this many cents above, mixed equally (off)
//   drive     tanh saturation amount (1 = gentle)                      (off)
//   repeat    extra copies; step = seconds between them; mul = pitch factor per copy
//   count     scatter this many copies at seeded random times over the sound (ambience)
//   spread    random pitch offset per scattered copy, semitones
//   seed      changes the random draws of noise and scattering
// Everything is deterministic: noise and scattering come from seeded hashes, never from time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Source.h"

namespace gf::bake {

constexpr int kSampleRate = 48000;

enum class Wave { Sine, Triangle, Square, Pulse, Saw, Noise };

struct Sweep {
    float from = 0, to = 0;
    bool set = false;
    float At(float u) const;  // u in 0..1 along the sweep, exponential between from and to
};

struct VoicePatch {
    Wave wave = Wave::Sine;
    Sweep freq{440, 440, true};
    float sweep = -1;
    float at = 0, dur = 0.1f;
    float attack = 0.002f, decay = 0, sustain = 1, release = 0.05f;
    float gain = 0.5f;
    Sweep lp, hp;
    float vib = 0, vibDepth = 0.3f;
    float trem = 0, tremDepth = 0.5f;
    float detune = 0;
    float drive = 0;
    int repeat = 0;
    float step = 0.1f, mul = 1;
    int count = 0;
    float spread = 0;
    uint32_t seed = 1;
};

// Parses the tokens of a voice; a bad token fails at `line` of `file`.
VoicePatch ParseVoice(const std::string& text, const std::string& file, int line);

// Adds one voice, played at `freqScale` times its pitch for `durOverride` s when > 0, into `out`
// starting at sample `offset`. The buffer grows as needed.
void RenderVoice(const VoicePatch& v, std::vector<float>& out, double startSeconds, float freqScale = 1,
                 float durOverride = -1, float gainScale = 1, uint32_t salt = 0);

// Folds everything past `length` samples back onto the start, so the buffer loops seamlessly
// (a note ringing over the loop point continues at the start), then cuts it to `length`.
void WrapLoop(std::vector<float>& buf, size_t length);

// A sound of the sources: a [sound name] section with `voice` lines, optional `length` (s),
// `loop` (true/false) and `gain`. Loops are wrapped; one-shots get a 5 ms fade at the end.
struct SoundPatch {
    std::string name;
    std::vector<VoicePatch> voices;
    float length = -1;
    bool loop = false;
    float gain = 1;
};
SoundPatch ParseSound(const Section& s);
std::vector<float> RenderSound(const SoundPatch& s);

// Peak-limits softly (never above 0.9) and returns the peak after limiting.
float SoftClip(std::vector<float>& buf, float drive = 1.f);

}  // namespace gf::bake
