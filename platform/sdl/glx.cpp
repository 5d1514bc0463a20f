// The X11 side: our own display connection for GLX, the enumeration of the
// display's frame-buffer configurations as pixel formats, and the few Xlib
// calls SDL does not make for us.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <SDL_syswm.h>

#include <cstdlib>
#include <string>

#include "platform/sdl/internal.h"
#include "platform/sdl/pixel_format.h"

#ifndef GLX_SWAP_METHOD_OML
#define GLX_SWAP_METHOD_OML 0x8060
#define GLX_SWAP_EXCHANGE_OML 0x8061
#define GLX_SWAP_COPY_OML 0x8062
#endif

namespace {

Display* display = nullptr;
// Set on the first attempt to open the display, so a failure is remembered as well as a success.
int displayTried = 0;
int trappedError = 0;
// There is one slot for the replaced handler, so traps must not nest: a second begin would save
// trapError itself and lose the handler to restore.
int (*previousHandler)(Display*, XErrorEvent*) = nullptr;

int trapError(Display*, XErrorEvent* error) {
    // A recorded error is never 0, since 0 is how endXErrorTrap says that nothing went wrong.
    trappedError = error->error_code != 0 ? error->error_code : 1;
    return 0;
}

// The position of the lowest set bit, which is a colour mask's shift: 0xFF0000 gives 16. An empty
// mask is answered first, because the loop would never end on it.
int lowestBit(unsigned long mask) {
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while ((mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// A failed query reads as 0, so a configuration lacking GLX_WINDOW_BIT or a readable drawable type
// is turned down, while an unknown GLX_SAMPLE_BUFFERS counts as no multisampling.
int attribute(GLXFBConfig config, int name) {
    int value = 0;
    return glXGetFBConfigAttrib(display, config, name, &value) == Success ? value : 0;
}

// Describes one configuration as Win32 would; false when it cannot be a
// window's format (no visual of the root depth, an overlay level, multisampling).
bool describe(GLXFBConfig config, int rootDepth, PixelFormat* format) {
    int renderType = attribute(config, GLX_RENDER_TYPE);
    if ((attribute(config, GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) == 0 || attribute(config, GLX_X_RENDERABLE) == 0 ||
        attribute(config, GLX_LEVEL) != 0 || attribute(config, GLX_SAMPLE_BUFFERS) != 0 ||
        (renderType & (GLX_RGBA_BIT | GLX_COLOR_INDEX_BIT)) == 0) {
        return false;
    }
    XVisualInfo* visual = glXGetVisualFromFBConfig(display, config);
    if (visual == nullptr) {
        return false;
    }
    // The visual is Xlib's allocation: all that is needed from it is copied out first, so that one
    // XFree serves both the rejected and the accepted case.
    bool usable = visual->depth == rootDepth;
    // A configuration that can render both ways is described as RGBA, and wglCreateContext picks
    // the GLX render type from that.
    int rgba = (renderType & GLX_RGBA_BIT) != 0;
    int colormapped = visual->c_class == PseudoColor || visual->c_class == GrayScale || visual->c_class == StaticColor;
    unsigned long redMask = visual->red_mask;
    unsigned long greenMask = visual->green_mask;
    unsigned long blueMask = visual->blue_mask;
    format->visualId = visual->visualid;
    XFree(visual);
    if (!usable) {
        return false;
    }

    PIXELFORMATDESCRIPTOR& d = format->description;
    d = PIXELFORMATDESCRIPTOR{};
    d.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    d.nVersion = 1;
    d.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    if (attribute(config, GLX_DOUBLEBUFFER) != 0) {
        d.dwFlags |= PFD_DOUBLEBUFFER;
    }
    if (attribute(config, GLX_STEREO) != 0) {
        d.dwFlags |= PFD_STEREO;
    }
    if (rgba != 0 && colormapped != 0) {
        d.dwFlags |= PFD_NEED_PALETTE;
    }
    int swapMethod = attribute(config, GLX_SWAP_METHOD_OML);
    if (swapMethod == GLX_SWAP_EXCHANGE_OML) {
        d.dwFlags |= PFD_SWAP_EXCHANGE;
    } else if (swapMethod == GLX_SWAP_COPY_OML) {
        d.dwFlags |= PFD_SWAP_COPY;
    }
    d.iPixelType = rgba != 0 ? PFD_TYPE_RGBA : PFD_TYPE_COLORINDEX;
    d.cRedBits = (BYTE)attribute(config, GLX_RED_SIZE);
    d.cGreenBits = (BYTE)attribute(config, GLX_GREEN_SIZE);
    d.cBlueBits = (BYTE)attribute(config, GLX_BLUE_SIZE);
    d.cAlphaBits = (BYTE)attribute(config, GLX_ALPHA_SIZE);
    // Win32 counts the colour bits of an RGBA format without its alpha.
    d.cColorBits = (BYTE)(rgba != 0 ? d.cRedBits + d.cGreenBits + d.cBlueBits : attribute(config, GLX_BUFFER_SIZE));
    d.cRedShift = (BYTE)lowestBit(redMask);
    d.cGreenShift = (BYTE)lowestBit(greenMask);
    d.cBlueShift = (BYTE)lowestBit(blueMask);
    // Alpha sits in the lowest bits the colour masks leave free.
    d.cAlphaShift = (BYTE)(d.cAlphaBits != 0 ? lowestBit(~(redMask | greenMask | blueMask) & 0xFFFFFFFFul) : 0);
    d.cAccumRedBits = (BYTE)attribute(config, GLX_ACCUM_RED_SIZE);
    d.cAccumGreenBits = (BYTE)attribute(config, GLX_ACCUM_GREEN_SIZE);
    d.cAccumBlueBits = (BYTE)attribute(config, GLX_ACCUM_BLUE_SIZE);
    d.cAccumAlphaBits = (BYTE)attribute(config, GLX_ACCUM_ALPHA_SIZE);
    d.cAccumBits = (BYTE)(d.cAccumRedBits + d.cAccumGreenBits + d.cAccumBlueBits + d.cAccumAlphaBits);
    d.cDepthBits = (BYTE)attribute(config, GLX_DEPTH_SIZE);
    d.cStencilBits = (BYTE)attribute(config, GLX_STENCIL_SIZE);
    d.cAuxBuffers = (BYTE)attribute(config, GLX_AUX_BUFFERS);
    d.iLayerType = PFD_MAIN_PLANE;
    // Any caveat counts as slow, and so does a failed query, whose 0 is not GLX_NONE.
    format->slow = attribute(config, GLX_CONFIG_CAVEAT) == GLX_NONE ? 0 : 1;
    format->config = config;
    return true;
}

// Why the format list is empty, worded to follow a mention of the display. Written by enumerate().
std::string emptyReason;

// Keeps GLX's own order. A format's number is its place in this list plus one, which is how
// wglCreateContext finds it again.
std::vector<PixelFormat> enumerate(void) {
    std::vector<PixelFormat> formats;
    Display* dpy = static_cast<Display*>(glxDisplay());
    int errorBase = 0;
    int eventBase = 0;
    if (dpy == nullptr) {
        emptyReason = "it cannot be opened";
        return formats;
    }
    if (glXQueryExtension(dpy, &errorBase, &eventBase) == False) {
        emptyReason = "it has no GLX extension";
        return formats;
    }
    int screen = DefaultScreen(dpy);
    int count = 0;
    GLXFBConfig* configs = glXGetFBConfigs(dpy, screen, &count);
    if (configs == nullptr) {
        emptyReason = "GLX offers no frame-buffer configuration on screen " + std::to_string(screen);
        return formats;
    }
    for (int i = 0; i < count; ++i) {
        // Fresh for each configuration, since describe() may have filled in the visual id before
        // it refuses one.
        PixelFormat format = {};
        if (describe(configs[i], DefaultDepth(dpy, screen), &format)) {
            formats.push_back(format);
        }
    }
    // The configurations themselves stay valid for the connection's life.
    XFree(configs);
    if (formats.empty()) {
        emptyReason = "none of its " + std::to_string(count) +
                      " GLX configurations draws to windows of the screen's depth of " +
                      std::to_string(DefaultDepth(dpy, screen)) + " bits";
    }
    return formats;
}

}  // namespace

void beginXErrorTrap(void) {
    trappedError = 0;
    previousHandler = XSetErrorHandler(trapError);
}

int endXErrorTrap(void) {
    // X errors arrive asynchronously. The round trip brings in those of the trapped requests while
    // trapError is still installed; without it they would reach the restored handler.
    if (display != nullptr) {
        XSync(display, False);
    }
    XSetErrorHandler(previousHandler);
    return trappedError;
}

void* glxDisplay(void) {
    if (displayTried == 0) {
        displayTried = 1;
        display = XOpenDisplay(nullptr);
    }
    return display;
}

const std::vector<PixelFormat>& pixelFormats(void) {
    // Enumerated once, on first use, and then unchanged, so format numbers held by windows and
    // contexts stay valid.
    static const std::vector<PixelFormat> formats = enumerate();
    return formats;
}

// Asking for the formats first makes sure the enumeration has run and set the reason.
std::string noPixelFormatReason(void) { return pixelFormats().empty() ? emptyReason : std::string(); }

std::string displayName(void) {
    if (Display* dpy = static_cast<Display*>(glxDisplay())) {
        return DisplayString(dpy);
    }
    const char* name = std::getenv("DISPLAY");
    return name != nullptr && *name != '\0' ? name : "(DISPLAY is not set)";
}

std::string xErrorText(int code) {
    char text[256] = "";
    if (Display* dpy = static_cast<Display*>(glxDisplay())) {
        XGetErrorText(dpy, code, text, sizeof text);
    }
    // Without a connection or a text from Xlib, code 8 becomes "X error 8".
    return text[0] != '\0' ? text : "X error " + std::to_string(code);
}

void syncSdlDisplay(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL reads the version to learn which layout of the structure the caller was built with, so
    // it must be filled in before the call.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        XSync(info.info.x11.display, False);
    }
}

int focusXWindow(unsigned long xWindow) {
    Display* dpy = static_cast<Display*>(glxDisplay());
    if (dpy == nullptr || xWindow == 0) {
        return 0;
    }
    beginXErrorTrap();
    XWindowAttributes attributes;
    int viewable = XGetWindowAttributes(dpy, xWindow, &attributes) != 0 && attributes.map_state == IsViewable;
    if (viewable) {
        // The server refuses focus to a window that is not viewable, hence the check; the trap
        // covers one unmapped or destroyed in between.
        XSetInputFocus(dpy, xWindow, RevertToParent, CurrentTime);
    }
    // The trap's end stands first in the condition so that it runs even when the window is not
    // viewable; otherwise trapError would stay installed.
    return endXErrorTrap() == 0 && viewable ? 1 : 0;
}

unsigned long visualOfXWindow(unsigned long xWindow) {
    Display* dpy = static_cast<Display*>(glxDisplay());
    if (dpy == nullptr) {
        return 0;
    }
    beginXErrorTrap();
    XWindowAttributes attributes;
    unsigned long visual = 0;
    if (XGetWindowAttributes(dpy, xWindow, &attributes) != 0 && attributes.visual != nullptr) {
        visual = XVisualIDFromVisual(attributes.visual);
    }
    // A window that does not exist raises an X error, which the trap turns into 0.
    return endXErrorTrap() == 0 ? visual : 0;
}
