// The tests' own compositor (test_compositor.h): each request the viewer
// makes is either recorded or ignored; nothing is drawn.
#include "test_compositor.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wayland-server-protocol.h>
#include <wayland-server.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "fractional-scale-v1-server.h"
#include "kde-output-order-v1-server.h"
#include "kde-primary-output-v1-server.h"
#include "viewporter-server.h"
#include "xdg-decoration-unstable-v1-server.h"
#include "xdg-output-unstable-v1-server.h"
#include "xdg-shell-server.h"

// Plays the server side of Wayland inside the test process, so that a test can start one program
// against it, steer it and read what it drew. Bind functions create the protocol objects and hang
// a TestCompositor, TestOutput or TestSurface on them as user data; the request handlers fetch
// that state back and record into it or answer with events. Requests are handled only while
// dispatchOnce runs the event loop, so the test and the handlers never run at the same time. A
// test calls startTestCompositor, then runClient, then dispatches, and ends with
// stopTestCompositor, which frees all the records.
extern char** environ;

namespace {

// ---- requests that change nothing here ----

template <typename... Arguments>
void ignore(wl_client*, wl_resource*, Arguments...) {}

void destroyResource(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }

// A posted error is fatal in Wayland: the client gets it and is disconnected. The new id therefore
// needs no resource.
void notOffered(wl_client*, wl_resource* resource, uint32_t) {
    wl_resource_post_error(resource, 0, "the test compositor offers no popups");
}

// Does nothing if the item is not in the list. The destroy handlers call it, which keeps the lists
// free of resources libwayland has already freed.
template <typename T>
void forget(std::vector<T>& list, T item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// Holds only for resources created with the compositor as user data, such as wl_compositor, the
// seat, keyboards and frame callbacks. The shell, decoration, viewporter and xdg-output managers
// carry null instead.
TestCompositor* compositorOf(wl_resource* resource) {
    return static_cast<TestCompositor*>(wl_resource_get_user_data(resource));
}

// Holds for wl_surface, xdg_surface, xdg_toplevel and wp_viewport, which all share one TestSurface
// as their user data.
TestSurface* surfaceOf(wl_resource* resource) { return static_cast<TestSurface*>(wl_resource_get_user_data(resource)); }

// ---- outputs ----

void unbindOutput(wl_resource* resource) {
    // Runs when the client releases the output and also when it disconnects, so commit never sends
    // an enter event that names a dead resource.
    forget(static_cast<TestOutput*>(wl_resource_get_user_data(resource))->resources, resource);
}

// libwayland picks a handler by the request's number, so the entries of this and the other request
// tables must stand in the protocol's order.
const struct wl_output_interface outputRequests = {destroyResource};

// Describes the output to the client as soon as it binds. The client may bind more than once, so
// the resources are kept in a list.
void bindOutput(wl_client* client, void* data, uint32_t version, uint32_t id) {
    TestOutput* output = static_cast<TestOutput*>(data);
    wl_resource* resource = wl_resource_create(client, &wl_output_interface, (int)version, id);
    wl_resource_set_implementation(resource, &outputRequests, output, unbindOutput);
    output->resources.push_back(resource);
    const TestOutputSettings& settings = output->settings;
    wl_output_send_geometry(resource, 0, 0, 600, 340, WL_OUTPUT_SUBPIXEL_UNKNOWN, "test", "test", settings.transform);
    // The mode is the panel's size before any turn; the transform travels in the geometry event.
    // The refresh rate is in millihertz, so 60000 is 60 Hz.
    wl_output_send_mode(resource, WL_OUTPUT_MODE_CURRENT | WL_OUTPUT_MODE_PREFERRED, settings.width, settings.height, 60000);
    wl_output_send_scale(resource, settings.scale);
    // An event newer than the bound version must not be sent. With outputVersion 3 this is
    // skipped, and the client can learn the name from xdg-output only.
    if (version >= WL_OUTPUT_NAME_SINCE_VERSION) {
        wl_output_send_name(resource, settings.name);
    }
    // Closes the group: a client applies the events above together once done arrives.
    wl_output_send_done(resource);
}

// xdg-output's description: the logical size, and the name, which is the
// only one an output of wl_output's version 3 or before has.
const struct zxdg_output_v1_interface logicalOutputRequests = {destroyResource};

// The output comes from the wl_output the client passes in, so the manager itself needs no user
// data.
void getLogicalOutput(wl_client* client, wl_resource* resource, uint32_t id, wl_resource* outputResource) {
    TestOutput* output = static_cast<TestOutput*>(wl_resource_get_user_data(outputResource));
    int version = wl_resource_get_version(resource);
    wl_resource* logical = wl_resource_create(client, &zxdg_output_v1_interface, version, id);
    wl_resource_set_implementation(logical, &logicalOutputRequests, nullptr, nullptr);
    const TestOutputSettings& settings = output->settings;
    // The transforms turned by 90 or 270 degrees, flipped or not, are the odd values 1, 3, 5 and
    // 7, so the lowest bit tells whether width and height change places.
    int turned = (settings.transform & 1) != 0;
    zxdg_output_v1_send_logical_position(logical, 0, 0);
    // The division is an integer one. A 2880x1620 output at scale 2 gives 1440x810; a 1920x1080
    // one at scale 1 with transform 90 gives 1080x1920.
    zxdg_output_v1_send_logical_size(logical, (turned ? settings.height : settings.width) / settings.scale,
                                     (turned ? settings.width : settings.height) / settings.scale);
    if (version >= ZXDG_OUTPUT_V1_NAME_SINCE_VERSION) {
        zxdg_output_v1_send_name(logical, settings.name);
    }
    // From version 3, wl_output's done ends xdg-output's description too.
    if (version >= 3) {
        // Sent on the wl_output resource the client named, not on the new logical one.
        wl_output_send_done(outputResource);
    } else {
        zxdg_output_v1_send_done(logical);
    }
}

const struct zxdg_output_manager_v1_interface logicalOutputsRequests = {destroyResource, getLogicalOutput};

void bindLogicalOutputs(wl_client* client, void*, uint32_t version, uint32_t id) {
    wl_resource* resource = wl_resource_create(client, &zxdg_output_manager_v1_interface, (int)version, id);
    wl_resource_set_implementation(resource, &logicalOutputsRequests, nullptr, nullptr);
}

// The output a new window goes to: the one KDE's protocols call primary, else the first.
TestOutput* homeOutput(TestCompositor* compositor) {
    // A primary output that was stated wins over the output order, whose first name is used only
    // if there is no primary.
    std::string primary = compositor->primary;
    if (primary.empty() && !compositor->settings.order.empty()) {
        primary = compositor->settings.order.front();
    }
    TestOutput* first = nullptr;
    for (TestOutput* output : compositor->outputs) {
        // Removed outputs stay in the list, so they are passed over here. With DP-1 as primary but
        // unplugged, no name matches and HDMI-A-1, the first one left, is returned.
        if (output->removed == 0) {
            if (primary == output->settings.name) {
                return output;
            }
            // Keeps the earliest candidate while the loop goes on, because the primary may stand
            // later in the list.
            first = first != nullptr ? first : output;
        }
    }
    // Null if all the outputs have been removed; commit allows for that.
    return first;
}

// Lets a case put the window on an output other than the primary. If no name is set, or the named
// output is gone, the choice falls back to homeOutput.
TestOutput* windowOutput(TestCompositor* compositor) {
    for (TestOutput* output : compositor->outputs) {
        const char* name = compositor->settings.windowOutput;
        if (output->removed == 0 && name != nullptr && output->settings.name == std::string(name)) {
            return output;
        }
    }
    return homeOutput(compositor);
}

// ---- surfaces ----

void attach(wl_client*, wl_resource* resource, wl_resource* buffer, int32_t, int32_t) {
    // Surface state is double-buffered: the buffer is only noted here and counts from the next
    // commit. A null buffer is allowed and records no frame.
    surfaceOf(resource)->pendingBuffer = buffer;
}

void frameCallbackGone(wl_resource* callback) { forget(compositorOf(callback)->frameCallbacks, callback); }

// The callback is held back rather than answered. dispatchOnce answers it only while framesToShow
// is above zero, so a client that waits for its callbacks draws no further frame until the test
// lets it.
void frame(wl_client* client, wl_resource* resource, uint32_t id) {
    TestCompositor* compositor = surfaceOf(resource)->compositor;
    wl_resource* callback = wl_resource_create(client, &wl_callback_interface, 1, id);
    wl_resource_set_implementation(callback, nullptr, compositor, frameCallbackGone);
    // The list owns nothing: frameCallbackGone takes the callback out when it is destroyed, by
    // dispatchOnce or with its client.
    compositor->frameCallbacks.push_back(callback);
}

void setBufferScale(wl_client*, wl_resource* resource, int32_t scale) { surfaceOf(resource)->pendingScale = scale; }

// Applies the pending state. A toplevel's first commit is answered with a configure, and a commit
// that brings a shared-memory buffer is recorded as a frame.
void commit(wl_client* client, wl_resource* resource) {
    TestSurface* surface = surfaceOf(resource);
    TestCompositor* compositor = surface->compositor;
    // In xdg-shell a client may attach a buffer only after its first configure, so without this
    // answer it would wait for ever. The flag keeps later commits from sending another.
    if (surface->toplevel != nullptr && surface->configureSent == 0) {
        surface->configureSent = 1;
        wl_array states;
        wl_array_init(&states);
        // A size of 0x0 leaves the size to the client, which is what the tests measure. The empty
        // array says the window is neither maximized, fullscreen nor active.
        xdg_toplevel_send_configure(surface->toplevel, 0, 0, &states);
        wl_array_release(&states);
        // This event completes the configure sequence, so it has to follow the toplevel's own
        // event.
        xdg_surface_send_configure(surface->shellSurface, wl_display_next_serial(compositor->display));
    }
    // Null if nothing was attached or if the buffer is not a shared-memory one; such commits leave
    // the recorded frame as it was.
    wl_shm_buffer* buffer = surface->pendingBuffer != nullptr ? wl_shm_buffer_get(surface->pendingBuffer) : nullptr;
    if (buffer != nullptr) {
        surface->buffers += 1;
        // Scale and destination are taken over together with a buffer, so the recorded values
        // belong to the same frame as the size below.
        surface->bufferScale = surface->pendingScale;
        surface->destinationWidth = surface->pendingDestinationWidth;
        surface->destinationHeight = surface->pendingDestinationHeight;
        surface->bufferWidth = wl_shm_buffer_get_width(buffer);
        surface->bufferHeight = wl_shm_buffer_get_height(buffer);
        // Keeps the remainder below from dividing by zero if the client set a scale of 0.
        int scale = surface->bufferScale > 0 ? surface->bufferScale : 1;
        // Counts a buffer once, even if both sides misfit. At scale 2, 1288x1270 fits, while
        // 1288x1269 would count.
        surface->misfitBuffers += surface->bufferWidth % scale != 0 || surface->bufferHeight % scale != 0 ? 1 : 0;
        // Only the size is read, never the pixels, so the client can have its buffer back at once.
        wl_buffer_send_release(surface->pendingBuffer);
        // The window enters its output only after its first frame, and once. In the case of an
        // output of another scale, the first frame is thus drawn at the primary's scale and later
        // ones at the new scale.
        if (surface->entered == 0) {
            surface->entered = 1;
            TestOutput* home = windowOutput(compositor);
            for (wl_resource* output : home != nullptr ? home->resources : std::vector<wl_resource*>{}) {
                // An event may only name objects of the client it goes to, so outputs bound by
                // another client are left out.
                if (wl_resource_get_client(output) == client) {
                    wl_surface_send_enter(resource, output);
                }
            }
        }
    }
    // Without this, a later commit with no new buffer would count as one more frame and use a
    // buffer already released.
    surface->pendingBuffer = nullptr;
}

// Damage, regions and the buffer transform are ignored, as none of them changes what is recorded.
// The last entry, offset, came with version 5 of the interface, above the version 4 offered here.
const struct wl_surface_interface surfaceRequests = {
    destroyResource,           attach,         ignore<int32_t, int32_t, int32_t, int32_t>, frame,
    ignore<wl_resource*>,      ignore<wl_resource*>, commit, ignore<int32_t>, setBufferScale,
    ignore<int32_t, int32_t, int32_t, int32_t>, ignore<int32_t, int32_t>};

// The record outlives the wl_surface, so a test can still read the last frame after the program
// has exited. The null resource marks it as dead for shownToplevel and typeKey.
void surfaceGone(wl_resource* resource) { surfaceOf(resource)->resource = nullptr; }

void createSurface(wl_client* client, wl_resource* resource, uint32_t id) {
    TestSurface* surface = new TestSurface{};
    surface->compositor = compositorOf(resource);
    // A surface starts at scale 1, as the protocol has it, and -1 stands for no viewport
    // destination.
    surface->pendingScale = surface->bufferScale = 1;
    surface->pendingDestinationWidth = surface->pendingDestinationHeight = -1;
    surface->destinationWidth = surface->destinationHeight = -1;
    surface->resource = wl_resource_create(client, &wl_surface_interface, wl_resource_get_version(resource), id);
    wl_resource_set_implementation(surface->resource, &surfaceRequests, surface, surfaceGone);
    // stopTestCompositor deletes the records in this list.
    compositorOf(resource)->surfaces.push_back(surface);
}

const struct wl_region_interface regionRequests = {destroyResource, ignore<int32_t, int32_t, int32_t, int32_t>,
                                                   ignore<int32_t, int32_t, int32_t, int32_t>};

// Regions have no effect here, but the client refers to them by id, so the objects must exist.
void createRegion(wl_client* client, wl_resource* resource, uint32_t id) {
    wl_resource* region = wl_resource_create(client, &wl_region_interface, wl_resource_get_version(resource), id);
    wl_resource_set_implementation(region, &regionRequests, nullptr, nullptr);
}

const struct wl_compositor_interface compositorRequests = {createSurface, createRegion};

void bindCompositor(wl_client* client, void* data, uint32_t version, uint32_t id) {
    wl_resource* resource = wl_resource_create(client, &wl_compositor_interface, (int)version, id);
    // The compositor is passed on as user data because createSurface looks it up with
    // compositorOf.
    wl_resource_set_implementation(resource, &compositorRequests, data, nullptr);
}

// ---- the shell ----

void setTitle(wl_client*, wl_resource* resource, const char* title) { surfaceOf(resource)->title = title; }

// Of these requests only the title is kept; it is what shownToplevel finds a window by.
const struct xdg_toplevel_interface toplevelRequests = {
    destroyResource,
    ignore<wl_resource*>,
    setTitle,
    ignore<const char*>,
    ignore<wl_resource*, uint32_t, int32_t, int32_t>,
    ignore<wl_resource*, uint32_t>,
    ignore<wl_resource*, uint32_t, uint32_t>,
    ignore<int32_t, int32_t>,
    ignore<int32_t, int32_t>,
    ignore<>,
    ignore<>,
    ignore<wl_resource*>,
    ignore<>,
    ignore<>};

void toplevelGone(wl_resource* resource) {
    TestSurface* surface = surfaceOf(resource);
    surface->toplevel = nullptr;
    // A new toplevel on the same surface must get a first configure of its own.
    surface->configureSent = 0;
}

void getToplevel(wl_client* client, wl_resource* resource, uint32_t id) {
    TestSurface* surface = surfaceOf(resource);
    surface->toplevel = wl_resource_create(client, &xdg_toplevel_interface, wl_resource_get_version(resource), id);
    // The toplevel carries the surface's record, so setTitle and toplevelGone reach it without
    // going through the xdg_surface.
    wl_resource_set_implementation(surface->toplevel, &toplevelRequests, surface, toplevelGone);
}

// Only fits the request's longer argument list to notOffered, which does not use the client.
void getPopup(wl_client*, wl_resource* resource, uint32_t id, wl_resource*, wl_resource*) {
    notOffered(nullptr, resource, id);
}

// The window geometry and the acknowledgement of a configure are accepted unread, so commit does
// not wait for the acknowledgement.
const struct xdg_surface_interface shellSurfaceRequests = {
    destroyResource, getToplevel, getPopup, ignore<int32_t, int32_t, int32_t, int32_t>, ignore<uint32_t>};

void shellSurfaceGone(wl_resource* resource) { surfaceOf(resource)->shellSurface = nullptr; }

void getShellSurface(wl_client* client, wl_resource* resource, uint32_t id, wl_resource* surfaceResource) {
    // The record comes from the wl_surface argument; the shell resource itself has no user data.
    TestSurface* surface = surfaceOf(surfaceResource);
    surface->shellSurface = wl_resource_create(client, &xdg_surface_interface, wl_resource_get_version(resource), id);
    wl_resource_set_implementation(surface->shellSurface, &shellSurfaceRequests, surface, shellSurfaceGone);
}

// Creating a positioner, the step before a popup, already ends in the error. Pongs are ignored,
// and no ping is ever sent.
const struct xdg_wm_base_interface shellRequests = {destroyResource, notOffered, getShellSurface, ignore<uint32_t>};

void bindShell(wl_client* client, void*, uint32_t version, uint32_t id) {
    wl_resource* resource = wl_resource_create(client, &xdg_wm_base_interface, (int)version, id);
    wl_resource_set_implementation(resource, &shellRequests, nullptr, nullptr);
}

// The compositor draws every frame: the client asks, and server side it is.
void setDecorationMode(wl_client*, wl_resource* resource, uint32_t) {
    zxdg_toplevel_decoration_v1_send_configure(resource, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
}

// The 0 is a mere filler, as setDecorationMode does not read the mode.
void unsetDecorationMode(wl_client* client, wl_resource* resource) { setDecorationMode(client, resource, 0); }

const struct zxdg_toplevel_decoration_v1_interface decorationRequests = {destroyResource, setDecorationMode,
                                                                        unsetDecorationMode};

// Nothing is sent on creation; the mode is announced when the client sets or unsets one.
void getDecoration(wl_client* client, wl_resource* resource, uint32_t id, wl_resource*) {
    wl_resource* decoration =
        wl_resource_create(client, &zxdg_toplevel_decoration_v1_interface, wl_resource_get_version(resource), id);
    wl_resource_set_implementation(decoration, &decorationRequests, nullptr, nullptr);
}

const struct zxdg_decoration_manager_v1_interface decorationManagerRequests = {destroyResource, getDecoration};

void bindDecorations(wl_client* client, void*, uint32_t version, uint32_t id) {
    wl_resource* resource = wl_resource_create(client, &zxdg_decoration_manager_v1_interface, (int)version, id);
    wl_resource_set_implementation(resource, &decorationManagerRequests, nullptr, nullptr);
}

// ---- scale ----

void setDestination(wl_client*, wl_resource* resource, int32_t width, int32_t height) {
    // Pending until a commit with a buffer. A client unsets the destination with -1 and -1, which
    // is the same pair that stands for none here.
    TestSurface* surface = surfaceOf(resource);
    surface->pendingDestinationWidth = width;
    surface->pendingDestinationHeight = height;
}

const struct wp_viewport_interface viewportRequests = {
    destroyResource, ignore<wl_fixed_t, wl_fixed_t, wl_fixed_t, wl_fixed_t>, setDestination};

// A viewport that goes takes its destination with it, at the next commit.
void viewportGone(wl_resource* resource) {
    // The record may be used even if the wl_surface went first, because it lives until
    // stopTestCompositor.
    TestSurface* surface = surfaceOf(resource);
    surface->viewport = nullptr;
    surface->pendingDestinationWidth = surface->pendingDestinationHeight = -1;
}

void getViewport(wl_client* client, wl_resource* resource, uint32_t id, wl_resource* surfaceResource) {
    TestSurface* surface = surfaceOf(surfaceResource);
    surface->viewport = wl_resource_create(client, &wp_viewport_interface, wl_resource_get_version(resource), id);
    wl_resource_set_implementation(surface->viewport, &viewportRequests, surface, viewportGone);
}

const struct wp_viewporter_interface viewporterRequests = {destroyResource, getViewport};

void bindViewporter(wl_client* client, void*, uint32_t version, uint32_t id) {
    wl_resource* resource = wl_resource_create(client, &wp_viewporter_interface, (int)version, id);
    wl_resource_set_implementation(resource, &viewporterRequests, nullptr, nullptr);
}

const struct wp_fractional_scale_v1_interface fractionalScaleRequests = {destroyResource};

void getFractionalScale(wl_client* client, wl_resource* resource, uint32_t id, wl_resource*) {
    wl_resource* scale =
        wl_resource_create(client, &wp_fractional_scale_v1_interface, wl_resource_get_version(resource), id);
    wl_resource_set_implementation(scale, &fractionalScaleRequests, nullptr, nullptr);
    // The scale is counted in 120ths, so 180 means 1.5. It is sent once, on creation, and does not
    // change with the output the window enters.
    wp_fractional_scale_v1_send_preferred_scale(scale, (uint32_t)compositorOf(resource)->settings.preferred120);
}

const struct wp_fractional_scale_manager_v1_interface fractionalScalesRequests = {destroyResource,
                                                                                 getFractionalScale};

void bindFractionalScales(wl_client* client, void* data, uint32_t version, uint32_t id) {
    wl_resource* resource = wl_resource_create(client, &wp_fractional_scale_manager_v1_interface, (int)version, id);
    // Unlike the viewporter, this manager needs the compositor as user data, for the preferred
    // scale in the settings.
    wl_resource_set_implementation(resource, &fractionalScalesRequests, data, nullptr);
}

// ---- KDE's primary output and output order ----

const struct kde_primary_output_v1_interface primaryRequests = {destroyResource};

void unbindPrimary(wl_resource* resource) { forget(compositorOf(resource)->primaryResources, resource); }

void bindPrimary(wl_client* client, void* data, uint32_t version, uint32_t id) {
    TestCompositor* compositor = static_cast<TestCompositor*>(data);
    wl_resource* resource = wl_resource_create(client, &kde_primary_output_v1_interface, (int)version, id);
    wl_resource_set_implementation(resource, &primaryRequests, compositor, unbindPrimary);
    // Kept so that statePrimary can tell clients already bound about a change.
    compositor->primaryResources.push_back(resource);
    // A client that binds after a change gets the current name, since statePrimary updates the
    // same field.
    if (!compositor->primary.empty()) {
        kde_primary_output_v1_send_primary_output(resource, compositor->primary.c_str());
    }
}

const struct kde_output_order_v1_interface orderRequests = {destroyResource};

void bindOrder(wl_client* client, void* data, uint32_t version, uint32_t id) {
    TestCompositor* compositor = static_cast<TestCompositor*>(data);
    wl_resource* resource = wl_resource_create(client, &kde_output_order_v1_interface, (int)version, id);
    // No list and no destroy handler are needed, because the order is sent once here and never
    // changes.
    wl_resource_set_implementation(resource, &orderRequests, compositor, nullptr);
    for (const char* name : compositor->settings.order) {
        kde_output_order_v1_send_output(resource, name);
    }
    kde_output_order_v1_send_done(resource);
}

// ---- the seat: a keyboard with a US keymap that repeats nothing ----

std::string& keymapText = *new std::string;

void unbindKeyboard(wl_resource* resource) { forget(compositorOf(resource)->keyboards, resource); }

const struct wl_keyboard_interface keyboardRequests = {destroyResource};

// Hands over the keymap and the repeat setting at once, before typeKey can send a key that the
// client needs the keymap to read.
void getKeyboard(wl_client* client, wl_resource* resource, uint32_t id) {
    TestCompositor* compositor = compositorOf(resource);
    wl_resource* keyboard = wl_resource_create(client, &wl_keyboard_interface, wl_resource_get_version(resource), id);
    wl_resource_set_implementation(keyboard, &keyboardRequests, compositor, unbindKeyboard);
    compositor->keyboards.push_back(keyboard);
    // The keymap travels as a file descriptor that the client maps, so it needs a file; a memory
    // file leaves nothing on disk.
    int fd = memfd_create("keymap", MFD_CLOEXEC);
    // The terminating zero is written and counted in the size sent, as the text format expects.
    // After a short write no keymap is sent.
    if (fd >= 0 && write(fd, keymapText.c_str(), keymapText.size() + 1) == (ssize_t)(keymapText.size() + 1)) {
        wl_keyboard_send_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, (uint32_t)keymapText.size() + 1);
    }
    if (fd >= 0) {
        // libwayland duplicates the descriptor when it queues the event, so this copy can be
        // closed before the flush.
        close(fd);
    }
    if (wl_resource_get_version(keyboard) >= WL_KEYBOARD_REPEAT_INFO_SINCE_VERSION) {
        // A rate of 0 turns key repeat off, so a slow run cannot turn one press into several.
        wl_keyboard_send_repeat_info(keyboard, 0, 0);
    }
}

// Serves for both the pointer and the touch request. The seat announces a keyboard alone, so
// asking for either is a protocol error.
void noDevice(wl_client*, wl_resource* resource, uint32_t) {
    wl_resource_post_error(resource, WL_SEAT_ERROR_MISSING_CAPABILITY, "the test seat has a keyboard only");
}

const struct wl_seat_interface seatRequests = {noDevice, getKeyboard, noDevice, destroyResource};

void bindSeat(wl_client* client, void* data, uint32_t version, uint32_t id) {
    wl_resource* resource = wl_resource_create(client, &wl_seat_interface, (int)version, id);
    wl_resource_set_implementation(resource, &seatRequests, data, nullptr);
    wl_seat_send_capabilities(resource, WL_SEAT_CAPABILITY_KEYBOARD);
    if (version >= WL_SEAT_NAME_SINCE_VERSION) {
        wl_seat_send_name(resource, "seat0");
    }
}

// Returns 1 once keymapText is filled, or 0 with the reason in why. After a failure the text stays
// empty, so the next start tries again.
int makeKeymap(std::string* why) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_rule_names names = {"evdev", "pc105", "us", nullptr, nullptr};
    xkb_keymap* keymap = context != nullptr ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS)
                                            : nullptr;
    if (keymap != nullptr) {
        char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
        keymapText = text != nullptr ? text : "";
        // The caller owns the string xkbcommon returns and must free it; keymapText has its own
        // copy.
        std::free(text);
        xkb_keymap_unref(keymap);
    }
    xkb_context_unref(context);
    if (keymapText.empty()) {
        *why = "xkbcommon made no US keymap";
        return 0;
    }
    return 1;
}

}  // namespace

