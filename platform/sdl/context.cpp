// The WGL rendering contexts as GLX contexts, and SwapBuffers with vertical
// sync or, where the driver cannot sync, pacing to the display's refresh.
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/sdl/internal.h"
#include "platform/sdl/pacing.h"
#include "platform/sdl/pixel_format.h"

namespace {

struct ContextRecord {
    GLXContext context;
    int pixelFormat;
    WindowRecord* window;  // the window it is current on, if any
    int deleted;
};

std::vector<ContextRecord*>& contexts = *new std::vector<ContextRecord*>;
ContextRecord* current = nullptr;
int pacingEnabled = 1;
std::vector<unsigned long> syncedWindows;

const double defaultRefreshRate = 60.0;
// How far, as a share of the refresh period, a swap that the driver synced
// may come back from its refresh tick, either way.
const double syncJitter = 0.25;

Display* display(void) { return static_cast<Display*>(glxDisplay()); }

ContextRecord* findContext(HGLRC handle) {
    for (ContextRecord* context : contexts) {
        if (reinterpret_cast<HGLRC>(context) == handle) {
            return context->deleted != 0 ? nullptr : context;
        }
    }
    return nullptr;
}

bool hasExtension(const char* name) {
    const char* extensions = glXQueryExtensionsString(display(), DefaultScreen(display()));
    if (extensions == nullptr) {
        return false;
    }
    std::size_t length = std::strlen(name);
    for (const char* p = std::strstr(extensions, name); p != nullptr; p = std::strstr(p + length, name)) {
        if ((p == extensions || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0')) {
            return true;
        }
    }
    return false;
}

// Swap interval 1 on the window: one frame per vertical blank, where the driver can.
void requestVerticalSync(unsigned long xWindow) {
    for (unsigned long synced : syncedWindows) {
        if (synced == xWindow) {
            return;
        }
    }
    syncedWindows.push_back(xWindow);
    typedef void (*SwapIntervalExt)(Display*, GLXDrawable, int);
    typedef int (*SwapIntervalMesa)(unsigned int);
    typedef int (*SwapIntervalSgi)(int);
    beginXErrorTrap();
    if (hasExtension("GLX_EXT_swap_control")) {
        auto swapInterval = reinterpret_cast<SwapIntervalExt>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT")));
        if (swapInterval != nullptr) {
            swapInterval(display(), xWindow, 1);
        }
    } else if (hasExtension("GLX_MESA_swap_control")) {
        auto swapInterval = reinterpret_cast<SwapIntervalMesa>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalMESA")));
        if (swapInterval != nullptr) {
            swapInterval(1);
        }
    } else if (hasExtension("GLX_SGI_swap_control")) {
        auto swapInterval = reinterpret_cast<SwapIntervalSgi>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalSGI")));
        if (swapInterval != nullptr) {
            swapInterval(1);
        }
    }
    endXErrorTrap();
}

double refreshPeriodOf(WindowRecord* window) {
    if (window->refreshPeriod <= 0.0) {
        SDL_DisplayMode mode;
        int index = SDL_GetWindowDisplayIndex(window->sdlWindow);
        double rate = defaultRefreshRate;
        if (index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0 && mode.refresh_rate > 0) {
            rate = mode.refresh_rate;
        }
        window->refreshPeriod = 1.0 / rate;
    }
    return window->refreshPeriod;
}

// window->lastPresent holds the refresh tick the last frame took.
void paceFrame(WindowRecord* window) {
    if (pacingEnabled == 0) {
        return;
    }
    double now = steadySeconds();
    double present = presentationTime(&window->lastPresent, now, refreshPeriodOf(window));
    if (present > now) {
        std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(present))));
    }
}

void release(void) {
    if (current != nullptr) {
        glXMakeCurrent(display(), None, nullptr);
        current->window = nullptr;
        current = nullptr;
    }
}

}  // namespace

double steadySeconds(void) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Every frame takes a refresh tick, a period after the last frame's at the
// earliest, and is shown no sooner than the jitter before it: however many
// frames there are, they never span less than a period each, less the jitter
// once, so they never come faster than the refresh rate. A driver that syncs
// hands the frame back at its tick, give or take the jitter: such a frame is
// shown at once and keeps the ticks where they are, so it is never held,
// which would halve the rate on real vertical sync. A frame back sooner was
// not held by the driver and waits for its tick. One back later than that
// starts the ticks afresh from when it came.
double presentationTime(double* lastTick, double now, double period) {
    double jitter = syncJitter * period;
    double tick = *lastTick + period;
    if (*lastTick <= 0.0 || now > tick + jitter) {
        *lastTick = now;
        return now;
    }
    *lastTick = tick;
    return now >= tick - jitter ? now : tick;
}

