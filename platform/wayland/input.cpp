// The seat's keyboard and pointer, as the core's key and mouse events.
//
// Keys: the compositor's keymap through xkbcommon, replaced whenever a new
// one comes (a virtual keyboard sends its own each time it is used), so keys
// are always read with the latest; characters through the locale's compose
// table, so dead keys and compose sequences type what they do on X. The
// client repeats a held key itself, at the rate and delay the compositor
// gives. Keys already down when the keyboard enters are held, not pressed.
//
// The pointer: surface-local positions, scaled to the client area's pixels.
// A held button keeps the pointer on its surface past the window's edge (the
// compositor's implicit grab), as X's own grab does. Wayland has no grab a
// client can take with no button held: SetCapture then covers only the
// motion over the window.
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon-compose.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/core/pacing.h"
#include "platform/wayland/rules.h"
#include "platform/wayland/wayland.h"

namespace {

wl_keyboard* keyboard = nullptr;
wl_pointer* pointer = nullptr;
xkb_context* context = nullptr;
xkb_keymap* keymap = nullptr;
xkb_state* state = nullptr;
xkb_compose_table* composeTable = nullptr;
xkb_compose_state* compose = nullptr;
WindowRecord* keyboardWindow = nullptr;
wl_surface* keyboardSurface = nullptr;
std::vector<unsigned>& heldKeys = *new std::vector<unsigned>;

int repeatRate = 25;     // per second; 0: no repeat
int repeatDelay = 600;   // milliseconds
unsigned repeatingKey = 0;
int repeating = 0;
double nextRepeat = 0.0;  // steady seconds: when the held key repeats next

WindowRecord* pointerWindow = nullptr;
wl_surface* pointerSurface = nullptr;
uint32_t pointerSerial = 0;
double pointerX = 0.0;  // surface-local
double pointerY = 0.0;
unsigned heldButtons = 0;  // MK_LBUTTON, MK_RBUTTON, MK_MBUTTON
wl_cursor_theme* cursorTheme = nullptr;
int cursorThemeScale = 0;
wl_surface* cursorSurface = nullptr;

int holdLost = 0;  // our ungrab ended the hold of the buttons still down

// The message box: the box window the left button went down in (it keeps
// the pointer until the release) and the one the pointer is over.
BoxWindow* boxPressed = nullptr;
BoxWindow* boxHovered = nullptr;

// The pointer in the box's own pixels.
void boxPoint(BoxWindow* top, int* x, int* y) {
    *x = (int)std::floor(pointerX * boxScale(top));
    *y = (int)std::floor(pointerY * boxScale(top));
}

// Tells the box window the pointer entered or left, as it moves.
void boxMotion(BoxWindow* top) {
    int x = 0;
    int y = 0;
    boxPoint(top, &x, &y);
    int localX = 0;
    int localY = 0;
    BoxWindow* under = boxWindowAt(top, x, y, &localX, &localY);
    if (under != boxHovered) {
        if (boxHovered != nullptr) {
            coreBoxPointer(boxHovered, 0);
        }
        boxHovered = under;
        coreBoxPointer(under, 1);
        noteCoreNews();
    }
}

void boxButton(BoxWindow* top, int down) {
    int x = 0;
    int y = 0;
    boxPoint(top, &x, &y);
    int localX = 0;
    int localY = 0;
    if (down != 0) {
        boxPressed = boxWindowAt(top, x, y, &localX, &localY);
        coreBoxButton(boxPressed, 1, localX, localY);
    } else if (boxPressed != nullptr) {
        boxPointIn(boxPressed, x, y, &localX, &localY);
        BoxWindow* pressed = boxPressed;
        boxPressed = nullptr;
        coreBoxButton(pressed, 0, localX, localY);
    }
    noteCoreNews();
}

int held(unsigned key) { return std::find(heldKeys.begin(), heldKeys.end(), key) != heldKeys.end() ? 1 : 0; }

void setHeld(unsigned key, int down) {
    heldKeys.erase(std::remove(heldKeys.begin(), heldKeys.end(), key), heldKeys.end());
    if (down != 0) {
        heldKeys.push_back(key);
    }
}

void armRepeat(unsigned key) {
    repeating = key != 0 && repeatRate > 0 ? 1 : 0;
    repeatingKey = key;
    nextRepeat = repeating != 0 ? steadySeconds() + repeatDelay / 1000.0 : 0.0;
}

// The locale's compose table, as the user's programs on X use it.
void openCompose(void) {
    const char* locale = std::getenv("LC_ALL");
    if (locale == nullptr || *locale == '\0') {
        locale = std::getenv("LC_CTYPE");
    }
    if (locale == nullptr || *locale == '\0') {
        locale = std::getenv("LANG");
    }
    if (locale == nullptr || *locale == '\0') {
        locale = "C";
    }
    composeTable = xkb_compose_table_new_from_locale(context, locale, XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (composeTable != nullptr) {
        compose = xkb_compose_state_new(composeTable, XKB_COMPOSE_STATE_NO_FLAGS);
    }
}

WPARAM waitingAccent = 0;  // a dead key's accent, waiting for the next key

// What a press types, as Win32's TranslateMessage would make it, through the
// locale's compose table: a dead key types nothing yet, its accent waits
// (its dead character, WM_DEADCHAR); the key after it types what the two
// compose to, or, where they do not combine, the accent and then its own
// text. Modifiers leave the accent waiting. Other compose sequences type
// nothing until they end.
void typedText(unsigned key, KeyEvent* event) {
    xkb_keycode_t code = key + 8;
    xkb_keysym_t keysym = xkb_state_key_get_one_sym(state, code);
    char own[64] = "";
    xkb_state_key_get_utf8(state, code, own, sizeof own);
    if (compose == nullptr || keysym == XKB_KEY_NoSymbol ||
        xkb_compose_state_feed(compose, keysym) != XKB_COMPOSE_FEED_ACCEPTED) {
        event->characters = codePointsOf(own);
        return;
    }
    switch (xkb_compose_state_get_status(compose)) {
    case XKB_COMPOSE_COMPOSING:
        if (accentOfDeadKey(keysym) != 0 && waitingAccent == 0) {
            waitingAccent = accentOfDeadKey(keysym);
            event->deadCharacter = waitingAccent;
        }
        return;
    case XKB_COMPOSE_COMPOSED: {
        char text[64] = "";
        xkb_compose_state_get_utf8(compose, text, sizeof text);
        xkb_compose_state_reset(compose);
        waitingAccent = 0;
        event->characters = codePointsOf(text);
        return;
    }
    case XKB_COMPOSE_CANCELLED: {
        xkb_compose_state_reset(compose);
        std::vector<WPARAM> characters;
        if (waitingAccent != 0) {
            characters.push_back(waitingAccent);
        }
        waitingAccent = 0;
        WPARAM accent = accentOfDeadKey(keysym);
        if (accent != 0) {
            characters.push_back(accent);
        } else {
            std::vector<WPARAM> text = codePointsOf(own);
            characters.insert(characters.end(), text.begin(), text.end());
        }
        event->characters = characters;
        return;
    }
    case XKB_COMPOSE_NOTHING:
        break;
    }
    event->characters = codePointsOf(own);
}

void sendKey(unsigned key, int down, int repeat) {
    if (state == nullptr) {
        return;
    }
    KeyEvent event = keyEventOf(state, key, down, repeat);
    if (down != 0) {
        typedText(key, &event);
    }
    noteCoreNews();
    coreKeyEvent(keyboardWindow, event);
}

// ---- the keyboard ----

void keyboardKeymap(void*, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        close(fd);
        return;
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (text == MAP_FAILED) {
        return;
    }
    xkb_keymap* fresh = xkb_keymap_new_from_buffer(context, static_cast<const char*>(text), strnlen(static_cast<const char*>(text), size),
                                                   XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    if (fresh == nullptr) {
        return;
    }
    xkb_state* freshState = xkb_state_new(fresh);
    if (freshState == nullptr) {
        xkb_keymap_unref(fresh);
        return;
    }
    if (state != nullptr) {
        xkb_state_unref(state);
    }
    if (keymap != nullptr) {
        xkb_keymap_unref(keymap);
    }
    // A compose sequence goes on across keymaps: it is made of keysyms, and
    // a virtual keyboard sends a keymap of its own for every key it types.
    keymap = fresh;
    state = freshState;
}

void keyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface* surface, wl_array* keys) {
    keyboardSurface = surface;
    heldKeys.clear();
    const uint32_t* key = static_cast<const uint32_t*>(keys->data);
    for (std::size_t i = 0; i < keys->size / sizeof(uint32_t); ++i) {
        heldKeys.push_back(key[i]);
    }
    keyboardWindow = windowOfSurface(surface);
    if (keyboardWindow != nullptr) {
        noteCoreNews();
        coreFocusChanged(keyboardWindow, 1);
    }
}

void keyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {
    // A dead key's accent still waits when the keyboard comes back, as
    // Win32 keeps it (a virtual keyboard leaves and comes back around every
    // key it types).
    armRepeat(0);
    heldKeys.clear();
    WindowRecord* window = keyboardWindow;
    keyboardWindow = nullptr;
    keyboardSurface = nullptr;
    if (window != nullptr) {
        noteCoreNews();
        coreFocusChanged(window, 0);
    }
}

void keyboardKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t pressed) {
    int down = pressed == WL_KEYBOARD_KEY_STATE_PRESSED ? 1 : 0;
    if (BoxWindow* box = boxWindowOfSurface(keyboardSurface)) {
        if (down != 0 && state != nullptr) {
            noteCoreNews();
            coreBoxKey(box, keyEventOf(state, key, 1, 0).virtualKey);
        }
        return;
    }
    int repeat = down != 0 && held(key) != 0 ? 1 : 0;
    setHeld(key, down);
    if (down != 0 && keymap != nullptr && xkb_keymap_key_repeats(keymap, key + 8) != 0) {
        armRepeat(key);
    } else if (down == 0 && repeating != 0 && repeatingKey == key) {
        armRepeat(0);
    }
    if (keyboardWindow != nullptr) {
        sendKey(key, down, repeat);
    }
}

void keyboardModifiers(void*, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                       uint32_t group) {
    if (state != nullptr) {
        xkb_state_update_mask(state, depressed, latched, locked, 0, 0, group);
    }
}

void keyboardRepeatInfo(void*, wl_keyboard*, int32_t rate, int32_t delay) {
    repeatRate = rate > 0 ? std::min(rate, 1000) : 0;
    repeatDelay = std::max(0, delay);
}

const wl_keyboard_listener keyboardListener = {keyboardKeymap, keyboardEnter,     keyboardLeave,
                                               keyboardKey,    keyboardModifiers, keyboardRepeatInfo};

// ---- the pointer ----

// The arrow of the cursor theme (XCURSOR_THEME, XCURSOR_SIZE), at the
// window's scale.
void setCursor(WindowRecord* window) {
    WaylandGlobals& globals = wayland();
    int scale = 1;
    if (WaylandWindow* native = waylandOf(window)) {
        scale = std::max(1, native->outputScale);
    }
    if (cursorTheme == nullptr || cursorThemeScale != scale) {
        if (cursorTheme != nullptr) {
            wl_cursor_theme_destroy(cursorTheme);
        }
        const char* sizeText = std::getenv("XCURSOR_SIZE");
        int size = sizeText != nullptr ? std::atoi(sizeText) : 0;
        cursorTheme = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), (size > 0 ? size : 24) * scale, globals.shm);
        cursorThemeScale = scale;
    }
    wl_cursor* cursor = nullptr;
    if (cursorTheme != nullptr) {
        cursor = wl_cursor_theme_get_cursor(cursorTheme, "left_ptr");
        if (cursor == nullptr) {
            cursor = wl_cursor_theme_get_cursor(cursorTheme, "default");
        }
    }
    if (cursor == nullptr || cursor->image_count == 0) {
        return;
    }
    wl_cursor_image* image = cursor->images[0];
    wl_buffer* buffer = wl_cursor_image_get_buffer(image);
    if (buffer == nullptr) {
        return;
    }
    if (cursorSurface == nullptr) {
        cursorSurface = wl_compositor_create_surface(globals.compositor);
    }
    wl_surface_set_buffer_scale(cursorSurface, scale);
    wl_surface_attach(cursorSurface, buffer, 0, 0);
    wl_surface_damage(cursorSurface, 0, 0, (int32_t)image->width, (int32_t)image->height);
    wl_surface_commit(cursorSurface);
    wl_pointer_set_cursor(pointer, pointerSerial, cursorSurface, (int32_t)image->hotspot_x / scale,
                          (int32_t)image->hotspot_y / scale);
}

