// The seam between the Win32 core (platform/core/) and the window system
// under it (platform/x11/). The core holds every Win32 rule: the queue and
// its order, sent messages, motion merging, the records of classes, windows
// and device contexts, the capture rule, the choice of pixel format, frame
// pacing, palettes, the message box. A backend holds everything of its
// window system: the connection, its events, native windows, keys, GL
// contexts, fonts. The core calls the backend* functions; the backend
// reports what happens through the core* functions, in Win32's terms, while
// the core pumps it. What every POSIX backend shares lives in platform/posix/.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/core/pixel_format.h"

struct BoxWindow;  // the backend's own: a native window of a message box
struct BoxFont;    // the backend's own: a face at a size
struct BoxColour {
    unsigned char red, green, blue;
};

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

// Native windows. Create makes the window for its pixel format
// (window->pixelFormat, 0 for the default); the native window is the
// client area, placed and sized from the window rectangle less the frame.
// Before it returns it learns the frame a window manager will put around it
// (coreFrameChanged), so the window rectangle is the one the program gave.
// The first show returns once the window is on the screen. Move and resize place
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
// Ends that grab, done when it returns. A button still down no longer holds
// the pointer afterwards (backendButtonHoldsPointer gives 0 until every
// button has been released).
void backendUngrabPointer(void);
// A button is down and the window system holds the pointer for the window it
// was pressed in: every pointer event goes there, from outside it too.
int backendButtonHoldsPointer(void);

// OpenGL contexts; the functions that can fail give the reason in `why`.
void* backendCreateContext(const PixelFormat& format, std::string* why);
int backendMakeCurrent(WindowRecord* window, void* context, std::string* why);
void backendReleaseCurrent(void);
void backendDeleteContext(void* context);
void backendSwapBuffers(WindowRecord* window);

// The message box. The core lays it out, draws it, reads its keys and clicks
// and runs its modal loop (message_box.cpp); a backend gives it native
// windows, text in a face at a size, a few shapes, and the events. Sizes and
// places are pixels; a box window's own coordinates start at its top-left.
//
// The screen's resolution for text, in dots per inch: the user's setting
// where the desktop states one, else 96.
double backendTextDpi(void);
// A proportional sans-serif face `pixels` high, bold or regular; null with
// the reason in `why` when none opens.
BoxFont* backendOpenFont(double pixels, int bold, std::string* why);
void backendCloseFont(BoxFont* font);
// The face's ascent and descent, in pixels.
void backendFontMetrics(BoxFont* font, int* ascent, int* descent);
// The advance of a text (Latin-1) in the face, blanks included.
int backendTextWidth(BoxFont* font, const std::string& text);
// A native window of the box, unmapped, filled with `background`: with no
// parent, a top-level dialog `width` x `height` captioned `name`, owned by
// `owner` (null for none), of fixed size; with a parent, a child of it at
// (x, y) called `name`. Null with the reason in `why` when none is made.
BoxWindow* backendCreateBoxWindow(BoxWindow* parent, int x, int y, int width, int height, const std::string& name,
                                  BoxColour background, WindowRecord* owner, std::string* why);
// Destroys a box window, its children with it.
void backendDestroyBoxWindow(BoxWindow* window);
// The frame the window manager will put around a top-level box window,
// learned before it is shown; 0 where no window manager states one.
int backendBoxFrame(BoxWindow* window, FrameExtents* frame);
// Places a top-level box window's client area at (x, y) on the screen, sizes
// it `width` x `height` and shows it with its children, raised, with the
// keyboard focus.
void backendShowBoxWindow(BoxWindow* window, int x, int y, int width, int height);
// Drawing in a box window, clipped to it; shown by the next backendWait.
void backendFillRectangle(BoxWindow* window, int x, int y, int width, int height, BoxColour colour);
void backendFillDisc(BoxWindow* window, int x, int y, int diameter, BoxColour colour);
// A line `width` wide with round ends.
void backendDrawLine(BoxWindow* window, int x0, int y0, int x1, int y1, int width, BoxColour colour);
// A text with its baseline at y.
void backendDrawText(BoxWindow* window, BoxFont* font, int x, int y, const std::string& text, BoxColour colour);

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
// The window came on the screen (shown, or restored from an icon); where it
// was shown with its paint due, the next paint is the showing's own, and an
// exposure the showing brings asks for no other.
void coreMapped(WindowRecord* window);
// Part of the window's image was lost: it needs painting.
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
// SIGINT or SIGTERM: the program's window is closed as its close box would;
// a message box that is up goes first.
void coreQuitSignal(void);

// What happens to a box window (backendCreateBoxWindow), while the box is up.
// Its image was lost: all of it is drawn again.
void coreBoxExposed(BoxWindow* window);
// A key went down while the box had the keyboard focus: its virtual key.
void coreBoxKey(BoxWindow* window, WPARAM virtualKey);
// The left button went down or up at (x, y) of the window it was pressed in,
// which the window system holds the pointer for until the release.
void coreBoxButton(BoxWindow* window, int down, int x, int y);
// The pointer came into the window (1) or left it (0).
void coreBoxPointer(BoxWindow* window, int inside);
// The window manager's close box.
void coreBoxCloseRequested(BoxWindow* window);

// Ends the process with `status`, the one way every end takes: the backend
// stopped, then the C library's exit. No backend ends the process itself.
[[noreturn]] void coreExit(int status);
// A failure nothing can go on from (the display is gone): the reason in one
// line on stderr, then the exit with status 1, asking nothing more of the
// backend, which may be what failed, nor of the libraries' exit handlers.
[[noreturn]] void coreFatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Input waits in the queue already: reading more can wait a little.
int coreInputWaiting(void);
