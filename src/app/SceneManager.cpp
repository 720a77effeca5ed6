/*
 * Darkens and clears the screen through a tinted overlay and runs a step, often a scene load, when
 * each half ends. FadeToScene turns a scene name into a step with wrapAction and hands it to
 * StartFadeOutOnly, whose routine fadeImpl paints the overlay and then calls the step; StartFade
 * chains two such halves over one shared overlay. The halves share the static inFade, which must
 * be clear before any Start method begins a routine. Awake publishes the same entry points through
 * BGameStateManager::Services, and OnDestroy withdraws them.
 */
#include "app/SceneManager.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"
#include "platform/Texture.h"
#include "platform/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIImage.h"
#include "run/GameStateManager.h"
#include "world/GameplayCameraSettings.h"

namespace gf {

namespace {
// Runs during static initialisation, so a reset of the engine also returns the static members to
// their defaults; they would otherwise carry over, and an inFade left true would refuse every
// later fade.
const bool registered = [] {
    Engine::AddResetHook([] { BSceneManager::Reset(); });
    return true;
}();

// Tints the overlay; a see-through overlay lets taps through to the scene, a tinted one takes them.
void Paint(const Ref<UIImage>& image, Color colour) {
    UIImage* img = image.get();
    if (!img) return;
    img->SetColor(colour);
    img->raycastTarget = colour.a > 0.0f;
}

// Lives in a fade half's routine frame. Stopping the routine destroys the frame, and with it this
// guard: a half stopped before its colour reached the target gives up inFade, and an overlay the
// half (or the same-scene fade) made is destroyed rather than left on screen.
struct FadeCleanup {
    // True only while this half is the one that set inFade. It has to go false together with the
    // flag, or the destructor could clear inFade under a newer fade.
    bool holdsFlag = false;
    Ref<GameObject> ownedOverlay;

