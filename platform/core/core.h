// The records of the Win32 core, shared by its files: classes, windows and
// their device contexts, icons. Handles given out through windows.h are
// pointers to these records; records are never freed, so a stale handle is
// recognised (it is marked destroyed) rather than reused. Nothing here knows
// the window system: a window's native side is an opaque record of the
// backend (backend.h).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/module_resources.h"

struct WindowRecord;
struct NativeWindow;  // the backend's own

// The window's own device context (every window behaves as CS_OWNDC).
struct DeviceContextRecord {
    WindowRecord* window;
    HPALETTE palette;
};

// An icon of the program's resources, or a standard cursor.
struct IconRecord {
    const unsigned char* pixels;  // width x height RGBA, rows top down; null for a cursor
    int width;
    int height;
    int cursorId;  // IDC_ value of a standard cursor, 0 for an icon
};

// The frame around a window's client area, in pixels on each side. Win32's
// window rectangle is the client area grown by it: CreateWindowExA and
// SetWindowPos give that rectangle, WM_SIZE and BeginPaint the client area.
struct FrameExtents {
    int left;
    int top;
    int right;
    int bottom;
};

struct WindowRecord {
    WNDPROC proc;
    std::string title;
    DWORD style;
    IconRecord* icon;
    IconRecord* cursor;
    // The window rectangle, frame included: position in screen coordinates
    // and size, as last set or reported.
    int x;
    int y;
    int width;
    int height;
    FrameExtents frame;  // the frame in use around the client area
    int visible;
    int minimized;
    int maximized;
    int sizeSent;       // the first show has delivered WM_SIZE
    int inSizeMessage;  // SetWindowPos is delivering WM_SIZE
    int invalid;        // the image needs painting
    // Shown while its paint was due already: the next exposure is the
    // showing's own and asks for no paint of its own.
    int showPaintDue;
    int active;         // activated: WM_QUERYNEWPALETTE has been sent
    int focused;        // WM_SETFOCUS has been sent, and no WM_KILLFOCUS since
    int destroying;
    int destroyed;
    int pixelFormat;  // 1-based; 0 while none is set
    NativeWindow* native;
    double lastPresent;  // seconds on the steady clock; 0 before the first frame
    double refreshPeriod;
    DeviceContextRecord dc;
};

// The client area: the window rectangle less the frame, never less than
// empty.
inline int clientX(const WindowRecord* window) { return window->x + window->frame.left; }
inline int clientY(const WindowRecord* window) { return window->y + window->frame.top; }
inline int clientWidth(const WindowRecord* window) {
    int width = window->width - window->frame.left - window->frame.right;
    return width > 0 ? width : 0;
}
inline int clientHeight(const WindowRecord* window) {
    int height = window->height - window->frame.top - window->frame.bottom;
    return height > 0 ? height : 0;
}

// ---- windows (window.cpp) ----
WindowRecord* findWindow(HWND hwnd);
WindowRecord* findWindowOfDC(HDC dc);
HWND handleOf(WindowRecord* window);
// The first window still alive: where the close request of a signal goes.
WindowRecord* mainWindow(void);
WindowRecord* captureWindow(void);
const std::vector<WindowRecord*>& allWindows(void);
LRESULT sendMessage(WindowRecord* window, UINT message, WPARAM wParam, LPARAM lParam);
// Creates the native window on first need, for the pixel format set (or the
// display's default); 0 when it cannot be created, with the reason in `why`.
int ensureNativeWindow(WindowRecord* window, std::string* why);
// Recreates an existing native window for a newly set format.
int recreateNativeWindow(WindowRecord* window, std::string* why);
// Takes a pointer grab of the layer's own when the capture needs one: no
// held button holds the pointer for it, and no release that will end it
// waits.
void keepCaptureGrab(void);

// The instance handle of the module whose resources are `resources`, as the
// loader gives it to WinMain; the same handle for the same table.
HINSTANCE coreModuleInstance(const ModuleResources* resources);

// Win32's frame of a WS_OVERLAPPEDWINDOW window in the classic metrics,
// where no window manager states one.
FrameExtents classicFrame(void);
// The same for a dialog's fixed frame (a message box's).
FrameExtents classicDialogFrame(void);

// ---- the message box (message_box.cpp) ----
// A quit signal came while a box is up: it takes the box down; 0 when none is up.
int boxQuitSignal(void);

// ---- the queue (queue.cpp) ----
void postMessage(WindowRecord* window, UINT message, WPARAM wParam, LPARAM lParam);
void dropMessagesOf(WindowRecord* window);
// The release of a mouse button waits in the queue for the window.
int buttonUpWaiting(WindowRecord* window);
// Milliseconds on the monotonic clock: MSG.time. The system's, not the core's
// (platform/posix/ on a POSIX system).
DWORD tickCount(void);

// ---- contexts (context.cpp) ----
// Unbinds the current context if it draws to this window (before the window goes).
void releaseContextOf(WindowRecord* window);

// ---- the process (process.cpp) ----
// One line on stderr, after the program's name, saying why a call failed
// where Win32 would only give the program a failure.
void reportFailure(const char* format, ...) __attribute__((format(printf, 1, 2)));
