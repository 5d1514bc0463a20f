// The thread's message queue: SDL events become window messages in our own
// queue, from which PeekMessageA and GetMessageA take them in order; quit and
// paint are generated when nothing else waits, as on Win32.
#include <algorithm>
#include <deque>
#include <vector>

#include "platform/sdl/internal.h"

namespace {

struct QueuedMessage {
    MSG msg;
    // For a key-down: the characters TranslateMessage turns it into.
    std::vector<WPARAM> characters;
    int takesText;  // a following SDL text event supplies the characters
    int outside;    // a mouse message from outside the client area
    unsigned serial;
};

// A key-down that was taken out of the queue, kept for TranslateMessage.
struct TakenKey {
    MSG msg;
    std::vector<WPARAM> characters;
    int valid;
};

std::deque<QueuedMessage> queue;
unsigned nextSerial = 1;
unsigned textSerial = 0;  // the key-down waiting for its text, 0 if none
TakenKey takenKey = {};
int quitPosted = 0;
int quitCode = 0;
int closeRequested = 0;  // SDL_QUIT came while no window existed
int mouseButtons = 0;    // MK_ flags of the buttons held
int grabMayBeLost = 0;   // SDL handled an event on which it drops its pointer grab
POINT lastMouseScreen = {0, 0};

// Win32 virtual keys of the keys whose SDL keycode is not their character.
const WPARAM vkBack = 0x08;
const WPARAM vkTab = 0x09;
const WPARAM vkReturn = 0x0D;
const WPARAM vkEscape = 0x1B;
const WPARAM vkSpace = 0x20;

struct KeyMapping {
    SDL_Keycode key;
    WPARAM virtualKey;
};

const KeyMapping keyMappings[] = {
    {SDLK_BACKSPACE, vkBack}, {SDLK_TAB, vkTab},         {SDLK_RETURN, vkReturn},  {SDLK_KP_ENTER, vkReturn},
    {SDLK_ESCAPE, vkEscape},  {SDLK_SPACE, vkSpace},     {SDLK_PAGEUP, 0x21},      {SDLK_PAGEDOWN, 0x22},
    {SDLK_END, 0x23},         {SDLK_HOME, 0x24},         {SDLK_LEFT, 0x25},        {SDLK_UP, 0x26},
    {SDLK_RIGHT, 0x27},       {SDLK_DOWN, 0x28},         {SDLK_INSERT, 0x2D},      {SDLK_DELETE, 0x2E},
    {SDLK_LSHIFT, VK_SHIFT},  {SDLK_RSHIFT, VK_SHIFT},   {SDLK_LCTRL, VK_CONTROL}, {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU},     {SDLK_RALT, VK_MENU},      {SDLK_CAPSLOCK, 0x14},    {SDLK_PAUSE, 0x13},
    {SDLK_SEMICOLON, 0xBA},   {SDLK_EQUALS, 0xBB},       {SDLK_COMMA, 0xBC},       {SDLK_MINUS, 0xBD},
    {SDLK_PERIOD, 0xBE},      {SDLK_SLASH, 0xBF},        {SDLK_BACKQUOTE, 0xC0},   {SDLK_LEFTBRACKET, 0xDB},
    {SDLK_BACKSLASH, 0xDC},   {SDLK_RIGHTBRACKET, 0xDD}, {SDLK_QUOTE, 0xDE},
};

WPARAM virtualKeyOf(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) {
        return 'A' + (key - SDLK_a);
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return '0' + (key - SDLK_0);
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return 0x70 + (key - SDLK_F1);
    }
    for (const KeyMapping& mapping : keyMappings) {
        if (mapping.key == key) {
            return mapping.virtualKey;
        }
    }
    return 0;
}

int keyWithAlt = 0;  // a key went down while Alt was held

int altOnly(Uint16 mod) { return (mod & KMOD_ALT) != 0 && (mod & KMOD_CTRL) == 0 ? 1 : 0; }
int controlOnly(Uint16 mod) { return (mod & KMOD_CTRL) != 0 && (mod & KMOD_ALT) == 0 ? 1 : 0; }

