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
// Code points of UTF-8 text; malformed bytes are skipped.
std::vector<WPARAM> codePointsOf(const char* text);
