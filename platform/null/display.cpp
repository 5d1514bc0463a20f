// The null display: its monitor, its windows without a screen, the input a
// program feeds in, and the events that carry it to the core. Events wait
// here, as a window system's do, until the core next pumps.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/core/pacing.h"
#include "platform/null/null_internal.h"

namespace {

struct Monitor {
    int width;
    int height;
    double refreshRate;
};
const Monitor defaultMonitor = {1920, 1080, 60.0};
// What the screen size and refresh rate calls answer, and what backendMaximizeWindow works from.
// Changing it feeds no event to the windows already there.
Monitor monitor = defaultMonitor;

// While this is 0 managerFrame is not read: windowManagerFrame returns without it and
// backendCreateWindow takes classicFrame() instead. That is why nullReset clears this flag and
// leaves the extents as they were.
int managerPresent = 0;
FrameExtents managerFrame = {0, 0, 0, 0};
// A nonzero field makes the matching backend call fail with a reason, and goes on doing so until
// nullSetFailures or nullReset changes it.
NullFailures failures = {0, 0, 0};

// Events fed and not yet handed to the core, in order.
std::vector<std::function<void()>>& pending = *new std::vector<std::function<void()>>;
// Run by backendWait when nothing is pending, so a test can feed its next input at the moment the
// program has used up the last. While a box has the focus, onBoxWait runs in its place.
std::function<void()> onWait;
std::function<void()> onBoxWait;
int waitsSinceReset = 0;
const int defaultFrameBound = 5000;
const int defaultWaitBound = 1000000;
// The number of waits allowed since the last reset; zero or less lifts the limit.
int waitBound = defaultWaitBound;

WindowRecord* focusedWindow = nullptr;
std::size_t windowsBeforeReset = 0;  // the core's records of windows before the last reset
WindowRecord* pointerGrab = nullptr;  // a grab the core asked for
WindowRecord* buttonWindow = nullptr; // where the buttons held went down
int buttonsHeld = 0;                  // MK_ flags of the buttons down
int buttonGrabEnded = 0;              // our ungrab ended the held buttons' grab

// ---- keys ----

struct LayoutKey {
    int code;
    WPARAM virtualKey;
    WPARAM plain;    // the character typed alone, 0 for none
    WPARAM shifted;  // with Shift
};

const WPARAM vkBack = 0x08;
const WPARAM vkTab = 0x09;
const WPARAM vkCapital = 0x14;
const WPARAM vkSpace = 0x20;
const WPARAM vkF4 = 0x73;

std::vector<LayoutKey> usLayout(void) {
    std::vector<LayoutKey> keys = {
        {keyEscape, VK_ESCAPE, 0, 0},        {keyBackspace, vkBack, 0, 0},   {keyTab, vkTab, 0, 0},
        {keyEnter, VK_RETURN, 0, 0},         {keyLeftControl, VK_CONTROL, 0, 0},
        {keyLeftShift, VK_SHIFT, 0, 0},      {keyLeftAlt, VK_MENU, 0, 0},    {keySpace, vkSpace, ' ', ' '},
        {keyCapsLock, vkCapital, 0, 0},      {keyF4, vkF4, 0, 0},
    };
    const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    const int rowStarts[] = {0x10, 0x1E, 0x2C};
    // Codes run on along a row from its start: q is 0x10, w is 0x11, a is 0x1E and z is 0x2C. A
    // letter's virtual key is its capital, which is also its shifted character.
    for (int row = 0; row < 3; ++row) {
        for (int i = 0; rows[row][i] != '\0'; ++i) {
            char letter = rows[row][i];
            keys.push_back(
                LayoutKey{rowStarts[row] + i, (WPARAM)(letter - 'a' + 'A'), (WPARAM)letter, (WPARAM)(letter - 'a' + 'A')});
        }
    }
    const char digits[] = "1234567890";
    const char shiftedDigits[] = "!@#$%^&*()";
    // The digit row runs from code 0x02 for 1 to 0x0B for 0, so both strings must keep the
    // keyboard's order and not the numeric one.
    for (int i = 0; i < 10; ++i) {
        keys.push_back(LayoutKey{0x02 + i, (WPARAM)digits[i], (WPARAM)digits[i], (WPARAM)shiftedDigits[i]});
    }
    return keys;
}

// The German layout where it matters here: Y and Z change places, and the
// digits shift to other signs.
std::vector<LayoutKey> deLayout(void) {
    std::vector<LayoutKey> keys = usLayout();
    // Indexed by code - 0x02. The third sign is the single byte 0xA7; its escape ends at the
    // dollar sign, which is no hex digit.
    const char shiftedDigits[] = "!\"\xA7$%&/()=";
    for (LayoutKey& key : keys) {
        // The key keeps its code and trades its meaning: code 0x15 types y in the US layout and z
        // here. The other letter is worked out before virtualKey is overwritten, since the choice
        // depends on the old value.
        if (key.virtualKey == 'Y' || key.virtualKey == 'Z') {
            WPARAM other = key.virtualKey == 'Y' ? 'Z' : 'Y';
            key.virtualKey = other;
            key.plain = other - 'A' + 'a';
            key.shifted = other;
        } else if (key.code >= 0x02 && key.code <= 0x0B) {
            // The cast keeps 0xA7 at 167 where char is signed; without it the value would be
            // sign-extended on its way into a WPARAM.
            key.shifted = (unsigned char)shiftedDigits[key.code - 0x02];
        }
    }
    return keys;
}

std::vector<LayoutKey>& layout = *new std::vector<LayoutKey>(usLayout());
// The codes of the keys that are down, in the order pressed and each at most once. Holding codes
// and not virtual keys means a layout change while a key is down changes what that key counts as.
std::vector<int>& heldKeys = *new std::vector<int>;
int capsLock = 0;

// The pointer reaches into layout, so it holds only until nullSetKeyboardLayout or nullReset
// replaces the table. Null for a code the layout lacks.
const LayoutKey* keyOf(int code) {
    for (const LayoutKey& key : layout) {
        if (key.code == code) {
            return &key;
        }
    }
    return nullptr;
}

int held(WPARAM virtualKey) {
    for (int code : heldKeys) {
        const LayoutKey* key = keyOf(code);
        if (key != nullptr && key->virtualKey == virtualKey) {
            return 1;
        }
    }
    return 0;
}

KeyModifiers modifiers(void) { return KeyModifiers{held(VK_SHIFT), held(VK_CONTROL), held(VK_MENU), capsLock}; }

// Only Shift and Control, since mouse messages have no MK_ flag for Alt. reportMouse adds the
// buttons.
WPARAM modifierFlags(void) {
    return (held(VK_SHIFT) != 0 ? MK_SHIFT : 0) | (held(VK_CONTROL) != 0 ? MK_CONTROL : 0);
}

// The one way into the queue. Events come out in the order they went in, at the next backendPump,
// so nothing fed here reaches the core during the call that feeds it.
void feed(std::function<void()> event) { pending.push_back(std::move(event)); }

WindowRecord* recordOf(HWND hwnd) { return findWindow(hwnd); }

// The window pointer events go to: the grab's while one holds, else the one
// the pointer is over.
WindowRecord* pointerTarget(WindowRecord* over) {
    // A grab the core asked for outranks the hold a pressed button gives. Once
    // backendUngrabPointer has set buttonGrabEnded, buttons still down hold nothing and events go
    // to the window under the pointer.
    if (pointerGrab != nullptr) {
        return pointerGrab;
    }
    if (buttonsHeld != 0 && buttonGrabEnded == 0 && buttonWindow != nullptr) {
        return buttonWindow;
    }
    return over;
}

// The buttons are as the event leaves them; the target is where the pointer
// went before it (a release still goes to the window holding the grab).
void reportMouse(WindowRecord* over, WindowRecord* target, UINT message, int x, int y) {
    // x and y come relative to the client area of the window under the pointer and are turned into
    // the target's. With that area at (100, 50) and the target's at (300, 40), the point (10, 20)
    // is (110, 70) on the screen and (-190, 30) for the target, so a holder can be given negative
    // coordinates.
    int screenX = clientX(over) + x;
    int screenY = clientY(over) + y;
    if (target != over) {
        x = screenX - clientX(target);
        y = screenY - clientY(target);
    }
    // Read now and carried in the event, so it shows the keys and buttons as they were at the
    // input, even if they change before the pump.
    WPARAM flags = (WPARAM)buttonsHeld | modifierFlags();
    feed([target, message, flags, x, y, screenX, screenY] {
        if (findWindow(handleOf(target)) != nullptr) {
            observeSeam("coreMouseEvent", target);
            coreMouseEvent(target, message, flags, x, y, screenX, screenY);
        }
    });
}

// Runs the report if the window still exists when it is handed over.
void feedFor(HWND hwnd, const char* name, std::function<void(WindowRecord*)> report) {
    feed([hwnd, name, report] {
        // The lookup is made at hand-over, so a report queued for a window that is destroyed first
        // is dropped, and is not logged either.
        if (WindowRecord* window = findWindow(hwnd)) {
            observeSeam(name, window);
            report(window);
        }
    });
}

// A key goes to the window focused when it is pressed or released, or to
// none; the core hears of it even when that window has gone since.
void feedKey(const KeyEvent& event) {
    HWND hwnd = focusedWindow != nullptr ? handleOf(focusedWindow) : nullptr;
    feed([hwnd, event] {
        WindowRecord* window = hwnd != nullptr ? findWindow(hwnd) : nullptr;
        observeSeam("coreKeyEvent", window);
        coreKeyEvent(window, event);
    });
}

// focusedWindow changes at once, so a key fed right after goes to the new window, while the core
// hears of the change at the next pump: the loss first, then the gain. Moving the focus to where
// it already is feeds nothing.
void moveFocusTo(WindowRecord* window) {
    WindowRecord* previous = focusedWindow;
    if (previous == window) {
        return;
    }
    focusedWindow = window;
    if (previous != nullptr) {
        feedFor(handleOf(previous), "coreFocusChanged", [](WindowRecord* w) { coreFocusChanged(w, 0); });
    }
    if (window != nullptr) {
        feedFor(handleOf(window), "coreFocusChanged", [](WindowRecord* w) { coreFocusChanged(w, 1); });
    }
}

[[noreturn]] void endRunawayLoop(const char* what, int count) {
    coreFatal("null display: the program is still running after %d %s (%d frames presented): "
              "something keeps it from ending",
              count, what, swapsSinceReset());
}

}  // namespace

