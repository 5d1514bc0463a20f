// The message box's side of X: its windows on the layer's connection, its
// faces, its drawing and its events, which go to the core's box.
//
// Text is drawn through Xft in the face fontconfig gives for "sans-serif",
// at the size the core asks; Xft.dpi from the display's resources is the
// screen's resolution for text. Where Xft opens no face, a core X font is
// used instead, so the box always shows. Colours come from the screen's own
// colormap, so the box looks the same at every depth.
//
// fontconfig's set-up, the parse of its configuration (most of the cost of
// the first face), runs on a thread of its own from the connection's start,
// beside the rest of the start-up; the first face waits for it. It touches
// no X.
#include <X11/Xatom.h>
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fontconfig/fontconfig.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/pacing.h"
#include "platform/x11/x11.h"

struct BoxFont {
    XftFont* xft;
    XFontStruct* core;
};

struct BoxWindow {
    Window window;
    BoxWindow* parent;  // null for the box itself
    GC gc;              // the box's, shared by its children
    XftDraw* draw;      // made on the first text drawn with Xft
};

namespace {

const double defaultDpi = 96.0;

std::vector<BoxWindow*>& boxWindows = *new std::vector<BoxWindow*>;
// The colours the boxes asked for, as allocated, given back when the box goes.
struct Allocated {
    BoxColour colour;
    XColor exact;  // the pixel and the values the colormap gave
    int owned;  // allocated by us, not the black or white a full colormap left
};
std::vector<Allocated>& colours = *new std::vector<Allocated>;
Atom deleteWindow = None;

std::thread* fontSetUp = nullptr;

// The box shown last, until its first exposure has been painted, and when it
// was shown: while it waits for its map and paint, nothing else starts
// beside the server and the window manager.
Window mapAwaited = None;
double mapAskedAt = 0.0;
// How long the map is waited for before other work starts anyway: a window
// manager may map the box late, or never.
const double mapWaitSeconds = 0.1;

BoxWindow* boxWindowOfX(Window window) {
    for (BoxWindow* box : boxWindows) {
        if (box->window == window) {
            return box;
        }
    }
    return nullptr;
}

BoxWindow* topLevelOf(BoxWindow* window) { return window->parent != nullptr ? window->parent : window; }

std::string displayMissing(void) {
    const char* name = std::getenv("DISPLAY");
    return std::string("cannot open the display ") + (name != nullptr && *name != '\0' ? name : "(DISPLAY is not set)");
}

// A TrueColor visual of eight bits a channel, the screen of almost every
// display: the server's colour is the value itself, so the pixel is made
// here, without the round trip of XAllocColor, and nothing is allocated.
int pixelOfTrueColour(BoxColour colour, XColor* c) {
    Visual* visual = DefaultVisual(xDisplay(), xScreen());
    if (visual->c_class != TrueColor || visual->bits_per_rgb != 8) {
        return 0;
    }
    const unsigned long masks[] = {visual->red_mask, visual->green_mask, visual->blue_mask};
    const int values[] = {colour.red, colour.green, colour.blue};
    c->pixel = 0;
    for (int i = 0; i < 3; ++i) {
        unsigned long mask = masks[i];
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0) {
            mask >>= 1;
            ++shift;
        }
        if (mask != 0xFF) {
            return 0;
        }
        c->pixel |= (unsigned long)values[i] << shift;
    }
    return 1;
}

unsigned long pixelOf(BoxColour colour, XColor* exact) {
    Display* d = xDisplay();
    for (const Allocated& a : colours) {
        if (a.colour.red == colour.red && a.colour.green == colour.green && a.colour.blue == colour.blue) {
            if (exact != nullptr) {
                *exact = a.exact;
            }
            return a.exact.pixel;
        }
    }
    XColor c = {};
    c.red = (unsigned short)(colour.red * 0x101);
    c.green = (unsigned short)(colour.green * 0x101);
    c.blue = (unsigned short)(colour.blue * 0x101);
    c.flags = DoRed | DoGreen | DoBlue;
    int owned = 1;
    if (pixelOfTrueColour(colour, &c) != 0) {
        owned = 0;
    } else if (XAllocColor(d, DefaultColormap(d, xScreen()), &c) == 0) {
        // A full colormap: the nearer of black and white.
        int light = colour.red + colour.green + colour.blue > 3 * 0x80;
        c.pixel = light != 0 ? WhitePixel(d, xScreen()) : BlackPixel(d, xScreen());
        c.red = c.green = c.blue = light != 0 ? 0xFFFF : 0;
        owned = 0;
    }
    colours.push_back(Allocated{colour, c, owned});
    if (exact != nullptr) {
        *exact = c;
    }
    return c.pixel;
}