// The character a key gives by itself, where SDL's text input gives none:
// Escape, Return, Backspace and Tab, and Ctrl+letter as a control code.
WPARAM controlCharacterOf(WPARAM virtualKey, Uint16 mod) {
    if (controlOnly(mod) != 0 && virtualKey >= 'A' && virtualKey <= 'Z') {
        return virtualKey - 'A' + 1;
    }
    if (virtualKey == vkEscape || virtualKey == vkReturn || virtualKey == vkBack || virtualKey == vkTab) {
        return virtualKey;
    }
    return 0;
}

// Code points of UTF-8 text; malformed bytes are skipped.
std::vector<WPARAM> codePoints(const char* text) {
    std::vector<WPARAM> points;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        unsigned c = *p;
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0) {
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

QueuedMessage& enqueue(WindowRecord* window, UINT message, WPARAM wParam, LPARAM lParam) {
    QueuedMessage entry;
    entry.msg.hwnd = window != nullptr ? handleOf(window) : nullptr;
    entry.msg.message = message;
    entry.msg.wParam = wParam;
    entry.msg.lParam = lParam;
    entry.msg.time = SDL_GetTicks();
    entry.msg.pt = lastMouseScreen;
    entry.takesText = 0;
    entry.outside = 0;
    entry.serial = nextSerial++;
    queue.push_back(entry);
    return queue.back();
}

// What the window system sends rather than posts: size changes, activation
// and the close box, delivered by the next PeekMessageA or GetMessageA
// before it looks at the queue, as Win32 delivers sent messages.
struct SentMessage {
    WindowRecord* window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<SentMessage> toSend;

void sendLater(WindowRecord* window, UINT message, WPARAM wParam, LPARAM lParam) {
    toSend.push_back(SentMessage{window, message, wParam, lParam});
}

void deliverSent(void) {
    while (!toSend.empty()) {
        SentMessage sent = toSend.front();
        toSend.erase(toSend.begin());
        sendMessage(sent.window, sent.message, sent.wParam, sent.lParam);
    }
}

int modifierFlags(void) {
    SDL_Keymod mod = SDL_GetModState();
    return ((mod & KMOD_SHIFT) != 0 ? MK_SHIFT : 0) | ((mod & KMOD_CTRL) != 0 ? MK_CONTROL : 0);
}

int buttonFlag(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return MK_LBUTTON;
    case SDL_BUTTON_RIGHT:
        return MK_RBUTTON;
    case SDL_BUTTON_MIDDLE:
        return MK_MBUTTON;
    default:
        return 0;
    }
}

// While captured, everything the mouse does goes to the capture window,
// with coordinates outside the client area where the mouse is outside.
WindowRecord* mouseTarget(Uint32 sdlWindowId) {
    WindowRecord* captured = captureWindow();
    return captured != nullptr ? captured : findWindowOfSdl(sdlWindowId);
}

void noteMousePosition(WindowRecord* window, int x, int y) {
    lastMouseScreen.x = window->x + x;
    lastMouseScreen.y = window->y + y;
}

void enqueueMouse(WindowRecord* window, UINT message, WPARAM wParam, int x, int y) {
    QueuedMessage& entry = enqueue(window, message, wParam, MAKELPARAM(x, y));
    entry.outside = x < 0 || y < 0 || x >= window->width || y >= window->height ? 1 : 0;
}

void translateKey(const SDL_KeyboardEvent& key) {
    WindowRecord* window = findWindowOfSdl(key.windowID);
    if (window == nullptr) {
        window = mainWindow();
    }
    if (window == nullptr) {
        return;
    }
    Uint16 mod = key.keysym.mod;
    WPARAM virtualKey = virtualKeyOf(key.keysym.sym);
    int down = key.type == SDL_KEYDOWN ? 1 : 0;
    // lParam laid out as on Win32: repeat count, scan code (SDL's), context (Alt),
    // previous state, transition.
    // The context bit says Alt is held, with Ctrl or without.
    LPARAM lParam = 1 | ((LPARAM)(key.keysym.scancode & 0xFF) << 16) | ((mod & KMOD_ALT) != 0 ? (LPARAM)1 << 29 : 0) |
                    (down == 0 || key.repeat != 0 ? (LPARAM)1 << 30 : 0) | (down == 0 ? (LPARAM)1 << 31 : 0);
    if (down != 0 && key.repeat == 0) {
        keyWithAlt = virtualKey == VK_MENU ? 0 : keyWithAlt | ((mod & KMOD_ALT) != 0 ? 1 : 0);
    }
    // Keys pressed with Alt (and no Ctrl) are system keys, and so is the
    // release of Alt itself when no other key went down while it was held.
    int system = altOnly(mod) != 0 || (down == 0 && virtualKey == VK_MENU && (mod & KMOD_CTRL) == 0 && keyWithAlt == 0)
                     ? 1
                     : 0;
    UINT message = system != 0 ? (down != 0 ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down != 0 ? WM_KEYDOWN : WM_KEYUP);
    QueuedMessage& entry = enqueue(window, message, virtualKey, lParam);
    if (down == 0) {
        return;
    }
    WPARAM control = controlCharacterOf(virtualKey, mod);
    if (control != 0) {
        entry.characters.push_back(control);
    } else if (controlOnly(mod) == 0) {
        // SDL sends the key's text right after the key-down, from the same X event.
        entry.takesText = 1;
        textSerial = entry.serial;
    }
}

void translateText(const SDL_TextInputEvent& text) {
    std::vector<WPARAM> points = codePoints(text.text);
    if (textSerial != 0) {
        for (auto entry = queue.rbegin(); entry != queue.rend(); ++entry) {
            if (entry->serial == textSerial) {
                if (entry->takesText != 0) {
                    entry->characters.insert(entry->characters.end(), points.begin(), points.end());
                    entry->takesText = 0;
                    textSerial = 0;
                    return;
                }
                break;
            }
        }
        textSerial = 0;
    }
    // Text with no key-down of its own (an input method's): characters as they are.
    WindowRecord* window = findWindowOfSdl(text.windowID);
    if (window == nullptr) {
        window = mainWindow();
    }
    for (WPARAM point : points) {
        enqueue(window, WM_CHAR, point, 1);
    }
}

void translateWindowEvent(const SDL_WindowEvent& event) {
    WindowRecord* window = findWindowOfSdl(event.windowID);
    if (window == nullptr) {
        return;
    }
    switch (event.event) {
    case SDL_WINDOWEVENT_EXPOSED:
        if (window->mapExposed != 0) {
            window->mapExposed = 0;
        } else {
            window->invalid = 1;
        }
        break;
    case SDL_WINDOWEVENT_MOVED:
        window->x = event.data1;
        window->y = event.data2;
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // Our own SetWindowPos has already recorded and announced its size.
        if (window->minimized == 0 && (event.data1 != window->width || event.data2 != window->height)) {
            window->width = event.data1;
            window->height = event.data2;
            sendLater(window, WM_SIZE, window->maximized != 0 ? SIZE_MAXIMIZED : SIZE_RESTORED,
                    MAKELPARAM(window->width, window->height));
        }
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        if (window->minimized == 0) {
            window->minimized = 1;
            sendLater(window, WM_SIZE, SIZE_MINIMIZED, 0);
        }
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        window->minimized = 0;
        window->maximized = 1;
        sendLater(window, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(window->width, window->height));
        break;
    case SDL_WINDOWEVENT_RESTORED:
        if (window->minimized != 0 || window->maximized != 0) {
            window->minimized = 0;
            window->maximized = 0;
            window->invalid = 1;
            sendLater(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(window->width, window->height));
        }
        break;
    case SDL_WINDOWEVENT_ENTER:
        grabMayBeLost = 1;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        grabMayBeLost = 1;
        // Activated from outside (ShowWindow and SetWindowPos have sent it
        // for the activations they make).
        if (window->active == 0) {
            window->active = 1;
            sendLater(window, WM_QUERYNEWPALETTE, 0, 0);
            sendLater(window, WM_SETFOCUS, 0, 0);
        }
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        grabMayBeLost = 1;
        if (window->active != 0) {
            window->active = 0;
            sendLater(window, WM_KILLFOCUS, 0, 0);
        }
        break;
    case SDL_WINDOWEVENT_CLOSE:
        sendLater(window, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

void translateEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        // SIGINT and SIGTERM: close the program's window as its close box would.
        if (WindowRecord* window = mainWindow()) {
            enqueue(window, WM_CLOSE, 0, 0);
        } else {
            closeRequested = 1;
        }
        break;
    case SDL_WINDOWEVENT:
        translateWindowEvent(event.window);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        translateKey(event.key);
        break;
    case SDL_TEXTINPUT:
        translateText(event.text);
        break;
    case SDL_MOUSEMOTION: {
        WindowRecord* window = mouseTarget(event.motion.windowID);
        if (window != nullptr) {
            noteMousePosition(window, event.motion.x, event.motion.y);
            enqueueMouse(window, WM_MOUSEMOVE, mouseButtons | modifierFlags(), event.motion.x, event.motion.y);
        }
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int flag = buttonFlag(event.button.button);
        WindowRecord* window = mouseTarget(event.button.windowID);
        int down = event.type == SDL_MOUSEBUTTONDOWN ? 1 : 0;
        mouseButtons = down != 0 ? mouseButtons | flag : mouseButtons & ~flag;
        if (window == nullptr || flag == 0) {
            break;
        }
        UINT message = flag == MK_LBUTTON   ? (down != 0 ? WM_LBUTTONDOWN : WM_LBUTTONUP)
                       : flag == MK_RBUTTON ? (down != 0 ? WM_RBUTTONDOWN : WM_RBUTTONUP)
                                            : (down != 0 ? WM_MBUTTONDOWN : WM_MBUTTONUP);
        noteMousePosition(window, event.button.x, event.button.y);
        enqueueMouse(window, message, mouseButtons | modifierFlags(), event.button.x, event.button.y);
        break;
    }
    default:
        break;
    }
}

int matches(const MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (hwnd != nullptr && msg.hwnd != hwnd) {
        return 0;
    }
    return (filterMin == 0 && filterMax == 0) || (msg.message >= filterMin && msg.message <= filterMax) ? 1 : 0;
}

// Keyboard and mouse input, which Win32 keeps apart from posted messages.
int isInput(UINT message) {
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP ||
                   (message >= WM_MOUSEMOVE && message <= 0x020E)
               ? 1
               : 0;
}

// Takes the first queued message of the kind asked for (input or posted).
int takeQueued(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, int remove, int input) {
    for (auto entry = queue.begin(); entry != queue.end();) {
        if (isInput(entry->msg.message) != input) {
            ++entry;
            continue;
        }
        // Whether the mouse outside the window reaches it is decided as the
        // message is taken, as on Win32: a capture that the handler of the
        // button press takes applies to the motion queued behind the press.
        if (entry->outside != 0 && (captureWindow() == nullptr || handleOf(captureWindow()) != entry->msg.hwnd)) {
            entry = queue.erase(entry);
            continue;
        }
        if (matches(entry->msg, hwnd, filterMin, filterMax) == 0) {
            ++entry;
            continue;
        }
        *msg = entry->msg;
        if (remove != 0) {
            if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) {
                takenKey.msg = entry->msg;
                takenKey.characters = entry->characters;
                takenKey.valid = 1;
            }
            if (entry->serial == textSerial) {
                textSerial = 0;
            }
            queue.erase(entry);
        }
        return 1;
    }
    return 0;
}

// As on Win32: posted messages first, then the quit, then input, then the
// paint of an invalid window. So the quit overtakes input still waiting.
int takeMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, int remove) {
    if (closeRequested != 0 && mainWindow() != nullptr) {
        closeRequested = 0;
        enqueue(mainWindow(), WM_CLOSE, 0, 0);
    }
    if (takeQueued(msg, hwnd, filterMin, filterMax, remove, 0) != 0) {
        return 1;
    }
    if (quitPosted != 0 && ((filterMin == 0 && filterMax == 0) || (WM_QUIT >= filterMin && WM_QUIT <= filterMax))) {
        *msg = MSG{};
        msg->message = WM_QUIT;
        msg->wParam = (WPARAM)quitCode;
        msg->time = SDL_GetTicks();
        msg->pt = lastMouseScreen;
        if (remove != 0) {
            quitPosted = 0;
        }
        return 1;
    }
    if (takeQueued(msg, hwnd, filterMin, filterMax, remove, 1) != 0) {
        return 1;
    }
    for (WindowRecord* window : allWindows()) {
        if (window->destroyed == 0 && window->visible != 0 && window->invalid != 0 && window->minimized == 0) {
            MSG paint = {};
            paint.hwnd = handleOf(window);
            paint.message = WM_PAINT;
            paint.time = SDL_GetTicks();
            paint.pt = lastMouseScreen;
            if (matches(paint, hwnd, filterMin, filterMax) != 0) {
                // Stays pending until BeginPaint/EndPaint validate the window.
                *msg = paint;
                return 1;
            }
        }
    }
    return 0;
}

