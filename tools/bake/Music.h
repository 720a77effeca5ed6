// Songs: step-sequenced scores over a chord progression, rendered with the synth.
//
// A score file (art/music/<name>.txt):
//   [song]
//   tempo = 120                 beats per minute; a bar is 4 beats
//   steps = 16                  steps per bar (16 = sixteenth notes)
//   loop  = C G Am F            one chord per bar of the loop
//   intro = F G | Am G          optional: chords of the intro (then `share` is required)
//   share = 0.85                the loop starts this far into the intro; the intro's last part
//                               (after share) is the ringing tail that overlaps the loop
//   oneshot = true              optional: a jingle, played once, with `tail` seconds of ring-out
//   gain  = 0.8
//   [instrument lead]           one or more `voice` lines (see Synth.h); a note scales every
//                               voice by note/440 Hz, so freq=880 layers an octave above
//   [track melody]
//   instrument = lead
//   mode = notes | chord | hit  notes: C5 D#4 Bb3; chord: 1 3 5 7 8 9 are chord tones from the
//                               bar's chord at `octave`; hit: x (full) o (soft), unpitched
//   octave = 4                  for chord mode
//   loop  = <tokens>            the pattern, cycled over the loop's bars; tokens per step:
//   intro = <tokens> | none     a note, '-' holds the previous note, '.' rests, '|' ends a bar
//   gain = 1, echo = steps:level:count (optional echoes of every note)
// A note token may end in '!' for an accent. Every bar of a pattern must have exactly `steps`
// tokens; a wrong count fails naming the line.
#pragma once

#include <string>
#include <vector>

#include "Source.h"

namespace gf::bake {

struct RenderedSong {
    std::string name;
    std::vector<float> loop;   // seamless loop (or the whole jingle when oneshot)
    std::vector<float> intro;  // empty when the song has none
    float share = 0;           // intro share given by the score
    double barSeconds = 0;
    int introBars = 0;
    bool oneshot = false;
};

RenderedSong RenderSong(const SourceFile& score);

// Helpers shared with tests.
bool ParseNoteName(const std::string& token, int& midi);  // "C4" = 60, "A4" = 69
bool ParseChordName(const std::string& token, int& rootPc, std::vector<int>& intervals);

}  // namespace gf::bake
