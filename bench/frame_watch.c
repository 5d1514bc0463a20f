/* frame_watch: counts the frames that programs present on an X server, from
 * outside and the same way for every program, through the DAMAGE extension.
 *
 * Every top-level window created after it starts gets a damage object that
 * reports each rendering request's rectangles. A frame is one window-full of
 * damaged area: a buffer swap copies the whole back buffer into the window,
 * however the client's library splits the copy into requests.
 *
 * Lines on standard output, one per event, times in seconds of CLOCK_REALTIME
 * (the clock of bash's EPOCHREALTIME):
 *   ready TIME
 *   map WINDOW WIDTH HEIGHT TIME NAME      a top-level window became visible
 *   mapping WINDOW TIME                    damage while the server maps it
 *   first WINDOW TIME                      its first frame (see below)
 *   unmap WINDOW TIME
 *   destroy WINDOW TIME
 *   count WINDOW FRAMES REQUESTS TIME      on SIGUSR1, for every watched window
 * A window's first frame is its first damage after the server has finished
 * mapping it: what the server itself paints while mapping (a background
 * colour) is not a frame. The end of the mapping is found by a marker: on the
 * map event the watcher changes a property of its own window, and the server
 * reports that change only after everything the map caused.
 *
 * Runs until SIGTERM or SIGINT. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { maxWindows = 256 };

typedef struct {
    Window id;
    Damage damage;
    int width;
    int height;
    int mapped;
    int markerSent;   /* marker number that ends this window's mapping, 0 if none */
    int settled;      /* the mapping is over: damage from here on is drawing */
    int firstSeen;
    double area;      /* damaged pixels since the window was created */
    long requests;    /* damage reports that closed a request (more == False) */
} Watched;

static Watched watched[maxWindows];
static int watchedCount = 0;
static volatile sig_atomic_t countWanted = 0;
static volatile sig_atomic_t stopWanted = 0;

static void onCountSignal(int signal) { (void)signal; countWanted = 1; }
static void onStopSignal(int signal) { (void)signal; stopWanted = 1; }

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static Watched* findWatched(Window id) {
    for (int i = 0; i < watchedCount; ++i) {
        if (watched[i].id == id) {
            return &watched[i];
        }
    }
    return NULL;
}

/* A failed request on a window that vanished meanwhile is no reason to stop. */
static int ignoreErrors(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    return 0;
}

static void watchWindow(Display* display, Window id, int width, int height) {
    if (findWatched(id) != NULL || watchedCount == maxWindows) {
        return;
    }
    Watched* w = &watched[watchedCount++];
    memset(w, 0, sizeof *w);
    w->id = id;
    w->width = width;
    w->height = height;
    w->damage = XDamageCreate(display, id, XDamageReportRawRectangles);
}

/* The window's title, printable on one line. */
static void printName(Display* display, Window id) {
    XTextProperty text;
    char name[256] = "";
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    if (XGetTextProperty(display, id, &text, netName) && text.value != NULL && text.encoding == utf8) {
        snprintf(name, sizeof name, "%s", (const char*)text.value);
        XFree(text.value);
    } else if (XGetWMName(display, id, &text) && text.value != NULL) {
        snprintf(name, sizeof name, "%s", (const char*)text.value);
        XFree(text.value);
    }
    for (char* c = name; *c != '\0'; ++c) {
        if (*c == '\n' || *c == '\r') {
            *c = ' ';
        }
    }
    printf(" %s\n", name);
}

static void printCounts(void) {
    double t = now();
    for (int i = 0; i < watchedCount; ++i) {
        const Watched* w = &watched[i];
        double windowArea = (double)w->width * (double)w->height;
        double frames = windowArea > 0 ? w->area / windowArea : 0.0;
        printf("count 0x%lx %.3f %ld %.6f\n", w->id, frames, w->requests, t);
    }
}

static Atom markerAtom = None;
static Window markerWindow = None;
static int markerCount = 0;
static int damageEvent = 0;

