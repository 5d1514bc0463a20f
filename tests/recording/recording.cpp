// The simulated window system of the recording layer: classes, windows with
// their own device contexts, one thread's message queue, pixel formats and
// palettes, each call recorded as it is made.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>

#include "recording.h"
#include "recording_internal.h"

namespace {

// Entries outlive their windows: destroy() only clears `alive`, so the size and position getters
// still answer for a destroyed window while liveWindow() treats it as gone. Only recordingReset()
// empties the map.
struct WindowRecord {
    WNDPROC procedure = nullptr;
    HDC dc = nullptr;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool alive = true;
    // Set before WM_DESTROY goes out, so a handler that calls DestroyWindow again gets FALSE
    // instead of recursing.
    bool destroying = false;
    bool visible = false;
    bool sizeSent = false;  // the first show sends the first WM_SIZE
    bool active = false;    // the first show activates: WM_QUERYNEWPALETTE
    // Stands in for a queued paint: while it is set, nextMessage() makes up a WM_PAINT. show() and
    // recordingInvalidate() set it; BeginPaint, default painting and destroy() clear it.
    bool invalid = false;
};

// One per window, made along with it and kept after it dies. A pixelFormat of 0 means none has
// been set yet, which DescribePixelFormat treats as a failure.
struct DeviceContextRecord {
    HWND window = nullptr;
    int pixelFormat = 0;
    HPALETTE selectedPalette = nullptr;
};

// What the simulated calls will answer. The defaults let a start-up succeed on a true-colour
// display; a test changes a value before the call it is meant to affect, and a reset brings the
// defaults back.
struct Settings {
    int screenWidth = 1920;
    int screenHeight = 1080;
    int chooseResult = 1;
    BOOL setResult = TRUE;
    PIXELFORMATDESCRIPTOR formatDescription = recordingTrueColorFormat();
    int messageBoxResult = IDOK;
    bool createPaletteFails = false;
};

// Nearly all the state of the layer sits in this one object, so that a reset is a single
// assignment. The handle counter is kept outside it on purpose.
struct WindowSystem {
    Settings settings;
    std::map<std::string, WNDPROC> classes;  // by lower-case name: class names ignore case
    std::map<HWND, WindowRecord> windows;    // handle order is creation order
    std::map<HDC, DeviceContextRecord> deviceContexts;
    std::map<HPALETTE, int> paletteSizes;
    // Input and other posted messages share this queue in the order they were posted; takePosted()
    // tells them apart when reading. The quit message and paints are never stored here.
    std::deque<MSG> posted;
    bool quitPosted = false;
    int quitCode = 0;
    HWND capture = nullptr;
    // The window created last, dead or alive. It is set before WM_CREATE is sent, so it names a
    // window even when its creation then fails.
    HWND mainWindow = nullptr;
    int swapCount = 0;
    // This and getCount feed the runaway checks of PeekMessageA and GetMessageA. They count from
    // the last reset; clearing the recorded calls does not set them back.
    int peekCount = 0;
    int getCount = 0;
    UINT lastMessage = 0;
    std::function<void()> onEmptyQueue;
    std::function<void(int)> onSwap;
    std::vector<RecordedCall> calls;
    std::vector<PALETTEENTRY> paletteEntries;
};

// Built on first use, so code that runs during static initialization can already call into the
// layer.
WindowSystem& windowSystem() {
    static WindowSystem instance;
    return instance;
}

// Survives recordingReset(), so a handle kept from before a reset can never match a newer window,
// context or palette. The first handle given out is 0x10010 and each later one is 0x10 higher.
std::uintptr_t lastHandle = 0x10000;

template <typename Handle>
Handle makeHandle() {
    return reinterpret_cast<Handle>(recording::newHandle());
}

std::int64_t handleArg(const void* handle) { return (std::int64_t) reinterpret_cast<std::intptr_t>(handle); }

// The reference points into the vector of calls and may dangle as soon as another call is recorded
// or the list is cleared. Callers must fill in text, caption or further arguments before they send
// a message or run a hook.
RecordedCall& record(const char* name, std::initializer_list<std::int64_t> args) {
    windowSystem().calls.push_back(RecordedCall{name, args, "", ""});
    return windowSystem().calls.back();
}

std::string orEmpty(const char* text) { return text != nullptr ? text : ""; }

std::string lowerCase(std::string text) {
    for (char& c : text) {
        c = (char)std::tolower((unsigned char)c);
    }
    return text;
}

// Adds 26 values in a fixed order that tests can index. After ChoosePixelFormat's single leading
// argument dwFlags lands in args[3]; after SetPixelFormat's two it lands in args[4]. A null
// descriptor adds nothing, so the length of args tells the two cases apart.
void appendFormatFields(std::vector<std::int64_t>& args, const PIXELFORMATDESCRIPTOR* f) {
    if (f == nullptr) {
        return;
    }
    args.insert(args.end(), {f->nSize, f->nVersion, f->dwFlags, f->iPixelType, f->cColorBits, f->cRedBits,
                             f->cRedShift, f->cGreenBits, f->cGreenShift, f->cBlueBits, f->cBlueShift, f->cAlphaBits,
                             f->cAlphaShift, f->cAccumBits, f->cAccumRedBits, f->cAccumGreenBits,
                             f->cAccumBlueBits, f->cAccumAlphaBits, f->cDepthBits, f->cStencilBits, f->cAuxBuffers,
                             f->iLayerType, f->bReserved, f->dwLayerMask, f->dwVisibleMask, f->dwDamageMask});
}

// Null for a handle that never named a window or names a destroyed one.
WindowRecord* liveWindow(HWND hwnd) {
    auto found = windowSystem().windows.find(hwnd);
    if (found == windowSystem().windows.end() || !found->second.alive) {
        return nullptr;
    }
    return &found->second;
}

// Also finds destroyed windows. The pointer stays good while other windows are added, since map
// nodes do not move, but not across a reset.
WindowRecord* anyWindow(HWND hwnd) {
    auto found = windowSystem().windows.find(hwnd);
    return found == windowSystem().windows.end() ? nullptr : &found->second;
}

DeviceContextRecord* deviceContext(HDC dc) {
    auto found = windowSystem().deviceContexts.find(dc);
    return found == windowSystem().deviceContexts.end() ? nullptr : &found->second;
}

// A sent message: the procedure runs at once. A dead window has no procedure
// left to run. The record is looked up afresh after every call, as the
// procedure may create, destroy or resize windows.
LRESULT sendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* window = liveWindow(hwnd);
    if (window == nullptr || window->procedure == nullptr) {
        return 0;
    }
    return window->procedure(hwnd, message, wParam, lParam);
}

