// The layer's core itself, over the null backend: the message order the
// viewer's loop relies on, the messages its calls send, and what happens to
// handles of dead windows. These are the rules build/viewer runs on.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <vector>

#include "platform/null/null.h"

namespace {

const UINT WM_USER_TEST = 0x0400;  // a message no default processing knows

struct Received {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

std::vector<Received> received;
// What the test's window procedure does besides logging; default processing if unset.
std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> handler;

LRESULT CALLBACK loggingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    received.push_back({hwnd, message, wParam, lParam});
    if (handler) {
        return handler(hwnd, message, wParam, lParam);
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

std::vector<UINT> receivedMessages() {
    std::vector<UINT> messages;
    for (const Received& r : received) {
        messages.push_back(r.message);
    }
    return messages;
}

// Takes and handles everything waiting, as a message loop does.
void dispatchAll() {
    MSG msg = {};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Drains the queue as the viewer's loop looks at it, without dispatching.
std::vector<MSG> takeAll() {
    std::vector<MSG> taken;
    MSG msg = {};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        taken.push_back(msg);
    }
    return taken;
}

class CoreRules : public ::testing::Test {
protected:
    void SetUp() override {
        nullReset();
        received.clear();
        handler = nullptr;
        registerLoggingClass();
    }

    void TearDown() override {
        handler = nullptr;
        nullReset();
    }

    void registerLoggingClass() {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = loggingProc;
        wc.lpszClassName = "Logging";
        RegisterClassA(&wc);
    }

    HWND createWindow(int width = 200, int height = 100) {
        return CreateWindowExA(0, "Logging", "title", WS_OVERLAPPEDWINDOW, 10, 20, width, height, nullptr, nullptr,
                               nullptr, nullptr);
    }

    // A window shown and painted, with nothing left waiting.
    HWND shownWindow(int width = 200, int height = 100) {
        HWND hwnd = createWindow(width, height);
        ShowWindow(hwnd, SW_SHOWNORMAL);
        UpdateWindow(hwnd);
        dispatchAll();
        received.clear();
        return hwnd;
    }

    // The client area of a window of the given outer size.
    static LPARAM clientSizeOf(int width, int height) {
        return MAKELPARAM(width - 2 * GetSystemMetrics(SM_CXFRAME),
                          height - 2 * GetSystemMetrics(SM_CYFRAME) - GetSystemMetrics(SM_CYCAPTION));
    }
};

TEST_F(CoreRules, QueueGivesPostedThenQuitThenInputThenPaint) {
    HWND hwnd = shownWindow();
    nullExpose(hwnd);
    nullKeyDown(keyOfLetter('a'));
    nullTypeText({'b'});  // an input method's text is posted
    PostQuitMessage(7);

    MSG msg = {};
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.hwnd, hwnd);
    EXPECT_EQ(msg.message, (UINT)WM_CHAR);
    EXPECT_EQ(msg.wParam, (WPARAM)'b');

    // The quit overtakes input that still waits.
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, (UINT)WM_QUIT);
    EXPECT_EQ(msg.wParam, (WPARAM)7);
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.message, (UINT)WM_KEYDOWN);
    EXPECT_EQ(msg.wParam, (WPARAM)'A');
    // The character of the key comes next, before the paint.
    TranslateMessage(&msg);
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.message, (UINT)WM_CHAR);
    EXPECT_EQ(msg.wParam, (WPARAM)'a');

    // The paint keeps coming until the window is validated.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
        EXPECT_EQ(msg.hwnd, hwnd);
        EXPECT_EQ(msg.message, (UINT)WM_PAINT);
    }
    PAINTSTRUCT paint;
    EXPECT_EQ(BeginPaint(hwnd, &paint), GetDC(hwnd));
    EndPaint(hwnd, &paint);
    EXPECT_FALSE(nullWindowInvalid(hwnd));
    // Nothing else will come: the null display fails the wait.
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), -1);
}

