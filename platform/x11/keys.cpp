// Keys: Win32's virtual key from the key's keysym, its set-1 scan code from
// the key code, its text through the input method (dead keys and compose
// sequences included), and whether it was down already. X's auto-repeat
// comes as presses alone (detectable auto-repeat), so every press has
// exactly one release. The input method opens with the first key: the
// notice before the window needs none.
#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <clocale>
#include <string>
#include <vector>

#include "platform/x11/x11.h"

namespace {

XIM inputMethod = nullptr;
int inputMethodTried = 0;
unsigned char heldKeys[256] = {};
// The accent of the dead key pressed last, while it waits for the key that
// completes it; 0 when none waits.
WPARAM waitingAccent = 0;

// A dead key's accent as a character of its own, as Win32 gives it in
// WM_DEADCHAR: the spacing form of the mark.
struct DeadKey {
    KeySym keysym;
    WPARAM accent;
};
const DeadKey deadKeys[] = {
    {XK_dead_grave, 0x60},   {XK_dead_acute, 0xB4},      {XK_dead_circumflex, 0x5E}, {XK_dead_tilde, 0x7E},
    {XK_dead_macron, 0xAF},  {XK_dead_breve, 0x2D8},     {XK_dead_abovedot, 0x2D9},  {XK_dead_diaeresis, 0xA8},
    {XK_dead_abovering, 0xB0}, {XK_dead_doubleacute, 0x2DD}, {XK_dead_caron, 0x2C7}, {XK_dead_cedilla, 0xB8},
    {XK_dead_ogonek, 0x2DB},
};

WPARAM accentOf(KeySym keysym) {
    for (const DeadKey& dead : deadKeys) {
        if (dead.keysym == keysym) {
            return dead.accent;
        }
    }
    return 0;
}

struct KeyMapping {
    KeySym keysym;
    WPARAM virtualKey;
};

const KeyMapping keyMappings[] = {
    {XK_BackSpace, 0x08},         {XK_Tab, 0x09},           {XK_ISO_Left_Tab, 0x09},    {XK_Return, 0x0D},
    {XK_KP_Enter, 0x0D},          {XK_Escape, 0x1B},        {XK_space, 0x20},           {XK_Prior, 0x21},
    {XK_Next, 0x22},              {XK_End, 0x23},           {XK_Home, 0x24},            {XK_Left, 0x25},
    {XK_Up, 0x26},                {XK_Right, 0x27},         {XK_Down, 0x28},            {XK_Insert, 0x2D},
    {XK_Delete, 0x2E},            {XK_Shift_L, VK_SHIFT},   {XK_Shift_R, VK_SHIFT},     {XK_Control_L, VK_CONTROL},
    {XK_Control_R, VK_CONTROL},   {XK_Alt_L, VK_MENU},      {XK_Alt_R, VK_MENU},        {XK_ISO_Level3_Shift, VK_MENU},
    {XK_Caps_Lock, 0x14},         {XK_Pause, 0x13},         {XK_semicolon, 0xBA},       {XK_equal, 0xBB},
    {XK_comma, 0xBC},             {XK_minus, 0xBD},         {XK_period, 0xBE},          {XK_slash, 0xBF},
    {XK_grave, 0xC0},             {XK_bracketleft, 0xDB},   {XK_backslash, 0xDC},       {XK_bracketright, 0xDD},
    {XK_apostrophe, 0xDE},
};

WPARAM virtualKeyOf(KeySym keysym) {
    if (keysym >= XK_a && keysym <= XK_z) {
        return 'A' + (keysym - XK_a);
    }
    if (keysym >= XK_A && keysym <= XK_Z) {
        return 'A' + (keysym - XK_A);
    }
    if (keysym >= XK_0 && keysym <= XK_9) {
        return '0' + (keysym - XK_0);
    }
    if (keysym >= XK_F1 && keysym <= XK_F12) {
        return 0x70 + (keysym - XK_F1);
    }
    for (const KeyMapping& mapping : keyMappings) {
        if (mapping.keysym == keysym) {
            return mapping.virtualKey;
        }
    }
    return 0;
}

// The key as its unshifted keysym in the layout in use; a key of a layout
// without Latin letters (Russian) has the virtual key of the first layout's.
WPARAM virtualKeyOfCode(unsigned keycode, unsigned state) {
    Display* display = xDisplay();
    WPARAM virtualKey = virtualKeyOf(XkbKeycodeToKeysym(display, keycode, XkbGroupForCoreState(state), 0));
    return virtualKey != 0 ? virtualKey : virtualKeyOf(XkbKeycodeToKeysym(display, keycode, 0, 0));
}

// Set-1 scan codes: an evdev key code less 8 is one, up to the keypad; the
// keys beyond have the code of their older twin, marked extended.
struct ExtendedKey {
    unsigned evdev;
    int scanCode;
};
const ExtendedKey extendedKeys[] = {
    {96, 0x1C},  {97, 0x1D},  {98, 0x35},  {99, 0x37},  {100, 0x38}, {102, 0x47}, {103, 0x48},
    {104, 0x49}, {105, 0x4B}, {106, 0x4D}, {107, 0x4F}, {108, 0x50}, {109, 0x51}, {110, 0x52},
    {111, 0x53}, {125, 0x5B}, {126, 0x5C}, {127, 0x5D},
};
const unsigned lastPlainKey = 88;  // F12

void scanCodeOf(unsigned keycode, KeyEvent* key) {
    unsigned evdev = keycode >= 8 ? keycode - 8 : 0;
    key->scanCode = evdev <= lastPlainKey ? (int)evdev : 0;
    key->extended = 0;
    for (const ExtendedKey& extended : extendedKeys) {
        if (extended.evdev == evdev) {
            key->scanCode = extended.scanCode;
            key->extended = 1;
        }
    }
}

// Code points of UTF-8 text; malformed bytes are skipped.
std::vector<WPARAM> codePoints(const char* text, int length) {
    std::vector<WPARAM> points;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = p + length;
    while (p < end) {
        unsigned c = *p;
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || p + extra >= end) {
            ++p;
            continue;
        }
        unsigned point = extra == 0 ? c : c & (0x3F >> extra);
        int i = 1;
        for (; i <= extra && (p[i] & 0xC0) == 0x80; ++i) {
            point = (point << 6) | (p[i] & 0x3F);
        }
        if (i <= extra) {
            p += i;
            continue;
        }
        points.push_back(point);
        p += extra + 1;
    }
    return points;
}

