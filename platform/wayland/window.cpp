// The Wayland surfaces of our window records: an xdg toplevel with the
// window's title and the desktop entry's id as app id (the shell takes the
// icon from the entry), held at its size by min = max, decorated by the
// compositor where it offers that, shown at the outputs' scale.
//
// A compositor places its windows itself: a client can neither put a window
// anywhere nor learn where it is. The window rectangle keeps the place the
// program gave it, and screen positions are the client area's place in it.
//
// The frame: where the compositor draws it (xdg-decoration's server side),
// it does not tell its size, so the client area is the one inside Win32's
// classic frame, as on X without a window manager. Where it draws none
// (weston, mutter), libdecor draws one on the client's side, and that frame
// is the window's: the outer rectangle is the one the program asked for, and
// the client area what the frame leaves of it.
#include <libdecor.h>
#include <wayland-egl.h>

#include <algorithm>
#include <cmath>

#include "fractional-scale-v1-client.h"
#include "platform/wayland/rules.h"
#include "platform/wayland/wayland.h"
#include "viewporter-client.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-shell-client.h"

namespace {

const char appId[] = "io.github.quellmar.viewer";

libdecor* decorations = nullptr;
int decorationsTried = 0;

void decorationError(libdecor*, libdecor_error, const char*) {}
libdecor_interface decorationInterface = {};

}  // namespace

libdecor* clientFrames(void) {
    if (decorationsTried == 0) {
        decorationsTried = 1;
        if (wayland().decorations == nullptr) {
            decorationInterface.error = decorationError;
            decorations = libdecor_new(wayland().display, &decorationInterface);
        }
    }
    return decorations;
}

namespace {

int clientOrOne(int size) { return std::max(1, size); }

// ---- the surface's outputs and scale ----

void surfaceEnter(void* data, wl_surface*, wl_output* output) {
    WindowRecord* window = static_cast<WindowRecord*>(data);
    WaylandWindow* native = waylandOf(window);
    if (native == nullptr) {
        return;
    }
    native->outputs.push_back(output);
    applyScale(window);
}

void surfaceLeave(void* data, wl_surface*, wl_output* output) {
    WindowRecord* window = static_cast<WindowRecord*>(data);
    WaylandWindow* native = waylandOf(window);
    if (native == nullptr) {
        return;
    }
    native->outputs.erase(std::remove(native->outputs.begin(), native->outputs.end(), output), native->outputs.end());
    applyScale(window);
}

const wl_surface_listener surfaceListener = {surfaceEnter, surfaceLeave};

void preferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale) {
    WindowRecord* window = static_cast<WindowRecord*>(data);
    WaylandWindow* native = waylandOf(window);
    if (native != nullptr && scale > 0) {
        native->preferredScale = (int)scale;
        applyScale(window);
    }
}

const wp_fractional_scale_v1_listener fractionalListener = {preferredScale};

// ---- the shell's configure ----

// What the last toplevel configure asked, applied at its surface configure.
struct AskedConfigure {
    int width;
    int height;
    int maximized;
    int fullscreen;
};

void toplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array* states) {
    WindowRecord* window = static_cast<WindowRecord*>(data);
    WaylandWindow* native = waylandOf(window);
    if (native == nullptr) {
        return;
    }
    int maximized = 0;
    int fullscreen = 0;
    const uint32_t* state = static_cast<const uint32_t*>(states->data);
    for (std::size_t i = 0; i < states->size / sizeof(uint32_t); ++i) {
        maximized |= state[i] == XDG_TOPLEVEL_STATE_MAXIMIZED ? 1 : 0;
        fullscreen |= state[i] == XDG_TOPLEVEL_STATE_FULLSCREEN ? 1 : 0;
    }
    noteCoreNews();
    native->fullscreen = fullscreen;
    if (native->maximized != maximized) {
        native->maximized = maximized;
        coreMaximized(window, maximized);
    }
    // A size asked other than ours is told to the program as the window
    // manager's resize would be on X; its size handler answers with its own.
    // Zero leaves the size to us.
    if (width > 0 && height > 0 && (width != native->logicalWidth || height != native->logicalHeight)) {
        double unit = (double)clientOrOne(clientWidth(window)) / std::max(1, native->logicalWidth);
        coreResized(window, (int)std::lround(width * unit), (int)std::lround(height * unit));
    }
}