    FadeCleanup() = default;
    FadeCleanup(const FadeCleanup&) = delete;
    FadeCleanup& operator=(const FadeCleanup&) = delete;
    ~FadeCleanup() {
        if (holdsFlag) BSceneManager::inFade = false;
        DestroyOverlay();
    }
    // Forgets the overlay after destroying it, so the destructor's second call finds nothing to
    // do.
    void DestroyOverlay() {
        if (GameObject* overlay = ownedOverlay.get()) Destroy(overlay);
        ownedOverlay.Reset();
    }
};

GameObject* MakeOverlay(const Ref<GameObject>& prefab) {
    const GameObject* original = prefab.get();
    return original ? Instantiate(original) : nullptr;
}
}  // namespace

void BSceneManager::Reset() {
    instance = nullptr;
    inFade = false;
    SponsorImages = nullptr;
}

// ---- lifecycle -------------------------------------------------------------------------------
void BSceneManager::Awake() {
    instance = this;
    if (!FadePrefab) FadePrefab = Resources::LoadPrefab(FadePrefabPath);

    RunServices& services = BGameStateManager::Services;
    // The services look the manager up at each call instead of capturing this one, so they do not
    // hold a pointer to a component that may be gone.
    services.FadeToScene = [](std::string_view scene) { FadeToScene(scene); };
    services.FadeIn = [] {
        if (BSceneManager* manager = Instance()) manager->StartFadeInOnly();
    };
    services.StartFade = [](std::function<Routine()> onDark, std::function<Routine()> onClear) {
        BSceneManager* manager = Instance();
        return manager && manager->StartFade(std::move(onDark), std::move(onClear));
    };
}

void BSceneManager::OnDestroy() {
    // When another manager's Awake has already replaced instance, the services belong to that one
    // and must stay in place.
    if (instance != this) return;
    instance = nullptr;
    // The state manager falls back to plain loads, the door to its timing-only fade.
    RunServices& services = BGameStateManager::Services;
    services.FadeToScene = nullptr;
    services.FadeIn = nullptr;
    services.StartFade = nullptr;
}

// ---- fade halves -----------------------------------------------------------------------------
Routine BSceneManager::fadeImpl(FadeStep onFadeComplete, Ref<GameObject> fader, Color from, Color to) {
    FadeCleanup cleanup;
    inFade = true;
    cleanup.holdsFlag = true;
    if (!fader) {
        fader = MakeOverlay(FadePrefab);
        // Only an overlay made here is recorded for cleanup; one passed in stays with its caller.
        cleanup.ownedOverlay = fader;
    }
    GameObject* overlay = fader.get();
    const Ref<UIImage> image = overlay ? overlay->GetComponentInChildren<UIImage>(true) : nullptr;

    Paint(image, from);
    float timer = 0.0f;
    co_await NextFrame();
    for (;;) {
        timer += Time::deltaTime();
        // With frames of 0.2 s the timer gives 0.2 and 0.4, painted at factors 0.4 and 0.8; at 0.6
        // it passes FadeTime and the loop ends before a factor above 1 is used.
        if (timer > FadeTime) break;
        Paint(image, Color::Lerp(from, to, timer / FadeTime));
        co_await NextFrame();
    }
    Paint(image, to);
    // Cleared before the step runs so that the step may start a fade. The guard lets go at the
    // same time, since the flag may belong to that new fade by the time this frame is destroyed.
    inFade = false;
    cleanup.holdsFlag = false;

    if (onFadeComplete) {
        Routine step = onFadeComplete();
        if (step.valid()) co_await std::move(step);
        else co_await NextFrame();
    }
    cleanup.DestroyOverlay();
}

Routine BSceneManager::SameSceneFade(FadeStep onFadeOut, FadeStep onFadeIn) {
    FadeCleanup cleanup;
    // Held here and not in the halves, so the screen stays dark between them and a stop in either
    // half still removes the overlay.
    cleanup.ownedOverlay = MakeOverlay(FadePrefab);
    const Ref<GameObject> overlay = cleanup.ownedOverlay;
    co_await fadeImpl(std::move(onFadeOut), overlay, transparent, opaque);
    co_await fadeImpl(std::move(onFadeIn), overlay, opaque, transparent);
    cleanup.DestroyOverlay();
}

bool BSceneManager::StartFade(FadeStep onFadeOut, FadeStep onFadeIn) {
    if (inFade) return false;
    return static_cast<bool>(StartRoutine(SameSceneFade(std::move(onFadeOut), std::move(onFadeIn))));
}

bool BSceneManager::StartFadeOutOnly(FadeStep onFadeOut) {
    if (inFade) return false;
    return static_cast<bool>(StartRoutine(fadeImpl(std::move(onFadeOut), nullptr, transparent, opaque)));
}

bool BSceneManager::StartFadeInOnly(FadeStep onFadeIn) {
    if (inFade) return false;
    return static_cast<bool>(StartRoutine(fadeImpl(std::move(onFadeIn), nullptr, opaque, transparent)));
}

// ---- scene changes ---------------------------------------------------------------------------
void BSceneManager::ReleaseUpfrontSponsorImage() {
    SponsorImageTable* table = SponsorImages ? SponsorImages() : nullptr;
    if (!table) return;
    auto entry = table->find(UpfrontKey);
    if (entry == table->end() || !entry->second) return;
    // The picture is shown nowhere; its pixels go now rather than with the next unload.
    entry->second.reset();
    table->erase(entry);
}

FadeStep BSceneManager::wrapAction(std::string scene) {
    // Keeps its own copy of the name: the step runs after the fade, when the text the caller
    // passed may be gone.
    return FadeStep([scene = std::move(scene)] {
        if (scene == StoryScene) ReleaseUpfrontSponsorImage();
        Resources::UnloadUnusedAssets();
        SceneManager::LoadScene(scene);
    });
}

void BSceneManager::FadeToScene(std::string_view scene) {
    if (BSceneManager* manager = Instance()) {
        // The result is dropped: during a running fade this request is refused and loads nothing.
        manager->StartFadeOutOnly(wrapAction(std::string(scene)));
        return;
    }
    Log::Warning("BSceneManager: no scene manager in this scene; loading \"" + std::string(scene) +
                 "\" without a fade");
    // Calls the step directly. It returns no valid routine, so there is nothing to wait for.
    wrapAction(std::string(scene))();
}

void BSceneManager::FadeToMain() { FadeToScene(MainScene); }
void BSceneManager::FadeToStory() { FadeToScene(StoryScene); }
void BSceneManager::FadeToTitle() { FadeToScene(TitleScene); }
void BSceneManager::FadeToGame() { FadeToScene(GameScene); }
void BSceneManager::FadeToCollection() { FadeToScene(CollectionScene); }
void BSceneManager::FadeToCredit() { FadeToScene(CreditsScene); }

// ---- the overlay template ----------------------------------------------------------------------
// "FadeOverlay" (overlay canvas, sorted above everything) / "Fade" (a plain UIImage stretched over
// the whole canvas, clear until a fade tints it).
void BSceneManager::RegisterTemplate() {
    if (Resources::HasPrefab(FadePrefabPath)) return;
    Resources::RegisterPrefab(FadePrefabPath, [](const PrefabArgs&) -> GameObject* {
        GameObject* root = Canvas::CreateScaledOverlay("FadeOverlay", nullptr, FadeSortingOrder,
                                                       GameplayCameraSettings::DesignResolution, 0.5f)
                               ->gameObject();

        GameObject* fade = GameObject::Create("Fade", root->transform());
        auto* rect = fade->AddComponent<RectTransform>();
        rect->Stretch();
        auto* image = fade->AddComponent<UIImage>();
        image->SetColor(Color::clear());
        image->raycastTarget = false;
        return root;
    });
}

}  // namespace gf
