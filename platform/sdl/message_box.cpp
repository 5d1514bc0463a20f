// MessageBoxA as a small modal box of our own, drawn with Xlib on a
// connection of its own: the caption, the text, the error icon where
// MB_ICONERROR asks for it, and one OK button, pressed by Return, Escape,
// Space, a click or the window manager's close.
//
// The box lives in this process, so it goes with the process however that
// ends, and its colours come from the screen's own colormap, so it looks the
// same at every depth. While it is up, nothing else of the program runs: no
// message is taken from the queue and no window of ours is handled.
//
// SIGINT and SIGTERM close the program's window while it runs. During a box
// they take the box down. With no window yet there is nothing left to close,
// so the program ends as closing its window would end it, with status 0;
// otherwise the signal goes on to the queue once the box is gone.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/internal.h"

namespace {

const UINT iconMask = 0x000000F0;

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
    std::vector<std::string> lines;
    int errorIcon;
    int width;
    int height;
    int contentHeight;
    int held;     // the button was pressed and not yet released
    int pressed;  // held, with the pointer on the button
    Atom deleteWindow;
};

// ---- SIGINT and SIGTERM while a box is up ----

const int quitSignals[] = {SIGINT, SIGTERM};
const int quitSignalCount = sizeof quitSignals / sizeof quitSignals[0];
struct sigaction previousActions[quitSignalCount];
int takenOver[quitSignalCount];
volatile sig_atomic_t quitSignal = 0;
int wakeFds[2] = {-1, -1};  // the handler wakes the box's wait through this pipe

void onQuitSignal(int signal) {
    quitSignal = signal;
    int saved = errno;
    ssize_t written = write(wakeFds[1], "", 1);
    (void)written;
    errno = saved;
}

// Only signals that a handler turns into a close request (SDL's) are taken
// over; one left to its default or ignored does during the box what it
// would do at any other time.
void takeQuitSignals(void) {
    quitSignal = 0;
    if (pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        wakeFds[0] = wakeFds[1] = -1;
        return;
    }
    for (int i = 0; i < quitSignalCount; ++i) {
        takenOver[i] = 0;
        if (sigaction(quitSignals[i], nullptr, &previousActions[i]) != 0) {
            continue;
        }
        const struct sigaction& previous = previousActions[i];
        if ((previous.sa_flags & SA_SIGINFO) == 0 && (previous.sa_handler == SIG_DFL || previous.sa_handler == SIG_IGN)) {
            continue;
        }
        struct sigaction action = {};
        action.sa_handler = onQuitSignal;
        sigemptyset(&action.sa_mask);
        takenOver[i] = sigaction(quitSignals[i], &action, nullptr) == 0 ? 1 : 0;
    }
}

void giveBackQuitSignals(void) {
    for (int i = 0; i < quitSignalCount; ++i) {
        if (takenOver[i] != 0) {
            sigaction(quitSignals[i], &previousActions[i], nullptr);
            takenOver[i] = 0;
        }
    }
    for (int& fd : wakeFds) {
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    }
}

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

