// Keys: Win32's virtual key from the key's keysym, its set-1 scan code from
// the key code, its text through the input method (dead keys and compose
// sequences included), and whether it was down already. X's auto-repeat
// comes as presses alone (detectable auto-repeat), so every press has
// exactly one release.
#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <clocale>
#include <string>
#include <vector>

#include "platform/x11/x11.h"

namespace {

XIM inputMethod = nullptr;
unsigned char heldKeys[256] = {};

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

// The text a key press types: through the window's input context where
// there is one, else Latin-1 from XLookupString or the keysym's own code point.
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
    int length = XLookupString(&key, buffer, sizeof buffer, &keysym, nullptr);
    std::vector<WPARAM> points;
    for (int i = 0; i < length; ++i) {
        points.push_back((unsigned char)buffer[i]);
    }
    if (points.empty() && (keysym & 0xFF000000) == 0x01000000) {
        points.push_back(keysym & 0x00FFFFFF);
    }
    return points;
}

}  // namespace

void openInputMethod(void) {
    Display* display = xDisplay();
    int supported = 0;
    XkbSetDetectableAutoRepeat(display, True, &supported);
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

XIC createInputContext(Window window, long* filterEvents) {
    *filterEvents = 0;
    if (inputMethod == nullptr) {
        return nullptr;
    }
    XIC context = XCreateIC(inputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, window,
                            XNFocusWindow, window, nullptr);
    if (context != nullptr && XGetICValues(context, XNFilterEvents, filterEvents, nullptr) != nullptr) {
        *filterEvents = 0;
    }
    return context;
}

void forgetHeldKeys(void) {
    for (unsigned char& held : heldKeys) {
        held = 0;
    }
}

void translateKey(WindowRecord* window, XKeyEvent& key, int filtered) {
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
    // A press the input method took (a dead key) types nothing by itself.
    if (down != 0 && filtered == 0) {
        event.characters = textOf(window, key);
    }
    coreKeyEvent(window, event);
}
