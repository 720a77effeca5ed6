/*
 * Drives the run's state machine from outside: tests set the static game state, report deaths,
 * focus changes or key presses, and then check transitions, counters, saves and scene loads. The
 * fixture records each state change and replaces the "Gameplay" scene with a load counter.
 * Adverts, fades, menus and notifications are reached through the static Services hooks, which a
 * test fills before the event that uses them. A death typically runs from Purgatory either to a
 * revive offer, where it waits for the next state change, or through GameOver to Loading.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/CurtainsCanvas.h"
#include "app/LoadingScreen.h"
#include "generation/ChunkGenerator.h"
#include "generation/EnvironmentManager.h"
#include "generation/IncomingBlockSpawner.h"
#include "hazards/Hazard.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/SceneManager.h"
#include "platform/media/AudioSource.h"
#include "platform/media/MediaRuntime.h"
#include "platform/media/AudioClip.h"
#include "platform/Resources.h"
#include "localization/TextLocalizationManager.h"
#include "platform/Time.h"
#include "progression/SaveLoadManager.h"
#include "run/CameraCreepAndFollow.h"
#include "run/GameStateManager.h"
#include "run/GameplayLoading.h"
#include "run/PauseHelper.h"
#include "services/AnalyticsManager.h"
#include "support/EngineTest.h"
#include "support/WorldFixtures.h"
#include "world/InputManager.h"
#include "world/Player.h"
#include "world/PlayGate.h"
#include "world/ScoreManager.h"
#include "world/World.h"

namespace gf {
namespace {

using States = std::vector<std::pair<GameState, GameState>>;

class GameStateManagerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        changes = BGameStateManager::OnGameStateChangedEvent.Subscribe(
            [this](GameState from, GameState to) { seen.emplace_back(from, to); });
        // This scene builds no objects and just counts its loads, so a test that continues after a
        // restart has to create a new character and manager.
        SceneManager::RegisterScene("Gameplay", [this] { ++gameplayLoads; });
    }

    // A state manager in a scene that has already left Bootup (no save load, no fade).
    BGameStateManager* MakeManager(GameState state = GameState::Gameplay) {
        // The state comes before AddComponent because a manager added during Bootup reads the save
        // file on its first frame, which would overwrite counters a test has prepared.
        BGameStateManager::SetCurrentGameState(state);
        GameObject* holder = GameObject::Create("GameStateManager");
        auto* manager = holder->AddComponent<BGameStateManager>();
        holder->AddComponent<BPauseHelper>();
        RunFrames(1);
        return manager;
    }

    // An advert is always there; the offer screen is counted, not shown.
    void AdvertsAvailable() {
        BGameStateManager::Services.CanDisplayAd = [] { return true; };
        // Counting leaves the state alone, so after an offer the game stays in Purgatory until the
        // test itself sets the next state, as the offer screen would.
        BGameStateManager::Services.LaunchReviveOffer = [this] { ++offers; };
    }

    // Runs until the death has played out: a revive offer, or the run restarted.
    void RunDeath() {
        // The offer count is compared with the one left by the previous call, so a second death
        // waits for a new offer: after one offer the wait ends at 2 > 1, not at once. A failing
        // ASSERT leaves this helper, but the calling test carries on.
        ASSERT_TRUE(RunUntil([&] {
            return offers > offersBefore || BGameStateManager::CurrentGameState() == GameState::Loading;
        }));
        offersBefore = offers;
        // The state turns to Loading before the scene is in, so these frames let the load happen
        // and be counted.
        RunFrames(2);
    }

    States seen;
    Subscription changes;
    int gameplayLoads = 0;
    int offers = 0;
    int offersBefore = 0;
};

TEST_F(GameStateManagerTest, ChangeEventCarriesOldAndNewAndFiresBeforeTheValueIsStored) {
    // Story is a value neither event can produce here. The handler overwrites it twice, reading
    // Bootup during the first change and Loading during the second, so the last reading is the old
    // state and not Countdown.
    GameState duringEvent = GameState::Story;
    Subscription peek = BGameStateManager::OnGameStateChangedEvent.Subscribe(
        [&](GameState, GameState) { duringEvent = BGameStateManager::CurrentGameState(); });
    BGameStateManager::SetCurrentGameState(GameState::Loading);
    BGameStateManager::SetCurrentGameState(GameState::Loading);  // same value: nothing
    BGameStateManager::SetCurrentGameState(GameState::Countdown);
    EXPECT_EQ(seen, (States{{GameState::Bootup, GameState::Loading}, {GameState::Loading, GameState::Countdown}}));
    EXPECT_EQ(duringEvent, GameState::Loading);
    EXPECT_EQ(BGameStateManager::CurrentGameState(), GameState::Countdown);
}

TEST_F(GameStateManagerTest, PlayIsAllowedExactlyInTutorialAndGameplay) {
    MakeManager(GameState::Title);
    // The casts cover the values 0 to 10. A state numbered higher would need this bound raised to
    // be tested.
    for (int v = 0; v <= 10; ++v) {
        const auto state = static_cast<GameState>(v);
        SCOPED_TRACE(GameStateName(state));
        BGameStateManager::SetCurrentGameState(state);
        const bool allowed = state == GameState::Tutorial || state == GameState::Gameplay;
        EXPECT_EQ(BGameStateManager::PlayerAllowedToPlay(), allowed);
        // The world's moves ask the same question through the gate the manager installs.
        EXPECT_EQ(PlayGate::Allowed(), allowed);
        EXPECT_EQ(PlayGate::Transition(), state == GameState::Transition);
    }
}

TEST_F(GameStateManagerTest, BeginNormalGameplayStartsPlayWithTheShieldNotLost) {
    // Set to the opposite of the expected result, so a start that left the flag alone would fail.
    Player::LostShieldThisRound = true;
    BGameStateManager::BeginNormalGameplay();
    EXPECT_EQ(BGameStateManager::CurrentGameState(), GameState::Gameplay);
    EXPECT_FALSE(Player::LostShieldThisRound);
}

TEST_F(GameStateManagerTest, AManagerStartingInBootupLoadsTheSaveFile) {
    // Cleared first, so that the true expected below has to come from the save that was read.
    ChunkGenerator::GenerateTutorial = false;
    // Being added during Bootup is what marks this manager for loading. The state changes before
    // its first frame, and the save is read all the same.
    GameObject::Create("GameStateManager")->AddComponent<BGameStateManager>();
    // The loader of a directly launched gameplay scene leaves Bootup before any Start runs.
    BGameStateManager::SetCurrentGameState(GameState::Loading);
    EXPECT_EQ(BGameStateManager::RoundsSinceLastReviveOppurtunty, 0);  // 0 until the save is read
    RunFrames(1);
    // A first launch writes and reads a new record: revive countdown 3, tutorial due.
    EXPECT_EQ(BGameStateManager::RoundsSinceLastReviveOppurtunty, 3);
    EXPECT_TRUE(ChunkGenerator::GenerateTutorial);

    // A manager of a later scene does not read it again.
    BGameStateManager::RoundsSinceLastReviveOppurtunty = 1;
    GameObject::Create("Later")->AddComponent<BGameStateManager>();
    RunFrames(1);
    EXPECT_EQ(BGameStateManager::RoundsSinceLastReviveOppurtunty, 1);
}

TEST_F(GameStateManagerTest, ReviveCounterNeverGoesBelowZeroAndIsSaved) {
    BGameStateManager::RoundsSinceLastReviveOppurtunty = 1;
    EXPECT_EQ(BGameStateManager::DecrementRoundsSinceLastReviveOpportunity(), 0);
    EXPECT_EQ(BGameStateManager::DecrementRoundsSinceLastReviveOpportunity(), 0);
    // The 7 goes to memory only. Load replaces it with the 0 stored by the last decrement, which
    // proves that lowering the counter also saves it.
    BGameStateManager::RoundsSinceLastReviveOppurtunty = 7;
    SaveLoadManager::Load();
    EXPECT_EQ(BGameStateManager::RoundsSinceLastReviveOppurtunty, 0);

    bool sawOne = false, sawTwo = false;
    // Both results have to turn up. If 1 and 2 are equally likely, forty draws miss one of them
    // with a chance of 2 in 2^40, so the loop does not fail by bad luck in practice.
    for (int i = 0; i < 40; ++i) {
        BGameStateManager::ResetRoundsSinceLastReviveOpportunity();
        const int v = BGameStateManager::RoundsSinceLastReviveOppurtunty;
        ASSERT_TRUE(v == 1 || v == 2) << v;
        sawOne |= v == 1;
        sawTwo |= v == 2;
    }
    EXPECT_TRUE(sawOne && sawTwo);
}

TEST_F(GameStateManagerTest, SceneJumpsSetTheStateAndFadeToTheirScene) {
    std::vector<std::string> fades;
    BGameStateManager::Services.FadeToScene = [&](std::string_view scene) { fades.emplace_back(scene); };
    struct Case {
        // The jumps are static methods, so a plain function pointer can hold them.
        void (*jump)();
        GameState state;
        const char* scene;
        bool fades;
    };
    // Two rows stand out: the jump without a fade must leave the list of fades empty, and
    // DebugRestart sets the state to Title although the scene it asks for is Gameplay.
    const Case cases[] = {
        {&BGameStateManager::GoToTitle, GameState::Title, "Title", true},
        {&BGameStateManager::GoToTitle_withoutFade, GameState::Title, "Title", false},
        {&BGameStateManager::GoToCollection, GameState::Collection, "Collection", true},
        {&BGameStateManager::GoToStory, GameState::Story, "Story", true},
        {&BGameStateManager::DebugRestart, GameState::Title, "Gameplay", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        // Several rows end in Title, so each starts from Gameplay again. Otherwise a jump that set
        // no state could pass on the result of the row before.
        BGameStateManager::SetCurrentGameState(GameState::Gameplay);
        fades.clear();
        c.jump();
        EXPECT_EQ(BGameStateManager::CurrentGameState(), c.state);
        EXPECT_EQ(fades, c.fades ? std::vector<std::string>{c.scene} : std::vector<std::string>{});
    }
    EXPECT_TRUE(BGameStateManager::hasSeenTitle);
    // Without a fade the scene loads directly.
    const int before = gameplayLoads;
    // With the hook empty the jump has to load the scene itself. The load is looked for after a
    // frame has run.
    BGameStateManager::Services.FadeToScene = nullptr;
    BGameStateManager::DebugRestart();
    RunFrames(1);
    EXPECT_EQ(gameplayLoads, before + 1);
}

// ---- death -------------------------------------------------------------------------------------

TEST_F(GameStateManagerTest, DeathWithoutAdvertClosesTheRunAndRestartsItBehindTheCurtains) {
    auto character = testing::MakeCharacter(0, 4);
    BGameStateManager* manager = MakeManager();
    // 3 drops to 2 with this death, so no offer is due by the counter, and no advert is made
    // available either. The death therefore has to go on to the restart.
    BGameStateManager::RoundsSinceLastReviveOppurtunty = 3;
    // Kept through the scene load, so only the death can remove them.
    GameObject* hud = GameObject::Create("HUD");
    hud->SetTag("HUDCanvas");
    GameObject::DontDestroyOnLoad(hud);
    GameObject* input = GameObject::Create("Taps");
    input->SetTag("InputCanvas");
    GameObject::DontDestroyOnLoad(input);
    // These handles turn false once their object is destroyed, so the outcome can be checked
    // without touching a dangling pointer.
    Ref<GameObject> hudRef = hud, inputRef = input;
    const float feet = character->TransformHandle->transform()->position().y;
    // Drops the change from Bootup to Gameplay made by MakeManager, leaving the death's own
    // transitions in the list.
    seen.clear();

    manager->handlePlayerDied(true);
    EXPECT_EQ(BGameStateManager::CurrentGameState(), GameState::Purgatory);
    // The hop: lifted at once, bounced back.
    EXPECT_FLOAT_EQ(character->TransformHandle->transform()->position().y, feet + 100.0f);
    // The counter is lowered as soon as the death is reported, before it has played out.
    EXPECT_EQ(BGameStateManager::RoundsSinceLastReviveOppurtunty, 2);
    const auto& reports = AnalyticsManager::Reports();
    // The reports are read from the end, as earlier steps may have added some. The size check has
    // to stop the test first, because size() - 2 would wrap round on a shorter list.
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports[reports.size() - 2].action, "gameloss");
    EXPECT_EQ(reports.back().action, "gamedeath");

    // A second report while down changes nothing.
    manager->handlePlayerDied(false);
    EXPECT_EQ(BGameStateManager::RoundsSinceLastReviveOppurtunty, 2);

    RunDeath();
    // The order matters: Purgatory while the character dies, GameOver once no revive is offered,
    // Loading when the restart begins.
    EXPECT_EQ(seen, (States{{GameState::Gameplay, GameState::Purgatory},
                            {GameState::Purgatory, GameState::GameOver},
                            {GameState::GameOver, GameState::Loading}}));
    EXPECT_EQ(offers, 0);
    EXPECT_FALSE(hudRef);
    EXPECT_FALSE(inputRef);
    // The run is torn down: grid, character, score, loading flag.
    EXPECT_TRUE(World::Instance().Blocks().empty());
    EXPECT_EQ(Player::PlayerBlock, nullptr);
    // The flag is up again, which makes the next gameplay loader wait until the new world is
    // built.
    EXPECT_TRUE(BGameplayLoading::isLoading);
    EXPECT_EQ(gameplayLoads, 1);
}

TEST_F(GameStateManagerTest, AHitIsAnnouncedHalfASecondLaterInTheLanguageOfTheRun) {
    MediaRuntime::Install();
    testing::MakeCharacter(0, 4);
    BGameStateManager* manager = MakeManager();
    const std::string language = TextLocalizationManager::GetCurrentLocalizationCode();
    std::vector<std::shared_ptr<AudioClip>> lines;
    // The path depends on the current language code. With the code ENG and a clip called x it
    // would be "Audio/LocalizedVO/ENG/x".
    for (const std::string& name : manager->AnnouncerTakeHitVOClipsNames)
        lines.push_back(Resources::Load<AudioClip>("Audio/LocalizedVO/" + language + "/" + name));
    for (const auto& line : lines) ASSERT_NE(line, nullptr) << "the build speaks every line";
    // Neither the line chosen nor the source playing it is known beforehand, so every source is
    // compared with every line. The comparison is by pointer and relies on a repeated load of one
    // path giving the same clip object.
    auto announcing = [&] {
        for (AudioSource* source : GameObject::FindObjectsOfType<AudioSource>())
            for (const auto& line : lines)
                if (source->isPlaying() && source->clip() == line) return source;
        // The cast gives both return statements the type AudioSource*. A bare nullptr would stop
        // the compiler from deducing one return type for the lambda.
        return static_cast<AudioSource*>(nullptr);
    };

    manager->handlePlayerDied(true);
    // Together the two waits bracket the delay: nothing may play at 0.4 s, and a line has to be
    // playing at 0.6 s.
    RunSeconds(0.4f);
    EXPECT_EQ(announcing(), nullptr) << "not before half a second";
    RunSeconds(0.2f);
    AudioSource* line = announcing();
    ASSERT_NE(line, nullptr) << "one of the language's lines plays";
    EXPECT_FLOAT_EQ(line->volume(), BGameStateManager::AnnouncerVolume);
}

TEST_F(GameStateManagerTest, GameOverComesOnlyOnceTheCurtainsHaveClosed) {
    CurtainsCanvasOptions open;
    // Starting open makes the close take its full time, which the measurement below depends on.
    open.startClosed = false;
    BLoadingScreen* curtains = CurtainsCanvas::Create(open);
    testing::MakeCharacter(0, 4);
    BGameStateManager* manager = MakeManager();
    // The curtains are handed over before the death, so the sequence has something to wait for.
    // The other death tests here leave this field unset and get no such delay.
    manager->LoadingScreen = curtains;
    RunFrames(2);
    ASSERT_FALSE(curtains->Blocker->activeSelf());

    manager->handlePlayerDied(false);
    const float died = Time::time();
    // The expected 2.6 s are about 156 frames at 60 a second, so the limit of 600 leaves ample
    // room. The tolerance of 0.05 s amounts to three frames.
    ASSERT_TRUE(RunUntil([] { return BGameStateManager::CurrentGameState() == GameState::GameOver; }, 600));
    // The death's 1 s, then the whole close (1.6 s of real time: the same here, headless).
    EXPECT_NEAR(Time::time() - died, 2.6f, 0.05f);
    EXPECT_TRUE(curtains->Blocker->activeSelf());
    EXPECT_TRUE(curtains->CurtainR1->activeSelf());
    // GameOver is entered before the scene load is carried out, so the count stays at 0 here and
    // reaches 1 within the next frames.
    EXPECT_EQ(gameplayLoads, 0);
    RunFrames(3);
    EXPECT_EQ(gameplayLoads, 1);
}

TEST_F(GameStateManagerTest, CloseCurtainAndRestartGameSavesAndLoadsTheGameplayScene) {
    CurtainsCanvasOptions open;
    open.startClosed = false;
    BLoadingScreen* curtains = CurtainsCanvas::Create(open);
    BGameStateManager* manager = MakeManager(GameState::GameOver);
    BGameStateManager::RoundsSinceLastReviveOppurtunty = 2;
    // Any environment but Grass would do here, so that the reset to Grass becomes visible.
    EnvironmentManager::CurrentEnvironment = GameEnvironment::Lava;
    // The routine is started by hand with the curtains as its argument, so no death is needed. It
    // runs on the manager, which must stay alive until the restart.
    manager->StartRoutine(manager->CloseCurtainAndRestartGame(curtains));
    // 1.5 s falls just short of the 1.6 s close, so the state may not have changed yet. The next
    // 30 frames, half a second, must then bring Loading.
    RunSeconds(1.5f);
    EXPECT_EQ(BGameStateManager::CurrentGameState(), GameState::GameOver);
    ASSERT_TRUE(RunUntil([] { return BGameStateManager::CurrentGameState() == GameState::Loading; }, 30));
    EXPECT_EQ(EnvironmentManager::CurrentEnvironment, GameEnvironment::Grass);
    RunFrames(1);
    EXPECT_EQ(gameplayLoads, 1);
    // Overwrites the value in memory, so the 2 read back can only come from the save the routine
    // wrote.
    BGameStateManager::RoundsSinceLastReviveOppurtunty = 0;
    SaveLoadManager::Load();
    EXPECT_EQ(BGameStateManager::RoundsSinceLastReviveOppurtunty, 2);
}

TEST_F(GameStateManagerTest, CameraOffScreenDeathNeverOffersAReviveHazardAndIncomingBlockHitsDo) {
    AdvertsAvailable();
    testing::MakeCharacter(0, 4);
    MakeManager();
    BGameStateManager::RoundsSinceLastReviveOppurtunty = 0;  // an offer would be due
    // The deaths in this test are reported through the static events that the manager listens to,
    // so no pointer to it is needed.
    BCameraCreepAndFollow::HandleTargetOffScreen.Invoke();
    EXPECT_EQ(BGameStateManager::CurrentGameState(), GameState::Purgatory);
    RunDeath();
    EXPECT_EQ(offers, 0);
    EXPECT_EQ(gameplayLoads, 1);

    testing::MakeCharacter(0, 4);
    MakeManager();
    // The hit arrives without a hazard object, so whatever reacts to it must cope with null. The
    // counter is still 0 from the first run, which makes an offer due.
    BHazard::HandleHazardHitPlayer.Invoke(nullptr);
    EXPECT_EQ(BGameStateManager::CurrentGameState(), GameState::Purgatory);
    RunDeath();
    EXPECT_EQ(offers, 1);
    EXPECT_EQ(gameplayLoads, 1);

    // The offer was declined; the next run dies under an incoming block, again due.
    BGameStateManager::SetCurrentGameState(GameState::GameOver);
    RunFrames(3);
    BGameStateManager::RoundsSinceLastReviveOppurtunty = 0;
    testing::MakeCharacter(0, 4);
    MakeManager();
    BIncomingBlockSpawner::HandleIncomingBlockHitPlayer.Invoke();
    EXPECT_EQ(BGameStateManager::CurrentGameState(), GameState::Purgatory);
    RunDeath();
    EXPECT_EQ(offers, 2);
}

TEST_F(GameStateManagerTest, ReviveIsOfferedByCounterOrByBeatingTheBestWhenOnline) {
    struct Case {
        const char* what;
        int32_t counter;
        bool seenFirstOffer;
        uint32_t score, best;
        bool reachable;
        bool offered;
        int32_t counterAfter;
    };
    // A tie counts as beating the best: 10 against 10 earns an offer once a first one has been
    // seen, while 9 against 10 does not. A counter that reaches 0 is enough by itself, with no
    // first offer and a score of 0, but being offline blocks the offer in either case.
    const Case cases[] = {
        {"counter 2 lowers to 1, nothing else holds", 2, false, 50, 10, true, false, 1},
        {"counter 1 lowers to 0: due", 1, false, 0, 10, true, true, 0},
        {"already 0 stays 0: due", 0, false, 0, 10, true, true, 0},
        {"beating the best after a first offer", 2, true, 10, 10, true, true, 1},
        {"beating the best without a first offer", 2, false, 10, 10, true, false, 1},
        {"below the best after a first offer", 2, true, 9, 10, true, false, 1},
        {"due but offline", 1, false, 0, 10, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdvertsAvailable();
        // The flag is copied into the hook, so the hook does not depend on the loop's row. The
        // answer is given within the call, so the connection check adds no waiting.
        BGameStateManager::Services.CheckInternet = [reachable = c.reachable](std::function<void(bool)> answer) {
            answer(reachable);
        };
        testing::MakeCharacter(0, 4);
        BGameStateManager* manager = MakeManager();
        // Set once the manager has had its first frame, so its start-up cannot disturb the values
        // of the row.
        BGameStateManager::RoundsSinceLastReviveOppurtunty = c.counter;
        Player::HasSeenFirstReviveOpp = c.seenFirstOffer;
        ScoreManager::BestScore = c.best;
        ScoreManager::SetCurrentScore(c.score);
        offers = offersBefore = 0;

        manager->handlePlayerDied(true);
        RunDeath();
        EXPECT_EQ(offers == 1, c.offered);
        EXPECT_EQ(BGameStateManager::hasSeenReviveThisRound, c.offered);
        // The connection plays no part in the counting: in the offline row 1 still drops to 0,
        // although no offer follows.
        EXPECT_EQ(BGameStateManager::RoundsSinceLastReviveOppurtunty, c.counterAfter);
        EXPECT_EQ(BGameStateManager::CurrentGameState(), c.offered ? GameState::Purgatory : GameState::Loading);
        // An offered row leaves its death sequence waiting in Purgatory, so the engine is reset
        // before the next one. The base SetUp is called by name to avoid running the fixture's own
        // and subscribing a second time.
        Engine::Reset();
        EngineTest::SetUp();
    }
}

TEST_F(GameStateManagerTest, CounterCountsDeathsAcrossRunsUntilAnOfferIsDue) {
    AdvertsAvailable();
    // The first death lowers 2 to 1 and restarts the run. The second lowers 1 to 0, which makes
    // the offer due.
    BGameStateManager::RoundsSinceLastReviveOppurtunty = 2;
    testing::MakeCharacter(0, 4);
    BGameStateManager* manager = MakeManager();
    manager->handlePlayerDied(true);
    RunDeath();
    EXPECT_EQ(offers, 0);
    EXPECT_EQ(BGameStateManager::RoundsSinceLastReviveOppurtunty, 1);

    // The next run (the test's scene is empty: a fresh manager and character stand in for it):
    // its death lowers the counter to 0 and offers the revive.
    testing::MakeCharacter(0, 4);
    // The first manager belonged to the scene that the restart replaced, so the pointer has to be
    // renewed before use.
    manager = MakeManager();
    manager->handlePlayerDied(true);
    RunDeath();
    EXPECT_EQ(offers, 1);
    EXPECT_EQ(BGameStateManager::RoundsSinceLastReviveOppurtunty, 0);
}

TEST_F(GameStateManagerTest, AfterAnAcceptedReviveASecondDeathNeitherCountsNorOffers) {
    AdvertsAvailable();
    BGameStateManager::RoundsSinceLastReviveOppurtunty = 1;
    auto character = testing::MakeCharacter(0, 4);
    BGameStateManager* manager = MakeManager();
    manager->handlePlayerDied(true);
    RunDeath();
    ASSERT_EQ(offers, 1);
    EXPECT_EQ(BGameStateManager::RoundsSinceLastReviveOppurtunty, 0);

    // The offer screen accepts: play again, the character back on its cell.
    BGameStateManager::RoundsSinceLastReviveOppurtunty = 2;  // what an accepted advert would set
    // This state change is what the waiting sequence takes as acceptance. The 0.6 s that follow
    // give it time to bring the lifted character back to its cell.
    BGameStateManager::SetCurrentGameState(GameState::Gameplay);
    RunSeconds(0.6f);
    EXPECT_NEAR(character->TransformHandle->transform()->position().y, PlayerBlock::PlayerToWorldSpace(0, 4).y, 0.01f);
    EXPECT_EQ(gameplayLoads, 0);

    manager->handlePlayerDied(true);
    RunDeath();
    EXPECT_EQ(offers, 1);
    // A counted death would have left 1, so the unchanged 2 shows that the second death skipped
    // the counter. It also offered nothing and went straight to the restart.
    EXPECT_EQ(BGameStateManager::RoundsSinceLastReviveOppurtunty, 2);
    EXPECT_EQ(gameplayLoads, 1);
    EXPECT_FALSE(BGameStateManager::hasSeenReviveThisRound);  // reset by the tear-down
}

TEST_F(GameStateManagerTest, ASequenceEndingInAnotherStateLogsAndDoesNothingElse) {
    AdvertsAvailable();
    BGameStateManager::RoundsSinceLastReviveOppurtunty = 0;
    testing::MakeCharacter(0, 4);
    BGameStateManager* manager = MakeManager();
    std::vector<std::string> errors;
    Log::AddHandler([&](LogLevel level, std::string_view m) {
        if (level == LogLevel::Error) errors.emplace_back(m);
    });
    manager->handlePlayerDied(true);
    RunDeath();
    ASSERT_EQ(offers, 1);
    // Title is neither of the two answers the waiting sequence knows, so it has to give up. The
    // grid character and the scene must be left as they are.
    BGameStateManager::SetCurrentGameState(GameState::Title);
    RunFrames(2);
    // Comparing the whole list also proves that the message is logged once, although two frames
    // have run.
    EXPECT_EQ(errors, std::vector<std::string>{"GameState should have been either GameOver or Gameplay!!"});
    EXPECT_EQ(gameplayLoads, 0);
    EXPECT_NE(Player::PlayerBlock, nullptr);
}

// ---- pause ---------------------------------------------------------------------------------------

TEST_F(GameStateManagerTest, LosingFocusOpensThePauseMenuOnlyWhilePlayOrCountdownRuns) {
    int scheduled = 0, cleared = 0;
    std::vector<std::string> opened;
    BGameStateManager::Services.ScheduleNotifications = [&] { ++scheduled; };
    BGameStateManager::Services.ClearNotifications = [&] { ++cleared; };
    // The hook receives the object that is to own the menu. Its name is recorded, which shows that
    // the object tagged "PauseButton" was found and passed on.
    BGameStateManager::Services.OpenPauseMenu = [&](GameObject& owner) { opened.push_back(owner.name()); };
    MakeManager(GameState::Title);
    GameObject::Create("PauseButton")->SetTag("PauseButton");
    struct Case {
        GameState state;
        bool opens;
    };
    for (const Case c : {Case{GameState::Countdown, true}, Case{GameState::Gameplay, true},
                         Case{GameState::Tutorial, true}, Case{GameState::Title, false},
                         Case{GameState::Purgatory, false}, Case{GameState::Loading, false}}) {
        SCOPED_TRACE(GameStateName(c.state));
        BGameStateManager::SetCurrentGameState(c.state);
        opened.clear();
        Engine::SendApplicationFocus(false);
        EXPECT_EQ(opened, c.opens ? std::vector<std::string>{"PauseButton"} : std::vector<std::string>{});
        // Focus comes back after each loss, so every row begins with the application in front and
        // the two notification counts stay paired.
        Engine::SendApplicationFocus(true);
    }
    // One call for each of the six rows: notifications follow the focus in every state tried,
    // including the three in which no menu opens.
    EXPECT_EQ(scheduled, 6);
    EXPECT_EQ(cleared, 6);
}

TEST_F(GameStateManagerTest, BackKeyResumesWhenPausedOpensTheMenuOtherwiseAndIsFrozenDuringAdverts) {
    int opened = 0;
    BGameStateManager::Services.OpenPauseMenu = [&](GameObject&) {
        ++opened;
        // Stops time as an open menu would. The back key takes a time scale of 0 to mean paused,
        // so without this line the later press would open the menu again instead of resuming.
        Time::SetTimeScale(0.0f);
    };
    MakeManager(GameState::Gameplay);
    Input::InjectKeyPress(Key::Escape);
    RunFrames(1);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Time::timeScale(), 0.0f);

    BPauseHelper::FreezeBackButton = true;
    Input::InjectKeyPress(Key::Escape);
    RunFrames(1);
    // While frozen the key does nothing, so the game remains paused instead of going back to a
    // scale of 1.
    EXPECT_EQ(Time::timeScale(), 0.0f);

    BPauseHelper::FreezeBackButton = false;
    Input::InjectKeyPress(Key::Escape);
    RunFrames(1);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    // Still 1: the last press resumed play and did not open the menu a second time.
    EXPECT_EQ(opened, 1);
}

}  // namespace
}  // namespace gf