/* Handles every event already in the queue. */
static void handleQueued(Display* display, Window root) {
    Window marker = markerWindow;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        double t = now();
        if (event.type == damageEvent + XDamageNotify) {
            XDamageNotifyEvent* damage = (XDamageNotifyEvent*)&event;
            Watched* w = findWatched(damage->drawable);
            if (w == NULL) {
                continue;
            }
            int x0 = damage->area.x < 0 ? 0 : damage->area.x;
            int y0 = damage->area.y < 0 ? 0 : damage->area.y;
            int x1 = damage->area.x + damage->area.width;
            int y1 = damage->area.y + damage->area.height;
            x1 = x1 > w->width ? w->width : x1;
            y1 = y1 > w->height ? w->height : y1;
            if (!w->settled) {
                /* The server's own painting while it maps the window. */
                printf("mapping 0x%lx %.6f\n", w->id, t);
                continue;
            }
            if (x1 > x0 && y1 > y0) {
                w->area += (double)(x1 - x0) * (double)(y1 - y0);
            }
            if (!damage->more) {
                ++w->requests;
            }
            if (!w->firstSeen) {
                w->firstSeen = 1;
                printf("first 0x%lx %.6f\n", w->id, t);
            }
        } else if (event.type == CreateNotify) {
            if (event.xcreatewindow.parent == root && event.xcreatewindow.window != marker) {
                watchWindow(display, event.xcreatewindow.window, event.xcreatewindow.width,
                            event.xcreatewindow.height);
            }
        } else if (event.type == ConfigureNotify) {
            Watched* w = findWatched(event.xconfigure.window);
            if (w != NULL) {
                w->width = event.xconfigure.width;
                w->height = event.xconfigure.height;
            }
        } else if (event.type == MapNotify) {
            Watched* w = findWatched(event.xmap.window);
            if (w != NULL) {
                w->mapped = 1;
                w->settled = 0;
                w->markerSent = ++markerCount;
                long value = markerCount;
                XChangeProperty(display, marker, markerAtom, XA_INTEGER, 32, PropModeReplace,
                                (unsigned char*)&value, 1);
                XFlush(display);
                printf("map 0x%lx %d %d %.6f", w->id, w->width, w->height, t);
                printName(display, w->id);
            }
        } else if (event.type == PropertyNotify && event.xproperty.window == marker) {
            /* Every map up to this marker is over. */
            Atom type;
            int format;
            unsigned long items;
            unsigned long after;
            unsigned char* data = NULL;
            long reached = markerCount;
            if (XGetWindowProperty(display, marker, markerAtom, 0, 1, False, XA_INTEGER, &type, &format,
                                   &items, &after, &data) == Success &&
                data != NULL) {
                if (items == 1) {
                    reached = *(long*)data;
                }
                XFree(data);
            }
            for (int i = 0; i < watchedCount; ++i) {
                if (watched[i].markerSent != 0 && watched[i].markerSent <= reached) {
                    watched[i].markerSent = 0;
                    watched[i].settled = 1;
                }
            }
        } else if (event.type == UnmapNotify) {
            Watched* w = findWatched(event.xunmap.window);
            if (w != NULL && w->mapped) {
                w->mapped = 0;
                printf("unmap 0x%lx %.6f\n", w->id, t);
            }
        } else if (event.type == DestroyNotify) {
            Watched* w = findWatched(event.xdestroywindow.window);
            if (w != NULL) {
                printf("destroy 0x%lx %.6f\n", w->id, t);
                /* The server may hand the id to a later client's window. */
                *w = watched[--watchedCount];
            }
        }
    }
}

int main(void) {
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "frame_watch: cannot open display\n");
        return 1;
    }
    int damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        fprintf(stderr, "frame_watch: the server has no DAMAGE extension\n");
        return 1;
    }
    int major = 1;
    int minor = 1;
    XDamageQueryVersion(display, &major, &minor);
    XSetErrorHandler(ignoreErrors);
    setvbuf(stdout, NULL, _IOLBF, 0);

    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = onCountSignal;
    sigaction(SIGUSR1, &action, NULL);
    action.sa_handler = onStopSignal;
    sigaction(SIGTERM, &action, NULL);
    sigaction(SIGINT, &action, NULL);

    Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    /* The marker's property lives on a window of the watcher's own that is
     * never mapped, so it is never watched itself. */
    markerWindow = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, markerWindow, PropertyChangeMask);
    markerAtom = XInternAtom(display, "FRAME_WATCH_MARKER", False);
    XSync(display, False);
    printf("ready %.6f\n", now());

    struct pollfd connection = {ConnectionNumber(display), POLLIN, 0};
    while (!stopWanted) {
        if (countWanted) {
            countWanted = 0;
            /* After the round trip everything the server did before the
             * signal is in the queue; count it all, then report. */
            XSync(display, False);
            handleQueued(display, root);
            printCounts();
            continue;
        }
        /* The timeout bounds how late a signal's counts can come. */
        if (XPending(display) == 0 && poll(&connection, 1, 20) < 0 && errno != EINTR) {
            break;
        }
        handleQueued(display, root);
    }
    XCloseDisplay(display);
    return 0;
}
