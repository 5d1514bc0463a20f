// The X windows of our window records: created with the visual of their
// pixel format, described to the window manager (names, class, protocols,
// process, size hints, icon, cursor), mapped, iconified and maximized as the
// window manager's conventions ask, moved, resized, activated, and the
// pointer grab that holds a capture no held button covers.
#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/cursorfont.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/core/pacing.h"
#include "platform/x11/x11.h"

const long windowEventMask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                       ExposureMask | StructureNotifyMask | FocusChangeMask | PropertyChangeMask;

namespace {

std::map<int, Cursor>& cursors = *new std::map<int, Cursor>;

// The desktop's themed cursor of a standard Win32 cursor, or X's own.
Cursor cursorOf(int id) {
    auto made = cursors.find(id);
    if (made != cursors.end()) {
        return made->second;
    }
    struct Standard {
        int id;
        const char* name;
        unsigned shape;
    };
    static const Standard standards[] = {
        {32512, "left_ptr", XC_left_ptr}, {32513, "xterm", XC_xterm},   {32514, "watch", XC_watch},
        {32515, "crosshair", XC_crosshair}, {32649, "hand2", XC_hand2}, {32646, "fleur", XC_fleur},
        {32648, "crossed_circle", XC_X_cursor},
    };
    Cursor cursor = None;
    for (const Standard& standard : standards) {
        if (standard.id == id) {
            cursor = XcursorLibraryLoadCursor(xDisplay(), standard.name);
            if (cursor == None) {
                cursor = XCreateFontCursor(xDisplay(), standard.shape);
            }
        }
    }
    cursors[id] = cursor;
    return cursor;
}

// The X window is the client area.
int nativeX(const WindowRecord* window) { return primaryMonitor().x + clientX(window); }
int nativeY(const WindowRecord* window) { return primaryMonitor().y + clientY(window); }
int nativeWidth(const WindowRecord* window) { return std::max(1, clientWidth(window)); }
int nativeHeight(const WindowRecord* window) { return std::max(1, clientHeight(window)); }

// The window keeps the size the program gives it: a window manager neither
// resizes nor maximizes it. Its place is the client area's (static
// gravity), so the frame comes around it where Win32's would be.
void setSizeHints(WindowRecord* window) {
    XSizeHints* size = XAllocSizeHints();
    if (size == nullptr) {
        return;
    }
    size->flags = USPosition | PMinSize | PMaxSize | PWinGravity;
    size->x = nativeX(window);
    size->y = nativeY(window);
    size->min_width = size->max_width = nativeWidth(window);
    size->min_height = size->max_height = nativeHeight(window);
    size->win_gravity = StaticGravity;
    XSetWMNormalHints(xDisplay(), window->native->window, size);
    XFree(size);
}

// One 32-bit property of a window, up to `most` values; empty if absent.
std::vector<long> cardinals(Window w, Atom property, Atom type, long most) {
    std::vector<long> values;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(xDisplay(), w, property, 0, most, False, type, &actualType, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        if (format == 32) {
            const long* longs = reinterpret_cast<const long*>(data);
            values.assign(longs, longs + count);
        }
        XFree(data);
    }
    return values;
}

// A window manager of the desktop conventions is running: the root's check
// window exists and names itself. A property left behind by one that has
// gone, or set by any other client, names no such window.
int desktopManagerRunning(void) {
    Atom check = xAtom("_NET_SUPPORTING_WM_CHECK");
    std::vector<long> manager = cardinals(xRoot(), check, XA_WINDOW, 1);
    if (manager.empty()) {
        return 0;
    }
    // A check window that is gone fails the request, whose error is let
    // pass: it names nothing. No trap, which would wait for the pixel
    // formats' reading: the notice asks this before it is shown.
    std::vector<long> itself = cardinals((Window)manager[0], check, XA_WINDOW, 1);
    return !itself.empty() && itself[0] == manager[0] ? 1 : 0;
}

// Such a window manager answers _NET_REQUEST_FRAME_EXTENTS: it lists the
// request among those it supports.
int frameExtentsAnswered(void) {
    if (desktopManagerRunning() == 0) {
        return 0;
    }
    Atom request = xAtom("_NET_REQUEST_FRAME_EXTENTS");
    for (long supported : cardinals(xRoot(), xAtom("_NET_SUPPORTED"), XA_ATOM, 1024)) {
        if ((Atom)supported == request) {
            return 1;
        }
    }
    return 0;
}

Bool isFrameExtentsOf(Display*, XEvent* event, XPointer window) {
    return event->type == PropertyNotify && event->xproperty.window == *reinterpret_cast<Window*>(window) &&
                   event->xproperty.atom == xAtom("_NET_FRAME_EXTENTS")
               ? True
               : False;
}

}  // namespace

