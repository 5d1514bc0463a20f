// The conformance programs' shared part: a log of what a program sees, in
// rows that two runs of the same program compare line by line, one run on
// our layer and one on Wine.
//
// Rows are plain text with every handle replaced by a stable name (hwnd1,
// hdc1...). A row can carry one of two marks, which the comparison honours:
//   "+ row"        repeated: the row comes once or more at its place, how
//                  many times may differ;
//   "~name row"    a known difference: the rows of one such block may differ
//                  between the two logs as far as the comparison's rule of
//                  that name allows (docs/conformance.md says why, by name).
// Messages reach the log through conformanceProc, each as "sent" (delivered
// by a call, synchronously) or "posted" (taken from the queue and
// dispatched), indented under the call or message that delivered it.
#pragma once

#include <windows.h>
#include <windowsx.h>

// Virtual keys the programs watch for that the viewer itself never needs.
const WPARAM vkF12 = 0x7B;

// Opens conformance.log in the current folder; every row is flushed at once,
// so the runner can wait for a row while the program still runs.
void openLog(void);
void logRow(const char* format, ...);
void logRepeated(const char* format, ...);
// Rows between these two carry the mark of the named known difference.
void beginDifference(const char* name);
void endDifference(void);

// "~NAME{VALUE}", a field of a row known to differ: the comparison holds
// the two values to NAME's rule and reports them. Up to eight results live
// at a time.
const char* differingField(const char* name, const char* value);
// Both systems take Win32's classic frame off a window's outer size where
// no window manager runs. Under one (the runner sets
// CONFORMANCE_WINDOW_MANAGER), our layer takes the window manager's stated
// frame off instead, and Wine still Win32's: "wm-frame" then, else null.
const char* frameDifference(void);
// While not null, the client sizes WM_SIZE reports are logged as fields of
// this known difference (frameDifference() unless changed): the sizes that
// come from the window's own outer size. A size given from outside is the
// same on both and is logged plain.
extern const char* clientSizeDifference;
// A client size as a row shows it: "WxH", or under `difference` a field of
// it that adds the frame metrics in use, "WxH frame CX,CY,CAPTION".
const char* clientSizeText(const char* difference, int width, int height);

// "> name" and, at its end, "< name = result": what is logged between them
// (the messages the call sends) is indented under it.
void beginCall(const char* name);
void endCall(const char* format, ...);

// A stable name for a handle: "0" for null, else KIND followed by the
// order in which this kind of handle was first seen.
const char* handleName(const char* kind, const void* handle);

// Key messages are logged unless turned off (the cases that end on F12
// and look at something else do).
void logKeys(int on);
// Which messages conformanceProc logs: a set of the messages the viewer
// handles or relies on (see conformance.cpp); logMessages(0) stops all.
void logMessages(int on);
void logMessage(UINT message, int on);
// Messages of this kind are logged in a block of the named known
// difference (null: as plain rows again).
void differingMessage(UINT message, const char* difference);
// Messages of this kind are logged as repeated rows ("+ ").
void repeatedMessage(UINT message, int on);
// The row of a message, decoded: "WM_SIZE SIZE_RESTORED 856x837".
const char* describeMessage(UINT message, WPARAM wParam, LPARAM lParam);

// The case's own handling, called after the message is logged; the
// default, defaultCaseHandler, posts the quit on WM_DESTROY, destroys the
// window when F12 is released, starts the next phase when F11 is released
// and gives everything else default processing.
typedef LRESULT (*CaseHandler)(HWND, UINT, WPARAM, LPARAM);
extern CaseHandler caseHandler;
// The runner marks the steps of a case with F11; each starts a phase, which
// is logged as "-- phase N" after this hook has run (null: nothing to do).
extern void (*phaseStarted)(int phase);
const WPARAM vkF11 = 0x7A;
LRESULT defaultCaseHandler(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK conformanceProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The viewer's window class under NAME: its class style and cursor, with
// conformanceProc as the procedure; not yet registered.
WNDCLASSA caseWindowClass(HINSTANCE instance, const char* name);
// Registers the class "Conformance" (caseWindowClass) and creates its window
// with the viewer's style and the title "conformance", not shown; both calls
// are logged.
HWND createCaseWindow(HINSTANCE instance, int x, int y, int width, int height);
// ShowWindow and UpdateWindow as the viewer calls them, then the row
// "-- shown" that the runner waits for before it sends any input.
void showCaseWindow(HWND hwnd, int showCommand);
// WM_PAINT for a case that draws nothing: BeginPaint and EndPaint validate
// the window, so no further WM_PAINT comes; returns 0, the handled result.
LRESULT paintNothing(HWND hwnd);
// The viewer's pixel format on DC: its 40-byte request, ChoosePixelFormat
// and SetPixelFormat; returns SetPixelFormat's result (FALSE when no
// format was chosen).
BOOL setViewerPixelFormat(HDC dc);
// The viewer's loop without its idle callback: GetMessageA, TranslateMessage,
// DispatchMessageA until GetMessageA returns anything but 1, which is logged
// with the quit's code; returns that code.
int runMessageLoop(void);
// For the case's handler: the posted message it handles, as the loop took
// it from the queue; null for a sent message.
const MSG* dispatchedMessage(void);
// Takes the messages waiting, as the loop would, until PeekMessageA finds none.
void dispatchWaiting(void);
