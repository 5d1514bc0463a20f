// The queue as the viewer's loop uses it. PeekMessageA with PM_NOREMOVE
// leaves the message where it is; input comes before the paint of an
// invalid window, and the quit comes only once nothing else waits;
// GetMessageA returns 0 for the quit with its code in wParam. Then a
// burst of 1,000 motions with a press and a release among them, and a key
// after them: the press, the release and the key keep their places. How
// many motions arrive is a known difference: Win32 merges waiting motions.
#include "tests/conformance/conformance.h"

namespace {

LRESULT queueHandler(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        return paintNothing(hwnd);
    }
    return defaultCaseHandler(hwnd, message, wParam, lParam);
}

void logPeek(const char* what, UINT filterMin, UINT filterMax) {
    MSG msg = {};
    BOOL found = PeekMessageA(&msg, nullptr, filterMin, filterMax, PM_NOREMOVE);
    logRow("%s: PeekMessageA PM_NOREMOVE = %d %s", what, found,
           found != 0 ? describeMessage(msg.message, msg.wParam, msg.lParam) : "");
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    openLog();
    logMessage(WM_MOUSEMOVE, 0);
    logMessage(WM_QUERYNEWPALETTE, 0);
    caseHandler = queueHandler;
    HWND hwnd = createCaseWindow(instance, 0, 0, 400, 400);
    // Shown but not updated: its paint waits in the queue.
    ShowWindow(hwnd, showCommand);
    logPeek("only the paint waits", 0, 0);
    logPeek("the paint is still there", 0, 0);

    logRow("-- waiting for a key");
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_KEYUP, WM_KEYUP, PM_NOREMOVE) == 0) {
    }
    logPeek("the key before the paint", 0, 0);
    logPeek("the key is still there", 0, 0);
    logRow("PostQuitMessage(7)");
    PostQuitMessage(7);
    int code = runMessageLoop();
    logRow("the loop returned %d", code);

    logMessage(WM_MOUSEMOVE, 1);
    differingMessage(WM_MOUSEMOVE, "motion-coalescing");
    logRow("-- burst");
    return runMessageLoop();
}