// The reading thread makes it before any window is made: a window's
// creation waits for that thread before it looks the cursor up.
void readyArrowCursor(void) { cursorOf(32512); }

int askFrameExtents(Window w) {
    if (frameExtentsAnswered() == 0) {
        return -1;
    }
    Display* display = xDisplay();
    XEvent request = {};
    request.xclient.type = ClientMessage;
    request.xclient.window = w;
    request.xclient.message_type = xAtom("_NET_REQUEST_FRAME_EXTENTS");
    request.xclient.format = 32;
    XSendEvent(display, xRoot(), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(display);
    double deadline = steadySeconds() + 0.5;
    XEvent answer;
    while (XCheckIfEvent(display, &answer, isFrameExtentsOf, reinterpret_cast<XPointer>(&w)) == False) {
        double left = deadline - steadySeconds();
        if (left <= 0) {
            return 0;
        }
        pollfd wait = {ConnectionNumber(display), POLLIN, 0};
        poll(&wait, 1, std::max(1, (int)(left * 1000)));
    }
    return 1;
}

int frameExtentsOf(Window w, FrameExtents* frame) {
    // Left, right, top, bottom.
    std::vector<long> sides = cardinals(w, xAtom("_NET_FRAME_EXTENTS"), XA_CARDINAL, 4);
    if (sides.size() != 4) {
        return 0;
    }
    for (long& side : sides) {
        side = std::max(0L, std::min(side, 4096L));
    }
    *frame = FrameExtents{(int)sides[0], (int)sides[2], (int)sides[1], (int)sides[3]};
    return 1;
}

namespace {

// Asks the window manager, before the first map, for the frame it will put
// around the window, and waits a little for the answer, leaving every other
// event where it is. Where no window manager answers, Win32's own frame is
// the one in use.
void learnFrame(WindowRecord* window) {
    int answered = askFrameExtents(window->native->window);
    if (answered < 0) {
        coreFrameChanged(window, classicFrame());
    } else if (answered > 0) {
        readFrameExtents(window);
    }
}

void setCardinals(Window w, const char* property, const std::vector<long>& values) {
    XChangeProperty(xDisplay(), w, xAtom(property), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()), (int)values.size());
}

void setProperties(WindowRecord* window) {
    Display* display = xDisplay();
    Window w = window->native->window;
    char* name = const_cast<char*>(window->title.c_str());
    XTextProperty title = {};
    XStringListToTextProperty(&name, 1, &title);
    XClassHint windowClass;
    windowClass.res_name = program_invocation_short_name;
    windowClass.res_class = program_invocation_short_name;
    XWMHints hints = {};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    // Also WM_CLIENT_MACHINE and WM_LOCALE_NAME.
    XSetWMProperties(display, w, &title, &title, nullptr, 0, nullptr, &hints, &windowClass);
    XFree(title.value);
    setSizeHints(window);
    setUtf8Name(w, window->title);
    Atom normal = xAtom("_NET_WM_WINDOW_TYPE_NORMAL");
    XChangeProperty(display, w, xAtom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&normal), 1);
    Atom deleteWindow = xAtom("WM_DELETE_WINDOW");
    XSetWMProtocols(display, w, &deleteWindow, 1);
    setCardinals(w, "_NET_WM_PID", {(long)getpid()});
    if (window->icon != nullptr && window->icon->pixels != nullptr) {
        // Width, height, then one ARGB value a pixel, rows top down.
        const IconRecord& icon = *window->icon;
        std::vector<long> values = {icon.width, icon.height};
        for (int i = 0; i < icon.width * icon.height; ++i) {
            const unsigned char* p = icon.pixels + 4 * i;
            values.push_back((long)(((unsigned long)p[3] << 24) | ((unsigned long)p[0] << 16) |
                                    ((unsigned long)p[1] << 8) | p[2]));
        }
        setCardinals(w, "_NET_WM_ICON", values);
    }
    if (window->cursor != nullptr && window->cursor->cursorId != 0) {
        Cursor cursor = cursorOf(window->cursor->cursorId);
        if (cursor != None) {
            XDefineCursor(display, w, cursor);
        }
    }
}

