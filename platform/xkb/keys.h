// Keys of an XKB keymap in Win32's terms: the vocabulary the X11 and Wayland
// backends share, since an X server and a compositor both describe keys by
// XKB keysyms and by evdev codes (the X key code less 8). Nothing here talks
// to a window system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/core/backend.h"

// Win32's virtual key of a keysym; 0 where it has none.
WPARAM virtualKeyOfKeysym(std::uint32_t keysym);
// The spacing form of a dead key's accent (dead_acute: U+00B4), which a dead
// key gives as its dead character; 0 for any other keysym.
WPARAM accentOfDeadKey(std::uint32_t keysym);
// Set-1 scan code and extended flag of an evdev key code.
void scanCodeOfEvdev(unsigned evdev, KeyEvent* key);
// Code points of `length` bytes of UTF-8 text; malformed bytes are skipped.
std::vector<WPARAM> codePointsOf(const char* text, std::size_t length);
inline std::vector<WPARAM> codePointsOf(const char* text) { return codePointsOf(text, std::strlen(text)); }
