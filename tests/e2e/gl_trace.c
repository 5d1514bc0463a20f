// Preloaded into the viewer by end-to-end tests. Every glRotatef the program
// makes, and every buffer swap (GLX's on X, EGL's on Wayland), is appended
// as one line to the file that VIEWER_GL_TRACE names, and so are the layer's
// reading of the GLX configurations and the end of its contexts:
//   rotate ANGLE X Y Z
//   swap
//   configs asked        glXGetFBConfigs called
//   configs read         ... and returned
//   release              glXMakeCurrent with no context
//   destroy              glXDestroyContext
// Each line is flushed at once, so a test can read the file while the
// viewer runs.
//
// With VIEWER_GL_HOLD naming a file, glXGetFBConfigs waits until that file
// exists: the driver's loading made as slow as a test wants. With
// VIEWER_GL_HANG_UP set, glXGetFBConfigs does what Mesa's GLX does when the
// server ends in the middle of its set-up: the connection is hung up under
// it, and it reads through the null pointer XCB gives for the missing reply.
// It holds Xlib's lock of the connection meanwhile, so the program's other
// threads cannot find the hang-up first. With
// VIEWER_GL_MARK set, a release and a destroy also set the root window's
// property VIEWER_GL_MARK to "release" or "destroy" through the program's
// own connection, so that a client watching the root window sees them among
// the X events of the program's windows, in the order the server took the
// program's requests.
#define _GNU_SOURCE
#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

static FILE* traceFile(void) {
    static FILE* trace = NULL;
    static int opened = 0;
    if (!opened) {
        const char* path = getenv("VIEWER_GL_TRACE");
        opened = 1;
        trace = path != NULL ? fopen(path, "a") : NULL;
    }
    return trace;
}

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    static void (*real)(GLfloat, GLfloat, GLfloat, GLfloat) = NULL;
    if (real == NULL) {
        real = (void (*)(GLfloat, GLfloat, GLfloat, GLfloat))dlsym(RTLD_NEXT, "glRotatef");
    }
    FILE* trace = traceFile();
    if (trace != NULL) {
        fprintf(trace, "rotate %.9g %.9g %.9g %.9g\n", angle, x, y, z);
        fflush(trace);
    }
    real(angle, x, y, z);
}

void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    static void (*real)(Display*, GLXDrawable) = NULL;
    if (real == NULL) {
        real = (void (*)(Display*, GLXDrawable))dlsym(RTLD_NEXT, "glXSwapBuffers");
    }
    FILE* trace = traceFile();
    if (trace != NULL) {
        fputs("swap\n", trace);
        fflush(trace);
    }
    real(display, drawable);
}

static void traceLine(const char* line) {
    FILE* trace = traceFile();
    if (trace != NULL) {
        fprintf(trace, "%s\n", line);
        fflush(trace);
    }
}

static void mark(Display* display, const char* what) {
    if (getenv("VIEWER_GL_MARK") == NULL) {
        return;
    }
    Atom property = XInternAtom(display, "VIEWER_GL_MARK", False);
    XChangeProperty(display, DefaultRootWindow(display), property, XA_STRING, 8, PropModeReplace,
                    (const unsigned char*)what, (int)strlen(what));
    XFlush(display);
}

GLXFBConfig* glXGetFBConfigs(Display* display, int screen, int* count) {
    static GLXFBConfig* (*real)(Display*, int, int*) = NULL;
    if (real == NULL) {
        real = (GLXFBConfig * (*)(Display*, int, int*)) dlsym(RTLD_NEXT, "glXGetFBConfigs");
    }
    traceLine("configs asked");
    if (getenv("VIEWER_GL_HANG_UP") != NULL) {
        XLockDisplay(display);
        shutdown(ConnectionNumber(display), SHUT_RDWR);
        const int* volatile missingReply = NULL;
        *count = *missingReply;
    }
    const char* hold = getenv("VIEWER_GL_HOLD");
    while (hold != NULL && access(hold, F_OK) != 0) {
        usleep(10000);
    }
    GLXFBConfig* configs = real(display, screen, count);
    traceLine("configs read");
    return configs;
}

Bool glXMakeCurrent(Display* display, GLXDrawable drawable, GLXContext context) {
    static Bool (*real)(Display*, GLXDrawable, GLXContext) = NULL;
    if (real == NULL) {
        real = (Bool(*)(Display*, GLXDrawable, GLXContext))dlsym(RTLD_NEXT, "glXMakeCurrent");
    }
    if (context == NULL) {
        traceLine("release");
        mark(display, "release");
    }
    return real(display, drawable, context);
}

void glXDestroyContext(Display* display, GLXContext context) {
    static void (*real)(Display*, GLXContext) = NULL;
    if (real == NULL) {
        real = (void (*)(Display*, GLXContext))dlsym(RTLD_NEXT, "glXDestroyContext");
    }
    traceLine("destroy");
    mark(display, "destroy");
    real(display, context);
}

EGLBoolean eglSwapBuffers(EGLDisplay display, EGLSurface surface) {
    static EGLBoolean (*real)(EGLDisplay, EGLSurface) = NULL;
    if (real == NULL) {
        real = (EGLBoolean(*)(EGLDisplay, EGLSurface))dlsym(RTLD_NEXT, "eglSwapBuffers");
    }
    traceLine("swap");
    return real(display, surface);
}