void platformSetFramePacing(int enabled) { pacingEnabled = enabled != 0 ? 1 : 0; }

void releaseContextOf(WindowRecord* window) {
    if (current != nullptr && current->window == window) {
        release();
    }
    for (auto synced = syncedWindows.begin(); synced != syncedWindows.end(); ++synced) {
        if (*synced == window->xWindow) {
            syncedWindows.erase(synced);
            break;
        }
    }
}

HGLRC WINAPI wglCreateContext(HDC dc) {
    WindowRecord* window = findWindowOfDC(dc);
    if (window == nullptr) {
        reportFailure("wglCreateContext failed: not the device context of a window");
        return nullptr;
    }
    if (window->pixelFormat == 0) {
        reportFailure("wglCreateContext failed: the device context has no pixel format");
        return nullptr;
    }
    if (display() == nullptr) {
        reportFailure("wglCreateContext failed: the display %s cannot be opened", displayName().c_str());
        return nullptr;
    }
    const PixelFormat& format = pixelFormats()[window->pixelFormat - 1];
    GLXFBConfig config = static_cast<GLXFBConfig>(format.config);
    int renderType = format.description.iPixelType == PFD_TYPE_RGBA ? GLX_RGBA_TYPE : GLX_COLOR_INDEX_TYPE;
    // A legacy context: OpenGL 1.1 immediate mode, as the program uses it.
    beginXErrorTrap();
    GLXContext context = glXCreateNewContext(display(), config, renderType, nullptr, True);
    if (context == nullptr) {
        context = glXCreateNewContext(display(), config, renderType, nullptr, False);
    }
    int error = endXErrorTrap();
    if (error != 0 && context != nullptr) {
        glXDestroyContext(display(), context);
        context = nullptr;
    }
    if (context == nullptr) {
        reportFailure("wglCreateContext failed on the display %s: GLX made no context for pixel format %d (visual "
                      "0x%lx): %s",
                      displayName().c_str(), window->pixelFormat, format.visualId,
                      error != 0 ? xErrorText(error).c_str() : "glXCreateNewContext gave none");
        return nullptr;
    }
    ContextRecord* record = new ContextRecord{context, window->pixelFormat, nullptr, 0};
    contexts.push_back(record);
    return reinterpret_cast<HGLRC>(record);
}

BOOL WINAPI wglMakeCurrent(HDC dc, HGLRC handle) {
    if (handle == nullptr) {
        release();
        return TRUE;
    }
    ContextRecord* context = findContext(handle);
    WindowRecord* window = findWindowOfDC(dc);
    if (context == nullptr) {
        reportFailure("wglMakeCurrent failed: not a live rendering context");
        return FALSE;
    }
    if (window == nullptr) {
        reportFailure("wglMakeCurrent failed: not the device context of a window");
        return FALSE;
    }
    // The device context must carry the format the context was made for.
    if (window->pixelFormat != context->pixelFormat) {
        reportFailure("wglMakeCurrent failed: the context is for pixel format %d, the device context has %d",
                      context->pixelFormat, window->pixelFormat);
        return FALSE;
    }
    if (ensureSdlWindow(window) == 0) {
        reportFailure("wglMakeCurrent failed on the display %s: no window to draw to: %s", displayName().c_str(),
                      SDL_GetError());
        return FALSE;
    }
    beginXErrorTrap();
    Bool made = glXMakeCurrent(display(), window->xWindow, context->context);
    int error = endXErrorTrap();
    if (error != 0 || made == False) {
        reportFailure("wglMakeCurrent failed on the display %s: GLX could not make the context current: %s",
                      displayName().c_str(), error != 0 ? xErrorText(error).c_str() : "glXMakeCurrent refused");
        return FALSE;
    }
    if (current != nullptr && current != context) {
        current->window = nullptr;
    }
    current = context;
    context->window = window;
    requestVerticalSync(window->xWindow);
    return TRUE;
}

BOOL WINAPI wglDeleteContext(HGLRC handle) {
    ContextRecord* context = findContext(handle);
    if (context == nullptr) {
        return FALSE;
    }
    if (current == context) {
        release();
    }
    glXDestroyContext(display(), context->context);
    context->deleted = 1;
    return TRUE;
}

BOOL WINAPI SwapBuffers(HDC dc) {
    WindowRecord* window = findWindowOfDC(dc);
    if (window == nullptr || window->xWindow == 0 || window->pixelFormat == 0) {
        return FALSE;
    }
    glXSwapBuffers(display(), window->xWindow);
    paceFrame(window);
    return TRUE;
}