void toplevelClose(void* data, xdg_toplevel*) {
    noteCoreNews();
    coreCloseRequested(static_cast<WindowRecord*>(data));
}
void toplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void toplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}

const xdg_toplevel_listener toplevelListener = {toplevelConfigure, toplevelClose, toplevelBounds,
                                                toplevelCapabilities};

void surfaceConfigure(void* data, xdg_surface* shellSurface, uint32_t serial) {
    WindowRecord* window = static_cast<WindowRecord*>(data);
    xdg_surface_ack_configure(shellSurface, serial);
    WaylandWindow* native = waylandOf(window);
    if (native != nullptr && native->configured == 0) {
        native->configured = 1;
        coreMapped(window);
        coreExposed(window);
    }
}

const xdg_surface_listener shellSurfaceListener = {surfaceConfigure};

void decorationConfigure(void*, zxdg_toplevel_decoration_v1*, uint32_t) {}
const zxdg_toplevel_decoration_v1_listener decorationListener = {decorationConfigure};

// ---- libdecor's frame ----

// The frame libdecor draws around the content, as the frame of the window:
// its sides from where the content lies in it (its frame has no bottom edge
// of its own beyond its sides).
void learnClientFrame(WindowRecord* window) {
    WaylandWindow* native = waylandOf(window);
    int left = 0;
    int top = 0;
    libdecor_frame_translate_coordinate(native->decorated, 0, 0, &left, &top);
    double unit = (double)clientOrOne(clientWidth(window)) / std::max(1, native->logicalWidth);
    int side = (int)std::lround(std::max(0, left) * unit);
    FrameExtents frame = {side, (int)std::lround(std::max(0, top) * unit), side, side};
    coreFrameChanged(window, frame);
}

void commitContent(WaylandWindow* native, libdecor_configuration* configuration) {
    libdecor_state* state = libdecor_state_new(native->logicalWidth, native->logicalHeight);
    libdecor_frame_commit(native->decorated, state, configuration);
    libdecor_state_free(state);
}

void frameConfigure(libdecor_frame* frame, libdecor_configuration* configuration, void* data) {
    WindowRecord* window = static_cast<WindowRecord*>(data);
    WaylandWindow* native = waylandOf(window);
    if (native == nullptr || native->decorated != frame) {
        return;
    }
    noteCoreNews();
    libdecor_window_state state = LIBDECOR_WINDOW_STATE_NONE;
    if (libdecor_configuration_get_window_state(configuration, &state)) {
        int maximized = (state & LIBDECOR_WINDOW_STATE_MAXIMIZED) != 0 ? 1 : 0;
        native->fullscreen = (state & LIBDECOR_WINDOW_STATE_FULLSCREEN) != 0 ? 1 : 0;
        if (native->maximized != maximized) {
            native->maximized = maximized;
            coreMaximized(window, maximized);
        }
    }
    int width = 0;
    int height = 0;
    if (native->configured != 0 && libdecor_configuration_get_content_size(configuration, frame, &width, &height) &&
        width > 0 && height > 0 && (width != native->logicalWidth || height != native->logicalHeight)) {
        double unit = (double)clientOrOne(clientWidth(window)) / std::max(1, native->logicalWidth);
        coreResized(window, (int)std::lround(width * unit), (int)std::lround(height * unit));
    }
    commitContent(native, configuration);
    if (native->configured == 0) {
        native->configured = 1;
        // The frame is known once libdecor has decorated the content; the
        // content then takes what the frame leaves of the window.
        FrameExtents was = window->frame;
        learnClientFrame(window);
        if (window->frame.left != was.left || window->frame.top != was.top || window->frame.bottom != was.bottom) {
            commitContent(native, nullptr);
        }
        coreMapped(window);
        coreExposed(window);
    } else {
        // libdecor has drawn its frame anew (the window activated or not,
        // say) into sub-surfaces that show only with the window's next
        // commit, and a still window swaps no frame to bring it.
        wl_surface_commit(native->surface);
    }
}

