/*
 * Opens the SDL window and renderer, turns SDL events into Input calls and AppEvents, and keeps
 * the window's place in a small JSON file. Create builds the window hidden and hands the render
 * device to Graphics; the first PollEvents places and shows it. From then on polling updates the
 * focus, minimised and size state that the pause logic, the pointer conversion and the delayed
 * save read. UpdateDrawableSize has to follow a size change, since pointer positions and Graphics
 * both rely on its numbers.
 */
#include "platform/sdl/SdlBackend.h"

#include "platform/Application.h"
#include "platform/Files.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/sdl/SdlRenderDevice.h"

#include <SDL.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace gf {

namespace {
constexpr int kDefaultWidth = 540;
constexpr int kDefaultHeight = 960;
// Least window height; the matching least width is 180 * 9 / 16 = 101 in integer arithmetic.
constexpr int kMinSide = 180;
// Bounds the numbers read back from the state file in both directions, because a window left of or
// above the main display has negative coordinates.
constexpr int kMaxSide = 16384;

// Scancodes name physical positions, so W, A, S and D keep their places on other keyboard layouts.
// Unlisted keys become Key::Unknown and are still fed to Input.
Key MapKey(SDL_Scancode code) {
    switch (code) {
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_A: return Key::A;
    case SDL_SCANCODE_D: return Key::D;
    case SDL_SCANCODE_W: return Key::W;
    case SDL_SCANCODE_S: return Key::S;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return Key::Enter;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_F11: return Key::F11;
    default: return Key::Unknown;
    }
}

// Returns false and leaves out untouched for a button with no PadButton, so the caller must test
// the result before reading it.
bool MapPad(Uint8 button, PadButton& out) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: out = PadButton::A; return true;
    case SDL_CONTROLLER_BUTTON_B: out = PadButton::B; return true;
    case SDL_CONTROLLER_BUTTON_X: out = PadButton::X; return true;
    case SDL_CONTROLLER_BUTTON_Y: out = PadButton::Y; return true;
    case SDL_CONTROLLER_BUTTON_BACK: out = PadButton::Back; return true;
    case SDL_CONTROLLER_BUTTON_START: out = PadButton::Start; return true;
    case SDL_CONTROLLER_BUTTON_GUIDE: out = PadButton::Guide; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: out = PadButton::LeftShoulder; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: out = PadButton::RightShoulder; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: out = PadButton::DpadUp; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = PadButton::DpadDown; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = PadButton::DpadLeft; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = PadButton::DpadRight; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: out = PadButton::LeftStick; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: out = PadButton::RightStick; return true;
    default: return false;
    }
}

// A portrait size that fits the usable area of the display.
void FitToDisplay(int display, int& w, int& h) {
    // Set first, so that a failed display query still leaves a complete size behind.
    w = kDefaultWidth;
    h = kDefaultHeight;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.h <= 0) return;
    const int maxH = int(usable.h * 0.9);
    // A usable height of 800 gives maxH = 720, so the window becomes 720 * 9 / 16 = 405 wide. On a
    // very low display the height stops at kMinSide.
    if (h > maxH) {
        h = std::max(kMinSide, maxH);
        w = h * 9 / 16;
    }
}
} // namespace

std::unique_ptr<Backend> CreateSdlBackend(const BackendOptions& options) { return SdlBackend::Create(options); }

