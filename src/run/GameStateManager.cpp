/*
 * Holds the current game state and runs the timed sequences around a character's death, the end of
 * a run and scene changes. Start subscribes to three death reports that meet in one handler, which
 * enters Purgatory and starts the death sequence. That sequence waits for the state to become
 * GameOver or Gameplay, then either tears the run down and restarts it or puts the character back
 * in play. State, revive bookkeeping and service hooks are static, so they outlive the component
 * of any one scene. Service hooks are tested before use because other parts may not have installed
 * them.
 */
#include "run/GameStateManager.h"

#include <algorithm>

#include "app/LoadingScreen.h"
#include "generation/ChunkGenerator.h"
#include "generation/EnvironmentManager.h"
#include "generation/IncomingBlockSpawner.h"
#include "hazards/Hazard.h"
#include "localization/TextLocalizationManager.h"
#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"
#include "platform/Tween.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioListener.h"
#include "presentation/AudioManager.h"
#include "presentation/BackgroundPicker.h"
#include "presentation/PrefabCache.h"
#include "presentation/WorldRenderer.h"
#include "progression/SaveLoadManager.h"
#include "run/CameraCreepAndFollow.h"
#include "run/CameraShake.h"
#include "run/GameplayLoading.h"
#include "services/AnalyticsManager.h"
#include "world/InputManager.h"
#include "world/PlayGate.h"
#include "world/Player.h"
#include "world/PlayerBlock.h"
#include "world/ScoreManager.h"
#include "world/World.h"

