// A window of the recording layer with a real offscreen GL context current,
// for tests that read GL state or pixels back.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <windows.h>

#include "recording.h"

class OffscreenContext : public ::testing::Test {
protected:
    // Size of the window, and so of the framebuffer the context draws into.
    virtual int windowSize() const { return 64; }

    void SetUp() override {
        recordingReset();
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "OffscreenContext";
        RegisterClassA(&wc);
        hwnd = CreateWindowExA(0, "OffscreenContext", "", 0, 0, 0, windowSize(), windowSize(), nullptr, nullptr,
                               nullptr, nullptr);
        dc = GetDC(hwnd);
        PIXELFORMATDESCRIPTOR pfd = {};
        SetPixelFormat(dc, ChoosePixelFormat(dc, &pfd), &pfd);
        context = wglCreateContext(dc);
        ASSERT_NE(context, nullptr);
        wglMakeCurrent(dc, context);
    }

    void TearDown() override {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(context);
        recordingReset();
    }

    // RGBA of the pixel at (x, y), y counted from the bottom row.
    void pixelAt(int x, int y, GLubyte rgba[4]) const {
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    }

    HWND hwnd = nullptr;
    HDC dc = nullptr;
    HGLRC context = nullptr;
};
