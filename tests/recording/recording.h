// The recording layer: a second implementation of platform/windows.h for the
// tests. It simulates one thread's windows and message queue, records every
// call with its arguments, lets a test set what the window system answers,
// and gives wglCreateContext a real offscreen Mesa context (EGL surfaceless,
// desktop OpenGL compatibility profile, a framebuffer object of the window's
// size with RGBA8 colour and a 16-bit depth buffer), so GL state and pixels
// can be read back with no display.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One call of a windows.h function.
//   name:    the Win32 name, e.g. "SetWindowPos".
//   args:    the integer, flag and handle arguments in declaration order, each
//            widened to int64 (handles as their pointer value). Pointers to
//            structures are not listed; their interesting fields are listed
//            instead where said below.
//   text:    the first string argument (MessageBoxA text, class name of
//            RegisterClassA / CreateWindowExA), or "" if none.
//   caption: the second string argument (MessageBoxA caption, window name of
//            CreateWindowExA), or "" if none.
//
// Per call, args holds:
//   RegisterClassA      style, lpfnWndProc, hInstance, hIcon, hCursor, hbrBackground,
//                       lpszMenuName (as pointer value); text = class name
//   LoadIconA           instance, name (the MAKEINTRESOURCE value)
//   LoadCursorA         instance, name
//   MessageBoxA         owner, type; text, caption
//   GetSystemMetrics    index
//   CreateWindowExA     exStyle, style, x, y, width, height, parent, menu, instance, param;
//                       text = class name, caption = window name
//   ShowWindow          hwnd, showCommand
//   UpdateWindow        hwnd
//   PeekMessageA        hwnd, filterMin, filterMax, removeFlags
//   GetMessageA         hwnd, filterMin, filterMax
//   TranslateMessage    message, wParam, lParam
//   DispatchMessageA    message, wParam, lParam
//   DefWindowProcA      hwnd, message, wParam, lParam
//   GetDC               hwnd
//   ReleaseDC           hwnd, dc
//   BeginPaint          hwnd
//   EndPaint            hwnd
//   SetWindowPos        hwnd, insertAfter, x, y, width, height, flags
//   SetCapture          hwnd
//   ReleaseCapture      (none)
//   DestroyWindow       hwnd
//   PostQuitMessage     exitCode
//   WindowFromDC        dc
//   ChoosePixelFormat   dc, then every field of the request in struct order
//                       (nSize, nVersion, dwFlags, iPixelType, cColorBits, ... dwDamageMask)
//   SetPixelFormat      dc, format, then every field of the request as above
//   GetPixelFormat      dc
//   DescribePixelFormat dc, format, bytes
//   CreatePalette       palVersion, palNumEntries (entries: recordedPaletteEntries())
//   SelectPalette       dc, palette, forceBackground
//   RealizePalette      dc
//   UnrealizeObject     object
//   SwapBuffers         dc
//   wglCreateContext    dc
//   wglMakeCurrent      dc, context
//   wglDeleteContext    context
//
// Sent messages reach the window procedure directly and are not recorded as
// calls; DispatchMessageA is recorded for every dispatched message.
// DefWindowProcA's own work is not recorded either: on WM_CLOSE it destroys the
// window (sending WM_DESTROY) without a recorded DestroyWindow; on
// WM_SYSKEYDOWN VK_F4 with the Alt context bit it posts WM_SYSCOMMAND
// SC_CLOSE, on which it sends WM_CLOSE; and on WM_PAINT
// it validates the window, as default painting does, so an unhandled paint
// does not come back forever.
struct RecordedCall {
    std::string name;
    std::vector<std::int64_t> args;
    std::string text;
    std::string caption;
};

// ---- Set-up, between tests ----

// Forgets every window, class, queued message, recorded call and hook, deletes
// any rendering context, and puts every setting back to its default.
// Call from each test fixture's SetUp. Does not touch the viewer's own state.
void recordingReset();

// ---- What the window system answers (defaults in brackets) ----

