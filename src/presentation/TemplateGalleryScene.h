#pragma once
// "TemplateGallery": a debugging scene that lays out one instance of every template of the Grass
// catalogue and the shared pieces (doors, portal, pickups, shield) on a grid, so a headless
// screenshot shows each builder's result at a glance (`--scene TemplateGallery`).
namespace gf {

void RegisterTemplateGalleryScene();

}  // namespace gf
