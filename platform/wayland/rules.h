// The backend's own rules, apart from the compositor so that they are tested
// without one: keys of the compositor's keymap in Win32's terms, the
// surface's scale, and the outputs: their size as clients see them and the
// one that stands for the primary monitor.
//
// Keys of the compositor's keymap in Win32's terms, by the X11 backend's
// rules: the virtual key from the key's unshifted keysym in the layout in use
// (the first layout's where that gives none: a Cyrillic layout's letters),
// the set-1 scan code from the evdev code, the modifiers as the key leaves
// them. Nothing here needs a compositor.
#pragma once

#include <xkbcommon/xkbcommon.h>

#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/xkb/keys.h"

// The virtual key of an evdev key code under the state's keymap and layout.
WPARAM virtualKeyOfEvdev(xkb_state* state, unsigned evdev);
// The key event of a press or release of `evdev`, from the state as it is
// before the event (the compositor sends the modifiers after the key):
// virtual key, scan code, and the modifiers as the key leaves them. No
// characters.
KeyEvent keyEventOf(xkb_state* state, unsigned evdev, int down, int repeat);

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

// An output's size in the space clients see, from its current mode and its
// transform (wl_output's, 0 to 7): an output turned a quarter or three
// quarters, flipped or not, has its mode's width and height swapped.
void turnedSizeOf(int modeWidth, int modeHeight, int transform, int* width, int* height);

// What the primary monitor is chosen by: an output's name (wl_output's or
// xdg-output's; empty until told) and whether its current mode is known.
struct OutputIdentity {
    std::string name;
    int hasMode;
};
// The output Win32's primary monitor stands for, as an index into the
// outputs in the order the compositor reported them; -1 while none has a
// mode. `stated` is the compositor's own order of outputs by name, where it
// states one (KDE's output order, or its primary output alone): the first
// of it that is a known output with a mode. Where it states none, or names
// none of those, the first output reported that has a mode.
int primaryIndexOf(const std::vector<OutputIdentity>& outputs, const std::vector<std::string>& stated);