WPARAM keyFlags(void) {
    if (state == nullptr) {
        return 0;
    }
    return (xkb_state_mod_name_is_active(state, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0 ? MK_SHIFT : 0) |
           (xkb_state_mod_name_is_active(state, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0 ? MK_CONTROL : 0);
}

// The pointer in the window's client pixels: the surface's units scaled to
// the buffer's.
void clientPoint(WindowRecord* window, int* x, int* y) {
    WaylandWindow* native = waylandOf(window);
    double unitX = (double)native->bufferWidth / std::max(1, native->logicalWidth);
    double unitY = (double)native->bufferHeight / std::max(1, native->logicalHeight);
    *x = (int)std::floor(pointerX * unitX);
    *y = (int)std::floor(pointerY * unitY);
}

void sendMouse(UINT message, WPARAM flags) {
    if (pointerWindow == nullptr) {
        return;
    }
    int x = 0;
    int y = 0;
    clientPoint(pointerWindow, &x, &y);
    noteCoreNews();
    coreMouseEvent(pointerWindow, message, flags, x, y, clientX(pointerWindow) + x, clientY(pointerWindow) + y);
}

void pointerEnter(void*, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    pointerSerial = serial;
    pointerSurface = surface;
    pointerX = wl_fixed_to_double(x);
    pointerY = wl_fixed_to_double(y);
    pointerWindow = windowOfSurface(surface);
    if (BoxWindow* box = boxWindowOfSurface(surface)) {
        setCursor(nullptr);
        boxMotion(box);
        return;
    }
    if (pointerWindow != nullptr) {
        setCursor(pointerWindow);
        sendMouse(WM_MOUSEMOVE, heldButtons | keyFlags());
    }
}

void pointerLeave(void*, wl_pointer*, uint32_t, wl_surface*) {
    if (boxHovered != nullptr) {
        coreBoxPointer(boxHovered, 0);
        boxHovered = nullptr;
    }
    boxPressed = nullptr;
    pointerWindow = nullptr;
    pointerSurface = nullptr;
    heldButtons = 0;
    holdLost = 0;
}

void pointerMotion(void*, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    pointerX = wl_fixed_to_double(x);
    pointerY = wl_fixed_to_double(y);
    if (BoxWindow* box = boxWindowOfSurface(pointerSurface)) {
        boxMotion(box);
        return;
    }
    sendMouse(WM_MOUSEMOVE, heldButtons | keyFlags());
}

void pointerButton(void*, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t pressed) {
    int down = pressed == WL_POINTER_BUTTON_STATE_PRESSED ? 1 : 0;
    if (BoxWindow* box = boxWindowOfSurface(pointerSurface)) {
        if (button == BTN_LEFT) {
            boxButton(box, down);
        }
        return;
    }
    WPARAM flag = button == BTN_LEFT ? MK_LBUTTON : button == BTN_RIGHT ? MK_RBUTTON : button == BTN_MIDDLE ? MK_MBUTTON : 0;
    if (flag == 0) {
        return;
    }
    heldButtons = down != 0 ? heldButtons | flag : heldButtons & ~flag;
    if (heldButtons == 0) {
        holdLost = 0;
    }
    UINT message = flag == MK_LBUTTON   ? (down != 0 ? WM_LBUTTONDOWN : WM_LBUTTONUP)
                   : flag == MK_RBUTTON ? (down != 0 ? WM_RBUTTONDOWN : WM_RBUTTONUP)
                                        : (down != 0 ? WM_MBUTTONDOWN : WM_MBUTTONUP);
    sendMouse(message, heldButtons | keyFlags());
}

void pointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void pointerFrame(void*, wl_pointer*) {}
void pointerAxisSource(void*, wl_pointer*, uint32_t) {}
void pointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void pointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
void pointerAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}

const wl_pointer_listener pointerListener = {pointerEnter, pointerLeave,      pointerMotion,   pointerButton,
                                             pointerAxis,  pointerFrame,      pointerAxisSource, pointerAxisStop,
                                             pointerAxisDiscrete, pointerAxisValue120};

void seatCapabilities(void*, wl_seat* seat, uint32_t capabilities) {
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0 && keyboard == nullptr) {
        keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(keyboard, &keyboardListener, nullptr);
    } else if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) == 0 && keyboard != nullptr) {
        wl_keyboard_release(keyboard);
        keyboard = nullptr;
        keyboardWindow = nullptr;
        keyboardSurface = nullptr;
        armRepeat(0);
    }
    if ((capabilities & WL_SEAT_CAPABILITY_POINTER) != 0 && pointer == nullptr) {
        pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(pointer, &pointerListener, nullptr);
    } else if ((capabilities & WL_SEAT_CAPABILITY_POINTER) == 0 && pointer != nullptr) {
        wl_pointer_release(pointer);
        pointer = nullptr;
        pointerWindow = nullptr;
        pointerSurface = nullptr;
        heldButtons = 0;
    }
}

