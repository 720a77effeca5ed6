#pragma once
// "WorldPreview": a debugging scene that builds the first world of a run through the difficulty
// manager and the world renderer, with no curtains, countdown or hazards, so a headless
// screenshot shows exactly what the renderer draws (`--scene WorldPreview --screenshot F`).
namespace gf {

void RegisterWorldPreviewScene();

}  // namespace gf
