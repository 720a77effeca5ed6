#pragma once
// The "Sandbox" scene: a test bed for the drawing kit (sorting layers, atlas sprites made in
// code, an animator with a trigger, a particle burst, a trigger pair, pointer and key input) and,
// in its UI section, for the widgets. Reach it with `--scene Sandbox`.

namespace gf {

// Registers the scene with SceneManager (idempotent).
void RegisterSandboxScene();

} // namespace gf
