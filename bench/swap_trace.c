// Preloaded into the viewer by the Wayland benchmark: every buffer swap,
// through EGL (the Wayland backend) or GLX (the X11 backend), is appended as
// "swap MICROSECONDS" on the wall clock (as bash's EPOCHREALTIME reads it)
// to the file that VIEWER_SWAP_TRACE names, flushed at once. Under Wayland
// no server reports the frames a client presents, so the swaps stand in
// for them, for both builds alike.
#define _GNU_SOURCE
#include <EGL/egl.h>
#include <GL/glx.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static void traceSwap(void) {
    static FILE* trace = NULL;
    static int opened = 0;
    if (!opened) {
        const char* path = getenv("VIEWER_SWAP_TRACE");
        opened = 1;
        trace = path != NULL ? fopen(path, "a") : NULL;
    }
    if (trace != NULL) {
        struct timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        fprintf(trace, "swap %lld\n", (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000);
        fflush(trace);
    }
}

EGLBoolean eglSwapBuffers(EGLDisplay display, EGLSurface surface) {
    static EGLBoolean (*real)(EGLDisplay, EGLSurface) = NULL;
    if (real == NULL) {
        real = (EGLBoolean(*)(EGLDisplay, EGLSurface))dlsym(RTLD_NEXT, "eglSwapBuffers");
    }
    EGLBoolean swapped = real(display, surface);
    traceSwap();
    return swapped;
}

void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    static void (*real)(Display*, GLXDrawable) = NULL;
    if (real == NULL) {
        real = (void (*)(Display*, GLXDrawable))dlsym(RTLD_NEXT, "glXSwapBuffers");
    }
    real(display, drawable);
    traceSwap();
}
