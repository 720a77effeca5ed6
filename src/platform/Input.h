#pragma once
// Input: pointer (mouse and touch as one), keyboard, gamepad and the game's own queries.
//
// Frame contract: the backend feeds events during its poll (frame step 1; tests and the bot
// inject them between frames or at any time); everything a frame reads was fed before its
// Update. "Down"/"Up" flags are true for the one frame in which the event arrived, "held" while
// the key or button stays pressed; they are cleared after the frame is drawn. A press and release
// inside one frame gives Down and Up in that frame and no hold.
//
// Pointer: the primary pointer (left mouse button or the first finger) in screen pixels of the
// game view (origin bottom-left, y up; see Graphics.h), and in design units (0..1152 x 0..2048,
// same orientation). Positions outside the game view (the letterbox bars) are clamped to its edge
// for the position, and presses that start in the bars are ignored. `pointerEvents()` lists
// this frame's down/move/up events in arrival order (the UI's event system reads them).
//
// Game queries: BackPressed (Escape, Android back, gamepad B or Back), LeftTapPressed /
// RightTapPressed (←/→, A/D, d-pad left/right, left/right shoulder, or a pointer press on the
// left/right half of the game view), SubmitPressed (Enter, keypad Enter, Space, gamepad A).

#include "platform/Math.h"

#include <cstdint>
#include <span>
#include <vector>

namespace gf {

// Keys the game uses (a backend maps its key codes to these; others are ignored).
enum class Key : uint8_t {
    Unknown, Left, Right, Up, Down, A, D, W, S, Escape, Enter, Space, Backspace, Tab, F11,
    Count
};

// Gamepad buttons in the layout of a common console pad (A bottom, B right).
enum class PadButton : uint8_t {
    A, B, X, Y, Back, Start, Guide, LeftShoulder, RightShoulder, DpadUp, DpadDown, DpadLeft, DpadRight,
    LeftStick, RightStick, Count
};

enum class PointerEventType : uint8_t { Down, Move, Up, Cancel };

struct PointerEvent {
    PointerEventType type;
    Vector2 screen;  // screen pixels, bottom-left origin
    Vector2 design;  // design units
};

class Input {
public:
    // ---- pointer -------------------------------------------------------------------------
    static Vector2 pointerPosition();        // screen pixels
    static Vector2 pointerDesignPosition();  // design units
    static bool pointerDown();   // pressed this frame
    static bool pointerUp();     // released this frame
    static bool pointerHeld();
    static std::span<const PointerEvent> pointerEvents();

    // ---- keys and pads -------------------------------------------------------------------
    static bool GetKey(Key key);
    static bool GetKeyDown(Key key);
    static bool GetKeyUp(Key key);
    static bool GetPadButton(PadButton button);
    static bool GetPadButtonDown(PadButton button);
    static bool anyKeyDown();  // any key, pad button or pointer press this frame

    // ---- game queries --------------------------------------------------------------------
    static bool BackPressed();
    static bool LeftTapPressed();
    static bool RightTapPressed();
    static bool SubmitPressed();

    // ---- feeding (backends) and injection (tests, the bot) -------------------------------
    // Screen-pixel positions (bottom-left origin) of the game view.
    static void FeedPointerDown(Vector2 screen);
    static void FeedPointerMove(Vector2 screen);
    static void FeedPointerUp(Vector2 screen);
    // A press that ends without a release at a point (focus lost, touch cancelled).
    static void FeedPointerCancel();
    static void FeedKey(Key key, bool pressed);
    static void FeedPadButton(PadButton button, bool pressed);
    // The back key of a device (Android back): counts as BackPressed only.
    static void FeedDeviceBack();
    // Lost focus: releases everything held (no Up flags, a pointer Cancel event).
    static void ReleaseAll();

    // Injection helpers: a whole tap (down + up in one frame) at a screen point or in design
    // units, and a key press + release.
    static void InjectTap(Vector2 screen);
    static void InjectDesignTap(Vector2 design);
    static void InjectKeyPress(Key key);
    static void InjectPadPress(PadButton button);

    // Design units <-> screen pixels of the current game view.
    static Vector2 ScreenToDesign(Vector2 screen);
    static Vector2 DesignToScreen(Vector2 design);

    // Engine side: clears the per-frame flags (after drawing).
    static void EndFrame();
    static void Reset();
};

} // namespace gf
