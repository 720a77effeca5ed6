#include "run/GameplayScene.h"

#include <memory>

#include "app/CurtainsCanvas.h"
#include "app/AppInit.h"
#include "app/LoadingScreen.h"
#include "app/SceneManager.h"
#include "app/RunStats.h"
#include "generation/DifficultyManager.h"
#include "generation/EnvironmentManager.h"
#include "generation/IncomingBlockSpawner.h"
#include "generation/SingleEnvironmentValues.h"
#include "hazards/Pickup.h"
#include "hazards/ProjectileSpawner.h"
#include "localization/TextLocalizationManager.h"
#include "platform/AnimationClip.h"
#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"
#include "platform/Stats.h"
#include "platform/Sprite.h"
#include "platform/SpriteRenderer.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioListener.h"
#include "platform/media/MediaRuntime.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RaycastTarget.h"
#include "platform/ui/RectTransform.h"
#include "presentation/AudioManager.h"
#include "presentation/EnvironmentTemplates.h"
#include "presentation/PrefabCache.h"
#include "presentation/SceneryTemplates.h"
#include "presentation/WorldRenderer.h"
#include "progression/HudCanvas.h"
#include "run/CountdownCallback.h"
#include "run/GameStateManager.h"
#include "run/GameplayLoading.h"
#include "run/PauseHelper.h"
#include "run/TutorialCanvas.h"
#include "world/GameplayCameraSettings.h"
#include "world/GameplayInputCallbackManager.h"
#include "world/InputManager.h"
#include "world/PortalTransfer.h"
#include "world/Transit.h"

