#include "app/window_proc.h"

#include <windowsx.h>

#include "base/redraw.h"
#include "base/viewer_state.h"
#include "gl/palette.h"
#include "gl/pixel_format.h"
#include "scene/scene.h"
#include "trackball/trackball.h"

namespace {

const WPARAM keyEscape = 0x1B;
const WPARAM keyFog = 'f';
const WPARAM keyOutline = 'p';

void onCreate(HWND hwnd) {
    viewer.windowDC = GetDC(hwnd);
    setupPixelFormat(viewer.windowDC);
    setupPalette(viewer.windowDC);
    viewer.glContext = wglCreateContext(viewer.windowDC);
    if (viewer.glContext == nullptr) {
        failRendering(viewer.windowDC, "wglCreateContext failed");
    }
    if (wglMakeCurrent(viewer.windowDC, viewer.glContext) != TRUE) {
        // The box's own message loop may hand this window messages; with no
        // context left they get default processing instead of GL calls.
        wglDeleteContext(viewer.glContext);
        viewer.glContext = nullptr;
        failRendering(viewer.windowDC, "wglMakeCurrent failed");
    }
    initScene();
}

void onDestroy(HWND hwnd) {
    if (viewer.glContext != nullptr) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(viewer.glContext);
    }
    // With no callback the loop blocks in GetMessageA and so sees the quit.
    viewer.idleCallback = nullptr;
    ReleaseDC(hwnd, viewer.windowDC);
    PostQuitMessage(0);
}

// The window stays at the size it was created with, wherever it is now.
void onSize(HWND hwnd) {
    SetWindowPos(hwnd, HWND_TOP, 80, 80, viewer.windowWidth, viewer.windowHeight, SWP_NOMOVE);
    resizeViewport();
}

// Handlers never draw: exposing the window costs one frame from the loop.
void onPaint(HWND hwnd) {
    PAINTSTRUCT paint;
    BeginPaint(hwnd, &paint);
    requestRedraw();
    EndPaint(hwnd, &paint);
}

std::int32_t toggled(std::int32_t flag) { return flag == 0 ? 1 : 0; }

// Character codes are compared exactly: 'F' and 'P' are not commands.
bool onCharacter(HWND hwnd, WPARAM character) {
    switch (character) {
    case keyEscape:
        DestroyWindow(hwnd);
        return true;
    case keyFog:
        viewer.fogEnabled = toggled(viewer.fogEnabled);
        requestRedraw();
        return true;
    case keyOutline:
        viewer.wireframe = toggled(viewer.wireframe);
        requestRedraw();
        return true;
    default:
        return false;
    }
}

}  // namespace

LRESULT CALLBACK mainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        onCreate(hwnd);
        return 0;
    case WM_DESTROY:
        onDestroy(hwnd);
        return 0;
    case WM_SIZE:
        if (viewer.glContext == nullptr) {
            break;
        }
        onSize(hwnd);
        return 0;
    case WM_PAINT:
        if (viewer.glContext == nullptr) {
            break;
        }
        onPaint(hwnd);
        return 0;
    case WM_CHAR:
        if (!onCharacter(hwnd, wParam)) {
            break;
        }
        return 0;
    case WM_MOUSEMOVE:
        if (viewer.glContext == nullptr) {
            break;
        }
        trackballMotion(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_LBUTTONDOWN:
        if (viewer.glContext == nullptr) {
            break;
        }
        SetCapture(hwnd);
        trackballButtonDown(1, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONUP:
        if (viewer.glContext == nullptr) {
            break;
        }
        ReleaseCapture();
        trackballButtonUp(1, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_QUERYNEWPALETTE:
        if (viewer.palette == nullptr) {
            break;
        }
        reselectPalette();
        requestRedraw();
        return 1;
    case WM_PALETTECHANGED:
        // Our own realization changed the system palette: nothing to redo.
        if (viewer.palette == nullptr || (HWND)wParam == hwnd) {
            break;
        }
        reselectPalette();
        requestRedraw();
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}
