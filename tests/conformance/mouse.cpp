// The mouse as the viewer's procedure takes it: positions and button flags
// of the left button's press, motion and release; SetCapture from the
// press, so that motion outside the client area (left of and above it,
// beyond its right and bottom edges) and the release outside still arrive;
// ReleaseCapture at the release, after which motion outside no longer
// does; motion with no button held; a right-button press. The runner moves
// the pointer one step at a time and waits for each step's message, so no
// motion is ever merged with another.
#include "tests/conformance/conformance.h"

namespace {

LRESULT mouseHandler(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
        logRow("SetCapture = %s", handleName("hwnd", SetCapture(hwnd)));
        return 0;
    case WM_LBUTTONUP:
        logRow("ReleaseCapture = %d", ReleaseCapture());
        return 0;
    case WM_PAINT:
        return paintNothing(hwnd);
    default:
        return defaultCaseHandler(hwnd, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    openLog();
    logKeys(0);
    logMessage(WM_PAINT, 0);
    logMessage(WM_QUERYNEWPALETTE, 0);
    caseHandler = mouseHandler;
    // Away from the screen's corner, so that the pointer can go left of and above it.
    HWND hwnd = createCaseWindow(instance, 100, 100, 400, 400);
    showCaseWindow(hwnd, showCommand);
    return runMessageLoop();
}
