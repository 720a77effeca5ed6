#include "presentation/SceneryTemplates.h"

#include <string>
#include <vector>

#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/ParticleSystem.h"
#include "platform/Resources.h"
#include "platform/Sprite.h"
#include "platform/SpriteRenderer.h"
#include "presentation/BackgroundPicker.h"
#include "presentation/EnvironmentTemplates.h"
#include "presentation/ParallaxWithCamMovement.h"
#include "presentation/ParticlesTiler.h"
#include "presentation/RepositionWhenFarFromCam.h"
#include "presentation/ScaffoldingTiler.h"

namespace gf {

namespace {

// Parallax of the layers: -1 would ride with the camera, 0 stand still in the world. The
// scaffolding drifts at 40% of the climb, the motes at 20%: both read as far behind the tower.
constexpr float kScaffoldingDrift = -0.6f;
constexpr float kParticlesDrift = -0.8f;
constexpr float kScaffoldingScale = 1.6f;

GameObject* BuildBackground(const PrefabArgs& args) {
    if (!EnvironmentTemplates::IsEnvironmentName(args.Get("env"))) return nullptr;
    GameObject* root = GameObject::Create("Background");
    auto* sr = root->AddComponent<SpriteRenderer>(
        Resources::Load<Sprite>("Sprites/Environments/" + std::string(args.Get("env")) + "/Background"));
    sr->SetSortingLayerName("Background");
    sr->SetSortingOrder(0);
    return root;
}

GameObject* BuildScaffolding(const PrefabArgs& args) {
    if (!EnvironmentTemplates::IsEnvironmentName(args.Get("env"))) return nullptr;
    GameObject* root = GameObject::Create("Scaffolding");
    // Three tiles per axis cover the view only if a tile is at least half the view in each axis
    // (a tile wraps once its centre is 1.5 tiles from the camera): 384 x 683 at 1.6 is
    // 614 x 1093 against the 1152 x 2048 view, with a margin for the frame the wrap lags.
    root->transform()->SetLocalScale({kScaffoldingScale, kScaffoldingScale, 1.0f});
    auto* sr = root->AddComponent<SpriteRenderer>(
        Resources::Load<Sprite>("Sprites/Environments/" + std::string(args.Get("env")) + "/Scaffolding"));
    sr->SetSortingLayerName("Background");
    sr->SetSortingOrder(1);
    auto* wrap = root->AddComponent<BRepositionWhenFarFromCam>();
    wrap->CheckWidth = true;
    wrap->WidthToUse = static_cast<int32_t>(BScaffoldingTiler::kTileWidth);
    wrap->CheckHeight = true;
    wrap->HeightToUse = static_cast<int32_t>(BScaffoldingTiler::kTileHeight);
    return root;
}

struct Motes {
    Color tint;
    float rise;  // world units per second, upwards (embers rise, snow falls)
};

Motes MotesFor(std::string_view env) {
    if (env == "Ice") return {{0.85f, 0.95f, 1.0f, 0.8f}, -45.0f};
    if (env == "Lava") return {{1.0f, 0.62f, 0.25f, 0.85f}, 60.0f};
    if (env == "Space") return {{0.8f, 0.75f, 1.0f, 0.7f}, 8.0f};
    return {{1.0f, 1.0f, 0.75f, 0.7f}, 20.0f};  // Grass: pollen
}

GameObject* BuildAmbientParticles(const PrefabArgs& args) {
    const std::string_view env = args.Get("env");
    if (!EnvironmentTemplates::IsEnvironmentName(env) || env == "Secret") return nullptr;
    GameObject* root = GameObject::Create("AmbientParticles");
    auto* ps = root->AddComponent<ParticleSystem>();
    const Motes motes = MotesFor(env);
    ps->sprite = Resources::Load<Sprite>("Sprites/Effects/Environments/" + std::string(env) + "/AmbientParticles");
    ps->SetSortingLayerName("Background");
    ps->SetSortingOrder(2);
    ps->looping = true;
    ps->duration = 10.0f;
    ps->rateOverTime = 3.0f;
    ps->maxParticles = 64;
    ps->startLifetime = MinMaxFloat(8.0f, 14.0f);
    ps->startSpeed = MinMaxFloat(10.0f, 30.0f);
    ps->startSize = MinMaxFloat(18.0f, 40.0f);
    ps->startRotation = MinMaxFloat(0.0f, 360.0f);
    ps->startColor = motes.tint;
    ps->colorOverLifeStart = Color::white();
    ps->colorOverLifeEnd = Color{1.0f, 1.0f, 1.0f, 0.0f};
    ps->gravity = Vector2{0.0f, motes.rise * 0.1f};
    ps->shapeAngle = 360.0f;
    // A disc as wide as the tile, so the motes fill it rather than spray from its centre.
    ps->shapeRadius = BParticlesTiler::kTileWidth * 0.5f;
    // They drift with their tile, which wraps around the camera.
    ps->worldSpace = false;
    auto* wrap = root->AddComponent<BRepositionWhenFarFromCam>();
    wrap->CheckWidth = true;
    wrap->WidthToUse = static_cast<int32_t>(BParticlesTiler::kTileWidth);
    wrap->CheckHeight = true;
    wrap->HeightToUse = static_cast<int32_t>(BParticlesTiler::kTileHeight);
    return root;
}

// A layer object: built inactive so the parallax and tiler read their settings on activation.
GameObject* MakeLayer(const char* name, Transform* parent, float drift) {
    GameObject* layer = GameObject::Create(name, parent);
    layer->SetActive(false);
    auto* parallax = layer->AddComponent<BParallaxWithCamMovement>();
    parallax->HasHorizontalParallax = true;
    parallax->XDeltaScalar = drift;
    parallax->HasVerticalParallax = true;
    parallax->YDeltaScalar = drift;
    return layer;
}

}  // namespace

void SceneryTemplates::Register() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    Resources::RegisterPrefab("Prefabs/Environments/{env}/Background", &BuildBackground);
    Resources::RegisterPrefab("Prefabs/Environments/{env}/Scaffolding", &BuildScaffolding);
    Resources::RegisterPrefab("Prefabs/Effects/Environments/{env}/AmbientParticles", &BuildAmbientParticles);
}

