// Internals shared by the files of the Wayland backend. One connection to the
// compositor serves the windows, their input, EGL and the message box.
#pragma once

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <string>
#include <vector>

// The calls of the seam under this backend's own names (waylandStart, ...).
#define BACKEND_NAME(call) wayland##call
#include "platform/backend_names.h"
#include "platform/core/backend.h"

struct wl_egl_window;
struct xdg_surface;
struct xdg_toplevel;
struct zxdg_toplevel_decoration_v1;
struct wp_viewport;
struct wp_fractional_scale_v1;
struct libdecor_frame;

// The Wayland side of a window record (WindowRecord::native points to one).
struct WaylandWindow {
    wl_surface* surface;
    // The shell's role; null while the window is hidden (a hidden window has none).
    xdg_surface* shellSurface;
    xdg_toplevel* toplevel;
    zxdg_toplevel_decoration_v1* decoration;
    // Where the compositor draws no frame: libdecor's, drawn by the client,
    // which then owns the shell's role.
    libdecor_frame* decorated;
    wp_viewport* viewport;
    wp_fractional_scale_v1* fractionalScale;
    wl_egl_window* eglWindow;
    void* eglSurface;
    int configured;      // the shell's first configure came and was acknowledged
    int bufferWidth;     // the drawable, in device pixels
    int bufferHeight;
    int logicalWidth;    // the surface's size in the compositor's units
    int logicalHeight;
    int scale;           // the integer buffer scale in use
    int viewported;      // a viewport sets the surface's size (a fractional scale)
    // What the surface was last told of its scale, for the frame then drawn
    // (the buffer scale and the viewport's destination, -1 for none).
    int sentScale;
    int sentDestinationWidth;
    int sentDestinationHeight;
    int outputScale;     // the largest integer scale of the outputs the surface is on
    int preferredScale;  // wp_fractional_scale's preferred scale in 120ths; 0 where none
    wl_callback* frame;  // the frame callback of the last swap, until done
    std::vector<wl_output*> outputs;  // the outputs the surface is on
    int maximized;
    int fullscreen;
};

WaylandWindow* waylandOf(WindowRecord* window);
WindowRecord* windowOfSurface(wl_surface* surface);

// ---- the connection (display.cpp) ----
struct WaylandGlobals {
    wl_display* display;
    wl_registry* registry;
    wl_compositor* compositor;
    wl_shm* shm;
    wl_seat* seat;
    struct xdg_wm_base* shell;
    struct zxdg_decoration_manager_v1* decorations;
    struct zxdg_output_manager_v1* outputManager;
    struct wp_viewporter* viewporter;
    struct wp_fractional_scale_manager_v1* fractionalScales;
};
WaylandGlobals& wayland(void);

// One output as the compositor describes it: its size in device pixels as
// clients see it (its current mode, turned by its transform), its integer
// scale, its name, and its logical size where xdg-output gives one.
struct WaylandOutput {
    wl_output* output;
    struct zxdg_output_v1* logical;  // xdg-output's description of it, where offered
    unsigned name;  // the registry's
    std::string outputName;  // wl_output's or xdg-output's ("DP-1"); empty until told
    int modeWidth;  // the current mode, as the output's hardware scans it
    int modeHeight;
    int transform;  // wl_output's
    int width;      // the mode turned by the transform
    int height;
    int refresh;  // mHz
    int scale;
    int logicalWidth;
    int logicalHeight;
};
// The output Win32's primary monitor stands for: the compositor's own
// primary where it states one (KDE's output order or primary output),
// otherwise the first it reported that still exists; null while no output
// has a mode. Asked afresh each time, so it follows a primary that changes
// or goes.
const WaylandOutput* primaryOutput(void);
// The integer scale of an output; 1 for one we do not know.
int scaleOfOutput(wl_output* output);
// Waits for one round trip, handing events on; 0 when the connection is gone.
int roundTrip(void);
// Reads and dispatches what the compositor has sent, waiting up to `timeout`
// milliseconds (-1: without end) for something; a quit signal ends the wait,
// and so does the held key's next repeat, which it then sends. 0 when the
// connection is gone.
int readEvents(int timeout);
// Something came for the core (input, a close, a configure) since the last
// call; clears it.
int takeCoreNews(void);
void noteCoreNews(void);

// ---- windows (window.cpp) ----
struct libdecor;
// libdecor, for the window and the box both, where the compositor offers no
// server-side frame; null where it does, or where libdecor does not start.
libdecor* clientFrames(void);
// The surface's buffer scale and the drawable's size follow the output's.
void applyScale(WindowRecord* window);
// An output goes: the windows on it are no longer, and take their scale from
// the outputs left.
void forgetOutput(wl_output* output);
// Before a swap: the surface's scale goes with the frame of that size. A
// frame of the drawable's size takes the scale that applyScale chose; one
// drawn before the drawable last changed size (EGL takes a new size only at
// its next frame) keeps the scale it was drawn for, so that no buffer goes
// out at a scale that does not divide it.
void matchScaleToFrame(WindowRecord* window, int frameWidth, int frameHeight);

// ---- EGL (egl.cpp) ----
void destroyEglSurface(WaylandWindow* native);

// ---- input (input.cpp) ----
void bindSeat(wl_seat* seat);
void releaseSeat(void);
// Milliseconds until the held key repeats next; -1 while none repeats.
int repeatTimeout(void);
// The held key repeats if its time has come.
void repeatKeys(void);
// A window goes: the input's records of it go with it.
void forgetInputOf(WindowRecord* window);

// ---- the message box's windows (box.cpp) ----
// The box window whose toplevel that surface is; null for none.
BoxWindow* boxWindowOfSurface(wl_surface* surface);
// The deepest box window under a point of the box's own window, with the
// point in its coordinates.
BoxWindow* boxWindowAt(BoxWindow* top, int x, int y, int* localX, int* localY);
// A point of the box's own window in the coordinates of one of its windows.
void boxPointIn(BoxWindow* window, int x, int y, int* localX, int* localY);
// The box's device pixels to a unit of the compositor's.
int boxScale(BoxWindow* window);
// What was drawn in the boxes since, to the compositor.
void presentBoxes(void);
// A box window goes: the input's records of it go with it (input.cpp).
void forgetBoxInput(BoxWindow* window);
