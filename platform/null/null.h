// The null backend: the Win32 core over no window system at all, for
// programs that run the viewer headless (the unit and GL suites, the frame
// benchmark). Windows have no screen; their drawables are offscreen Mesa
// buffers through EGL, so GL state and pixels are real. What a window system
// would decide (the monitor, the frame a window manager draws, which pixel
// formats exist, whether a window or context can be made) is set here, and
// what a user does reaches the core as a window system delivers it: key
// codes through a keyboard layout, pointer positions and buttons, the close
// box, sizes and exposures from outside. Everything fed waits, as events do,
// until the core next looks for input.
//
// The observer logs, in the order they happen, every windows.h call the
// program makes (passed on to the core unchanged), every call across the
// seam and every report up it (but a pump that finds nothing to hand over,
// which the loop makes before every frame). It holds no Win32 rule of its own.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// ---- the display ----

// Puts the display back as a fresh process finds it, between tests: every
// window still alive is destroyed and every message waiting is dropped;
// then a 1920 x 1080 monitor at 60 Hz, the default pixel formats, no window
// manager (Win32's classic frame), nothing failing, no hooks, an empty log.
// The null display presents a frame at once: the core's pacing to the
// refresh rate is turned off (platformSetFramePacing) until a test turns it
// on again.
void nullReset(void);

// The primary monitor: SM_CXSCREEN, SM_CYSCREEN and the refresh rate.
void nullSetMonitor(int width, int height, double refreshRate);

// The pixel formats the display offers, in its order; the core enumerates
// them anew. Set while no window has a format.
void nullSetPixelFormats(const std::vector<PIXELFORMATDESCRIPTOR>& formats);
// A double-buffered RGBA format for windows and OpenGL: 32 colour bits
// (8-8-8-8 at shifts 16, 8, 0, 24) with the depth and stencil bits given.
PIXELFORMATDESCRIPTOR nullTrueColorFormat(int depthBits, int stencilBits);
// The 8-bit RGBA format of palette displays: PFD_NEED_PALETTE, red 3 bits at
// shift 0, green 3 at shift 3, blue 2 at shift 6, 16-bit depth.
PIXELFORMATDESCRIPTOR nullPaletteFormat332(void);

// The frame a window manager states around every window from now on; with
// no window manager (`present` 0) Win32's classic frame is the one in use.
void nullSetWindowManagerFrame(int present, int left, int top, int right, int bottom);

// What the display refuses from now on, each with a reason the core reports:
// native windows (so SetPixelFormat fails), GL contexts, making one current.
struct NullFailures {
    int createWindow;
    int createContext;
    int makeCurrent;
};
void nullSetFailures(const NullFailures& failures);

// ---- the keyboard ----

// Key codes: the keyboard's own numbers for its keys (set-1 scan codes),
// turned into virtual keys and characters by the layout in use.
const int keyEscape = 0x01;
const int keyBackspace = 0x0E;
const int keyTab = 0x0F;
const int keyEnter = 0x1C;
const int keyLeftControl = 0x1D;
const int keyLeftShift = 0x2A;
const int keyLeftAlt = 0x38;
const int keySpace = 0x39;
const int keyCapsLock = 0x3A;
const int keyF4 = 0x3E;
// The key that types `letter` ('a' to 'z') or `digit` in the layout in use.
int keyOfLetter(char letter);

// The layout the keys are read through: "us" (the default) or "de", where Y
// and Z change places.
void nullSetKeyboardLayout(const std::string& name);
// A key goes down (again, while held: a repeat) or up, with the modifiers the
// keys held make, as the focused window's window system reports it.
void nullKeyDown(int keyCode);
void nullKeyUp(int keyCode);
// Down and up.
void nullTypeKey(int keyCode);
// Text an input method composed, with no key of its own.
void nullTypeText(const std::vector<WPARAM>& characters);

// ---- the pointer and the window manager ----

// The pointer at client coordinates of the window it is over, button 1 to 3
// down or up there. The buttons held go with every report.
void nullMouseMove(HWND hwnd, int x, int y);
void nullMouseButton(HWND hwnd, int button, int down, int x, int y);
// The window manager: the close box; a new client size or place; the image
// exposed; minimized or restored; maximized or not; the focus given or taken.
void nullClose(HWND hwnd);
void nullResize(HWND hwnd, int clientWidth, int clientHeight);
void nullMove(HWND hwnd, int clientX, int clientY);
void nullExpose(HWND hwnd);
void nullMinimize(HWND hwnd, int minimized);
void nullMaximize(HWND hwnd, int maximized);
void nullFocus(HWND hwnd, int focused);
// SIGINT or SIGTERM.
void nullQuitSignal(void);

