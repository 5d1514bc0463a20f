// Window classes, windows and their device contexts, painting, size and
// position, mouse capture, default processing, screen metrics, icons and
// cursors.
#include <SDL_image.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/sdl/internal.h"
#include "res/resources.h"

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
std::map<int, IconRecord*>& loadedIcons = *new std::map<int, IconRecord*>;
std::map<int, IconRecord*>& loadedCursors = *new std::map<int, IconRecord*>;
ATOM nextAtom = 0xC000;

const int vkF4 = 0x73;

const ClassRecord* findClass(LPCSTR name) {
    for (const ClassRecord& record : classes) {
        // Class names are compared without regard to case, as on Win32.
        if (IS_INTRESOURCE(name) ? record.atom == (ATOM)(std::uintptr_t)name
                                 : SDL_strcasecmp(record.name.c_str(), name) == 0) {
            return &record;
        }
    }
    return nullptr;
}

SDL_Surface* iconSurface(HICON icon) {
    return icon != nullptr ? reinterpret_cast<IconRecord*>(icon)->surface : nullptr;
}

SDL_Cursor* cursorOf(HCURSOR cursor) {
    return cursor != nullptr ? reinterpret_cast<IconRecord*>(cursor)->cursor : nullptr;
}

int createSdlWindow(WindowRecord* window) {
    unsigned long visual = formatVisualId(window->pixelFormat);
    char visualText[32] = "";
    if (visual != 0) {
        std::snprintf(visualText, sizeof visualText, "0x%lx", visual);
    }
    // The X visual is fixed when the window is created: SDL takes it from this hint.
    SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, visualText);
    // X11 draws the frame outside the window, so nWidth x nHeight is the drawing area.
    SDL_Window* sdlWindow = SDL_CreateWindow(window->title.c_str(), window->x, window->y,
                                             std::max(1, window->width), std::max(1, window->height),
                                             SDL_WINDOW_HIDDEN);
    SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, "");
    if (sdlWindow == nullptr) {
        return 0;
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(sdlWindow, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        SDL_DestroyWindow(sdlWindow);
        return 0;
    }
    syncSdlDisplay(sdlWindow);
    if (visual != 0 && visualOfXWindow(info.info.x11.window) != visual) {
        SDL_SetError("the window did not get the visual 0x%lx of its pixel format", visual);
        SDL_DestroyWindow(sdlWindow);
        return 0;
    }
    window->sdlWindow = sdlWindow;
    window->sdlWindowId = SDL_GetWindowID(sdlWindow);
    window->xWindow = info.info.x11.window;
    window->sdlDisplay = info.info.x11.display;
    muteCrossingEvents(window);
    if (SDL_Surface* icon = iconSurface(window->icon)) {
        SDL_SetWindowIcon(sdlWindow, icon);
    }
    if (SDL_Cursor* cursor = cursorOf(window->cursor)) {
        SDL_SetCursor(cursor);
    }
    return 1;
}

void destroySdlWindow(WindowRecord* window) {
    if (window->sdlWindow == nullptr) {
        return;
    }
    // The server ends a grab whose window goes.
    if (capture == window) {
        captureGrabbed = 0;
    }
    releaseContextOf(window);
    SDL_DestroyWindow(window->sdlWindow);
    window->sdlWindow = nullptr;
    window->sdlWindowId = 0;
    window->xWindow = 0;
    window->sdlDisplay = nullptr;
}

// Raises the window and gives it the keyboard focus, as activation does.
// A window that becomes active is asked to realize its palette and told of
// the focus at once, as on Win32, where WM_QUERYNEWPALETTE and WM_SETFOCUS
// come within the call that activates.
void activate(WindowRecord* window) {
    if (window->sdlWindow == nullptr || window->visible == 0 || window->minimized != 0) {
        return;
    }
    SDL_RaiseWindow(window->sdlWindow);
    focusXWindow(window->xWindow);
    if (window->active == 0) {
        window->active = 1;
        sendMessage(window, WM_QUERYNEWPALETTE, 0, 0);
        sendMessage(window, WM_SETFOCUS, 0, 0);
    }
}

LPARAM sizeParam(const WindowRecord* window) { return MAKELPARAM(window->width, window->height); }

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

