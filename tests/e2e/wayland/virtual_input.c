/* Input devices for the tests under a wlroots compositor (sway), which has
 * none of its own headless: a pointer through the virtual-pointer protocol,
 * and a keyboard with the US layout through the virtual-keyboard protocol,
 * held for as long as this runs, so the seat keeps a keyboard between the
 * keys that wtype types (each through a keyboard of its own, made and gone
 * with it). Reads commands from stdin, one a line, and answers each with
 * "ok" on stdout once the compositor has taken it:
 *   move X Y     the pointer to X, Y of the output (absolute)
 *   down N       button N pressed (1 left, 2 middle, 3 right, as xdotool)
 *   up N         released
 * Usage: virtual_input WIDTH HEIGHT (the output's size, the extent of the
 * absolute motions). */
#define _GNU_SOURCE
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "virtual-keyboard-unstable-v1-client.h"
#include "wlr-virtual-pointer-unstable-v1-client.h"

static struct zwlr_virtual_pointer_manager_v1 *manager;
static struct zwp_virtual_keyboard_manager_v1 *keyboards;
static struct wl_seat *seat;

static void announce(void *data, struct wl_registry *registry, uint32_t name, const char *interface,
                     uint32_t version) {
    (void)data;
    (void)version;
    if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
    } else if (strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
        keyboards = wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1);
    } else if (strcmp(interface, wl_seat_interface.name) == 0 && seat == NULL) {
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    }
}

static void withdraw(void *data, struct wl_registry *registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener listener = {announce, withdraw};

static uint32_t now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

/* A keyboard with the US layout's keymap; 0 when none could be made. */
static int makeKeyboard(void) {
    struct xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    struct xkb_rule_names names = {NULL, NULL, "us", NULL, NULL};
    struct xkb_keymap *keymap = context != NULL ? xkb_keymap_new_from_names(context, &names, 0) : NULL;
    char *text = keymap != NULL ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : NULL;
    if (text == NULL) {
        return 0;
    }
    size_t size = strlen(text) + 1;
    int fd = memfd_create("keymap", MFD_CLOEXEC);
    if (fd < 0 || write(fd, text, size) != (ssize_t)size) {
        return 0;
    }
    struct zwp_virtual_keyboard_v1 *keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(keyboards, seat);
    zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, (uint32_t)size);
    close(fd);
    free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return 1;
}

static uint32_t buttonOf(int n) { return n == 1 ? BTN_LEFT : n == 2 ? BTN_MIDDLE : BTN_RIGHT; }

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    uint32_t width = (uint32_t)atoi(argv[1]);
    uint32_t height = (uint32_t)atoi(argv[2]);
    struct wl_display *display = wl_display_connect(NULL);
    if (display == NULL) {
        fprintf(stderr, "virtual_input: no compositor answers\n");
        return 1;
    }
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, NULL);
    wl_display_roundtrip(display);
    if (manager == NULL || keyboards == NULL || seat == NULL) {
        fprintf(stderr, "virtual_input: the compositor offers no virtual pointer, virtual keyboard or seat\n");
        return 1;
    }
    if (makeKeyboard() == 0) {
        fprintf(stderr, "virtual_input: no keymap for the keyboard\n");
        return 1;
    }
    struct zwlr_virtual_pointer_v1 *pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    wl_display_roundtrip(display);
    printf("ok\n");
    fflush(stdout);
    char line[128];
    while (fgets(line, sizeof line, stdin) != NULL) {
        int x = 0, y = 0, n = 0;
        if (sscanf(line, "move %d %d", &x, &y) == 2) {
            zwlr_virtual_pointer_v1_motion_absolute(pointer, now(), (uint32_t)(x < 0 ? 0 : x),
                                                    (uint32_t)(y < 0 ? 0 : y), width, height);
        } else if (sscanf(line, "down %d", &n) == 1) {
            zwlr_virtual_pointer_v1_button(pointer, now(), buttonOf(n), WL_POINTER_BUTTON_STATE_PRESSED);
        } else if (sscanf(line, "up %d", &n) == 1) {
            zwlr_virtual_pointer_v1_button(pointer, now(), buttonOf(n), WL_POINTER_BUTTON_STATE_RELEASED);
        } else {
            fprintf(stderr, "virtual_input: unknown command: %s", line);
            return 2;
        }
        zwlr_virtual_pointer_v1_frame(pointer);
        if (wl_display_roundtrip(display) < 0) {
            fprintf(stderr, "virtual_input: the compositor closed the connection\n");
            return 1;
        }
        printf("ok\n");
        fflush(stdout);
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