TEST_F(CoreRules, QueuedMotionMergesUntilAnotherMessageComesBetween) {
    HWND hwnd = shownWindow();
    HWND other = shownWindow();
    nullFocus(hwnd, 1);
    dispatchAll();
    // A burst: one motion, with the newest position.
    for (int x = 10; x <= 100; x += 10) {
        nullMouseMove(hwnd, x, x / 2);
    }
    // Another window's motion is a message between.
    nullMouseMove(other, 1, 1);
    nullMouseMove(hwnd, 5, 5);
    // A key, input like the motions, keeps its place between them.
    nullKeyDown(keyOfLetter('f'));
    nullMouseMove(hwnd, 6, 6);
    // The press keeps its own position; the motions after it start anew.
    nullMouseButton(hwnd, 1, 1, 6, 6);
    nullMouseMove(hwnd, 7, 7);
    nullMouseMove(hwnd, 8, 8);
    nullMouseButton(hwnd, 1, 0, 8, 8);

    struct Expected {
        HWND hwnd;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;  // not compared for the key
    };
    const Expected expected[] = {
        {hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(100, 50)},
        {other, WM_MOUSEMOVE, 0, MAKELPARAM(1, 1)},
        {hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5)},
        {hwnd, WM_KEYDOWN, 'F', 0},
        {hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(6, 6)},
        {hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(6, 6)},
        {hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(8, 8)},
        {hwnd, WM_LBUTTONUP, 0, MAKELPARAM(8, 8)},
    };
    std::vector<MSG> taken = takeAll();
    ASSERT_EQ(taken.size(), sizeof expected / sizeof expected[0]);
    for (size_t i = 0; i < taken.size(); ++i) {
        EXPECT_EQ(taken[i].hwnd, expected[i].hwnd) << "message " << i;
        EXPECT_EQ(taken[i].message, expected[i].message) << "message " << i;
        EXPECT_EQ(taken[i].wParam, expected[i].wParam) << "message " << i;
        if (taken[i].message != WM_KEYDOWN) {
            EXPECT_EQ(taken[i].lParam, expected[i].lParam) << "message " << i;
        }
    }

    // A motion taken from the queue is no longer waiting: the next one queues anew.
    nullMouseMove(hwnd, 1, 2);
    MSG msg = {};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    nullMouseMove(hwnd, 3, 4);
    taken = takeAll();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].lParam, MAKELPARAM(3, 4));
}

TEST_F(CoreRules, PeekNeverRemovesWithNoRemoveAndNeverWaits) {
    shownWindow();
    int waits = 0;
    nullOnWait([&waits] { ++waits; });
    MSG msg = {};
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(waits, 0);

    nullTypeText({'x'});
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, (WPARAM)'x');
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));

    PostQuitMessage(0);
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);  // still there for GetMessageA
    EXPECT_EQ(waits, 0);
}

TEST_F(CoreRules, GetMessageWaitsForWhatTheDisplayFeedsThenFails) {
    shownWindow();
    int waits = 0;
    nullOnWait([&waits] {
        if (++waits == 1) {
            nullTypeText({'f'});
        }
    });
    MSG msg = {};
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.wParam, (WPARAM)'f');
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), -1);
    EXPECT_EQ(waits, 2);
}

TEST_F(CoreRules, CreateSendsCreateBeforeReturningAndDispatchRunsTheProcedure) {
    HWND seenInCreate = nullptr;
    handler = [&seenInCreate](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_CREATE) {
            seenInCreate = hwnd;
            GetDC(hwnd);  // the window is usable from its create handler
            return 0;
        }
        return message == WM_USER_TEST ? 42 : DefWindowProcA(hwnd, message, wParam, lParam);
    };
    HWND hwnd = createWindow(300, 150);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(seenInCreate, hwnd);
    EXPECT_EQ(nullLastWindow(), hwnd);
    EXPECT_EQ(receivedMessages(), std::vector<UINT>{WM_CREATE});
    EXPECT_EQ(recordedNames(), (std::vector<std::string>{"RegisterClassA", "CreateWindowExA", "GetDC"}));
    RECT rect = nullWindowRect(hwnd);
    EXPECT_EQ(rect.right - rect.left, 300);
    EXPECT_EQ(rect.bottom - rect.top, 150);

    HDC dc = GetDC(hwnd);
    EXPECT_NE(dc, nullptr);
    EXPECT_EQ(GetDC(hwnd), dc);
    EXPECT_EQ(WindowFromDC(dc), hwnd);

    MSG msg = {hwnd, WM_USER_TEST, 5, 6, 0, {0, 0}};
    EXPECT_EQ(DispatchMessageA(&msg), 42);
    EXPECT_EQ(recordedCalls().back().args, (std::vector<std::int64_t>{WM_USER_TEST, 5, 6}));
}

