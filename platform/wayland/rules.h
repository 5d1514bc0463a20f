// The backend's own rules, apart from the compositor so that they are tested
// without one: keys of the compositor's keymap in Win32's terms and the
// surface's scale.
//
// Keys of the compositor's keymap in Win32's terms, by the X11 backend's
// rules: the virtual key from the key's unshifted keysym in the layout in use
// (the first layout's where that gives none: a Cyrillic layout's letters),
// the set-1 scan code from the evdev code, the modifiers as the key leaves
// them. Nothing here needs a compositor.
#pragma once

#include <xkbcommon/xkbcommon.h>

#include "platform/core/backend.h"

// Win32's virtual key of a keysym; 0 where it has none.
WPARAM virtualKeyOfKeysym(xkb_keysym_t keysym);
// The virtual key of an evdev key code under the state's keymap and layout.
WPARAM virtualKeyOfEvdev(xkb_state* state, unsigned evdev);
// Set-1 scan code and extended flag of an evdev key code.
void scanCodeOfEvdev(unsigned evdev, KeyEvent* key);
// The key event of a press or release of `evdev`, from the state as it is
// before the event (the compositor sends the modifiers after the key):
// virtual key, scan code, and the modifiers as the key leaves them. No
// characters.
KeyEvent keyEventOf(xkb_state* state, unsigned evdev, int down, int repeat);
// The spacing form of a dead key's accent (dead_acute: U+00B4), which a dead
// key gives as its dead character; 0 for any other keysym.
WPARAM accentOfDeadKey(xkb_keysym_t keysym);
// Code points of UTF-8 text; malformed bytes are skipped.
std::vector<WPARAM> codePointsOf(const char* text);

// How a client area of width x height device pixels is shown at a scale.
// An integer output scale is the buffer scale, and the drawable takes the
// client area rounded up to its multiple (the picture one pixel taller or
// wider at most, and sharp); a fractional scale (in 120ths, 0 for none), where
// the compositor has viewporter, takes a buffer of the client area with a
// viewport to the size in the compositor's units.
struct SurfaceScale {
    int bufferScale;
    int bufferWidth;  // the drawable, in device pixels
    int bufferHeight;
    int logicalWidth;  // the surface in the compositor's units
    int logicalHeight;
    int viewported;  // a viewport sets the surface's size
};
SurfaceScale surfaceScaleOf(int width, int height, int outputScale, int preferred120, int haveViewport);