std::unique_ptr<SdlBackend> SdlBackend::Create(const BackendOptions& options) {
    // The mouse must not produce finger events, while touch may produce mouse events. The latter
    // carry SDL_TOUCH_MOUSEID, which is how PollEvents tells them apart and drops them.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(std::string("Cannot open a window (") + SDL_GetError() +
                   "); without a display, run with --headless");
        return nullptr;
    }
    // With no display SDL falls back to its invisible drivers; that is only wanted when asked
    // for by name (tests run the backend on "dummy").
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // With SDL_VIDEODRIVER=dummy the dummy driver is accepted; with the variable unset, the same
    // driver counts as having no display.
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(requested && driver == requested)) {
        Log::Error("Cannot open a window: no display found; run with --headless to play without one");
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);  // optional: no pads is fine

    int w = options.width, h = options.height;
    // One missing dimension replaces both, so a width given without a height is not used.
    if (w <= 0 || h <= 0) FitToDisplay(0, w, h);
    std::unique_ptr<SdlBackend> self(new SdlBackend());
    self->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                     SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!self->window_) {
        Log::Error(std::string("Cannot open a window (") + SDL_GetError() +
                   "); without a display, run with --headless");
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
        return nullptr;
    }
    SDL_SetWindowMinimumSize(self->window_, kMinSide * 9 / 16, kMinSide);
    const Uint32 vsync = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    // -1 takes the first driver that meets the flags. If there is none, the software renderer is
    // tried without the vsync flag.
    self->renderer_ = SDL_CreateRenderer(self->window_, -1, SDL_RENDERER_ACCELERATED | vsync);
    if (!self->renderer_) self->renderer_ = SDL_CreateRenderer(self->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!self->renderer_) {
        Log::Error(std::string("Cannot create a renderer: ") + SDL_GetError());
        return nullptr;  // the destructor closes the window
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(self->renderer_, &info);
    Log::Info(std::string("Window: ") + std::to_string(w) + " x " + std::to_string(h) + " on the \"" +
              SDL_GetCurrentVideoDriver() + "\" video driver, \"" + (info.name ? info.name : "?") + "\" renderer");
    self->device_ = std::make_unique<SdlRenderDevice>(self->renderer_);
    self->UpdateDrawableSize();
    Graphics::SetDevice(self->device_.get());
    return self;
}

// The order matters. The state is read from the live window, Graphics drops its pointer before the
// device is freed, and the device goes before the renderer so that texture copies outliving it
// skip SDL_DestroyTexture; SDL_DestroyRenderer frees those textures itself. placed_ is still false
// when no renderer could be made or nothing was polled, and then the hidden window does not
// overwrite the saved state.
SdlBackend::~SdlBackend() {
    if (placed_) SaveWindowState();
    if (Graphics::device() == static_cast<RenderDevice*>(device_.get())) Graphics::SetDevice(nullptr);
    device_.reset();
    for (SDL_GameController* pad : controllers_) SDL_GameControllerClose(pad);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
}

// The counter starts at an arbitrary point, so only the difference between two readings means
// anything.
double SdlBackend::NowSeconds() { return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency()); }

// Asks the renderer for real pixels, which exceed the window size on a high-DPI display. If that
// fails, the window size stands in, as if one point were one pixel.
void SdlBackend::UpdateDrawableSize() {
    if (SDL_GetRendererOutputSize(renderer_, &drawableW_, &drawableH_) != 0)
        SDL_GetWindowSize(window_, &drawableW_, &drawableH_);
    Graphics::SetTargetSize(drawableW_, drawableH_);
}

// Scales points to pixels, then moves the origin to the view's bottom-left corner. In a 540 x 960
// window with a 1080 x 1920 drawable and a view filling it, (100, 200) becomes pixel (200, 400)
// and then screen (200, 1920 - 400 = 1520). Points in the letterbox bars are not clamped and land
// outside the view. Returns false, with sx and sy unset, while the window has no area.
bool SdlBackend::WindowToScreen(float wx, float wy, float& sx, float& sy) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    if (ww <= 0 || wh <= 0) return false;
    const float px = wx * float(drawableW_) / float(ww), py = wy * float(drawableH_) / float(wh);
    const PixelRect view = Graphics::viewport();
    sx = px - float(view.x);
    sy = float(view.height) - (py - float(view.y));
    return true;
}

