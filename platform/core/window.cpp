// Window classes, windows and their device contexts, painting, size and
// position, activation, mouse capture, default processing, screen metrics,
// icons and cursors.
#include <strings.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/backend.h"

namespace {

struct ClassRecord {
    ATOM atom;
    WNDCLASSA windowClass;
    std::string name;
};

// Records live for the process's life (never destroyed, so never dangling).
std::vector<ClassRecord>& classes = *new std::vector<ClassRecord>;
std::vector<WindowRecord*>& windows = *new std::vector<WindowRecord*>;
WindowRecord* capture = nullptr;
int captureGrabbed = 0;  // the capture holds a pointer grab of its own
// A module: a program's image, with its resources.
struct ModuleRecord {
    const ModuleResources* resources;
};
std::vector<ModuleRecord*>& modules = *new std::vector<ModuleRecord*>;
typedef std::map<std::pair<ModuleRecord*, int>, IconRecord*> IconsLoaded;  // by module and icon group
IconsLoaded& loadedIcons = *new IconsLoaded;
std::map<int, IconRecord*>& loadedCursors = *new std::map<int, IconRecord*>;
ATOM nextAtom = 0xC000;

// SM_CXFRAME and SM_CYFRAME 4 on each side, and the caption's 19 above.
const FrameExtents classicMetrics = {4, 4 + 19, 4, 4};
// A dialog's fixed frame: SM_CXDLGFRAME and SM_CYDLGFRAME 3, and the caption.
const FrameExtents classicDialogMetrics = {3, 3 + 19, 3, 3};
// The frame a new window gets and the frame metrics report: the window
// manager's, as it last stated it for one of our windows, or the classic one.
FrameExtents lastFrame = classicMetrics;

const WPARAM vkF4 = 0x73;
const UINT wmSysCommand = 0x0112;
const WPARAM scClose = 0xF060;
const LPARAM altContext = (LPARAM)1 << 29;

const ClassRecord* findClass(LPCSTR name) {
    for (const ClassRecord& record : classes) {
        // Class names are compared without regard to case, as on Win32.
        if (IS_INTRESOURCE(name) ? record.atom == (ATOM)(std::uintptr_t)name
                                 : strcasecmp(record.name.c_str(), name) == 0) {
            return &record;
        }
    }
    return nullptr;
}

void destroyNativeWindow(WindowRecord* window) {
    if (window->native == nullptr) {
        return;
    }
    // A grab ends with its window.
    if (capture == window) {
        captureGrabbed = 0;
    }
    releaseContextOf(window);
    backendDestroyWindow(window);
    window->native = nullptr;
}

// Raises the window and gives it the keyboard focus, as activation does.
// A window that becomes active is asked to realize its palette and told of
// the focus at once, as on Win32, where WM_QUERYNEWPALETTE and WM_SETFOCUS
// come within the call that activates. An iconic window is activated
// without being raised, and gets no keyboard focus: it stays an icon, and
// the focus comes when it is restored.
void activate(WindowRecord* window) {
    if (window->native == nullptr || window->visible == 0) {
        return;
    }
    if (window->minimized == 0) {
        backendActivateWindow(window);
    }
    if (window->active == 0) {
        window->active = 1;
        sendMessage(window, WM_QUERYNEWPALETTE, 0, 0);
    }
    if (window->minimized == 0 && window->focused == 0) {
        window->focused = 1;
        sendMessage(window, WM_SETFOCUS, 0, 0);
    }
}

LPARAM sizeParam(const WindowRecord* window) { return MAKELPARAM(clientWidth(window), clientHeight(window)); }

WPARAM sizeType(const WindowRecord* window) {
    if (window->minimized != 0) {
        return SIZE_MINIMIZED;
    }
    return window->maximized != 0 ? SIZE_MAXIMIZED : SIZE_RESTORED;
}

}  // namespace

WindowRecord* findWindow(HWND hwnd) {
    for (WindowRecord* window : windows) {
        if (handleOf(window) == hwnd) {
            return window->destroyed != 0 ? nullptr : window;
        }
    }
    return nullptr;
}

WindowRecord* findWindowOfDC(HDC dc) {
    for (WindowRecord* window : windows) {
        if (reinterpret_cast<HDC>(&window->dc) == dc) {
            return window->destroyed != 0 ? nullptr : window;
        }
    }
    return nullptr;
}

HWND handleOf(WindowRecord* window) { return reinterpret_cast<HWND>(window); }

