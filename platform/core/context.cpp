// The WGL rendering contexts over the backend's GL contexts, and SwapBuffers
// with vertical sync or, where the driver cannot sync, pacing to the
// display's refresh.
#include <chrono>
#include <thread>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/pacing.h"

namespace {

struct ContextRecord {
    void* context;
    int pixelFormat;
    WindowRecord* window;  // the window it is current on, if any
    int deleted;
};

std::vector<ContextRecord*>& contexts = *new std::vector<ContextRecord*>;
ContextRecord* current = nullptr;
int pacingEnabled = 1;

const double defaultRefreshRate = 60.0;
// How far, as a share of the refresh period, a swap that the driver synced
// may come back from its refresh tick, either way.
const double syncJitter = 0.25;

ContextRecord* findContext(HGLRC handle) {
    for (ContextRecord* context : contexts) {
        if (reinterpret_cast<HGLRC>(context) == handle) {
            return context->deleted != 0 ? nullptr : context;
        }
    }
    return nullptr;
}

double refreshPeriodOf(WindowRecord* window) {
    if (window->refreshPeriod <= 0.0) {
        double rate = backendRefreshRate();
        window->refreshPeriod = 1.0 / (rate > 0.0 ? rate : defaultRefreshRate);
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
        backendReleaseCurrent();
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
    const PixelFormat& format = pixelFormats()[window->pixelFormat - 1];
    std::string why;
    void* context = backendCreateContext(format, &why);
    if (context == nullptr) {
        reportFailure("wglCreateContext failed on the display %s: %s", backendDisplayName().c_str(), why.c_str());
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
    std::string why;
    if (ensureNativeWindow(window, &why) == 0) {
        reportFailure("wglMakeCurrent failed on the display %s: no window to draw to: %s",
                      backendDisplayName().c_str(), why.c_str());
        return FALSE;
    }
    if (backendMakeCurrent(window, context->context, &why) == 0) {
        reportFailure("wglMakeCurrent failed on the display %s: %s", backendDisplayName().c_str(), why.c_str());
        return FALSE;
    }
    if (current != nullptr && current != context) {
        current->window = nullptr;
    }
    current = context;
    context->window = window;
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
    backendDeleteContext(context->context);
    context->deleted = 1;
    return TRUE;
}

BOOL WINAPI SwapBuffers(HDC dc) {
    WindowRecord* window = findWindowOfDC(dc);
    if (window == nullptr || window->native == nullptr || window->pixelFormat == 0) {
        return FALSE;
    }
    backendSwapBuffers(window);
    paceFrame(window);
    return TRUE;
}
