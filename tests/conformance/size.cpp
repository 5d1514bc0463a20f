// The viewer's size handler: every WM_SIZE calls SetWindowPos with the
// created size and SWP_NOMOVE. Logged: what the handler's own call delivers
// (the first WM_SIZE already has that size), and, driven by the runner,
// what an outside resize and a window manager's maximize deliver.
#include "tests/conformance/conformance.h"

namespace {

const int side = 864;

LRESULT sizeHandler(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SIZE) {
        // What the handler's own call brings has the window's own size.
        const char* outer = clientSizeDifference;
        clientSizeDifference = frameDifference();
        beginCall("SetWindowPos SWP_NOMOVE 864x864");
        BOOL done = SetWindowPos(hwnd, HWND_TOP, 80, 80, side, side, SWP_NOMOVE);
        endCall("SetWindowPos = %d", done);
        clientSizeDifference = outer;
        return 0;
    }
    if (message == WM_PAINT) {
        return paintNothing(hwnd);
    }
    return defaultCaseHandler(hwnd, message, wParam, lParam);
}

// Under openbox the runner resizes the window in phase 1 and maximizes it
// in phase 2. Our layer's window tells the window manager its size is
// fixed, so openbox neither resizes nor maximizes it, while Wine's window
// takes both and keeps the window manager's size.
void startPhase(int) { beginDifference("fixed-size"); }

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    openLog();
    logKeys(0);
    logMessage(WM_MOUSEMOVE, 0);
    logMessage(WM_LBUTTONDOWN, 0);
    logMessage(WM_LBUTTONUP, 0);
    caseHandler = sizeHandler;
    phaseStarted = startPhase;
    HWND hwnd = createCaseWindow(instance, 0, 0, side, side);
    beginCall("ShowWindow");
    ShowWindow(hwnd, showCommand);
    endCall("ShowWindow");
    beginCall("UpdateWindow");
    UpdateWindow(hwnd);
    endCall("UpdateWindow");
    logRow("-- shown");
    // How many paints a resize from outside brings depends on how many
    // Expose events the X server sends and when: one or more, either way.
    repeatedMessage(WM_PAINT, 1);
    // From here on a size that is not the handler's own comes from outside,
    // the same on both systems.
    clientSizeDifference = nullptr;
    return runMessageLoop();
}
