// The one connection to the Wayland compositor: the globals it offers, its
// outputs, and the wait for its events, quit signals and the held key's
// repeat.
//
// The core protocols have no primary output. Where the compositor states one
// of its own (KWin: KDE's output order, whose first output is the primary,
// or, older, KDE's primary output), the output of that name stands for
// Win32's primary monitor; elsewhere the first output the compositor
// reports. Its size in device pixels, as clients see it (the current mode,
// turned where the output is turned), is the screen's, the pixels the
// program draws in.
#include <errno.h>
#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fractional-scale-v1-client.h"
#include "kde-output-order-v1-client.h"
#include "kde-primary-output-v1-client.h"
#include "platform/posix/posix.h"
#include "platform/wayland/rules.h"
#include "platform/wayland/wayland.h"
#include "viewporter-client.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-output-unstable-v1-client.h"
#include "xdg-shell-client.h"

namespace {

// A null member means the compositor has not offered that global; disconnect() sets them all back
// to null.
WaylandGlobals globals = {};
// Allocated once and not freed, so no destructor runs at exit and the list stays usable however
// late it is asked. It keeps the order in which the outputs were announced.
std::vector<WaylandOutput*>& outputs = *new std::vector<WaylandOutput*>;
// Set by the first failed round trip, read or dispatch. From then on roundTrip() and readEvents()
// return 0 without touching the connection, since libwayland's errors on a display are final.
int connectionLost = 0;
// Raised by handlers that passed something on to the core. backendSwapBuffers() clears it before
// waiting for a frame and stops waiting once it is raised again.
int coreNews = 0;

// ---- outputs ----

// The compositor's own word on the primary output, where it gives one: KDE's
// output order (the list being told, then the last complete one) and KDE's
// primary output.
kde_output_order_v1* outputOrder = nullptr;
kde_primary_output_v1* primaryNotice = nullptr;
std::vector<std::string>& orderBeingTold = *new std::vector<std::string>;
std::vector<std::string>& statedOrder = *new std::vector<std::string>;
std::string& statedPrimary = *new std::string;

// Null for an output not in the list, such as one already withdrawn, so each caller checks the
// result.
WaylandOutput* outputOf(wl_output* output) {
    for (WaylandOutput* known : outputs) {
        if (known->output == output) {
            return known;
        }
    }
    return nullptr;
}

// Mode and transform come in separate events, so both handlers call this with whatever is known so
// far. A 1920 x 1080 mode on an output turned by 90 degrees becomes 1080 x 1920.
void turn(WaylandOutput* output) {
    turnedSizeOf(output->modeWidth, output->modeHeight, output->transform, &output->width, &output->height);
}

void outputGeometry(void*, wl_output* output, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                    int32_t transform) {
    WaylandOutput* known = outputOf(output);
    if (known != nullptr) {
        known->transform = transform;
        turn(known);
    }
}

void outputMode(void*, wl_output* output, uint32_t flags, int32_t width, int32_t height, int32_t refresh) {
    WaylandOutput* known = outputOf(output);
    // A compositor may also list modes that are not in use; taking one of those would give a wrong
    // screen size.
    if (known != nullptr && (flags & WL_OUTPUT_MODE_CURRENT) != 0) {
        known->modeWidth = width;
        known->modeHeight = height;
        known->refresh = refresh;
        turn(known);
    }
}

// Each event is applied as it arrives, so nothing is left for the end of the batch. The empty
// handlers must stay all the same: libwayland aborts on an event whose listener entry is null.
void outputDone(void*, wl_output*) {}

void outputScale(void*, wl_output* output, int32_t factor) {
    WaylandOutput* known = outputOf(output);
    if (known != nullptr && factor >= 1) {
        known->scale = factor;
    }
}

void outputName(void*, wl_output* output, const char* name) {
    WaylandOutput* known = outputOf(output);
    if (known != nullptr && name != nullptr) {
        known->outputName = name;
    }
}

void outputDescription(void*, wl_output*, const char*) {}

const wl_output_listener outputListener = {outputGeometry, outputMode,  outputDone,
                                           outputScale,    outputName,  outputDescription};

void logicalPosition(void*, zxdg_output_v1*, int32_t, int32_t) {}

// Here the listener's data is the output itself, not looked up, so the zxdg_output_v1 must be
// destroyed before the WaylandOutput is deleted, as withdraw() does.
void logicalSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
    WaylandOutput* known = static_cast<WaylandOutput*>(data);
    known->logicalWidth = width;
    known->logicalHeight = height;
}