// Sends WM_SIZE even when the size is unchanged; SetWindowPos makes that comparison itself before
// it comes here. Negative sizes become 0, so 300 by -20 arrives as 300 by 0. It leaves `sizeSent`
// alone, so a window resized before its first show still gets that show's WM_SIZE.
void resize(HWND hwnd, int width, int height) {
    WindowRecord* window = liveWindow(hwnd);
    if (window == nullptr) {
        return;
    }
    window->width = std::max(width, 0);
    window->height = std::max(height, 0);
    sendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(window->width, window->height));
}

// The first show delivers the size the window was created with and exposes it.
void show(HWND hwnd) {
    WindowRecord* window = liveWindow(hwnd);
    if (window == nullptr || window->visible) {
        return;
    }
    window->visible = true;
    // Activation asks the window to realize its palette, before the size.
    if (!window->active) {
        window->active = true;
        sendMessage(hwnd, WM_QUERYNEWPALETTE, 0, 0);
        // The palette handler may have destroyed the window or reset the layer, so the old pointer
        // cannot be trusted. The size is read after this point too, so a resize made by that
        // handler is what the first WM_SIZE reports.
        window = liveWindow(hwnd);
        if (window == nullptr) {
            return;
        }
    }
    if (!window->sizeSent) {
        window->sizeSent = true;
        sendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(window->width, window->height));
    }
    window = liveWindow(hwnd);
    if (window != nullptr) {
        // Makes the first paint available to UpdateWindow or the message loop. A window hidden and
        // shown again comes through here as well, but without a second palette or size message.
        window->invalid = true;
    }
}

// Shared by DestroyWindow, the default handling of WM_CLOSE and a failed WM_CREATE. WM_DESTROY has
// to be sent while `alive` is still true, because sendMessage() reaches no dead window; only
// afterwards is the window marked dead and its capture and queue entries dropped.
BOOL destroy(HWND hwnd) {
    WindowRecord* window = liveWindow(hwnd);
    if (window == nullptr || window->destroying) {
        return FALSE;
    }
    window->destroying = true;
    sendMessage(hwnd, WM_DESTROY, 0, 0);
    window = anyWindow(hwnd);
    if (window == nullptr) {  // the destroy handler reset the layer
        return TRUE;
    }
    window->alive = false;
    window->visible = false;
    window->invalid = false;
    WindowSystem& ws = windowSystem();
    if (ws.capture == hwnd) {
        ws.capture = nullptr;
    }
    // Messages still waiting for the window go with it. A quit posted by the destroy handler is
    // not lost, because it is a flag and not an entry in this queue.
    ws.posted.erase(std::remove_if(ws.posted.begin(), ws.posted.end(), [hwnd](const MSG& m) { return m.hwnd == hwnd; }),
                    ws.posted.end());
    return TRUE;
}