// Returns a compositor that listens but has no client yet, or null with the reason in why. The
// caller ends it with stopTestCompositor.
TestCompositor* startTestCompositor(const TestCompositorSettings& settings, std::string* why) {
    // The keymap is made once in a process and shared by the compositors started later.
    if (keymapText.empty() && makeKeymap(why) == 0) {
        return nullptr;
    }
    // A folder of its own in the temporary ones, as the runtime folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "test-compositor.XXXXXX").string();
    // mkdtemp writes the folder's real name over the Xs, so it needs a writable array that ends in
    // zero.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    char* folder = name.data();
    if (mkdtemp(folder) == nullptr) {
        *why = std::string("no runtime folder: ") + std::strerror(errno);
        return nullptr;
    }
    TestCompositor* compositor = new TestCompositor{};
    compositor->settings = settings;
    compositor->primary = settings.primary != nullptr ? settings.primary : "";
    compositor->runtimeDir = folder;
    // A client of -1 means no program was started, and a clientStatus of -1 that none has ended.
    // The other functions tell the states apart by these values.
    compositor->client = -1;
    compositor->clientStatus = -1;
    compositor->display = wl_display_create();
    // The socket goes into XDG_RUNTIME_DIR, which is the compositor's folder.
    setenv("XDG_RUNTIME_DIR", folder, 1);
    // Picks the first free socket name, which runClient later hands to the program.
    const char* socket = compositor->display != nullptr ? wl_display_add_socket_auto(compositor->display) : nullptr;
    // Setting up shared memory also offers wl_shm, the source of the buffers that commit can
    // record.
    if (socket == nullptr || wl_display_init_shm(compositor->display) != 0) {
        *why = "libwayland-server made no socket";
        // Copes with a half-built compositor: the display may be null, no client runs and the
        // lists are empty.
        stopTestCompositor(compositor);
        return nullptr;
    }
    compositor->socket = socket;
    wl_display* display = compositor->display;
    // The number is the highest version a client may bind, so it also bounds the requests and
    // events the handlers above must deal with.
    wl_global_create(display, &wl_compositor_interface, 4, compositor, bindCompositor);
    wl_global_create(display, &xdg_wm_base_interface, 2, compositor, bindShell);
    wl_global_create(display, &zxdg_decoration_manager_v1_interface, 1, compositor, bindDecorations);
    wl_global_create(display, &wl_seat_interface, 5, compositor, bindSeat);
    wl_global_create(display, &wp_viewporter_interface, 1, compositor, bindViewporter);
    wl_global_create(display, &zxdg_output_manager_v1_interface, 3, compositor, bindLogicalOutputs);
    // The optional globals exist only if the case asks for them, so that the program also meets
    // compositors without them.
    if (settings.preferred120 > 0) {
        wl_global_create(display, &wp_fractional_scale_manager_v1_interface, 1, compositor, bindFractionalScales);
    }
    if (settings.primary != nullptr) {
        wl_global_create(display, &kde_primary_output_v1_interface, 2, compositor, bindPrimary);
    }
    if (!settings.order.empty()) {
        wl_global_create(display, &kde_output_order_v1_interface, 1, compositor, bindOrder);
    }
    for (const TestOutputSettings& outputSettings : settings.outputs) {
        // Allocated singly, because the global and its resources keep this pointer as their data
        // and it must not move.
        TestOutput* output = new TestOutput{};
        output->settings = outputSettings;
        // 0 stands for the default, version 4, which is the first with a name event; 3 makes the
        // client rely on xdg-output for names.
        int version = settings.outputVersion > 0 ? settings.outputVersion : 4;
        output->global = wl_global_create(display, &wl_output_interface, version, output, bindOutput);
        compositor->outputs.push_back(output);
    }
    return compositor;
}