// The text the key types by itself, as the layout gives it without an
// input method: Latin-1 from XLookupString or the keysym's own code point.
std::vector<WPARAM> plainText(XKeyEvent& key, KeySym* keysym) {
    char buffer[64];
    *keysym = NoSymbol;
    int length = XLookupString(&key, buffer, sizeof buffer, keysym, nullptr);
    std::vector<WPARAM> points;
    for (int i = 0; i < length; ++i) {
        points.push_back((unsigned char)buffer[i]);
    }
    if (points.empty() && (*keysym & 0xFF000000) == 0x01000000) {
        points.push_back(*keysym & 0x00FFFFFF);
    }
    return points;
}

}  // namespace

// The text a key press types: through the window's input context where
// there is one, else as the layout gives it.
std::vector<WPARAM> textOf(WindowRecord* window, XKeyEvent& key) {
    char buffer[64];
    KeySym keysym = NoSymbol;
    XIC context = window->native->inputContext;
    if (context != nullptr) {
        Status status = 0;
        int length = Xutf8LookupString(context, &key, buffer, sizeof buffer, &keysym, &status);
        if (status == XBufferOverflow) {
            std::vector<char> larger(length);
            length = Xutf8LookupString(context, &key, larger.data(), length, &keysym, &status);
            return codePoints(larger.data(), length);
        }
        return status == XLookupChars || status == XLookupBoth ? codePoints(buffer, length) : std::vector<WPARAM>();
    }
    return plainText(key, &keysym);
}

void startKeys(void) {
    int supported = 0;
    XkbSetDetectableAutoRepeat(xDisplay(), True, &supported);
}

void openInputMethod(void) {
    Display* display = xDisplay();
    // The input method follows the user's locale; the program's own stays
    // as it was.
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    std::string previous = current != nullptr ? current : "C";
    if (std::setlocale(LC_CTYPE, "") != nullptr && XSupportsLocale() != False) {
        XSetLocaleModifiers("");
        inputMethod = XOpenIM(display, nullptr, nullptr, nullptr);
        if (inputMethod == nullptr) {
            // XMODIFIERS may name an input method server that is not running:
            // Xlib's own, which still composes, then.
            XSetLocaleModifiers("@im=none");
            inputMethod = XOpenIM(display, nullptr, nullptr, nullptr);
        }
    }
    std::setlocale(LC_CTYPE, previous.c_str());
}

