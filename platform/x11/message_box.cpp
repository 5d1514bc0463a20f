// The message box as a small modal box of our own, drawn with Xlib on the
// layer's connection: the caption, the text, the error icon where
// MB_ICONERROR asks for it, and one OK button, pressed by Return, Escape,
// Space, a click or the window manager's close. It is centred on the
// primary monitor, as a box without an owner on screen is.
//
// The box lives in this process, so it goes with the process however that
// ends, and its colours come from the screen's own colormap, so it looks the
// same at every depth. While it is up, nothing else of the program runs: no
// message is taken from the queue, and what comes for our windows waits in
// the queue.
//
// SIGINT and SIGTERM close the program's window while it runs. During a box
// they take the box down. With no window yet there is nothing left to close,
// so the program ends as closing its window would end it, with status 0;
// otherwise the close goes on to the queue once the box is gone.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/x11/x11.h"

namespace {

// Pixels, after the Win32 box at 96 dots per inch.
const int margin = 12;
const int iconSize = 32;
const int buttonWidth = 75;
const int buttonHeight = 23;
const int minimumWidth = 120;

enum Colour { faceColour, textColour, buttonColour, buttonBorderColour, errorColour, errorMarkColour, colourCount };

struct Rgb {
    unsigned char red, green, blue;
};

const Rgb colourValues[colourCount] = {
    {0xF0, 0xF0, 0xF0},  // face
    {0x00, 0x00, 0x00},  // text
    {0xE1, 0xE1, 0xE1},  // button face
    {0x00, 0x78, 0xD7},  // the default button's border
    {0xE8, 0x11, 0x23},  // the error icon's disc
    {0xFF, 0xFF, 0xFF},  // the error icon's cross
};

// A proportional face where the server has one; "fixed" is built into every X server.
const char* const fontNames[] = {"-*-helvetica-medium-r-normal--12-*-*-*-p-*-iso8859-1", "fixed"};

struct Box {
    Display* display;
    Window window;
    Window button;
    GC gc;
    XFontStruct* font;
    unsigned long colours[colourCount];
    unsigned long allocated[colourCount];  // given back when the box goes
    int allocatedCount;
    std::vector<std::string> lines;
    int errorIcon;
    int width;
    int height;
    int contentHeight;
    int held;     // the button was pressed and not yet released
    int pressed;  // held, with the pointer on the button
    Atom deleteWindow;
};

// ---- the box ----

std::vector<std::string> linesOf(const char* text) {
    std::vector<std::string> lines(1);
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\n') {
            lines.emplace_back();
        } else if (*p != '\r') {
            lines.back() += *p;
        }
    }
    // A text that ends in a line feed has no further line.
    if (lines.size() > 1 && lines.back().empty()) {
        lines.pop_back();
    }
    return lines;
}

int textWidth(const Box& box, const std::string& text) {
    return XTextWidth(box.font, text.c_str(), (int)text.size());
}

void allocateColours(Box& box) {
    int screen = xScreen();
    Colormap colormap = DefaultColormap(box.display, screen);
    for (int i = 0; i < colourCount; ++i) {
        XColor colour = {};
        colour.red = (unsigned short)(colourValues[i].red * 0x101);
        colour.green = (unsigned short)(colourValues[i].green * 0x101);
        colour.blue = (unsigned short)(colourValues[i].blue * 0x101);
        colour.flags = DoRed | DoGreen | DoBlue;
        if (XAllocColor(box.display, colormap, &colour) != 0) {
            box.colours[i] = colour.pixel;
            box.allocated[box.allocatedCount++] = colour.pixel;
        } else {
            // A full colormap: the nearer of black and white.
            int light = colourValues[i].red + colourValues[i].green + colourValues[i].blue > 3 * 0x80;
            box.colours[i] = light != 0 ? WhitePixel(box.display, screen) : BlackPixel(box.display, screen);
        }
    }
}

void layOut(Box& box, const std::string& caption) {
    int lineHeight = box.font->ascent + box.font->descent;
    int widest = 0;
    for (const std::string& line : box.lines) {
        widest = std::max(widest, textWidth(box, line));
    }
    int iconSpace = box.errorIcon != 0 ? iconSize + margin : 0;
    box.contentHeight = std::max((int)box.lines.size() * lineHeight, box.errorIcon != 0 ? iconSize : 0);
    box.width = std::max({2 * margin + iconSpace + widest, 2 * margin + buttonWidth, textWidth(box, caption) + 2 * margin,
                          minimumWidth});
    box.height = 3 * margin + box.contentHeight + buttonHeight;
}

