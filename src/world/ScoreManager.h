#pragma once
// The score of a run: the number of new rows climbed.
//
// A row counts once. Rows lost by dropping are recorded in MovesDownCount and must be climbed
// back (one row per upward report) before new rows count again. Moves report their row change
// once per move (at most +1 for a move), elevator rides report +1 per row gained; nothing is
// reported inside the secret room. Class-wide; Reset() is registered as an engine reset hook.
#include <cstdint>

#include "platform/Event.h"

namespace gf {

class ScoreManager {
public:
    // Raised with the new score whenever CurrentScore is set (also by Reset, with 0).
    static inline Event<uint32_t> HandleScoreChange;

    // Applies a row change and returns HighestRow. delta > 0 scores one row (whatever its size)
    // when nothing is owed, otherwise pays back owed rows; delta < 0 adds to what is owed.
    static uint32_t OnRowChange(int32_t delta);

    static uint32_t HighestRow() { return highestRow; }
    static int32_t MovesDownCount() { return movesDownCount; }
    // A new world forgives what was owed (the score goes on from HighestRow).
    static void SetMovesDownCount(int32_t count) { movesDownCount = count; }
    static uint32_t CurrentScore() { return currentScore; }
    static void SetCurrentScore(uint32_t score);

    // Best score ever: raised by the results screen, kept in the save file.
    static inline uint32_t BestScore = 0;

    // End of a run: score 0 (event raised), nothing climbed, nothing owed.
    static void Reset();
    // Engine reset (tests): everything, the best score included, back to 0 without raising the
    // event; subscribers are left alone.
    static void ResetForEngine();

private:
    static inline uint32_t highestRow = 0;
    static inline int32_t movesDownCount = 0;
    static inline uint32_t currentScore = 0;
};

}  // namespace gf