void logicalDone(void*, zxdg_output_v1*) {}

// The same name as wl_output's from its version 4; before it, the only one.
void logicalName(void* data, zxdg_output_v1*, const char* name) {
    WaylandOutput* known = static_cast<WaylandOutput*>(data);
    // Only an empty name is filled in, while outputName() overwrites, so wl_output's own name wins
    // whichever of the two comes first.
    if (name != nullptr && known->outputName.empty()) {
        known->outputName = name;
    }
}

void logicalDescription(void*, zxdg_output_v1*, const char*) {}

const zxdg_output_v1_listener logicalListener = {logicalPosition, logicalSize, logicalDone, logicalName,
                                                 logicalDescription};

// The manager and the outputs can be announced in either order, so this is called when either one
// appears. The null checks make it do nothing until both are there, and nothing a second time.
void describeLogically(WaylandOutput* output) {
    if (globals.outputManager != nullptr && output->logical == nullptr) {
        output->logical = zxdg_output_manager_v1_get_xdg_output(globals.outputManager, output->output);
        zxdg_output_v1_add_listener(output->logical, &logicalListener, output);
    }
}

void orderedOutput(void*, kde_output_order_v1*, const char* name) {
    orderBeingTold.push_back(name != nullptr ? name : "");
}

void orderDone(void*, kde_output_order_v1*) {
    // The list is taken over only when complete, so primaryOutput() does not see half an order.
    // Clearing the other one lets the next telling start from nothing.
    statedOrder = orderBeingTold;
    orderBeingTold.clear();
}

const kde_output_order_v1_listener orderListener = {orderedOutput, orderDone};

void primaryNamed(void*, kde_primary_output_v1*, const char* name) { statedPrimary = name != nullptr ? name : ""; }

const kde_primary_output_v1_listener primaryListener = {primaryNamed};

// ---- globals ----

void shellPing(void*, xdg_wm_base* shell, uint32_t serial) { xdg_wm_base_pong(shell, serial); }
// Pings are answered only while events are dispatched, so a program that stops calling
// readEvents() can look hung to the compositor.
const xdg_wm_base_listener shellListener = {shellPing};

// Binds the lower of the version offered and the highest one handled here. With most at 4, an
// offer of 6 binds 4 and an offer of 3 binds 3. Asking for more than is offered is a protocol
// error, and binding beyond what the listeners cover could bring events they have no entry for.
template <typename T>
T* bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered, uint32_t most) {
    return static_cast<T*>(wl_registry_bind(registry, name, interface, offered < most ? offered : most));
}

void announce(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    // Surfaces take their version from the compositor object, and wl_surface_set_buffer_scale
    // needs version 3. An older compositor counts as missing, and backendStart() then reports it
    // so.
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && version >= 3) {
        globals.compositor = bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        globals.shm = bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        globals.shell = bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 5);
        xdg_wm_base_add_listener(globals.shell, &shellListener, nullptr);
    } else if (std::strcmp(interface, zxdg_decoration_manager_v1_interface.name) == 0) {
        globals.decorations =
            bind<zxdg_decoration_manager_v1>(registry, name, &zxdg_decoration_manager_v1_interface, version, 1);
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
        globals.outputManager =
            bind<zxdg_output_manager_v1>(registry, name, &zxdg_output_manager_v1_interface, version, 3);
        // Catches up on the outputs announced before the manager; later ones are described in
        // their own branch below.
        for (WaylandOutput* output : outputs) {
            describeLogically(output);
        }
    } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0) {
        globals.viewporter = bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
    } else if (std::strcmp(interface, wp_fractional_scale_manager_v1_interface.name) == 0) {
        globals.fractionalScales = bind<wp_fractional_scale_manager_v1>(
            registry, name, &wp_fractional_scale_manager_v1_interface, version, 1);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && globals.seat == nullptr) {
        globals.seat = bind<wl_seat>(registry, name, &wl_seat_interface, version, 5);
        bindSeat(globals.seat);
    } else if (std::strcmp(interface, kde_output_order_v1_interface.name) == 0 && outputOrder == nullptr) {
        outputOrder = bind<kde_output_order_v1>(registry, name, &kde_output_order_v1_interface, version, 1);
        kde_output_order_v1_add_listener(outputOrder, &orderListener, nullptr);
    } else if (std::strcmp(interface, kde_primary_output_v1_interface.name) == 0 && primaryNotice == nullptr) {
        primaryNotice = bind<kde_primary_output_v1>(registry, name, &kde_primary_output_v1_interface, version, 2);
        kde_primary_output_v1_add_listener(primaryNotice, &primaryListener, nullptr);
    } else if (std::strcmp(interface, wl_output_interface.name) == 0 && version >= 2) {
        WaylandOutput* output = new WaylandOutput{};
        // This is the registry's number for the global, by which withdraw() finds the output
        // again; the readable name is outputName.
        output->name = name;
        output->scale = 1;
        output->output = bind<wl_output>(registry, name, &wl_output_interface, version, 4);
        wl_output_add_listener(output->output, &outputListener, nullptr);
        outputs.push_back(output);
        describeLogically(output);
    }
}

