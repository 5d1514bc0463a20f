// The WGL calls of the recording layer on a real Mesa context: EGL's
// surfaceless platform needs no display, and a framebuffer object of the
// window's size stands in for the window's drawable.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "recording.h"
#include "recording_internal.h"

namespace {

struct ContextRecord {
    EGLContext egl = EGL_NO_CONTEXT;
    GLuint framebuffer = 0;
    GLuint colorBuffer = 0;
    GLuint depthBuffer = 0;
    int width = 0;
    int height = 0;
    bool viewportSet = false;
};

struct FramebufferCalls {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage;
};

std::map<HGLRC, ContextRecord> contexts;
HGLRC currentContext = nullptr;
bool creationFails = false;
bool makeCurrentFails = false;
EGLDisplay openDisplay = EGL_NO_DISPLAY;

std::int64_t handleArg(const void* handle) { return (std::int64_t) reinterpret_cast<std::intptr_t>(handle); }

// One display for the process, initialised on first use and never terminated:
// terminating would tear down the driver under any context a test still holds.
// Tests that never create a context never load the driver.
EGLDisplay display() {
    static bool tried = false;
    if (!tried) {
        tried = true;
        // The same software renderer on every machine, so pixels compare alike.
        // It rasterizes on the calling thread: a death test's forked child has
        // no copies of a driver's worker threads and would wait for them forever.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("GALLIUM_DRIVER", "llvmpipe", 1);
        setenv("LP_NUM_THREADS", "0", 1);
        EGLDisplay candidate = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (candidate == EGL_NO_DISPLAY || !eglInitialize(candidate, nullptr, nullptr)) {
            std::fprintf(stderr, "recording layer: no surfaceless EGL display (EGL error 0x%x)\n", eglGetError());
        } else {
            openDisplay = candidate;
        }
    }
    return openDisplay;
}

const FramebufferCalls& framebufferCalls() {
    static const FramebufferCalls calls = {
        (PFNGLGENFRAMEBUFFERSPROC)eglGetProcAddress("glGenFramebuffers"),
        (PFNGLDELETEFRAMEBUFFERSPROC)eglGetProcAddress("glDeleteFramebuffers"),
        (PFNGLBINDFRAMEBUFFERPROC)eglGetProcAddress("glBindFramebuffer"),
        (PFNGLFRAMEBUFFERRENDERBUFFERPROC)eglGetProcAddress("glFramebufferRenderbuffer"),
        (PFNGLCHECKFRAMEBUFFERSTATUSPROC)eglGetProcAddress("glCheckFramebufferStatus"),
        (PFNGLGENRENDERBUFFERSPROC)eglGetProcAddress("glGenRenderbuffers"),
        (PFNGLDELETERENDERBUFFERSPROC)eglGetProcAddress("glDeleteRenderbuffers"),
        (PFNGLBINDRENDERBUFFERPROC)eglGetProcAddress("glBindRenderbuffer"),
        (PFNGLRENDERBUFFERSTORAGEPROC)eglGetProcAddress("glRenderbufferStorage"),
    };
    return calls;
}

void release() {
    if (openDisplay != EGL_NO_DISPLAY) {
        eglMakeCurrent(openDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    currentContext = nullptr;
}

// Builds the window's stand-in drawable in the context current now; false if
// the driver cannot complete it.
bool createFramebuffer(ContextRecord& context) {
    const FramebufferCalls& fb = framebufferCalls();
    fb.genRenderbuffers(1, &context.colorBuffer);
    fb.bindRenderbuffer(GL_RENDERBUFFER, context.colorBuffer);
    fb.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, context.width, context.height);
    fb.genRenderbuffers(1, &context.depthBuffer);
    fb.bindRenderbuffer(GL_RENDERBUFFER, context.depthBuffer);
    fb.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, context.width, context.height);
    fb.bindRenderbuffer(GL_RENDERBUFFER, 0);
    fb.genFramebuffers(1, &context.framebuffer);
    fb.bindFramebuffer(GL_FRAMEBUFFER, context.framebuffer);
    fb.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, context.colorBuffer);
    fb.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, context.depthBuffer);
    return fb.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// With the context current: its objects go before the context does.
void deleteFramebuffer(ContextRecord& context) {
    const FramebufferCalls& fb = framebufferCalls();
    fb.bindFramebuffer(GL_FRAMEBUFFER, 0);
    fb.deleteFramebuffers(1, &context.framebuffer);
    fb.deleteRenderbuffers(1, &context.colorBuffer);
    fb.deleteRenderbuffers(1, &context.depthBuffer);
}