WindowRecord* mainWindow(void) {
    for (WindowRecord* window : windows) {
        if (window->destroyed == 0) {
            return window;
        }
    }
    return nullptr;
}

WindowRecord* captureWindow(void) { return capture; }

const std::vector<WindowRecord*>& allWindows(void) { return windows; }

LRESULT sendMessage(WindowRecord* window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window == nullptr || window->destroyed != 0) {
        return 0;
    }
    return window->proc(handleOf(window), message, wParam, lParam);
}

int ensureNativeWindow(WindowRecord* window, std::string* why) {
    return window->native != nullptr ? 1 : backendCreateWindow(window, why);
}

int recreateNativeWindow(WindowRecord* window, std::string* why) {
    if (window->native == nullptr) {
        return 1;
    }
    destroyNativeWindow(window);
    if (backendCreateWindow(window, why) == 0) {
        return 0;
    }
    if (window->visible != 0) {
        backendShowWindow(window);
        window->invalid = 1;
    }
    return 1;
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* windowClass) {
    if (windowClass == nullptr || windowClass->lpfnWndProc == nullptr || windowClass->lpszClassName == nullptr ||
        IS_INTRESOURCE(windowClass->lpszClassName) || findClass(windowClass->lpszClassName) != nullptr) {
        return 0;
    }
    ClassRecord record;
    record.atom = nextAtom++;
    record.windowClass = *windowClass;
    record.name = windowClass->lpszClassName;
    record.windowClass.lpszClassName = nullptr;  // the name lives in record.name
    classes.push_back(record);
    return record.atom;
}

HINSTANCE coreModuleInstance(const ModuleResources* resources) {
    for (ModuleRecord* module : modules) {
        if (module->resources == resources) {
            return reinterpret_cast<HINSTANCE>(module);
        }
    }
    ModuleRecord* module = new ModuleRecord{resources};
    modules.push_back(module);
    return reinterpret_cast<HINSTANCE>(module);
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
    // Only a module's own icon groups exist here, by number; a handle that
    // names no module has none.
    ModuleRecord* module = nullptr;
    for (ModuleRecord* known : modules) {
        if (reinterpret_cast<HINSTANCE>(known) == instance) {
            module = known;
        }
    }
    if (module == nullptr || !IS_INTRESOURCE(name)) {
        return nullptr;
    }
    int id = (int)(std::uintptr_t)name;
    auto loaded = loadedIcons.find({module, id});
    if (loaded != loadedIcons.end()) {
        return reinterpret_cast<HICON>(loaded->second);
    }
    const IconGroupResource* group = findIconGroup(*module->resources, id);
    if (group == nullptr || group->pixels == nullptr || group->width <= 0 || group->height <= 0 ||
        group->pixelsSize != (std::size_t)group->width * group->height * 4) {
        return nullptr;
    }
    IconRecord* icon = new IconRecord{group->pixels, group->width, group->height, 0};
    loadedIcons[{module, id}] = icon;
    return reinterpret_cast<HICON>(icon);
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
    // The standard cursors: arrow, I-beam, wait, cross, hand, size-all, no.
    static const int standardCursors[] = {32512, 32513, 32514, 32515, 32649, 32646, 32648};
    if (instance != nullptr || !IS_INTRESOURCE(name)) {
        return nullptr;
    }
    int id = (int)(std::uintptr_t)name;
    auto loaded = loadedCursors.find(id);
    if (loaded != loadedCursors.end()) {
        return reinterpret_cast<HCURSOR>(loaded->second);
    }
    for (int standard : standardCursors) {
        if (standard == id) {
            IconRecord* record = new IconRecord{nullptr, 0, 0, id};
            loadedCursors[id] = record;
            return reinterpret_cast<HCURSOR>(record);
        }
    }
    return nullptr;
}

FrameExtents classicFrame(void) { return classicMetrics; }

FrameExtents classicDialogFrame(void) { return classicDialogMetrics; }

void coreFrameChanged(WindowRecord* window, const FrameExtents& frame) {
    lastFrame = frame;
    FrameExtents& was = window->frame;
    if (frame.left == was.left && frame.top == was.top && frame.right == was.right && frame.bottom == was.bottom) {
        return;
    }
    window->frame = frame;
    if (window->native != nullptr && window->minimized == 0 && window->maximized == 0) {
        // The window rectangle stays; the client area moves and resizes
        // inside it, and says so once the native window has.
        backendPlaceWindow(window);
    }
}

