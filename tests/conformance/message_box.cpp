// A message box from inside WM_CREATE, as the viewer's pixel-format failure
// shows one: first with no owner, then owned by the window being created
// (taken from its device context, as the viewer does), each with the
// caption "Error" and the error icon. The runner dismisses each with
// Return. Logged: what each call returns, what reaches the window while
// a box is up, and, as in the viewer, the process then ends with exit(1)
// from inside the create handler.
#include "tests/conformance/conformance.h"

#include <cstdlib>

namespace {

const char boxCaption[] = "Error";

void showBox(HWND owner, const char* text) {
    beginCall("MessageBoxA");
    int result = MessageBoxA(owner, text, boxCaption, MB_ICONERROR | MB_OK);
    endCall("MessageBoxA = %d", result);
}

LRESULT boxHandler(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        logRow("-- box without an owner");
        showBox(nullptr, "no owner");
        HWND owner = WindowFromDC(GetDC(hwnd));
        logRow("-- box owned by %s", handleName("hwnd", owner));
        // Wine activates the owner as its box goes, although the owner is
        // not shown yet; the viewer gives both messages default processing.
        differingMessage(WM_QUERYNEWPALETTE, "owner-activation");
        differingMessage(WM_SETFOCUS, "owner-activation");
        showBox(owner, "SetPixelFormat failed");
        differingMessage(WM_QUERYNEWPALETTE, nullptr);
        differingMessage(WM_SETFOCUS, nullptr);
        logRow("exit(1)");
        std::exit(1);
    }
    if (message == WM_PAINT) {
        return paintNothing(hwnd);
    }
    return defaultCaseHandler(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    openLog();
    caseHandler = boxHandler;
    HWND hwnd = createCaseWindow(instance, 0, 0, 400, 400);
    // Not reached: the create handler ends the process.
    showCaseWindow(hwnd, showCommand);
    return runMessageLoop();
}
