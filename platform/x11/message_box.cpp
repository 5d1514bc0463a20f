// The message box as a small modal box of our own, drawn with Xlib on the
// layer's connection: the caption, the text, the error icon where
// MB_ICONERROR asks for it, and one OK button, pressed by Return, Escape,
// Space, a click or the window manager's close. It is centred on the
// primary monitor, as a box without an owner on screen is.
//
// Its text is drawn through Xft in a proportional sans face, at the size of
// Win32's message font (9 points) at the screen's dots per inch: Xft.dpi from
// the display's resources, else 96. Every other measure of the box is Win32's
// at 96 dpi scaled by the same factor, as Win32 scales the box of a program
// that declares no DPI awareness. Where Xft opens no font, the box is drawn
// with a core X font instead, so it always shows.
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
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/x11/x11.h"

namespace {

// Pixels of the Win32 box at 96 dots per inch; the box scales them all.
const int margin96 = 12;
const int iconSize96 = 32;
const int iconInset96 = 10;  // of the icon's cross
const int iconStroke96 = 3;
const int buttonWidth96 = 75;
const int buttonHeight96 = 23;
const int buttonBorder96 = 1;
const int minimumWidth96 = 120;
// Win32's message font: 9 points, 12 pixels at 96 dpi.
const double fontPixels96 = 12.0;
// Beside its caption a window manager puts its buttons (an icon, iconify,
// maximize, close) and some padding; the box is wide enough for both, so the
// caption is not cut.
const int captionRoom96 = 112;
const double defaultDpi = 96.0;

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

// The box's measures at the screen's dpi.
struct Measures {
    int margin;
    int iconSize;
    int iconInset;
    int iconStroke;
    int buttonWidth;
    int buttonHeight;
    int buttonBorder;
    int minimumWidth;
    int captionRoom;
    double fontPixels;
};

// The text's font: Xft's where one opened, else a core font.
struct Face {
    XftFont* xft;
    XFontStruct* core;
};

struct Box {
    Display* display;
    Window window;
    Window button;
    GC gc;
    Measures measures;
    Face font;
    Face captionFont;  // Win32 captions in bold; only measured, the window manager draws the caption
    XftDraw* boxDraw;  // null with a core font
    XftDraw* buttonDraw;
    XftColor ink;  // the text colour, as Xft draws it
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

// Xft.dpi from the display's resources, as xrdb loads them; 96 without it.
double screenDpi(Display* d) {
    const char* resources = XResourceManagerString(d);
    if (resources == nullptr) {
        return defaultDpi;
    }
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    double dpi = 0.0;
    char* type = nullptr;
    XrmValue value = {};
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) != False && value.addr != nullptr) {
        dpi = std::strtod(value.addr, nullptr);
    }
    XrmDestroyDatabase(database);
    return std::isfinite(dpi) && dpi > 0.0 ? dpi : defaultDpi;
}

int scaled(int pixels96, double dpi) { return std::max(1, (int)std::lround(pixels96 * dpi / defaultDpi)); }

Measures measuresAt(double dpi) {
    Measures m;
    m.margin = scaled(margin96, dpi);
    m.iconSize = scaled(iconSize96, dpi);
    m.iconInset = scaled(iconInset96, dpi);
    m.iconStroke = scaled(iconStroke96, dpi);
    m.buttonWidth = scaled(buttonWidth96, dpi);
    m.buttonHeight = scaled(buttonHeight96, dpi);
    m.buttonBorder = scaled(buttonBorder96, dpi);
    m.minimumWidth = scaled(minimumWidth96, dpi);
    m.captionRoom = scaled(captionRoom96, dpi);
    m.fontPixels = fontPixels96 * dpi / defaultDpi;
    return m;
}

XftFont* openXftFont(Display* d, double pixels, int weight) {
    return XftFontOpen(d, xScreen(), XFT_FAMILY, XftTypeString, "sans-serif", XFT_PIXEL_SIZE, XftTypeDouble, pixels,
                       XFT_WEIGHT, XftTypeInteger, weight, nullptr);
}

