// The window procedure of the class "OpenGL".
#pragma once

#include <windows.h>

// Creates and releases the rendering context with the window (a window that
// gets none shows the box "Error" and ends the process with status 1, as a
// pixel format that cannot be set does), holds the window at its fixed size,
// turns paint and palette messages into redraw requests, routes the left
// button to the trackball and carries the keys Escape, f, p.
LRESULT CALLBACK mainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
