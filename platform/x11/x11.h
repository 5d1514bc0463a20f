// Internals shared by the files of the X11 backend. One connection to the
// display serves everything: the windows, their events, GLX and the message
// box.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>
#include <vector>

// The calls of the seam under this backend's own names (x11Start, ...).
#define BACKEND_NAME(call) x11##call
#include "platform/backend_names.h"
#include "platform/core/backend.h"

// The X side of a window record.
struct NativeWindow {
    Window window;
    Colormap colormap;
    XIC inputContext;  // null where no input method opened
    int inputContextTried;  // the first key has asked for the input context
    int mapped;        // MapNotify has come since the last map
    int showing;       // the first show waits for the map
    int exposed;       // an exposure has come since it was last iconic
    int restoreWaits;  // restored from iconic, and waiting for its exposure
    int fullscreen;    // the window manager holds it fullscreen
    int held;          // the window manager holds it fullscreen or maximized
    int heldEnded;     // and has been asked to end that
    int placeBack;     // that state ended: its places come until the own size does
    // The request that last moved or resized it: a report of its place from
    // before that request is out of date.
    unsigned long placedSerial;
};

// ---- the connection (display.cpp) ----
// Null before backendStart and when the display could not be opened.
Display* xDisplay(void);
// 1 once the server has hung up the connection (ended, or closed it). Asks
// nothing of Xlib, so a signal handler may call it.
int xConnectionHungUp(void);
// Ends the program as the server's end does: one line naming the display,
// status 1.
[[noreturn]] void endForLostDisplay(void);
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
// How long a wait on the connection may sleep, in ms for poll (-1: until
// something comes). Taken before the queue is looked at.
int connectionWaitTimeout(void);

// ---- the message box's windows and faces (box.cpp) ----
// Hands an event of a box window to the core's box; 0 when the event is not
// a box window's.
int dispatchBoxEvent(XEvent& event);
// Starts fontconfig's set-up (the parse of its configuration) beside the
// rest of start-up, so a box finds it done; waited for before any face opens.
void startFontSetUp(void);
void finishFontSetUp(void);
// Xft's description of the display (its XRender formats, its resources) and
// its FreeType library, made while fontconfig's set-up runs, so the first
// face finds them.
void describeDisplayForText(void);
// A box shown and not yet mapped and painted: how many ms more a wait may
// give the server and the window manager before other work starts beside
// it; 0 when no box waits (or it has waited long enough).
int boxMapWait(void);

// ---- events (events.cpp) ----
// Hands one event to the core: what is ours becomes window messages.
void dispatchEvent(XEvent& event);
WindowRecord* windowOfX(Window xWindow);
// Waits for the window's MapNotify, handing every other event on.
void waitForMap(WindowRecord* window);
// Our XUngrabPointer ended X's grab of the buttons held too.
void buttonGrabEnded(void);

// ---- windows (window.cpp) ----
// Asks the window manager for the frame it will put around a window not yet
// mapped (which selects PropertyChangeMask) and waits a little for the
// answer, leaving every other event where it is: 1 when it came, 0 when it
// did not in time, -1 when no window manager answers such requests.
int askFrameExtents(Window w);
// The frame a window manager states around a window (_NET_FRAME_EXTENTS);
// 0 when it states none.
int frameExtentsOf(Window w, FrameExtents* frame);
// The states a window manager holds a window in, as its properties say now.
struct ManagerState {
    int minimized;
    int maximizedVertically;
    int maximizedHorizontally;
    int fullscreen;
};
ManagerState managerState(Window w);
// Ends what `state` holds and puts the window back; 1 when it held something.
int endManagerState(WindowRecord* window, const ManagerState& state);
// The standard arrow, the cursor of nearly every window class, made while
// the notice waits: the cursor theme's files and the server's cursor
// extensions cost milliseconds on the way to the first frame.
void readyArrowCursor(void);
// The events every window of ours selects.
extern const long windowEventMask;
// The frame the window manager states around the window, to the core;
// nothing while it holds the window fullscreen, where it has none.
void readFrameExtents(WindowRecord* window);

// ---- keys (keys.cpp) ----
// Held keys repeat as presses alone.
void startKeys(void);
// The input method, opened under the user's locale; null if none opens.
void openInputMethod(void);
// The window's input context, made on its first key (with the input method,
// the first time); `focused`: the window has the keyboard focus.
void ensureInputContext(WindowRecord* window, int focused, long eventMask);
// The text of a key press through the window's input context, if any.
std::vector<WPARAM> textOf(WindowRecord* window, XKeyEvent& key);
// A key event of one of our windows, as the core's key event. `filtered`:
// the input method took the press; `composition`: what it composed of it
// and the keys before, or null.
void translateKey(WindowRecord* window, XKeyEvent& key, int filtered, const std::vector<WPARAM>* composition);
// Keys held are forgotten when the focus comes back (their releases went elsewhere).
void forgetHeldKeys(void);
// The focus records of a window that goes.
void forgetFocusOf(WindowRecord* window);

// ---- GLX (glx.cpp) ----
// Reads the display's pixel formats on a thread of its own, on the one
// connection, once the program first waits with its first box on screen and
// painted (boxMapWait), or without a box; backendPixelFormats then takes what
// it read.
void startReadingPixelFormats(void);
// The program waits: the thread may start reading.
void letPixelFormatsBeRead(void);
// The thread still reads. Waiting for a reply it may take events off the
// connection into Xlib's queue, where a poll of the connection does not see
// them: a wait looks at the queue again every few milliseconds meanwhile.
int readingPixelFormats(void);
// Until the thread is done: before an error trap, whose errors would
// otherwise mix with the thread's.
void finishReadingPixelFormats(void);
// Before the connection closes: a thread not yet let read reads nothing.
void stopReadingPixelFormats(void);
// Every X error, whichever thread reads it: one of a GLX request while the
// thread makes its context means the server refused that context.
void noteXError(const XErrorEvent& error);
// The thread's context for the likely pixel format while it waits for its
// wglCreateContext (once the thread is done), else null.
void* readyGlContext(void);
// The window's swap interval is asked for afresh if its id comes back.
void forgetSyncOf(Window xWindow);
