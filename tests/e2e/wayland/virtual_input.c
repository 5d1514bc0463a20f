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
 *   press KEYSYM   the US layout's key of that keysym (Shift_L, Caps_Lock,
 *   release KEYSYM f) pressed or released, with the modifiers it leaves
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
static struct zwp_virtual_keyboard_v1 *keyboard;
static struct xkb_keymap *usKeymap;
static struct xkb_state *usState;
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
    keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(keyboards, seat);
    zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, (uint32_t)size);
    close(fd);
    free(text);
    usKeymap = keymap;
    usState = xkb_state_new(keymap);
    return usState != NULL;
}

/* The key whose first level is the keysym; 0 where the layout has none. */
static xkb_keycode_t keyOf(xkb_keysym_t keysym) {
    for (xkb_keycode_t key = xkb_keymap_min_keycode(usKeymap); key <= xkb_keymap_max_keycode(usKeymap); ++key) {
        const xkb_keysym_t *syms = NULL;
        if (xkb_keymap_key_get_syms_by_level(usKeymap, key, 0, 0, &syms) > 0 && syms[0] == keysym) {
            return key;
        }
    }
    return 0;
}

/* A key press or release as a keyboard sends it: the key, then the
 * modifiers it leaves. */
static int sendKey(const char *name, int down) {
    xkb_keysym_t keysym = xkb_keysym_from_name(name, XKB_KEYSYM_NO_FLAGS);
    xkb_keycode_t key = keysym != XKB_KEY_NoSymbol ? keyOf(keysym) : 0;
    if (key == 0) {
        return 0;
    }
    zwp_virtual_keyboard_v1_key(keyboard, now(), key - 8, down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    xkb_state_update_key(usState, key, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    zwp_virtual_keyboard_v1_modifiers(keyboard, xkb_state_serialize_mods(usState, XKB_STATE_MODS_DEPRESSED),
                                      xkb_state_serialize_mods(usState, XKB_STATE_MODS_LATCHED),
                                      xkb_state_serialize_mods(usState, XKB_STATE_MODS_LOCKED),
                                      xkb_state_serialize_layout(usState, XKB_STATE_LAYOUT_EFFECTIVE));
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
        char name[64];
        if (sscanf(line, "move %d %d", &x, &y) == 2) {
            zwlr_virtual_pointer_v1_motion_absolute(pointer, now(), (uint32_t)(x < 0 ? 0 : x),
                                                    (uint32_t)(y < 0 ? 0 : y), width, height);
        } else if (sscanf(line, "down %d", &n) == 1) {
            zwlr_virtual_pointer_v1_button(pointer, now(), buttonOf(n), WL_POINTER_BUTTON_STATE_PRESSED);
        } else if (sscanf(line, "up %d", &n) == 1) {
            zwlr_virtual_pointer_v1_button(pointer, now(), buttonOf(n), WL_POINTER_BUTTON_STATE_RELEASED);
        } else if (sscanf(line, "press %63s", name) == 1 || sscanf(line, "release %63s", name) == 1) {
            if (sendKey(name, line[0] == 'p') == 0) {
                fprintf(stderr, "virtual_input: the US layout has no key %s\n", name);
                return 2;
            }
        } else {
            fprintf(stderr, "virtual_input: unknown command: %s", line);
            return 2;
        }
        if (line[0] == 'm' || line[0] == 'd' || line[0] == 'u') {
            zwlr_virtual_pointer_v1_frame(pointer);
        }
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