// The number may belong to any kind of global; one that matches no output is ignored.
void withdraw(void*, wl_registry*, uint32_t name) {
    for (auto known = outputs.begin(); known != outputs.end(); ++known) {
        if ((*known)->name == name) {
            WaylandOutput* output = *known;
            // Taken off the list first, so that scaleOfOutput() and primaryOutput() no longer find
            // it while forgetOutput() runs. The wl_output itself is destroyed only afterwards, as
            // its pointer is still needed there.
            outputs.erase(known);
            // The windows on it take their scale from what is left.
            forgetOutput(output->output);
            if (output->logical != nullptr) {
                zxdg_output_v1_destroy(output->logical);
            }
            // release is the output's destructor only from version 3.
            if (wl_output_get_version(output->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
                wl_output_release(output->output);
            } else {
                wl_output_destroy(output->output);
            }
            delete output;
            // The erase made the loop's iterator invalid, so the loop must not go on.
            return;
        }
    }
}

const wl_registry_listener registryListener = {announce, withdraw};

// Where WAYLAND_DISPLAY points, for messages.
std::string socketName(void) {
    // The same order of precedence as wl_display_connect(nullptr): an inherited socket, then the
    // display's name, then wayland-0.
    const char* socket = std::getenv("WAYLAND_SOCKET");
    if (socket != nullptr && *socket != '\0') {
        return std::string("WAYLAND_SOCKET=") + socket;
    }
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return name != nullptr && *name != '\0' ? name : "wayland-0";
}

std::string connectedName;

void disconnect(void) {
    if (globals.display != nullptr) {
        wl_display_disconnect(globals.display);
    }
    globals = {};
    // announce() binds these two only while they are null, so a later start could not bind them
    // again without this.
    outputOrder = nullptr;
    primaryNotice = nullptr;
    orderBeingTold.clear();
    statedOrder.clear();
    statedPrimary.clear();
    for (WaylandOutput* output : outputs) {
        delete output;
    }
    outputs.clear();
}

}  // namespace

WaylandGlobals& wayland(void) { return globals; }

// The choice is made anew on each call, as outputs come and go. The pointer is good only until
// withdraw() or disconnect() deletes the output, so do not keep it across event handling.
const WaylandOutput* primaryOutput(void) {
    std::vector<OutputIdentity> identities;
    for (const WaylandOutput* output : outputs) {
        // One entry per output in the same order, so the index that comes back fits outputs too.
        // An output whose mode has not arrived is still 0 x 0 and is marked 0.
        identities.push_back({output->outputName, output->width > 0 && output->height > 0 ? 1 : 0});
    }
    // The output order, once told, says all; KDE's primary output alone
    // where the compositor has only that.
    std::vector<std::string> stated = statedOrder;
    if (stated.empty() && !statedPrimary.empty()) {
        stated.push_back(statedPrimary);
    }
    int index = primaryIndexOf(identities, stated);
    return index >= 0 ? outputs[(std::size_t)index] : nullptr;
}

int scaleOfOutput(wl_output* output) {
    WaylandOutput* known = outputOf(output);
    return known != nullptr ? known->scale : 1;
}

// Blocks until the compositor has handled everything asked so far. The handlers for events that
// arrive meanwhile run inside this call.
int roundTrip(void) {
    if (globals.display == nullptr || connectionLost != 0) {
        return 0;
    }
    if (wl_display_roundtrip(globals.display) < 0) {
        connectionLost = 1;
        return 0;
    }
    return 1;
}

void noteCoreNews(void) { coreNews = 1; }

int takeCoreNews(void) {
    int news = coreNews;
    coreNews = 0;
    return news;
}

