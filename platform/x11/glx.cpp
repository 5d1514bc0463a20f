// GLX on the one connection: the display's frame-buffer configurations as
// pixel formats, the contexts, vertical sync and the buffer swap.
//
// The pixel formats are read while the program's first box waits for the
// user. Mesa loads its driver inside the first glXGetFBConfigs of a
// connection, and Win32's description of each configuration takes a few
// thousand attribute queries: together most of a start-up. A thread of ours
// does both once the program first waits, on the one connection (Xlib locks
// it for each request), and ChoosePixelFormat takes its result. Started
// sooner, it would hold up the box itself: loading the driver keeps the
// dynamic loader, and the processor, busy for tens of milliseconds. The
// configurations belong to the connection they were read on, so a
// connection of the thread's own would leave the main one to load them again
// after the box. Besides, the thread makes the context for the format the
// program most likely chooses, which wglCreateContext takes when it is the
// one chosen (makeReadyContext), readies the driver's dispatch and code
// generator with a context of its own (readyDriver), and makes the arrow
// cursor. It calls nothing the program sees, so the program's calls and
// their results are those of a start-up that read the formats when
// ChoosePixelFormat first asked.
#include <GL/glx.h>
#include <malloc.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/x11/x11.h"

#ifndef GLX_SWAP_METHOD_OML
#define GLX_SWAP_METHOD_OML 0x8060
#define GLX_SWAP_EXCHANGE_OML 0x8061
#define GLX_SWAP_COPY_OML 0x8062
#endif