// ---- the message box ----

// A box is up, with the keyboard focus: keys go to it.
int nullBoxShown(void);
// A click with the left button at the middle of the box window called
// `name` (a child's name, such as its button's "OK"), pressed and released
// there; 0 when no box window of that name is shown.
int nullClickBox(const std::string& name);

// ---- hooks ----

// Runs when the core waits for input and nothing is fed: the hook may feed
// some. Fed nothing, the display is gone, and the wait fails (GetMessageA
// returns -1), so a test never hangs on a queue nothing fills.
void nullOnWait(std::function<void()> hook);
// The same while a message box is up, in its modal loop. Fed nothing, the
// wait fails and the box goes as if dismissed: a program run with no one to
// dismiss its notice goes on past it.
void nullOnBoxWait(std::function<void()> hook);
// Runs at each SwapBuffers, after it is logged, with the number of swaps so
// far (1 for the first).
void nullOnSwap(std::function<void(int swaps)> hook);
// A loop that runs away ends the program: past 5000 frames or a million
// waits since the last reset, the backend says what was still running and
// aborts, so a fault that keeps the program from ending fails in seconds.
// Other bounds from now on, 0 for none (a benchmark draws millions of frames).
void nullSetLoopBounds(int frames, int waits);

// ---- what there is ----

// The window created last since the reset, alive or not; null before any.
HWND nullLastWindow(void);
int nullWindowAlive(HWND hwnd);
// Its window rectangle (frame included) and client area, as the core holds them.
RECT nullWindowRect(HWND hwnd);
RECT nullClientRect(HWND hwnd);
// The native window: shown, and the size of its drawable (the client area).
int nullWindowShown(HWND hwnd);
int nullDrawableWidth(HWND hwnd);
int nullDrawableHeight(HWND hwnd);
// A WM_PAINT is due.
int nullWindowInvalid(HWND hwnd);
HWND nullCaptureWindow(void);
int nullWindowFocused(HWND hwnd);
// The rendering context the core has current, or null.
HGLRC nullCurrentContext(void);
// The colour buffer of the window's drawable as RGBA8 rows, bottom row
// first (glReadPixels order); read through the current context, which must
// draw to that window.
std::vector<std::uint8_t> nullReadPixels(HWND hwnd, int* width, int* height);

// ---- the observer's log ----

// One call. For a windows.h call:
//   name:    the Win32 name, e.g. "SetWindowPos";
//   args:    the integer, flag and handle arguments in declaration order,
//            each widened to int64 (handles as their pointer value); in place
//            of a structure, its fields that matter:
//              RegisterClassA      style, lpfnWndProc, hInstance, hIcon, hCursor,
//                                  hbrBackground, lpszMenuName; text = class name
//              MessageBoxA         owner, type; text, caption
//              CreateWindowExA     exStyle, style, x, y, width, height, parent, menu,
//                                  instance, param; text = class name, caption = title
//              PeekMessageA        hwnd, filterMin, filterMax, removeFlags
//              GetMessageA         hwnd, filterMin, filterMax
//              TranslateMessage,
//              DispatchMessageA    message, wParam, lParam
//              ChoosePixelFormat   dc, then the request's 26 fields in order
//              SetPixelFormat      dc, format, then the request's fields
//              CreatePalette       palVersion, palNumEntries (entries: recordedPaletteEntries())
//            and the plain arguments of every other call.
//   text, caption: the string arguments named above, else "".
// For a call across the seam, name is the backend* or core* function and
// args the window's handle where it has one.
struct RecordedCall {
    std::string name;
    std::vector<std::int64_t> args;
    std::string text;
    std::string caption;
};

// The program's windows.h calls, in order. Calls the core makes of itself
// (DefWindowProcA destroying a window on WM_CLOSE) are its own work and not
// among them; sent messages reach the window procedure without a call.
const std::vector<RecordedCall>& recordedCalls(void);
// Those calls, the seam's calls and reports, all in the order they happened.
const std::vector<RecordedCall>& observedLog(void);
void clearRecordedCalls(void);
int recordedCount(const std::string& name);
std::vector<std::string> recordedNames(void);
// The seam's names in the log, in order.
std::vector<std::string> seamNames(void);
// The entries of the last CreatePalette, copied before it returned.
const std::vector<PALETTEENTRY>& recordedPaletteEntries(void);
// MessageBoxA also prints one line on stderr, so a test of a path that ends
// the process can tell which box was shown:
//   MessageBoxA caption="<caption>" text="<text with \n escaped>" type=0x<hex>
