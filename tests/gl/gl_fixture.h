// A window of the null backend with a real offscreen GL context current,
// for tests that read GL state or pixels back.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <windows.h>

#include "gl/pixel_format.h"
#include "platform/null/null.h"

// A window of the class whose client area has the size given: the window
// rectangle holds the frame around it, as the frame metrics describe it.
inline HWND createWindowWithClient(const char* className, int width, int height) {
    int frameX = GetSystemMetrics(SM_CXFRAME);
    int frameY = GetSystemMetrics(SM_CYFRAME);
    return CreateWindowExA(0, className, "", WS_OVERLAPPEDWINDOW, 0, 0, width + 2 * frameX,
                           height + 2 * frameY + GetSystemMetrics(SM_CYCAPTION), nullptr, nullptr, nullptr, nullptr);
}

class OffscreenContext : public ::testing::Test {
protected:
    // Size of the window's client area, and so of the drawable the context
    // draws into.
    virtual int windowSize() const { return 64; }

    void SetUp() override {
        nullReset();
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "OffscreenContext";
        RegisterClassA(&wc);
        hwnd = createWindowWithClient("OffscreenContext", windowSize(), windowSize());
        dc = GetDC(hwnd);
        PIXELFORMATDESCRIPTOR pfd;
        fillPixelFormatRequest(&pfd);
        SetPixelFormat(dc, ChoosePixelFormat(dc, &pfd), &pfd);
        context = wglCreateContext(dc);
        ASSERT_NE(context, nullptr);
        wglMakeCurrent(dc, context);
    }

    void TearDown() override {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(context);
        nullReset();
    }

    // RGBA of the pixel at (x, y), y counted from the bottom row.
    void pixelAt(int x, int y, GLubyte rgba[4]) const {
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    }

    HWND hwnd = nullptr;
    HDC dc = nullptr;
    HGLRC context = nullptr;
};
