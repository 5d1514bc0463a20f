// The viewer's window on the recording layer, made as the start-up makes it.
#pragma once

#include <windows.h>

#include "app/window_proc.h"
#include "base/viewer_state.h"
#include "res/resources.h"

// Registers the class "OpenGL" with mainWindowProc and creates one window of
// it at viewer.windowWidth x viewer.windowHeight, so the create handler has
// run: device context, pixel format, palette, context current, scene set up.
inline HWND createViewerWindow() {
    WNDCLASSA windowClass = {};
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = mainWindowProc;
    windowClass.lpszClassName = windowClassName;
    RegisterClassA(&windowClass);
    return CreateWindowExA(0, windowClassName, windowTitle, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0,
                           0, viewer.windowWidth, viewer.windowHeight, nullptr, nullptr, nullptr, nullptr);
}