// ---- the test's side ----

void nullReset(void) {
    // The queue and the hooks go first, because destroying windows and draining messages below run
    // the core, which must not meet old input or call back into the finished test.
    pending.clear();
    forgetBoxes();
    onWait = nullptr;
    onBoxWait = nullptr;
    nullOnSwap(nullptr);
    // What is still alive goes, as it would at the process's end.
    for (WindowRecord* window : allWindows()) {
        if (window->destroyed == 0) {
            DestroyWindow(handleOf(window));
        }
    }
    MSG msg;
    // Takes what the destruction left in the queue and drops it undispatched, so the next program
    // does not begin with messages meant for this one.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    }
    releaseEverything();
    // Cleared a second time, since the teardown above can feed events of its own.
    pending.clear();
    monitor = defaultMonitor;
    managerPresent = 0;
    failures = NullFailures{0, 0, 0};
    focusedWindow = nullptr;
    // Taken after the teardown, as the mark nullLastWindow measures from.
    windowsBeforeReset = allWindows().size();
    pointerGrab = nullptr;
    buttonWindow = nullptr;
    buttonsHeld = 0;
    buttonGrabEnded = 0;
    layout = usLayout();
    heldKeys.clear();
    capsLock = 0;
    waitsSinceReset = 0;
    waitBound = defaultWaitBound;
    resetSwaps(defaultFrameBound);
    resetPixelFormats();
    platformSetFramePacing(0);
    // Comes last, so that the backend calls made by the teardown are not in the next test's log.
    clearObserved();
}

