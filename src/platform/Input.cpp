/*
 * Turns device events into state that callers can poll once per frame. The Feed calls write into
 * one shared State, where held flags last until release while down and up flags mark changes;
 * pointer changes are also queued as events. The queries only read that state. EndFrame has to run
 * after a frame's readers, or the same press would count as new in the next frame. The Inject
 * helpers go through the Feed calls, so injected input passes the same filters.
 */
#include "platform/Input.h"

#include "platform/Camera.h"
#include "platform/Graphics.h"

#include <algorithm>
#include <array>

namespace gf {

namespace {
// Count stands last in both enums, so it equals the number of entries and can size the arrays; new
// entries must go before it.
constexpr size_t kKeys = size_t(Key::Count);
constexpr size_t kButtons = size_t(PadButton::Count);

// Down and up record changes, not calls: a repeated press while held sets nothing, and a release
// without a press gives no up. Press then release in one frame leaves down and up true and held
// false.
struct Flags {
    bool held = false, down = false, up = false;
    void Press() {
        if (!held) down = true;
        held = true;
    }
    void Release() {
        if (held) up = true;
        held = false;
    }
};

struct State {
    std::array<Flags, kKeys> keys{};
    std::array<Flags, kButtons> pads{};
    Flags pointer;
    Vector2 pointerScreen{0, 0};
    Vector2 pressScreen{0, 0};  // where this frame's first press landed (tap side)
    bool pressThisFrame = false;
    bool deviceBack = false;
    std::vector<PointerEvent> events;
};

State& S() {
    // Built on first use. Clearing the vector keeps its capacity, so a frame with up to 64 events
    // allocates nothing.
    static State s = [] {
        State init;
        init.events.reserve(64);
        return init;
    }();
    return s;
}

Vector2 ClampToView(Vector2 p) {
    return {std::clamp(p.x, 0.0f, float(Graphics::screenWidth())), std::clamp(p.y, 0.0f, float(Graphics::screenHeight()))};
}

bool InsideView(Vector2 p) {
    return p.x >= 0.0f && p.y >= 0.0f && p.x <= float(Graphics::screenWidth()) && p.y <= float(Graphics::screenHeight());
}

void Push(PointerEventType type, Vector2 screen) {
    State& s = S();
    // Only the list stops growing at the cap; the callers update flags and position before they
    // push.
    if (s.events.size() >= 256) return;  // a flood of moves in one frame: keep the first ones
    s.events.push_back({type, screen, Input::ScreenToDesign(screen)});
}

// No range check here, unlike GetKeyDown: pass only real enumerators, never Count.
bool KeyDown(Key k) { return S().keys[size_t(k)].down; }
bool PadDown(PadButton b) { return S().pads[size_t(b)].down; }
} // namespace

Vector2 Input::ScreenToDesign(Vector2 screen) {
    // The lower bound of 1 prevents a division by zero while the view has no size. With a design
    // width of 1152 and a view 576 wide, x = 144 becomes 288.
    const float w = float(std::max(1, Graphics::screenWidth())), h = float(std::max(1, Graphics::screenHeight()));
    return {screen.x * Camera::kDesignWidth / w, screen.y * Camera::kDesignHeight / h};
}

Vector2 Input::DesignToScreen(Vector2 design) {
    return {design.x * float(Graphics::screenWidth()) / Camera::kDesignWidth,
            design.y * float(Graphics::screenHeight()) / Camera::kDesignHeight};
}

Vector2 Input::pointerPosition() { return S().pointerScreen; }
Vector2 Input::pointerDesignPosition() { return ScreenToDesign(S().pointerScreen); }
bool Input::pointerDown() { return S().pointer.down; }
bool Input::pointerUp() { return S().pointer.up; }
bool Input::pointerHeld() { return S().pointer.held; }
// The span looks into the live vector: feeding more events can invalidate it, and EndFrame empties
// it.
std::span<const PointerEvent> Input::pointerEvents() { return S().events; }

bool Input::GetKey(Key key) { return key < Key::Count && S().keys[size_t(key)].held; }
bool Input::GetKeyDown(Key key) { return key < Key::Count && S().keys[size_t(key)].down; }
bool Input::GetKeyUp(Key key) { return key < Key::Count && S().keys[size_t(key)].up; }
bool Input::GetPadButton(PadButton b) { return b < PadButton::Count && S().pads[size_t(b)].held; }
bool Input::GetPadButtonDown(PadButton b) { return b < PadButton::Count && S().pads[size_t(b)].down; }

bool Input::anyKeyDown() {
    const State& s = S();
    if (s.pointer.down || s.deviceBack) return true;
    for (const Flags& f : s.keys)
        if (f.down) return true;
    for (const Flags& f : s.pads)
        if (f.down) return true;
    return false;
}

bool Input::BackPressed() {
    return S().deviceBack || KeyDown(Key::Escape) || PadDown(PadButton::B) || PadDown(PadButton::Back);
}

bool Input::LeftTapPressed() {
    const State& s = S();
    if (KeyDown(Key::Left) || KeyDown(Key::A) || PadDown(PadButton::DpadLeft) || PadDown(PadButton::LeftShoulder))
        return true;
    // The halves share no pixel: in a view 1000 wide, x = 499 is left and x = 500 is right. Only
    // the frame's first press is tested, so a second tap cannot change the side.
    return s.pressThisFrame && s.pressScreen.x < float(Graphics::screenWidth()) * 0.5f;
}

bool Input::RightTapPressed() {
    const State& s = S();
    if (KeyDown(Key::Right) || KeyDown(Key::D) || PadDown(PadButton::DpadRight) || PadDown(PadButton::RightShoulder))
        return true;
    return s.pressThisFrame && s.pressScreen.x >= float(Graphics::screenWidth()) * 0.5f;
}

bool Input::SubmitPressed() { return KeyDown(Key::Enter) || KeyDown(Key::Space) || PadDown(PadButton::A); }

void Input::FeedPointerDown(Vector2 screen) {
    State& s = S();
    if (!InsideView(screen)) return;  // a press in the letterbox bars is not a tap
    if (s.pointer.held) return;       // a second finger while one is down: ignored
    s.pointerScreen = screen;
    s.pointer.Press();
    if (!s.pressThisFrame) {
        s.pressThisFrame = true;
        s.pressScreen = screen;
    }
    Push(PointerEventType::Down, screen);
}

// Moves are queued whether or not the pointer is held, so hovering is reported too.
void Input::FeedPointerMove(Vector2 screen) {
    State& s = S();
    s.pointerScreen = ClampToView(screen);
    Push(PointerEventType::Move, s.pointerScreen);
}

void Input::FeedPointerUp(Vector2 screen) {
    State& s = S();
    // A press that FeedPointerDown refused never set held, so its release is dropped here as well.
    if (!s.pointer.held) return;
    s.pointerScreen = ClampToView(screen);
    s.pointer.Release();
    Push(PointerEventType::Up, s.pointerScreen);
}

void Input::FeedPointerCancel() {
    State& s = S();
    if (!s.pointer.held) return;
    // Cleared directly instead of through Release, which would set up and make the cancel look
    // like a finished tap.
    s.pointer.held = false;
    Push(PointerEventType::Cancel, s.pointerScreen);
}

void Input::FeedKey(Key key, bool pressed) {
    // Unknown is refused, so its slot stays false and GetKey(Key::Unknown) returns false.
    if (key == Key::Unknown || key >= Key::Count) return;
    Flags& f = S().keys[size_t(key)];
    pressed ? f.Press() : f.Release();
}

void Input::FeedPadButton(PadButton button, bool pressed) {
    if (button >= PadButton::Count) return;
    Flags& f = S().pads[size_t(button)];
    pressed ? f.Press() : f.Release();
}

void Input::FeedDeviceBack() { S().deviceBack = true; }

void Input::ReleaseAll() {
    State& s = S();
    for (Flags& f : s.keys) f.held = false;
    for (Flags& f : s.pads) f.held = false;
    FeedPointerCancel();
}

void Input::InjectTap(Vector2 screen) {
    FeedPointerDown(screen);
    FeedPointerUp(screen);
}

void Input::InjectDesignTap(Vector2 design) { InjectTap(DesignToScreen(design)); }

void Input::InjectKeyPress(Key key) {
    FeedKey(key, true);
    FeedKey(key, false);
}

void Input::InjectPadPress(PadButton button) {
    FeedPadButton(button, true);
    FeedPadButton(button, false);
}

// Held flags and the pointer position carry over into the next frame.
void Input::EndFrame() {
    State& s = S();
    for (Flags& f : s.keys) f.down = f.up = false;
    for (Flags& f : s.pads) f.down = f.up = false;
    s.pointer.down = s.pointer.up = false;
    s.pressThisFrame = false;
    s.deviceBack = false;
    s.events.clear();
}

void Input::Reset() {
    State& s = S();
    s.keys = {};
    s.pads = {};
    s.pointer = {};
    s.pointerScreen = {0, 0};
    // pressScreen can keep its old value, since it is read only while pressThisFrame is true.
    s.pressThisFrame = false;
    s.deviceBack = false;
    s.events.clear();
}

} // namespace gf
