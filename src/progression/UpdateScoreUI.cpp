/*
 * Hands score events to the inherited ShowValue with both flags false; the subscription capturing
 * this component ends in OnDestroy.
 */
#include "progression/UpdateScoreUI.h"

#include "world/ScoreManager.h"

namespace gf {

void BUpdateScoreUI::Start() {
    scoreChange = ScoreManager::HandleScoreChange.Subscribe([this](uint32_t score) { HandleScoreChange(score); });
}

void BUpdateScoreUI::OnDestroy() { scoreChange.Unsubscribe(); }

void BUpdateScoreUI::HandleScoreChange(uint32_t score) { ShowValue(score, currHudScore, false, false); }

}  // namespace gf
