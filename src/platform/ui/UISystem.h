#pragma once
// Wiring of the UI into the engine frame (internal to the UI folder):
//   FramePhase::Input    EventSystem::Poll   (canvases laid out, then this frame's pointer events)
//   FramePhase::PreDraw  Canvas::UpdateCanvases
//   Graphics submit hook Canvas::SubmitAll   (after the world's renderers)
//   Engine reset hook    every class-wide UI holder (canvases, event system, glyph atlas)
// Installed once per process, the first time a canvas is enabled or the event system is used.

namespace gf {

class Graphic;

class UISystem {
public:
    static void EnsureInstalled();
    static void SetDrawSequence(Graphic& g, int sequence);
    // Clears every class-wide UI holder (the engine reset hook).
    static void ResetAll();
};

}  // namespace gf