void frameClose(libdecor_frame*, void* data) {
    noteCoreNews();
    coreCloseRequested(static_cast<WindowRecord*>(data));
}

void frameCommit(libdecor_frame*, void* data) {
    if (WaylandWindow* native = waylandOf(static_cast<WindowRecord*>(data))) {
        wl_surface_commit(native->surface);
    }
}

void frameDismissPopup(libdecor_frame*, const char*, void*) {}

libdecor_frame_interface frameInterface = {};

// The fixed size, in the compositor's units.
void holdSize(WaylandWindow* native) {
    if (native->decorated != nullptr) {
        libdecor_frame_set_min_content_size(native->decorated, native->logicalWidth, native->logicalHeight);
        libdecor_frame_set_max_content_size(native->decorated, native->logicalWidth, native->logicalHeight);
    }
    if (native->toplevel != nullptr) {
        xdg_toplevel_set_min_size(native->toplevel, native->logicalWidth, native->logicalHeight);
        xdg_toplevel_set_max_size(native->toplevel, native->logicalWidth, native->logicalHeight);
    }
}

void giveRole(WindowRecord* window) {
    WaylandWindow* native = waylandOf(window);
    WaylandGlobals& globals = wayland();
    native->configured = 0;
    if (libdecor* context = clientFrames()) {
        frameInterface.configure = frameConfigure;
        frameInterface.close = frameClose;
        frameInterface.commit = frameCommit;
        frameInterface.dismiss_popup = frameDismissPopup;
        native->decorated = libdecor_decorate(context, native->surface, &frameInterface, window);
        if (native->decorated != nullptr) {
            libdecor_frame_set_title(native->decorated, window->title.c_str());
            libdecor_frame_set_app_id(native->decorated, appId);
            libdecor_frame_unset_capabilities(
                native->decorated, static_cast<libdecor_capabilities>(LIBDECOR_ACTION_RESIZE | LIBDECOR_ACTION_FULLSCREEN));
            holdSize(native);
            libdecor_frame_map(native->decorated);
            native->toplevel = libdecor_frame_get_xdg_toplevel(native->decorated);
            return;
        }
    }
    native->shellSurface = xdg_wm_base_get_xdg_surface(globals.shell, native->surface);
    xdg_surface_add_listener(native->shellSurface, &shellSurfaceListener, window);
    native->toplevel = xdg_surface_get_toplevel(native->shellSurface);
    xdg_toplevel_add_listener(native->toplevel, &toplevelListener, window);
    xdg_toplevel_set_title(native->toplevel, window->title.c_str());
    xdg_toplevel_set_app_id(native->toplevel, appId);
    holdSize(native);
    if (globals.decorations != nullptr) {
        native->decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(globals.decorations, native->toplevel);
        zxdg_toplevel_decoration_v1_add_listener(native->decoration, &decorationListener, window);
        zxdg_toplevel_decoration_v1_set_mode(native->decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }
    wl_surface_commit(native->surface);
}

void takeRole(WaylandWindow* native) {
    if (native->decorated != nullptr) {
        libdecor_frame_unref(native->decorated);
        native->decorated = nullptr;
        native->toplevel = nullptr;
        native->configured = 0;
        return;
    }
    if (native->decoration != nullptr) {
        zxdg_toplevel_decoration_v1_destroy(native->decoration);
        native->decoration = nullptr;
    }
    if (native->toplevel != nullptr) {
        xdg_toplevel_destroy(native->toplevel);
        native->toplevel = nullptr;
    }
    if (native->shellSurface != nullptr) {
        xdg_surface_destroy(native->shellSurface);
        native->shellSurface = nullptr;
    }
    native->configured = 0;
}

}  // namespace

WaylandWindow* waylandOf(WindowRecord* window) {
    return window != nullptr ? reinterpret_cast<WaylandWindow*>(window->native) : nullptr;
}

