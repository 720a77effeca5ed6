#pragma once
// The scenery templates and the ready-made scenery of the gameplay scene.
//
// Register() adds the template builders (idempotent; the picker and the tilers also call it
// before their first load, so a scene needs no set-up step):
//   "Prefabs/Environments/{env}/Background"   the camera backdrop, sprite of the same name, layer
//                                             "Background" (all five environments)
//   "Prefabs/Environments/{env}/Scaffolding"  one 384 x 683 scaffolding tile (at scale 1.6) in
//                                             the environment's colours that wraps around the
//                                             camera (BRepositionWhenFarFromCam)
//   "Prefabs/Effects/Environments/{env}/AmbientParticles"
//                                             a slow drift of the environment's motes over a
//                                             2000 x 4000 tile, wrapping the same way (four
//                                             play environments; the secret rooms have none)
// The sprites are the baked "Sprites/..." of the same names.
//
// AttachToCamera() gives the main camera its BBackgroundPicker; CreateLayers() builds the
// scaffolding and ambient-particle layers (parallax plus tiler) under `parent`.
#include "generation/GameEnvironment.h"
#include "platform/Ref.h"

namespace gf {

class BBackgroundPicker;
class Camera;
class GameObject;
class Transform;

class SceneryTemplates {
public:
    static void Register();

    // Adds (or finds) the camera's background picker.
    static BBackgroundPicker* AttachToCamera(Camera& camera);
    // The scaffolding layer, then the ambient particles; returns the layers' common root.
    // Call once the camera exists (the parallax remembers where it started).
    static GameObject* CreateLayers(Transform* parent = nullptr);

    // Re-dresses every scaffolding and ambient-particle layer in `env` (BBackgroundPicker calls
    // it whenever it shows a world's backdrop).
    static void ShowEnvironment(GameEnvironment env);
    // Replaces each child of `parent` by a copy of `tile` at the child's local position; with no
    // tile the children are only switched off, keeping their places for the next replacement.
    static void ReplaceTiles(const GameObject* tile, Transform& parent);

    // Copies `tile` nine times under `parent` in a 3 x 3 grid, row by row from the top, at
    // x in {w sx, 0, -w sx}, y in {h sy, 0, -h sy} and z = `depth`, where (sx, sy) is the
    // template's scale. Used by the tilers.
    static void TileGrid(const GameObject& tile, Transform& parent, float w, float h, float depth);
};

}  // namespace gf