void setForeground(BoxWindow* window, BoxColour colour) {
    XSetForeground(xDisplay(), topLevelOf(window)->gc, pixelOf(colour, nullptr));
}

XftFont* openXftFont(double pixels, int weight) {
    return XftFontOpen(xDisplay(), xScreen(), XFT_FAMILY, XftTypeString, "sans-serif", XFT_PIXEL_SIZE, XftTypeDouble,
                       pixels, XFT_WEIGHT, XftTypeInteger, weight, nullptr);
}

// A proportional face of the size where the server has one, then the same
// at 12 pixels; "fixed" is built into every X server.
XFontStruct* openCoreFont(double pixels, int bold) {
    const char* weight = bold != 0 ? "bold" : "medium";
    char names[2][128];
    std::snprintf(names[0], sizeof names[0], "-*-helvetica-%s-r-normal--%d-*-*-*-p-*-iso8859-1", weight,
                  (int)std::lround(pixels));
    std::snprintf(names[1], sizeof names[1], "-*-helvetica-%s-r-normal--12-*-*-*-p-*-iso8859-1", weight);
    const char* const tried[] = {names[0], names[1], "fixed"};
    for (const char* name : tried) {
        if (XFontStruct* font = XLoadQueryFont(xDisplay(), name)) {
            return font;
        }
    }
    return nullptr;
}

void setProperties(BoxWindow* box, const std::string& caption, int width, int height, WindowRecord* owner) {
    Display* d = xDisplay();
    char* name = const_cast<char*>(caption.c_str());
    XTextProperty title;
    if (XStringListToTextProperty(&name, 1, &title) != 0) {
        XClassHint windowClass;
        windowClass.res_name = program_invocation_short_name;
        windowClass.res_class = const_cast<char*>("MessageBox");
        XSizeHints* size = XAllocSizeHints();
        if (size != nullptr) {
            size->flags = PSize | PMinSize | PMaxSize;
            size->width = size->min_width = size->max_width = width;
            size->height = size->min_height = size->max_height = height;
        }
        XSetWMProperties(d, box->window, &title, &title, nullptr, 0, size, nullptr, &windowClass);
        XFree(size);
        XFree(title.value);
    }
    setUtf8Name(box->window, caption);
    Atom dialog = xAtom("_NET_WM_WINDOW_TYPE_DIALOG");
    XChangeProperty(d, box->window, xAtom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialog), 1);
    long pid = (long)getpid();
    XChangeProperty(d, box->window, xAtom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    deleteWindow = xAtom("WM_DELETE_WINDOW");
    XSetWMProtocols(d, box->window, &deleteWindow, 1);
    if (owner != nullptr && owner->native != nullptr) {
        XSetTransientForHint(d, box->window, owner->native->window);
    }
}

// The keys the box answers, as virtual keys; 0 for any other.
WPARAM virtualKeyOfBoxKey(XKeyEvent& key) {
    KeySym keysym = NoSymbol;
    char ignored[8];
    XLookupString(&key, ignored, sizeof ignored, &keysym, nullptr);
    switch (keysym) {
    case XK_Return:
    case XK_KP_Enter:
        return VK_RETURN;
    case XK_Escape:
        return VK_ESCAPE;
    case XK_space:
        return 0x20;
    default:
        return 0;
    }
}

}  // namespace

void startFontSetUp(void) {
    if (fontSetUp == nullptr) {
        // Signals stay the main thread's.
        sigset_t all;
        sigset_t previous;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &previous);
        fontSetUp = new std::thread([] { FcInit(); });
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
}

void describeDisplayForText(void) {
    if (xDisplay() != nullptr) {
        XftDefaultHasRender(xDisplay());
        XftInitFtLibrary();
    }
}

int boxMapWait(void) {
    if (mapAwaited == None) {
        return 0;
    }
    double left = mapAskedAt + mapWaitSeconds - steadySeconds();
    if (left <= 0.0) {
        mapAwaited = None;
        return 0;
    }
    return std::max(1, (int)std::ceil(left * 1000.0));
}

void finishFontSetUp(void) {
    if (fontSetUp != nullptr && fontSetUp->joinable()) {
        fontSetUp->join();
    }
}

