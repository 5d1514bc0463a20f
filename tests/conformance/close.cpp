// Close and destroy. The runner closes the first window as a window
// manager's close box does (WM_DELETE_WINDOW), which brings WM_CLOSE, whose
// default processing destroys the window; the loop then sees the quit.
// The second window is destroyed with DestroyWindow, which delivers
// WM_DESTROY before it returns; what the calls on the dead window and the
// loop return afterwards is logged too.
#include "tests/conformance/conformance.h"

namespace {

int quitCode = 3;

LRESULT closeHandler(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        logRow("PostQuitMessage(%d)", quitCode);
        PostQuitMessage(quitCode);
        return 0;
    }
    if (message == WM_PAINT) {
        return paintNothing(hwnd);
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void afterDestruction(HWND hwnd) {
    logRow("GetDC on the destroyed window = %s", handleName("hdc", GetDC(hwnd)));
    logRow("DestroyWindow again = %d", DestroyWindow(hwnd));
    logRow("ShowWindow = %d", ShowWindow(hwnd, SW_SHOW));
    MSG msg = {};
    BOOL found = PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    logRow("PeekMessageA = %d %s", found, found != 0 ? describeMessage(msg.message, msg.wParam, msg.lParam) : "");
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    openLog();
    logKeys(0);
    logMessage(WM_MOUSEMOVE, 0);
    logMessage(WM_QUERYNEWPALETTE, 0);
    caseHandler = closeHandler;
    HWND hwnd = createCaseWindow(instance, 0, 0, 400, 400);
    showCaseWindow(hwnd, showCommand);
    int code = runMessageLoop();
    logRow("the loop returned %d", code);
    afterDestruction(hwnd);

    quitCode = 4;
    HWND second = CreateWindowExA(0, "Conformance", "second", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, nullptr, nullptr,
                                  instance, nullptr);
    logRow("CreateWindowExA = %s", handleName("hwnd", second));
    ShowWindow(second, showCommand);
    UpdateWindow(second);
    beginCall("DestroyWindow");
    BOOL destroyed = DestroyWindow(second);
    endCall("DestroyWindow = %d", destroyed);
    afterDestruction(second);
    code = runMessageLoop();
    logRow("the loop returned %d", code);
    return 0;
}
