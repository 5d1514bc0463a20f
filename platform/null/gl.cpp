// The null display's GL: its pixel formats, and contexts that draw into an
// EGL pbuffer per window on Mesa's surfaceless platform, which needs no
// screen. The pbuffer is the window's drawable, of its client area's size.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/null/null_internal.h"

// Declared ahead because resizeDrawable and applyResizes call it before its definition.
void rebuildDrawable(WindowRecord* window);

namespace {

// A format of the display: its description, and the EGL configuration its
// drawables and contexts get, found on first use.
struct FormatRecord {
    PIXELFORMATDESCRIPTOR description;
    EGLConfig config;
    // 1 once the configurations have been searched, whether or not one was found.
    int looked;
};

struct ContextRecord {
    EGLContext context;
    EGLConfig config;
    // Null from the context's creation until noteContextHandle fills it in.
    HGLRC handle;  // what the core gave the program for it
};

std::vector<FormatRecord>& formats = *new std::vector<FormatRecord>;
// Set and cleared together with currentWindow, so both are null or neither is.
ContextRecord* current = nullptr;
WindowRecord* currentWindow = nullptr;
std::vector<ContextRecord*>& liveContexts = *new std::vector<ContextRecord*>;
EGLDisplay openDisplay = EGL_NO_DISPLAY;
std::function<void(int)> onSwap;
int swaps = 0;
int swapBound = 0;

// One display for the process, initialised on first use and never
// terminated: terminating would tear the driver down under any context still
// held. Programs that never draw never load the driver.
EGLDisplay display(std::string* why) {
    static int tried = 0;
    // One attempt per process: a failure is remembered through openDisplay and not tried again.
    if (tried == 0) {
        tried = 1;
        // The same software renderer on every machine, so pixels compare
        // alike. It rasterizes on the calling thread: a forked child has no
        // copies of a driver's worker threads and would wait for them forever.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("GALLIUM_DRIVER", "llvmpipe", 1);
        setenv("LP_NUM_THREADS", "0", 1);
        // The variables have to be set before this point, since Mesa reads them while it loads its
        // driver.
        EGLDisplay candidate = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (candidate != EGL_NO_DISPLAY && eglInitialize(candidate, nullptr, nullptr) == EGL_TRUE) {
            openDisplay = candidate;
        }
    }
    if (openDisplay == EGL_NO_DISPLAY && why != nullptr) {
        *why = "no surfaceless EGL display";
    }
    return openDisplay;
}

int configAttribute(EGLConfig config, EGLint name) {
    EGLint value = 0;
    eglGetConfigAttrib(openDisplay, config, name, &value);
    return value;
}

// The distance of a size from the one asked: a size that holds it first,
// then the closest.
int sizeDistance(int have, int want) { return have >= want ? have - want : 1000 + want - have; }

// The configuration closest to the format: 8 bits a channel (a palette
// format draws into one too), then alpha, depth and stencil as described.
EGLConfig configOf(FormatRecord& format, std::string* why) {
    if (format.looked != 0) {
        return format.config;
    }
    // Returns before looked is set, so a missing display does not count as a finished search.
    if (display(why) == EGL_NO_DISPLAY) {
        return nullptr;
    }
    format.looked = 1;
    const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLint count = 0;
    // The first call only counts the matches; the second fills a list of that size.
    eglChooseConfig(openDisplay, wanted, nullptr, 0, &count);
    std::vector<EGLConfig> configs((std::size_t)count);
    eglChooseConfig(openDisplay, wanted, configs.data(), count, &count);
    const PIXELFORMATDESCRIPTOR& d = format.description;
    int bestDistance = 0;
    for (int i = 0; i < count; ++i) {
        EGLConfig config = configs[(std::size_t)i];
        if (configAttribute(config, EGL_RED_SIZE) != 8 || configAttribute(config, EGL_GREEN_SIZE) != 8 ||
            configAttribute(config, EGL_BLUE_SIZE) != 8) {
            continue;
        }
        // The weights rank alpha over depth over stencil. For 8 alpha, 24 depth and 8 stencil, an
        // exact match scores 0, one without stencil 1008, one with 32 bits of depth 8000, and one
        // without alpha 1,008,000,000, which still fits an int. Alpha is asked for as 8 or 0, so a
        // format without it prefers a configuration without it.
        int distance = sizeDistance(configAttribute(config, EGL_ALPHA_SIZE), d.cAlphaBits > 0 ? 8 : 0) * 1000000 +
                       sizeDistance(configAttribute(config, EGL_DEPTH_SIZE), d.cDepthBits) * 1000 +
                       sizeDistance(configAttribute(config, EGL_STENCIL_SIZE), d.cStencilBits);
        // Strictly less, so among equals the one EGL listed first stays.
        if (format.config == nullptr || distance < bestDistance) {
            format.config = config;
            bestDistance = distance;
        }
    }
    if (format.config == nullptr && why != nullptr) {
        *why = "no EGL configuration of 8 bits a channel draws to a pbuffer";
    }
    return format.config;
}

std::vector<FormatRecord> defaultFormats(void) {
    return {
        FormatRecord{nullTrueColorFormat(24, 8), nullptr, 0},
        FormatRecord{nullTrueColorFormat(16, 0), nullptr, 0},
        FormatRecord{nullTrueColorFormat(0, 0), nullptr, 0},
    };
}

void makeCurrent(EGLSurface surface, EGLContext context) {
    eglMakeCurrent(openDisplay, surface, surface, context);
}

}  // namespace

