// The seam between the Win32 core (platform/core/) and the window system
// under it (platform/x11/). The core holds every Win32 rule: the queue and
// its order, sent messages, motion merging, the records of classes, windows
// and device contexts, the capture rule, the choice of pixel format, frame
// pacing, palettes. A backend holds everything of its window system: the
// connection, its events, native windows, keys, GL contexts and the message
// box. The core calls the backend* functions; the backend reports what
// happens through the core* functions, in Win32's terms, while the core
// pumps it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/core/pixel_format.h"

// ---- what a backend provides ----

// Opens the connection and takes over SIGINT and SIGTERM where they are at
// their defaults; 0 on failure, with the reason in `why`.
int backendStart(std::string* why);
void backendStop(void);
// The display as its name says, for messages.
std::string backendDisplayName(void);
// Hands everything that has arrived to the core; never blocks.
void backendPump(void);
// Blocks until something arrives (an event or a quit signal); 0 when the
// connection is gone.
int backendWait(void);

// The primary monitor: its size (SM_CXSCREEN, SM_CYSCREEN) and refresh rate
// (0 when unknown).
int backendScreenWidth(void);
int backendScreenHeight(void);
double backendRefreshRate(void);

// The pixel formats of the display, in its own order; empty with the reason
// in `why` when it has none.
std::vector<PixelFormat> backendPixelFormats(std::string* why);

// Native windows. Create makes the window with the visual of its pixel
// format (window->pixelFormat, 0 for the default); the native window is the
// client area, placed and sized from the window rectangle less the frame.
// Before it returns it learns the frame a window manager will put around it
// (coreFrameChanged), so the window rectangle is the one the program gave.
// The first show returns once the window is mapped. Move and resize place
// the client area for the window rectangle; resize also ends a state the
// window manager imposed on the size (fullscreen, maximized).
int backendCreateWindow(WindowRecord* window, std::string* why);
void backendDestroyWindow(WindowRecord* window);
void backendShowWindow(WindowRecord* window);
void backendHideWindow(WindowRecord* window);
void backendMinimizeWindow(WindowRecord* window);
void backendMaximizeWindow(WindowRecord* window);
void backendRestoreWindow(WindowRecord* window);
void backendMoveWindow(WindowRecord* window);
void backendResizeWindow(WindowRecord* window);
// Both at once, so no report comes of the one done before the other.
void backendPlaceWindow(WindowRecord* window);
// Raises the window and gives it the keyboard focus.
void backendActivateWindow(WindowRecord* window);
// A grab of the pointer for the window: every pointer event to it until
// ungrabbed; 1 when granted.
int backendGrabPointer(WindowRecord* window);
void backendUngrabPointer(void);
// The window system's own grab of a held button still brings every pointer
// event to the window it was pressed in.
int backendButtonGrabHolds(void);
// Our ungrab ended that grab too.
void backendButtonGrabEnded(void);

// OpenGL contexts; the functions that can fail give the reason in `why`.
void* backendCreateContext(const PixelFormat& format, std::string* why);
int backendMakeCurrent(WindowRecord* window, void* context, std::string* why);
void backendReleaseCurrent(void);
void backendDeleteContext(void* context);
void backendSwapBuffers(WindowRecord* window);

// The modal message box; 0 when it cannot be shown, with the reason in `why`.
// A quit signal takes it down: with no window left to close, the process
// then ends with status 0, as closing the window would end it.
int backendMessageBox(WindowRecord* owner, const std::string& caption, const std::string& text, int errorIcon,
                      std::string* why);

// ---- what the core offers a backend ----

// Modifier keys as they are once the event has taken effect.
struct KeyModifiers {
    int shift;
    int control;
    int alt;
    int capsLock;
};

struct KeyEvent {
    int down;
    int repeat;  // a press of a key that is down already
    WPARAM virtualKey;
    int scanCode;  // Win32's set-1 code
    int extended;  // the key of an extended pair (right Ctrl, the arrows, ...)
    KeyModifiers modifiers;
    // For a press: the text the key typed through the input method.
    std::vector<WPARAM> characters;
    // For the press of a dead key: its accent, which waits for the next key.
    WPARAM deadCharacter;
};

// A mouse message at client coordinates of the window the system reported
// it to, with the screen position (Win32's screen coordinates).
void coreMouseEvent(WindowRecord* window, UINT message, WPARAM flags, int x, int y, int screenX, int screenY);
void coreKeyEvent(WindowRecord* window, const KeyEvent& key);
// Text that came without a key of its own (an input method's composition).
void coreCharacters(WindowRecord* window, const std::vector<WPARAM>& characters);
// The window became viewable; the exposure that follows may say nothing new.
void coreMapped(WindowRecord* window);
void coreExposed(WindowRecord* window);
// The client area's place in screen coordinates and its size, as the
// native window has them.
void coreMoved(WindowRecord* window, int x, int y);
void coreResized(WindowRecord* window, int width, int height);
void coreMinimized(WindowRecord* window, int minimized);
void coreMaximized(WindowRecord* window, int maximized);
void coreFocusChanged(WindowRecord* window, int focused);
// The frame the window manager puts around the window now. The window
// rectangle stays where the program put it; the client area changes.
void coreFrameChanged(WindowRecord* window, const FrameExtents& frame);
// The close box of the window manager.
void coreCloseRequested(WindowRecord* window);
// SIGINT or SIGTERM: the program's window is closed as its close box would.
void coreQuitSignal(void);
// Input waits in the queue already: reading more can wait a little.
int coreInputWaiting(void);