// A _NET_WM_STATE request to the window manager: 1 adds, 0 removes; the
// second state may be null.
void changeState(WindowRecord* window, int add, const char* first, const char* second) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window->native->window;
    event.xclient.message_type = xAtom("_NET_WM_STATE");
    event.xclient.format = 32;
    event.xclient.data.l[0] = add;
    event.xclient.data.l[1] = (long)xAtom(first);
    event.xclient.data.l[2] = second != nullptr ? (long)xAtom(second) : 0;
    event.xclient.data.l[3] = 1;  // from an application
    XSendEvent(xDisplay(), xRoot(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(xDisplay());
}

}  // namespace

int backendCreateWindow(WindowRecord* window, std::string* why) {
    Display* display = xDisplay();
    if (display == nullptr) {
        *why = "the display cannot be opened";
        return 0;
    }
    Visual* visual = DefaultVisual(display, xScreen());
    int depth = DefaultDepth(display, xScreen());
    if (window->pixelFormat != 0) {
        XVisualInfo wanted = {};
        wanted.visualid = pixelFormats()[window->pixelFormat - 1].nativeHandle;  // the visual
        wanted.screen = xScreen();
        int count = 0;
        XVisualInfo* info = XGetVisualInfo(display, VisualIDMask | VisualScreenMask, &wanted, &count);
        if (info == nullptr) {
            char text[80];
            std::snprintf(text, sizeof text, "the screen has no visual 0x%lx", wanted.visualid);
            *why = text;
            return 0;
        }
        visual = info->visual;
        depth = info->depth;
        XFree(info);
    }
    XSetWindowAttributes attributes = {};
    attributes.colormap = XCreateColormap(display, xRoot(), visual, AllocNone);
    attributes.border_pixel = 0;
    attributes.background_pixmap = None;
    attributes.event_mask = windowEventMask;
    beginXErrorTrap();
    Window w = XCreateWindow(display, xRoot(), nativeX(window), nativeY(window), nativeWidth(window),
                             nativeHeight(window), 0, depth, InputOutput, visual,
                             CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask, &attributes);
    int error = endXErrorTrap();
    if (error != 0 || w == None) {
        *why = "X made no window: " + xErrorText(error);
        XFreeColormap(display, attributes.colormap);
        return 0;
    }
    window->native = new NativeWindow{};
    window->native->window = w;
    window->native->colormap = attributes.colormap;
    setProperties(window);
    learnFrame(window);
    return 1;
}

void backendDestroyWindow(WindowRecord* window) {
    NativeWindow* native = window->native;
    Display* display = xDisplay();
    forgetFocusOf(window);
    forgetSyncOf(native->window);
    if (native->inputContext != nullptr) {
        XDestroyIC(native->inputContext);
    }
    XDestroyWindow(display, native->window);
    XFreeColormap(display, native->colormap);
    XFlush(display);
    delete native;
}

void backendShowWindow(WindowRecord* window) {
    if (window->native->mapped != 0) {
        return;
    }
    window->native->showing = 1;
    XMapRaised(xDisplay(), window->native->window);
    waitForMap(window);
    if (window->native != nullptr) {
        window->native->showing = 0;
    }
}

void backendHideWindow(WindowRecord* window) {
    XWithdrawWindow(xDisplay(), window->native->window, xScreen());
    XFlush(xDisplay());
}

void backendMinimizeWindow(WindowRecord* window) {
    XIconifyWindow(xDisplay(), window->native->window, xScreen());
    XFlush(xDisplay());
}

