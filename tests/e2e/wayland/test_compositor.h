// A small Wayland compositor of the tests' own, on libwayland-server, for
// what no compositor on this machine offers (fractional scale, KDE's primary
// output) and for outputs set to the pixel: it records what its one client
// did with the outputs it was shown, and shows nothing. It offers
// wl_compositor, wl_shm (through which Mesa's software EGL presents),
// xdg_wm_base, server-side decorations, wl_output (mode, scale, transform,
// name) and xdg-output (logical size, name), a seat with a keyboard,
// wp_viewporter, and, where asked,
// wp_fractional_scale_manager_v1 and KDE's primary output and output order.
// It sends a frame callback's done only for the frames a test lets through:
// a client that paces its frames by them otherwise draws one and then
// waits, taking no processor time.
#pragma once

#include <sys/types.h>
#include <wayland-server-core.h>

#include <chrono>
#include <string>
#include <vector>

struct TestOutputSettings {
    const char* name;  // wl_output's name
    int width;         // the current mode, as scanned, before the transform
    int height;
    int scale;
    int transform;  // WL_OUTPUT_TRANSFORM_*
};

struct TestCompositorSettings {
    std::vector<TestOutputSettings> outputs;
    const char* primary;              // KDE's primary output names it; null: no such global
    std::vector<const char*> order;   // KDE's output order; empty: no such global
    int preferred120;                 // the fractional scale offered, in 120ths; 0: none
    const char* windowOutput;         // the output windows are put on; null: the primary
    int outputVersion;                // wl_output's offered; 0: 4, which names outputs
};

// What a surface showed at its last commit that brought a buffer.
struct TestCompositor;

struct TestSurface {
    TestCompositor* compositor;
    wl_resource* resource;  // null once the client destroyed it
    wl_resource* shellSurface;
    wl_resource* toplevel;
    wl_resource* viewport;
    std::string title;
    // Asked, applied at commit.
    wl_resource* pendingBuffer;
    int pendingScale;
    int pendingDestinationWidth;
    int pendingDestinationHeight;
    // As the last buffer was committed: its size in its pixels, its scale,
    // the viewport's destination (-1 x -1 where none is set).
    int buffers;  // commits that brought a buffer
    int bufferWidth;
    int bufferHeight;
    int bufferScale;
    int destinationWidth;
    int destinationHeight;
    int configureSent;
    int entered;
    // Buffers whose size is no multiple of their scale: a compositor that
    // holds to wl_surface's rule ends the client for one.
    int misfitBuffers;
};

struct TestOutput {
    TestOutputSettings settings;
    wl_global* global;
    std::vector<wl_resource*> resources;
    int removed;
};

struct TestCompositor {
    wl_display* display;
    std::string runtimeDir;
    std::string socket;
    TestCompositorSettings settings;
    std::string primary;  // what KDE's primary output states now
    std::vector<TestOutput*> outputs;
    std::vector<TestSurface*> surfaces;
    std::vector<wl_resource*> primaryResources;
    std::vector<wl_resource*> keyboards;
    std::vector<wl_resource*> frameCallbacks;  // asked, not yet done
    int framesToShow;  // rounds of frame callbacks still to be done
    pid_t client;
    int clientStatus;  // the wait status once it ended; -1 before
};

// A compositor with those outputs and globals, listening on a socket in a
// runtime folder of its own; null where it cannot start (why in `why`).
TestCompositor* startTestCompositor(const TestCompositorSettings& settings, std::string* why);
void stopTestCompositor(TestCompositor* compositor);
// Runs `program` as the compositor's client: WAYLAND_DISPLAY names the
// compositor, and no X display is in its environment.
int runClient(TestCompositor* compositor, const char* program, std::string* why);
// Handles the client's requests until `done` says so, the client has
// ended, or `seconds` have passed; whether `done` said so.
template <typename Done>
int dispatchUntil(TestCompositor* compositor, double seconds, Done done);
int dispatchOnce(TestCompositor* compositor, int milliseconds);
// The toplevel titled `title` once it has shown a buffer; null before.
TestSurface* shownToplevel(TestCompositor* compositor, const char* title);
// KDE's primary output names another output.
void statePrimary(TestCompositor* compositor, const char* name);
// The output of that name goes, as an unplugged monitor does.
void removeOutput(TestCompositor* compositor, const char* name);
// The keyboard enters `surface` and presses and releases the key of that
// evdev code.
void typeKey(TestCompositor* compositor, TestSurface* surface, unsigned evdev);
// Asks the toplevel to close, as a compositor's close button does.
void closeToplevel(TestSurface* surface);

template <typename Done>
int dispatchUntil(TestCompositor* compositor, double seconds, Done done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (done() == 0 && std::chrono::steady_clock::now() < deadline) {
        if (dispatchOnce(compositor, 20) == 0) {
            break;
        }
    }
    return done() ? 1 : 0;
}