void SdlBackend::PlaceWindowFromSavedState() {
    // Set before the file is touched, so a missing or bad file is not tried again at the next
    // poll.
    placed_ = true;
    const std::string& data = Application::persistentDataPath();
    statePath_ = data.empty() ? std::string() : Files::Join(data, "window.json");
    bool fullscreen = false;
    if (!statePath_.empty()) {
        if (auto text = Files::Read(statePath_, 4096)) {
            // Exceptions are turned off: malformed text gives a discarded value, which fails the
            // is_object tests below.
            auto doc = nlohmann::json::parse(*text, nullptr, false);
            // Accepts only whole numbers within kMaxSide either way. On failure out keeps its
            // value, and the range is checked in 64 bits before narrowing to int.
            auto intAt = [&](const char* key, int& out) {
                if (!doc.is_object() || !doc.contains(key) || !doc[key].is_number_integer()) return false;
                const auto v = doc[key].get<int64_t>();
                if (v < -kMaxSide || v > kMaxSide) return false;
                out = int(v);
                return true;
            };
            int x = 0, y = 0, w = 0, h = 0;
            if (intAt("width", w) && intAt("height", h) && w >= kMinSide * 9 / 16 && h >= kMinSide) {
                // A size saved on a bigger display is cut down to this one.
                SDL_Rect usable;
                if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
                    w = std::min(w, usable.w);
                    h = std::min(h, usable.h);
                }
                SDL_SetWindowSize(window_, w, h);
                // Remembered now because the window may go fullscreen below, and SaveWindowState
                // then needs the windowed size.
                lastWindowed_ = {x, y, w, h};
                if (intAt("x", x) && intAt("y", y)) {
                    // Only where some display can show the title bar; else keep it centred.
                    const int displays = SDL_GetNumVideoDisplays();
                    for (int i = 0; i < displays; ++i) {
                        SDL_Rect b;
                        // At least 64 units must overlap sideways, and the top edge must be on the
                        // display. For a 1920 x 1080 display at (0, 0), x may run from -63 to 1855
                        // and y from 0 to 1015.
                        if (SDL_GetDisplayBounds(i, &b) == 0 && x + 64 > b.x && x < b.x + b.w - 64 && y >= b.y &&
                            y < b.y + b.h - 64) {
                            SDL_SetWindowPosition(window_, x, y);
                            lastWindowed_.x = x, lastWindowed_.y = y;
                            break;
                        }
                    }
                }
            } else if (!doc.is_discarded()) {
                // Reached when the text parsed but lacks a valid width and height; the fullscreen
                // flag is still honoured afterwards.
                Log::Warning("Window state " + statePath_ + " has no usable size; using the default");
            }
            if (doc.is_object() && doc.contains("fullscreen") && doc["fullscreen"].is_boolean())
                fullscreen = doc["fullscreen"].get<bool>();
        }
    }
    // Shown only after sizing and moving, so the window does not jump in view. Fullscreen comes
    // last, which leaves SDL the windowed size to return to.
    SDL_ShowWindow(window_);
    if (fullscreen) SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    UpdateDrawableSize();
}

void SdlBackend::SaveWindowState() {
    // Cleared even if the write fails below, so a folder that cannot be written gives one warning
    // per change rather than one every second.
    stateDirty_ = false;
    if (statePath_.empty()) return;
    // The desktop flag contains the plain fullscreen bit, so either kind of fullscreen counts.
    const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    nlohmann::json doc;
    // Keep the windowed size and place when fullscreen: that is what comes back on restore.
    if (!fullscreen || !lastWindowed_.empty()) {
        int x = 0, y = 0, w = 0, h = 0;
        if (fullscreen) {
            x = lastWindowed_.x, y = lastWindowed_.y, w = lastWindowed_.width, h = lastWindowed_.height;
        } else {
            SDL_GetWindowPosition(window_, &x, &y);
            SDL_GetWindowSize(window_, &w, &h);
        }
        doc["x"] = x;
        doc["y"] = y;
        doc["width"] = w;
        doc["height"] = h;
    }
    doc["fullscreen"] = fullscreen;
    if (!Files::WriteAtomic(statePath_, doc.dump(1)))
        Log::Warning("Cannot save the window state to " + statePath_);
}

void SdlBackend::ToggleFullscreen() {
    const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (!fullscreen) {
        // Must be read before the switch; afterwards SDL would report the fullscreen size and
        // place.
        SDL_GetWindowPosition(window_, &lastWindowed_.x, &lastWindowed_.y);
        SDL_GetWindowSize(window_, &lastWindowed_.width, &lastWindowed_.height);
    }
    SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    UpdateDrawableSize();
    stateDirty_ = true;
}

