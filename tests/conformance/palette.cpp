// The palette path as far as these screens reach it. The viewer builds a
// palette only for a format with PFD_NEED_PALETTE, which no true-colour or
// 16-bit format has; the calls are made here regardless, as the viewer
// would make them: CreatePalette with its 3-3-2 ramp of 256 entries,
// SelectPalette into the window's device context (not forced into the
// background) and RealizePalette, then the three calls of its palette
// messages (UnrealizeObject, SelectPalette, RealizePalette). Logged: each
// result, and whatever palette message comes of them; WM_QUERYNEWPALETTE
// comes with the activation, as the window case shows.
#include "tests/conformance/conformance.h"

#include <cstdio>
#include <cstdlib>

namespace {

HDC windowDC = nullptr;
HPALETTE palette = nullptr;

// The viewer's ramp: red 3 bits at shift 0, green 3 at 3, blue 2 at 6.
HPALETTE createRamp(void) {
    const int count = 256;
    LOGPALETTE* description =
        static_cast<LOGPALETTE*>(std::malloc(sizeof(LOGPALETTE) + (count - 1) * sizeof(PALETTEENTRY)));
    description->palVersion = 0x300;
    description->palNumEntries = count;
    for (int i = 0; i < count; ++i) {
        description->palPalEntry[i].peRed = (BYTE)(((i >> 0) & 7) * 255 / 7);
        description->palPalEntry[i].peGreen = (BYTE)(((i >> 3) & 7) * 255 / 7);
        description->palPalEntry[i].peBlue = (BYTE)(((i >> 6) & 3) * 255 / 3);
        description->palPalEntry[i].peFlags = 0;
    }
    HPALETTE created = CreatePalette(description);
    std::free(description);
    return created;
}

void logRealize(void) {
    char entries[16];
    std::snprintf(entries, sizeof entries, "%u", RealizePalette(windowDC));
    logRow("RealizePalette = %s", differingField("realized-entries", entries));
}

void paletteCalls(HWND hwnd) {
    windowDC = GetDC(hwnd);
    logRow("the pixel format set: %d", setViewerPixelFormat(windowDC));
    palette = createRamp();
    logRow("CreatePalette = %s", handleName("hpalette", palette));
    HPALETTE previous = SelectPalette(windowDC, palette, FALSE);
    logRow("SelectPalette: a previous palette %s, not ours %d", differingField("default-palette", previous != nullptr ? "1" : "0"),
           previous != palette ? 1 : 0);
    logRealize();
    dispatchWaiting();
}

void reselect(const char* why) {
    beginCall(why);
    logRow("UnrealizeObject = %d", UnrealizeObject(palette));
    logRow("SelectPalette = %s", handleName("hpalette", SelectPalette(windowDC, palette, FALSE)));
    logRealize();
    endCall("%s", why);
}

LRESULT paletteHandler(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        paletteCalls(hwnd);
        return 0;
    case WM_QUERYNEWPALETTE:
        if (palette != nullptr) {
            reselect("reselect");
            return 1;
        }
        break;
    case WM_PALETTECHANGED:
        if (palette != nullptr && (HWND)wParam != hwnd) {
            reselect("reselect");
            return 0;
        }
        break;
    case WM_PAINT:
        return paintNothing(hwnd);
    default:
        break;
    }
    return defaultCaseHandler(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    openLog();
    logKeys(0);
    logMessage(WM_MOUSEMOVE, 0);
    caseHandler = paletteHandler;
    HWND hwnd = createCaseWindow(instance, 0, 0, 400, 400);
    showCaseWindow(hwnd, showCommand);
    dispatchWaiting();
    logRow("-- again");
    reselect("reselect");
    dispatchWaiting();
    beginCall("DestroyWindow");
    BOOL destroyed = DestroyWindow(hwnd);
    endCall("DestroyWindow = %d", destroyed);
    return runMessageLoop();
}