// Ends the program if it still runs, then tears down the server and its records. The pointer and
// the surfaces got from it are invalid afterwards.
void stopTestCompositor(TestCompositor* compositor) {
    if (compositor->client > 0 && compositor->clientStatus == -1) {
        kill(compositor->client, SIGKILL);
        // Reaps the killed program so that no zombie stays behind.
        waitpid(compositor->client, &compositor->clientStatus, 0);
    }
    if (compositor->display != nullptr) {
        // Destroying clients and display runs the destroy handlers, which write to the surface and
        // output records. Those may therefore be deleted only after this.
        wl_display_destroy_clients(compositor->display);
        wl_display_destroy(compositor->display);
    }
    for (TestSurface* surface : compositor->surfaces) {
        delete surface;
    }
    for (TestOutput* output : compositor->outputs) {
        delete output;
    }
    // rmdir takes only an empty folder, so it must come after the display is destroyed, which
    // removes the socket and its lock file.
    rmdir(compositor->runtimeDir.c_str());
    delete compositor;
}

// Starts the program without waiting for it. Returns 1, or 0 with the reason in why.
int runClient(TestCompositor* compositor, const char* program, std::string* why) {
    std::vector<std::string> settings;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string setting = *entry;
        std::string name = setting.substr(0, setting.find('='));
        // Dropped so that the program cannot reach the desktop the tests run on: DISPLAY would
        // lead it to an X server, and WAYLAND_SOCKET takes precedence over WAYLAND_DISPLAY. Three
        // of these are set anew below.
        if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "WAYLAND_SOCKET" && name != "XDG_RUNTIME_DIR" &&
            name != "QUELLMAR_VIEWER_BACKEND") {
            settings.push_back(setting);
        }
    }
    settings.push_back("WAYLAND_DISPLAY=" + compositor->socket);
    settings.push_back("XDG_RUNTIME_DIR=" + compositor->runtimeDir);
    settings.push_back("QUELLMAR_VIEWER_BACKEND=wayland");
    std::vector<char*> environment;
    for (std::string& setting : settings) {
        // These pointers lead into the strings of settings, so nothing may be added to that vector
        // from here on until the program is spawned.
        environment.push_back(&setting[0]);
    }
    environment.push_back(nullptr);
    char* arguments[] = {const_cast<char*>(program), nullptr};
    // posix_spawn returns the error number itself instead of setting errno, and it does not search
    // PATH.
    int failed = posix_spawn(&compositor->client, program, nullptr, nullptr, arguments, environment.data());
    if (failed != 0) {
        *why = std::string("cannot run ") + program + ": " + std::strerror(failed);
        // The process id is not specified after a failed spawn; -1 keeps stopTestCompositor from
        // killing a process that is not ours.
        compositor->client = -1;
        return 0;
    }
    return 1;
}