void backendMaximizeWindow(WindowRecord* window) {
    changeState(window, 1, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
}

void backendRestoreWindow(WindowRecord* window) {
    if (window->minimized != 0) {
        XMapRaised(xDisplay(), window->native->window);
    }
    if (window->maximized != 0) {
        changeState(window, 0, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
    }
    XFlush(xDisplay());
}

void backendMoveWindow(WindowRecord* window) {
    window->native->placedSerial = NextRequest(xDisplay());
    XMoveWindow(xDisplay(), window->native->window, nativeX(window), nativeY(window));
    XFlush(xDisplay());
}

// Asks the window manager to end the states of `state` it holds the
// window in, and puts the window back at its size where it was; 1 when it
// held one.
int endManagerState(WindowRecord* window, const ManagerState& state) {
    int maximized = state.maximizedVertically != 0 || state.maximizedHorizontally != 0 ? 1 : 0;
    if (state.fullscreen == 0 && maximized == 0) {
        return 0;
    }
    window->native->heldEnded = 1;
    if (state.fullscreen != 0) {
        changeState(window, 0, "_NET_WM_STATE_FULLSCREEN", nullptr);
    }
    if (maximized != 0) {
        changeState(window, 0, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
    }
    setSizeHints(window);
    window->native->placedSerial = NextRequest(xDisplay());
    XResizeWindow(xDisplay(), window->native->window, nativeWidth(window), nativeHeight(window));
    XFlush(xDisplay());
    return 1;
}

// The program's size ends a state the window manager holds (fullscreen,
// maximized), as a SetWindowPos on Win32 ends any size that was not its
// own: the state is asked off as it stands now (its report may still be on
// its way), and the window is put back at its size where it was.
void backendResizeWindow(WindowRecord* window) {
    if (endManagerState(window, managerState(window->native->window)) != 0) {
        return;
    }
    setSizeHints(window);
    window->native->placedSerial = NextRequest(xDisplay());
    XResizeWindow(xDisplay(), window->native->window, nativeWidth(window), nativeHeight(window));
    XFlush(xDisplay());
}

ManagerState managerState(Window w) {
    ManagerState state = {};
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    Display* display = xDisplay();
    if (XGetWindowProperty(display, w, xAtom("_NET_WM_STATE"), 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        const Atom* states = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; format == 32 && i < count; ++i) {
            state.minimized |= states[i] == xAtom("_NET_WM_STATE_HIDDEN") ? 1 : 0;
            state.maximizedVertically |= states[i] == xAtom("_NET_WM_STATE_MAXIMIZED_VERT") ? 1 : 0;
            state.maximizedHorizontally |= states[i] == xAtom("_NET_WM_STATE_MAXIMIZED_HORZ") ? 1 : 0;
            state.fullscreen |= states[i] == xAtom("_NET_WM_STATE_FULLSCREEN") ? 1 : 0;
        }
        XFree(data);
        data = nullptr;
    }
    Atom wmState = xAtom("WM_STATE");
    if (XGetWindowProperty(display, w, wmState, 0, 2, False, wmState, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr) {
        if (format == 32 && count >= 1 && reinterpret_cast<const long*>(data)[0] == IconicState) {
            state.minimized = 1;
        }
        XFree(data);
    }
    return state;
}

void backendPlaceWindow(WindowRecord* window) {
    setSizeHints(window);
    window->native->placedSerial = NextRequest(xDisplay());
    XMoveResizeWindow(xDisplay(), window->native->window, nativeX(window), nativeY(window), nativeWidth(window),
                      nativeHeight(window));
    XFlush(xDisplay());
}

// Only the window manager draws a frame around the window: the property is
// believed while one of the desktop conventions runs, and never where its
// frame would leave no client area. Otherwise the frame in use stays. A
// fullscreen window has no frame; its empty frame may be stated before
// the state is.
void readFrameExtents(WindowRecord* window) {
    if (window->native->fullscreen != 0) {
        return;
    }
    FrameExtents frame = {};
    if (frameExtentsOf(window->native->window, &frame) == 0) {
        return;
    }
    if (frame.left + frame.right >= window->width || frame.top + frame.bottom >= window->height ||
        desktopManagerRunning() == 0) {
        return;
    }
    if (frame.left == 0 && frame.top == 0 && frame.right == 0 && frame.bottom == 0 &&
        managerState(window->native->window).fullscreen != 0) {
        return;
    }
    coreFrameChanged(window, frame);
}

void backendActivateWindow(WindowRecord* window) {
    if (window->native->mapped == 0) {
        return;
    }
    Display* display = xDisplay();
    XRaiseWindow(display, window->native->window);
    // Without a window manager nobody else gives it the keyboard.
    XSetInputFocus(display, window->native->window, RevertToParent, CurrentTime);
    XFlush(display);
}

int backendGrabPointer(WindowRecord* window) {
    if (window->native == nullptr || window->native->mapped == 0) {
        return 0;
    }
    // Every pointer event to this window, in its own coordinates, not confined.
    int status = XGrabPointer(xDisplay(), window->native->window, False,
                              ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync, GrabModeAsync,
                              None, None, CurrentTime);
    return status == GrabSuccess ? 1 : 0;
}

// Done when the call returns, as on Win32: the next client to ask may grab.
// X's ungrab ends the implicit grab of a button still held as well.
void backendUngrabPointer(void) {
    XUngrabPointer(xDisplay(), CurrentTime);
    buttonGrabEnded();
    XSync(xDisplay(), False);
}
