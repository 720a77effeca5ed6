// The game counters of the --stats file: runs played, best row, deaths by cause.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/RunStats.h"
#include "generation/EnvironmentManager.h"
#include "generation/IncomingBlockSpawner.h"
#include "hazards/Hazard.h"
#include "platform/Stats.h"
#include "run/CameraCreepAndFollow.h"
#include "run/GameStateManager.h"
#include "support/EngineTest.h"
#include "world/Player.h"
#include "world/ScoreManager.h"
#include "world/Transit.h"

namespace gf {
namespace {

class RunStatsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RunStats::Install();
    }
    static void Go(std::initializer_list<GameState> states) {
        for (GameState s : states) BGameStateManager::SetCurrentGameState(s);
    }
};

TEST_F(RunStatsTest, ARunCountsOnceWhenPlayStartsWhateverHappensInIt) {
    using S = GameState;
    // A run with a portal, a revive and a second death; then a run through the tutorial; then a
    // run that never got past its countdown.
    Go({S::Loading, S::Countdown, S::Gameplay, S::Transition, S::Gameplay, S::Purgatory, S::Gameplay, S::Purgatory,
        S::GameOver});
    EXPECT_EQ(RunStats::runsPlayed(), 1u);
    Go({S::Loading, S::Tutorial, S::Countdown, S::Gameplay, S::Purgatory, S::GameOver});
    EXPECT_EQ(RunStats::runsPlayed(), 2u);
    Go({S::Loading, S::Countdown, S::Title});
    EXPECT_EQ(RunStats::runsPlayed(), 2u);
    EXPECT_EQ(Stats::GetCounter(RunStats::RunsPlayed), 2.0);
}

TEST_F(RunStatsTest, EachDeathIsCountedUnderTheCauseOfItsHit) {
    using S = GameState;
    Go({S::Loading, S::Countdown, S::Gameplay});
    // The camera's event comes first, then the state manager moves to Purgatory.
    BCameraCreepAndFollow::HandleTargetOffScreen.Invoke();
    Go({S::Purgatory, S::Gameplay});
    // A listener that heard the hit before us: Purgatory first, then the cause.
    Go({S::Purgatory});
    BHazard::HandleHazardHitPlayer.Invoke(nullptr);
    Go({S::Gameplay, S::Purgatory});
    BIncomingBlockSpawner::HandleIncomingBlockHitPlayer.Invoke();
    // A second hit while already down is the same death.
    RunStats::NoteHit(DeathCause::Hazard);
    Go({S::GameOver});

    EXPECT_EQ(RunStats::deaths(DeathCause::OffScreen), 1u);
    EXPECT_EQ(RunStats::deaths(DeathCause::Hazard), 1u);
    EXPECT_EQ(RunStats::deaths(DeathCause::IncomingBlock), 1u);
    EXPECT_EQ(Stats::GetCounter(RunStats::DeathsHazard), 1.0);
    EXPECT_EQ(Stats::GetCounter(RunStats::DeathsOffScreen), 1.0);
}

TEST_F(RunStatsTest, AHitThatEndedNothingIsNotBlamedForALaterDeath) {
    using S = GameState;
    Go({S::Loading, S::Countdown, S::Gameplay});
    RunStats::NoteHit(DeathCause::Hazard);  // heard, but the run went on (say, a shield)
    RunFrames(2);
    Go({S::Purgatory});
    RunStats::NoteHit(DeathCause::OffScreen);
    EXPECT_EQ(RunStats::deaths(DeathCause::Hazard), 0u);
    EXPECT_EQ(RunStats::deaths(DeathCause::OffScreen), 1u);
}

TEST_F(RunStatsTest, BestRowIsTheMostRowsClimbedInAnyRun) {
    for (int i = 0; i < 5; ++i) ScoreManager::OnRowChange(+1);
    ScoreManager::OnRowChange(-3);
    EXPECT_EQ(RunStats::bestRow(), 5u);
    ScoreManager::Reset();  // the run ends
    for (int i = 0; i < 3; ++i) ScoreManager::OnRowChange(+1);
    EXPECT_EQ(RunStats::bestRow(), 5u);

    const nlohmann::json j = nlohmann::json::parse(Stats::ToJson());
    EXPECT_EQ(j["counters"][RunStats::BestRow].get<double>(), 5.0);
    EXPECT_TRUE(j["counters"].contains(RunStats::DeathsIncomingBlock)) << "every counter is written, zero or not";
}