TEST_F(CoreRules, CreateOfAnUnknownClassGivesNoWindow) {
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_TRUE(received.empty());
}

// SetWindowPos gives the window rectangle, frame included; WM_SIZE carries
// the client area inside the frame, as on Win32.
TEST_F(CoreRules, SetWindowPosSendsSizeOnlyWhenTheSizeChanges) {
    HWND hwnd = createWindow(200, 100);
    received.clear();

    EXPECT_TRUE(SetWindowPos(hwnd, HWND_TOP, 80, 80, 200, 100, SWP_NOMOVE));
    EXPECT_TRUE(received.empty());

    EXPECT_TRUE(SetWindowPos(hwnd, HWND_TOP, 80, 80, 250, 120, SWP_NOMOVE));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, (UINT)WM_SIZE);
    EXPECT_EQ(received[0].wParam, (WPARAM)SIZE_RESTORED);
    EXPECT_EQ(received[0].lParam, clientSizeOf(250, 120));
    RECT rect = nullWindowRect(hwnd);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 20);
    EXPECT_EQ(rect.right - rect.left, 250);
    EXPECT_EQ(rect.bottom - rect.top, 120);

    SetWindowPos(hwnd, HWND_TOP, 5, 6, 0, 0, SWP_NOSIZE);
    rect = nullWindowRect(hwnd);
    EXPECT_EQ(rect.left, 5);
    EXPECT_EQ(rect.top, 6);
    EXPECT_EQ(rect.right - rect.left, 250);
    EXPECT_EQ(received.size(), 1u);
}

// The viewer's size handler: whatever size arrives, set the fixed one again.
TEST_F(CoreRules, SnapBackSizeHandlerEndsAtItsSizeWithoutRecursing) {
    handler = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_SIZE) {
            SetWindowPos(hwnd, HWND_TOP, 80, 80, 200, 100, SWP_NOMOVE);
            return 0;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    };
    HWND hwnd = shownWindow(200, 100);
    clearRecordedCalls();
    nullResize(hwnd, 640, 480);
    dispatchAll();

    std::vector<Received> sizes;
    for (const Received& r : received) {
        if (r.message == WM_SIZE) {
            sizes.push_back(r);
        }
    }
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0].lParam, MAKELPARAM(640, 480));
    EXPECT_EQ(sizes[1].lParam, clientSizeOf(200, 100));
    EXPECT_EQ(recordedCount("SetWindowPos"), 2);
    RECT rect = nullWindowRect(hwnd);
    EXPECT_EQ(rect.right - rect.left, 200);
    EXPECT_EQ(rect.bottom - rect.top, 100);
    EXPECT_EQ(nullDrawableWidth(hwnd), LOWORD(clientSizeOf(200, 100)));
}