int dispatchBoxEvent(XEvent& event) {
    BoxWindow* window = boxWindowOfX(event.xany.window);
    if (window == nullptr) {
        return 0;
    }
    switch (event.type) {
    case Expose:
        if (event.xexpose.count == 0) {
            coreBoxExposed(window);
            if (window->window == mapAwaited) {
                mapAwaited = None;
            }
        }
        break;
    case MapNotify:
        // Without a window manager nobody else gives the box the keyboard.
        if (window->parent == nullptr) {
            XSetInputFocus(xDisplay(), window->window, RevertToParent, CurrentTime);
        }
        break;
    case KeyPress:
        coreBoxKey(window, virtualKeyOfBoxKey(event.xkey));
        break;
    case ButtonPress:
    case ButtonRelease:
        // X's own grab of the pressed button brings its release here,
        // wherever the pointer is.
        if (event.xbutton.button == Button1) {
            coreBoxButton(window, event.type == ButtonPress ? 1 : 0, event.xbutton.x, event.xbutton.y);
        }
        break;
    case EnterNotify:
    case LeaveNotify:
        coreBoxPointer(window, event.type == EnterNotify ? 1 : 0);
        break;
    case ClientMessage:
        if (event.xclient.format == 32 && (Atom)event.xclient.data.l[0] == deleteWindow) {
            coreBoxCloseRequested(window);
        }
        break;
    default:
        break;
    }
    return 1;
}