// Handles the whole queue in one call and appends to out without clearing it. The first call also
// places the window, so it must come after the data path is set.
void SdlBackend::PollEvents(std::vector<AppEvent>& out) {
    if (!placed_) PlaceWindowFromSavedState();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: out.push_back(AppEvent::Quit); break;
        case SDL_APP_WILLENTERBACKGROUND:
            minimized_ = true;
            UpdatePause(out);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            minimized_ = false;
            UpdatePause(out);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST:
                // A repeated loss is ignored, so held input is released and the event sent once
                // per change.
                if (!focused_) break;
                focused_ = false;
                Input::ReleaseAll();
                out.push_back(AppEvent::FocusLost);
                UpdatePause(out);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                if (focused_) break;
                focused_ = true;
                // Before FocusGained, so a listener hears Resumed first. If the window is still
                // marked minimised, no Resumed is sent yet.
                UpdatePause(out);
                out.push_back(AppEvent::FocusGained);
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                minimized_ = true;
                UpdatePause(out);
                break;
            case SDL_WINDOWEVENT_RESTORED:
                // Restoring alone does not resume the game: while focused_ is false, UpdatePause
                // sees no change.
                minimized_ = false;
                UpdatePause(out);
                break;
            // SDL can send both for one resize. Handling them alike is harmless, as the second
            // only reads the same size again.
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
                UpdateDrawableSize();
                stateDirty_ = true;
                break;
            case SDL_WINDOWEVENT_MOVED: stateDirty_ = true; break;
            default: break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            // Goes to Input as a device back action on the press alone, and never through MapKey.
            if (e.key.keysym.scancode == SDL_SCANCODE_AC_BACK) {
                if (down) Input::FeedDeviceBack();
                break;
            }
            // Without this, holding F11 would flip fullscreen over and over.
            if (down && e.key.repeat) break;
            if (down && e.key.keysym.scancode == SDL_SCANCODE_F11) ToggleFullscreen();
            Input::FeedKey(MapKey(e.key.keysym.scancode), down);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Fingers arrive as their own events below, so taking their mouse copies too would
            // press the pointer twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            float x, y;
            if (!WindowToScreen(float(e.button.x), float(e.button.y), x, y)) break;
            if (e.type == SDL_MOUSEBUTTONDOWN) Input::FeedPointerDown({x, y});
            else Input::FeedPointerUp({x, y});
            break;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            float x, y;
            if (WindowToScreen(float(e.motion.x), float(e.motion.y), x, y)) Input::FeedPointerMove({x, y});
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // Finger positions are fractions of the window, so they become points first: 0.5
            // across a 540 wide window is 270. WindowToScreen then treats them like mouse
            // positions.
            int ww = 0, wh = 0;
            SDL_GetWindowSize(window_, &ww, &wh);
            float x, y;
            if (!WindowToScreen(e.tfinger.x * float(ww), e.tfinger.y * float(wh), x, y)) break;
            if (e.type == SDL_FINGERDOWN) Input::FeedPointerDown({x, y});
            else if (e.type == SDL_FINGERUP) Input::FeedPointerUp({x, y});
            else Input::FeedPointerMove({x, y});
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // Here which is a device index, good only for opening; on removal it is an instance
            // id. That is why the loop below compares ids. Pads already plugged in at start are
            // also announced this way.
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) controllers_.push_back(pad);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            for (auto it = controllers_.begin(); it != controllers_.end(); ++it) {
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
                    SDL_GameControllerClose(*it);
                    controllers_.erase(it);
                    // erase has invalidated the iterator, so the loop must end here.
                    break;
                }
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            PadButton b;
            if (MapPad(e.cbutton.button, b)) Input::FeedPadButton(b, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        }
        default: break;
        }
    }
    // Resizing sends a stream of events: save at most once a second, and at exit.
    if (stateDirty_ && NowSeconds() - lastSave_ > 1.0) {
        lastSave_ = NowSeconds();
        SaveWindowState();
    }
}

// Merges focus and minimising into one state and reports only its changes. Losing focus and then
// being minimised gives a single Paused; both must be undone before Resumed follows.
void SdlBackend::UpdatePause(std::vector<AppEvent>& out) {
    const bool shouldPause = !focused_ || minimized_;
    if (shouldPause == paused_) return;
    paused_ = shouldPause;
    out.push_back(paused_ ? AppEvent::Paused : AppEvent::Resumed);
}

// The back buffer is undefined after this, so a screenshot has to be read earlier.
void SdlBackend::Present() { SDL_RenderPresent(renderer_); }

} // namespace gf
