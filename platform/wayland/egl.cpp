// EGL on the compositor's connection: its window configurations as pixel
// formats, desktop-GL contexts (a compatibility profile: OpenGL 1.1
// immediate mode, as the program uses it), a wl_egl_window per window, and
// the buffer swap paced by the compositor's frame callbacks.
//
// A swap waits for the compositor to have shown the frame before it: while
// the compositor shows nothing of the window (another workspace, minimized)
// no callback comes, and the program draws no further frame and takes no
// processor time, as on X where nothing is drawn that is not seen. Input that
// arrives meanwhile ends the wait, so nothing the user does waits for a frame.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <wayland-egl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/posix/posix.h"
#include "platform/wayland/wayland.h"

namespace {

EGLDisplay eglDisplay = EGL_NO_DISPLAY;
int eglTried = 0;
std::string eglFailure;

// The wl_shm formats every compositor shows: 8 bits a channel. A buffer of
// another depth is converted by the compositor, so formats of other depths
// are left out, as X leaves out the visuals not of the root's depth.
const int channelBits = 8;

int openEgl(std::string* why) {
    if (eglTried != 0) {
        if (eglDisplay == EGL_NO_DISPLAY) {
            *why = eglFailure;
        }
        return eglDisplay != EGL_NO_DISPLAY ? 1 : 0;
    }
    eglTried = 1;
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = getPlatformDisplay != nullptr
                             ? getPlatformDisplay(EGL_PLATFORM_WAYLAND_EXT, wayland().display, nullptr)
                             : eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(wayland().display));
    EGLint major = 0;
    EGLint minor = 0;
    if (display == EGL_NO_DISPLAY || eglInitialize(display, &major, &minor) == EGL_FALSE) {
        char text[96];
        std::snprintf(text, sizeof text, "EGL does not initialize on it (error 0x%x)", (unsigned)eglGetError());
        eglFailure = text;
        *why = eglFailure;
        return 0;
    }
    if (eglBindAPI(EGL_OPENGL_API) == EGL_FALSE) {
        eglFailure = "its EGL has no desktop OpenGL";
        *why = eglFailure;
        eglTerminate(display);
        return 0;
    }
    eglDisplay = display;
    return 1;
}

EGLint attribute(EGLConfig config, EGLint name) {
    EGLint value = 0;
    return eglGetConfigAttrib(eglDisplay, config, name, &value) == EGL_TRUE ? value : 0;
}

// Describes one configuration as Win32 would; false when it cannot be a
// window's format. The channels lie as in the compositor's ARGB formats:
// blue lowest, then green, red, alpha.
bool describe(EGLConfig config, PixelFormat* format) {
    if ((attribute(config, EGL_SURFACE_TYPE) & EGL_WINDOW_BIT) == 0 ||
        (attribute(config, EGL_RENDERABLE_TYPE) & EGL_OPENGL_BIT) == 0 ||
        attribute(config, EGL_COLOR_BUFFER_TYPE) != EGL_RGB_BUFFER || attribute(config, EGL_SAMPLE_BUFFERS) != 0 ||
        attribute(config, EGL_LEVEL) != 0) {
        return false;
    }
    int red = attribute(config, EGL_RED_SIZE);
    int green = attribute(config, EGL_GREEN_SIZE);
    int blue = attribute(config, EGL_BLUE_SIZE);
    if (red != channelBits || green != channelBits || blue != channelBits) {
        return false;
    }
    PIXELFORMATDESCRIPTOR& d = format->description;
    d = PIXELFORMATDESCRIPTOR{};
    d.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    d.nVersion = 1;
    // A window surface of EGL is always double-buffered, swapped by exchange.
    d.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER | PFD_SWAP_EXCHANGE;
    d.iPixelType = PFD_TYPE_RGBA;
    d.cRedBits = (BYTE)red;
    d.cGreenBits = (BYTE)green;
    d.cBlueBits = (BYTE)blue;
    d.cAlphaBits = (BYTE)attribute(config, EGL_ALPHA_SIZE);
    d.cColorBits = (BYTE)(red + green + blue);
    d.cBlueShift = 0;
    d.cGreenShift = (BYTE)blue;
    d.cRedShift = (BYTE)(blue + green);
    d.cAlphaShift = (BYTE)(d.cAlphaBits != 0 ? red + green + blue : 0);
    d.cDepthBits = (BYTE)attribute(config, EGL_DEPTH_SIZE);
    d.cStencilBits = (BYTE)attribute(config, EGL_STENCIL_SIZE);
    d.iLayerType = PFD_MAIN_PLANE;
    format->slow = attribute(config, EGL_CONFIG_CAVEAT) == EGL_NONE ? 0 : 1;
    format->nativeHandle = (unsigned long)attribute(config, EGL_NATIVE_VISUAL_ID);
    format->config = config;
    return true;
}

void frameDone(void* data, wl_callback* callback, uint32_t) {
    WaylandWindow* native = static_cast<WaylandWindow*>(data);
    if (native->frame == callback) {
        native->frame = nullptr;
    }
    wl_callback_destroy(callback);
}

const wl_callback_listener frameListener = {frameDone};

