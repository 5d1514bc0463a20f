// The thread's message queue. What the backend reports becomes window
// messages in our own queues, from which PeekMessageA and GetMessageA take
// them in Win32's order: sent messages first, then posted messages, the quit,
// input, and the paint of an invalid window. Input and posted messages are
// kept apart, as Win32 keeps them, so a flood of input never makes a posted
// message slow to find.
#include <algorithm>
#include <deque>
#include <vector>

#include "platform/core/backend.h"

namespace {

struct QueuedMessage {
    MSG msg;
    // For a key-down: the characters TranslateMessage turns it into, or the
    // dead key's accent.
    std::vector<WPARAM> characters;
    WPARAM deadCharacter;
    int outside;  // a mouse message from outside the client area
    unsigned serial;
};

// A key-down that was taken out of the queue, kept for TranslateMessage.
struct TakenKey {
    MSG msg;
    std::vector<WPARAM> characters;
    WPARAM deadCharacter;
    int valid;
};

std::deque<QueuedMessage> posted;
std::deque<QueuedMessage> input;
unsigned nextSerial = 1;  // in queue order; the characters put before everything have 0
TakenKey takenKey = {};
int quitPosted = 0;
int quitCode = 0;
int closeRequested = 0;  // a quit signal came while no window existed
POINT lastMouseScreen = {0, 0};
KeyModifiers lastModifiers = {};  // as the last key left them
int keyWithAlt = 0;               // a key went down while Alt was held

// The last WM_MOUSEMOVE delivered to each window.
struct DeliveredMotion {
    HWND hwnd;
    LPARAM lParam;
    WPARAM buttons;
};
std::vector<DeliveredMotion> deliveredMotions;
const WPARAM mouseButtonFlags = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON;

const WPARAM vkBack = 0x08;
const WPARAM vkTab = 0x09;
const WPARAM vkReturn = 0x0D;
const WPARAM vkEscape = 0x1B;
const WPARAM vkSpace = 0x20;

int altOnly(const KeyModifiers& mod) { return mod.alt != 0 && mod.control == 0 ? 1 : 0; }
int controlOnly(const KeyModifiers& mod) { return mod.control != 0 && mod.alt == 0 ? 1 : 0; }

// The character a key gives by itself, whatever the input method says:
// Escape, Return, Backspace and Tab, and Ctrl+letter as a control code.
WPARAM controlCharacterOf(WPARAM virtualKey, const KeyModifiers& mod) {
    if (controlOnly(mod) != 0 && virtualKey >= 'A' && virtualKey <= 'Z') {
        return virtualKey - 'A' + 1;
    }
    if (virtualKey == vkEscape || virtualKey == vkReturn || virtualKey == vkBack || virtualKey == vkTab) {
        return virtualKey;
    }
    return 0;
}

// Text characters only: the control codes of the text come from the keys.
std::vector<WPARAM> printable(const std::vector<WPARAM>& characters) {
    std::vector<WPARAM> kept;
    for (WPARAM c : characters) {
        if (c >= 0x20 && c != 0x7F) {
            kept.push_back(c);
        }
    }
    return kept;
}

QueuedMessage& enqueue(std::deque<QueuedMessage>& queue, WindowRecord* window, UINT message, WPARAM wParam,
                       LPARAM lParam) {
    QueuedMessage entry;
    entry.msg.hwnd = window != nullptr ? handleOf(window) : nullptr;
    entry.msg.message = message;
    entry.msg.wParam = wParam;
    entry.msg.lParam = lParam;
    entry.msg.time = tickCount();
    entry.msg.pt = lastMouseScreen;
    entry.deadCharacter = 0;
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

DeliveredMotion* deliveredMotionOf(HWND hwnd) {
    for (DeliveredMotion& motion : deliveredMotions) {
        if (motion.hwnd == hwnd) {
            return &motion;
        }
    }
    return nullptr;
}

// A motion to where the window last saw the mouse, with the same buttons,
// tells it nothing: Win32 makes none. (Window systems report some around grabs and
// crossings; a zero step would also become the trackball's increment.)
int repeatsDeliveredMotion(const MSG& msg) {
    const DeliveredMotion* last = deliveredMotionOf(msg.hwnd);
    return last != nullptr && last->lParam == msg.lParam && last->buttons == (msg.wParam & mouseButtonFlags) ? 1 : 0;
}

void noteDeliveredMotion(const MSG& msg) {
    DeliveredMotion* last = deliveredMotionOf(msg.hwnd);
    if (last == nullptr) {
        deliveredMotions.push_back(DeliveredMotion{msg.hwnd, 0, 0});
        last = &deliveredMotions.back();
    }
    last->lParam = msg.lParam;
    last->buttons = msg.wParam & mouseButtonFlags;
}

int matches(const MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (hwnd != nullptr && msg.hwnd != hwnd) {
        return 0;
    }
    return (filterMin == 0 && filterMax == 0) || (msg.message >= filterMin && msg.message <= filterMax) ? 1 : 0;
}

// Takes the first message of the queue that the filter lets through.
int takeQueued(std::deque<QueuedMessage>& queue, MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, int remove) {
    for (auto entry = queue.begin(); entry != queue.end();) {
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
        if (entry->msg.message == WM_MOUSEMOVE && repeatsDeliveredMotion(entry->msg) != 0) {
            entry = queue.erase(entry);
            continue;
        }
        *msg = entry->msg;
        if (remove != 0) {
            if (msg->message == WM_MOUSEMOVE) {
                noteDeliveredMotion(*msg);
            }
            if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) {
                takenKey.msg = entry->msg;
                takenKey.characters = entry->characters;
                takenKey.deadCharacter = entry->deadCharacter;
                takenKey.valid = 1;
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
        enqueue(posted, mainWindow(), WM_CLOSE, 0, 0);
    }
    if (takeQueued(posted, msg, hwnd, filterMin, filterMax, remove) != 0) {
        return 1;
    }
    if (quitPosted != 0 && ((filterMin == 0 && filterMax == 0) || (WM_QUIT >= filterMin && WM_QUIT <= filterMax))) {
        *msg = MSG{};
        msg->message = WM_QUIT;
        msg->wParam = (WPARAM)quitCode;
        msg->time = tickCount();
        msg->pt = lastMouseScreen;
        if (remove != 0) {
            quitPosted = 0;
        }
        return 1;
    }
    if (takeQueued(input, msg, hwnd, filterMin, filterMax, remove) != 0) {
        return 1;
    }
    for (WindowRecord* window : allWindows()) {
        if (window->destroyed == 0 && window->visible != 0 && window->invalid != 0 && window->minimized == 0) {
            MSG paint = {};
            paint.hwnd = handleOf(window);
            paint.message = WM_PAINT;
            paint.time = tickCount();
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
    const KeyModifiers& mod = lastModifiers;
    std::vector<WPARAM> characters;
    WPARAM control = controlCharacterOf(virtualKey, mod);
    if (control != 0) {
        characters.push_back(control);
    } else if (mod.control != 0) {
        return characters;
    } else if (virtualKey >= 'A' && virtualKey <= 'Z') {
        int upper = (mod.shift != 0) != (mod.capsLock != 0);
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

void pump(void) {
    backendPump();
    deliverSent();
    keepCaptureGrab();
}

// The input message was queued after everything still waiting.
int lastOfAll(const QueuedMessage& entry) {
    for (const QueuedMessage& other : posted) {
        if (other.serial > entry.serial) {
            return 0;
        }
    }
    return 1;
}

void dropFrom(std::deque<QueuedMessage>& queue, HWND hwnd) {
    queue.erase(std::remove_if(queue.begin(), queue.end(),
                               [hwnd](const QueuedMessage& entry) { return entry.msg.hwnd == hwnd; }),
                queue.end());
}

}  // namespace

// ---- what the backend reports ----

// A mouse message for the window the system reported it to, or for the
// capture window while there is one, in that window's client coordinates:
// outside the client area, and signed, where the mouse is outside. A motion
// replaces the motion waiting last in the queue for the same window, keeping
// its place, as on Win32: however often the mouse moved since the program
// last read its queue, it reads one motion, from the newest position.
// Anything queued after a motion ends the merge, so a button keeps the
// position it had.
void coreMouseEvent(WindowRecord* window, UINT message, WPARAM flags, int x, int y, int screenX, int screenY) {
    WindowRecord* target = captureWindow() != nullptr ? captureWindow() : window;
    if (target != window) {
        x = screenX - clientX(target);
        y = screenY - clientY(target);
    }
    lastMouseScreen.x = screenX;
    lastMouseScreen.y = screenY;
    int outside = x < 0 || y < 0 || x >= clientWidth(target) || y >= clientHeight(target) ? 1 : 0;
    if (message == WM_MOUSEMOVE && !input.empty() && lastOfAll(input.back()) != 0) {
        QueuedMessage& last = input.back();
        // A motion that may not reach the window never swallows one that does.
        if (last.msg.message == WM_MOUSEMOVE && last.msg.hwnd == handleOf(target) &&
            (last.outside == outside || captureWindow() == target)) {
            last.msg.wParam = flags;
            last.msg.lParam = MAKELPARAM(x, y);
            last.msg.time = tickCount();
            last.msg.pt = lastMouseScreen;
            last.outside = outside;
            return;
        }
    }
    QueuedMessage& entry = enqueue(input, target, message, flags, MAKELPARAM(x, y));
    entry.outside = outside;
}

void coreKeyEvent(WindowRecord* window, const KeyEvent& key) {
    if (window == nullptr) {
        window = mainWindow();
    }
    if (window == nullptr) {
        return;
    }
    const KeyModifiers& mod = key.modifiers;
    lastModifiers = mod;
    WPARAM virtualKey = key.virtualKey;
    int down = key.down;
    // lParam laid out as on Win32: repeat count, scan code, extended key,
    // context (Alt held, with Ctrl or without), previous state, transition.
    LPARAM lParam = 1 | ((LPARAM)(key.scanCode & 0xFF) << 16) | (key.extended != 0 ? (LPARAM)1 << 24 : 0) |
                    (mod.alt != 0 ? (LPARAM)1 << 29 : 0) | (down == 0 || key.repeat != 0 ? (LPARAM)1 << 30 : 0) |
                    (down == 0 ? (LPARAM)1 << 31 : 0);
    if (down != 0 && key.repeat == 0) {
        keyWithAlt = virtualKey == VK_MENU ? 0 : keyWithAlt | (mod.alt != 0 ? 1 : 0);
    }
    // Keys pressed with Alt (and no Ctrl) are system keys, and so is the
    // release of Alt itself when no other key went down while it was held.
    int system =
        altOnly(mod) != 0 || (down == 0 && virtualKey == VK_MENU && mod.control == 0 && keyWithAlt == 0) ? 1 : 0;
    UINT message = system != 0 ? (down != 0 ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down != 0 ? WM_KEYDOWN : WM_KEYUP);
    QueuedMessage& entry = enqueue(input, window, message, virtualKey, lParam);
    if (down == 0) {
        return;
    }
    WPARAM control = controlCharacterOf(virtualKey, mod);
    if (control != 0) {
        entry.characters.push_back(control);
    } else if (controlOnly(mod) == 0) {
        entry.characters = printable(key.characters);
        entry.deadCharacter = key.deadCharacter;
    }
}

void coreCharacters(WindowRecord* window, const std::vector<WPARAM>& characters) {
    if (window == nullptr) {
        window = mainWindow();
    }
    if (window == nullptr) {
        return;
    }
    for (WPARAM c : printable(characters)) {
        enqueue(posted, window, WM_CHAR, c, 1);
    }
}

void coreMapped(WindowRecord* window) {
    // Shown or restored, with its paint due already: the next paint is the
    // showing's own. Any other showing's exposure is news.
    if (window->minimized != 0 || window->invalid != 0) {
        window->showPaintDue = 1;
    }
}

void coreExposed(WindowRecord* window) {
    if (window->showPaintDue != 0) {
        window->showPaintDue = 0;
    } else {
        window->invalid = 1;
    }
}

void coreMoved(WindowRecord* window, int x, int y) {
    window->x = x - window->frame.left;
    window->y = y - window->frame.top;
}

void coreResized(WindowRecord* window, int width, int height) {
    // Our own SetWindowPos has already recorded and announced its size.
    if (window->minimized == 0 && (width != clientWidth(window) || height != clientHeight(window))) {
        window->width = width + window->frame.left + window->frame.right;
        window->height = height + window->frame.top + window->frame.bottom;
        sendLater(window, WM_SIZE, window->maximized != 0 ? SIZE_MAXIMIZED : SIZE_RESTORED,
                  MAKELPARAM(width, height));
    }
}

void coreMinimized(WindowRecord* window, int minimized) {
    if (minimized != 0 && window->minimized == 0) {
        // Minimizing deactivates, as on Win32, before the size message.
        window->active = 0;
        if (window->focused != 0) {
            window->focused = 0;
            sendLater(window, WM_KILLFOCUS, 0, 0);
        }
        window->minimized = 1;
        sendLater(window, WM_SIZE, SIZE_MINIMIZED, 0);
    } else if (minimized == 0 && window->minimized != 0) {
        window->minimized = 0;
        window->invalid = 1;
        sendLater(window, WM_SIZE, window->maximized != 0 ? SIZE_MAXIMIZED : SIZE_RESTORED,
                  MAKELPARAM(clientWidth(window), clientHeight(window)));
    }
}

void coreMaximized(WindowRecord* window, int maximized) {
    if (maximized != 0 && window->maximized == 0) {
        window->maximized = 1;
        sendLater(window, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(clientWidth(window), clientHeight(window)));
    } else if (maximized == 0 && window->maximized != 0) {
        window->maximized = 0;
        window->invalid = 1;
        sendLater(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(clientWidth(window), clientHeight(window)));
    }
}

void coreFocusChanged(WindowRecord* window, int focused) {
    // Activated from outside (ShowWindow and SetWindowPos send it for the
    // activations they make).
    if (focused != 0) {
        if (window->active == 0) {
            window->active = 1;
            sendLater(window, WM_QUERYNEWPALETTE, 0, 0);
        }
        if (window->focused == 0) {
            window->focused = 1;
            sendLater(window, WM_SETFOCUS, 0, 0);
        }
    } else if (window->active != 0 || window->focused != 0) {
        // An icon stays the active window while the focus is elsewhere.
        if (window->minimized == 0) {
            window->active = 0;
        }
        if (window->focused != 0) {
            window->focused = 0;
            sendLater(window, WM_KILLFOCUS, 0, 0);
        }
    }
}

void coreCloseRequested(WindowRecord* window) { sendLater(window, WM_CLOSE, 0, 0); }

void coreQuitSignal(void) {
    boxQuitSignal();
    if (WindowRecord* window = mainWindow()) {
        enqueue(posted, window, WM_CLOSE, 0, 0);
    } else {
        closeRequested = 1;
    }
}

int coreInputWaiting(void) { return input.empty() ? 0 : 1; }

// ---- the rest of the core ----

void postMessage(WindowRecord* window, UINT message, WPARAM wParam, LPARAM lParam) {
    enqueue(posted, window, message, wParam, lParam);
}

void dropMessagesOf(WindowRecord* window) {
    HWND hwnd = handleOf(window);
    dropFrom(posted, hwnd);
    dropFrom(input, hwnd);
    if (takenKey.valid != 0 && takenKey.msg.hwnd == hwnd) {
        takenKey.valid = 0;
    }
    deliveredMotions.erase(std::remove_if(deliveredMotions.begin(), deliveredMotions.end(),
                                          [hwnd](const DeliveredMotion& motion) { return motion.hwnd == hwnd; }),
                           deliveredMotions.end());
    toSend.erase(std::remove_if(toSend.begin(), toSend.end(),
                                [window](const SentMessage& sent) { return sent.window == window; }),
                 toSend.end());
}

int buttonUpWaiting(WindowRecord* window) {
    HWND hwnd = handleOf(window);
    for (const QueuedMessage& entry : input) {
        UINT message = entry.msg.message;
        if (entry.msg.hwnd == hwnd && (message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP)) {
            return 1;
        }
    }
    return 0;
}

BOOL WINAPI PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (msg == nullptr) {
        return FALSE;
    }
    pump();
    return takeMessage(msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0 ? 1 : 0) != 0 ? TRUE : FALSE;
}

BOOL WINAPI GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (msg == nullptr) {
        return -1;
    }
    for (;;) {
        pump();
        if (takeMessage(msg, hwnd, filterMin, filterMax, 1) != 0) {
            return msg->message == WM_QUIT ? FALSE : TRUE;
        }
        if (backendWait() == 0) {
            return -1;
        }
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
    WPARAM deadCharacter = 0;
    if (takenKey.valid != 0 && sameMessage(takenKey.msg, *msg) != 0) {
        characters = takenKey.characters;
        deadCharacter = takenKey.deadCharacter;
        takenKey.valid = 0;
    } else {
        characters = charactersOfVirtualKey(msg->wParam);
    }
    WindowRecord* window = findWindow(msg->hwnd);
    if (window == nullptr) {
        return TRUE;
    }
    int system = msg->message == WM_SYSKEYDOWN ? 1 : 0;
    UINT message = system != 0 ? WM_SYSCHAR : WM_CHAR;
    // A dead key gives its accent alone; the key after it gives the
    // characters, the accent first where the two do not combine.
    if (deadCharacter != 0) {
        message = system != 0 ? WM_SYSDEADCHAR : WM_DEADCHAR;
        characters.assign(1, deadCharacter);
    }
    // The characters come next, before anything queued after the key.
    for (auto character = characters.rbegin(); character != characters.rend(); ++character) {
        QueuedMessage entry;
        entry.msg = *msg;
        entry.msg.message = message;
        entry.msg.wParam = *character;
        entry.deadCharacter = 0;
        entry.outside = 0;
        entry.serial = 0;
        posted.push_front(entry);
    }
    return TRUE;
}

void WINAPI PostQuitMessage(int exitCode) {
    quitPosted = 1;
    quitCode = exitCode;
}
