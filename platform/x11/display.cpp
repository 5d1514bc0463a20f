// The one connection to the X display: opening it, the error handler, the
// wait for events and quit signals, and the primary monitor.
#include <X11/extensions/Xrandr.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>

#include "platform/core/pacing.h"
#include "platform/posix/posix.h"
#include "platform/x11/x11.h"

namespace {

Display* display = nullptr;
int trapping = 0;
int trappedError = 0;

std::map<std::string, Atom>& atoms = *new std::map<std::string, Atom>;

MonitorArea monitor = {0, 0, 0, 0};
double lastRead = 0.0;  // when the connection was last read, in steady seconds

// While input waits in our queue, the connection is read at most this often:
// a flood is then read in large pieces, not a few events at each message.
const double readInterval = 0.001;
double refreshRate = 0.0;

// Xlib calls this for every error of the connection; returning goes on. A
// request about a window that is already gone is no failure of ours.
int onXError(Display*, XErrorEvent* error) {
    noteXError(*error);
    if (trapping != 0 && trappedError == 0) {
        trappedError = error->error_code != 0 ? error->error_code : 1;
    }
    return 0;
}

double rateOfMode(const XRRModeInfo& mode) {
    double lines = mode.vTotal;
    if ((mode.modeFlags & RR_DoubleScan) != 0) {
        lines *= 2;
    }
    if ((mode.modeFlags & RR_Interlace) != 0) {
        lines /= 2;
    }
    return mode.hTotal != 0 && lines > 0 ? (double)mode.dotClock / (mode.hTotal * lines) : 0.0;
}

// RandR's version, 0.0 where the server has no RandR 1.2 or later.
int randrMajor = 0;
int randrMinor = 0;
int refreshRateRead = 0;

// The primary monitor: RandR 1.5's monitors (which also describe monitors
// made up of no output, or parts of one), else the primary output, else the
// first output lit; the whole screen where RandR says nothing.
void findPrimaryMonitor(void) {
    monitor = {0, 0, DisplayWidth(display, xScreen()), DisplayHeight(display, xScreen())};
    int eventBase = 0;
    int errorBase = 0;
    if (XRRQueryExtension(display, &eventBase, &errorBase) == False ||
        XRRQueryVersion(display, &randrMajor, &randrMinor) == 0 || (randrMajor == 1 && randrMinor < 2)) {
        randrMajor = randrMinor = 0;
        return;
    }
    Window root = xRoot();
    if (randrMajor > 1 || randrMinor >= 5) {
        int count = 0;
        XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
        int found = -1;
        for (int i = 0; monitors != nullptr && i < count && found < 0; ++i) {
            if (monitors[i].primary != 0) {
                found = i;
            }
        }
        if (found < 0 && monitors != nullptr && count > 0) {
            found = 0;
        }
        if (found >= 0) {
            monitor = {monitors[found].x, monitors[found].y, monitors[found].width, monitors[found].height};
        }
        if (monitors != nullptr) {
            XRRFreeMonitors(monitors);
        }
        if (found >= 0) {
            return;
        }
    }
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (resources == nullptr) {
        return;
    }
    RROutput primary = XRRGetOutputPrimary(display, root);
    int found = 0;
    for (int pass = 0; pass < 2 && found == 0; ++pass) {
        for (int i = 0; i < resources->noutput && found == 0; ++i) {
            if (pass == 0 && resources->outputs[i] != primary) {
                continue;
            }
            XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
            if (output != nullptr && output->crtc != None) {
                XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, output->crtc);
                if (crtc != nullptr && crtc->width > 0 && crtc->height > 0) {
                    monitor = {crtc->x, crtc->y, (int)crtc->width, (int)crtc->height};
                    found = 1;
                }
                if (crtc != nullptr) {
                    XRRFreeCrtcInfo(crtc);
                }
            }
            if (output != nullptr) {
                XRRFreeOutputInfo(output);
            }
        }
    }
    XRRFreeScreenResources(resources);
}

