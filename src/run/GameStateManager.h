#pragma once
// BGameStateManager: owns the game state and runs the sequences around it.
//
// The state is class-wide and survives scene changes; a BGameStateManager component exists in
// every scene and runs the start-of-scene work, the character's death (with its one chance of a
// revive per run), the tear-down of a run, restarting, the scene jumps and the pause on focus
// loss. Setting the state to the value it already has does nothing; otherwise
// OnGameStateChangedEvent(old, new) is raised first and the value stored after.
//
// Services of other parts (music, adverts, reachability, the revive offer, notifications, the
// pause menu, scene fades, achievements, hazards, the secret room) are reached through
// RunServices, which those parts fill in; an unset entry means the service is absent (no advert
// can be shown, the internet counts as reachable, music calls do nothing, scene changes load at
// once without a fade). One-shot sounds go through BAudioManager.
//
// Until the results screen exists, a game over restarts the run behind the closed curtains.
//
// Index: 1. services  2. BGameStateManager
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Ref.h"
#include "run/GameState.h"

namespace gf {

class AudioClip;
class BLoadingScreen;

// ---- 1. services -------------------------------------------------------------------------------
struct RunServices {
    // An advert can be shown right now (the revive offer needs one).
    std::function<bool()> CanDisplayAd;
    // Starts a reachability check; the callback gets the answer (maybe frames later).
    std::function<void(std::function<void(bool reachable)>)> CheckInternet;
    // Brings in the revive offer screen; it later sets the state to Gameplay or GameOver.
    std::function<void()> LaunchReviveOffer;
    // Resets the achievements' environment-streak flags at the end of a run.
    std::function<void()> ResetAchievementStreaks;
    // Local notifications: scheduled when the app loses focus, cleared when it regains it.
    std::function<void()> ScheduleNotifications;
    std::function<void()> ClearNotifications;
    // Opens the pause menu through the given object's callback (the "PauseButton" object, or the
    // pause helper's own object). Unset: there is no pause menu to open.
    std::function<void(GameObject& owner)> OpenPauseMenu;
    // Music and ambience of the run (installed by the audio manager).
    std::function<void()> PauseMusic;
    std::function<void()> ResumeMusic;
    std::function<void()> StopMusicAndAmbience;
    // Resumes from the pause menu (the back key while paused). Unset: time scale back to 1.
    std::function<void()> ResumeFromPause;
    // Fades to a scene. Unset: the scene loads at the end of the frame, without a fade.
    std::function<void(std::string_view scene)> FadeToScene;
    // Starts the scene's fade-in when a state manager starts outside play.
    std::function<void()> FadeIn;
    // Same-scene fade: to black, onDark (a routine waited for to its end; one that returns no
    // routine is a plain action), back to clear, onClear. False when the fade was refused
    // because a fade half is running. Unset: the scene has no scene manager.
    std::function<bool(std::function<Routine()> onDark, std::function<Routine()> onClear)> StartFade;
    // Run tear-down steps of other parts: leaving the secret room (a routine waited for), the
    // hazard spawner.
    std::function<Routine()> DestroySpecialRoomWorld;
    std::function<void()> ResetHazardSpawner;
    // Makes the character invulnerable for a while after a revive.
    std::function<void()> MakeInvulnerable;
};

// ---- 2. BGameStateManager ----------------------------------------------------------------------
class BGameStateManager : public Component {
public:
    // Seconds from the death report to the announcer's line, and its volume.
    static constexpr float AnnouncerDelay = 0.5f;
    static constexpr float AnnouncerVolume = 0.7f;
    // The death hop: world units up at once, then back over DeathBounceTime (easeOutBounce).
    static constexpr float DeathLift = 100.0f;
    static constexpr float DeathBounceTime = 0.5f;
    // Game seconds between the death and the revive check or the curtains.
    static constexpr float DeathWait = 1.0f;
    static constexpr float ReviveOfferDelay = 0.3f;
    static constexpr float RecenterTime = 0.5f;

    static inline RunServices Services;