void nullSetMonitor(int width, int height, double refreshRate) { monitor = Monitor{width, height, refreshRate}; }

// Read when a window is created and when a box asks for its frame; windows that exist already keep
// the frame they have.
void nullSetWindowManagerFrame(int present, int left, int top, int right, int bottom) {
    managerPresent = present != 0 ? 1 : 0;
    managerFrame = FrameExtents{left, top, right, bottom};
}

void nullSetFailures(const NullFailures& set) { failures = set; }

void feedEvent(std::function<void()> event) { feed(std::move(event)); }

int windowManagerFrame(FrameExtents* frame) {
    if (managerPresent == 0) {
        return 0;
    }
    *frame = managerFrame;
    return 1;
}

const NullFailures& displayFailures(void) { return failures; }

// Searches the characters typed without Shift in the current layout: 'z' gives 0x2C in the US
// layout and 0x15 in the German one. A capital matches no key and gives 0, and so does a space.
int keyOfLetter(char letter) {
    WPARAM wanted = (WPARAM)(unsigned char)letter;
    for (const LayoutKey& key : layout) {
        if (key.plain == wanted && key.plain != ' ') {
            return key.code;
        }
    }
    return 0;
}

// Any name but "de" selects the US layout.
void nullSetKeyboardLayout(const std::string& name) { layout = name == "de" ? deLayout() : usLayout(); }

