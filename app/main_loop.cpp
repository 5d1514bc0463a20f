// Process entry, the message loop with its idle callback, and redraw requests.
#include <windows.h>

#include "app/window_proc.h"
#include "base/redraw.h"
#include "base/viewer_state.h"
#include "res/resources.h"
#include "scene/frame.h"

namespace {

const double sizeFactor = 0.8;

void registerWindowClass(HINSTANCE instance) {
    WNDCLASSA windowClass;
    // CS_OWNDC: the window keeps one device context, with its pixel format and
    // palette, for its whole life; the create handler fetches it once.
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = mainWindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(VIEWER_ICON_GROUP));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = windowClassName;
    RegisterClassA(&windowClass);
}

// A side of 80 % of the screen height, truncated; asked of the height for both
// sides so the window is square on every screen shape.
int squareWindowSide(void) {
    return (int)((double)GetSystemMetrics(SM_CYSCREEN) * sizeFactor);
}

// The exit status when the message queue fails: not the 0 of a clean quit.
const int queueFailureStatus = 1;

// Draws whenever the queue is empty while a callback is installed; otherwise
// blocks for the next message. Waiting messages always come before a frame.
// Returns the quit code, or queueFailureStatus when GetMessageA fails.
int runMessageLoop(void) {
    MSG msg = {};
    for (;;) {
        if (viewer.idleCallback != nullptr) {
            while (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
                viewer.idleCallback();
                if (viewer.idleCallback == nullptr) {
                    break;
                }
            }
        }
        BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) {
            break;
        }
        if (got != 1) {
            return queueFailureStatus;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return (int)msg.wParam;
}

}  // namespace

void requestRedraw(void) {
    if (viewer.idleCallback == nullptr) {
        viewer.idleCallback = idleRedraw;
    }
}

void idleRedraw(void) {
    // Removed before drawing, so a still model costs one frame per request.
    if (viewer.spinning == 0) {
        viewer.idleCallback = nullptr;
    }
    displayFrame();
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    registerWindowClass(instance);
    MessageBoxA(nullptr, noticeText, noticeCaption, MB_OK);

    viewer.windowWidth = squareWindowSide();
    viewer.windowHeight = squareWindowSide();

    // The create handler sets up the device context, pixel format, palette,
    // rendering context and scene before this returns.
    HWND window = CreateWindowExA(0, windowClassName, windowTitle,
                                  WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, viewer.windowWidth,
                                  viewer.windowHeight, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        // Without a window no quit message would ever arrive.
        MessageBoxA(nullptr, "CreateWindowExA failed", "Error", MB_ICONERROR | MB_OK);
        return 1;
    }
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    return runMessageLoop();
}