// A range of 0 to 0 means no filter, as in Win32; otherwise both ends are included.
bool inRange(UINT message, UINT filterMin, UINT filterMax) {
    return (filterMin == 0 && filterMax == 0) || (message >= filterMin && message <= filterMax);
}

// Keyboard and mouse input, which Win32 queues apart from posted messages.
bool isInput(UINT message) {
    // WM_CHAR is not in this set, so it counts as a posted message: a character posted after a
    // button press is still read before it.
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP ||
           (message >= WM_MOUSEMOVE && message <= 0x020E);
}

// Takes the oldest message of the wanted kind that passes both filters. Without `remove` it is
// only copied, and the next look finds it again.
bool takePosted(MSG* msg, HWND filter, UINT filterMin, UINT filterMax, bool remove, bool input) {
    WindowSystem& ws = windowSystem();
    for (auto it = ws.posted.begin(); it != ws.posted.end(); ++it) {
        if (isInput(it->message) == input && (filter == nullptr || it->hwnd == filter) &&
            inRange(it->message, filterMin, filterMax)) {
            *msg = *it;
            if (remove) {
                // Erasing invalidates the iterator, so the function has to return here without
                // advancing it.
                ws.posted.erase(it);
            }
            return true;
        }
    }
    return false;
}

// Posted messages first, then the quit message, then input, then a paint for
// an invalid window: the quit overtakes input still waiting, as on Win32. A
// paint stays until the window is validated, whatever the removal.
bool nextMessage(MSG* msg, HWND filter, UINT filterMin, UINT filterMax, bool remove) {
    WindowSystem& ws = windowSystem();
    if (takePosted(msg, filter, filterMin, filterMax, remove, false)) {
        return true;
    }
    // Quit belongs to the thread and not to a window, so a caller that filters by window does not
    // see it. The message range is not applied to it.
    if (ws.quitPosted && filter == nullptr) {
        *msg = MSG{nullptr, WM_QUIT, (WPARAM)ws.quitCode, 0, 0, {0, 0}};
        if (remove) {
            ws.quitPosted = false;
        }
        return true;
    }
    if (takePosted(msg, filter, filterMin, filterMax, remove, true)) {
        return true;
    }
    if (inRange(WM_PAINT, filterMin, filterMax)) {
        // The map is walked in handle order, so of several invalid windows the one created first
        // is painted first. Nothing is removed here; the same paint comes back until its handler
        // validates the window.
        for (auto& [hwnd, window] : ws.windows) {
            if (window.alive && window.invalid && (filter == nullptr || hwnd == filter)) {
                *msg = MSG{hwnd, WM_PAINT, 0, 0, 0, {0, 0}};
                return true;
            }
        }
    }
    return false;
}

}  // namespace

// ---- Shared with the GL half ----

std::uintptr_t recording::newHandle() {
    lastHandle += 0x10;
    return lastHandle;
}

// For calls recorded from outside this file. It drops the reference record() returns, so such
// entries carry no text or caption.
void recording::recordCall(const char* name, std::initializer_list<std::int64_t> args) { record(name, args); }

// The outputs are written only when the result is true. A context whose window was destroyed
// counts as having none, and *pixelFormat is 0 if no format was set.
bool recording::liveWindowOfDc(HDC dc, int* width, int* height, int* pixelFormat) {
    DeviceContextRecord* context = deviceContext(dc);
    WindowRecord* window = context != nullptr ? liveWindow(context->window) : nullptr;
    if (window == nullptr) {
        return false;
    }
    *width = window->width;
    *height = window->height;
    *pixelFormat = context->pixelFormat;
    return true;
}

// ---- Set-up ----

void recordingReset() {
    recording::resetContexts();
    // Drops windows, queued messages, settings, counters, hooks and recorded calls together. It
    // may be called from inside a window procedure, which is why code here looks its window up
    // again after sending a message.
    windowSystem() = WindowSystem();
}

void recordingSetScreenSize(int width, int height) {
    windowSystem().settings.screenWidth = width;
    windowSystem().settings.screenHeight = height;
}

void recordingSetChooseResult(int format) { windowSystem().settings.chooseResult = format; }

void recordingSetSetResult(BOOL result) { windowSystem().settings.setResult = result; }

void recordingSetFormatDescription(const PIXELFORMATDESCRIPTOR& description) {
    windowSystem().settings.formatDescription = description;
}

