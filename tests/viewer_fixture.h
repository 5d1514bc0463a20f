// Fixtures that put the viewer back to its start values and give it a window
// on the recording layer.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <windows.h>

#include "app/viewer_state.h"
#include "app/window_proc.h"
#include "recording.h"

// The start values, captured before any test runs: `viewer` is constant-
// initialised, so this copy sees it untouched.
inline const ViewerState initialViewer = viewer;

// Every test starts from a fresh process's state.
class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        recordingReset();
        viewer = initialViewer;
    }
    void TearDown() override {
        if (viewer.glContext != nullptr && recordingCurrentContext() != nullptr) {
            wglMakeCurrent(nullptr, nullptr);
        }
        recordingReset();
        viewer = initialViewer;
    }
};

// The class "OpenGL" with mainWindowProc and one window of it, created as the
// start-up creates it, so the create handler has run: device context, pixel
// format, palette, context current, scene set up. Small, to keep frames cheap.
class ViewerWindowTest : public ViewerTest {
protected:
    int side = 64;  // a derived fixture's constructor may choose another

    void SetUp() override {
        ViewerTest::SetUp();
        beforeCreate();
        viewer.windowWidth = side;
        viewer.windowHeight = side;
        WNDCLASSA windowClass = {};
        windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
        windowClass.lpfnWndProc = mainWindowProc;
        windowClass.lpszClassName = "OpenGL";
        RegisterClassA(&windowClass);
        hwnd = CreateWindowExA(0, "OpenGL", " soft by Quellmar", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                               0, 0, side, side, nullptr, nullptr, nullptr, nullptr);
        clearRecordedCalls();
    }

    // Settings of the recording layer that must hold before the window exists.
    virtual void beforeCreate() {}

    LRESULT send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return recordingSendMessage(hwnd, message, wParam, lParam);
    }

    HWND hwnd = nullptr;
};