// The caption as UTF-8, for _NET_WM_NAME; the ANSI text is taken as Latin-1.
std::string utf8Of(const std::string& latin1) {
    std::string utf8;
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            utf8 += (char)c;
        } else {
            utf8 += (char)(0xC0 | (c >> 6));
            utf8 += (char)(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

int textWidth(const Box& box, const std::string& text) {
    return XTextWidth(box.font, text.c_str(), (int)text.size());
}

void allocateColours(Box& box) {
    int screen = DefaultScreen(box.display);
    Colormap colormap = DefaultColormap(box.display, screen);
    for (int i = 0; i < colourCount; ++i) {
        XColor colour = {};
        colour.red = (unsigned short)(colourValues[i].red * 0x101);
        colour.green = (unsigned short)(colourValues[i].green * 0x101);
        colour.blue = (unsigned short)(colourValues[i].blue * 0x101);
        colour.flags = DoRed | DoGreen | DoBlue;
        if (XAllocColor(box.display, colormap, &colour) != 0) {
            box.colours[i] = colour.pixel;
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

int ignoreXError(Display*, XErrorEvent*) { return 0; }

// Without a window manager nobody else gives the box the keyboard.
void takeFocus(Box& box) {
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(ignoreXError);
    XSetInputFocus(box.display, box.window, RevertToParent, CurrentTime);
    XSync(box.display, False);
    XSetErrorHandler(previous);
}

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

void setProperties(Box& box, int x, int y, const std::string& caption, HWND owner) {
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
    std::string utf8 = utf8Of(caption);
    Atom utf8String = XInternAtom(d, "UTF8_STRING", False);
    XChangeProperty(d, box.window, XInternAtom(d, "_NET_WM_NAME", False), utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.c_str()), (int)utf8.size());
    Atom dialog = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(d, box.window, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialog), 1);
    long pid = (long)getpid();
    XChangeProperty(d, box.window, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    box.deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(d, box.window, &box.deleteWindow, 1);
    WindowRecord* ownerWindow = findWindow(owner);
    if (ownerWindow != nullptr && ownerWindow->xWindow != 0) {
        XSetTransientForHint(d, box.window, ownerWindow->xWindow);
    }
    XStoreName(d, box.button, "OK");
}

// Shows the box until it is dismissed; 0 when it cannot be shown, with the
// reason in `why`.
int runBox(const std::string& caption, const char* text, UINT type, HWND owner, std::string* why) {
    Box box = {};
    box.display = XOpenDisplay(nullptr);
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
        XCloseDisplay(d);
        return 0;
    }
    box.lines = linesOf(text);
    box.errorIcon = (type & iconMask) == MB_ICONERROR ? 1 : 0;
    allocateColours(box);
    layOut(box, caption);

    int screen = DefaultScreen(d);
    XSetWindowAttributes attributes = {};
    attributes.background_pixel = box.colours[faceColour];
    attributes.event_mask = ExposureMask | KeyPressMask | StructureNotifyMask;
    // In the middle of the primary monitor, as a box without an owner on
    // screen is (SDL lists the primary first); the whole screen without one.
    SDL_Rect primary = {0, 0, DisplayWidth(d, screen), DisplayHeight(d, screen)};
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDisplayBounds(0, &primary) != 0) {
        primary = SDL_Rect{0, 0, DisplayWidth(d, screen), DisplayHeight(d, screen)};
    }
    int x = primary.x + (primary.w - box.width) / 2;
    int y = primary.y + (primary.h - box.height) / 2;
    box.window = XCreateWindow(d, RootWindow(d, screen), x, y, box.width, box.height, 0, CopyFromParent, InputOutput,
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
    while (dismissed == 0 && quitSignal == 0) {
        while (dismissed == 0 && XPending(d) > 0) {
            XEvent event;
            XNextEvent(d, &event);
            dismissed = handleEvent(box, event);
        }
        if (dismissed != 0 || quitSignal != 0) {
            break;
        }
        pollfd waits[2] = {{ConnectionNumber(d), POLLIN, 0}, {wakeFds[0], POLLIN, 0}};
        if (poll(waits, wakeFds[0] >= 0 ? 2 : 1, -1) < 0 && errno != EINTR) {
            break;
        }
    }
    XFreeFont(d, box.font);
    XFreeGC(d, box.gc);
    XDestroyWindow(d, box.window);
    // Closing the connection also gives back the colours.
    XCloseDisplay(d);
    return 1;
}

}  // namespace

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    // Win32 captions a box without a caption "Error".
    std::string title = caption != nullptr ? caption : "Error";
    const char* body = text != nullptr ? text : "";
    takeQuitSignals();
    std::string why;
    int shown = runBox(title, body, type, owner, &why);
    int signal = quitSignal;
    giveBackQuitSignals();
    if (shown == 0) {
        // The text still reaches the user, which matters most for a fatal one.
        std::string lines;
        for (const std::string& line : linesOf(body)) {
            lines += (lines.empty() ? "" : " ") + line;
        }
        std::fprintf(stderr, "%s: cannot show the message box \"%s\" (%s): %s\n", program_invocation_short_name,
                     title.c_str(), why.c_str(), lines.c_str());
        return 0;
    }
    if (signal != 0) {
        if (mainWindow() == nullptr) {
            SDL_Quit();
            std::exit(0);
        }
        // Back to the handler it came for, which queues the close request.
        raise(signal);
    }
    return IDOK;
}
