// Minimize and restore under a window manager, with the viewer's size
// handler (SetWindowPos with the created size and SWP_NOMOVE on every
// WM_SIZE): what the minimize sends, what the handler's call does on an
// iconic window (it activates it, as any SetWindowPos without
// SWP_NOACTIVATE does), and what the restore sends and paints. The runner
// minimizes in phase 1, then restores the window, which no key can reach
// while it is iconic.
//
// The focus is not compared here: Wine gives the iconic window the focus
// when the handler's call activates it, where Win32 gives an active
// minimized window none (default processing of WM_ACTIVATE sets the focus
// only to a window that is not minimized; keys then come to the active
// window as system keys).
#include "tests/conformance/conformance.h"

namespace {

const int side = 864;

LRESULT sizeHandler(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SIZE) {
        beginCall("SetWindowPos SWP_NOMOVE 864x864");
        BOOL done = SetWindowPos(hwnd, HWND_TOP, 80, 80, side, side, SWP_NOMOVE);
        endCall("SetWindowPos = %d", done);
        return 0;
    }
    if (message == WM_PAINT) {
        return paintNothing(hwnd);
    }
    return defaultCaseHandler(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    openLog();
    logKeys(0);
    logMessage(WM_MOUSEMOVE, 0);
    logMessage(WM_SETFOCUS, 0);
    logMessage(WM_KILLFOCUS, 0);
    caseHandler = sizeHandler;
    HWND hwnd = createCaseWindow(instance, 0, 0, side, side);
    showCaseWindow(hwnd, showCommand);
    return runMessageLoop();
}
