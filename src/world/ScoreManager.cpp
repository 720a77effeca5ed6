/*
 * Turns reports of rows gained or lost into a score: gains first pay back rows lost, and a new row
 * counts and reaches subscribers only when nothing is owed. The totals are class-wide, so a hook
 * registered during static initialization clears them on an engine reset.
 */
#include "world/ScoreManager.h"

#include "platform/Engine.h"

namespace gf {

uint32_t ScoreManager::OnRowChange(int32_t delta) {
    if (delta > 0) {
        if (movesDownCount == 0) {
            ++highestRow;
            SetCurrentScore(highestRow);
        } else if (movesDownCount > 0) {
            movesDownCount -= delta;
        }
        // A negative debt (a climb reported larger than what was owed) scores nothing.
    } else if (delta < 0) {
        // delta is negative here, so subtracting it raises the debt: from 0, a delta of -2 leaves
        // 2 owed.
        movesDownCount -= delta;
    }
    return highestRow;
}

void ScoreManager::SetCurrentScore(uint32_t score) {
    currentScore = score;
    HandleScoreChange.Invoke(score);
}

void ScoreManager::Reset() {
    SetCurrentScore(0);
    highestRow = 0;
    movesDownCount = 0;
}

void ScoreManager::ResetForEngine() {
    highestRow = 0;
    movesDownCount = 0;
    currentScore = 0;
    BestScore = 0;
}

namespace {
const bool registered = [] {
    Engine::AddResetHook([] { ScoreManager::ResetForEngine(); });
    return true;
}();
}  // namespace

}  // namespace gf