// Eight bits for each channel, with blue lowest and alpha highest: full red is 0xFF << 16, or
// 0x00FF0000.
PIXELFORMATDESCRIPTOR recordingTrueColorFormat() {
    PIXELFORMATDESCRIPTOR f = {};
    f.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    f.nVersion = 1;
    f.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    f.iPixelType = PFD_TYPE_RGBA;
    f.cColorBits = 32;
    f.cRedBits = 8;
    f.cRedShift = 16;
    f.cGreenBits = 8;
    f.cGreenShift = 8;
    f.cBlueBits = 8;
    f.cBlueShift = 0;
    f.cAlphaBits = 8;
    f.cAlphaShift = 24;
    f.cDepthBits = 24;
    f.cStencilBits = 8;
    f.iLayerType = PFD_MAIN_PLANE;
    return f;
}

// An 8-bit index split 3-3-2: red in bits 0 to 2, green in 3 to 5, blue in 6 and 7. Full green
// alone is 7 << 3, index 56, and all channels full give 255. PFD_NEED_PALETTE tells the program
// that it must supply the palette itself.
PIXELFORMATDESCRIPTOR recordingPaletteFormat332() {
    PIXELFORMATDESCRIPTOR f = {};
    f.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    f.nVersion = 1;
    f.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER | PFD_NEED_PALETTE;
    f.iPixelType = PFD_TYPE_RGBA;
    f.cColorBits = 8;
    f.cRedBits = 3;
    f.cRedShift = 0;
    f.cGreenBits = 3;
    f.cGreenShift = 3;
    f.cBlueBits = 2;
    f.cBlueShift = 6;
    f.cDepthBits = 16;
    f.iLayerType = PFD_MAIN_PLANE;
    return f;
}

void recordingSetMessageBoxResult(int result) { windowSystem().settings.messageBoxResult = result; }

void recordingSetCreatePaletteFails(bool fails) { windowSystem().settings.createPaletteFails = fails; }

// ---- The simulated window system ----

HWND recordingMainWindow() { return windowSystem().mainWindow; }

// Like the three getters after it, this answers for destroyed windows too, with their last known
// value. It gives 0 for an unknown handle, which a real window may also have.
int recordingWindowWidth(HWND hwnd) {
    WindowRecord* window = anyWindow(hwnd);
    return window != nullptr ? window->width : 0;
}

int recordingWindowHeight(HWND hwnd) {
    WindowRecord* window = anyWindow(hwnd);
    return window != nullptr ? window->height : 0;
}

int recordingWindowX(HWND hwnd) {
    WindowRecord* window = anyWindow(hwnd);
    return window != nullptr ? window->x : 0;
}

int recordingWindowY(HWND hwnd) {
    WindowRecord* window = anyWindow(hwnd);
    return window != nullptr ? window->y : 0;
}

bool recordingWindowAlive(HWND hwnd) { return liveWindow(hwnd) != nullptr; }

bool recordingWindowInvalid(HWND hwnd) {
    WindowRecord* window = liveWindow(hwnd);
    return window != nullptr && window->invalid;
}

// The null check matters: with no capture held the stored handle is null, and a null argument
// would otherwise match it.
bool recordingHasCapture(HWND hwnd) { return hwnd != nullptr && windowSystem().capture == hwnd; }

// Runs the procedure at once, past the queue, and records nothing itself; only the calls the
// procedure makes show up in the list. A dead window gives 0.
LRESULT recordingSendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return sendMessage(hwnd, message, wParam, lParam);
}

void recordingPostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A null window is a thread message; a stale one goes nowhere.
    if (hwnd != nullptr && liveWindow(hwnd) == nullptr) {
        return;
    }
    // Motion merges as on Win32: the program reads one motion, from the
    // newest position, however often the mouse moved since it last read the
    // queue; anything posted between two motions ends the merge.
    std::deque<MSG>& posted = windowSystem().posted;
    // Only the newest entry is compared. Motions to (310, 305) and (320, 310) leave one message at
    // (320, 310), but with a button release posted between them both motions stay.
    if (message == WM_MOUSEMOVE && !posted.empty() && posted.back().message == WM_MOUSEMOVE &&
        posted.back().hwnd == hwnd) {
        posted.back().wParam = wParam;
        posted.back().lParam = lParam;
        return;
    }
    posted.push_back(MSG{hwnd, message, wParam, lParam, 0, {0, 0}});
}

void recordingResizeWindow(HWND hwnd, int width, int height) { resize(hwnd, width, height); }

void recordingInvalidate(HWND hwnd) {
    WindowRecord* window = liveWindow(hwnd);
    if (window != nullptr) {
        window->invalid = true;
    }
}