void nullKeyDown(int code) {
    const LayoutKey* key = keyOf(code);
    if (key == nullptr) {
        return;
    }
    // A box that is up has the keyboard.
    if (boxKeyDown(key->virtualKey) != 0) {
        return;
    }
    // A second press without a release between is a repeat. It is fed as one, but neither enters
    // the key twice nor toggles caps lock again.
    int repeat = std::find(heldKeys.begin(), heldKeys.end(), code) != heldKeys.end() ? 1 : 0;
    if (repeat == 0) {
        heldKeys.push_back(code);
        if (key->virtualKey == vkCapital) {
            capsLock = capsLock != 0 ? 0 : 1;
        }
    }
    KeyEvent event = {};
    event.down = 1;
    event.repeat = repeat;
    event.virtualKey = key->virtualKey;
    event.scanCode = code & 0xFF;
    event.extended = 0;
    // Taken after heldKeys and capsLock are updated, so a press of Shift or Caps Lock already
    // shows itself in its own event.
    event.modifiers = modifiers();
    int letter = key->virtualKey >= 'A' && key->virtualKey <= 'Z';
    // Caps lock turns Shift around for letters only: with both on, the A key types 'a', while the
    // 1 key types '!' with Shift whatever caps lock says.
    int upper = letter != 0 ? (event.modifiers.shift != 0) != (event.modifiers.capsLock != 0)
                            : event.modifiers.shift != 0;
    WPARAM character = upper != 0 ? key->shifted : key->plain;
    // Keys such as Escape and Enter carry 0 and send no character. Control and Alt do not change
    // the choice here; they travel in event.modifiers.
    if (character != 0) {
        event.characters.push_back(character);
    }
    feedKey(event);
}

void nullKeyUp(int code) {
    const LayoutKey* key = keyOf(code);
    auto found = std::find(heldKeys.begin(), heldKeys.end(), code);
    // A release without a press that was recorded is ignored.
    if (key == nullptr || found == heldKeys.end()) {
        return;
    }
    // Removed before the modifiers are read, so releasing the only Shift held reports Shift as up.
    heldKeys.erase(found);
    KeyEvent event = {};
    event.down = 0;
    event.virtualKey = key->virtualKey;
    event.scanCode = code & 0xFF;
    event.modifiers = modifiers();
    feedKey(event);
}

void nullTypeKey(int code) {
    nullKeyDown(code);
    nullKeyUp(code);
}

// Hands characters over without key events: the layout, the held keys and any box that is up play
// no part. The target is the window focused now, looked up again at hand-over.
void nullTypeText(const std::vector<WPARAM>& characters) {
    HWND hwnd = focusedWindow != nullptr ? handleOf(focusedWindow) : nullptr;
    feed([hwnd, characters] {
        WindowRecord* window = hwnd != nullptr ? findWindow(hwnd) : nullptr;
        observeSeam("coreCharacters", window);
        coreCharacters(window, characters);
    });
}

void nullMouseMove(HWND hwnd, int x, int y) {
    if (WindowRecord* over = recordOf(hwnd)) {
        reportMouse(over, pointerTarget(over), WM_MOUSEMOVE, x, y);
    }
}