// One round of the server: answers frames, handles requests for at most the given time, and checks
// on the program. Returns 0 once the program has ended, else 1, also before one is started.
int dispatchOnce(TestCompositor* compositor, int milliseconds) {
    // The program has already been reaped, so its id must not be waited for again.
    if (compositor->client > 0 && compositor->clientStatus != -1) {
        return 0;
    }
    // One step of framesToShow answers all the callbacks then waiting. Rounds with no callback use
    // up no step, so a value of 3 lasts until three frames were really asked for.
    if (compositor->framesToShow > 0 && !compositor->frameCallbacks.empty()) {
        compositor->framesToShow -= 1;
        // Destroying a callback makes frameCallbackGone erase it from the list, which would break
        // a loop over the list itself.
        std::vector<wl_resource*> callbacks = compositor->frameCallbacks;
        for (wl_resource* callback : callbacks) {
            wl_callback_send_done(callback, 0);
            wl_resource_destroy(callback);
        }
    }
    // Sends what the test queued since the last round, such as keys or a close, before waiting;
    // otherwise the program might have nothing to react to.
    wl_display_flush_clients(compositor->display);
    wl_event_loop_dispatch(wl_display_get_event_loop(compositor->display), milliseconds);
    // Sends the answers the handlers have just queued, without leaving them to the next round.
    wl_display_flush_clients(compositor->display);
    // waitpid gives 0 while the program still runs, and the status then means nothing, so it is
    // set back to -1.
    if (compositor->client > 0 && waitpid(compositor->client, &compositor->clientStatus, WNOHANG) == 0) {
        compositor->clientStatus = -1;
    }
    return compositor->clientStatus == -1 ? 1 : 0;
}