// The first show activates the window (WM_QUERYNEWPALETTE), gives it the
// keyboard focus (WM_SETFOCUS, as on Win32) and then sends the first size.
TEST_F(CoreRules, FirstShowActivatesSendsSizeAndUpdateWindowPaintsAtOnce) {
    HWND hwnd = createWindow(200, 100);
    received.clear();
    EXPECT_FALSE(nullWindowInvalid(hwnd));
    UpdateWindow(hwnd);
    EXPECT_TRUE(received.empty());

    ShowWindow(hwnd, SW_SHOWNORMAL);
    ASSERT_EQ(receivedMessages(), (std::vector<UINT>{WM_QUERYNEWPALETTE, WM_SETFOCUS, WM_SIZE}));
    EXPECT_EQ(received[2].lParam, clientSizeOf(200, 100));
    EXPECT_TRUE(nullWindowInvalid(hwnd));
    EXPECT_TRUE(nullWindowShown(hwnd));
    ShowWindow(hwnd, SW_SHOWNORMAL);
    EXPECT_EQ(received.size(), 3u);

    // Default painting validates; the exposure of the map says nothing new,
    // so no paint is queued afterwards.
    UpdateWindow(hwnd);
    EXPECT_EQ(receivedMessages(), (std::vector<UINT>{WM_QUERYNEWPALETTE, WM_SETFOCUS, WM_SIZE, WM_PAINT}));
    EXPECT_FALSE(nullWindowInvalid(hwnd));
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

// The focused window loses the focus before it is destroyed.
TEST_F(CoreRules, CloseDestroysThroughDefaultProcessingAndDestroySendsDestroyLast) {
    bool aliveInDestroy = false;
    handler = [&aliveInDestroy](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_DESTROY) {
            aliveInDestroy = nullWindowAlive(hwnd);
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    };
    HWND hwnd = shownWindow();
    SetCapture(hwnd);
    EXPECT_EQ(nullCaptureWindow(), hwnd);
    received.clear();

    nullClose(hwnd);
    MSG msg;
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(receivedMessages(), (std::vector<UINT>{WM_CLOSE, WM_KILLFOCUS, WM_DESTROY}));
    EXPECT_TRUE(aliveInDestroy);
    EXPECT_FALSE(nullWindowAlive(hwnd));
    EXPECT_EQ(nullCaptureWindow(), nullptr);
    EXPECT_FALSE(DestroyWindow(hwnd));
    EXPECT_EQ(received.size(), 3u);
}

// Default processing of a system key: Alt+F4 posts the close command, which
// closes the window when the loop dispatches it; F4 alone is no command.
TEST_F(CoreRules, AltF4PostsTheCloseCommandAndF4AloneClosesNothing) {
    const WPARAM vkF4 = 0x73;
    HWND hwnd = shownWindow();

    nullTypeKey(keyF4);
    dispatchAll();
    EXPECT_TRUE(nullWindowAlive(hwnd));
    EXPECT_EQ(receivedMessages(), (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP}));

    received.clear();
    nullKeyDown(keyLeftAlt);
    nullKeyDown(keyF4);
    dispatchAll();
    EXPECT_EQ(receivedMessages(),
              (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE, WM_KILLFOCUS, WM_DESTROY}));
    ASSERT_GE(received.size(), 3u);
    EXPECT_EQ(received[1].wParam, vkF4);
    EXPECT_EQ(received[2].wParam, (WPARAM)SC_CLOSE);
    EXPECT_FALSE(nullWindowAlive(hwnd));
}

// A key code becomes a virtual key and characters through the layout in
// use and the keys held, as on Win32: Shift and Caps Lock for letters, the
// layout's signs for shifted digits, Ctrl+letter as a control code, Alt for
// system keys.
struct KeyCase {
    const char* layout;
    std::vector<int> held;  // keys pressed first, in order (Caps Lock is pressed and released)
    int key;
    UINT keyMessage;
    WPARAM virtualKey;
    UINT charMessage;
    WPARAM character;
};