void nullMouseButton(HWND hwnd, int button, int down, int x, int y) {
    WindowRecord* over = recordOf(hwnd);
    if (over == nullptr || button < 1 || button > 3) {
        return;
    }
    // Buttons are numbered 1 left, 2 middle, 3 right, and the three tables share that order.
    const int flags[] = {MK_LBUTTON, MK_MBUTTON, MK_RBUTTON};
    const UINT downs[] = {WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN};
    const UINT ups[] = {WM_LBUTTONUP, WM_MBUTTONUP, WM_RBUTTONUP};
    // Worked out before buttonsHeld changes, so a release still finds the window that held the
    // pointer.
    WindowRecord* target = pointerTarget(over);
    if (down != 0) {
        // The first button down fixes the window that receives events until the last is up;
        // further buttons join the hold without moving it. This is also where an ended hold is
        // forgotten.
        if (buttonsHeld == 0) {
            buttonWindow = over;
            buttonGrabEnded = 0;
            target = pointerTarget(over);
        }
        buttonsHeld |= flags[button - 1];
        reportMouse(over, target, downs[button - 1], x, y);
    } else {
        // The flag is cleared before the report, so a button-up message no longer carries its own
        // button. Left pressed over one window and released over another gives WM_LBUTTONUP to the
        // first, in its coordinates, with MK_LBUTTON off.
        buttonsHeld &= ~flags[button - 1];
        reportMouse(over, target, ups[button - 1], x, y);
        if (buttonsHeld == 0) {
            buttonWindow = nullptr;
        }
    }
}

void nullClose(HWND hwnd) {
    feedFor(hwnd, "coreCloseRequested", [](WindowRecord* window) { coreCloseRequested(window); });
}

void nullResize(HWND hwnd, int width, int height) {
    feedFor(hwnd, "coreResized", [width, height](WindowRecord* window) {
        // The size changes when the event is handed over, not when it is fed. Only the native size
        // is held to at least 1, for the drawable's sake; the core is told the size as given.
        if (window->native != nullptr) {
            window->native->width = std::max(1, width);
            window->native->height = std::max(1, height);
            // Leaves the new pbuffer to applyResizes, so several resizes in one pump cost a single
            // rebuild.
            window->native->resized = 1;
        }
        coreResized(window, width, height);
    });
}

void nullMove(HWND hwnd, int x, int y) {
    feedFor(hwnd, "coreMoved", [x, y](WindowRecord* window) { coreMoved(window, x, y); });
}

void nullExpose(HWND hwnd) {
    feedFor(hwnd, "coreExposed", [](WindowRecord* window) { coreExposed(window); });
}

void nullMinimize(HWND hwnd, int minimized) {
    feedFor(hwnd, "coreMinimized", [minimized](WindowRecord* window) { coreMinimized(window, minimized); });
}

void nullMaximize(HWND hwnd, int maximized) {
    feedFor(hwnd, "coreMaximized", [maximized](WindowRecord* window) { coreMaximized(window, maximized); });
}

void nullFocus(HWND hwnd, int focused) {
    WindowRecord* window = recordOf(hwnd);
    if (window == nullptr) {
        return;
    }
    if (focused != 0) {
        moveFocusTo(window);
    } else if (focusedWindow == window) {
        // Only the window that has the focus can give it up; for another window the call does
        // nothing.
        moveFocusTo(nullptr);
    }
}

void nullQuitSignal(void) {
    feed([] {
        observeSeam("coreQuitSignal", nullptr);
        coreQuitSignal();
    });
}

void nullOnWait(std::function<void()> hook) { onWait = std::move(hook); }

// Restarts both counts along with setting their limits, so the limits run from here. Zero or less
// lifts either one.
void nullSetLoopBounds(int frames, int waits) {
    resetSwaps(frames);
    waitsSinceReset = 0;
    waitBound = waits;
}

void nullOnBoxWait(std::function<void()> hook) { onBoxWait = std::move(hook); }

HWND nullLastWindow(void) {
    // Null until a window has been made since the last reset, so a test cannot mistake an earlier
    // test's window for its own.
    return allWindows().size() > windowsBeforeReset ? handleOf(allWindows().back()) : nullptr;
}

int nullWindowAlive(HWND hwnd) { return findWindow(hwnd) != nullptr ? 1 : 0; }

RECT nullWindowRect(HWND hwnd) {
    WindowRecord* window = findWindow(hwnd);
    if (window == nullptr) {
        return RECT{0, 0, 0, 0};
    }
    return RECT{window->x, window->y, window->x + window->width, window->y + window->height};
}

RECT nullClientRect(HWND hwnd) {
    WindowRecord* window = findWindow(hwnd);
    if (window == nullptr) {
        return RECT{0, 0, 0, 0};
    }
    return RECT{clientX(window), clientY(window), clientX(window) + clientWidth(window),
                clientY(window) + clientHeight(window)};
}

