#pragma once
// BSceneManager: the fade to black and back that hides scene changes and the big changes inside
// a scene (entering and leaving a secret room, the boot-up splashes), and the scene loads behind
// it.
//
// One per scene that fades or changes scene; Instance is the current scene's, set in Awake and
// cleared in OnDestroy, so it follows the scene. While it lives it also fills the state manager's
// scene services (FadeToScene, FadeIn, StartFade in BGameStateManager::Services), so the state
// manager's scene jumps and the door's fade run through it; they are cleared again when it goes.
//
// A fade half (fadeImpl) tints the first UIImage of an overlay from one colour to another over
// FadeTime seconds of game time (scaled: a fade stands still while the game is paused), then runs
// its step. `inFade` is set from the first frame of a half until its colour reaches the target;
// while it is set every fade request is dropped, not queued. A same-scene fade clears it between
// its two halves, while its dark step runs, so that step may itself ask for a fade.
//
// Frames of one half, at 60 frames per second: the frame of the request shows `from` exactly, the
// following frames step towards `to` (factor = time / FadeTime, never above 1), and the first
// frame whose accumulated time passes FadeTime shows `to` exactly. Then the step runs: a routine
// it returns is waited for to its end; a plain action costs one frame.
//
// Stopping this component's routines (StopAllRoutines, deactivating or destroying its object)
// clears `inFade` with them and destroys the overlays of the stopped fades, so a skipped fade
// never leaves the screen dark or the next fade refused.
//
// The overlay template (FadePrefabPath) is a full-screen overlay canvas above every other canvas
// of the game with one UIImage; the image takes pointer hits (so taps do not reach the scene)
// exactly while its colour is not fully transparent.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/Routine.h"

namespace gf {

class GameObject;
class Texture;

// A step of a fade: what to do once the screen is dark, or clear again. Made from any callable
// taking no arguments that returns either a Routine (the fade waits for it to its end) or nothing
// (a plain action). An empty step does nothing. The fade keeps the step alive until the routine
// it returned has finished, so a coroutine lambda may use its captures throughout.
class FadeStep {
public:
    FadeStep() = default;
    FadeStep(std::nullptr_t) {}
    template <class F, class = std::enable_if_t<std::is_invocable_v<F&> && !std::is_same_v<std::decay_t<F>, FadeStep> &&
                                                !std::is_same_v<std::decay_t<F>, std::nullptr_t>>>
    FadeStep(F f) {
        if constexpr (std::is_constructible_v<bool, const F&>) {
            if (!static_cast<bool>(f)) return;  // an empty std::function or a null function pointer
        }
        if constexpr (std::is_same_v<std::invoke_result_t<F&>, Routine>) {
            run_ = std::move(f);
        } else {
            run_ = [f = std::move(f)]() mutable -> Routine {
                f();
                return Routine();
            };
        }
    }

    explicit operator bool() const { return static_cast<bool>(run_); }
    // Runs the step and hands back the routine it made (not valid() for a plain action or an
    // empty step). The routine has not started: the caller co_awaits it.
    Routine operator()() const { return run_ ? run_() : Routine(); }

private:
    std::function<Routine()> run_;
};

// The sponsorship's downloaded pictures by placement key ("upfront", "collection", ...). The
// sponsorship code owns the table; an entry without a picture is a placement with nothing to show.
using SponsorImageTable = std::map<std::string, std::shared_ptr<Texture>, std::less<>>;

class BSceneManager : public Component {
public:
    // Seconds of game time of one fade half.
    static constexpr float FadeTime = 0.5f;
    // The overlay template (see RegisterTemplate).
    static constexpr const char* FadePrefabPath = "Prefabs/UI/FadeOverlay";
    // Above the HUD (10), the countdown (50) and the curtains (100); below the dropdown lists of
    // the UI kit (29999 and up), which are only open while the player uses them.
    static constexpr int FadeSortingOrder = 1000;
    // Scene names the game loads.
    static constexpr const char* MainScene = "Main";
    static constexpr const char* StoryScene = "Story";
    static constexpr const char* TitleScene = "Title";
    static constexpr const char* GameScene = "Gameplay";
    static constexpr const char* CollectionScene = "Collection";
    static constexpr const char* CreditsScene = "Credits";
    // The sponsorship picture freed on the way into the story.
    static constexpr const char* UpfrontKey = "upfront";

    // ---- scene settings ----
    // Overlay colour when clear, and when fully dark.
    Color transparent{0.0f, 0.0f, 0.0f, 0.0f};
    Color opaque{0.0f, 0.0f, 0.0f, 1.0f};
    // The overlay: a template (or object) whose first UIImage, itself or a child, is tinted.
    // Unset at Awake: the template at FadePrefabPath. Without any, fades keep their timing and
    // steps but show nothing.
    Ref<GameObject> FadePrefab;

    // ---- class-wide state ----
    static BSceneManager* Instance() { return instance; }
    // Set by a fade half from its first frame until its colour reaches the target; cleared also
    // when the half is stopped. Outlives scenes; Reset clears it.
    static inline bool inFade = false;
    // Hands out the sponsorship's picture table, or null while there is none. Filled by the
    // sponsorship code once it has made the table; unset: there is no sponsorship.
    static inline std::function<SponsorImageTable*()> SponsorImages;

    // ---- fades (each does nothing and returns false while inFade is set) ----
    // Same-scene fade: to `opaque`, run onFadeOut (the screen is dark and inFade clear), back to
    // `transparent`, run onFadeIn (the clear overlay still present), then the overlay goes. Both
    // steps run inside this component's routine, so stopping its routines stops them too.
    bool StartFade(FadeStep onFadeOut, FadeStep onFadeIn);
    // To `opaque` on an overlay of its own, then onFadeOut; the overlay goes after the step.
    bool StartFadeOutOnly(FadeStep onFadeOut);
    // From `opaque` to `transparent` on an overlay of its own, then onFadeIn (may be empty: the
    // overlay then goes in the frame the fade ends). Called when a scene starts.
    bool StartFadeInOnly(FadeStep onFadeIn = {});

    // One fade half on `fader` (an overlay this half does not own), or, when null, on an overlay
    // made from FadePrefab that the half destroys once its step is over. Started through the
    // operations above; public so a scene's own sequences can chain halves.
    Routine fadeImpl(FadeStep onFadeComplete, Ref<GameObject> fader, Color from, Color to);

    // The scene-load step: for "Story", frees the sponsorship's "upfront" picture if the table
    // has one; then releases the assets nothing uses and loads `scene` (at the end of the frame).
    // Returns no routine: the old scene, overlay included, goes with the load.
    static FadeStep wrapAction(std::string scene);

    // Fade to black on Instance, then load the scene. Without a scene manager in the scene the
    // scene loads at once (with a warning).
    static void FadeToMain();
    static void FadeToStory();
    static void FadeToTitle();
    static void FadeToGame();
    static void FadeToCollection();
    static void FadeToCredit();
    // The same for any scene name (what the state manager's FadeToScene service calls).
    static void FadeToScene(std::string_view scene);

    // Registers the overlay template at FadePrefabPath (once; later calls do nothing).
    static void RegisterTemplate();

    void Awake() override;
    void OnDestroy() override;

    static void Reset();

private:
    Routine SameSceneFade(FadeStep onFadeOut, FadeStep onFadeIn);
    static void ReleaseUpfrontSponsorImage();

    static inline BSceneManager* instance = nullptr;
};

}  // namespace gf
