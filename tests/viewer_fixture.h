// Fixtures that put the viewer back to its start values and give it a window
// on the recording layer.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <windows.h>

#include "app/window_proc.h"
#include "base/viewer_state.h"
#include "recording.h"
#include "tests/viewer_state_fixture.h"
#include "tests/viewer_window.h"

// Every test starts from a fresh process's state and an empty window system.
class ViewerTest : public ViewerStateTest {
protected:
    void SetUp() override {
        recordingReset();
        ViewerStateTest::SetUp();
    }
    void TearDown() override {
        if (viewer.glContext != nullptr && recordingCurrentContext() != nullptr) {
            wglMakeCurrent(nullptr, nullptr);
        }
        recordingReset();
        ViewerStateTest::TearDown();
    }
};

// Takes the window's rendering context away, as the create handler does when
// the context cannot be made current: messages that reach the window while
// its "Error" box is up meet a window without a context.
inline void dropViewerContext() {
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(viewer.glContext);
    viewer.glContext = nullptr;
}

// The viewer's window with its create handler run. Small, to keep frames cheap.
class ViewerWindowTest : public ViewerTest {
protected:
    int side = 64;  // a derived fixture's constructor may choose another

    void SetUp() override {
        ViewerTest::SetUp();
        beforeCreate();
        viewer.windowWidth = side;
        viewer.windowHeight = side;
        hwnd = createViewerWindow();
        clearRecordedCalls();
    }

    // Settings of the recording layer that must hold before the window exists.
    virtual void beforeCreate() {}

    LRESULT send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return recordingSendMessage(hwnd, message, wParam, lParam);
    }

    HWND hwnd = nullptr;
};
