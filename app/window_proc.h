// The window procedure of the class "OpenGL".
#pragma once

#include <windows.h>

// Creates and releases the rendering context with the window, holds the window
// at its fixed size, turns paint and palette messages into redraw requests,
// routes the left button to the trackball and carries the keys Escape, f, p.
LRESULT CALLBACK mainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