// Finds a window that is alive and has had at least one frame recorded. The title must match
// exactly, spaces included; the oldest match wins, and null means none yet.
TestSurface* shownToplevel(TestCompositor* compositor, const char* title) {
    for (TestSurface* surface : compositor->surfaces) {
        if (surface->resource != nullptr && surface->toplevel != nullptr && surface->buffers > 0 &&
            surface->title == title) {
            return surface;
        }
    }
    return nullptr;
}

// Stores the name first, for clients that bind later and for homeOutput, and then tells those
// already bound. The events leave with the next dispatchOnce.
void statePrimary(TestCompositor* compositor, const char* name) {
    compositor->primary = name;
    for (wl_resource* resource : compositor->primaryResources) {
        kde_primary_output_v1_send_primary_output(resource, name);
    }
}

void removeOutput(TestCompositor* compositor, const char* name) {
    for (TestOutput* output : compositor->outputs) {
        if (output->removed == 0 && output->settings.name == std::string(name)) {
            // The record is only marked, not deleted, since the client's resources still point to
            // it until it releases them.
            output->removed = 1;
            // Announces the removal but keeps the global itself, so a bind already on its way does
            // not fail. No new primary is stated; the program has to settle on another output
            // itself.
            wl_global_remove(output->global);
        }
    }
}