BBackgroundPicker* SceneryTemplates::AttachToCamera(Camera& camera) {
    if (auto* picker = camera.GetComponent<BBackgroundPicker>()) return picker;
    return camera.gameObject()->AddComponent<BBackgroundPicker>();
}

GameObject* SceneryTemplates::CreateLayers(Transform* parent) {
    Register();
    GameObject* root = GameObject::Create("Scenery", parent);
    GameObject* scaffolding = MakeLayer("ScaffoldingLayer", root->transform(), kScaffoldingDrift);
    scaffolding->AddComponent<BScaffoldingTiler>();
    scaffolding->SetActive(true);
    GameObject* particles = MakeLayer("AmbientParticlesLayer", root->transform(), kParticlesDrift);
    particles->AddComponent<BParticlesTiler>();
    particles->SetActive(true);
    return root;
}

void SceneryTemplates::ShowEnvironment(GameEnvironment env) {
    for (BScaffoldingTiler* tiler : GameObject::FindObjectsOfType<BScaffoldingTiler>()) tiler->ShowEnvironment(env);
    for (BParticlesTiler* tiler : GameObject::FindObjectsOfType<BParticlesTiler>()) tiler->ShowEnvironment(env);
}

void SceneryTemplates::ReplaceTiles(const GameObject* tile, Transform& parent) {
    std::vector<Transform*> old;
    for (int i = 0; i < parent.childCount(); ++i) old.push_back(parent.GetChild(i));
    for (Transform* t : old) {
        GameObject* shown = t->gameObject();
        if (!tile) {
            // Kept, switched off, to hold the places for the next environment's tiles.
            shown->SetActive(false);
            continue;
        }
        if (GameObject* copy = Instantiate(tile, &parent)) copy->transform()->SetLocalPosition(t->localPosition());
        // Off at once: the destroy waits for the end of the frame, and this frame draws the new tile.
        shown->SetActive(false);
        Destroy(shown);
    }
}

void SceneryTemplates::TileGrid(const GameObject& tile, Transform& parent, float w, float h, float depth) {
    const Vector3 s = tile.transform()->localScale();
    const float xs[3] = {w * s.x, 0.0f, -w * s.x};
    const float ys[3] = {h * s.y, 0.0f, -h * s.y};
    for (float y : ys) {
        for (float x : xs) {
            GameObject* copy = Instantiate(&tile, &parent);
            if (copy) copy->transform()->SetLocalPosition({x, y, depth});
        }
    }
}

}  // namespace gf