void drawBox(Box& box) {
    Display* d = box.display;
    int contentTop = margin;
    int textLeft = margin;
    if (box.errorIcon != 0) {
        int top = contentTop + (box.contentHeight - iconSize) / 2;
        XSetForeground(d, box.gc, box.colours[errorColour]);
        XFillArc(d, box.window, box.gc, margin, top, iconSize, iconSize, 0, 360 * 64);
        XSetForeground(d, box.gc, box.colours[errorMarkColour]);
        XSetLineAttributes(d, box.gc, 3, LineSolid, CapRound, JoinRound);
        const int inset = 10;
        XDrawLine(d, box.window, box.gc, margin + inset, top + inset, margin + iconSize - inset, top + iconSize - inset);
        XDrawLine(d, box.window, box.gc, margin + iconSize - inset, top + inset, margin + inset, top + iconSize - inset);
        XSetLineAttributes(d, box.gc, 1, LineSolid, CapButt, JoinMiter);
        textLeft += iconSize + margin;
    }
    int lineHeight = box.font->ascent + box.font->descent;
    int y = contentTop + (box.contentHeight - (int)box.lines.size() * lineHeight) / 2 + box.font->ascent;
    XSetForeground(d, box.gc, box.colours[textColour]);
    for (const std::string& line : box.lines) {
        XDrawString(d, box.window, box.gc, textLeft, y, line.c_str(), (int)line.size());
        y += lineHeight;
    }
}

void drawButton(Box& box) {
    Display* d = box.display;
    XClearWindow(d, box.button);
    XSetForeground(d, box.gc, box.colours[buttonBorderColour]);
    XDrawRectangle(d, box.button, box.gc, 0, 0, buttonWidth - 1, buttonHeight - 1);
    if (box.pressed != 0) {
        XDrawRectangle(d, box.button, box.gc, 1, 1, buttonWidth - 3, buttonHeight - 3);
    }
    const std::string label = "OK";
    int shift = box.pressed != 0 ? 1 : 0;
    int x = (buttonWidth - textWidth(box, label)) / 2 + shift;
    int y = (buttonHeight - box.font->ascent - box.font->descent) / 2 + box.font->ascent + shift;
    XSetForeground(d, box.gc, box.colours[textColour]);
    XDrawString(d, box.button, box.gc, x, y, label.c_str(), (int)label.size());
}

// Without a window manager nobody else gives the box the keyboard.
void takeFocus(Box& box) { XSetInputFocus(box.display, box.window, RevertToParent, CurrentTime); }

// 1 when the event dismisses the box.
int handleEvent(Box& box, XEvent& event) {
    switch (event.type) {
    case Expose:
        if (event.xexpose.count == 0) {
            if (event.xexpose.window == box.button) {
                drawButton(box);
            } else {
                drawBox(box);
            }
        }
        return 0;
    case MapNotify:
        if (event.xmap.window == box.window) {
            takeFocus(box);
        }
        return 0;
    case KeyPress: {
        KeySym key = NoSymbol;
        char ignored[8];
        XLookupString(&event.xkey, ignored, sizeof ignored, &key, nullptr);
        return key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space ? 1 : 0;
    }
    case ButtonPress:
        if (event.xbutton.window == box.button && event.xbutton.button == Button1) {
            box.held = box.pressed = 1;
            drawButton(box);
        }
        return 0;
    case ButtonRelease:
        if (event.xbutton.button == Button1 && box.held != 0) {
            int inside = event.xbutton.window == box.button && event.xbutton.x >= 0 && event.xbutton.y >= 0 &&
                         event.xbutton.x < buttonWidth && event.xbutton.y < buttonHeight;
            box.held = box.pressed = 0;
            drawButton(box);
            return inside;
        }
        return 0;
    case EnterNotify:
    case LeaveNotify:
        if (event.xcrossing.window == box.button && box.held != 0) {
            box.pressed = event.type == EnterNotify ? 1 : 0;
            drawButton(box);
        }
        return 0;
    case ClientMessage:
        return event.xclient.format == 32 && (Atom)event.xclient.data.l[0] == box.deleteWindow ? 1 : 0;
    default:
        return 0;
    }
}

