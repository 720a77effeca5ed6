/*
 * Builds a camera with a background picker, resets the generation state that outlives a scene, and
 * then creates the difficulty manager. Giving the manager its record comes last, so the world
 * built from it starts with the settings made here.
 */
#include "presentation/WorldPreviewScene.h"

#include "generation/ChunkGenerator.h"
#include "generation/DifficultyManager.h"
#include "generation/SingleEnvironmentValues.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/SceneManager.h"
#include "presentation/BackgroundPicker.h"
#include "world/World.h"

namespace gf {

namespace {
void BuildWorldPreview() {
    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->transform()->SetPosition({0, 0, -10});
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->backgroundColor = Color(0.55f, 0.80f, 0.95f);
    cameraObject->AddComponent<BBackgroundPicker>();

    // A fresh run's first world, past the tutorial.
    ChunkGenerator::GenerateTutorial = false;
    ChunkGenerator::SemanticZeroPoint = 0;
    // The world is a shared instance, so blocks left by an earlier scene have to go before new
    // ones are generated.
    World::Instance().DestroyWorld();
    GameObject* holder = GameObject::Create("DifficultyManager");
    holder->AddComponent<BDifficultyManager>()->GameDifficulty = DifficultyData::Load();
}
}  // namespace

void RegisterWorldPreviewScene() {
    if (!SceneManager::HasScene("WorldPreview")) SceneManager::RegisterScene("WorldPreview", BuildWorldPreview);
}

}  // namespace gf
