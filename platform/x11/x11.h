// Internals shared by the files of the X11 backend. One connection to the
// display serves everything: the windows, their events, GLX and the message
// box.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

#include "platform/core/backend.h"

// The X side of a window record.
struct NativeWindow {
    Window window;
    Colormap colormap;
    XIC inputContext;  // null where no input method opened
    int mapped;        // MapNotify has come since the last map
    int fullscreen;    // the window manager holds it fullscreen
    // The request that last moved or resized it: a report of its place from
    // before that request is out of date.
    unsigned long placedSerial;
};

// ---- the connection (display.cpp) ----
// Null before backendStart and when the display could not be opened.
Display* xDisplay(void);
int xScreen(void);
Window xRoot(void);
Atom xAtom(const char* name);
// Sets _NET_WM_NAME, in UTF-8, from an ANSI text taken as Latin-1.
void setUtf8Name(Window window, const std::string& latin1);
// The primary monitor in root coordinates: Win32's screen (0, 0) is its
// top-left corner.
struct MonitorArea {
    int x;
    int y;
    int width;
    int height;
};
MonitorArea primaryMonitor(void);
// Errors of the requests between these two are trapped; the end waits for
// the server and returns the first error's code, 0 if none. Outside a trap
// an error is ignored: no X error ends the program.
void beginXErrorTrap(void);
int endXErrorTrap(void);
std::string xErrorText(int code);
// A quit signal has come and not yet been handed to the core; clears it.
int takeQuitSignal(void);
// The read end of the pipe the signal handler writes to, -1 if none.
int quitSignalFd(void);
// After a quit signal closed the program cleanly, ends the process as that
// signal itself would have: a shell sees 128 + its number (130 for SIGINT,
// 143 for SIGTERM), a service manager a stop by that signal. Returns when
// no quit signal came.
void exitIfQuitSignalled(void);

// ---- events (events.cpp) ----
// Hands one event to the core: what is ours becomes window messages.
void dispatchEvent(XEvent& event);
WindowRecord* windowOfX(Window xWindow);
// Waits for the window's MapNotify, handing every other event on.
void waitForMap(WindowRecord* window);

// ---- windows (window.cpp) ----
// The frame the window manager states around the window, to the core;
// nothing while it holds the window fullscreen, where it has none.
void readFrameExtents(WindowRecord* window);

// ---- keys (keys.cpp) ----
// The input method, opened under the user's locale; null if none opens.
void openInputMethod(void);
XIC createInputContext(Window window, long* filterEvents);
// A key event of one of our windows, as the core's key event.
void translateKey(WindowRecord* window, XKeyEvent& key, int filtered);
// Keys held are forgotten when the focus comes back (their releases went elsewhere).
void forgetHeldKeys(void);
// The focus records of a window that goes.
void forgetFocusOf(WindowRecord* window);

// ---- GLX (glx.cpp) ----
// The window's swap interval is asked for afresh if its id comes back.
void forgetSyncOf(Window xWindow);