double backendTextDpi(void) {
    Display* d = xDisplay();
    const char* resources = d != nullptr ? XResourceManagerString(d) : nullptr;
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

BoxFont* backendOpenFont(double pixels, int bold, std::string* why) {
    if (xDisplay() == nullptr) {
        *why = displayMissing();
        return nullptr;
    }
    finishFontSetUp();
    BoxFont font = {openXftFont(pixels, bold != 0 ? XFT_WEIGHT_BOLD : XFT_WEIGHT_MEDIUM), nullptr};
    if (font.xft == nullptr) {
        font.core = openCoreFont(pixels, bold);
    }
    if (font.xft == nullptr && font.core == nullptr) {
        *why = std::string("the display ") + DisplayString(xDisplay()) + " has no font \"fixed\"";
        return nullptr;
    }
    return new BoxFont(font);
}

void backendCloseFont(BoxFont* font) {
    if (font->xft != nullptr) {
        XftFontClose(xDisplay(), font->xft);
    }
    if (font->core != nullptr) {
        XFreeFont(xDisplay(), font->core);
    }
    delete font;
}

void backendFontMetrics(BoxFont* font, int* ascent, int* descent) {
    *ascent = font->xft != nullptr ? font->xft->ascent : font->core->ascent;
    *descent = font->xft != nullptr ? font->xft->descent : font->core->descent;
}

int backendTextWidth(BoxFont* font, const std::string& text) {
    if (font->xft != nullptr) {
        XGlyphInfo extents = {};
        XftTextExtents8(xDisplay(), font->xft, reinterpret_cast<const FcChar8*>(text.c_str()), (int)text.size(),
                        &extents);
        return extents.xOff;
    }
    return XTextWidth(font->core, text.c_str(), (int)text.size());
}

BoxWindow* backendCreateBoxWindow(BoxWindow* parent, int x, int y, int width, int height, const std::string& name,
                                  BoxColour background, WindowRecord* owner, std::string* why) {
    Display* d = xDisplay();
    if (d == nullptr) {
        *why = displayMissing();
        return nullptr;
    }
    XSetWindowAttributes attributes = {};
    attributes.background_pixel = pixelOf(background, nullptr);
    attributes.event_mask = parent == nullptr
                                ? ExposureMask | KeyPressMask | StructureNotifyMask | PropertyChangeMask
                                : ExposureMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask;
    // No error trap: one would wait for the pixel formats' reading, which
    // the box is there to hide. A window of the parent's own visual and depth
    // fails only for want of memory, which Xlib does not survive anyway.
    Window w = XCreateWindow(d, parent != nullptr ? parent->window : xRoot(), x, y, std::max(1, width),
                             std::max(1, height), 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWBackPixel | CWEventMask, &attributes);
    if (w == None) {
        *why = "X made no window for the box";
        return nullptr;
    }
    BoxWindow* window = new BoxWindow{w, parent, nullptr, nullptr};
    if (parent == nullptr) {
        window->gc = XCreateGC(d, w, 0, nullptr);
        setProperties(window, name, width, height, owner);
    } else {
        XStoreName(d, w, name.c_str());
    }
    boxWindows.push_back(window);
    return window;
}

void backendDestroyBoxWindow(BoxWindow* window) {
    Display* d = xDisplay();
    BoxWindow* top = topLevelOf(window);
    std::vector<BoxWindow*> going;
    for (BoxWindow* box : boxWindows) {
        if (box == window || box->parent == window) {
            going.push_back(box);
        }
    }
    for (BoxWindow* box : going) {
        if (box->draw != nullptr) {
            XftDrawDestroy(box->draw);
        }
        boxWindows.erase(std::remove(boxWindows.begin(), boxWindows.end(), box), boxWindows.end());
    }
    XDestroyWindow(d, window->window);
    if (window->window == mapAwaited) {
        mapAwaited = None;
    }
    if (window == top) {
        XFreeGC(d, top->gc);
        std::vector<unsigned long> owned;
        for (const Allocated& a : colours) {
            if (a.owned != 0) {
                owned.push_back(a.exact.pixel);
            }
        }
        XFreeColors(d, DefaultColormap(d, xScreen()), owned.data(), (int)owned.size(), 0);
        colours.clear();
    }
    XFlush(d);
    for (BoxWindow* box : going) {
        delete box;
    }
}

int backendBoxFrame(BoxWindow* window, FrameExtents* frame) {
    return askFrameExtents(window->window) > 0 && frameExtentsOf(window->window, frame) != 0 ? 1 : 0;
}

// The box keeps its place and size: the frame comes around the client area
// where the core put it (static gravity), as around the program's windows.
void backendShowBoxWindow(BoxWindow* window, int x, int y, int width, int height) {
    Display* d = xDisplay();
    int rootX = primaryMonitor().x + x;
    int rootY = primaryMonitor().y + y;
    width = std::max(1, width);
    height = std::max(1, height);
    XSizeHints* size = XAllocSizeHints();
    if (size != nullptr) {
        size->flags = USPosition | USSize | PMinSize | PMaxSize | PWinGravity;
        size->x = rootX;
        size->y = rootY;
        size->width = size->min_width = size->max_width = width;
        size->height = size->min_height = size->max_height = height;
        size->win_gravity = StaticGravity;
        XSetWMNormalHints(d, window->window, size);
    }
    XFree(size);
    XMoveResizeWindow(d, window->window, rootX, rootY, width, height);
    XMapSubwindows(d, window->window);
    XMapRaised(d, window->window);
    XFlush(d);
    if (window->parent == nullptr) {
        mapAwaited = window->window;
        mapAskedAt = steadySeconds();
    }
}

void backendFillRectangle(BoxWindow* window, int x, int y, int width, int height, BoxColour colour) {
    setForeground(window, colour);
    XFillRectangle(xDisplay(), window->window, topLevelOf(window)->gc, x, y, width, height);
}

void backendFillDisc(BoxWindow* window, int x, int y, int diameter, BoxColour colour) {
    setForeground(window, colour);
    XFillArc(xDisplay(), window->window, topLevelOf(window)->gc, x, y, diameter, diameter, 0, 360 * 64);
}

void backendDrawLine(BoxWindow* window, int x0, int y0, int x1, int y1, int width, BoxColour colour) {
    Display* d = xDisplay();
    GC gc = topLevelOf(window)->gc;
    setForeground(window, colour);
    XSetLineAttributes(d, gc, width, LineSolid, CapRound, JoinRound);
    XDrawLine(d, window->window, gc, x0, y0, x1, y1);
    XSetLineAttributes(d, gc, 1, LineSolid, CapButt, JoinMiter);
}

// The bytes are Latin-1, as the window's caption is taken.
void backendDrawText(BoxWindow* window, BoxFont* font, int x, int y, const std::string& text, BoxColour colour) {
    Display* d = xDisplay();
    if (font->xft == nullptr) {
        GC gc = topLevelOf(window)->gc;
        setForeground(window, colour);
        XSetFont(d, gc, font->core->fid);
        XDrawString(d, window->window, gc, x, y, text.c_str(), (int)text.size());
        return;
    }
    if (window->draw == nullptr) {
        window->draw = XftDrawCreate(d, window->window, DefaultVisual(d, xScreen()), DefaultColormap(d, xScreen()));
        if (window->draw == nullptr) {
            return;
        }
    }
    // XRender draws the glyphs in these values, converted to the window's
    // own pixel format whatever its depth; the pixel serves a server
    // without XRender.
    XColor exact = {};
    XftColor ink = {};
    ink.pixel = pixelOf(colour, &exact);
    ink.color.red = exact.red;
    ink.color.green = exact.green;
    ink.color.blue = exact.blue;
    ink.color.alpha = 0xFFFF;
    XftDrawString8(window->draw, &ink, font->xft, x, y, reinterpret_cast<const FcChar8*>(text.c_str()),
                   (int)text.size());
}