// The characters of a key-down made up by the program itself rather than
// taken from the queue: letters by Shift and Caps Lock, digits, space, and
// the control characters.
std::vector<WPARAM> charactersOfVirtualKey(WPARAM virtualKey) {
    SDL_Keymod mod = SDL_GetModState();
    std::vector<WPARAM> characters;
    WPARAM control = controlCharacterOf(virtualKey, mod);
    if (control != 0) {
        characters.push_back(control);
    } else if ((mod & KMOD_CTRL) != 0) {
        return characters;
    } else if (virtualKey >= 'A' && virtualKey <= 'Z') {
        int upper = ((mod & KMOD_SHIFT) != 0) != ((mod & KMOD_CAPS) != 0);
        characters.push_back(upper != 0 ? virtualKey : virtualKey - 'A' + 'a');
    } else if ((virtualKey >= '0' && virtualKey <= '9') || virtualKey == vkSpace) {
        characters.push_back(virtualKey);
    }
    return characters;
}

int sameMessage(const MSG& a, const MSG& b) {
    return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam &&
                   a.time == b.time
               ? 1
               : 0;
}

}  // namespace

void postMessage(WindowRecord* window, UINT message, WPARAM wParam, LPARAM lParam) {
    enqueue(window, message, wParam, lParam);
}

