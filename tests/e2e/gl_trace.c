// Preloaded into the viewer by the end-to-end tests that measure how far the
// solid turned, and by those that see the context go: every glRotatef the
// program makes, every buffer swap and the context's deletion are each
// appended as one line to the file that VIEWER_GL_TRACE names:
//   rotate ANGLE X Y Z
//   swap
//   destroy
// Each line is flushed at once, so a test can read the file while the
// viewer runs.
#define _GNU_SOURCE
#include <GL/gl.h>
#include <GL/glx.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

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

void glXDestroyContext(Display* display, GLXContext context) {
    static void (*real)(Display*, GLXContext) = NULL;
    if (real == NULL) {
        real = (void (*)(Display*, GLXContext))dlsym(RTLD_NEXT, "glXDestroyContext");
    }
    FILE* trace = traceFile();
    if (trace != NULL) {
        fputs("destroy\n", trace);
        fflush(trace);
    }
    real(display, context);
}