// Run by GetMessageA when it finds nothing to return; PeekMessageA never runs it. An empty
// function removes the hook.
void recordingOnEmptyQueue(std::function<void()> hook) { windowSystem().onEmptyQueue = std::move(hook); }

// Run inside each SwapBuffers with the number of swaps since the last reset, so the first call
// gets 1.
void recordingOnSwap(std::function<void(int swapCount)> hook) { windowSystem().onSwap = std::move(hook); }

// ---- What was called ----

const std::vector<RecordedCall>& recordedCalls() { return windowSystem().calls; }

// Empties the list of calls only. The palette entries, the swap count and the loop counters carry
// on.
void clearRecordedCalls() { windowSystem().calls.clear(); }

int recordedCount(const std::string& name) {
    const std::vector<RecordedCall>& calls = windowSystem().calls;
    return (int)std::count_if(calls.begin(), calls.end(), [&name](const RecordedCall& c) { return c.name == name; });
}

std::vector<std::string> recordedNames() {
    std::vector<std::string> names;
    for (const RecordedCall& call : windowSystem().calls) {
        names.push_back(call.name);
    }
    return names;
}

const std::vector<PALETTEENTRY>& recordedPaletteEntries() { return windowSystem().paletteEntries; }

// ---- USER32 ----

ATOM WINAPI RegisterClassA(const WNDCLASSA* wndClass) {
    if (wndClass == nullptr) {
        record("RegisterClassA", {});
        return 0;
    }
    RecordedCall& call =
        record("RegisterClassA", {wndClass->style, handleArg((const void*)wndClass->lpfnWndProc),
                                  handleArg(wndClass->hInstance), handleArg(wndClass->hIcon),
                                  handleArg(wndClass->hCursor), handleArg(wndClass->hbrBackground),
                                  handleArg(wndClass->lpszMenuName)});
    call.text = orEmpty(wndClass->lpszClassName);
    std::string key = lowerCase(call.text);
    WindowSystem& ws = windowSystem();
    // The attempt is already recorded by now, so a test sees refused registrations as well. Names
    // that differ only in case are duplicates and are refused.
    if (wndClass->lpszClassName == nullptr || ws.classes.count(key) != 0) {
        return 0;
    }
    ws.classes[key] = wndClass->lpfnWndProc;
    // Never 0, the failure value: the first class gets 0xC001 and the next 0xC002.
    return (ATOM)(0xC000 + ws.classes.size());
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
    // The name is stored as a number and not read as text, because a resource identifier packed
    // into the pointer is not a string.
    record("LoadIconA", {handleArg(instance), handleArg(name)});
    return makeHandle<HICON>();
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
    record("LoadCursorA", {handleArg(instance), handleArg(name)});
    return makeHandle<HCURSOR>();
}

// Never waits for a user: it answers at once with the configured button. The box is echoed to
// stderr with its line breaks written as \n, so each box takes one line of a test's output.
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    RecordedCall& call = record("MessageBoxA", {handleArg(owner), type});
    call.text = orEmpty(text);
    call.caption = orEmpty(caption);
    std::string escaped;
    for (char c : call.text) {
        if (c == '\n') {
            escaped += "\\n";
        } else {
            escaped += c;
        }
    }
    std::fprintf(stderr, "MessageBoxA caption=\"%s\" text=\"%s\" type=0x%x\n", call.caption.c_str(), escaped.c_str(),
                 type);
    std::fflush(stderr);
    return windowSystem().settings.messageBoxResult;
}

int WINAPI GetSystemMetrics(int index) {
    record("GetSystemMetrics", {index});
    switch (index) {
    case SM_CXSCREEN:
        return windowSystem().settings.screenWidth;
    case SM_CYSCREEN:
        return windowSystem().settings.screenHeight;
    default:
        return 0;
    }
}

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                            int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    // `call` must not be used after WM_CREATE is sent, since whatever the handler calls is
    // recorded too and may move the list.
    RecordedCall& call = record("CreateWindowExA", {exStyle, style, x, y, width, height, handleArg(parent),
                                                    handleArg(menu), handleArg(instance), handleArg(param)});
    call.text = orEmpty(className);
    call.caption = orEmpty(windowName);
    WindowSystem& ws = windowSystem();
    auto windowClass = ws.classes.find(lowerCase(call.text));
    if (windowClass == ws.classes.end()) {
        return nullptr;
    }

    // The client area is the whole window: there is no frame to subtract.
    HWND hwnd = makeHandle<HWND>();
    HDC dc = makeHandle<HDC>();
    WindowRecord window;
    window.procedure = windowClass->second;
    window.dc = dc;
    window.x = x;
    window.y = y;
    window.width = std::max(width, 0);
    window.height = std::max(height, 0);
    // The window and its context have to be registered before WM_CREATE, so that the handler can
    // already use the new handle, for instance to get its device context and set a pixel format.
    ws.windows[hwnd] = window;
    ws.deviceContexts[dc].window = hwnd;
    ws.mainWindow = hwnd;

    // A create handler refuses the window by returning -1. The window still gets WM_DESTROY, and
    // the caller gets null. The handler receives 0 for lParam, so it has no creation data to read.
    if (sendMessage(hwnd, WM_CREATE, 0, 0) == -1) {
        destroy(hwnd);
        return nullptr;
    }
    if (liveWindow(hwnd) == nullptr) {  // destroyed by its own create handler
        return nullptr;
    }
    if (style & WS_VISIBLE) {
        show(hwnd);
    }
    return hwnd;
}

