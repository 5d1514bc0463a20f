// The window's pixel format.
#pragma once

#include <windows.h>

// Sets a double-buffered RGBA format with a 16-bit depth buffer, the closest
// the device offers, on the window's device context. Returns only once it is
// set; otherwise shows the failure and ends the process with status 1.
void setupPixelFormat(HDC dc);

// The one fatal path, for a window that cannot be rendered to: the text in a
// box "Error" with the error icon over the window of the device context, then
// the normal exit with status 1. Does not return.
[[noreturn]] void failRendering(HDC dc, const char* text);

// The request setupPixelFormat makes, every field set: 40 bytes, version 1,
// draw to window, OpenGL, double buffer, RGBA, 8 colour bits, 16 depth bits.
void fillPixelFormatRequest(PIXELFORMATDESCRIPTOR* request);