// Primary screen size for GetSystemMetrics [1920 x 1080].
void recordingSetScreenSize(int width, int height);
// What ChoosePixelFormat returns [1]; 0 simulates "no format".
void recordingSetChooseResult(int format);
// What SetPixelFormat returns [TRUE]; set FALSE to simulate failure.
void recordingSetSetResult(BOOL result);
// What DescribePixelFormat reports for any index from 1, after SetPixelFormat
// [recordingTrueColorFormat()]; index 0 fails and writes nothing.
void recordingSetFormatDescription(const PIXELFORMATDESCRIPTOR& description);
// A double-buffered 32-bit RGBA format with 8-8-8-8 bits at shifts 16, 8, 0, 24,
// 24-bit depth, 8-bit stencil; no PFD_NEED_PALETTE.
PIXELFORMATDESCRIPTOR recordingTrueColorFormat();
// The 8-bit RGBA format of palette displays: PFD_NEED_PALETTE, red 3 bits at
// shift 0, green 3 at shift 3, blue 2 at shift 6, 16-bit depth.
PIXELFORMATDESCRIPTOR recordingPaletteFormat332();
// What MessageBoxA returns [IDOK].
void recordingSetMessageBoxResult(int result);
// wglCreateContext returns null [false]. It also returns null, as WGL does,
// when no pixel format is set on the device context.
void recordingSetContextCreationFails(bool fails);
// wglMakeCurrent of a context returns FALSE and leaves none current [false];
// releasing (a null context) still succeeds.
void recordingSetMakeCurrentFails(bool fails);
// CreatePalette returns null [false].
void recordingSetCreatePaletteFails(bool fails);

// MessageBoxA also prints one line on stderr:
//   MessageBoxA caption="<caption>" text="<text with \n escaped>" type=0x<hex>
// so a death test (the exit(1) paths) can match which failure was shown.

// ---- The simulated window system ----

// The window most recently created, or null.
HWND recordingMainWindow();
// The window's current outer size (what CreateWindowExA and SetWindowPos gave).
int recordingWindowWidth(HWND hwnd);
int recordingWindowHeight(HWND hwnd);
// The window's position (what CreateWindowExA and SetWindowPos without
// SWP_NOMOVE gave).
int recordingWindowX(HWND hwnd);
int recordingWindowY(HWND hwnd);
// Whether the window still exists (not yet destroyed).
bool recordingWindowAlive(HWND hwnd);
// Whether the window's image is invalid (a WM_PAINT is pending).
bool recordingWindowInvalid(HWND hwnd);
// Whether the mouse is captured by hwnd.
bool recordingHasCapture(HWND hwnd);

// Calls the window's procedure at once, as a sent message does.
LRESULT recordingSendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Queues a message for GetMessageA / PeekMessageA, in order. A WM_MOUSEMOVE
// posted right behind a waiting WM_MOUSEMOVE of the same window is merged
// into it, as Win32 merges mouse motion: the waiting one keeps its place and
// takes the new position and wParam.
void recordingPostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// An outside resize (a dragged frame, another program): sets the window's size
// and sends WM_SIZE with the new client size, as the window system would.
void recordingResizeWindow(HWND hwnd, int width, int height);
// Makes the window's image invalid (an exposure).
void recordingInvalidate(HWND hwnd);

// Queue semantics: GetMessageA and PeekMessageA return posted messages first,
// in order; when none is posted, the quit message if PostQuitMessage was called;
// then keyboard and mouse input (WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN,
// WM_SYSKEYUP and the mouse messages), in order, which the quit overtakes;
// then WM_PAINT for an invalid window (until BeginPaint/EndPaint validate it).
// The first ShowWindow activates the window: it sends WM_QUERYNEWPALETTE, then
// the first WM_SIZE.
// TranslateMessage of WM_KEYDOWN does not post anything: tests post WM_CHAR.
// GetMessageA on an empty queue runs the empty-queue hook; if the queue is still
// empty afterwards it cannot block (nothing else would ever arrive), so it
// returns -1 and the loop ends as on failure.
// A loop that runs away ends the test: after 5000 calls of PeekMessageA (the
// loop's look before each idle frame) or a million of GetMessageA since the
// last reset, the layer prints what was still running and aborts, so a fault
// that keeps the program from ending fails in seconds instead of hanging.

// Called by GetMessageA when nothing waits; may post messages. [none]
void recordingOnEmptyQueue(std::function<void()> hook);
// Called by SwapBuffers after it is recorded, with the number of swaps so far
// (1 for the first); may post or send messages. [none]
void recordingOnSwap(std::function<void(int swapCount)> hook);

// ---- What was called ----

const std::vector<RecordedCall>& recordedCalls();
void clearRecordedCalls();
// Number of recorded calls with this name.
int recordedCount(const std::string& name);
// The names of the recorded calls, in order (handy to check an order).
std::vector<std::string> recordedNames();
// Entries of the last CreatePalette description, copied before it returned.
const std::vector<PALETTEENTRY>& recordedPaletteEntries();

// ---- The offscreen context ----

// Reads the colour buffer of the current context's framebuffer object as RGBA8
// rows, bottom row first (glReadPixels order). Size is the FBO's.
std::vector<std::uint8_t> recordingReadPixels(int* width, int* height);
// The current context, or null, as wglMakeCurrent left it.
HGLRC recordingCurrentContext();