namespace gf {

namespace {
const bool registered = [] {
    Engine::AddResetHook([] { BGameStateManager::Reset(); });
    return true;
}();

PlayerBlock* Character() { return Player::PlayerBlock.get(); }

// Null when either the character or its visual is gone, so callers need only one test.
GameObject* CharacterVisual() {
    PlayerBlock* player = Character();
    return player ? player->TransformHandle.get() : nullptr;
}
}  // namespace

// ---- the state -----------------------------------------------------------------------------
void BGameStateManager::SetCurrentGameState(GameState state) {
    // A listener must not set the state from inside the event: the outer call stores its own value
    // afterwards and would overwrite the nested one.
    if (state == currentGameState) return;
    const GameState old = currentGameState;
    // Listeners hear the change before the value is stored: during the event the old state
    // still reads as current.
    OnGameStateChangedEvent.Invoke(old, state);
    currentGameState = state;
}

bool BGameStateManager::PlayerAllowedToPlay() {
    return currentGameState == GameState::Tutorial || currentGameState == GameState::Gameplay;
}

void BGameStateManager::Reset() {
    // Assigned directly, so no change event is raised. The listeners are dropped below and have to
    // subscribe again.
    currentGameState = GameState::Bootup;
    instance = nullptr;
    hasSeenTitle = false;
    hasSeenReviveThisRound = false;
    RoundsSinceLastReviveOppurtunty = 0;
    Services = {};
    OnGameStateChangedEvent.Clear();
}

// ---- operations ----------------------------------------------------------------------------
void BGameStateManager::BeginNormalGameplay() {
    SetCurrentGameState(GameState::Gameplay);
    Player::LostShieldThisRound = false;
}

void BGameStateManager::RestartGame() {
    // Set before the load starts, so PlayerAllowedToPlay already answers false while the old scene
    // is still up.
    SetCurrentGameState(GameState::Loading);
    EnvironmentManager::CurrentEnvironment = GameEnvironment::Grass;
    Resources::UnloadUnusedAssets();
    SceneManager::LoadScene("Gameplay");
}

Routine BGameStateManager::CloseCurtainAndRestartGame(BLoadingScreen* loadingScreen) {
    // Without a loading screen the curtain step is skipped, but the save and restart still happen.
    if (loadingScreen) {
        loadingScreen->gameObject()->SetActive(true);
        co_await loadingScreen->CloseCurtains();
    }
    SaveLoadManager::Save();
    co_await NextFrame();  // the save's flush and the scene change on separate frames
    RestartGame();
}

void BGameStateManager::ChangeScene(std::string_view scene, bool fade) {
    // The callers above the scene jump set the state first, so the manager woken in the new scene
    // already reads the new state.
    if (fade && Services.FadeToScene) Services.FadeToScene(scene);
    else SceneManager::LoadScene(scene);
}

void BGameStateManager::GoToTitle() {
    SetCurrentGameState(GameState::Title);
    ChangeScene("Title", true);
    hasSeenTitle = true;
}

void BGameStateManager::GoToTitle_withoutFade() {
    SetCurrentGameState(GameState::Title);
    ChangeScene("Title", false);
    hasSeenTitle = true;
}

void BGameStateManager::GoToCollection() {
    SetCurrentGameState(GameState::Collection);
    ChangeScene("Collection", true);
}

void BGameStateManager::GoToStory() {
    SetCurrentGameState(GameState::Story);
    ChangeScene("Story", true);
}

void BGameStateManager::DebugRestart() {
    SetCurrentGameState(GameState::Title);
    ChangeScene("Gameplay", true);
}

int32_t BGameStateManager::DecrementRoundsSinceLastReviveOpportunity() {
    // Stops at zero: 2 becomes 1, then 0, then stays 0. The save is written even when the value
    // does not change.
    RoundsSinceLastReviveOppurtunty = std::max(0, RoundsSinceLastReviveOppurtunty - 1);
    SaveLoadManager::Save();
    return RoundsSinceLastReviveOppurtunty;
}

void BGameStateManager::ResetRoundsSinceLastReviveOpportunity() {
    // The upper bound is exclusive, so the result is 1 or 2.
    RoundsSinceLastReviveOppurtunty = Random::Range(1, 3);
    SaveLoadManager::Save();
}

// ---- lifecycle -----------------------------------------------------------------------------
void BGameStateManager::Awake() {
    instance = this;
    stateAtCreation = currentGameState;
    // Both gates read static state rather than this object, so they keep answering after this
    // manager is destroyed.
    PlayGate::PlayerAllowedToPlay = [] { return PlayerAllowedToPlay(); };
    PlayGate::InTransition = [] { return currentGameState == GameState::Transition; };
    if (currentGameState != GameState::Story) uiInputManagerObject = GameObject::FindWithTag("GameManager");
}

void BGameStateManager::Start() {
    const std::string language = TextLocalizationManager::GetCurrentLocalizationCode();
    announcerPaths.clear();
    announcerClipsTaken = false;
    // Only the paths are kept here. The clips are requested now and collected at the first hit,
    // under the language read above even if it changes in between.
    for (const std::string& name : AnnouncerTakeHitVOClipsNames) {
        announcerPaths.push_back("Audio/LocalizedVO/" + language + "/" + name);
        Resources::Prefetch<AudioClip>(announcerPaths.back());
    }

    // Only a manager that woke in Bootup reads the save. Managers of later scenes carry on with
    // the static values already in memory.
    if (stateAtCreation == GameState::Bootup) SaveLoadManager::Load();

    // These callbacks capture this manager, so OnDestroy has to end all three subscriptions.
    // Falling off screen is the one death that rules out a revive.
    offScreen = BCameraCreepAndFollow::HandleTargetOffScreen.Subscribe([this] { handlePlayerDied(false); });
    incomingHit = BIncomingBlockSpawner::HandleIncomingBlockHitPlayer.Subscribe([this] { handlePlayerDied(true); });
    hazardHit = BHazard::HandleHazardHitPlayer.Subscribe([this](GameObject*) { handlePlayerDied(true); });

    // The excluded states get no fade-in from here; a manager starting in Story or Collection, for
    // example, does.
    const GameState s = currentGameState;
    if (s != GameState::Title && s != GameState::Loading && s != GameState::Tutorial && s != GameState::Gameplay &&
        Services.FadeIn)
        Services.FadeIn();
}

void BGameStateManager::OnDestroy() {
    offScreen.Unsubscribe();
    incomingHit.Unsubscribe();
    hazardHit.Unsubscribe();
    // The next scene's manager may already have taken over the pointer in its Awake, so only the
    // current holder clears it.
    if (instance == this) instance = nullptr;
}

void BGameStateManager::OnApplicationFocus(bool focused) {
    if (focused) {
        if (Services.ClearNotifications) Services.ClearNotifications();
        return;
    }
    if (Services.ScheduleNotifications) Services.ScheduleNotifications();
    // Notifications are scheduled in any state, but the pause menu opens only during play or the
    // countdown. Regaining focus does not close it again.
    if (!PlayerAllowedToPlay() && currentGameState != GameState::Countdown) return;
    if (GameObject* pauseButton = GameObject::FindWithTag("PauseButton"); pauseButton && Services.OpenPauseMenu)
        Services.OpenPauseMenu(*pauseButton);
}

// ---- death ---------------------------------------------------------------------------------
void BGameStateManager::PlaySfx(const std::shared_ptr<AudioClip>& clip, float volume) {
    // An unset clip is simply silent, so callers such as the death handler need no test.
    if (clip) BAudioManager::Instance()->CreateAndPlayAudio(clip, false, volume, AudioType::Sfx);
}

BLoadingScreen* BGameStateManager::FindLoadingScreen() {
    // Looks again when the reference is unset or its object has gone. The result can still be
    // null, which callers must handle.
    if (!LoadingScreen) LoadingScreen = GameObject::FindObjectOfType<BLoadingScreen>();
    return LoadingScreen.get();
}

void BGameStateManager::handlePlayerDied(bool allowedToRevive) {
    // A character already down (or whose run is over) does not die again: a second report would
    // start a second death sequence and tear the run down twice.
    if (currentGameState == GameState::Purgatory || currentGameState == GameState::GameOver) return;
    AnalyticsManager::RecordInteractionEvent("gameloss", "1", "game loss");
    AnalyticsManager::RecordInteractionEvent("gamedeath", "1", "game death");

    // Entered before the effects below, so another report arriving while they run is turned away
    // by the test above.
    SetCurrentGameState(GameState::Purgatory);
    // Taps queued before the death must not be carried out after a revive.
    if (BInputManager* input = BInputManager::Instance()) input->ClearQueue();
    if (Services.PauseMusic) Services.PauseMusic();
    PlaySfx(GameOverJingle, 1.0f);
    // The two routines run side by side: the announcer speaks after 0.5 s, while the death
    // sequence goes on to the revive decision after 1 s.
    StartRoutine(AnnounceHit());
    StartRoutine(DeathSequence(allowedToRevive));
}

void BGameStateManager::TakeLocalizedAnnouncerClips() {
    if (announcerClipsTaken) return;
    // Set before loading, so a language without clips is not tried again at each death. If two of
    // four lines load, only those two are used; if none load, the authored clips stay.
    announcerClipsTaken = true;
    std::vector<std::shared_ptr<AudioClip>> localized;
    for (const std::string& path : announcerPaths)
        if (auto clip = Resources::Load<AudioClip>(path)) localized.push_back(clip);
    if (!localized.empty()) AnnouncerTakeHitVOClips = std::move(localized);
}

Routine BGameStateManager::AnnounceHit() {
    TakeLocalizedAnnouncerClips();
    co_await Seconds(AnnouncerDelay);
    if (AnnouncerTakeHitVOClips.empty()) co_return;
    // The upper bound is exclusive: four clips give an index from 0 to 3.
    const int pick = Random::Range(0, static_cast<int>(AnnouncerTakeHitVOClips.size()));
    PlaySfx(AnnouncerTakeHitVOClips[static_cast<size_t>(pick)], AnnouncerVolume);
}

Routine BGameStateManager::DeathSequence(bool allowedToRevive) {
    BCameraShake::Instance()->BigShake();
    if (PlayerBlock* player = Character()) {
        if (Animator* animator = player->PlayerAnimator.get()) animator->Play("TakeHit", 0.0f);
    }
    if (GameObject* visual = CharacterVisual()) {
        Transform* t = visual->transform();
        // The resting place is read before the lift, so the tween ends where the character stood.
        // From y = 50 it jumps to 150 and bounces back to 50 in 0.5 s, inside the 1 s wait.
        const Vector3 p = t->position();
        t->SetPosition(p + Vector3(0.0f, DeathLift, 0.0f));
        Tween::Move(t, p, DeathBounceTime).SetEase(Ease::OutBounce);
    }
    // Counted before the revive check reads it. From 2, one death leaves 1, which is not yet due,
    // and the next leaves 0, which is. Once a revive has been offered, further deaths in the same
    // run do not count.
    if (!hasSeenReviveThisRound) DecrementRoundsSinceLastReviveOpportunity();

    co_await Seconds(DeathWait);

    if (allowedToRevive && Services.CanDisplayAd && Services.CanDisplayAd()) {
        StartRoutine(ReviveCheck());
        // Waits on the state, not on ReviveCheck, because that routine ends once the offer is
        // launched and the player's answer comes later as a state change.
        co_await While([] { return currentGameState == GameState::Purgatory; });
    } else {
        co_await CloseCurtainsThenGameOver();
    }

    switch (currentGameState) {
        case GameState::GameOver: {
            // A boost use is spent only in this branch, so a revived character has not paid for
            // the death.
            if (const auto& boost = Player::CurrentBoostBadge; boost && boost->IsFullyCharged()) boost->DecrementUses();
            if (Services.ResetAchievementStreaks) Services.ResetAchievementStreaks();
            if (Services.StopMusicAndAmbience) Services.StopMusicAndAmbience();
            for (const char* tag : {"HUDCanvas", "InputCanvas"})
                for (GameObject* object : GameObject::FindGameObjectsWithTag(tag)) Destroy(object);
            co_await EndRunBehindCurtains();
            break;
        }
        case GameState::Gameplay: {
            if (Services.ResumeMusic) Services.ResumeMusic();
            // Fetched again, since the character may have changed or gone during the waits.
            PlayerBlock* player = Character();
            if (player) {
                if (Animator* animator = player->PlayerAnimator.get()) animator->Play("Idle", 0.0f);
            }
            // The camera's recentring and the character's move below share RecenterTime, so both
            // take 0.5 s. The routine is started on the camera component and so belongs to it.
            if (BCameraCreepAndFollow* follow = BCameraCreepAndFollow::OnMainCamera())
                follow->StartRoutine(follow->RecenterCamera(RecenterTime));
            if (Services.MakeInvulnerable) Services.MakeInvulnerable();
            // The visual is reached only through a character, so player needs no second test here.
            // The target is worked out from the character's grid cell, not from where the visual
            // was left.
            if (GameObject* visual = CharacterVisual())
                Tween::Move(visual->transform(), PlayerBlock::PlayerToWorldSpace(player->x, player->y), RecenterTime);
            break;
        }
        default:
            // Reached when the wait ended in some other state. Neither the revive steps nor the
            // tear-down run then.
            Log::Error("GameState should have been either GameOver or Gameplay!!");
            break;
    }
}

Routine BGameStateManager::ReviveCheck() {
    // Reachable until told otherwise; the answer is held outside this frame so a late reply
    // after the routine stopped writes into live memory.
    auto answer = std::make_shared<std::pair<bool, bool>>(false, true);  // (answered, reachable)
    // Without this hook the prepared answer stands, reachable, and no time is spent waiting.
    if (Services.CheckInternet) {
        Services.CheckInternet([answer](bool reachable) { *answer = {true, reachable}; });
        // The wait's predicate captures a plain pointer: g++ 12 can destroy the temporaries of a
        // co_await operand twice, which an owning copy (a shared_ptr) does not survive.
        const std::pair<bool, bool>* reply = answer.get();
        co_await Until([reply] { return reply->first; });
    }
    const bool reachable = answer->second;
    // Either reason is enough. A counter of 0 is due at any score; with a counter of 1, a score of
    // 120 against a best of 100 still qualifies once the first revive opportunity has been seen.
    // Equalling the best counts as beating it.
    const bool counterDue = RoundsSinceLastReviveOppurtunty <= 0;
    const bool beatingBest = Player::HasSeenFirstReviveOpp && ScoreManager::CurrentScore() >= ScoreManager::BestScore;
    // The advert is asked about again because the reachability reply may have taken many frames
    // since DeathSequence asked.
    const bool offered = reachable && !hasSeenReviveThisRound && (counterDue || beatingBest) && Services.CanDisplayAd &&
                         Services.CanDisplayAd() && Services.LaunchReviveOffer;
    if (offered) {
        // Marked before the offer appears, so a second death in this run goes to game over.
        // CleanUpGameplayWorld clears it for the next run.
        hasSeenReviveThisRound = true;
        co_await Seconds(ReviveOfferDelay);
        Services.LaunchReviveOffer();
    } else {
        co_await CloseCurtainsThenGameOver();
    }
}

Routine BGameStateManager::CloseCurtainsThenGameOver() {
    // GameOver is set only once the curtains have closed, which hides the tear-down that the
    // change sets off. If there are no curtains, the state changes at once.
    if (BLoadingScreen* curtains = FindLoadingScreen()) {
        curtains->gameObject()->SetActive(true);
        co_await curtains->CloseCurtains();
    }
    SetCurrentGameState(GameState::GameOver);
}

Routine BGameStateManager::EndRunBehindCurtains() {
    // Interim: until the results screen and revive exist, game over restarts the run behind the
    // curtains that are already closed.
    // GameOver stands for a frame, as it would while the results screen comes in, so that
    // per-frame observers (stats, the bot) see it.
    co_await NextFrame();
    // Finishes before the save and restart, so the new scene does not start on the old run's
    // world, score or player data.
    co_await CleanUpGameplayWorld();
    SaveLoadManager::Save();
    // The save's flush to disk and the scene change fall on separate frames behind the closed
    // curtains, so no one frame holds both.
    co_await NextFrame();
    RestartGame();
}

// ---- tear-down -----------------------------------------------------------------------------
Routine BGameStateManager::CleanUpGameplayWorld() {
    hasSeenReviveThisRound = false;
    // Leaving the special room is waited for first, so that it finishes while the world still
    // exists.
    if (World::InSpecial && Services.DestroySpecialRoomWorld) co_await Services.DestroySpecialRoomWorld();

    World::Instance().DestroyWorld();
    if (BWorldRenderer* renderer = BWorldRenderer::Instance()) Destroy(renderer);
    // The character's listener goes with its visual.
    if (!GetComponent<AudioListener>()) gameObject()->AddComponent<AudioListener>();
    // Either the camera or its background picker may be missing; the rest of the tear-down goes on
    // regardless.
    if (Camera* camera = Camera::main())
        if (auto* picker = camera->GetComponent<BBackgroundPicker>()) picker->DestroyCurrentBackground();
    if (Services.ResetHazardSpawner) Services.ResetHazardSpawner();
    ScoreManager::Reset();
    Player::Reset();
    // Static, like the generator's zero point below, so a scene load alone would not put them
    // back.
    BGameplayLoading::isLoading = true;
    ChunkGenerator::SemanticZeroPoint = 0;
    PrefabCache::ClearCache();
}

}  // namespace gf
