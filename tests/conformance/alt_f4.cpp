// Alt+F4 with no window manager, and F4 without Alt. Default processing of
// WM_SYSKEYDOWN VK_F4 with the Alt context bit posts WM_SYSCOMMAND SC_CLOSE,
// whose default processing sends WM_CLOSE, which destroys the window. F4
// alone is a plain key and closes nothing, and so does a WM_SYSKEYDOWN
// VK_F4 whose lParam does not say Alt is held, which the case hands to
// DefWindowProcA itself in phase 2. The runner types F4 in phase 1 and
// Alt+F4 in phase 3.
#include "tests/conformance/conformance.h"

namespace {

const WPARAM vkF4 = 0x73;
HWND caseWindow = nullptr;

void startPhase(int phase) {
    if (phase == 2) {
        beginCall("DefWindowProcA WM_SYSKEYDOWN VK_F4 without Alt");
        LRESULT result = DefWindowProcA(caseWindow, WM_SYSKEYDOWN, vkF4, 0x003E0001);
        endCall("DefWindowProcA = %d", (int)result);
        MSG msg = {};
        BOOL found = PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        logRow("then PeekMessageA = %d %s", found, found != 0 ? describeMessage(msg.message, msg.wParam, msg.lParam) : "");
    }
}

LRESULT keyHandler(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        return paintNothing(hwnd);
    }
    if (message == WM_SYSKEYDOWN || message == WM_SYSCOMMAND) {
        beginCall("DefWindowProcA");
        LRESULT result = DefWindowProcA(hwnd, message, wParam, lParam);
        endCall("DefWindowProcA = %d", (int)result);
        return result;
    }
    return defaultCaseHandler(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    openLog();
    logMessage(WM_MOUSEMOVE, 0);
    logMessage(WM_SYSCOMMAND, 1);
    caseHandler = keyHandler;
    phaseStarted = startPhase;
    HWND hwnd = createCaseWindow(instance, 0, 0, 400, 400);
    caseWindow = hwnd;
    showCaseWindow(hwnd, showCommand);
    return runMessageLoop();
}
