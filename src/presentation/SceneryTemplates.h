#pragma once
// The scenery templates and the ready-made scenery of the gameplay scene.
//
// Register() adds the template builders (idempotent; the picker and the tilers also call it
// before their first load, so a scene needs no set-up step):
//   "Prefabs/Environments/{env}/Background"   the camera backdrop, sprite of the same name, layer
//                                             "Background" (all five environments)
//   "Prefabs/Environments/Scaffolding"        one 384 x 683 scaffolding tile that wraps around
//                                             the camera (BRepositionWhenFarFromCam)
//   "Prefabs/Effects/Environments/{env}/AmbientParticles"
//                                             a slow drift of the environment's motes over a
//                                             2000 x 4000 tile, wrapping the same way (four
//                                             play environments; the secret rooms have none)
// The sprites are the baked "Sprites/..." of the same names.
//
// AttachToCamera() gives the main camera its BBackgroundPicker; CreateLayers() builds the
// scaffolding and ambient-particle layers (parallax plus tiler) under `parent`.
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

    // Copies `tile` nine times under `parent` in a 3 x 3 grid, row by row from the top, at
    // x in {w sx, 0, -w sx}, y in {h sy, 0, -h sy} and z = `depth`, where (sx, sy) is the
    // template's scale. Used by the tilers.
    static void TileGrid(const GameObject& tile, Transform& parent, float w, float h, float depth);
};

}  // namespace gf