WindowRecord* findWindowOfSdl(Uint32 sdlWindowId) {
    if (sdlWindowId == 0) {
        return nullptr;
    }
    for (WindowRecord* window : windows) {
        if (window->destroyed == 0 && window->sdlWindowId == sdlWindowId) {
            return window;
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

int ensureSdlWindow(WindowRecord* window) {
    return window->sdlWindow != nullptr ? 1 : createSdlWindow(window);
}

int recreateSdlWindow(WindowRecord* window) {
    if (window->sdlWindow == nullptr) {
        return 1;
    }
    destroySdlWindow(window);
    if (createSdlWindow(window) == 0) {
        return 0;
    }
    if (window->visible != 0) {
        SDL_ShowWindow(window->sdlWindow);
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

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
    // Only the program's own icon groups exist here, by number.
    if (instance == nullptr || !IS_INTRESOURCE(name)) {
        return nullptr;
    }
    int id = (int)(std::uintptr_t)name;
    auto loaded = loadedIcons.find(id);
    if (loaded != loadedIcons.end()) {
        return reinterpret_cast<HICON>(loaded->second);
    }
    ResourceBytes bytes = findIconGroup(id);
    if (bytes.data == nullptr || bytes.size == 0) {
        return nullptr;
    }
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data, (int)bytes.size);
    if (stream == nullptr) {
        return nullptr;
    }
    SDL_Surface* surface = IMG_LoadICO_RW(stream);
    SDL_RWclose(stream);
    if (surface == nullptr) {
        return nullptr;
    }
    IconRecord* icon = new IconRecord{surface, nullptr};
    loadedIcons[id] = icon;
    return reinterpret_cast<HICON>(icon);
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
    struct StandardCursor {
        int id;
        SDL_SystemCursor cursor;
    };
    static const StandardCursor standardCursors[] = {
        {32512, SDL_SYSTEM_CURSOR_ARROW},     {32513, SDL_SYSTEM_CURSOR_IBEAM},
        {32514, SDL_SYSTEM_CURSOR_WAIT},      {32515, SDL_SYSTEM_CURSOR_CROSSHAIR},
        {32649, SDL_SYSTEM_CURSOR_HAND},      {32646, SDL_SYSTEM_CURSOR_SIZEALL},
        {32648, SDL_SYSTEM_CURSOR_NO},
    };
    if (instance != nullptr || !IS_INTRESOURCE(name)) {
        return nullptr;
    }
    int id = (int)(std::uintptr_t)name;
    auto loaded = loadedCursors.find(id);
    if (loaded != loadedCursors.end()) {
        return reinterpret_cast<HCURSOR>(loaded->second);
    }
    for (const StandardCursor& standard : standardCursors) {
        if (standard.id == id) {
            SDL_Cursor* cursor = SDL_CreateSystemCursor(standard.cursor);
            if (cursor == nullptr) {
                return nullptr;
            }
            IconRecord* record = new IconRecord{nullptr, cursor};
            loadedCursors[id] = record;
            return reinterpret_cast<HCURSOR>(record);
        }
    }
    return nullptr;
}

void primaryOrigin(int* x, int* y) {
    SDL_Rect bounds;
    // SDL lists the primary monitor first.
    if (SDL_GetDisplayBounds(0, &bounds) != 0) {
        bounds.x = 0;
        bounds.y = 0;
    }
    *x = bounds.x;
    *y = bounds.y;
}

int WINAPI GetSystemMetrics(int index) {
    SDL_Rect bounds;
    if ((index != SM_CXSCREEN && index != SM_CYSCREEN) || SDL_GetDisplayBounds(0, &bounds) != 0) {
        return 0;
    }
    return index == SM_CXSCREEN ? bounds.w : bounds.h;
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
    window->icon = windowClass->windowClass.hIcon;
    window->cursor = windowClass->windowClass.hCursor;
    // Win32 places (0, 0) at the primary monitor's top-left; the record
    // keeps the place on the X screen.
    int originX = 0;
    int originY = 0;
    primaryOrigin(&originX, &originY);
    window->x = x + originX;
    window->y = y + originY;
    window->width = width;
    window->height = height;
    window->dc.window = window;
    windows.push_back(window);

    HWND hwnd = handleOf(window);
    // The window procedure may set the pixel format in here, which creates the SDL window.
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
    if (ensureSdlWindow(window) == 0) {
        return wasVisible;
    }
    if (showCommand == SW_HIDE) {
        SDL_HideWindow(window->sdlWindow);
        window->visible = 0;
        return wasVisible;
    }
    SDL_ShowWindow(window->sdlWindow);
    if (wasVisible == FALSE) {
        window->visible = 1;
        window->invalid = 1;
        // The show itself invalidates; the Expose X sends for the map says
        // nothing new, so UpdateWindow's paint is the only one, as on Win32.
        window->mapExposed = 1;
    }
    switch (showCommand) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        SDL_MinimizeWindow(window->sdlWindow);
        break;
    case SW_SHOWMAXIMIZED:
        SDL_MaximizeWindow(window->sdlWindow);
        activate(window);
        break;
    case SW_RESTORE:
        SDL_RestoreWindow(window->sdlWindow);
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
        // Alt+F4 asks for the close command, as the window menu would; the
        // close itself comes when the loop takes it. F4 without Alt (the
        // context bit) is no command.
        if (wParam == vkF4 && (lParam & ((LPARAM)1 << 29)) != 0) {
            postMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        break;
    case WM_SYSCOMMAND:
        // The low four bits are the system's own.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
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
    paint->rcPaint.right = window->width;
    paint->rcPaint.bottom = window->height;
    window->invalid = 0;
    return paint->hdc;
}

BOOL WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT*) { return findWindow(hwnd) != nullptr ? TRUE : FALSE; }

BOOL WINAPI SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    WindowRecord* window = findWindow(hwnd);
    if (window == nullptr) {
        return FALSE;
    }
    int activates = ((flags & SWP_NOZORDER) == 0 && insertAfter == HWND_TOP) || (flags & SWP_NOACTIVATE) == 0 ? 1 : 0;
    // An iconic window keeps its size and its place in the stack until
    // restored. The call still activates it, as on Win32, where an active
    // window may be iconic: it is asked to realize its palette, and stays
    // iconic (nothing is raised, and X's focus stays where it is).
    if (window->minimized != 0) {
        if (activates != 0 && window->active == 0) {
            window->active = 1;
            sendMessage(window, WM_QUERYNEWPALETTE, 0, 0);
        }
        return TRUE;
    }
    int originX = 0;
    int originY = 0;
    primaryOrigin(&originX, &originY);
    if ((flags & SWP_NOMOVE) == 0 && (x + originX != window->x || y + originY != window->y)) {
        window->x = x + originX;
        window->y = y + originY;
        if (window->sdlWindow != nullptr) {
            SDL_SetWindowPosition(window->sdlWindow, window->x, window->y);
        }
    }
    int sizeChanged = (flags & SWP_NOSIZE) == 0 && (width != window->width || height != window->height) ? 1 : 0;
    if (sizeChanged != 0) {
        window->width = width;
        window->height = height;
        if (window->sdlWindow != nullptr) {
            // A maximized window would keep the size the window manager gave it.
            if (window->maximized != 0) {
                SDL_RestoreWindow(window->sdlWindow);
                window->maximized = 0;
            }
            SDL_SetWindowSize(window->sdlWindow, std::max(1, width), std::max(1, height));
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

// While a button is held, X's own grab brings every pointer event to the
// window it was pressed in, outside it too, until the last release: that
// covers a capture taken from the press, at no cost. Only a capture that
// outlives the buttons (or whose button grab was ended) takes a grab of its
// own. Whether the mouse outside reaches the window is decided as each
// message is taken (queue.cpp).
void keepCaptureGrab(void) {
    if (capture == nullptr || captureGrabbed != 0 || buttonGrabHolds() != 0 || buttonUpWaiting(capture) != 0) {
        return;
    }
    captureGrabbed = grabPointer(capture);
}

void captureGrabLost(void) { captureGrabbed = 0; }

HWND WINAPI SetCapture(HWND hwnd) {
    WindowRecord* window = findWindow(hwnd);
    HWND previous = capture != nullptr ? handleOf(capture) : nullptr;
    if (window == nullptr || window->sdlWindow == nullptr) {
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
        ungrabPointer(capture);
        // A button still held has lost its own grab with ours.
        buttonGrabEnded();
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
    // The window goes out of sight first, and the focus with it: Win32
    // sends WM_KILLFOCUS to a focused window before WM_DESTROY.
    if (window->active != 0) {
        window->active = 0;
        sendMessage(window, WM_KILLFOCUS, 0, 0);
    }
    sendMessage(window, WM_DESTROY, 0, 0);
    window->destroyed = 1;
    dropMessagesOf(window);
    destroySdlWindow(window);
    return TRUE;
}

HWND WINAPI WindowFromDC(HDC dc) {
    WindowRecord* window = findWindowOfDC(dc);
    return window != nullptr ? handleOf(window) : nullptr;
}
