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
#include "platform/xkb/keys.h"

namespace {

XIM inputMethod = nullptr;
int inputMethodTried = 0;
unsigned char heldKeys[256] = {};
// The accent of the dead key pressed last, while it waits for the key that
// completes it; 0 when none waits.
WPARAM waitingAccent = 0;

// The key as its unshifted keysym in the layout in use; a key of a layout
// without Latin letters (Russian) has the virtual key of the first layout's.
WPARAM virtualKeyOfCode(unsigned keycode, unsigned state) {
    Display* display = xDisplay();
    WPARAM virtualKey = virtualKeyOfKeysym(XkbKeycodeToKeysym(display, keycode, XkbGroupForCoreState(state), 0));
    return virtualKey != 0 ? virtualKey : virtualKeyOfKeysym(XkbKeycodeToKeysym(display, keycode, 0, 0));
}

// X numbers its keys as evdev does, plus 8.
void scanCodeOf(unsigned keycode, KeyEvent* key) { scanCodeOfEvdev(keycode >= 8 ? keycode - 8 : 0, key); }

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
            return codePointsOf(larger.data(), length);
        }
        return status == XLookupChars || status == XLookupBoth ? codePointsOf(buffer, length) : std::vector<WPARAM>();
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
    WPARAM accent = accentOfDeadKey(keysym);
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