int createEglSurface(WindowRecord* window, std::string* why) {
    WaylandWindow* native = waylandOf(window);
    if (native->eglSurface != nullptr) {
        return 1;
    }
    if (window->pixelFormat == 0) {
        *why = "the window has no pixel format";
        return 0;
    }
    EGLConfig config = static_cast<EGLConfig>(pixelFormats()[window->pixelFormat - 1].config);
    native->eglWindow = wl_egl_window_create(native->surface, native->bufferWidth, native->bufferHeight);
    if (native->eglWindow == nullptr) {
        *why = "wl_egl_window_create made no window";
        return 0;
    }
    EGLSurface surface = eglCreateWindowSurface(eglDisplay, config, (EGLNativeWindowType)native->eglWindow, nullptr);
    if (surface == EGL_NO_SURFACE) {
        char text[96];
        std::snprintf(text, sizeof text, "eglCreateWindowSurface failed (error 0x%x)", (unsigned)eglGetError());
        *why = text;
        wl_egl_window_destroy(native->eglWindow);
        native->eglWindow = nullptr;
        return 0;
    }
    native->eglSurface = surface;
    return 1;
}

}  // namespace

void destroyEglSurface(WaylandWindow* native) {
    if (native->eglSurface != nullptr) {
        if (eglGetCurrentSurface(EGL_DRAW) == native->eglSurface) {
            eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        }
        eglDestroySurface(eglDisplay, native->eglSurface);
        native->eglSurface = nullptr;
    }
    if (native->eglWindow != nullptr) {
        wl_egl_window_destroy(native->eglWindow);
        native->eglWindow = nullptr;
    }
}

std::vector<PixelFormat> backendPixelFormats(std::string* why) {
    std::vector<PixelFormat> formats;
    if (wayland().display == nullptr) {
        *why = "there is no connection to it";
        return formats;
    }
    if (openEgl(why) == 0) {
        return formats;
    }
    EGLint count = 0;
    eglGetConfigs(eglDisplay, nullptr, 0, &count);
    std::vector<EGLConfig> configs(count > 0 ? count : 0);
    if (count <= 0 || eglGetConfigs(eglDisplay, configs.data(), count, &count) == EGL_FALSE) {
        *why = "its EGL offers no configuration";
        return formats;
    }
    for (EGLint i = 0; i < count; ++i) {
        PixelFormat format = {};
        if (describe(configs[i], &format)) {
            formats.push_back(format);
        }
    }
    if (formats.empty()) {
        *why = "none of its " + std::to_string(count) +
               " EGL configurations draws desktop OpenGL to windows in 8 bits a channel";
    }
    return formats;
}

void* backendCreateContext(const PixelFormat& format, std::string* why) {
    std::string failure;
    if (openEgl(&failure) == 0) {
        *why = failure;
        return nullptr;
    }
    EGLContext context = eglCreateContext(eglDisplay, static_cast<EGLConfig>(format.config), EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT) {
        char text[120];
        std::snprintf(text, sizeof text, "EGL made no context for pixel format %d (error 0x%x)",
                      (int)(&format - pixelFormats().data()) + 1, (unsigned)eglGetError());
        *why = text;
        return nullptr;
    }
    return context;
}

int backendMakeCurrent(WindowRecord* window, void* context, std::string* why) {
    if (createEglSurface(window, why) == 0) {
        return 0;
    }
    EGLSurface surface = static_cast<EGLSurface>(waylandOf(window)->eglSurface);
    if (eglMakeCurrent(eglDisplay, surface, surface, static_cast<EGLContext>(context)) == EGL_FALSE) {
        char text[96];
        std::snprintf(text, sizeof text, "eglMakeCurrent failed (error 0x%x)", (unsigned)eglGetError());
        *why = text;
        return 0;
    }
    // The frame callbacks pace the swaps; EGL's own wait would block the
    // program while the window is hidden.
    eglSwapInterval(eglDisplay, 0);
    return 1;
}

void backendReleaseCurrent(void) {
    if (eglDisplay != EGL_NO_DISPLAY) {
        eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
}

void backendDeleteContext(void* context) { eglDestroyContext(eglDisplay, static_cast<EGLContext>(context)); }

void backendSwapBuffers(WindowRecord* window) {
    WaylandWindow* native = waylandOf(window);
    if (native->eglSurface == nullptr || native->configured == 0) {
        return;
    }
    // The last frame first has to be shown; whatever comes for the program
    // meanwhile ends the wait, and so does a quit signal or the connection's end.
    takeCoreNews();
    while (native->frame != nullptr && coreInputWaiting() == 0) {
        if (readEvents(-1) == 0 || takeCoreNews() != 0) {
            break;
        }
        if (quitSignalPending() != 0) {
            break;
        }
        if (waylandOf(window) != native) {
            return;
        }
    }
    if (native->frame != nullptr) {
        wl_callback_destroy(native->frame);
    }
    native->frame = wl_surface_frame(native->surface);
    wl_callback_add_listener(native->frame, &frameListener, native);
    EGLint frameWidth = 0;
    EGLint frameHeight = 0;
    eglQuerySurface(eglDisplay, static_cast<EGLSurface>(native->eglSurface), EGL_WIDTH, &frameWidth);
    eglQuerySurface(eglDisplay, static_cast<EGLSurface>(native->eglSurface), EGL_HEIGHT, &frameHeight);
    matchScaleToFrame(window, frameWidth, frameHeight);
    eglSwapBuffers(eglDisplay, static_cast<EGLSurface>(native->eglSurface));
}