TEST_F(CoreRules, KeyCodesBecomeVirtualKeysAndCharactersThroughTheLayout) {
    const int keyF = 0x21;
    const int keyUsY = 0x15;
    const int keyDigit3 = 0x04;
    const KeyCase cases[] = {
        {"us", {}, keyF, WM_KEYDOWN, 'F', WM_CHAR, 'f'},
        {"us", {keyLeftShift}, keyF, WM_KEYDOWN, 'F', WM_CHAR, 'F'},
        {"us", {keyCapsLock}, keyF, WM_KEYDOWN, 'F', WM_CHAR, 'F'},
        {"us", {keyCapsLock, keyLeftShift}, keyF, WM_KEYDOWN, 'F', WM_CHAR, 'f'},
        {"us", {keyLeftControl}, keyF, WM_KEYDOWN, 'F', WM_CHAR, 0x06},
        {"us", {keyLeftAlt}, keyF, WM_SYSKEYDOWN, 'F', WM_SYSCHAR, 'f'},
        {"us", {}, keyEscape, WM_KEYDOWN, VK_ESCAPE, WM_CHAR, 0x1B},
        {"us", {keyLeftShift}, keyDigit3, WM_KEYDOWN, '3', WM_CHAR, '#'},
        {"de", {}, keyUsY, WM_KEYDOWN, 'Z', WM_CHAR, 'z'},
        {"de", {keyLeftShift}, keyDigit3, WM_KEYDOWN, '3', WM_CHAR, 0xA7},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " key " + std::to_string(c.key) + " after " +
                     std::to_string(c.held.size()) + " held");
        nullReset();
        registerLoggingClass();
        received.clear();
        nullSetKeyboardLayout(c.layout);
        shownWindow();
        for (int held : c.held) {
            if (held == keyCapsLock) {
                nullTypeKey(held);
            } else {
                nullKeyDown(held);
            }
        }
        dispatchAll();
        received.clear();
        nullKeyDown(c.key);
        dispatchAll();
        ASSERT_EQ(received.size(), 2u);
        EXPECT_EQ(received[0].message, c.keyMessage);
        EXPECT_EQ(received[0].wParam, c.virtualKey);
        EXPECT_EQ((received[0].lParam >> 16) & 0xFF, c.key) << "the scan code";
        EXPECT_EQ(received[1].message, c.charMessage);
        EXPECT_EQ(received[1].wParam, c.character);
    }
}

TEST_F(CoreRules, DeadAndStaleWindowsReceiveNothing) {
    HWND kept = shownWindow();
    nullReset();  // kept is destroyed with everything else
    registerLoggingClass();
    HWND dead = shownWindow();
    EXPECT_NE(dead, kept);  // handles are never handed out twice
    HDC deadDC = GetDC(dead);
    nullExpose(dead);
    nullTypeText({'q'});  // fed before the window dies
    DestroyWindow(dead);
    received.clear();

    for (HWND hwnd : {kept, dead}) {
        SCOPED_TRACE(hwnd == kept ? "stale handle" : "destroyed window");
        MSG msg = {hwnd, WM_CHAR, 'x', 0, 0, {0, 0}};
        EXPECT_EQ(DispatchMessageA(&msg), 0);
        nullResize(hwnd, 10, 10);
        nullExpose(hwnd);
        nullClose(hwnd);
        nullMouseMove(hwnd, 1, 1);
        EXPECT_FALSE(SetWindowPos(hwnd, HWND_TOP, 0, 0, 50, 50, 0));
        EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW));
        UpdateWindow(hwnd);
        EXPECT_EQ(GetDC(hwnd), nullptr);
        EXPECT_EQ(SetCapture(hwnd), nullptr);
        EXPECT_EQ(nullCaptureWindow(), nullptr);
        EXPECT_FALSE(DestroyWindow(hwnd));
        EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
        EXPECT_TRUE(received.empty());
        EXPECT_FALSE(nullWindowAlive(hwnd));
        EXPECT_FALSE(nullWindowInvalid(hwnd));
    }
    EXPECT_EQ(WindowFromDC(deadDC), nullptr);
}