// The timeout is in milliseconds, negative for no limit. Returns 0 only when there is no usable
// connection; a wait that ends with no event still returns 1.
int readEvents(int timeout) {
    wl_display* display = globals.display;
    if (display == nullptr || connectionLost != 0) {
        return 0;
    }
    // Preparing fails while events are still queued, so they are dispatched until none is left;
    // waiting on the socket with events queued could sleep past them. Once it succeeds, a read or
    // a cancel must follow.
    while (wl_display_prepare_read(display) != 0) {
        if (wl_display_dispatch_pending(display) < 0) {
            connectionLost = 1;
            return 0;
        }
    }
    // What was drawn and asked must reach the compositor before we wait for
    // its answer.
    presentBoxes();
    // EAGAIN means the socket's buffer is full, so this waits until it can be written to and tries
    // again. Any other failure leaves the loop.
    while (wl_display_flush(display) < 0 && errno == EAGAIN) {
        pollfd writable = {wl_display_get_fd(display), POLLOUT, 0};
        poll(&writable, 1, -1);
    }
    // A held key shortens the wait: with a repeat due in 40 ms, a timeout of -1 or 100 becomes 40,
    // while 0 stays 0. With no key repeating, repeatTimeout() gives -1 and the timeout stands.
    int repeat = repeatTimeout();
    if (repeat >= 0 && (timeout < 0 || repeat < timeout)) {
        timeout = repeat;
    }
    int ready = quitSignalPending() != 0 ? 0 : waitForInput(wl_display_get_fd(display), timeout);
    pollfd readable = {wl_display_get_fd(display), POLLIN, 0};
    // The socket itself is asked again without waiting, so a read is tried only when it has
    // something. Errors and hang-ups count too, so that the read reports the lost connection.
    if (ready > 0 && poll(&readable, 1, 0) > 0 && (readable.revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
        if (wl_display_read_events(display) < 0) {
            connectionLost = 1;
            return 0;
        }
    } else {
        wl_display_cancel_read(display);
    }
    // Reading only queues the events; their handlers run here.
    if (wl_display_dispatch_pending(display) < 0) {
        connectionLost = 1;
        return 0;
    }
    // Comes after the dispatch, so a key release that has just arrived stops the repeat before
    // another press is sent.
    repeatKeys();
    return 1;
}

int backendStart(std::string* why) {
    globals.display = wl_display_connect(nullptr);
    if (globals.display == nullptr) {
        *why = "no compositor answers at " + socketName();
        return 0;
    }
    connectedName = socketName();
    globals.registry = wl_display_get_registry(globals.display);
    wl_registry_add_listener(globals.registry, &registryListener, nullptr);
    // The globals, then what they describe at once (outputs, the seat).
    if (roundTrip() == 0 || roundTrip() == 0) {
        *why = "the compositor at " + connectedName + " closed the connection";
        disconnect();
        return 0;
    }
    // Only these three are required; without the other globals the program still starts.
    if (globals.compositor == nullptr || globals.shell == nullptr || globals.shm == nullptr) {
        *why = "the compositor at " + connectedName + " offers no " +
               (globals.compositor == nullptr ? "wl_compositor" : globals.shell == nullptr ? "xdg_wm_base" : "wl_shm");
        disconnect();
        return 0;
    }
    // Done last, so a failed start leaves the signals as they were.
    takeOverQuitSignals();
    return 1;
}

void backendStop(void) {
    // Must come before disconnect(), because the seat's objects are released through the live
    // connection.
    releaseSeat();
    disconnect();
}

std::string backendDisplayName(void) { return globals.display != nullptr ? connectedName : socketName(); }

int backendScreenWidth(void) {
    const WaylandOutput* output = primaryOutput();
    return output != nullptr ? output->width : 0;
}

int backendScreenHeight(void) {
    const WaylandOutput* output = primaryOutput();
    return output != nullptr ? output->height : 0;
}

double backendRefreshRate(void) {
    const WaylandOutput* output = primaryOutput();
    // Wayland gives the rate in thousandths of a hertz: 59940 becomes 59.94. Without an output the
    // result is 0.
    return output != nullptr ? output->refresh / 1000.0 : 0.0;
}

void backendPump(void) {
    readEvents(0);
    if (takeQuitSignal() != 0) {
        coreQuitSignal();
    }
}

int backendWait(void) {
    // The signal is left pending for backendPump() to take. This path skips readEvents(), so it
    // sends off what was drawn itself.
    if (quitSignalPending() != 0) {
        presentBoxes();
        wl_display_flush(globals.display);
        return 1;
    }
    return readEvents(-1);
}
