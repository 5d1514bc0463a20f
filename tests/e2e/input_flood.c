/* input_flood: floods the X server with input through XTEST, as fast as the
 * server takes it, and returns once the server has made every event.
 *
 *   input_flood keys KEYSYM COUNT
 *       COUNT presses and releases of the key that types KEYSYM (e.g. p).
 *   input_flood clicks BUTTONS COUNT [wiggle]
 *       COUNT presses and releases, of each button of the comma-separated
 *       list BUTTONS in turn (e.g. 2,3,8,9), where the pointer is; with
 *       "wiggle", the pointer moves by one pixel before each press, to and
 *       fro, so motion comes between the clicks.
 *
 * Exits 0 once the server has processed the whole flood. */
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Requests are sent in batches, each followed by a round trip, so the
 * server's backlog of this client stays small. */
static const int batch = 2000;

static int usage(const char* program)
{
    fprintf(stderr, "usage: %s keys KEYSYM COUNT | clicks BUTTONS COUNT [wiggle]\n", program);
    return 2;
}

int main(int argc, char** argv)
{
    if (argc < 4) {
        return usage(argv[0]);
    }
    long count = strtol(argv[3], NULL, 10);
    int keys = strcmp(argv[1], "keys") == 0;
    int clicks = strcmp(argv[1], "clicks") == 0;
    int wiggle = clicks && argc == 5 && strcmp(argv[4], "wiggle") == 0;
    if ((!keys && !clicks) || count <= 0 || argc > (clicks ? 5 : 4) || (argc == 5 && !wiggle)) {
        return usage(argv[0]);
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "input_flood: cannot open display\n");
        return 1;
    }
    int eventBase, errorBase, major, minor;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        fprintf(stderr, "input_flood: the server has no XTEST\n");
        return 1;
    }

    unsigned int keycode = 0;
    unsigned int buttons[16];
    int buttonCount = 0;
    if (keys) {
        KeySym keysym = XStringToKeysym(argv[2]);
        keycode = keysym != NoSymbol ? XKeysymToKeycode(display, keysym) : 0;
        if (keycode == 0) {
            fprintf(stderr, "input_flood: no key types %s\n", argv[2]);
            return 1;
        }
    } else {
        char* list = argv[2];
        while (*list != '\0' && buttonCount < 16) {
            char* end;
            long button = strtol(list, &end, 10);
            if (end == list || button < 1 || button > 255 || (*end != ',' && *end != '\0')) {
                return usage(argv[0]);
            }
            buttons[buttonCount++] = (unsigned int)button;
            list = *end == ',' ? end + 1 : end;
        }
        if (buttonCount == 0) {
            return usage(argv[0]);
        }
    }

    for (long i = 0; i < count; ++i) {
        if (keys) {
            XTestFakeKeyEvent(display, keycode, True, CurrentTime);
            XTestFakeKeyEvent(display, keycode, False, CurrentTime);
        } else {
            unsigned int button = buttons[i % buttonCount];
            if (wiggle) {
                XTestFakeRelativeMotionEvent(display, i % 2 == 0 ? 1 : -1, 0, CurrentTime);
            }
            XTestFakeButtonEvent(display, button, True, CurrentTime);
            XTestFakeButtonEvent(display, button, False, CurrentTime);
        }
        if ((i + 1) % batch == 0) {
            XSync(display, False);
        }
    }
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
