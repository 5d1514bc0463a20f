// The X side of the mouse: what SDL's window selects, and the pointer grab
// that holds a capture no held button covers. Requests go on SDL's own
// connection, so the pointer's events keep coming in with SDL's, in order.
#include <X11/Xlib.h>

#include "platform/sdl/internal.h"

namespace {

Display* sdlDisplayOf(WindowRecord* window) { return static_cast<Display*>(window->sdlDisplay); }

}  // namespace

void muteCrossingEvents(WindowRecord* window) {
    Display* dpy = sdlDisplayOf(window);
    if (dpy == nullptr || window->xWindow == 0) {
        return;
    }
    beginXErrorTrap();
    XWindowAttributes attributes;
    if (XGetWindowAttributes(dpy, window->xWindow, &attributes) != 0) {
        XSelectInput(dpy, window->xWindow, attributes.your_event_mask & ~(EnterWindowMask | LeaveWindowMask));
    }
    XSync(dpy, False);
    endXErrorTrap();
}

int grabPointer(WindowRecord* window) {
    Display* dpy = sdlDisplayOf(window);
    if (dpy == nullptr || window->xWindow == 0) {
        return 0;
    }
    // Every pointer event to this window, in its own coordinates, not confined.
    beginXErrorTrap();
    int status = XGrabPointer(dpy, window->xWindow, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                              GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    return endXErrorTrap() == 0 && status == GrabSuccess ? 1 : 0;
}

void ungrabPointer(WindowRecord* window) {
    Display* dpy = sdlDisplayOf(window);
    if (dpy == nullptr) {
        return;
    }
    XUngrabPointer(dpy, CurrentTime);
    XFlush(dpy);
}