int nullWindowShown(HWND hwnd) {
    WindowRecord* window = findWindow(hwnd);
    return window != nullptr && window->native != nullptr ? window->native->shown : 0;
}

int nullDrawableWidth(HWND hwnd) {
    // Brings the drawable up to the recorded size first, so the number returned is not ahead of a
    // rebuild still waiting.
    applyResizes();
    WindowRecord* window = findWindow(hwnd);
    return window != nullptr && window->native != nullptr ? window->native->width : 0;
}

int nullDrawableHeight(HWND hwnd) {
    applyResizes();
    WindowRecord* window = findWindow(hwnd);
    return window != nullptr && window->native != nullptr ? window->native->height : 0;
}

int nullWindowInvalid(HWND hwnd) {
    WindowRecord* window = findWindow(hwnd);
    return window != nullptr && window->invalid != 0 ? 1 : 0;
}

HWND nullCaptureWindow(void) { return captureWindow() != nullptr ? handleOf(captureWindow()) : nullptr; }

int nullWindowFocused(HWND hwnd) {
    WindowRecord* window = findWindow(hwnd);
    return window != nullptr && window->focused != 0 ? 1 : 0;
}

// ---- the seam ----

int backendStart(std::string*) {
    observeSeam("backendStart", nullptr);
    return 1;
}

void backendStop(void) { observeSeam("backendStop", nullptr); }

std::string backendDisplayName(void) {
    observeSeam("backendDisplayName", nullptr);
    return "null";
}

void backendPump(void) {
    // Reports handed over may feed more (a show reports its map): those wait
    // for the next pump, as a window system's replies to our requests do.
    applyResizes();
    std::vector<std::function<void()>> events;
    // The queue is emptied into a local list before anything runs. An event that feeds another
    // appends to pending, which could move its storage while it is being walked.
    events.swap(pending);
    // An empty pump is not logged, so the log does not depend on how often an idle program polls.
    if (!events.empty()) {
        observeSeam("backendPump", nullptr);
    }
    for (std::function<void()>& event : events) {
        event();
    }
}

int backendWait(void) {
    observeSeam("backendWait", nullptr);
    // With a bound of 3 the fourth wait ends the program, and the message says 3, the waits that
    // were allowed.
    if (++waitsSinceReset > waitBound && waitBound > 0) {
        endRunawayLoop("waits for input", waitsSinceReset - 1);
    }
    // Copied first: the hook may replace itself.
    std::function<void()> hook = nullBoxShown() != 0 ? onBoxWait : onWait;
    // The hook runs only when the program would really have to wait. If it feeds nothing, the 0
    // returned below says that no input came.
    if (pending.empty() && hook) {
        hook();
    }
    return pending.empty() ? 0 : 1;
}

int backendScreenWidth(void) {
    observeSeam("backendScreenWidth", nullptr);
    return monitor.width;
}

int backendScreenHeight(void) {
    observeSeam("backendScreenHeight", nullptr);
    return monitor.height;
}

double backendRefreshRate(void) {
    observeSeam("backendRefreshRate", nullptr);
    return monitor.refreshRate;
}

int backendCreateWindow(WindowRecord* window, std::string* why) {
    observeSeam("backendCreateWindow", window);
    if (failures.createWindow != 0) {
        *why = "the display makes no more windows";
        return 0;
    }
    // The frame is known before the window exists, as a window manager that
    // states it answers before the first map.
    coreFrameChanged(window, managerPresent != 0 ? managerFrame : classicFrame());
    window->native = new NativeWindow{std::max(1, clientWidth(window)), std::max(1, clientHeight(window)), 0, 0,
                                      EGL_NO_SURFACE, nullptr};
    // A window that already has a pixel format needs its drawable from the start. If that fails
    // the native part is taken back, so the record is left as it is for a window without one.
    if (window->pixelFormat != 0 && createDrawable(window, why) == 0) {
        delete window->native;
        window->native = nullptr;
        return 0;
    }
    return 1;
}

