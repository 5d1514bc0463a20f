/*
 * Asks for a pixel format and sets the closest match on a window's device context.
 * setupPixelFormat fills a request, has the system turn it into a format index, then applies that
 * index. If either step fails, control passes to failRendering, which ends the process.
 */
#include "gl/pixel_format.h"

#include <cstdlib>

void failRendering(HDC dc, const char* text) {
    MessageBoxA(WindowFromDC(dc), text, "Error", MB_ICONERROR | MB_OK);
    std::exit(1);
}

void fillPixelFormatRequest(PIXELFORMATDESCRIPTOR* request) {
    request->nSize = sizeof(PIXELFORMATDESCRIPTOR);
    request->nVersion = 1;
    request->dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request->iPixelType = PFD_TYPE_RGBA;
    request->cColorBits = 8;  // a request, not a condition: the closest format is taken
    request->cRedBits = 0;
    request->cRedShift = 0;
    request->cGreenBits = 0;
    request->cGreenShift = 0;
    request->cBlueBits = 0;
    request->cBlueShift = 0;
    request->cAlphaBits = 0;
    request->cAlphaShift = 0;
    request->cAccumBits = 0;
    request->cAccumRedBits = 0;
    request->cAccumGreenBits = 0;
    request->cAccumBlueBits = 0;
    request->cAccumAlphaBits = 0;
    request->cDepthBits = 16;
    request->cStencilBits = 0;
    request->cAuxBuffers = 0;
    request->iLayerType = PFD_MAIN_PLANE;
    request->bReserved = 0;
    request->dwLayerMask = 0;
    request->dwVisibleMask = 0;
    request->dwDamageMask = 0;
}

void setupPixelFormat(HDC dc) {
    // Starts uninitialised, so the fill must write every field before ChoosePixelFormat reads it.
    PIXELFORMATDESCRIPTOR request;
    fillPixelFormatRequest(&request);

    int format = ChoosePixelFormat(dc, &request);
    // Format indices start at 1, so 0 can only mean failure.
    if (format == 0) {
        failRendering(dc, "ChoosePixelFormat failed\n");
    }
    // Windows lets a window's pixel format be set only once, so a later call cannot change it.
    if (SetPixelFormat(dc, format, &request) != TRUE) {
        failRendering(dc, "SetPixelFormat failed");
    }
}