// A proportional face of the size where the server has one, then the same
// at 12 pixels; "fixed" is built into every X server.
XFontStruct* openCoreFont(Display* d, double pixels, int bold) {
    const char* weight = bold != 0 ? "bold" : "medium";
    char names[2][128];
    std::snprintf(names[0], sizeof names[0], "-*-helvetica-%s-r-normal--%d-*-*-*-p-*-iso8859-1", weight,
                  (int)std::lround(pixels));
    std::snprintf(names[1], sizeof names[1], "-*-helvetica-%s-r-normal--12-*-*-*-p-*-iso8859-1", weight);
    const char* const tried[] = {names[0], names[1], "fixed"};
    for (const char* name : tried) {
        if (XFontStruct* font = XLoadQueryFont(d, name)) {
            return font;
        }
    }
    return nullptr;
}

// Both fonts through Xft, or both core fonts; 0 when not even "fixed" opens.
int openFonts(Box& box) {
    Display* d = box.display;
    double pixels = box.measures.fontPixels;
    box.font.xft = openXftFont(d, pixels, XFT_WEIGHT_MEDIUM);
    box.captionFont.xft = box.font.xft != nullptr ? openXftFont(d, pixels, XFT_WEIGHT_BOLD) : nullptr;
    if (box.captionFont.xft != nullptr) {
        return 1;
    }
    if (box.font.xft != nullptr) {
        XftFontClose(d, box.font.xft);
        box.font.xft = nullptr;
    }
    box.font.core = openCoreFont(d, pixels, 0);
    box.captionFont.core = openCoreFont(d, pixels, 1);
    return box.font.core != nullptr && box.captionFont.core != nullptr ? 1 : 0;
}

void closeFont(Display* d, Face& face) {
    if (face.xft != nullptr) {
        XftFontClose(d, face.xft);
    }
    if (face.core != nullptr) {
        XFreeFont(d, face.core);
    }
    face = {};
}

int ascentOf(const Face& face) { return face.xft != nullptr ? face.xft->ascent : face.core->ascent; }

int lineHeightOf(const Face& face) {
    return face.xft != nullptr ? face.xft->ascent + face.xft->descent : face.core->ascent + face.core->descent;
}

// The advance of the text, blanks included, as Win32 measures a line.
int textWidth(const Box& box, const Face& face, const std::string& text) {
    if (face.xft != nullptr) {
        XGlyphInfo extents = {};
        XftTextExtents8(box.display, face.xft, reinterpret_cast<const FcChar8*>(text.c_str()), (int)text.size(),
                        &extents);
        return extents.xOff;
    }
    return XTextWidth(face.core, text.c_str(), (int)text.size());
}

// The text in the text colour with its baseline at y. The bytes are Latin-1,
// as the window's caption is taken.
void drawText(Box& box, Drawable drawable, XftDraw* draw, int x, int y, const std::string& text) {
    if (box.font.xft != nullptr) {
        if (draw == nullptr) {
            return;
        }
        XftDrawString8(draw, &box.ink, box.font.xft, x, y, reinterpret_cast<const FcChar8*>(text.c_str()),
                       (int)text.size());
    } else {
        XSetForeground(box.display, box.gc, box.colours[textColour]);
        XDrawString(box.display, drawable, box.gc, x, y, text.c_str(), (int)text.size());
    }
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
            colour.red = colour.green = colour.blue = light != 0 ? 0xFFFF : 0;
        }
        if (i == textColour) {
            // XRender draws the glyphs in these values, converted to the
            // window's own pixel format whatever its depth; the pixel serves
            // a server without XRender.
            box.ink.pixel = box.colours[i];
            box.ink.color.red = colour.red;
            box.ink.color.green = colour.green;
            box.ink.color.blue = colour.blue;
            box.ink.color.alpha = 0xFFFF;
        }
    }
}

void layOut(Box& box, const std::string& caption) {
    const Measures& m = box.measures;
    int lineHeight = lineHeightOf(box.font);
    int widest = 0;
    for (const std::string& line : box.lines) {
        widest = std::max(widest, textWidth(box, box.font, line));
    }
    int iconSpace = box.errorIcon != 0 ? m.iconSize + m.margin : 0;
    box.contentHeight = std::max((int)box.lines.size() * lineHeight, box.errorIcon != 0 ? m.iconSize : 0);
    box.width = std::max({2 * m.margin + iconSpace + widest, 2 * m.margin + m.buttonWidth,
                          textWidth(box, box.captionFont, caption) + m.captionRoom, m.minimumWidth});
    box.height = 3 * m.margin + box.contentHeight + m.buttonHeight;
}