void backendDestroyWindow(WindowRecord* window) {
    observeSeam("backendDestroyWindow", window);
    // Must come before native is deleted, since it reads the surface from there.
    destroyDrawable(window);
    // Cleared directly and not through moveFocusTo, so no loss of focus is queued for a window
    // that is going.
    if (focusedWindow == window) {
        focusedWindow = nullptr;
    }
    if (pointerGrab == window) {
        pointerGrab = nullptr;
    }
    // Buttons may still be down; with no window to hold the pointer, their events go to the one
    // under it.
    if (buttonWindow == window) {
        buttonWindow = nullptr;
    }
    delete window->native;
    window->native = nullptr;
}

void backendShowWindow(WindowRecord* window) {
    observeSeam("backendShowWindow", window);
    window->native->shown = 1;
    // The first show returns once the window is mapped; the exposure that
    // comes with the map follows as an event.
    observeSeam("coreMapped", window);
    coreMapped(window);
    feedFor(handleOf(window), "coreExposed", [](WindowRecord* w) { coreExposed(w); });
}

void backendHideWindow(WindowRecord* window) {
    observeSeam("backendHideWindow", window);
    window->native->shown = 0;
    if (focusedWindow == window) {
        moveFocusTo(nullptr);
    }
}

void backendMinimizeWindow(WindowRecord* window) {
    observeSeam("backendMinimizeWindow", window);
    // The loss of focus is queued ahead of the minimizing, and the core hears them in that order.
    if (focusedWindow == window) {
        moveFocusTo(nullptr);
    }
    feedFor(handleOf(window), "coreMinimized", [](WindowRecord* w) { coreMinimized(w, 1); });
}

void backendMaximizeWindow(WindowRecord* window) {
    observeSeam("backendMaximizeWindow", window);
    // The monitor less the frame, as a window manager maximizes.
    int width = monitor.width - window->frame.left - window->frame.right;
    // With 1920 x 1080 and a frame of 4 left, 23 top, 4 right and 4 bottom, the client area
    // becomes 1912 x 1053. Its origin is then (4, 23), which puts the frame's corner at the
    // screen's.
    int height = monitor.height - window->frame.top - window->frame.bottom;
    feedFor(handleOf(window), "coreMaximized", [width, height](WindowRecord* w) {
        coreMoved(w, w->frame.left, w->frame.top);
        w->native->width = std::max(1, width);
        w->native->height = std::max(1, height);
        // The drawable is rebuilt before the core is told, so a program that draws in answer to
        // the new size draws into a surface that has it.
        resizeDrawable(w);
        coreMaximized(w, 1);
        coreResized(w, width, height);
    });
}

void backendRestoreWindow(WindowRecord* window) {
    observeSeam("backendRestoreWindow", window);
    feedFor(handleOf(window), "coreMinimized", [](WindowRecord* w) {
        coreMinimized(w, 0);
        coreMaximized(w, 0);
    });
}

// Only logged: the pbuffer has no position to change.
void backendMoveWindow(WindowRecord* window) { observeSeam("backendMoveWindow", window); }

void backendResizeWindow(WindowRecord* window) {
    observeSeam("backendResizeWindow", window);
    window->native->width = std::max(1, clientWidth(window));
    window->native->height = std::max(1, clientHeight(window));
    resizeDrawable(window);
}

void backendPlaceWindow(WindowRecord* window) {
    observeSeam("backendPlaceWindow", window);
    window->native->width = std::max(1, clientWidth(window));
    window->native->height = std::max(1, clientHeight(window));
    resizeDrawable(window);
}

void backendActivateWindow(WindowRecord* window) {
    observeSeam("backendActivateWindow", window);
    moveFocusTo(window);
}

// Replaces any grab before it and does not fail. It outranks a button's hold until
// backendUngrabPointer or the window's destruction ends it.
int backendGrabPointer(WindowRecord* window) {
    observeSeam("backendGrabPointer", window);
    pointerGrab = window;
    return 1;
}

void backendUngrabPointer(void) {
    observeSeam("backendUngrabPointer", nullptr);
    pointerGrab = nullptr;
    // A button still held has lost its own hold with ours.
    if (buttonsHeld != 0) {
        // Stays set until the next first press, so events follow the pointer even while the button
        // is still down.
        buttonGrabEnded = 1;
    }
}

int backendButtonHoldsPointer(void) {
    observeSeam("backendButtonHoldsPointer", nullptr);
    return buttonsHeld != 0 && buttonGrabEnded == 0 ? 1 : 0;
}