void ensureInputContext(WindowRecord* window, int focused, long eventMask) {
    NativeWindow* native = window->native;
    if (native->inputContextTried != 0) {
        return;
    }
    native->inputContextTried = 1;
    if (inputMethodTried == 0) {
        inputMethodTried = 1;
        openInputMethod();
    }
    if (inputMethod == nullptr) {
        return;
    }
    native->inputContext = XCreateIC(inputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                                     XNClientWindow, native->window, XNFocusWindow, native->window, nullptr);
    if (native->inputContext == nullptr) {
        return;
    }
    long filterEvents = 0;
    if (XGetICValues(native->inputContext, XNFilterEvents, &filterEvents, nullptr) == nullptr &&
        (filterEvents & ~eventMask) != 0) {
        XSelectInput(xDisplay(), native->window, eventMask | filterEvents);
    }
    if (focused != 0) {
        XSetICFocus(native->inputContext);
    }
}

void forgetHeldKeys(void) {
    for (unsigned char& held : heldKeys) {
        held = 0;
    }
}

namespace {

// What a press types, as Win32's TranslateMessage would make it. A dead
// key types nothing yet: its accent waits (WM_DEADCHAR). The key after it
// types what the input method composed of the two; where they do not
// combine, the input method swallows that key, so its own text is taken
// from the layout, after the accent. Shift and the other modifiers leave
// the accent waiting. Without an input method nothing composes.
void typedText(WindowRecord* window, XKeyEvent& key, int filtered, const std::vector<WPARAM>* composition,
               KeyEvent* event) {
    KeySym keysym = NoSymbol;
    XKeyEvent copy = key;
    std::vector<WPARAM> own = plainText(copy, &keysym);
    if (IsModifierKey(keysym)) {
        return;
    }
    WPARAM accent = accentOf(keysym);
    if (composition != nullptr) {
        event->characters = *composition;
        waitingAccent = 0;
        return;
    }
    if (accent != 0 && waitingAccent == 0) {
        event->deadCharacter = accent;
        waitingAccent = accent;
        return;
    }
    std::vector<WPARAM> characters = filtered != 0 ? (waitingAccent != 0 ? own : std::vector<WPARAM>())
                                                   : textOf(window, key);
    if (accent != 0) {
        characters.assign(1, accent);
    } else if (keysym == XK_space && waitingAccent != 0) {
        characters.clear();  // Space after a dead key gives the accent alone
    }
    if (waitingAccent != 0 && (accent != 0 || keysym == XK_space || !characters.empty())) {
        characters.insert(characters.begin(), waitingAccent);
        waitingAccent = 0;
    }
    event->characters = characters;
}

}  // namespace

void translateKey(WindowRecord* window, XKeyEvent& key, int filtered, const std::vector<WPARAM>* composition) {
    int down = key.type == KeyPress ? 1 : 0;
    // The input method's own event: a composition's text, with no key.
    if (key.keycode == 0) {
        if (down != 0) {
            coreCharacters(window, textOf(window, key));
        }
        return;
    }
    KeyEvent event;
    event.down = down;
    unsigned keycode = key.keycode & 0xFF;
    event.repeat = down != 0 && heldKeys[keycode] != 0 ? 1 : 0;
    heldKeys[keycode] = (unsigned char)down;
    event.virtualKey = virtualKeyOfCode(key.keycode, key.state);
    scanCodeOf(key.keycode, &event);
    // The state X gives is the one before the event; the modifiers are
    // reported as the key leaves them.
    event.modifiers.shift = (key.state & ShiftMask) != 0 ? 1 : 0;
    event.modifiers.control = (key.state & ControlMask) != 0 ? 1 : 0;
    event.modifiers.alt = (key.state & Mod1Mask) != 0 ? 1 : 0;
    event.modifiers.capsLock = (key.state & LockMask) != 0 ? 1 : 0;
    KeySym own = XkbKeycodeToKeysym(xDisplay(), key.keycode, XkbGroupForCoreState(key.state), 0);
    if (event.virtualKey == VK_SHIFT) {
        event.modifiers.shift = down;
    } else if (event.virtualKey == VK_CONTROL) {
        event.modifiers.control = down;
    } else if (own == XK_Alt_L || own == XK_Alt_R) {
        event.modifiers.alt = down;
    } else if (event.virtualKey == 0x14 && down != 0) {
        event.modifiers.capsLock = 1 - event.modifiers.capsLock;
    }
    event.deadCharacter = 0;
    if (down != 0) {
        typedText(window, key, filtered, composition, &event);
    }
    coreKeyEvent(window, event);
}