void dropMessagesOf(WindowRecord* window) {
    HWND hwnd = handleOf(window);
    queue.erase(std::remove_if(queue.begin(), queue.end(),
                               [hwnd](const QueuedMessage& entry) { return entry.msg.hwnd == hwnd; }),
                queue.end());
    if (takenKey.valid != 0 && takenKey.msg.hwnd == hwnd) {
        takenKey.valid = 0;
    }
}

void pumpSdlEvents(void) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        translateEvent(event);
    }
    deliverSent();
    // Handling the events may have cost SDL its capture grab (see holdCaptureGrab).
    for (WindowRecord* window : allWindows()) {
        if (window->destroyed == 0 && window->sdlWindow != nullptr) {
            int captured = (SDL_GetWindowFlags(window->sdlWindow) & SDL_WINDOW_MOUSE_CAPTURE) != 0 ? 1 : 0;
            holdCaptureGrab(window, captured, grabMayBeLost);
        }
    }
    grabMayBeLost = 0;
}

BOOL WINAPI PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (msg == nullptr) {
        return FALSE;
    }
    pumpSdlEvents();
    return takeMessage(msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0 ? 1 : 0) != 0 ? TRUE : FALSE;
}

BOOL WINAPI GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (msg == nullptr) {
        return -1;
    }
    for (;;) {
        pumpSdlEvents();
        if (takeMessage(msg, hwnd, filterMin, filterMax, 1) != 0) {
            return msg->message == WM_QUIT ? FALSE : TRUE;
        }
        // Always into an event: SDL 2.26 can lose events after SDL_WaitEvent(NULL).
        SDL_Event event;
        if (SDL_WaitEvent(&event) == 0) {
            return -1;
        }
        translateEvent(event);
    }
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
    if (msg == nullptr) {
        return FALSE;
    }
    if (msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP) {
        return TRUE;
    }
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) {
        return FALSE;
    }
    std::vector<WPARAM> characters;
    if (takenKey.valid != 0 && sameMessage(takenKey.msg, *msg) != 0) {
        characters = takenKey.characters;
        takenKey.valid = 0;
    } else {
        characters = charactersOfVirtualKey(msg->wParam);
    }
    WindowRecord* window = findWindow(msg->hwnd);
    if (window == nullptr) {
        return TRUE;
    }
    UINT message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    // The characters come next, before anything queued after the key.
    for (auto character = characters.rbegin(); character != characters.rend(); ++character) {
        QueuedMessage entry;
        entry.msg = *msg;
        entry.msg.message = message;
        entry.msg.wParam = *character;
        entry.takesText = 0;
        entry.outside = 0;
        entry.serial = nextSerial++;
        queue.push_front(entry);
    }
    return TRUE;
}

void WINAPI PostQuitMessage(int exitCode) {
    quitPosted = 1;
    quitCode = exitCode;
}
