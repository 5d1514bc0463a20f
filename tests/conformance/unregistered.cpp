// CreateWindowExA with a class nobody registered: what it returns, and what
// the calls the viewer makes next (ShowWindow, UpdateWindow, its message
// loop) do with that result. No window is made, so nothing is sent and no
// message waits; the loop would wait for ever, so the case posts its own
// quit to see the loop end.
#include "tests/conformance/conformance.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    openLog();
    WNDCLASSA windowClass = caseWindowClass(instance, "Conformance");
    logRow("RegisterClassA = %s", RegisterClassA(&windowClass) != 0 ? "atom" : "0");
    beginCall("CreateWindowExA Unregistered");
    HWND hwnd = CreateWindowExA(0, "Unregistered", "conformance", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                                0, 0, 400, 400, nullptr, nullptr, instance, nullptr);
    endCall("CreateWindowExA = %s", handleName("hwnd", hwnd));
    logRow("ShowWindow = %d", ShowWindow(hwnd, showCommand));
    logRow("UpdateWindow = %d", UpdateWindow(hwnd));
    MSG msg = {};
    BOOL found = PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    logRow("PeekMessageA = %d %s", found, found != 0 ? describeMessage(msg.message, msg.wParam, msg.lParam) : "");
    logRow("PostQuitMessage(5)");
    PostQuitMessage(5);
    return runMessageLoop();
}