BOOL WINAPI ShowWindow(HWND hwnd, int showCommand) {
    record("ShowWindow", {handleArg(hwnd), showCommand});
    WindowRecord* window = liveWindow(hwnd);
    if (window == nullptr) {
        return FALSE;
    }
    // Read before show() runs, because the return value describes the earlier state and the
    // handlers run by show() may leave `window` dangling.
    BOOL wasVisible = window->visible ? TRUE : FALSE;
    if (showCommand == SW_HIDE) {
        window->visible = false;
    } else {
        show(hwnd);
    }
    return wasVisible;
}

BOOL WINAPI UpdateWindow(HWND hwnd) {
    record("UpdateWindow", {handleArg(hwnd)});
    WindowRecord* window = liveWindow(hwnd);
    if (window == nullptr) {
        return FALSE;
    }
    if (window->invalid) {
        // Sent directly, so the paint overtakes everything waiting in the queue. The flag is left
        // to the handler: if it does not validate, the loop will deliver the paint again.
        sendMessage(hwnd, WM_PAINT, 0, 0);
    }
    return TRUE;
}

// No test needs more than a few dozen frames or a few thousand messages. A
// loop that goes on far beyond that (a callback that never removes itself, a
// key that no longer ends the program) would otherwise hang until the test
// runner's timeout; it ends the test at once, saying what was still running.
static const int loopFrameBound = 5000;
static const int loopMessageBound = 1000000;

// `count` is the number of completed calls, so callers pass their counter less one. With a bound
// of 5000, the 5001st look ends the test and reports 5000.
[[noreturn]] static void endRunawayLoop(const char* what, int count) {
    const WindowSystem& ws = windowSystem();
    std::fprintf(stderr,
                 "recording layer: the message loop is still running after %d %s (%d frames presented, "
                 "last message 0x%04X, main window %s): something keeps it from ending\n",
                 count, what, ws.swapCount, ws.lastMessage,
                 liveWindow(ws.mainWindow) != nullptr ? "alive" : "destroyed");
    std::abort();
}

BOOL WINAPI PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    record("PeekMessageA", {handleArg(hwnd), filterMin, filterMax, removeFlags});
    // The loop looks before every idle frame.
    if (++windowSystem().peekCount > loopFrameBound) {
        endRunawayLoop("looks for input between idle frames", windowSystem().peekCount - 1);
    }
    MSG found = {};
    if (!nextMessage(&found, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0)) {
        return FALSE;
    }
    // With a null `msg` and PM_REMOVE the message has already left the queue, and only the result
    // tells that there was one.
    if (msg != nullptr) {
        *msg = found;
    }
    return TRUE;
}

