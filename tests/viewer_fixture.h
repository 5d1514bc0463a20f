// Fixtures that put the viewer back to its start values and give it a window
// on the layer's core over the null backend.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <windows.h>

#include "app/window_proc.h"
#include "base/viewer_state.h"
#include "platform/null/null.h"
#include "tests/viewer_state_fixture.h"
#include "tests/viewer_window.h"

// Every test starts from a fresh process's state and an empty display.
class ViewerTest : public ViewerStateTest {
protected:
    void SetUp() override {
        nullReset();
        ViewerStateTest::SetUp();
    }
    void TearDown() override {
        nullReset();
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

// Hands what the display has fed to the core, whose sent messages (a size
// from outside, an activation) then reach the window procedure: what the
// loop's next look at the queue does.
inline void deliverFedEvents() {
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
}

// Types the character `c` ('a' to 'z', '0' to '9', Escape) on the keyboard,
// with Shift for a capital.
inline void typeCharacter(char c) {
    if (c == 0x1B) {
        nullTypeKey(keyEscape);
    } else if (c >= 'A' && c <= 'Z') {
        nullKeyDown(keyLeftShift);
        nullTypeKey(keyOfLetter((char)(c - 'A' + 'a')));
        nullKeyUp(keyLeftShift);
    } else {
        nullTypeKey(keyOfLetter(c));
    }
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

    // Settings of the display that must hold before the window exists.
    virtual void beforeCreate() {}

    // As a sent message reaches the procedure: at once, without the queue.
    LRESULT send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return mainWindowProc(hwnd, message, wParam, lParam);
    }

    HWND hwnd = nullptr;
};