void destroyContext(HGLRC handle) {
    ContextRecord& context = contexts[handle];
    if (eglMakeCurrent(display(), EGL_NO_SURFACE, EGL_NO_SURFACE, context.egl)) {
        deleteFramebuffer(context);
    }
    eglMakeCurrent(display(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display(), context.egl);
    contexts.erase(handle);
}

// Makes the context current again after a call that had to switch away.
void restoreCurrent(HGLRC previous) {
    auto found = contexts.find(previous);
    if (found != contexts.end()) {
        eglMakeCurrent(display(), EGL_NO_SURFACE, EGL_NO_SURFACE, found->second.egl);
        currentContext = previous;
    } else {
        release();
    }
}

}  // namespace

void recording::resetContexts() {
    release();
    while (!contexts.empty()) {
        destroyContext(contexts.begin()->first);
    }
    creationFails = false;
    makeCurrentFails = false;
}

void recordingSetContextCreationFails(bool fails) { creationFails = fails; }

void recordingSetMakeCurrentFails(bool fails) { makeCurrentFails = fails; }

HGLRC recordingCurrentContext() { return currentContext; }

std::vector<std::uint8_t> recordingReadPixels(int* width, int* height) {
    auto found = contexts.find(currentContext);
    if (found == contexts.end()) {
        *width = 0;
        *height = 0;
        return {};
    }
    *width = found->second.width;
    *height = found->second.height;
    std::vector<std::uint8_t> pixels((std::size_t)*width * (std::size_t)*height * 4);
    framebufferCalls().bindFramebuffer(GL_FRAMEBUFFER, found->second.framebuffer);
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, *width, *height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    return pixels;
}

// ---- WGL ----

// Like WGL, a device context without a pixel format gets no rendering context.
HGLRC WINAPI wglCreateContext(HDC dc) {
    recording::recordCall("wglCreateContext", {handleArg(dc)});
    ContextRecord context;
    int pixelFormat = 0;
    if (creationFails || !recording::liveWindowOfDc(dc, &context.width, &context.height, &pixelFormat) ||
        pixelFormat == 0 || display() == EGL_NO_DISPLAY) {
        return nullptr;
    }
    // An empty renderbuffer would leave the framebuffer incomplete.
    context.width = context.width > 0 ? context.width : 1;
    context.height = context.height > 0 ? context.height : 1;

    eglBindAPI(EGL_OPENGL_API);
    const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                 EGL_NONE};
    context.egl = eglCreateContext(display(), EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context.egl == EGL_NO_CONTEXT) {
        std::fprintf(stderr, "recording layer: eglCreateContext failed (EGL error 0x%x)\n", eglGetError());
        return nullptr;
    }

    // Creating a context leaves the thread's current one as it was.
    HGLRC previous = currentContext;
    HGLRC handle = reinterpret_cast<HGLRC>(recording::newHandle());
    contexts[handle] = context;
    bool complete = eglMakeCurrent(display(), EGL_NO_SURFACE, EGL_NO_SURFACE, context.egl) &&
                    createFramebuffer(contexts[handle]);
    if (!complete) {
        std::fprintf(stderr, "recording layer: no complete framebuffer of %d x %d\n", context.width, context.height);
        destroyContext(handle);
        handle = nullptr;
    }
    restoreCurrent(previous);
    return handle;
}

BOOL WINAPI wglMakeCurrent(HDC dc, HGLRC handle) {
    recording::recordCall("wglMakeCurrent", {handleArg(dc), handleArg(handle)});
    if (handle == nullptr) {
        release();
        return TRUE;
    }
    auto found = contexts.find(handle);
    int width = 0;
    int height = 0;
    int pixelFormat = 0;
    // On failure WGL leaves the thread with no current context.
    if (makeCurrentFails || found == contexts.end() || !recording::liveWindowOfDc(dc, &width, &height, &pixelFormat) ||
        !eglMakeCurrent(display(), EGL_NO_SURFACE, EGL_NO_SURFACE, found->second.egl)) {
        release();
        return FALSE;
    }
    ContextRecord& context = found->second;
    currentContext = handle;
    // The app never binds a framebuffer, so everything it draws lands here.
    framebufferCalls().bindFramebuffer(GL_FRAMEBUFFER, context.framebuffer);
    // A window-system context gets its drawable's size as viewport the first
    // time it is made current; a surfaceless one would keep 0 x 0.
    if (!context.viewportSet) {
        context.viewportSet = true;
        glViewport(0, 0, context.width, context.height);
    }
    return TRUE;
}

BOOL WINAPI wglDeleteContext(HGLRC handle) {
    recording::recordCall("wglDeleteContext", {handleArg(handle)});
    if (contexts.find(handle) == contexts.end()) {
        return FALSE;
    }
    HGLRC previous = currentContext;
    destroyContext(handle);
    // Deleting the current context leaves none current.
    restoreCurrent(previous == handle ? nullptr : previous);
    return TRUE;
}
