// Start-up as the viewer does it: the class, the screen's size and the
// notice, which is modal while no window exists. The runner dismisses the
// first notice with Return and the second with a click on OK.
#include "tests/conformance/conformance.h"

namespace {

const char noticeText[] = " mouse: touch the window image for movement  ";
const char noticeCaption[] = " Soft by Quellmar  ";

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    openLog();
    WNDCLASSA windowClass = caseWindowClass(instance, "OpenGL");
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
