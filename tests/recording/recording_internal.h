// What the window-system half of the recording layer shares with its GL half.
#pragma once

#include <windows.h>

#include <cstdint>
#include <initializer_list>

namespace recording {

// A fresh fake handle value, never handed out before in this process, so a
// handle kept from an earlier test can never name a new object.
std::uintptr_t newHandle();

void recordCall(const char* name, std::initializer_list<std::int64_t> args);

// The size and pixel format of the live window owning dc; false when dc is
// not the device context of a live window.
bool liveWindowOfDc(HDC dc, int* width, int* height, int* pixelFormat);

// Releases and destroys every rendering context and lets creation succeed
// again (recordingReset).
void resetContexts();

}  // namespace recording
