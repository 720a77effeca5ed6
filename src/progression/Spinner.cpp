#include "progression/Spinner.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "generation/EnvironmentManager.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "platform/Sprite.h"
#include "platform/SpriteRenderer.h"
#include "platform/Tween.h"
#include "platform/media/AudioClip.h"
#include "platform/media/MediaRuntime.h"
#include "presentation/AudioManager.h"

namespace gf {
namespace {

// The strip from the bottom up. A spin of 16 + k steps stops on the picture k places above the
// pointer's start (the strip repeats every 4 steps, 16 is a whole number of turns), so the
// environment with offset k sits at index k: Lava 0, Grass 1, Space 2, Ice 3. Two turns are
// authored so the window above and below the pointer is always filled.
constexpr GameEnvironment kStrip[] = {GameEnvironment::Lava, GameEnvironment::Grass, GameEnvironment::Space,
                                      GameEnvironment::Ice,  GameEnvironment::Lava,  GameEnvironment::Grass,
                                      GameEnvironment::Space, GameEnvironment::Ice};

// World units: the container rests this far beside its place, off screen (one design width).
constexpr float kOffScreenX = 1152.0f;
// The reel is drawn at 0.8 of its pictures' size and stands this far from the view's centre
// (world units), its outer edge 24 units inside the 1152-wide view. Its pointer then starts 219
// units from the centre, so the crane's claws (128 units either side of the character) stay clear
// of it wherever on the other half of the view the character stands.
constexpr float kReelScale = 0.8f;
constexpr float kReelX = 576.0f - 24.0f - 0.5f * 320.0f * kReelScale;
// World units in front of the camera (it looks along +z; the world sits further away).
constexpr float kInFrontOfCamera = 1.0f;
constexpr int kPictureOrder = 10;
constexpr int kArrowOrder = 11;

// Window of the reel, in steps from the pointer: pictures are fully shown within kShownSteps
// and fade out to nothing at kWrapSteps, where the scroll wraps them to the other end.
constexpr float kShownSteps = 0.75f;
constexpr float kWrapSteps = 1.25f;

SpriteRenderer* AddSprite(GameObject* object, const std::string& sprite, int order) {
    auto* renderer = object->AddComponent<SpriteRenderer>(Resources::Load<Sprite>(sprite));
    renderer->SetSortingLayerName("UI");
    renderer->SetSortingOrder(order);
    return renderer;
}

// Height of a picture in its parent's space (the sprite's world height times its own scale).
float PictureHeight(const Transform* item) {
    const SpriteRenderer* renderer = item->gameObject()->GetComponent<SpriteRenderer>();
    const float sprite = renderer && renderer->sprite() ? renderer->sprite()->worldHeight() : 0.0f;
    return sprite * item->localScale().y;
}

// Registered as soon as this file is linked in (anything that runs a reel links it), so the
// template is there for tests too; main registers it explicitly as well.
const bool registered = [] {
    BSpinner::RegisterTemplate();
    return true;
}();

}  // namespace

BSpinner::BSpinner(const BSpinner& other)
    : Component(other),
      Items(other.Items),
      Scroller(other.Scroller),
      RedArrow(other.RedArrow),
      GreenArrow(other.GreenArrow),
      LoopSFX(other.LoopSFX),
      StopSFX(other.StopSFX),
      SpinTime(other.SpinTime),
      initialX(other.initialX),
      previousValueChange(other.previousValueChange) {}

int BSpinner::TravelSteps(GameEnvironment env) {
    switch (env) {
        case GameEnvironment::Grass: return 17;
        case GameEnvironment::Space: return 18;
        case GameEnvironment::Ice: return 19;
        default: return 16;  // Lava (Secret is never drawn)
    }
}

void BSpinner::Awake() { container = transform()->Find("Container"); }

void BSpinner::Start() {
    // A reel made at the root rides with the view: centred on the main camera, in front of the
    // world it covers.
    if (!transform()->parent()) {
        if (Camera* camera = Camera::main()) {
            // Away from the crane's way down: the right half unless that is where it comes.
            const float side = AvoidViewX > 0.0f ? -1.0f : 1.0f;
            transform()->SetParent(camera->transform(), false);
            transform()->SetLocalPosition({side * kReelX, 0.0f, kInFrontOfCamera});
            transform()->SetLocalScale({kReelScale, kReelScale, 1.0f});
            if (Transform* c = container.get()) {
                Vector3 rest = c->localPosition();
                rest.x = side * std::fabs(rest.x);
                c->SetLocalPosition(rest);
            }
            // On the left half the pointers go to the picture's right, pointing back at it.
            if (side < 0.0f)
                for (GameObject* arrow : {RedArrow.get(), GreenArrow.get()}) {
                    if (!arrow) continue;
                    Vector3 at = arrow->transform()->localPosition();
                    at.x = std::fabs(at.x);
                    arrow->transform()->SetLocalPosition(at);
                    if (auto* r = arrow->GetComponent<SpriteRenderer>()) r->flipX = true;
                }
        }
    }
    SpinTime = LoopSFX ? LoopSFX->length() : 0.0f;
    if (Transform* c = container.get()) initialX = c->localPosition().x;
}

float BSpinner::StepHeight() const {
    const Transform* first = Items.empty() ? nullptr : Items[0].get();
    return first ? PictureHeight(first) : 0.0f;
}

void BSpinner::SetScroll(float value) {
    Transform* scroller = Scroller.get();
    if (!scroller) return;
    Vector3 p = scroller->localPosition();
    p.y = value;
    scroller->SetLocalPosition(p);
}

void BSpinner::ScrollWithWrap(float value) {
    Transform* scroller = Scroller.get();
    if (!scroller) return;
    const float h = StepHeight();
    ordered.clear();
    for (const Ref<Transform>& item : Items)
        if (Transform* t = item.get()) ordered.push_back(t);
    std::sort(ordered.begin(), ordered.end(),
              [](const Transform* a, const Transform* b) { return a->localPosition().y > b->localPosition().y; });
    const Transform* space = scroller->parent();
    for (Transform* item : ordered) {
        const float y = space ? space->InverseTransformPoint(item->position()).y : item->position().y;
        Vector3 local = item->localPosition();
        if (previousValueChange > 0 && y < -kWrapSteps * h) {
            float highest = local.y;
            for (const Transform* other : ordered) highest = std::max(highest, other->localPosition().y);
            local.y = highest + h;
            item->SetLocalPosition(local);
        } else if (previousValueChange < 0 && y > kWrapSteps * h) {
            float lowest = local.y;
            for (const Transform* other : ordered) lowest = std::min(lowest, other->localPosition().y);
            local.y = lowest - h;
            item->SetLocalPosition(local);
        }
    }
    const float current = scroller->localPosition().y;
    SetScroll(value);
    previousValueChange = value > current ? -1 : 1;
}

void BSpinner::LateUpdate() {
    // The reel's window: only the pictures next to the pointer show.
    const Transform* scroller = Scroller.get();
    const float h = StepHeight();
    if (!scroller || h <= 0.0f) return;
    const Transform* space = scroller->parent();
    for (const Ref<Transform>& item : Items) {
        Transform* t = item.get();
        SpriteRenderer* renderer = t ? t->gameObject()->GetComponent<SpriteRenderer>() : nullptr;
        if (!renderer) continue;
        const float y = space ? space->InverseTransformPoint(t->position()).y : t->position().y;
        const float steps = std::fabs(y) / h;
        renderer->color.a = std::clamp((kWrapSteps - steps) / (kWrapSteps - kShownSteps), 0.0f, 1.0f);
    }
}

Routine BSpinner::SpinAndDecide() {
    co_await NextFrame();

    EnvironmentManager::SwitchToNextEnvironment();
    const GameEnvironment chosen = EnvironmentManager::CurrentEnvironment;
    BAudioManager* audio = BAudioManager::Instance();
    if (Transform* c = container.get()) Tween::MoveLocalX(c, 0.0f, SlideTime).SetEase(Ease::OutBack);
    audio->PlayMenuWhooshSFX(true);

    const Transform* first = Items.size() > 0 ? Items[0].get() : nullptr;
    const Transform* second = Items.size() > 1 ? Items[1].get() : nullptr;
    const float step = first && second ? std::fabs(second->localPosition().y - first->localPosition().y) : 0.0f;
    const float m = float(TravelSteps(chosen)) * step;

    // The main spin lasts exactly as long as its sound, and overshoots by 1 %.
    const Tween spin = Tween::Value(gameObject(), 0.0f, -1.01f * m, SpinTime, [this](float v) { ScrollWithWrap(v); })
                           .SetEase(Ease::OutQuad);
    if (LoopSFX) audio->CreateAndPlayAudio(LoopSFX, false, 1.0f, AudioType::Sfx);
    co_await Seconds(SpinTime);
    Tween::Cancel(spin.id());

    if (StopSFX) audio->CreateAndPlayAudio(StopSFX, false, 1.0f, AudioType::Sfx);
    // Settling: back past the mark, a little over again, then onto it. No wrapping: these moves
    // are a fraction of a step.
    struct Move {
        float from, to, seconds;
    };
    const Move settle[] = {{-1.01f * m, -0.995f * m, 0.25f}, {-0.995f * m, -1.002f * m, 0.15f}, {-1.002f * m, -m, 0.1f}};
    for (const Move& move : settle) {
        Tween::Value(gameObject(), move.from, move.to, move.seconds, [this](float v) { SetScroll(v); })
            .SetEase(Ease::InOutQuad);
        co_await Seconds(move.seconds);
    }
    SetScroll(-m);  // exactly on the chosen picture, whatever the float steps of the ease left

    if (GameObject* red = RedArrow.get()) red->SetActive(false);
    if (GameObject* green = GreenArrow.get()) green->SetActive(true);
    co_await Seconds(HoldTime);
    if (Transform* c = container.get()) Tween::MoveLocalX(c, initialX, SlideTime).SetEase(Ease::InBack);
    audio->PlayMenuWhooshSFX(false);
    co_await Seconds(LeaveTime);
    Destroy(gameObject());
}

GameObject* BSpinner::BuildTemplate() {
    MediaRuntime::Install();  // the clip loader
    GameObject* root = GameObject::Create("Spinner");
    auto* spinner = root->AddComponent<BSpinner>();

    GameObject* box = GameObject::Create("Container", root->transform());
    box->transform()->SetLocalPosition({kOffScreenX, 0.0f, 0.0f});
    GameObject* scroller = GameObject::Create("Scroller", box->transform());
    spinner->Scroller = scroller->transform();

    float y = 0.0f;
    float width = 0.0f;
    for (GameEnvironment env : kStrip) {
        GameObject* picture = GameObject::Create(std::string("Item_") + GameEnvironmentName(env), scroller->transform());
        SpriteRenderer* renderer = AddSprite(picture, std::string("Sprites/UI/Spinner/") + GameEnvironmentName(env), kPictureOrder);
        picture->transform()->SetLocalPosition({0.0f, y, 0.0f});
        spinner->Items.push_back(picture->transform());
        // One step per picture, each as tall as the picture: a seamless strip.
        const float h = renderer->sprite() ? renderer->sprite()->worldHeight() : 0.0f;
        width = renderer->sprite() ? renderer->sprite()->worldWidth() : 0.0f;
        y += h;
    }

    // Pointers left of the picture under them, pointing at it.
    for (const char* name : {"RedArrow", "GreenArrow"}) {
        GameObject* arrow = GameObject::Create(name, box->transform());
        SpriteRenderer* renderer = AddSprite(arrow, std::string("Sprites/UI/Spinner/") + name, kArrowOrder);
        const float arrowWidth = renderer->sprite() ? renderer->sprite()->worldWidth() : 0.0f;
        arrow->transform()->SetLocalPosition({-0.5f * (width + arrowWidth), 0.0f, 0.0f});
    }
    spinner->RedArrow = box->transform()->Find("RedArrow")->gameObject();
    spinner->GreenArrow = box->transform()->Find("GreenArrow")->gameObject();
    spinner->GreenArrow->SetActive(false);

    spinner->LoopSFX = Resources::Load<AudioClip>("Audio/sfx_reel_loop");
    spinner->StopSFX = Resources::Load<AudioClip>("Audio/sfx_reel_stop");
    return root;
}

void BSpinner::RegisterTemplate() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    Resources::RegisterPrefab(TemplatePath, [](const PrefabArgs&) { return BuildTemplate(); });
}

}  // namespace gf
