// X's events for our windows, handed to the core as window messages in the
// order they come: the core pointer's motion, presses and releases, keys,
// exposure, the window's place, size and state, the keyboard focus and the
// close box. Nothing stands between X's queue and ours: every event is read
// once, as it comes, and nothing ever ungrabs the pointer behind the
// program's back.
#include <X11/Xatom.h>
#include <poll.h>

#include "platform/core/pacing.h"
#include "platform/x11/x11.h"

namespace {

// The pointer buttons X reported held on our windows (bit n: button n), and
// whether our own ungrab ended X's grab of them before their release.
unsigned heldButtons = 0;
int buttonGrabLost = 0;
WindowRecord* focused = nullptr;     // the window that has the keyboard focus
WindowRecord* focusAsked = nullptr;  // a click asked for the focus, not yet given

// The MK_ flags of the buttons and keys in an X event's state.
WPARAM flagsOfState(unsigned state) {
    return ((state & Button1Mask) != 0 ? MK_LBUTTON : 0) | ((state & Button2Mask) != 0 ? MK_MBUTTON : 0) |
           ((state & Button3Mask) != 0 ? MK_RBUTTON : 0) | ((state & ShiftMask) != 0 ? MK_SHIFT : 0) |
           ((state & ControlMask) != 0 ? MK_CONTROL : 0);
}

// X numbers the middle button 2 and the right one 3; the wheel (4 to 7) and
// the side buttons have no message here.
WPARAM flagOfButton(unsigned button) {
    return button == Button1 ? MK_LBUTTON : button == Button2 ? MK_MBUTTON : button == Button3 ? MK_RBUTTON : 0;
}

// A point of the root window in Win32's screen coordinates, which start at
// the primary monitor's top-left corner.
int screenX(int rootX) { return rootX - primaryMonitor().x; }
int screenY(int rootY) { return rootY - primaryMonitor().y; }

// While a button is held, X's own grab brings motion and releases outside
// the window to it too, in its own coordinates.
void translatePointer(WindowRecord* window, const XEvent& event) {
    if (event.type == MotionNotify) {
        const XMotionEvent& motion = event.xmotion;
        coreMouseEvent(window, WM_MOUSEMOVE, flagsOfState(motion.state), motion.x, motion.y, screenX(motion.x_root),
                       screenY(motion.y_root));
        return;
    }
    const XButtonEvent& button = event.xbutton;
    int down = event.type == ButtonPress ? 1 : 0;
    if (button.button < 32) {
        if (down != 0 && heldButtons == 0) {
            buttonGrabLost = 0;  // the first press starts a grab of its own
        }
        unsigned bit = 1u << button.button;
        heldButtons = down != 0 ? heldButtons | bit : heldButtons & ~bit;
    }
    WPARAM flag = flagOfButton(button.button);
    if (flag == 0) {
        return;
    }
    WPARAM flags = down != 0 ? flagsOfState(button.state) | flag : flagsOfState(button.state) & ~flag;
    UINT message = flag == MK_LBUTTON   ? (down != 0 ? WM_LBUTTONDOWN : WM_LBUTTONUP)
                   : flag == MK_RBUTTON ? (down != 0 ? WM_RBUTTONDOWN : WM_RBUTTONUP)
                                        : (down != 0 ? WM_MBUTTONDOWN : WM_MBUTTONUP);
    // A click activates the window, as on Win32; with no window manager
    // nobody else gives it the focus. Asked once until the focus comes.
    int inside =
        button.x >= 0 && button.y >= 0 && button.x < clientWidth(window) && button.y < clientHeight(window);
    if (down != 0 && inside != 0 && focused != window && focusAsked != window) {
        focusAsked = window;
        XSetInputFocus(xDisplay(), window->native->window, RevertToParent, CurrentTime);
    }
    coreMouseEvent(window, message, flags, button.x, button.y, screenX(button.x_root), screenY(button.y_root));
}

// Whether the window manager holds the window fullscreen or maximized.
void noteManagerState(WindowRecord* window, const ManagerState& state) {
    NativeWindow* native = window->native;
    // Out of fullscreen, the frame is the window manager's again.
    int leftFullscreen = native->fullscreen != 0 && state.fullscreen == 0 ? 1 : 0;
    native->fullscreen = state.fullscreen;
    if (leftFullscreen != 0) {
        readFrameExtents(window);
    }
    int wasEnded = native->heldEnded;
    native->held = state.fullscreen != 0 || state.maximizedVertically != 0 || state.maximizedHorizontally != 0 ? 1 : 0;
    if (native->held == 0) {
        native->heldEnded = 0;
    }
    // Once the state is off, the window manager puts the window back where
    // it was; the places it reports on the way are not the window's.
    if (native->held == 0 && wasEnded != 0) {
        native->placeBack = 1;
    }
}

void endHeldState(WindowRecord* window) {
    if (window->native->heldEnded == 0) {
        endManagerState(window, managerState(window->native->window));
    }
}

// The window's place on the screen: a synthetic event from the window
// manager gives it in root coordinates; the server's own, inside a frame,
// relative to the frame. A window manager may still report a place and
// size that our last move or resize has replaced (openbox does, as it
// answers the frame request): that report says nothing.
void translateConfigure(WindowRecord* window, const XConfigureEvent& configure) {
    if (configure.serial < window->native->placedSerial) {
        return;
    }
    int x = configure.x;
    int y = configure.y;
    if (configure.send_event == False) {
        Window child = None;
        XTranslateCoordinates(xDisplay(), configure.window, xRoot(), 0, 0, &x, &y, &child);
    }
    // A size the program did not give may come with a state the window
    // manager holds (fullscreen, maximized), whose report can come after
    // it. The place it puts the window in meanwhile is not the window's:
    // the window goes back where it was, by the size handler's SetWindowPos
    // after the WM_SIZE of the new size, or at once where the window
    // manager kept the window's fixed size and no WM_SIZE comes.
    NativeWindow* native = window->native;
    int ownSize = configure.width == clientWidth(window) && configure.height == clientHeight(window) ? 1 : 0;
    if (ownSize == 0) {
        noteManagerState(window, managerState(native->window));
    }
    if (native->held == 0 && native->placeBack != 0) {
        // The window manager's places until the window has its own size
        // again are those of the state that ended; then it is where the
        // window manager put it back.
        if (ownSize != 0) {
            native->placeBack = 0;
            coreMoved(window, screenX(x), screenY(y));
        }
    } else if (native->held == 0) {
        coreMoved(window, screenX(x), screenY(y));
    } else if (ownSize != 0) {
        endHeldState(window);
    }
    coreResized(window, configure.width, configure.height);
}

// Iconic, maximized and fullscreen, as the window manager states them.
void translateState(WindowRecord* window) {
    ManagerState state = managerState(window->native->window);
    int minimized = state.minimized;
    noteManagerState(window, state);
    // A restored window is told so once it is on the screen again: a
    // window manager states the restore before it maps the window and its
    // frame, and a paint drawn before then would be lost. Its exposure
    // brings the restore, and with it the one paint.
    NativeWindow* native = window->native;
    if (minimized != 0) {
        native->exposed = 0;
        native->restoreWaits = 0;
        coreMinimized(window, 1);
    } else if (window->minimized != 0 && native->exposed == 0) {
        native->restoreWaits = 1;
    } else {
        coreMinimized(window, 0);
    }
    coreMaximized(window, state.maximizedVertically != 0 && state.maximizedHorizontally != 0 ? 1 : 0);
}

void translateFocus(WindowRecord* window, const XFocusChangeEvent& focus) {
    // The focus moving for a grab's sake (a window manager's, or a drag's)
    // is no change of the active window; nor is the focus passing below
    // the pointer.
    if (focus.mode == NotifyGrab || focus.mode == NotifyUngrab || focus.detail == NotifyPointer ||
        focus.detail == NotifyInferior) {
        return;
    }
    focusAsked = nullptr;
    int in = focus.type == FocusIn ? 1 : 0;
    if (in != 0) {
        focused = window;
        forgetHeldKeys();
        if (window->native->inputContext != nullptr) {
            XSetICFocus(window->native->inputContext);
        }
    } else {
        if (focused == window) {
            focused = nullptr;
        }
        if (window->native->inputContext != nullptr) {
            XUnsetICFocus(window->native->inputContext);
        }
    }
    coreFocusChanged(window, in);
}

}  // namespace

