// Internals shared by the files of the SDL layer. Handles given out through
// windows.h are pointers to the records below; records are never freed, so a
// stale handle is recognised (it is marked destroyed) rather than reused.
#pragma once

#include <windows.h>

#include <SDL.h>

#include <string>
#include <vector>

struct WindowRecord;

// The window's own device context (every window behaves as CS_OWNDC).
struct DeviceContextRecord {
    WindowRecord* window;
    HPALETTE palette;
};

struct WindowRecord {
    WNDPROC proc;
    std::string title;
    DWORD style;
    HICON icon;
    HCURSOR cursor;
    // Drawing area: position on the screen and size, as last set or reported.
    int x;
    int y;
    int width;
    int height;
    int visible;
    int minimized;
    int maximized;
    int sizeSent;     // the first show has delivered WM_SIZE
    int inSizeMessage;  // SetWindowPos is delivering WM_SIZE
    int invalid;      // the image needs painting
    int mapExposed;   // the show has mapped the window; its first Expose is that map's
    int active;       // activated: WM_QUERYNEWPALETTE has been sent
    int destroying;
    int destroyed;
    int pixelFormat;  // 1-based; 0 while none is set
    SDL_Window* sdlWindow;
    Uint32 sdlWindowId;
    unsigned long xWindow;
    void* sdlDisplay;  // SDL's own X connection, which owns the window
    double lastPresent;  // seconds on the steady clock; 0 before the first frame
    double refreshPeriod;
    DeviceContextRecord dc;
};

struct IconRecord {
    SDL_Surface* surface;
    SDL_Cursor* cursor;
};

// ---- windows (window.cpp) ----
WindowRecord* findWindow(HWND hwnd);
WindowRecord* findWindowOfDC(HDC dc);
WindowRecord* findWindowOfSdl(Uint32 sdlWindowId);
HWND handleOf(WindowRecord* window);
// The first window still alive: where the close request of a signal goes.
WindowRecord* mainWindow(void);
WindowRecord* captureWindow(void);
const std::vector<WindowRecord*>& allWindows(void);
LRESULT sendMessage(WindowRecord* window, UINT message, WPARAM wParam, LPARAM lParam);
// Creates the SDL window on first need, with the visual of the pixel format
// set (or the default one); 0 when it cannot be created.
int ensureSdlWindow(WindowRecord* window);
// Recreates an existing SDL window with the visual of a newly set format.
int recreateSdlWindow(WindowRecord* window);

// Where Win32's (0, 0) lies on the X screen: the primary monitor's top-left.
void primaryOrigin(int* x, int* y);

// ---- the queue (queue.cpp) ----
void postMessage(WindowRecord* window, UINT message, WPARAM wParam, LPARAM lParam);
void dropMessagesOf(WindowRecord* window);
// Moves everything SDL has waiting into the queue; never blocks.
void pumpSdlEvents(void);
// From SDL_Init on, every event SDL receives goes straight into the queue,
// so SDL's own bounded queue never fills, whatever floods in.
void takeSdlEvents(void);
// X's own grab of a held button still brings every pointer event to the
// window it was pressed in (nothing has ended it since the press).
int buttonGrabHolds(void);
// Something ended X's grab of the held buttons before their release.
void buttonGrabEnded(void);
// The release of a mouse button waits in the queue for the window.
int buttonUpWaiting(WindowRecord* window);

// ---- mouse capture (window.cpp) ----
// Takes a pointer grab of the layer's own when the capture needs one: no
// held button's grab covers it, and no release that will end it waits.
void keepCaptureGrab(void);
// The server dropped the capture's grab (SDL ungrabs on focus changes).
void captureGrabLost(void);

// ---- the pointer on X (pointer.cpp) ----
// SDL's handlers of EnterNotify and LeaveNotify drop every pointer grab, X's
// own grab of a held button among them; the layer reads the pointer from
// X's events itself, so SDL's window is made deaf to crossings.
void muteCrossingEvents(WindowRecord* window);
// A grab of the pointer for the window: one round trip; 1 when granted.
int grabPointer(WindowRecord* window);
// Ends the grab without waiting for the server.
void ungrabPointer(WindowRecord* window);

// ---- X11 and GLX (glx.cpp, context.cpp) ----
// Our own connection to the display, for GLX; null when it cannot be opened.
void* glxDisplay(void);
// The display as DISPLAY names it, for messages.
std::string displayName(void);
// Xlib's text for the code of an error on our own connection.
std::string xErrorText(int code);
// The X visual id of a 1-based pixel format, 0 if there is no such format.
unsigned long formatVisualId(int format);
// Hands everything SDL asked of the server to it, so the window's id is
// valid on our own connection.
void syncSdlDisplay(SDL_Window* window);
// Gives the keyboard focus to a viewable window (no window manager does it
// for us when there is none); 1 when it was given, errors are swallowed.
int focusXWindow(unsigned long xWindow);
// Errors of Xlib calls between these two go to the trap rather than ending
// the process; the end returns the first error code, 0 if none.
void beginXErrorTrap(void);
int endXErrorTrap(void);
// The visual id a created X window really has; 0 on failure.
unsigned long visualOfXWindow(unsigned long xWindow);
// Unbinds the current context if it draws to this window (before the window goes).
void releaseContextOf(WindowRecord* window);

// ---- start-up (startup.cpp) ----
// SDL's video subsystem with the hints the layer relies on; 0 on failure,
// with SDL_GetError() saying why.
int startSdlVideo(void);
// Installs the process's X error handler (reportXError, startup.cpp): no X
// error ends the program; one about a window already gone is ignored, any
// other is said on stderr.
void keepXErrorsFromEndingTheProgram(void);
// One line on stderr, after the program's name, saying why a call failed
// where Win32 would only give the program a failure.
void reportFailure(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- time and frame pacing (context.cpp) ----
double steadySeconds(void);
// When a frame that came back from the swap at `now` is to be shown, given
// the refresh period: at once when the driver held it for its refresh tick or
// it is late, else at its tick. `lastTick` holds the previous frame's tick (0
// for none) and is moved on to this frame's.
double presentationTime(double* lastTick, double now, double period);