// The primary monitor's refresh rate: that of the CRTC showing its top-left
// corner. Only the frames need it, so it is read once the first box is on
// screen, or when first asked, not before the notice.
void readRefreshRate(void) {
    if (refreshRateRead != 0 || display == nullptr) {
        return;
    }
    refreshRateRead = 1;
    if (randrMajor == 0) {
        return;
    }
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, xRoot());
    if (resources == nullptr) {
        return;
    }
    for (int i = 0; i < resources->ncrtc && refreshRate <= 0.0; ++i) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
        if (crtc != nullptr && crtc->mode != None && monitor.x >= crtc->x && monitor.y >= crtc->y &&
            monitor.x < crtc->x + (int)crtc->width && monitor.y < crtc->y + (int)crtc->height) {
            for (int m = 0; m < resources->nmode; ++m) {
                if (resources->modes[m].id == crtc->mode) {
                    refreshRate = rateOfMode(resources->modes[m]);
                }
            }
        }
        if (crtc != nullptr) {
            XRRFreeCrtcInfo(crtc);
        }
    }
    XRRFreeScreenResources(resources);
}

// The server went away under us: no request can be made any more. Xlib
// would end the process here itself, after two lines of its own.
int onXConnectionLost(Display*) { endForLostDisplay(); }

// Every atom the backend and Xlib's helpers ask for, in one round trip at
// the start: asked one at a time, each costs a round trip of its own, most
// of them between the notice's dismissal and the first frame. Xlib keeps
// them too, so its own XInternAtom calls find them.
void internKnownAtoms(void) {
    static const char* const names[] = {
        "UTF8_STRING", "WM_DELETE_WINDOW", "WM_PROTOCOLS", "WM_STATE", "WM_LOCALE_NAME", "_NET_FRAME_EXTENTS",
        "_NET_REQUEST_FRAME_EXTENTS", "_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK", "_NET_WM_NAME", "_NET_WM_STATE",
        "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_MAXIMIZED_HORZ",
        "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
        "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_PID", "_NET_WM_ICON",
    };
    const int count = (int)(sizeof names / sizeof names[0]);
    Atom interned[count];
    if (XInternAtoms(display, const_cast<char**>(names), count, False, interned) == 0) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        atoms[names[i]] = interned[i];
    }
}

}  // namespace

Display* xDisplay(void) { return display; }

