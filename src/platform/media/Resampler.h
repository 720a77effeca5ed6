#pragma once
// Resampler: converts decoded PCM to the mixer's rate once, at load time.
//
// Band-limited interpolation with a Blackman-windowed sinc (24 taps at the lower of the two
// rates, 512 phases, every phase normalised to a gain of exactly 1 so a constant signal stays
// constant). Positions are computed with integer arithmetic, so there is no drift over long
// files, and the output keeps the input's duration: frames_out = round(frames_in * to / from).
// Outside the clip the edge sample is repeated rather than zero, so the first and last
// milliseconds of a clip do not fade (that would be audible at the seam of a loop).

#include "platform/media/PcmBuffer.h"

namespace gf {

class Resampler {
public:
    // Returns `in` converted to `targetRate` frames per second (same channel count). `in` with
    // the target rate already is returned unchanged.
    static PcmBuffer Convert(PcmBuffer in, int targetRate);
};

} // namespace gf
