// A window made as the viewer makes it: what CreateWindowExA delivers
// before it returns, the device context of a CS_OWNDC class, what
// ShowWindow and UpdateWindow deliver, and whether BeginPaint and EndPaint
// leave a second WM_PAINT. The runner notes the window's client area on
// the screen and ends the program with F12.
#include "tests/conformance/conformance.h"

#include <cstdio>

namespace {

HDC createDC = nullptr;

void logPaint(HWND hwnd) {
    PAINTSTRUCT paint = {};
    beginCall("BeginPaint");
    HDC dc = BeginPaint(hwnd, &paint);
    endCall("BeginPaint = %s, the own DC: %d, rcPaint at (%d,%d) %s", handleName("hdc", dc), dc == createDC ? 1 : 0,
            (int)paint.rcPaint.left, (int)paint.rcPaint.top,
            clientSizeText(frameDifference(), (int)(paint.rcPaint.right - paint.rcPaint.left),
                           (int)(paint.rcPaint.bottom - paint.rcPaint.top)));
    beginCall("EndPaint");
    BOOL ended = EndPaint(hwnd, &paint);
    endCall("EndPaint = %d", ended);
}

LRESULT windowHandler(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        createDC = GetDC(hwnd);
        HDC again = GetDC(hwnd);
        logRow("GetDC = %s, again = %s", handleName("hdc", createDC), handleName("hdc", again));
        logRow("WindowFromDC = %s", handleName("hwnd", WindowFromDC(createDC)));
        return 0;
    }
    case WM_PAINT:
        logPaint(hwnd);
        logRow("GetDC in WM_PAINT = %s", handleName("hdc", GetDC(hwnd)));
        return 0;
    default:
        return defaultCaseHandler(hwnd, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    openLog();
    logKeys(0);
    caseHandler = windowHandler;
    HWND hwnd = createCaseWindow(instance, 0, 0, 864, 864);

    logRow("show command %d", showCommand);
    beginCall("ShowWindow");
    BOOL wasVisible = ShowWindow(hwnd, showCommand);
    endCall("ShowWindow = %d", wasVisible);
    beginCall("UpdateWindow");
    BOOL updated = UpdateWindow(hwnd);
    endCall("UpdateWindow = %d", updated);
    beginCall("UpdateWindow");
    updated = UpdateWindow(hwnd);
    endCall("UpdateWindow = %d", updated);
    logRow("-- shown");
    return runMessageLoop();
}
