// Start-up as the viewer does it: the class, the screen's size and the
// notice, which is modal while no window exists. The runner dismisses the
// first notice with Return and the second with a click on OK.
#include "res/resources.h"
#include "tests/conformance/conformance.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    openLog();
    WNDCLASSA windowClass = caseWindowClass(instance, windowClassName);
    logRow("RegisterClassA = %s", RegisterClassA(&windowClass) != 0 ? "atom" : "0");
    logRow("RegisterClassA again = %d", (int)RegisterClassA(&windowClass));

    logRow("GetSystemMetrics(SM_CXSCREEN) = %d", GetSystemMetrics(SM_CXSCREEN));
    logRow("GetSystemMetrics(SM_CYSCREEN) = %d", GetSystemMetrics(SM_CYSCREEN));

    logRow("-- notice for Return");
    beginCall("MessageBoxA");
    int result = MessageBoxA(nullptr, noticeText, noticeCaption, MB_OK);
    endCall("MessageBoxA = %d", result);

    logRow("-- notice for a click");
    beginCall("MessageBoxA");
    result = MessageBoxA(nullptr, noticeText, noticeCaption, MB_OK);
    endCall("MessageBoxA = %d", result);
    return 0;
}