// The frame metrics describe the frame in use: its sides, and the caption
// as what the top adds to them.
int WINAPI GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN:
        return backendScreenWidth();
    case SM_CYSCREEN:
        return backendScreenHeight();
    case SM_CXFRAME:
        return lastFrame.left;
    case SM_CYFRAME:
        return lastFrame.bottom;
    case SM_CYCAPTION:
        return lastFrame.top > lastFrame.bottom ? lastFrame.top - lastFrame.bottom : 0;
    default:
        return 0;
    }
}

HWND WINAPI CreateWindowExA(DWORD, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                            int height, HWND, HMENU, HINSTANCE, LPVOID) {
    const ClassRecord* windowClass = findClass(className);
    if (windowClass == nullptr) {
        return nullptr;
    }
    WindowRecord* window = new WindowRecord{};
    window->proc = windowClass->windowClass.lpfnWndProc;
    window->title = windowName != nullptr ? windowName : "";
    window->style = style;
    window->icon = reinterpret_cast<IconRecord*>(windowClass->windowClass.hIcon);
    window->cursor = reinterpret_cast<IconRecord*>(windowClass->windowClass.hCursor);
    window->x = x;
    window->y = y;
    window->width = width;
    window->height = height;
    window->frame = lastFrame;
    window->dc.window = window;
    windows.push_back(window);

    HWND hwnd = handleOf(window);
    // The window procedure may set the pixel format in here, which creates the native window.
    if (sendMessage(window, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (window->destroyed != 0) {
        return nullptr;
    }
    if ((style & WS_VISIBLE) != 0) {
        ShowWindow(hwnd, SW_SHOW);
    }
    return hwnd;
}

BOOL WINAPI ShowWindow(HWND hwnd, int showCommand) {
    WindowRecord* window = findWindow(hwnd);
    if (window == nullptr) {
        return FALSE;
    }
    BOOL wasVisible = window->visible != 0 ? TRUE : FALSE;
    std::string why;
    if (ensureNativeWindow(window, &why) == 0) {
        return wasVisible;
    }
    if (showCommand == SW_HIDE) {
        backendHideWindow(window);
        window->visible = 0;
        return wasVisible;
    }
    if (wasVisible == FALSE) {
        window->visible = 1;
        window->invalid = 1;
        // Returns once on the screen; the exposure the window system reports
        // for the showing asks for nothing new, so UpdateWindow's paint is the
        // only one, as on Win32.
        backendShowWindow(window);
    }
    switch (showCommand) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        backendMinimizeWindow(window);
        break;
    case SW_SHOWMAXIMIZED:
        backendMaximizeWindow(window);
        activate(window);
        break;
    case SW_RESTORE:
        backendRestoreWindow(window);
        activate(window);
        break;
    default:
        activate(window);
        break;
    }
    if (window->sizeSent == 0) {
        window->sizeSent = 1;
        sendMessage(window, WM_SIZE, sizeType(window), sizeParam(window));
    }
    return wasVisible;
}

BOOL WINAPI UpdateWindow(HWND hwnd) {
    WindowRecord* window = findWindow(hwnd);
    if (window == nullptr) {
        return FALSE;
    }
    if (window->visible != 0 && window->invalid != 0 && window->minimized == 0) {
        sendMessage(window, WM_PAINT, 0, 0);
    }
    return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
    if (msg == nullptr) {
        return 0;
    }
    return sendMessage(findWindow(msg->hwnd), msg->message, msg->wParam, msg->lParam);
}

LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* window = findWindow(hwnd);
    if (window == nullptr) {
        return 0;
    }
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(hwnd);
        break;
    case WM_PAINT:
        // Default painting validates, so an unhandled paint does not come back forever.
        window->invalid = 0;
        break;
    case WM_SYSKEYDOWN:
        // Alt+F4 is the system menu's Close; F4 alone closes nothing.
        if (wParam == vkF4 && (lParam & altContext) != 0) {
            postMessage(window, wmSysCommand, scClose, 0);
        }
        break;
    case wmSysCommand:
        if ((wParam & 0xFFF0) == scClose) {
            sendMessage(window, WM_CLOSE, 0, 0);
        }
        break;
    default:
        break;
    }
    return 0;
}

HDC WINAPI GetDC(HWND hwnd) {
    WindowRecord* window = findWindow(hwnd);
    return window != nullptr ? reinterpret_cast<HDC>(&window->dc) : nullptr;
}

int WINAPI ReleaseDC(HWND hwnd, HDC dc) {
    WindowRecord* window = findWindow(hwnd);
    return window != nullptr && reinterpret_cast<HDC>(&window->dc) == dc ? 1 : 0;
}