TEST_F(CoreRules, PixelFormatIsChosenByItsRulesAndSetOnce) {
    HDC dc = GetDC(createWindow());
    PIXELFORMATDESCRIPTOR request = {};
    request.nSize = sizeof(request);
    request.dwFlags = PFD_DOUBLEBUFFER;
    request.cDepthBits = 16;
    EXPECT_EQ(GetPixelFormat(dc), 0);
    // Of the default formats (depth 24 with stencil, depth 16, no depth) the
    // one that holds the depth asked most closely.
    EXPECT_EQ(ChoosePixelFormat(dc, &request), 2);
    // dc, then the request's 26 fields in order.
    const std::vector<std::int64_t>& args = recordedCalls().back().args;
    ASSERT_EQ(args.size(), 27u);
    EXPECT_EQ(args[1], 40);
    EXPECT_EQ(args[3], PFD_DOUBLEBUFFER);
    EXPECT_EQ(args[19], 16);

    // A format needs the window's drawable, which the display may refuse.
    nullSetFailures(NullFailures{1, 0, 0});
    EXPECT_EQ(SetPixelFormat(dc, 3, &request), FALSE);
    EXPECT_EQ(GetPixelFormat(dc), 0);
    nullSetFailures(NullFailures{0, 0, 0});
    EXPECT_EQ(SetPixelFormat(dc, 3, &request), TRUE);
    EXPECT_EQ(GetPixelFormat(dc), 3);
    EXPECT_EQ(SetPixelFormat(dc, 1, &request), FALSE) << "a window's format is set once";
    EXPECT_EQ(SetPixelFormat(dc, 3, &request), TRUE);

    PIXELFORMATDESCRIPTOR described = {};
    EXPECT_EQ(DescribePixelFormat(dc, 3, sizeof(described), &described), 3);
    EXPECT_EQ(described.cColorBits, 32);
    EXPECT_EQ(described.cDepthBits, 0);
    EXPECT_EQ(DescribePixelFormat(dc, 4, sizeof(described), &described), 0);
    EXPECT_EQ(DescribePixelFormat(dc, 0, 0, nullptr), 3) << "without a description: the count";
}

TEST_F(CoreRules, PalettesAreCopiedSelectedAndRealized) {
    HDC dc = GetDC(createWindow());
    struct {
        LOGPALETTE head;
        PALETTEENTRY more[2];
    } description = {{0x300, 3, {{1, 2, 3, 0}}}, {{4, 5, 6, 0}, {7, 8, 9, 0}}};
    HPALETTE palette = CreatePalette(&description.head);
    ASSERT_NE(palette, nullptr);
    description.more[1].peRed = 99;
    ASSERT_EQ(recordedPaletteEntries().size(), 3u);
    EXPECT_EQ(recordedPaletteEntries()[2].peRed, 7);
    EXPECT_EQ(recordedCalls().back().args, (std::vector<std::int64_t>{0x300, 3}));

    EXPECT_EQ(SelectPalette(dc, palette, FALSE), nullptr);
    EXPECT_EQ(SelectPalette(dc, palette, FALSE), palette);
    EXPECT_EQ(RealizePalette(dc), 3u);

    // A palette of no entries is none.
    description.head.palNumEntries = 0;
    EXPECT_EQ(CreatePalette(&description.head), nullptr);
}

// The box is the core's; the null display gives it windows and a face, and
// with nothing fed to answer it, takes it down at once, as by OK. What it
// drew crossed the seam.
TEST_F(CoreRules, MessageBoxLogsPrintsItsLineAndDrawsItsText) {
    testing::internal::CaptureStderr();
    int answer = MessageBoxA(nullptr, "line one\nline two", "Error", MB_ICONERROR | MB_OK);
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(printed, "MessageBoxA caption=\"Error\" text=\"line one\\nline two\" type=0x10\n");
    EXPECT_EQ(recordedCalls().back().text, "line one\nline two");
    EXPECT_EQ(recordedCalls().back().caption, "Error");
    std::vector<std::string> drawn;
    for (const RecordedCall& call : observedLog()) {
        if (call.name == "backendDrawText") {
            drawn.push_back(call.text);
        }
    }
    EXPECT_EQ(drawn, (std::vector<std::string>{"Error: line one", "Error: line two", "OK: OK"}));
    EXPECT_EQ(nullBoxShown(), 0);
}

}  // namespace