WindowRecord* windowOfSurface(wl_surface* surface) {
    for (WindowRecord* window : allWindows()) {
        WaylandWindow* native = waylandOf(window);
        if (window->destroyed == 0 && native != nullptr && surface != nullptr && native->surface == surface) {
            return window;
        }
    }
    return nullptr;
}

namespace {

// The scale applyScale chose, to the surface, for the buffer committed next.
void sendScale(WaylandWindow* native) {
    int width = native->viewported != 0 ? native->logicalWidth : -1;
    int height = native->viewported != 0 ? native->logicalHeight : -1;
    if (native->sentScale != native->scale) {
        native->sentScale = native->scale;
        wl_surface_set_buffer_scale(native->surface, native->scale);
    }
    if (native->viewport != nullptr &&
        (native->sentDestinationWidth != width || native->sentDestinationHeight != height)) {
        native->sentDestinationWidth = width;
        native->sentDestinationHeight = height;
        wp_viewport_set_destination(native->viewport, width, height);
    }
}

}  // namespace

// The buffer holds the client area in device pixels, at the scale of the
// outputs the surface is on (surfaceScaleOf).
void applyScale(WindowRecord* window) {
    WaylandWindow* native = waylandOf(window);
    int width = clientOrOne(clientWidth(window));
    int height = clientOrOne(clientHeight(window));
    // Before the surface is on an output, the primary's scale; then the
    // largest of those it is on.
    const WaylandOutput* primary = primaryOutput();
    int outputScale = primary != nullptr ? primary->scale : 1;
    if (!native->outputs.empty()) {
        outputScale = 1;
        for (wl_output* output : native->outputs) {
            outputScale = std::max(outputScale, scaleOfOutput(output));
        }
    }
    native->outputScale = outputScale;
    SurfaceScale shown = surfaceScaleOf(width, height, outputScale, native->preferredScale, native->viewport != nullptr);
    int logicalWidth = shown.logicalWidth;
    int logicalHeight = shown.logicalHeight;
    native->scale = shown.bufferScale;
    native->viewported = shown.viewported;
    int changed = logicalWidth != native->logicalWidth || logicalHeight != native->logicalHeight;
    native->logicalWidth = logicalWidth;
    native->logicalHeight = logicalHeight;
    native->bufferWidth = shown.bufferWidth;
    native->bufferHeight = shown.bufferHeight;
    if (native->eglWindow != nullptr) {
        wl_egl_window_resize(native->eglWindow, shown.bufferWidth, shown.bufferHeight, 0, 0);
    }
    // With a frame being drawn, the scale goes with the next frame of the
    // new size (matchScaleToFrame); before any, at once.
    if (native->eglSurface == nullptr) {
        sendScale(native);
    }
    if (changed != 0) {
        holdSize(native);
    }
}

void matchScaleToFrame(WindowRecord* window, int frameWidth, int frameHeight) {
    WaylandWindow* native = waylandOf(window);
    if (native != nullptr && frameWidth == native->bufferWidth && frameHeight == native->bufferHeight) {
        sendScale(native);
    }
}

void forgetOutput(wl_output* output) {
    for (WindowRecord* window : allWindows()) {
        WaylandWindow* native = waylandOf(window);
        if (window->destroyed != 0 || native == nullptr) {
            continue;
        }
        std::vector<wl_output*>& on = native->outputs;
        if (std::find(on.begin(), on.end(), output) != on.end()) {
            on.erase(std::remove(on.begin(), on.end(), output), on.end());
            applyScale(window);
        }
    }
}

int backendCreateWindow(WindowRecord* window, std::string* why) {
    WaylandGlobals& globals = wayland();
    if (globals.display == nullptr) {
        *why = "there is no connection to the compositor";
        return 0;
    }
    WaylandWindow* native = new WaylandWindow{};
    native->surface = wl_compositor_create_surface(globals.compositor);
    if (native->surface == nullptr) {
        delete native;
        *why = "the compositor made no surface";
        return 0;
    }
    wl_surface_add_listener(native->surface, &surfaceListener, window);
    if (globals.viewporter != nullptr) {
        native->viewport = wp_viewporter_get_viewport(globals.viewporter, native->surface);
    }
    if (globals.fractionalScales != nullptr) {
        native->fractionalScale =
            wp_fractional_scale_manager_v1_get_fractional_scale(globals.fractionalScales, native->surface);
        wp_fractional_scale_v1_add_listener(native->fractionalScale, &fractionalListener, window);
    }
    // What a new surface has: buffer scale 1, no destination.
    native->sentScale = 1;
    native->sentDestinationWidth = native->sentDestinationHeight = -1;
    window->native = reinterpret_cast<NativeWindow*>(native);
    applyScale(window);
    coreFrameChanged(window, classicFrame());
    return 1;
}