TEST_F(RunStatsTest, PortalsRidesAndEnvironmentsAreCountedOverTheSession) {
    using S = GameState;
    using E = GameEnvironment;
    // Run 1: Grass, a ride, a portal to Ice, a door into a secret room and back out, a death.
    EnvironmentManager::CurrentEnvironment = E::Grass;
    Go({S::Loading, S::Countdown});
    EXPECT_EQ(RunStats::environmentsReached(), 0u) << "a world counts once play starts in it";
    Go({S::Gameplay});
    BTransit::HandleElevatorRideStarted.Invoke();
    BTransit::HandlePortalEntered.Invoke();
    Go({S::Transition});
    EnvironmentManager::CurrentEnvironment = E::Ice;  // the reel's draw, during the transfer
    EXPECT_EQ(RunStats::environmentsReached(), 1u) << "the next world counts once the transfer is over";
    Go({S::Gameplay, S::Transition});
    EnvironmentManager::CurrentEnvironment = E::Secret;
    Go({S::Gameplay, S::Transition});
    EnvironmentManager::CurrentEnvironment = E::Ice;
    Go({S::Gameplay, S::Purgatory, S::GameOver});
    EXPECT_EQ(RunStats::portalsTaken(), 1u);
    EXPECT_EQ(RunStats::elevatorRides(), 1u);
    EXPECT_EQ(RunStats::environmentsReached(), 3u);

    // Run 2 starts in Grass again and passes a portal to Ice: nothing new reached, one more portal.
    EnvironmentManager::CurrentEnvironment = E::Grass;
    Go({S::Loading, S::Countdown, S::Gameplay});
    BTransit::HandlePortalEntered.Invoke();
    EnvironmentManager::CurrentEnvironment = E::Ice;
    Go({S::Transition, S::Gameplay});
    EXPECT_EQ(RunStats::portalsTaken(), 2u);
    EXPECT_EQ(RunStats::environmentsReached(), 3u);

    const nlohmann::json j = nlohmann::json::parse(Stats::ToJson());
    EXPECT_EQ(j["counters"][RunStats::PortalsTaken].get<double>(), 2.0);
    EXPECT_EQ(j["counters"][RunStats::ElevatorRides].get<double>(), 1.0);
    EXPECT_EQ(j["counters"][RunStats::EnvironmentsReached].get<double>(), 3.0);
}

TEST_F(RunStatsTest, CoinsKeysAndRoomsCountWhatARunGainedNotWhatWasSpentOrGiven) {
    using S = GameState;
    // A save loaded with 40 coins and one key, without the count events.
    Player::SetCoinCountFromLoad(40);
    Go({S::Loading, S::Countdown, S::Gameplay});
    Player::SetCoinCount(41);  // a coin reaches the counter
    Player::SetCoinCount(44);  // three crate coins in one step
    Player::SetKeyCount(Player::KeyCount() + 1);
    Player::SetKeyCount(Player::KeyCount() + 1);
    BTransit::HandleSecretRoomEntered.Invoke();
    Player::SetKeyCount(Player::KeyCount() - 1);  // the door took one
    Go({S::Transition, S::Gameplay, S::Purgatory});
    Player::SetCoinCount(34);  // a revive paid for
    Player::SetCoinCount(35);  // the last coin lands after the hit
    Go({S::GameOver});
    Player::SetCoinCount(135);  // a prize on the results screen: not collected in a run
    EXPECT_EQ(RunStats::coinsCollected(), 5u);
    EXPECT_EQ(RunStats::keysCollected(), 2u);
    EXPECT_EQ(RunStats::roomsEntered(), 1u);

    // The next run starts from whatever the total is now.
    Player::SetCoinCountFromLoad(200);
    Go({S::Loading, S::Countdown, S::Gameplay});
    Player::SetCoinCount(201);
    EXPECT_EQ(RunStats::coinsCollected(), 6u);
    const nlohmann::json j = nlohmann::json::parse(Stats::ToJson());
    EXPECT_EQ(j["counters"][RunStats::CoinsCollected].get<double>(), 6.0);
    EXPECT_EQ(j["counters"][RunStats::KeysCollected].get<double>(), 2.0);
    EXPECT_EQ(j["counters"][RunStats::RoomsEntered].get<double>(), 1.0);
}

TEST_F(RunStatsTest, InstallingTwiceCountsOnce) {
    RunStats::Install();
    Go({GameState::Loading, GameState::Countdown, GameState::Gameplay});
    BTransit::HandlePortalEntered.Invoke();
    EXPECT_EQ(RunStats::runsPlayed(), 1u);
    EXPECT_EQ(RunStats::portalsTaken(), 1u);
}

}  // namespace
}  // namespace gf