namespace {

std::vector<Window>& syncedWindows = *new std::vector<Window>;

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

int attribute(GLXFBConfig config, int name) {
    int value = 0;
    return glXGetFBConfigAttrib(xDisplay(), config, name, &value) == Success ? value : 0;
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
    XVisualInfo* visual = glXGetVisualFromFBConfig(xDisplay(), config);
    if (visual == nullptr) {
        return false;
    }
    bool usable = visual->depth == rootDepth;
    int rgba = (renderType & GLX_RGBA_BIT) != 0;
    int colormapped = visual->c_class == PseudoColor || visual->c_class == GrayScale || visual->c_class == StaticColor;
    unsigned long redMask = visual->red_mask;
    unsigned long greenMask = visual->green_mask;
    unsigned long blueMask = visual->blue_mask;
    format->nativeHandle = visual->visualid;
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
    format->slow = attribute(config, GLX_CONFIG_CAVEAT) == GLX_NONE ? 0 : 1;
    format->config = config;
    return true;
}

bool hasExtension(const char* name) {
    const char* extensions = glXQueryExtensionsString(xDisplay(), xScreen());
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
void requestVerticalSync(Window xWindow) {
    for (Window synced : syncedWindows) {
        if (synced == xWindow) {
            return;
        }
    }
    syncedWindows.push_back(xWindow);
    typedef void (*SwapIntervalExt)(Display*, GLXDrawable, int);
    typedef int (*SwapIntervalMesa)(unsigned int);
    typedef int (*SwapIntervalSgi)(int);
    // Outside a trap an error is ignored all the same, and the frame needs
    // no answer: no round trip.
    if (hasExtension("GLX_EXT_swap_control")) {
        auto swapInterval = reinterpret_cast<SwapIntervalExt>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT")));
        if (swapInterval != nullptr) {
            swapInterval(xDisplay(), xWindow, 1);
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
}

std::vector<PixelFormat> readPixelFormats(std::string* emptyReason) {
    std::vector<PixelFormat> formats;
    Display* dpy = xDisplay();
    int errorBase = 0;
    int eventBase = 0;
    if (dpy == nullptr) {
        *emptyReason = "it cannot be opened";
        return formats;
    }
    if (glXQueryExtension(dpy, &errorBase, &eventBase) == False) {
        *emptyReason = "it has no GLX extension";
        return formats;
    }
    int screen = DefaultScreen(dpy);
    int count = 0;
    GLXFBConfig* configs = glXGetFBConfigs(dpy, screen, &count);
    if (configs == nullptr) {
        *emptyReason = "GLX offers no frame-buffer configuration on screen " + std::to_string(screen);
        return formats;
    }
    for (int i = 0; i < count; ++i) {
        PixelFormat format = {};
        if (describe(configs[i], DefaultDepth(dpy, screen), &format)) {
            formats.push_back(format);
        }
    }
    // The configurations themselves stay valid for the connection's life.
    XFree(configs);
    if (formats.empty()) {
        *emptyReason = "none of its " + std::to_string(count) +
                      " GLX configurations draws to windows of the screen's depth of " +
                      std::to_string(DefaultDepth(dpy, screen)) + " bits";
    }
    // Asked for at the first make-current; read now, it is ready then.
    glXQueryExtensionsString(dpy, screen);
    return formats;
}

// The context for the format the program most likely chooses, made while
// the notice waits. wglCreateContext takes it when its format is the one
// chosen, and drops it otherwise. Its configuration's id, and the GLX
// errors seen since it was asked for: one means the server refused it.
GLXContext readyContext = nullptr;
int readyConfigId = 0;
std::atomic<int> glxOpcode{-1};
std::atomic<int> glxErrors{0};

void makeReadyContext(const std::vector<PixelFormat>& formats) {
    int likely = likelyPixelFormat(formats);
    int opcode = 0;
    int firstEvent = 0;
    int firstError = 0;
    if (likely == 0 || XQueryExtension(xDisplay(), "GLX", &opcode, &firstEvent, &firstError) == False) {
        return;
    }
    glxOpcode.store(opcode);
    GLXFBConfig config = static_cast<GLXFBConfig>(formats[likely - 1].config);
    glxErrors.store(0);
    GLXContext context = glXCreateNewContext(xDisplay(), config, GLX_RGBA_TYPE, nullptr, True);
    // Its errors, if any, have come once the server has answered.
    XSync(xDisplay(), False);
    if (context != nullptr && glxErrors.load() != 0) {
        glXDestroyContext(xDisplay(), context);
        context = nullptr;
    }
    readyConfigId = attribute(config, GLX_FBCONFIG_ID);
    readyContext = context;
}

// The GL calls of the layer's own go through the driver's entry points, not
// the GL library's symbols: they are no part of the program's calls.
template <typename Function>
Function glEntry(const char* name) {
    return reinterpret_cast<Function>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

// One lit, depth-tested triangle: the driver's first drawing in a process
// starts its code generator, whose set-up is paid once, and the program's
// first frame finds it going. Under AddressSanitizer its slow unwinding of
// an allocation made while the code generator registers its frames
// deadlocks in the unwinder: a sanitized build draws nothing here.
void drawFirstTriangle(void) {
#ifndef __SANITIZE_ADDRESS__
    auto enable = glEntry<void (*)(GLenum)>("glEnable");
    auto clear = glEntry<void (*)(GLbitfield)>("glClear");
    auto begin = glEntry<void (*)(GLenum)>("glBegin");
    auto end = glEntry<void (*)(void)>("glEnd");
    auto normal = glEntry<void (*)(GLfloat, GLfloat, GLfloat)>("glNormal3f");
    auto vertex = glEntry<void (*)(GLfloat, GLfloat, GLfloat)>("glVertex3f");
    auto finish = glEntry<void (*)(void)>("glFinish");
    if (enable == nullptr || clear == nullptr || begin == nullptr || end == nullptr || normal == nullptr ||
        vertex == nullptr || finish == nullptr) {
        return;
    }
    enable(GL_DEPTH_TEST);
    enable(GL_LIGHTING);
    enable(GL_LIGHT0);
    clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    begin(GL_TRIANGLES);
    normal(0.0f, 0.0f, 1.0f);
    vertex(-1.0f, -1.0f, 0.0f);
    vertex(1.0f, -1.0f, 0.0f);
    vertex(0.0f, 1.0f, 0.0f);
    end();
    finish();
#endif
}

// A process's first context readies what every later one shares, its
// first make-current fills the GL library's dispatch, a lookup of every GL
// function by name that takes milliseconds, and its first drawing starts
// the driver's code generator. A context of the thread's own, made current
// on a pbuffer, drawn in once and dropped, leaves the program's context,
// its first make-current and its first frame to do only their own work.
// The program's context itself is never made current here, since its
// first binding sets its viewport and its draw buffer from the drawable.
void readyDriver(const std::vector<PixelFormat>& formats) {
    for (const PixelFormat& format : formats) {
        GLXFBConfig config = static_cast<GLXFBConfig>(format.config);
        if (format.description.iPixelType != PFD_TYPE_RGBA ||
            (attribute(config, GLX_DRAWABLE_TYPE) & GLX_PBUFFER_BIT) == 0) {
            continue;
        }
        const int size[] = {GLX_PBUFFER_WIDTH, 16, GLX_PBUFFER_HEIGHT, 16, None};
        GLXPbuffer pbuffer = glXCreatePbuffer(xDisplay(), config, size);
        GLXContext context = glXCreateNewContext(xDisplay(), config, GLX_RGBA_TYPE, nullptr, True);
        if (pbuffer != None && context != nullptr &&
            glXMakeContextCurrent(xDisplay(), pbuffer, pbuffer, context) != False) {
            drawFirstTriangle();
            glXMakeContextCurrent(xDisplay(), None, None, nullptr);
        }
        if (context != nullptr) {
            glXDestroyContext(xDisplay(), context);
        }
        if (pbuffer != None) {
            glXDestroyPbuffer(xDisplay(), pbuffer);
        }
        return;
    }
}

// The ready context when it is the one wglCreateContext would make for
// `format`, else null; either way it is no longer ready.
GLXContext takeReadyContext(const PixelFormat& format) {
    finishReadingPixelFormats();
    GLXContext context = readyContext;
    readyContext = nullptr;
    if (context != nullptr && (format.description.iPixelType != PFD_TYPE_RGBA ||
                               attribute(static_cast<GLXFBConfig>(format.config), GLX_FBCONFIG_ID) != readyConfigId)) {
        glXDestroyContext(xDisplay(), context);
        context = nullptr;
    }
    return context;
}

// The reading thread and what it found.
pthread_t reader;
int readerStarted = 0;
int readerJoined = 0;
int readerReleased = 0;
sem_t readerGate;  // posted when the program first waits
std::atomic<int> readerCancelled{0};  // the program ends before it waited
std::atomic<int> readerRunning{0};
std::atomic<int> formatsWanted{0};  // the program waits for the thread
std::vector<PixelFormat>& readFormats = *new std::vector<PixelFormat>;
std::string& readReason = *new std::string;

void* readInBackground(void*) {
    while (sem_wait(&readerGate) != 0) {
    }
    if (readerCancelled.load() == 0) {
        readFormats = readPixelFormats(&readReason);
        // Work the program would not do itself, worth it only while the
        // user still reads the notice. Its context goes before the ready one
        // is made, which then reuses its memory.
        if (formatsWanted.load() == 0) {
            readyDriver(readFormats);
        }
        makeReadyContext(readFormats);
        readyArrowCursor();
        // The errors of the thread's requests come back here, and are let
        // pass, not later into a trap of the program's.
        XSync(xDisplay(), False);
        // What the thread freed stays in its own arena of the allocator,
        // where the main thread's allocations would never reuse it: back to
        // the system with it.
        malloc_trim(0);
    }
    readerRunning.store(0, std::memory_order_release);
    return nullptr;
}

}  // namespace

void startReadingPixelFormats(void) {
    if (readerStarted != 0 || xDisplay() == nullptr || sem_init(&readerGate, 0, 0) != 0) {
        return;
    }
    // Signals stay the main thread's, as they were before the thread, and
    // Mesa's own threads, made in here, inherit the mask.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    readerRunning.store(1, std::memory_order_release);
    if (pthread_create(&reader, nullptr, readInBackground, nullptr) == 0) {
        readerStarted = 1;
        pthread_setname_np(reader, "pixel-formats");
    } else {
        readerRunning.store(0, std::memory_order_release);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void letPixelFormatsBeRead(void) {
    if (readerStarted != 0 && readerReleased == 0) {
        readerReleased = 1;
        sem_post(&readerGate);
    }
}

int readingPixelFormats(void) { return readerRunning.load(std::memory_order_acquire); }

void finishReadingPixelFormats(void) {
    formatsWanted.store(1);
    letPixelFormatsBeRead();
    if (readerStarted != 0 && readerJoined == 0) {
        pthread_join(reader, nullptr);
        readerJoined = 1;
    }
}

void stopReadingPixelFormats(void) {
    if (readerReleased == 0) {
        readerCancelled.store(1);
    }
    finishReadingPixelFormats();
    if (readyContext != nullptr) {
        glXDestroyContext(xDisplay(), readyContext);
        readyContext = nullptr;
    }
}

void noteXError(const XErrorEvent& error) {
    if (error.request_code == glxOpcode.load()) {
        glxErrors.fetch_add(1);
    }
}

void* readyGlContext(void) {
    finishReadingPixelFormats();
    return readyContext;
}

std::vector<PixelFormat> backendPixelFormats(std::string* emptyReason) {
    if (readerStarted == 0 || readerCancelled.load() != 0) {
        return readPixelFormats(emptyReason);
    }
    finishReadingPixelFormats();
    *emptyReason = readReason;
    return readFormats;
}

void* backendCreateContext(const PixelFormat& format, std::string* why) {
    if (GLXContext ready = takeReadyContext(format)) {
        return ready;
    }
    Display* display = xDisplay();
    GLXFBConfig config = static_cast<GLXFBConfig>(format.config);
    int renderType = format.description.iPixelType == PFD_TYPE_RGBA ? GLX_RGBA_TYPE : GLX_COLOR_INDEX_TYPE;
    // A legacy context: OpenGL 1.1 immediate mode, as the program uses it.
    beginXErrorTrap();
    GLXContext context = glXCreateNewContext(display, config, renderType, nullptr, True);
    if (context == nullptr) {
        context = glXCreateNewContext(display, config, renderType, nullptr, False);
    }
    int error = endXErrorTrap();
    if (error != 0 && context != nullptr) {
        glXDestroyContext(display, context);
        context = nullptr;
    }
    if (context == nullptr) {
        char text[160];
        std::snprintf(text, sizeof text, "GLX made no context for pixel format %d (visual 0x%lx): ",
                      (int)(&format - pixelFormats().data()) + 1, format.nativeHandle);
        *why = text + (error != 0 ? xErrorText(error) : std::string("glXCreateNewContext gave none"));
    }
    return context;
}

int backendMakeCurrent(WindowRecord* window, void* context, std::string* why) {
    beginXErrorTrap();
    Bool made = glXMakeCurrent(xDisplay(), window->native->window, static_cast<GLXContext>(context));
    int error = endXErrorTrap();
    if (error != 0 || made == False) {
        *why = "GLX could not make the context current: " +
               (error != 0 ? xErrorText(error) : std::string("glXMakeCurrent refused"));
        return 0;
    }
    requestVerticalSync(window->native->window);
    return 1;
}

void backendReleaseCurrent(void) { glXMakeCurrent(xDisplay(), None, nullptr); }

void backendDeleteContext(void* context) { glXDestroyContext(xDisplay(), static_cast<GLXContext>(context)); }

void backendSwapBuffers(WindowRecord* window) { glXSwapBuffers(xDisplay(), window->native->window); }

void forgetSyncOf(Window xWindow) {
    syncedWindows.erase(std::remove(syncedWindows.begin(), syncedWindows.end(), xWindow), syncedWindows.end());
}