// The whole box at each exposure: smoothed glyphs drawn twice over would
// darken their edges.
void drawBox(Box& box) {
    Display* d = box.display;
    const Measures& m = box.measures;
    XClearWindow(d, box.window);
    int contentTop = m.margin;
    int textLeft = m.margin;
    if (box.errorIcon != 0) {
        int top = contentTop + (box.contentHeight - m.iconSize) / 2;
        int left = m.margin, right = m.margin + m.iconSize - m.iconInset, bottom = top + m.iconSize - m.iconInset;
        XSetForeground(d, box.gc, box.colours[errorColour]);
        XFillArc(d, box.window, box.gc, left, top, m.iconSize, m.iconSize, 0, 360 * 64);
        XSetForeground(d, box.gc, box.colours[errorMarkColour]);
        XSetLineAttributes(d, box.gc, m.iconStroke, LineSolid, CapRound, JoinRound);
        XDrawLine(d, box.window, box.gc, left + m.iconInset, top + m.iconInset, right, bottom);
        XDrawLine(d, box.window, box.gc, right, top + m.iconInset, left + m.iconInset, bottom);
        XSetLineAttributes(d, box.gc, 1, LineSolid, CapButt, JoinMiter);
        textLeft += m.iconSize + m.margin;
    }
    int lineHeight = lineHeightOf(box.font);
    int y = contentTop + (box.contentHeight - (int)box.lines.size() * lineHeight) / 2 + ascentOf(box.font);
    for (const std::string& line : box.lines) {
        drawText(box, box.window, box.boxDraw, textLeft, y, line);
        y += lineHeight;
    }
}

void drawButton(Box& box) {
    Display* d = box.display;
    const Measures& m = box.measures;
    XClearWindow(d, box.button);
    XSetForeground(d, box.gc, box.colours[buttonBorderColour]);
    // The border, twice as thick while the button is pressed.
    int border = box.pressed != 0 ? 2 * m.buttonBorder : m.buttonBorder;
    for (int i = 0; i < border; ++i) {
        XDrawRectangle(d, box.button, box.gc, i, i, m.buttonWidth - 1 - 2 * i, m.buttonHeight - 1 - 2 * i);
    }
    const std::string label = "OK";
    int shift = box.pressed != 0 ? m.buttonBorder : 0;
    int x = (m.buttonWidth - textWidth(box, box.font, label)) / 2 + shift;
    int y = (m.buttonHeight - lineHeightOf(box.font)) / 2 + ascentOf(box.font) + shift;
    drawText(box, box.button, box.buttonDraw, x, y, label);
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
                         event.xbutton.x < box.measures.buttonWidth && event.xbutton.y < box.measures.buttonHeight;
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
    box.measures = measuresAt(screenDpi(d));
    if (openFonts(box) == 0) {
        closeFont(d, box.font);
        closeFont(d, box.captionFont);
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
    const Measures& m = box.measures;
    box.button = XCreateWindow(d, box.window, (box.width - m.buttonWidth) / 2, box.height - m.margin - m.buttonHeight,
                               m.buttonWidth, m.buttonHeight, 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWBackPixel | CWEventMask, &attributes);
    box.gc = XCreateGC(d, box.window, 0, nullptr);
    if (box.font.xft != nullptr) {
        Visual* visual = DefaultVisual(d, xScreen());
        Colormap colormap = DefaultColormap(d, xScreen());
        box.boxDraw = XftDrawCreate(d, box.window, visual, colormap);
        box.buttonDraw = XftDrawCreate(d, box.button, visual, colormap);
    } else {
        XSetFont(d, box.gc, box.font.core->fid);
    }
    setProperties(box, x, y, caption, owner);
    XMapWindow(d, box.button);
    XMapRaised(d, box.window);

    int dismissed = 0;
    while (dismissed == 0 && *signalled == 0) {
        int timeout = connectionWaitTimeout();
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
        if (poll(waits, quitSignalFd() >= 0 ? 2 : 1, timeout) < 0 && errno != EINTR) {
            break;
        }
    }
    if (box.boxDraw != nullptr) {
        XftDrawDestroy(box.boxDraw);
    }
    if (box.buttonDraw != nullptr) {
        XftDrawDestroy(box.buttonDraw);
    }
    closeFont(d, box.font);
    closeFont(d, box.captionFont);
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
            exitIfQuitSignalled();
            std::exit(0);
        }
        coreQuitSignal();
    }
    return 1;
}
