#include "platform/ui/UISystem.h"

#include "platform/Engine.h"
#include "platform/Graphics.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GlyphAtlas.h"
#include "platform/ui/Graphic.h"

namespace gf {

void UISystem::EnsureInstalled() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    Engine::AddFrameHook(FramePhase::Input, [] { EventSystem::Poll(); });
    Engine::AddFrameHook(FramePhase::PreDraw, [] { Canvas::UpdateCanvases(); });
    // After the world's own submit hooks (order 0): canvases draw on top within their pass.
    Graphics::AddSubmitHook([] { Canvas::SubmitAll(); }, 100);
    Engine::AddResetHook([] { ResetAll(); });
}

void UISystem::SetDrawSequence(Graphic& g, int sequence) { g.drawSequence_ = sequence; }

void UISystem::ResetAll() {
    Canvas::Reset();
    EventSystem::Reset();
    // The atlas keeps its glyphs across resets only if nothing changed fonts; dropping it is
    // cheap and keeps tests independent of each other's glyphs.
    GlyphAtlas::Reset();
}

}  // namespace gf