int xConnectionHungUp(void) {
    if (display == nullptr) {
        return 0;
    }
    pollfd connection = {ConnectionNumber(display), POLLIN, 0};
    if (poll(&connection, 1, 0) != 1) {
        return 0;
    }
    if ((connection.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        return 1;
    }
    char next = 0;
    return recv(connection.fd, &next, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

void endForLostDisplay(void) {
    coreFatal("lost the display %s: its X server ended or closed the connection", DisplayString(display));
}

int xScreen(void) { return DefaultScreen(display); }

Window xRoot(void) { return RootWindow(display, xScreen()); }

void setUtf8Name(Window window, const std::string& latin1) {
    std::string utf8;
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            utf8 += (char)c;
        } else {
            utf8 += (char)(0xC0 | (c >> 6));
            utf8 += (char)(0x80 | (c & 0x3F));
        }
    }
    XChangeProperty(display, window, xAtom("_NET_WM_NAME"), xAtom("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.c_str()), (int)utf8.size());
}

Atom xAtom(const char* name) {
    auto known = atoms.find(name);
    if (known != atoms.end()) {
        return known->second;
    }
    Atom atom = XInternAtom(display, name, False);
    atoms[name] = atom;
    return atom;
}

MonitorArea primaryMonitor(void) { return monitor; }

void beginXErrorTrap(void) {
    finishReadingPixelFormats();
    trapping = 1;
    trappedError = 0;
}

int endXErrorTrap(void) {
    if (display != nullptr) {
        XSync(display, False);
    }
    trapping = 0;
    return trappedError;
}

std::string xErrorText(int code) {
    char text[256] = "";
    if (display != nullptr) {
        XGetErrorText(display, code, text, sizeof text);
    }
    return text[0] != '\0' ? text : "X error " + std::to_string(code);
}

namespace {

// A write to a server that has gone raises SIGPIPE in the writer. That
// write must come back to Xlib as the error it reports as the display lost,
// not end the process by the signal: the kernel's SIGPIPE, sent by the
// process to itself, is passed over and the write fails with EPIPE. A
// SIGPIPE sent by another process ends the program as it always would.
void onBrokenPipe(int signal, siginfo_t* info, void*) {
    if (info != nullptr && info->si_code == SI_USER && info->si_pid == getpid()) {
        return;
    }
    struct sigaction fallen = {};
    fallen.sa_handler = SIG_DFL;
    sigemptyset(&fallen.sa_mask);
    sigaction(signal, &fallen, nullptr);
    raise(signal);
}

void passOverOwnBrokenPipes(void) {
    struct sigaction action = {};
    action.sa_sigaction = onBrokenPipe;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

}  // namespace

int connectionWaitTimeout(void) {
    // What the program asked for before its first wait (the notice's map)
    // goes to the server before the reading thread starts on the connection.
    if (display != nullptr) {
        XFlush(display);
    }
    // Nor does the thread start while a box waits for its map and first
    // paint: loading the driver would take the processor from the server and
    // the window manager that are putting the box on screen. Once the box is
    // painted, in the pump before this wait, the thread and the refresh rate
    // take the time the user spends reading it.
    int mapWait = boxMapWait();
    if (mapWait > 0) {
        return mapWait;
    }
    letPixelFormatsBeRead();
    readRefreshRate();
    // A few ms: a key the reading thread took off the connection is
    // answered as good as at once.
    return readingPixelFormats() != 0 ? 2 : -1;
}

int backendStart(std::string* why) {
    passOverOwnBrokenPipes();
    startFontSetUp();
    display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        const char* name = std::getenv("DISPLAY");
        *why = name == nullptr || *name == '\0' ? std::string("cannot open the display: DISPLAY is not set")
                                                : std::string("cannot open the display ") + name +
                                                      ": no X server answers there, or it refused the connection";
        return 0;
    }
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onXConnectionLost);
    startReadingPixelFormats();
    takeOverQuitSignals();
    internKnownAtoms();
    findPrimaryMonitor();
    startKeys();
    describeDisplayForText();
    return 1;
}

void backendStop(void) {
    finishFontSetUp();
    if (display != nullptr) {
        stopReadingPixelFormats();
        XCloseDisplay(display);
        display = nullptr;
    }
}

std::string backendDisplayName(void) {
    if (display != nullptr) {
        return DisplayString(display);
    }
    const char* name = std::getenv("DISPLAY");
    return name != nullptr && *name != '\0' ? name : "(DISPLAY is not set)";
}

int backendScreenWidth(void) { return display != nullptr ? monitor.width : 0; }

int backendScreenHeight(void) { return display != nullptr ? monitor.height : 0; }

double backendRefreshRate(void) {
    readRefreshRate();
    return refreshRate;
}

void backendPump(void) {
    if (takeQuitSignal() != 0) {
        coreQuitSignal();
    }
    if (display == nullptr) {
        return;
    }
    int mode = QueuedAfterReading;
    double now = steadySeconds();
    if (coreInputWaiting() != 0 && now - lastRead < readInterval) {
        mode = QueuedAlready;
    } else {
        lastRead = now;
    }
    while (XEventsQueued(display, mode) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        dispatchEvent(event);
    }
}

int backendWait(void) {
    if (display == nullptr) {
        return 0;
    }
    XFlush(display);
    int timeout = connectionWaitTimeout();
    if (XEventsQueued(display, QueuedAfterReading) > 0) {
        return 1;
    }
    return waitForInput(ConnectionNumber(display), timeout) < 0 ? 0 : 1;
}