HDC WINAPI BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
    WindowRecord* window = findWindow(hwnd);
    if (window == nullptr || paint == nullptr) {
        return nullptr;
    }
    *paint = PAINTSTRUCT{};
    paint->hdc = reinterpret_cast<HDC>(&window->dc);
    paint->fErase = FALSE;
    paint->rcPaint.right = clientWidth(window);
    paint->rcPaint.bottom = clientHeight(window);
    window->invalid = 0;
    return paint->hdc;
}

BOOL WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT*) { return findWindow(hwnd) != nullptr ? TRUE : FALSE; }

BOOL WINAPI SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    WindowRecord* window = findWindow(hwnd);
    if (window == nullptr) {
        return FALSE;
    }
    int activates = ((flags & SWP_NOZORDER) == 0 && insertAfter == HWND_TOP) || (flags & SWP_NOACTIVATE) == 0;
    // An iconic window keeps its size and place until restored; it is
    // activated all the same.
    if (window->minimized != 0) {
        if (activates != 0) {
            activate(window);
        }
        return TRUE;
    }
    if ((flags & SWP_NOMOVE) == 0 && (x != window->x || y != window->y)) {
        window->x = x;
        window->y = y;
        if (window->native != nullptr) {
            backendMoveWindow(window);
        }
    }
    int sizeChanged = (flags & SWP_NOSIZE) == 0 && (width != window->width || height != window->height) ? 1 : 0;
    if (sizeChanged != 0) {
        window->width = width;
        window->height = height;
        if (window->native != nullptr) {
            // A maximized window would keep the size the window manager gave it.
            if (window->maximized != 0) {
                backendRestoreWindow(window);
                window->maximized = 0;
            }
            backendResizeWindow(window);
        }
    }
    if (activates != 0) {
        activate(window);
    }
    // A size change made while this call's own WM_SIZE is being handled is
    // applied but not announced again, so the handler never recurses.
    if (sizeChanged != 0 && window->inSizeMessage == 0) {
        window->inSizeMessage = 1;
        sendMessage(window, WM_SIZE, sizeType(window), sizeParam(window));
        window->inSizeMessage = 0;
    }
    return TRUE;
}

// While a button is down, the window system holds the pointer for the window
// it was pressed in: every pointer event comes there, from outside it too,
// until the last release. That covers a capture taken from the press, at no
// cost. Only a
// capture that outlives the buttons takes a grab of its own. Whether the
// mouse outside reaches the window is decided as each message is taken
// (queue.cpp).
void keepCaptureGrab(void) {
    if (capture == nullptr || captureGrabbed != 0 || backendButtonHoldsPointer() != 0 ||
        buttonUpWaiting(capture) != 0) {
        return;
    }
    captureGrabbed = backendGrabPointer(capture);
}

HWND WINAPI SetCapture(HWND hwnd) {
    WindowRecord* window = findWindow(hwnd);
    HWND previous = capture != nullptr ? handleOf(capture) : nullptr;
    if (window == nullptr || window->native == nullptr) {
        return previous;
    }
    if (capture != window) {
        ReleaseCapture();
        capture = window;
    }
    keepCaptureGrab();
    return previous;
}

BOOL WINAPI ReleaseCapture(void) {
    if (capture != nullptr && captureGrabbed != 0) {
        backendUngrabPointer();
    }
    capture = nullptr;
    captureGrabbed = 0;
    return TRUE;
}

BOOL WINAPI DestroyWindow(HWND hwnd) {
    WindowRecord* window = findWindow(hwnd);
    if (window == nullptr || window->destroying != 0) {
        return FALSE;
    }
    window->destroying = 1;
    if (capture == window) {
        ReleaseCapture();
    }
    // The window goes out of sight first, and the focus with it: a focused
    // window gets WM_KILLFOCUS before WM_DESTROY. Hidden before WM_DESTROY,
    // it leaves the screen at once, not once its handler has torn down what
    // it drew with.
    if (window->native != nullptr && window->visible != 0) {
        backendHideWindow(window);
        window->visible = 0;
    }
    if (window->focused != 0) {
        window->focused = 0;
        sendMessage(window, WM_KILLFOCUS, 0, 0);
    }
    window->active = 0;
    sendMessage(window, WM_DESTROY, 0, 0);
    window->destroyed = 1;
    dropMessagesOf(window);
    destroyNativeWindow(window);
    return TRUE;
}

HWND WINAPI WindowFromDC(HDC dc) {
    WindowRecord* window = findWindowOfDC(dc);
    return window != nullptr ? handleOf(window) : nullptr;
}
