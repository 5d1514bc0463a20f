// The message crackers of <windowsx.h> that the viewer uses.
#pragma once

#include <windows.h>

// Mouse positions are signed: left of or above the window while captured.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