// The shifts place alpha, red, green and blue from the top byte down: 0xFF0000 is pure red. Fields
// not set here are zero.
PIXELFORMATDESCRIPTOR nullTrueColorFormat(int depthBits, int stencilBits) {
    PIXELFORMATDESCRIPTOR f = {};
    f.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    f.nVersion = 1;
    f.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    f.iPixelType = PFD_TYPE_RGBA;
    f.cColorBits = 32;
    f.cRedBits = 8;
    f.cRedShift = 16;
    f.cGreenBits = 8;
    f.cGreenShift = 8;
    f.cBlueBits = 8;
    f.cBlueShift = 0;
    f.cAlphaBits = 8;
    f.cAlphaShift = 24;
    f.cDepthBits = (BYTE)depthBits;
    f.cStencilBits = (BYTE)stencilBits;
    f.iLayerType = PFD_MAIN_PLANE;
    return f;
}

// Packs a pixel into one byte, with red in the low three bits, green in the next three and blue in
// the top two: 0xC7 is full red, no green, full blue. PFD_NEED_PALETTE tells the program that it
// must supply a palette to match.
PIXELFORMATDESCRIPTOR nullPaletteFormat332(void) {
    PIXELFORMATDESCRIPTOR f = {};
    f.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    f.nVersion = 1;
    f.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER | PFD_NEED_PALETTE;
    f.iPixelType = PFD_TYPE_RGBA;
    f.cColorBits = 8;
    f.cRedBits = 3;
    f.cRedShift = 0;
    f.cGreenBits = 3;
    f.cGreenShift = 3;
    f.cBlueBits = 2;
    f.cBlueShift = 6;
    f.cDepthBits = 16;
    f.iLayerType = PFD_MAIN_PLANE;
    return f;
}

void nullSetPixelFormats(const std::vector<PIXELFORMATDESCRIPTOR>& descriptions) {
    formats.clear();
    for (const PIXELFORMATDESCRIPTOR& description : descriptions) {
        formats.push_back(FormatRecord{description, nullptr, 0});
    }
    observeSeam("corePixelFormatsChanged", nullptr);
    // Told once the table is whole. The PixelFormat entries listed earlier point at the records
    // just replaced, so they must not be used any longer.
    corePixelFormatsChanged();
}

void resetPixelFormats(void) {
    formats = defaultFormats();
    corePixelFormatsChanged();
}

void nullOnSwap(std::function<void(int swaps)> hook) { onSwap = std::move(hook); }

int swapsSinceReset(void) { return swaps; }
void resetSwaps(int bound) {
    swaps = 0;
    swapBound = bound;
}

HGLRC nullCurrentContext(void) { return current != nullptr ? current->handle : nullptr; }