void backendDestroyWindow(WindowRecord* window) {
    WaylandWindow* native = waylandOf(window);
    forgetInputOf(window);
    destroyEglSurface(native);
    if (native->frame != nullptr) {
        wl_callback_destroy(native->frame);
    }
    takeRole(native);
    if (native->fractionalScale != nullptr) {
        wp_fractional_scale_v1_destroy(native->fractionalScale);
    }
    if (native->viewport != nullptr) {
        wp_viewport_destroy(native->viewport);
    }
    wl_surface_destroy(native->surface);
    wl_display_flush(wayland().display);
    delete native;
}

// Returns once the shell has configured the window; it shows with its first
// frame.
void backendShowWindow(WindowRecord* window) {
    WaylandWindow* native = waylandOf(window);
    if (native->toplevel != nullptr) {
        return;
    }
    giveRole(window);
    for (int tries = 0; native->configured == 0 && tries < 100 && roundTrip() != 0; ++tries) {
    }
}

// A hidden window has no role and no buffer.
void backendHideWindow(WindowRecord* window) {
    WaylandWindow* native = waylandOf(window);
    takeRole(native);
    wl_surface_attach(native->surface, nullptr, 0, 0);
    wl_surface_commit(native->surface);
    wl_display_flush(wayland().display);
}

void backendMinimizeWindow(WindowRecord* window) {
    WaylandWindow* native = waylandOf(window);
    if (native->decorated != nullptr) {
        libdecor_frame_set_minimized(native->decorated);
        wl_display_flush(wayland().display);
    } else if (native->toplevel != nullptr) {
        xdg_toplevel_set_minimized(native->toplevel);
        wl_display_flush(wayland().display);
    }
}

void backendMaximizeWindow(WindowRecord* window) {
    WaylandWindow* native = waylandOf(window);
    if (native->decorated != nullptr) {
        libdecor_frame_set_maximized(native->decorated);
        wl_display_flush(wayland().display);
    } else if (native->toplevel != nullptr) {
        xdg_toplevel_set_maximized(native->toplevel);
        wl_display_flush(wayland().display);
    }
}

void backendRestoreWindow(WindowRecord* window) {
    WaylandWindow* native = waylandOf(window);
    if (native->decorated != nullptr && native->maximized != 0) {
        libdecor_frame_unset_maximized(native->decorated);
        wl_display_flush(wayland().display);
    } else if (native->toplevel != nullptr && native->maximized != 0) {
        xdg_toplevel_unset_maximized(native->toplevel);
        wl_display_flush(wayland().display);
    }
}

// No client places its window on Wayland: the rectangle keeps the place.
void backendMoveWindow(WindowRecord*) {}

// The program's size ends fullscreen, as its SetWindowPos on Win32 would.
void backendResizeWindow(WindowRecord* window) {
    WaylandWindow* native = waylandOf(window);
    if (native->decorated != nullptr && native->fullscreen != 0) {
        libdecor_frame_unset_fullscreen(native->decorated);
    } else if (native->toplevel != nullptr && native->fullscreen != 0) {
        xdg_toplevel_unset_fullscreen(native->toplevel);
    }
    applyScale(window);
    if (native->decorated != nullptr && native->configured != 0) {
        commitContent(native, nullptr);
    }
    wl_display_flush(wayland().display);
}

void backendPlaceWindow(WindowRecord* window) { backendResizeWindow(window); }

// Wayland gives the focus only to what the user chose: a client may not take it.
void backendActivateWindow(WindowRecord*) {}