BOOL WINAPI GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    record("GetMessageA", {handleArg(hwnd), filterMin, filterMax});
    if (++windowSystem().getCount > loopMessageBound) {
        endRunawayLoop("messages taken", windowSystem().getCount - 1);
    }
    if (msg == nullptr) {
        return -1;
    }
    MSG found = {};
    if (!nextMessage(&found, hwnd, filterMin, filterMax, true)) {
        // Copied first: the hook may replace itself.
        std::function<void()> hook = windowSystem().onEmptyQueue;
        if (hook) {
            hook();
        }
        // Nothing else would ever arrive, so waiting would hang the test.
        if (!nextMessage(&found, hwnd, filterMin, filterMax, true)) {
            return -1;
        }
    }
    *msg = found;
    windowSystem().lastMessage = found.message;
    // WM_QUIT is copied out before 0 is returned, so the program can read its exit code from
    // wParam.
    return found.message == WM_QUIT ? 0 : 1;
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
    if (msg == nullptr) {
        record("TranslateMessage", {});
        return FALSE;
    }
    record("TranslateMessage", {msg->message, (std::int64_t)msg->wParam, (std::int64_t)msg->lParam});
    return FALSE;  // posts no WM_CHAR: the tests post their own
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
    if (msg == nullptr) {
        record("DispatchMessageA", {});
        return 0;
    }
    record("DispatchMessageA", {msg->message, (std::int64_t)msg->wParam, (std::int64_t)msg->lParam});
    return sendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    record("DefWindowProcA", {handleArg(hwnd), message, (std::int64_t)wParam, (std::int64_t)lParam});
    switch (message) {
    case WM_CLOSE:
        // Goes straight to destroy(), so a window closed by default processing leaves no
        // DestroyWindow among the recorded calls.
        destroy(hwnd);
        break;
    case WM_SYSKEYDOWN:
        // Alt+F4 (the context bit says Alt is held) asks for the close command.
        if (wParam == 0x73 && (lParam & ((LPARAM)1 << 29)) != 0) {
            // Posted and not sent, so the close happens on a later turn of the loop. There
            // WM_SYSCOMMAND sends WM_CLOSE, which the window procedure may still handle itself.
            recordingPostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        break;
    case WM_SYSCOMMAND:
        // Win32 uses the low four bits of the command internally, so they are masked off: 0xF063
        // still counts as SC_CLOSE, 0xF060.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            sendMessage(hwnd, WM_CLOSE, 0, 0);
        }
        break;
    case WM_PAINT: {
        // Default painting validates, or the paint would come back forever.
        WindowRecord* window = liveWindow(hwnd);
        if (window != nullptr) {
            window->invalid = false;
        }
        break;
    }
    default:
        break;
    }
    return 0;
}

// Each window has one context for its whole life, so every call gives the same handle and
// ReleaseDC has nothing to free. A pixel format set once is therefore still there at the next
// GetDC.
HDC WINAPI GetDC(HWND hwnd) {
    record("GetDC", {handleArg(hwnd)});
    WindowRecord* window = liveWindow(hwnd);
    return window != nullptr ? window->dc : nullptr;
}

int WINAPI ReleaseDC(HWND hwnd, HDC dc) {
    record("ReleaseDC", {handleArg(hwnd), handleArg(dc)});
    WindowRecord* window = liveWindow(hwnd);
    return window != nullptr && window->dc == dc ? 1 : 0;
}

HDC WINAPI BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
    record("BeginPaint", {handleArg(hwnd)});
    WindowRecord* window = liveWindow(hwnd);
    if (window == nullptr) {
        return nullptr;
    }
    // Validates the window; otherwise nextMessage() would offer the same paint again. The paint
    // rectangle is always the whole client area, as no smaller invalid region is tracked.
    window->invalid = false;
    if (paint != nullptr) {
        std::memset(paint, 0, sizeof(PAINTSTRUCT));
        paint->hdc = window->dc;
        paint->rcPaint = RECT{0, 0, window->width, window->height};
    }
    return window->dc;
}

BOOL WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT*) {
    record("EndPaint", {handleArg(hwnd)});
    return liveWindow(hwnd) != nullptr ? TRUE : FALSE;
}

BOOL WINAPI SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    record("SetWindowPos", {handleArg(hwnd), handleArg(insertAfter), x, y, width, height, flags});
    WindowRecord* window = liveWindow(hwnd);
    if (window == nullptr) {
        return FALSE;
    }
    if (!(flags & SWP_NOMOVE)) {
        window->x = x;
        window->y = y;
    }
    // Clamped before the comparison below, so asking for a height of -5 on a window whose height
    // is 0 counts as unchanged and sends no WM_SIZE.
    width = std::max(width, 0);
    height = std::max(height, 0);
    // An unchanged size sends nothing, so a size handler that sets the size
    // it already has does not recurse.
    if (!(flags & SWP_NOSIZE) && (width != window->width || height != window->height)) {
        resize(hwnd, width, height);
    }
    return TRUE;
}

// Only remembers the holder and returns the one before it. Posted mouse messages are not
// redirected; they go to the window they were posted for.
HWND WINAPI SetCapture(HWND hwnd) {
    record("SetCapture", {handleArg(hwnd)});
    if (liveWindow(hwnd) == nullptr) {
        return nullptr;
    }
    HWND previous = windowSystem().capture;
    windowSystem().capture = hwnd;
    return previous;
}

BOOL WINAPI ReleaseCapture(void) {
    record("ReleaseCapture", {});
    windowSystem().capture = nullptr;
    return TRUE;
}

BOOL WINAPI DestroyWindow(HWND hwnd) {
    record("DestroyWindow", {handleArg(hwnd)});
    return destroy(hwnd);
}