namespace gf {

namespace {

constexpr float kBlock = static_cast<float>(GameplayCameraSettings::BlockSize);
// The camera sits in front of the world (z = 0) and looks along +z.
constexpr float kCameraZ = -10.0f;
// The idle crane waits above the top edge of the view (camera space, world units).
constexpr float kCraneRestY = Camera::kDefaultOrthographicSize + 2.0f * kBlock;
// The claws grip the character at mid-height, half a block above its feet.
constexpr float kClawGripY = 0.5f * kBlock;
// Cable tiles (64 px at 2 units per pixel) stacked above the head: enough to leave the screen
// from anywhere the crane is seen.
constexpr int kCableTiles = 20;

// ---- crane -----------------------------------------------------------------------------------
// "Crane" (root, moved by the intro) / "Head" (animator: Idle, Clamp, Unclamp) / "Cable".
GameObject* BuildCrane(Transform* camera) {
    GameObject* crane = GameObject::Create("Crane", camera);
    crane->transform()->SetLocalPosition({0.0f, kCraneRestY, -kCameraZ});

    GameObject* head = GameObject::Create("Head", crane->transform());
    head->transform()->SetLocalPosition({0.0f, kClawGripY, 0.0f});
    auto* headSprite = head->AddComponent<SpriteRenderer>(Resources::Load<Sprite>("Sprites/Crane/Idle"));
    headSprite->SetSortingLayerName("Player");
    headSprite->SetSortingOrder(10);
    auto* claws = head->AddComponent<Animator>();
    if (auto clamp = Resources::Load<AnimationClip>("Sprites/Crane/Clamp")) claws->AddState(clamp, "Clamp");
    if (auto unclamp = Resources::Load<AnimationClip>("Sprites/Crane/Unclamp")) claws->AddState(unclamp, "Unclamp");
    claws->AddTransition("", "Clamp", "ClampTrigger");
    claws->AddTransition("", "Unclamp", "UnclampTrigger");

    if (std::shared_ptr<Sprite> cable = Resources::Load<Sprite>("Sprites/Crane/Cable")) {
        const Sprite* idle = headSprite->sprite().get();
        float y = kClawGripY + (idle ? idle->localMaxY() : kBlock) - 8.0f;
        for (int i = 0; i < kCableTiles; ++i) {
            GameObject* piece = GameObject::Create("Cable", crane->transform());
            piece->transform()->SetLocalPosition({0.0f, y, 0.0f});
            auto* r = piece->AddComponent<SpriteRenderer>(cable);
            r->SetSortingLayerName("Player");
            r->SetSortingOrder(9);
            y += cable->worldHeight();
        }
    }
    crane->SetActive(false);
    return crane;
}

// ---- input canvas ----------------------------------------------------------------------------
GameObject* MakeOverlayCanvas(const char* name, int sortingOrder) {
    return Canvas::CreateScaledOverlay(name, nullptr, sortingOrder, GameplayCameraSettings::DesignResolution, 0.5f)
        ->gameObject();
}

// One half of the screen that takes taps.
Button* MakeTapArea(Transform* canvas, const char* name, float anchorMinX, float anchorMaxX) {
    GameObject* area = GameObject::Create(name, canvas);
    auto* rect = area->AddComponent<RectTransform>();
    rect->SetAnchors({anchorMinX, 0.0f}, {anchorMaxX, 1.0f});
    rect->SetSizeDelta({0.0f, 0.0f});
    rect->SetAnchoredPosition({0.0f, 0.0f});
    auto* target = area->AddComponent<RaycastTarget>();
    auto* button = area->AddComponent<Button>();
    button->transition = Selectable::Transition::None;
    button->SetTargetGraphic(target);
    return button;
}

// "GameplayInputCanvas" (tag "InputCanvas") / "LeftTapArea", "RightTapArea". Below the HUD so
// HUD buttons take their taps first.
void BuildInputCanvas() {
    GameObject* root = MakeOverlayCanvas("GameplayInputCanvas", 0);
    root->SetTag("InputCanvas");
    auto* callbacks = root->AddComponent<BGameplayInputCallbackManager>();
    // The tap areas deliver pointer taps; the manager itself still reads keys and the pad.
    callbacks->handlePointer = false;
    Ref<BGameplayInputCallbackManager> ref = callbacks;
    MakeTapArea(root->transform(), "LeftTapArea", 0.0f, 0.5f)->onClick.AddListener([ref] {
        if (BGameplayInputCallbackManager* c = ref.get()) c->OnLeftButtonClicked();
    });
    MakeTapArea(root->transform(), "RightTapArea", 0.5f, 1.0f)->onClick.AddListener([ref] {
        if (BGameplayInputCallbackManager* c = ref.get()) c->OnRightButtonClicked();
    });
}

// ---- the scene -------------------------------------------------------------------------------
void BuildGameplayScene() {
    // The first world's art and songs decode on the loader thread while the scene is built; the
    // scenery's first frame and the world's fill then find them ready or nearly so.
    PrefabCache::PrefetchEnvironment(EnvironmentManager::CurrentEnvironment);
    BPickup::InstallRunHooks();
    GameObject::Create("TextLocalizationManager")->AddComponent<TextLocalizationManager>();
    BCountdownCallback::PrefetchVoice();  // in the language just set up

    // The audio manager keeps its own persistent "GameManager" object; made first so that it
    // never adopts (and keeps alive) an object of this scene.
    BAudioManager::Instance();
    // The fades (the door's, the state manager's scene changes) and the frame rate. Made before
    // the state manager, whose start may ask for the scene's fade-in.
    GameObject* fades = GameObject::Create("SceneManager");
    fades->AddComponent<BSceneManager>();
    fades->AddComponent<BAppInit>();
    GameObject* manager = GameObject::Create("GameStateManager");
    auto* state = manager->AddComponent<BGameStateManager>();
    state->GameOverJingle = Resources::Load<AudioClip>("Audio/sfx_gameover_jingle");
    manager->AddComponent<BPauseHelper>();
    // Heard until the character brings its own listener.
    manager->AddComponent<AudioListener>();

    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->transform()->SetPosition({0.0f, 0.0f, kCameraZ});
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->backgroundColor = Color(0.55f, 0.80f, 0.95f);
    SceneryTemplates::AttachToCamera(*camera);
    GameObject* crane = BuildCrane(cameraObject->transform());

    // The scenery's root is what the camera shake moves: its layers' own positions belong to
    // their parallax, which rewrites them every frame.
    SceneryTemplates::CreateLayers()->SetTag("Scaffolding");

    GameObject* inputObject = GameObject::Create("InputManager");
    inputObject->AddComponent<BInputManager>();
    // Elevator rides, doors and portals; the crane is shared with the loading intro.
    auto* transit = inputObject->AddComponent<BTransit>();
    transit->CraneObject = crane;
    transit->SpeedLinesObject = PortalTransfer::BuildSpeedLines(cameraObject->transform());

    // The curtains start closed over the scene being built; the loader opens them.
    CurtainsCanvasOptions curtainOptions;
    curtainOptions.startClosed = true;
    curtainOptions.slideOutImmediately = false;
    BLoadingScreen* curtains = CurtainsCanvas::Create(curtainOptions);
    state->LoadingScreen = curtains;

    auto* loading = GameObject::Create("GameplayLoading")->AddComponent<BGameplayLoading>();
    loading->CountdownPrefab = Resources::LoadPrefab(BCountdownCallback::TemplatePath);
    loading->LoadingScreenImpl = curtains;
    loading->CraneObject = crane;

    GameObject* difficulty = GameObject::Create("DifficultyManager");
    difficulty->AddComponent<BDifficultyManager>()->GameDifficulty = DifficultyData::Load();
    GameObject::Create("ProjectileSpawner")->AddComponent<BProjectileSpawner>();
    GameObject::Create("IncomingBlockSpawner")->AddComponent<BIncomingBlockSpawner>()->LoadDefaultAssets();

    BuildInputCanvas();
    HudCanvas::Create()->SetTag("HUDCanvas");
    // The host, its bubble and the blinking halves; they remove themselves outside the tutorial.
    TutorialCanvas::Create();
}

}  // namespace

void RegisterGameplayScene() {
    BCountdownCallback::RegisterTemplate();
    BSceneManager::RegisterTemplate();
    SceneManager::RegisterScene("Gameplay", BuildGameplayScene);
}

void InstallGameplay() {
    MediaRuntime::Install();
    RegisterGameplayScene();
    RunStats::Install();
    EnvironmentTemplates::Register();
    BWorldRenderer::Register();
    // "Steady play" in --stats: frames of the run in state Gameplay.
    Stats::SetPlayProbe([] { return BGameStateManager::CurrentGameState() == GameState::Gameplay; });
}

}  // namespace gf
