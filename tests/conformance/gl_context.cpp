// The rendering context's life as the viewer leads it: made in WM_CREATE
// on the window's own device context, where an OpenGL call already
// answers; a frame cleared and swapped on the first paint; and in
// WM_DESTROY the context released from the thread, deleted, and the
// device context handed back. Each call's result is logged. The program
// ends by itself after its first frame.
#include "tests/conformance/conformance.h"

#include <GL/gl.h>

namespace {

HDC windowDC = nullptr;
HGLRC glContext = nullptr;
int framesDrawn = 0;

void createContext(HWND hwnd) {
    windowDC = GetDC(hwnd);
    logRow("the pixel format set: %d", setViewerPixelFormat(windowDC));
    glContext = wglCreateContext(windowDC);
    logRow("wglCreateContext = %s", handleName("hglrc", glContext));
    logRow("wglMakeCurrent = %d", wglMakeCurrent(windowDC, glContext));
    const GLubyte* version = glGetString(GL_VERSION);
    logRow("glGetString(GL_VERSION) not null: %d", version != nullptr ? 1 : 0);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    logRow("glGetError = %d", (int)glGetError());
}

void drawFrame(HWND hwnd) {
    glClearColor(0.0f, 0.0f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    logRow("SwapBuffers = %d", SwapBuffers(windowDC));
    logRow("glGetError = %d", (int)glGetError());
    ++framesDrawn;
    if (framesDrawn == 1) {
        beginCall("DestroyWindow");
        BOOL destroyed = DestroyWindow(hwnd);
        endCall("DestroyWindow = %d", destroyed);
    }
}

void releaseContext(HWND hwnd) {
    if (glContext != nullptr) {
        logRow("wglMakeCurrent(0, 0) = %d", wglMakeCurrent(nullptr, nullptr));
        logRow("wglDeleteContext = %d", wglDeleteContext(glContext));
    }
    logRow("ReleaseDC = %d", ReleaseDC(hwnd, windowDC));
    logRow("PostQuitMessage(0)");
    PostQuitMessage(0);
}

LRESULT contextHandler(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        createContext(hwnd);
        return 0;
    case WM_PAINT:
        paintNothing(hwnd);
        drawFrame(hwnd);
        return 0;
    case WM_DESTROY:
        releaseContext(hwnd);
        return 0;
    default:
        return defaultCaseHandler(hwnd, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    openLog();
    logKeys(0);
    logMessage(WM_MOUSEMOVE, 0);
    caseHandler = contextHandler;
    HWND hwnd = createCaseWindow(instance, 0, 0, 400, 400);
    showCaseWindow(hwnd, showCommand);
    int code = runMessageLoop();
    logRow("SwapBuffers after the window's end = %d", SwapBuffers(windowDC));
    return code;
}