void WINAPI PostQuitMessage(int exitCode) {
    record("PostQuitMessage", {exitCode});
    // A flag and not a queue entry: a second call before the quit is read only replaces the exit
    // code, and the program still sees a single WM_QUIT.
    windowSystem().quitPosted = true;
    windowSystem().quitCode = exitCode;
}

HWND WINAPI WindowFromDC(HDC dc) {
    record("WindowFromDC", {handleArg(dc)});
    DeviceContextRecord* context = deviceContext(dc);
    return context != nullptr && liveWindow(context->window) != nullptr ? context->window : nullptr;
}

// ---- GDI32 ----

int WINAPI ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* request) {
    RecordedCall& call = record("ChoosePixelFormat", {handleArg(dc)});
    appendFormatFields(call.args, request);
    return windowSystem().settings.chooseResult;
}

BOOL WINAPI SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* request) {
    RecordedCall& call = record("SetPixelFormat", {handleArg(dc), format});
    appendFormatFields(call.args, request);
    BOOL result = windowSystem().settings.setResult;
    DeviceContextRecord* context = deviceContext(dc);
    // The format is stored only on success, so after a simulated failure GetPixelFormat still
    // reports the earlier value, 0 if there was none.
    if (result == TRUE && context != nullptr) {
        context->pixelFormat = format;
    }
    return result;
}

int WINAPI GetPixelFormat(HDC dc) {
    record("GetPixelFormat", {handleArg(dc)});
    DeviceContextRecord* context = deviceContext(dc);
    return context != nullptr ? context->pixelFormat : 0;
}

int WINAPI DescribePixelFormat(HDC dc, int format, UINT bytes, PIXELFORMATDESCRIPTOR* description) {
    record("DescribePixelFormat", {handleArg(dc), format, bytes});
    // As on Win32, an index out of range (0: no format set) fails and leaves
    // the description untouched.
    if (deviceContext(dc) == nullptr || format < 1) {
        return 0;
    }
    if (description != nullptr) {
        // Copies no more than the caller's buffer holds, and no more than the structure has if the
        // caller claims a larger one.
        std::memcpy(description, &windowSystem().settings.formatDescription,
                    std::min<std::size_t>(bytes, sizeof(PIXELFORMATDESCRIPTOR)));
    }
    return 1;  // the one format the simulated device has
}

HPALETTE WINAPI CreatePalette(const LOGPALETTE* palette) {
    if (palette == nullptr) {
        record("CreatePalette", {});
        return nullptr;
    }
    record("CreatePalette", {palette->palVersion, palette->palNumEntries});
    const PALETTEENTRY* entries = palette->palPalEntry;  // palNumEntries of them
    // The entries are kept before the simulated failure is applied, so a test can check the
    // computed colours even when no palette results. LOGPALETTE declares one entry but is
    // allocated with room for palNumEntries.
    windowSystem().paletteEntries.assign(entries, entries + palette->palNumEntries);
    if (windowSystem().settings.createPaletteFails) {
        return nullptr;
    }
    HPALETTE handle = makeHandle<HPALETTE>();
    windowSystem().paletteSizes[handle] = palette->palNumEntries;
    return handle;
}

HPALETTE WINAPI SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground) {
    record("SelectPalette", {handleArg(dc), handleArg(palette), forceBackground});
    DeviceContextRecord* context = deviceContext(dc);
    if (context == nullptr) {
        return nullptr;
    }
    // The caller may need this to put the old palette back; it is null the first time.
    HPALETTE previous = context->selectedPalette;
    context->selectedPalette = palette;
    return previous;
}

UINT WINAPI RealizePalette(HDC dc) {
    record("RealizePalette", {handleArg(dc)});
    DeviceContextRecord* context = deviceContext(dc);
    if (context == nullptr) {
        return 0;
    }
    // With no palette selected the lookup finds nothing and the result is 0. Otherwise every entry
    // counts as newly mapped on each call, so a 256-entry palette gives 256 each time.
    auto size = windowSystem().paletteSizes.find(context->selectedPalette);
    return size != windowSystem().paletteSizes.end() ? (UINT)size->second : 0;
}

BOOL WINAPI UnrealizeObject(HGDIOBJ object) {
    record("UnrealizeObject", {handleArg(object)});
    return TRUE;
}

BOOL WINAPI SwapBuffers(HDC dc) {
    record("SwapBuffers", {handleArg(dc)});
    // Counted before the hook runs, and whatever the context handle is. The hook runs inside the
    // program's own swap, so what it posts is read only when the program next looks at its queue.
    int count = ++windowSystem().swapCount;
    std::function<void(int)> hook = windowSystem().onSwap;  // copied: the hook may replace itself
    if (hook) {
        hook(count);
    }
    return TRUE;
}