void seatName(void*, wl_seat*, const char*) {}

const wl_seat_listener seatListener = {seatCapabilities, seatName};

}  // namespace

void bindSeat(wl_seat* seat) {
    if (context == nullptr) {
        context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        openCompose();
    }
    wl_seat_add_listener(seat, &seatListener, nullptr);
}

void releaseSeat(void) {
    if (keyboard != nullptr) {
        wl_keyboard_release(keyboard);
        keyboard = nullptr;
    }
    if (pointer != nullptr) {
        wl_pointer_release(pointer);
        pointer = nullptr;
    }
    if (cursorSurface != nullptr) {
        wl_surface_destroy(cursorSurface);
        cursorSurface = nullptr;
    }
    if (cursorTheme != nullptr) {
        wl_cursor_theme_destroy(cursorTheme);
        cursorTheme = nullptr;
    }
    keyboardWindow = pointerWindow = nullptr;
}

int repeatTimeout(void) {
    if (repeating == 0) {
        return -1;
    }
    double left = nextRepeat - steadySeconds();
    return left <= 0.0 ? 0 : (int)(left * 1000.0) + 1;
}

void repeatKeys(void) {
    if (repeating == 0 || steadySeconds() < nextRepeat) {
        return;
    }
    if (keyboardWindow == nullptr || held(repeatingKey) == 0) {
        armRepeat(0);
        return;
    }
    // A late wake repeats no faster than the rate: a few at most, and the
    // next one a whole interval on.
    double interval = 1.0 / repeatRate;
    double now = steadySeconds();
    int due = std::min(4, 1 + (int)((now - nextRepeat) / interval));
    for (int i = 0; i < due; ++i) {
        sendKey(repeatingKey, 1, 1);
    }
    nextRepeat = std::max(nextRepeat + due * interval, now + interval / 2);
}

void forgetInputOf(WindowRecord* window) {
    if (keyboardWindow == window) {
        keyboardWindow = nullptr;
        armRepeat(0);
    }
    if (pointerWindow == window) {
        pointerWindow = nullptr;
    }
}

void forgetBoxInput(BoxWindow* window) {
    // The box's own window goes with all of its windows.
    boxPressed = nullptr;
    boxHovered = nullptr;
    (void)window;
}

// No client takes a grab of the pointer on Wayland.
int backendGrabPointer(WindowRecord*) { return 0; }

void backendUngrabPointer(void) {
    if (heldButtons != 0) {
        holdLost = 1;
    }
}

int backendButtonHoldsPointer(void) { return heldButtons != 0 && holdLost == 0 ? 1 : 0; }