void noteContextHandle(HGLRC handle) {
    // Pairs the handle with the newest context and only if that has none yet, so it has to be
    // called after one backendCreateContext and before the next.
    if (handle != nullptr && !liveContexts.empty() && liveContexts.back()->handle == nullptr) {
        liveContexts.back()->handle = handle;
    }
}

std::vector<std::uint8_t> nullReadPixels(HWND hwnd, int* width, int* height) {
    applyResizes();
    WindowRecord* window = findWindow(hwnd);
    *width = 0;
    *height = 0;
    // Pixels can be read only from the window whose context is current; for another window the
    // result is empty and the size 0 x 0.
    if (window == nullptr || window->native == nullptr || current == nullptr || currentWindow != window) {
        return {};
    }
    *width = window->native->width;
    *height = window->native->height;
    std::vector<std::uint8_t> pixels((std::size_t)*width * (std::size_t)*height * 4);
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // The buffer holds exactly four bytes a pixel. A program's alignment of 8 would pad a row 3
    // pixels wide from 12 bytes to 16 and write past the end. The program's value is put back
    // afterwards, so reading leaves its state unchanged. Rows come bottom up, as GL returns them.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, *width, *height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    return pixels;
}

// ---- drawables ----

int createDrawable(WindowRecord* window, std::string* why) {
    // Pixel formats are numbered from 1, so the window must have one set before this is called.
    FormatRecord& format = formats[(std::size_t)window->pixelFormat - 1];
    EGLConfig config = configOf(format, why);
    if (config == nullptr) {
        return 0;
    }
    const EGLint size[] = {EGL_WIDTH, window->native->width, EGL_HEIGHT, window->native->height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(openDisplay, config, size);
    if (surface == EGL_NO_SURFACE) {
        *why = "eglCreatePbufferSurface failed";
        return 0;
    }
    window->native->surface = surface;
    // Kept so that a rebuilt surface has the same configuration and still suits the context
    // drawing into it.
    window->native->config = config;
    return 1;
}

void resizeDrawable(WindowRecord* window) {
    if (window->native != nullptr) {
        // Cleared because the rebuild happens right here; applyResizes would otherwise do it
        // again.
        window->native->resized = 0;
        rebuildDrawable(window);
    }
}

// Does the rebuilds nullResize put off. It runs before events are pumped, a context is made
// current, buffers are swapped or a test reads the drawable.
void applyResizes(void) {
    for (WindowRecord* window : allWindows()) {
        if (window->native != nullptr && window->native->resized != 0) {
            window->native->resized = 0;
            rebuildDrawable(window);
        }
    }
}

void rebuildDrawable(WindowRecord* window) {
    NativeWindow* native = window->native;
    if (native == nullptr || native->surface == EGL_NO_SURFACE) {
        return;
    }
    // A pbuffer's size is fixed when it is made, so a resize means a new one. What was drawn in
    // the old one is not carried over.
    const EGLint size[] = {EGL_WIDTH, native->width, EGL_HEIGHT, native->height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(openDisplay, native->config, size);
    // The old surface is still in place at this point, so a failure leaves the window drawing at
    // its former size.
    if (surface == EGL_NO_SURFACE) {
        return;
    }
    // The context moves to the new surface before the old one is destroyed, so the program's
    // current context does not lose its drawable.
    if (current != nullptr && currentWindow == window) {
        makeCurrent(surface, current->context);
    }
    eglDestroySurface(openDisplay, native->surface);
    native->surface = surface;
}

void destroyDrawable(WindowRecord* window) {
    NativeWindow* native = window->native;
    if (native == nullptr || native->surface == EGL_NO_SURFACE) {
        return;
    }
    // The context is released first, because EGL puts off destroying a surface while it is
    // current.
    if (currentWindow == window) {
        makeCurrent(EGL_NO_SURFACE, EGL_NO_CONTEXT);
        current = nullptr;
        currentWindow = nullptr;
    }
    eglDestroySurface(openDisplay, native->surface);
    // Makes a second call return early.
    native->surface = EGL_NO_SURFACE;
}

// Lets go of the current context without destroying it: contexts live until backendDeleteContext,
// and the display stays open.
void releaseEverything(void) {
    if (openDisplay != EGL_NO_DISPLAY) {
        makeCurrent(EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    current = nullptr;
    currentWindow = nullptr;
}

// ---- the seam ----

std::vector<PixelFormat> backendPixelFormats(std::string* why) {
    observeSeam("backendPixelFormats", nullptr);
    std::vector<PixelFormat> listed;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        // The entry's number is its place plus one, which createDrawable undoes. The pointer to
        // the record comes back through backendCreateContext.
        listed.push_back(PixelFormat{formats[i].description, 0, (unsigned long)(i + 1), &formats[i]});
    }
    if (listed.empty()) {
        *why = "it offers no pixel formats";
    }
    return listed;
}

void* backendCreateContext(const PixelFormat& format, std::string* why) {
    observeSeam("backendCreateContext", nullptr);
    if (displayFailures().createContext != 0) {
        *why = "the display makes no more contexts";
        return nullptr;
    }
    // Shares its search with createDrawable, so a window and a context of the same format get the
    // same configuration.
    EGLConfig config = configOf(*static_cast<FormatRecord*>(format.config), why);
    if (config == nullptr) {
        return nullptr;
    }
    // EGL starts out with OpenGL ES as its API, and eglCreateContext makes contexts of whichever
    // is bound.
    eglBindAPI(EGL_OPENGL_API);
    // The compatibility profile keeps the older fixed-function calls available beside the newer
    // ones.
    const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                 EGL_NONE};
    EGLContext context = eglCreateContext(openDisplay, config, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        char code[32];
        std::snprintf(code, sizeof code, "0x%x", (unsigned)eglGetError());
        *why = std::string("eglCreateContext failed with EGL error ") + code;
        return nullptr;
    }
    ContextRecord* record = new ContextRecord{context, config, nullptr};
    liveContexts.push_back(record);
    return record;
}

int backendMakeCurrent(WindowRecord* window, void* context, std::string* why) {
    observeSeam("backendMakeCurrent", window);
    applyResizes();
    ContextRecord* record = static_cast<ContextRecord*>(context);
    if (displayFailures().makeCurrent != 0) {
        *why = "the display makes no context current";
        return 0;
    }
    if (window->native == nullptr || window->native->surface == EGL_NO_SURFACE) {
        *why = "the window has no drawable";
        return 0;
    }
    if (eglMakeCurrent(openDisplay, window->native->surface, window->native->surface, record->context) != EGL_TRUE) {
        char code[32];
        std::snprintf(code, sizeof code, "0x%x", (unsigned)eglGetError());
        *why = std::string("eglMakeCurrent failed with EGL error ") + code;
        return 0;
    }
    // Recorded only after EGL has agreed, so a failure above leaves the previous context and
    // window noted as current.
    current = record;
    currentWindow = window;
    return 1;
}

void backendReleaseCurrent(void) {
    observeSeam("backendReleaseCurrent", nullptr);
    releaseEverything();
}

void backendDeleteContext(void* context) {
    observeSeam("backendDeleteContext", nullptr);
    ContextRecord* record = static_cast<ContextRecord*>(context);
    // Released before it is destroyed, since EGL keeps a current context alive until it is let go.
    if (current == record) {
        releaseEverything();
    }
    eglDestroyContext(openDisplay, record->context);
    for (auto it = liveContexts.begin(); it != liveContexts.end(); ++it) {
        if (*it == record) {
            // Erasing keeps the order of the rest, so the last entry is still the newest, as
            // noteContextHandle expects.
            liveContexts.erase(it);
            break;
        }
    }
    delete record;
}

void backendSwapBuffers(WindowRecord* window) {
    observeSeam("backendSwapBuffers", window);
    applyResizes();
    if (window->native->surface != EGL_NO_SURFACE) {
        eglSwapBuffers(openDisplay, window->native->surface);
    }
    ++swaps;
    // With a bound of 5000 the 5001st swap ends the program, and the message gives the 5000 frames
    // allowed.
    if (swapBound > 0 && swaps > swapBound) {
        coreFatal("null display: the program is still running after %d frames: something keeps it from ending",
                  swaps - 1);
    }
    // Copied: the hook may replace itself.
    std::function<void(int)> hook = onSwap;
    if (hook) {
        // The hook gets the number of swaps since the last reset, starting at 1, after the frame
        // has been swapped.
        hook(swaps);
    }
}
