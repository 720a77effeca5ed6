#pragma once
// SdlBackend: the desktop window (SDL2): events, clock, presenting, and the SDL renderer as the
// RenderDevice.
//
// Window: portrait, sized to fit the display (about 540 x 960 by default, never taller than 90 %
// of the usable display height), centred, resizable (the game view letterboxes to 9:16), F11
// toggles desktop fullscreen, high-DPI aware (drawing uses the drawable size in pixels), vsync.
// Size, position and fullscreen are remembered in "window.json" in the data folder: the window
// is created hidden and placed at the first poll, when the engine has set up the data folder.
// Focus loss and restore are reported as AppEvent::FocusLost/FocusGained; a window that is not
// in front (unfocused or minimised, or a mobile app sent to the background) also reports Paused
// once and Resumed when it comes back: FocusLost then Paused, Resumed then FocusGained. Losing
// focus releases held input.
// Input events go to Input: mouse and touch as one pointer (mouse events synthesised from touch
// are dropped), keys mapped to Key, controllers through SDL's game controller API.

#include "platform/Backend.h"
#include "platform/Image.h"

#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct _SDL_GameController;

namespace gf {

class SdlRenderDevice;

class SdlBackend final : public Backend {
public:
    // Use Create(); null when no window can be opened (logged).
    static std::unique_ptr<SdlBackend> Create(const BackendOptions& options);
    ~SdlBackend() override;

    const char* name() const override { return "sdl"; }
    bool isHeadless() const override { return false; }
    void PollEvents(std::vector<AppEvent>& out) override;
    double NowSeconds() override;
    void Present() override;
    int screenWidth() const override { return drawableW_; }
    int screenHeight() const override { return drawableH_; }

    void ToggleFullscreen();

private:
    SdlBackend() = default;
    void PlaceWindowFromSavedState();
    void SaveWindowState();
    void UpdateDrawableSize();
    // A desktop game pauses while it is not in front: Paused when focus is lost or the window is
    // minimised (once), Resumed when it is focused and shown again.
    void UpdatePause(std::vector<AppEvent>& out);
    // Window coordinates (points) to screen pixels of the game view (bottom-left origin).
    bool WindowToScreen(float wx, float wy, float& sx, float& sy) const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlRenderDevice> device_;
    std::vector<_SDL_GameController*> controllers_;
    int drawableW_ = 0, drawableH_ = 0;
    bool placed_ = false;
    bool focused_ = true;
    bool minimized_ = false;
    bool paused_ = false;
    bool stateDirty_ = false;
    double lastSave_ = 0.0;
    std::string statePath_;
    PixelRect lastWindowed_;  // window place before going fullscreen
};

} // namespace gf
