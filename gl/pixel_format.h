// The window's pixel format.
#pragma once

#include <windows.h>

// Sets a double-buffered RGBA format with a 16-bit depth buffer, the closest
// the device offers, on the window's device context. Returns only once it is
// set; otherwise shows the failure and ends the process with status 1.
void setupPixelFormat(HDC dc);

// The request setupPixelFormat makes, every field set: 40 bytes, version 1,
// draw to window, OpenGL, double buffer, RGBA, 8 colour bits, 16 depth bits.
void fillPixelFormatRequest(PIXELFORMATDESCRIPTOR* request);
