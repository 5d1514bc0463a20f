// The pixel formats of the display, as the backend lists them, in the window
// system's order; format n (1-based) is entry n - 1.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct PixelFormat {
    PIXELFORMATDESCRIPTOR description;
    int slow;               // the configuration carries a caveat
    // The backend's own handles, opaque to the core: what a window of the
    // format is made with, and what a context for it is made from.
    unsigned long nativeHandle;
    void* config;
};

// Enumerated on first use, and again after the backend says they changed;
// empty when the display offers no OpenGL.
const std::vector<PixelFormat>& pixelFormats(void);
// Why pixelFormats() is empty, as the backend says it, as a clause.
std::string noPixelFormatReason(void);

// The 1-based index of the format closest to the request, or 0 when none has
// every property the request requires. The rules:
//   required: each of PFD_DRAW_TO_WINDOW, PFD_DRAW_TO_BITMAP, PFD_SUPPORT_GDI,
//             PFD_SUPPORT_OPENGL asked for, and the pixel type;
//   then, each rule deciding only between formats the previous ones tie:
//   double buffering as asked (unless PFD_DOUBLEBUFFER_DONTCARE), stereo as
//   asked, then colour, alpha, depth (unless PFD_DEPTH_DONTCARE), stencil,
//   accumulation and auxiliary buffers, each by the same size rule: a size
//   that holds the request beats one that does not, and among those the
//   closest wins (so 8 colour bits asked on a 24-bit screen gives 24, and a
//   16-bit depth request takes 16 over 24 over 0); then a format without a
//   caveat; then the lowest index.
int closestPixelFormat(const std::vector<PixelFormat>& formats, const PIXELFORMATDESCRIPTOR& request);
// The format ChoosePixelFormat gives the request most OpenGL windows make: a
// double-buffered RGBA window format of the screen's colours with a 16-bit
// depth buffer and nothing else. A backend may ready a context for it before
// the program asks for one; 0 where no format fits.
int likelyPixelFormat(const std::vector<PixelFormat>& formats);
