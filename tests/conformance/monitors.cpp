// Start-up on a screen of two monitors, the primary below the other: the
// screen's size as GetSystemMetrics gives it (the primary's), the notice,
// which the runner finds centred on the primary, and the window the viewer
// makes at (0, 0) with 80 % of that height, which the runner finds at the
// primary's top-left; then a click in it, with the screen position the
// message carries, in Win32's coordinates, which start at the primary's
// top-left.
#include "res/resources.h"
#include "tests/conformance/conformance.h"

namespace {

LRESULT monitorsHandler(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const MSG* msg = dispatchedMessage();
    if (message == WM_LBUTTONDOWN && msg != nullptr) {
        logRow("the click's screen position (%ld,%ld)", (long)msg->pt.x, (long)msg->pt.y);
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
    caseHandler = monitorsHandler;
    int width = GetSystemMetrics(SM_CXSCREEN);
    int height = GetSystemMetrics(SM_CYSCREEN);
    logRow("GetSystemMetrics(SM_CXSCREEN) = %d", width);
    logRow("GetSystemMetrics(SM_CYSCREEN) = %d", height);
    logRow("-- notice for Return");
    beginCall("MessageBoxA");
    int result = MessageBoxA(nullptr, noticeText, noticeCaption, MB_OK);
    endCall("MessageBoxA = %d", result);
    int side = (int)(height * 0.8);
    HWND hwnd = createCaseWindow(instance, 0, 0, side, side);
    showCaseWindow(hwnd, showCommand);
    return runMessageLoop();
}