    static GameState CurrentGameState() { return currentGameState; }
    static void SetCurrentGameState(GameState state);
    // True exactly in Tutorial and Gameplay.
    static bool PlayerAllowedToPlay();
    static inline Event<GameState, GameState> OnGameStateChangedEvent;

    // Set on the first trip to the title.
    static inline bool hasSeenTitle = false;
    // A revive was offered in the current run.
    static inline bool hasSeenReviveThisRound = false;
    // Deaths left before the next revive offer; kept in the save file (0 until it is read).
    static inline int32_t RoundsSinceLastReviveOppurtunty = 0;

    static BGameStateManager* Instance() { return instance; }

    // ---- authored fields ----
    std::shared_ptr<AudioClip> GameOverJingle;
    // The fallback when no localized clip is found; never empty once loaded from the names.
    std::vector<std::shared_ptr<AudioClip>> AnnouncerTakeHitVOClips;
    std::vector<std::string> AnnouncerTakeHitVOClipsNames{"snail_hit_didnotsee", "snail_hit_gottahurt1",
                                                          "snail_hit_gottahurt2", "snail_hit_ohhh"};
    // The scene's curtains; found in the scene when unset.
    Ref<BLoadingScreen> LoadingScreen;

    // ---- operations ----
    // State Gameplay; the shield counts as not lost this run.
    static void BeginNormalGameplay();
    // State Loading, environment Grass, unused assets released, the scene "Gameplay" loaded.
    static void RestartGame();
    // Shows the loading screen, waits for its curtains to close, saves, then RestartGame.
    Routine CloseCurtainAndRestartGame(BLoadingScreen* loadingScreen);
    static void GoToTitle();
    static void GoToTitle_withoutFade();
    static void GoToCollection();
    static void GoToStory();
    static void DebugRestart();
    // Tears a run down: leaves the secret room, clears the grid, destroys the renderer and the
    // camera background, resets score, player and generator, marks gameplay as loading again.
    Routine CleanUpGameplayWorld();

    // Lowers the counter by one (never below 0), saves and returns it.
    static int32_t DecrementRoundsSinceLastReviveOpportunity();
    // Sets the counter to 1 or 2 (uniform) and saves; called when a revive advert is accepted.
    static void ResetRoundsSinceLastReviveOpportunity();

    // The character is down. Ignored in Purgatory. Off-screen deaths pass false.
    void handlePlayerDied(bool allowedToRevive);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool focused) override;

    static void Reset();

private:
    Routine AnnounceHit();
    // Replaces AnnouncerTakeHitVOClips with the language's clips found among announcerPaths, once.
    void TakeLocalizedAnnouncerClips();
    Routine DeathSequence(bool allowedToRevive);
    Routine ReviveCheck();
    Routine CloseCurtainsThenGameOver();
    // The game-over screen's arrival. Until the results screen exists the run restarts behind
    // the closed curtains instead.
    Routine EndRunBehindCurtains();
    void PlaySfx(const std::shared_ptr<AudioClip>& clip, float volume);
    BLoadingScreen* FindLoadingScreen();
    static void ChangeScene(std::string_view scene, bool fade);

    static inline GameState currentGameState = GameState::Bootup;
    static inline BGameStateManager* instance = nullptr;
    Ref<GameObject> uiInputManagerObject;  // the object tagged "GameManager"
    // The state when this manager was created. A gameplay scene launched directly has its loader
    // move the state to Loading on creation, before any Start, so the boot-up save load looks
    // at this rather than at the state at Start.
    GameState stateAtCreation = GameState::Bootup;
    // Deaths: the camera's off-screen event (no revive), hazard hits and incoming-block hits
    // (revive allowed).
    Subscription offScreen, hazardHit, incomingHit;
    // The localized announcer lines ("Audio/LocalizedVO/<language>/<name>"), named at Start in the
    // language of that moment. They decode on the loader thread from Start and are taken into
    // AnnouncerTakeHitVOClips at the first hit, so the scene's first frame does not decode them.
    std::vector<std::string> announcerPaths;
    bool announcerClipsTaken = false;
};

}  // namespace gf