void setProperties(Box& box, int x, int y, const std::string& caption, WindowRecord* owner) {
    Display* d = box.display;
    char* name = const_cast<char*>(caption.c_str());
    XTextProperty title;
    if (XStringListToTextProperty(&name, 1, &title) != 0) {
        XClassHint windowClass;
        windowClass.res_name = program_invocation_short_name;
        windowClass.res_class = const_cast<char*>("MessageBox");
        XSizeHints* size = XAllocSizeHints();
        if (size != nullptr) {
            size->flags = PPosition | PSize | PMinSize | PMaxSize;
            size->x = x;
            size->y = y;
            size->width = box.width;
            size->height = box.height;
            size->min_width = size->max_width = box.width;
            size->min_height = size->max_height = box.height;
        }
        XSetWMProperties(d, box.window, &title, &title, nullptr, 0, size, nullptr, &windowClass);
        XFree(size);
        XFree(title.value);
    }
    setUtf8Name(box.window, caption);
    Atom dialog = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(d, box.window, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialog), 1);
    long pid = (long)getpid();
    XChangeProperty(d, box.window, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    box.deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(d, box.window, &box.deleteWindow, 1);
    if (owner != nullptr && owner->native != nullptr) {
        XSetTransientForHint(d, box.window, owner->native->window);
    }
    XStoreName(d, box.button, "OK");
}

int isBoxWindow(const Box& box, Window window) { return window == box.window || window == box.button ? 1 : 0; }

// Shows the box until it is dismissed or a quit signal comes; 0 when it
// cannot be shown, with the reason in `why`.
int runBox(const std::string& caption, const char* text, int errorIcon, WindowRecord* owner, int* signalled,
           std::string* why) {
    Box box = {};
    box.display = xDisplay();
    if (box.display == nullptr) {
        const char* name = std::getenv("DISPLAY");
        *why = std::string("cannot open the display ") + (name != nullptr && *name != '\0' ? name : "(DISPLAY is not set)");
        return 0;
    }
    Display* d = box.display;
    for (const char* fontName : fontNames) {
        if ((box.font = XLoadQueryFont(d, fontName)) != nullptr) {
            break;
        }
    }
    if (box.font == nullptr) {
        *why = std::string("the display ") + DisplayString(d) + " has no font \"fixed\"";
        return 0;
    }
    box.lines = linesOf(text);
    box.errorIcon = errorIcon;
    allocateColours(box);
    layOut(box, caption);

    XSetWindowAttributes attributes = {};
    attributes.background_pixel = box.colours[faceColour];
    attributes.event_mask = ExposureMask | KeyPressMask | StructureNotifyMask;
    MonitorArea monitor = primaryMonitor();
    int x = monitor.x + (monitor.width - box.width) / 2;
    int y = monitor.y + (monitor.height - box.height) / 2;
    box.window = XCreateWindow(d, xRoot(), x, y, box.width, box.height, 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    attributes.background_pixel = box.colours[buttonColour];
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask;
    box.button = XCreateWindow(d, box.window, (box.width - buttonWidth) / 2, box.height - margin - buttonHeight,
                               buttonWidth, buttonHeight, 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWBackPixel | CWEventMask, &attributes);
    box.gc = XCreateGC(d, box.window, 0, nullptr);
    XSetFont(d, box.gc, box.font->fid);
    setProperties(box, x, y, caption, owner);
    XMapWindow(d, box.button);
    XMapRaised(d, box.window);

    int dismissed = 0;
    while (dismissed == 0 && *signalled == 0) {
        while (dismissed == 0 && XEventsQueued(d, QueuedAfterFlush) > 0) {
            XEvent event;
            XNextEvent(d, &event);
            if (isBoxWindow(box, event.xany.window) != 0) {
                dismissed = handleEvent(box, event);
            } else {
                // Ours, for later: it waits in the queue.
                dispatchEvent(event);
            }
        }
        *signalled = takeQuitSignal();
        if (dismissed != 0 || *signalled != 0) {
            break;
        }
        pollfd waits[2] = {{ConnectionNumber(d), POLLIN, 0}, {quitSignalFd(), POLLIN, 0}};
        if (poll(waits, quitSignalFd() >= 0 ? 2 : 1, -1) < 0 && errno != EINTR) {
            break;
        }
    }
    XFreeFont(d, box.font);
    XFreeGC(d, box.gc);
    XDestroyWindow(d, box.window);
    XFreeColors(d, DefaultColormap(d, xScreen()), box.allocated, box.allocatedCount, 0);
    XFlush(d);
    return 1;
}

}  // namespace

int backendMessageBox(WindowRecord* owner, const std::string& caption, const std::string& text, int errorIcon,
                      std::string* why) {
    int signalled = 0;
    if (runBox(caption, text.c_str(), errorIcon, owner, &signalled, why) == 0) {
        return 0;
    }
    if (signalled != 0) {
        if (mainWindow() == nullptr) {
            backendStop();
            std::exit(0);
        }
        coreQuitSignal();
    }
    return 1;
}