WindowRecord* windowOfX(Window xWindow) {
    for (WindowRecord* window : allWindows()) {
        if (window->destroyed == 0 && window->native != nullptr && xWindow != None &&
            window->native->window == xWindow) {
            return window;
        }
    }
    return nullptr;
}

namespace {

Bool isCompositionOf(Display*, XEvent* event, XPointer window) {
    return event->type == KeyPress && event->xkey.keycode == 0 &&
                   event->xkey.window == *reinterpret_cast<Window*>(window)
               ? True
               : False;
}

}  // namespace

void dispatchEvent(XEvent& event) {
    int key = event.type == KeyPress || event.type == KeyRelease ? 1 : 0;
    WindowRecord* window = windowOfX(event.xany.window);
    if (key != 0 && window != nullptr) {
        ensureInputContext(window, focused == window ? 1 : 0, windowEventMask);
    }
    // The input method takes what it needs (the keys of a composition) and
    // gives back their text as a key event of its own. Where a key completes
    // a composition, Xlib's own input method clears the key code of the
    // event it took and puts the composition in front of the queue: the
    // key went down all the same, and its text is that composition.
    unsigned keycode = key != 0 ? event.xkey.keycode : 0;
    int filtered = XFilterEvent(&event, None) == True ? 1 : 0;
    if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
        return;
    }
    if (dispatchBoxEvent(event) != 0) {
        return;
    }
    if (window == nullptr) {
        return;
    }
    if (filtered != 0 && event.type == KeyPress && keycode != 0) {
        std::vector<WPARAM> composition;
        int composed = event.xkey.keycode == 0 ? 1 : 0;
        XEvent put;
        Window w = event.xkey.window;
        if (composed != 0 && XCheckIfEvent(xDisplay(), &put, isCompositionOf, reinterpret_cast<XPointer>(&w))) {
            composition = textOf(window, put.xkey);
        }
        event.xkey.keycode = keycode;
        translateKey(window, event.xkey, 1, composed != 0 ? &composition : nullptr);
        return;
    }
    if (filtered != 0) {
        return;
    }
    switch (event.type) {
    case MotionNotify:
    case ButtonPress:
    case ButtonRelease:
        translatePointer(window, event);
        break;
    case KeyPress:
    case KeyRelease:
        translateKey(window, event.xkey, 0, nullptr);
        break;
    case Expose:
        if (event.xexpose.count == 0) {
            window->native->exposed = 1;
            if (window->native->restoreWaits != 0) {
                window->native->restoreWaits = 0;
                coreMinimized(window, 0);
            } else {
                coreExposed(window);
            }
        }
        break;
    case MapNotify:
        window->native->mapped = 1;
        // Only the first show's exposure repeats a paint already due. A
        // window manager maps a restored window before its frame, and the
        // paint the restore makes due can be drawn before anything of it is
        // on the screen: the exposure that follows must paint again.
        if (window->native->showing != 0) {
            coreMapped(window);
        }
        break;
    case UnmapNotify:
        window->native->mapped = 0;
        break;
    case ConfigureNotify:
        translateConfigure(window, event.xconfigure);
        break;
    case FocusIn:
    case FocusOut:
        translateFocus(window, event.xfocus);
        break;
    case PropertyNotify:
        if (event.xproperty.atom == xAtom("_NET_WM_STATE") || event.xproperty.atom == xAtom("WM_STATE")) {
            translateState(window);
        } else if (event.xproperty.atom == xAtom("_NET_FRAME_EXTENTS")) {
            readFrameExtents(window);
        }
        break;
    case ClientMessage:
        if (event.xclient.message_type == xAtom("WM_PROTOCOLS") && event.xclient.format == 32 &&
            (Atom)event.xclient.data.l[0] == xAtom("WM_DELETE_WINDOW")) {
            coreCloseRequested(window);
        }
        break;
    default:
        break;
    }
}

void waitForMap(WindowRecord* window) {
    Display* display = xDisplay();
    // A window manager that never maps the window (it starts iconic) is not
    // waited for past a few seconds.
    double deadline = steadySeconds() + 5.0;
    while (window->native != nullptr && window->native->mapped == 0 && steadySeconds() < deadline) {
        XFlush(display);
        if (XEventsQueued(display, QueuedAfterReading) == 0) {
            pollfd wait = {ConnectionNumber(display), POLLIN, 0};
            poll(&wait, 1, 100);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        dispatchEvent(event);
    }
}

void forgetFocusOf(WindowRecord* window) {
    if (focused == window) {
        focused = nullptr;
    }
    if (focusAsked == window) {
        focusAsked = nullptr;
    }
}

// X's implicit grab of a pressed button.
int backendButtonHoldsPointer(void) { return heldButtons != 0 && buttonGrabLost == 0 ? 1 : 0; }

void buttonGrabEnded(void) {
    if (heldButtons != 0) {
        buttonGrabLost = 1;
    }
}