// Gives the surface keyboard focus and then presses and releases one key. The code is the
// kernel's, such as KEY_ENTER, not the XKB one, which is higher by 8.
void typeKey(TestCompositor* compositor, TestSurface* surface, unsigned evdev) {
    for (wl_resource* keyboard : compositor->keyboards) {
        // Skips all keyboards if the surface is gone, and those of other clients, since the enter
        // event names a surface its receiver must own.
        if (surface->resource == nullptr ||
            wl_resource_get_client(keyboard) != wl_resource_get_client(surface->resource)) {
            continue;
        }
        uint32_t serial = wl_display_next_serial(compositor->display);
        wl_array keys;
        wl_array_init(&keys);
        // Focus has to come before the key, or the client would not know which surface it is meant
        // for. The empty array says that no key is already down.
        wl_keyboard_send_enter(keyboard, serial, surface->resource, &keys);
        wl_array_release(&keys);
        // All zeros: no modifier is held and the first layout is active, whatever was sent before.
        wl_keyboard_send_modifiers(keyboard, serial, 0, 0, 0, 0);
        wl_keyboard_send_key(keyboard, wl_display_next_serial(compositor->display), 1000, evdev,
                             WL_KEYBOARD_KEY_STATE_PRESSED);
        // The times are in milliseconds, so the key is held for 10 ms as far as the client can
        // tell.
        wl_keyboard_send_key(keyboard, wl_display_next_serial(compositor->display), 1010, evdev,
                             WL_KEYBOARD_KEY_STATE_RELEASED);
    }
}

// Only asks, as the close button of a real frame does. The program decides what to do, so the test
// has to keep dispatching until it exits; a window without a toplevel is left alone.
void closeToplevel(TestSurface* surface) {
    if (surface->toplevel != nullptr) {
        xdg_toplevel_send_close(surface->toplevel);
    }
}
