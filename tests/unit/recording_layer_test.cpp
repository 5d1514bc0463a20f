// The recording layer itself: the message order the viewer's loop relies on,
// the messages its calls send, and what happens to handles of dead windows.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <vector>

#include "recording.h"

namespace {

// Drives the recording layer's windowing calls and checks them from three sides: the messages that
// reach a window procedure, the messages that come out of the queue, and the log of calls. The
// fixture resets the layer, empties the shared list and handler, and registers a class whose
// procedure is loggingProc, so a test starts with that one registration in the log. A test that
// needs special behaviour assigns handler; otherwise default processing answers. Many tests clear
// the received list after creating their window, so that WM_CREATE is not counted.
const UINT WM_USER_TEST = 0x0400;  // a message no default processing knows

struct Received {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Filled by loggingProc in order of arrival and shared by all tests, so SetUp has to clear it. A
// message that is only queued does not appear here until it is dispatched.
std::vector<Received> received;
// What the test's window procedure does besides logging; default processing if unset.
std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> handler;

// Logs before it acts, so when handling one message sends another, the outer one stands first:
// WM_CLOSE before the WM_DESTROY it leads to.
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

class RecordingLayer : public ::testing::Test {
protected:
    void SetUp() override {
        recordingReset();
        received.clear();
        handler = nullptr;
        // Has to follow the reset: one test expects RegisterClassA to be the first call in the
        // log.
        registerLoggingClass();
    }

    void TearDown() override {
        // Some handlers hold references to locals of the test body, which have ended by now, so
        // the handler is dropped before anything else happens to the layer.
        handler = nullptr;
        recordingReset();
    }

    void registerLoggingClass() {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = loggingProc;
        wc.lpszClassName = "Logging";
        RegisterClassA(&wc);
    }

    // The position 10, 20 is fixed here, and the SetWindowPos test relies on it to show that a
    // window did not move.
    HWND createWindow(int width = 200, int height = 100) {
        return CreateWindowExA(0, "Logging", "title", 0, 10, 20, width, height, nullptr, nullptr, nullptr, nullptr);
    }
};

// The order out differs from the order in: the two WM_CHAR messages posted last come first, then
// the quit, then the key press, which counts as input, and the paint at the end.
TEST_F(RecordingLayer, QueueGivesPostedThenQuitThenPaint) {
    HWND hwnd = createWindow();
    // Marked for painting before anything is queued, yet its paint comes out last, because a paint
    // waits until nothing else does.
    recordingInvalidate(hwnd);
    recordingPostMessage(hwnd, WM_KEYDOWN, 'A', 1);
    PostQuitMessage(7);
    recordingPostMessage(hwnd, WM_CHAR, 'a', 1);
    recordingPostMessage(nullptr, WM_CHAR, 'b', 2);

    MSG msg = {};
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.hwnd, hwnd);
    EXPECT_EQ(msg.message, (UINT)WM_CHAR);
    EXPECT_EQ(msg.wParam, (WPARAM)'a');
    EXPECT_EQ(msg.lParam, 1);
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.wParam, (WPARAM)'b');

    // The quit overtakes input that still waits.
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, (UINT)WM_QUIT);
    EXPECT_EQ(msg.wParam, (WPARAM)7);
    // The quit is handed out once, so this call moves on to the key press it had overtaken.
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.message, (UINT)WM_KEYDOWN);

    // The paint keeps coming until the window is validated.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
        EXPECT_EQ(msg.hwnd, hwnd);
        EXPECT_EQ(msg.message, (UINT)WM_PAINT);
    }
    PAINTSTRUCT paint;
    // BeginPaint validates the window, which is what ends the run of paints. It hands back the
    // same device context as GetDC.
    EXPECT_EQ(BeginPaint(hwnd, &paint), GetDC(hwnd));
    EndPaint(hwnd, &paint);
    EXPECT_FALSE(recordingWindowInvalid(hwnd));
    // On an empty queue the layer answers -1 instead of waiting for a message, so a test ends here
    // rather than hangs.
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), -1);
}

// Drains the queue as the viewer's loop does, without dispatching.
std::vector<MSG> takeAll() {
    std::vector<MSG> taken;
    MSG msg = {};
    // Peeking returns false on an empty queue, which ends the loop. Use this only while no window
    // is invalid: reading a paint does not remove it, so the loop would go on forever.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        taken.push_back(msg);
    }
    return taken;
}

// Seventeen posts come out as seven messages. A motion replaces the waiting one only if it is for
// the same window and nothing else was queued in between.
TEST_F(RecordingLayer, QueuedMotionMergesUntilAnotherMessageComesBetween) {
    HWND hwnd = createWindow();
    HWND other = createWindow();
    // A burst: one motion, with the newest position and buttons.
    for (int x = 10; x <= 100; x += 10) {
        // Only the last of the ten posts carries MK_LBUTTON, so the merged message shows that the
        // buttons are replaced along with the position. Using -x for y also sends negative
        // coordinates through: -100 travels as 0xFF9C in the high word.
        recordingPostMessage(hwnd, WM_MOUSEMOVE, x == 100 ? MK_LBUTTON : 0, MAKELPARAM(x, -x));
    }
    // The press keeps its own position; the motions after it start anew.
    recordingPostMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, -100));
    recordingPostMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(110, 5));
    recordingPostMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(120, 6));
    // Another window's motion is a message between.
    recordingPostMessage(other, WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
    recordingPostMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(130, 7));
    // A key, input like the motions, keeps its place between them. (A posted
    // message would be taken before all input.)
    recordingPostMessage(hwnd, WM_KEYDOWN, 'F', 1);
    recordingPostMessage(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(140, 8));

    struct Expected {
        HWND hwnd;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    const Expected expected[] = {
        {hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, -100)},
        {hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, -100)},
        {hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(120, 6)},
        {other, WM_MOUSEMOVE, 0, MAKELPARAM(1, 1)},
        {hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(130, 7)},
        {hwnd, WM_KEYDOWN, 'F', 1},
        {hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(140, 8)},
    };
    std::vector<MSG> taken = takeAll();
    // Fatal on purpose, since the loop below indexes expected by the number of messages taken.
    ASSERT_EQ(taken.size(), sizeof expected / sizeof expected[0]);
    for (size_t i = 0; i < taken.size(); ++i) {
        EXPECT_EQ(taken[i].hwnd, expected[i].hwnd) << "message " << i;
        EXPECT_EQ(taken[i].message, expected[i].message) << "message " << i;
        EXPECT_EQ(taken[i].wParam, expected[i].wParam) << "message " << i;
        EXPECT_EQ(taken[i].lParam, expected[i].lParam) << "message " << i;
    }

    // A motion taken from the queue is no longer waiting: the next one queues anew.
    recordingPostMessage(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(1, 2));
    MSG msg = {};
    // Empties the queue. If the layer still took this motion for a waiting one, the next post
    // would be merged into it and lost.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    recordingPostMessage(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(3, 4));
    taken = takeAll();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].lParam, MAKELPARAM(3, 4));
}

TEST_F(RecordingLayer, PeekNeverRemovesWithNoRemoveAndNeverRunsTheEmptyQueueHook) {
    int hookRuns = 0;
    recordingOnEmptyQueue([&hookRuns] { ++hookRuns; });
    MSG msg = {};
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(hookRuns, 0);

    recordingPostMessage(nullptr, WM_CHAR, 'x', 0);
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    // The second look shows that the first left the message in place. PM_REMOVE then takes it, and
    // the peek after that finds nothing.
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, (WPARAM)'x');
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));

    PostQuitMessage(0);
    // A pending quit counts as a message for a peek, which leaves it in place.
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);  // still there for GetMessageA
    EXPECT_EQ(hookRuns, 0);
}

// The hook runs once for each call that finds the queue empty. Its first run posts 'f', which the
// same call then returns; its second posts nothing, so that call gives up with -1.
TEST_F(RecordingLayer, GetMessageOnEmptyQueueRunsTheHookThenFails) {
    int hookRuns = 0;
    recordingOnEmptyQueue([&hookRuns] {
        if (++hookRuns == 1) {
            recordingPostMessage(nullptr, WM_CHAR, 'f', 0);
        }
    });
    MSG msg = {};
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.wParam, (WPARAM)'f');
    EXPECT_EQ(hookRuns, 1);
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), -1);
    EXPECT_EQ(hookRuns, 2);
}

TEST_F(RecordingLayer, CreateSendsCreateBeforeReturningAndDispatchRunsTheProcedure) {
    HWND seenInCreate = nullptr;
    handler = [&seenInCreate](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_CREATE) {
            seenInCreate = hwnd;
            GetDC(hwnd);  // the window is usable from its create handler
            return 0;
        }
        // 42 comes from this handler alone, so getting it back from DispatchMessageA shows that
        // the procedure's result is passed through.
        return message == WM_USER_TEST ? 42 : DefWindowProcA(hwnd, message, wParam, lParam);
    };
    HWND hwnd = createWindow(300, 150);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(seenInCreate, hwnd);
    EXPECT_EQ(recordingMainWindow(), hwnd);
    EXPECT_EQ(receivedMessages(), std::vector<UINT>{WM_CREATE});
    // GetDC is called inside WM_CREATE yet stands after CreateWindowExA, so the creation is
    // recorded before its message is sent.
    EXPECT_EQ(recordedNames(), (std::vector<std::string>{"RegisterClassA", "CreateWindowExA", "GetDC"}));
    EXPECT_EQ(recordingWindowWidth(hwnd), 300);
    EXPECT_EQ(recordingWindowHeight(hwnd), 150);

    HDC dc = GetDC(hwnd);
    EXPECT_NE(dc, nullptr);
    EXPECT_EQ(GetDC(hwnd), dc);
    EXPECT_EQ(WindowFromDC(dc), hwnd);

    MSG msg = {hwnd, WM_USER_TEST, 5, 6, 0, {0, 0}};
    EXPECT_EQ(DispatchMessageA(&msg), 42);
    // The record of a dispatch holds message, wParam and lParam, without the window handle.
    EXPECT_EQ(recordedCalls().back().args, (std::vector<std::int64_t>{WM_USER_TEST, 5, 6}));
}

TEST_F(RecordingLayer, CreateOfAnUnknownClassGivesNoWindow) {
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    // The call fails before any message is sent, so no procedure sees a WM_CREATE for a window
    // that does not exist.
    EXPECT_TRUE(received.empty());
}

TEST_F(RecordingLayer, SetWindowPosSendsSizeOnlyWhenTheSizeChanges) {
    HWND hwnd = createWindow(200, 100);
    received.clear();

    // SWP_NOMOVE makes the 80, 80 count for nothing, and 200 x 100 is the size the window already
    // has. The call still succeeds and is recorded, but no WM_SIZE goes out.
    EXPECT_TRUE(SetWindowPos(hwnd, HWND_TOP, 80, 80, 200, 100, SWP_NOMOVE));
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(recordedCount("SetWindowPos"), 1);

    EXPECT_TRUE(SetWindowPos(hwnd, HWND_TOP, 80, 80, 250, 120, SWP_NOMOVE));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, (UINT)WM_SIZE);
    EXPECT_EQ(received[0].wParam, (WPARAM)SIZE_RESTORED);
    EXPECT_EQ(received[0].lParam, MAKELPARAM(250, 120));
    EXPECT_EQ(recordingWindowWidth(hwnd), 250);
    EXPECT_EQ(recordingWindowHeight(hwnd), 120);
    EXPECT_EQ(recordingWindowX(hwnd), 10);
    EXPECT_EQ(recordingWindowY(hwnd), 20);

    // SWP_NOSIZE makes the 0 x 0 count for nothing: the window moves, keeps 250 x 120, and the
    // number of messages stays at one.
    SetWindowPos(hwnd, HWND_TOP, 5, 6, 0, 0, SWP_NOSIZE);
    EXPECT_EQ(recordingWindowX(hwnd), 5);
    EXPECT_EQ(recordingWindowY(hwnd), 6);
    EXPECT_EQ(recordingWindowWidth(hwnd), 250);
    EXPECT_EQ(received.size(), 1u);
}

// The viewer's size handler: whatever size arrives, set the fixed one again.
TEST_F(RecordingLayer, SnapBackSizeHandlerEndsAtItsSizeWithoutRecursing) {
    // The resize to 640 x 480 sends the first WM_SIZE. The handler's call restores 200 x 100 and,
    // from inside the first, sends a second one. The call made there finds the size already right
    // and sends nothing, so two messages and two calls are the end of it. This depends on the new
    // size being stored before WM_SIZE is sent; otherwise each call would see a change and
    // recurse.
    handler = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_SIZE) {
            SetWindowPos(hwnd, HWND_TOP, 80, 80, 200, 100, SWP_NOMOVE);
            return 0;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    };
    HWND hwnd = createWindow(200, 100);
    received.clear();
    recordingResizeWindow(hwnd, 640, 480);

    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].lParam, MAKELPARAM(640, 480));
    EXPECT_EQ(received[1].lParam, MAKELPARAM(200, 100));
    EXPECT_EQ(recordedCount("SetWindowPos"), 2);
    EXPECT_EQ(recordingWindowWidth(hwnd), 200);
    EXPECT_EQ(recordingWindowHeight(hwnd), 100);
}

TEST_F(RecordingLayer, FirstShowSendsSizeAndInvalidatesAndUpdateWindowPaintsAtOnce) {
    HWND hwnd = createWindow(200, 100);
    received.clear();
    EXPECT_FALSE(recordingWindowInvalid(hwnd));
    // UpdateWindow paints only an invalid window, and one that was never shown is not invalid yet.
    UpdateWindow(hwnd);
    EXPECT_TRUE(received.empty());

    // Activation first, then the size.
    ShowWindow(hwnd, SW_SHOWNORMAL);
    ASSERT_EQ(receivedMessages(), (std::vector<UINT>{WM_QUERYNEWPALETTE, WM_SIZE}));
    EXPECT_EQ(received[1].lParam, MAKELPARAM(200, 100));
    EXPECT_TRUE(recordingWindowInvalid(hwnd));
    // Showing a window that is already visible sends nothing, so the count stays at two.
    ShowWindow(hwnd, SW_SHOWNORMAL);
    EXPECT_EQ(received.size(), 2u);

    // Default painting validates, so the paint is not queued afterwards.
    UpdateWindow(hwnd);
    EXPECT_EQ(receivedMessages(), (std::vector<UINT>{WM_QUERYNEWPALETTE, WM_SIZE, WM_PAINT}));
    EXPECT_FALSE(recordingWindowInvalid(hwnd));
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(RecordingLayer, CloseDestroysThroughDefaultProcessingAndDestroySendsDestroyFirst) {
    bool aliveInDestroy = false;
    handler = [&aliveInDestroy](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_DESTROY) {
            // Asked while WM_DESTROY is being handled: the window has to be alive until its
            // procedure returns, and dead afterwards.
            aliveInDestroy = recordingWindowAlive(hwnd);
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    };
    HWND hwnd = createWindow();
    // Taken so that the test can show that destruction gives the capture up.
    SetCapture(hwnd);
    received.clear();

    recordingSendMessage(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(receivedMessages(), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
    EXPECT_TRUE(aliveInDestroy);
    EXPECT_FALSE(recordingWindowAlive(hwnd));
    EXPECT_FALSE(recordingHasCapture(hwnd));
    MSG msg;
    // The quit posted from WM_DESTROY is still delivered after the window is gone, which is how a
    // message loop learns that it should end.
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
    EXPECT_FALSE(DestroyWindow(hwnd));
    EXPECT_EQ(received.size(), 2u);
}

// Default processing of a system key: Alt+F4 posts the close command, which
// closes the window when the loop dispatches it; F4 with no Alt context bit
// is no command.
TEST_F(RecordingLayer, AltF4PostsTheCloseCommandAndF4AloneClosesNothing) {
    const WPARAM vkF4 = 0x73;
    // The two values differ only in bit 29, 0x20000000, the context bit that tells whether Alt was
    // down.
    const LPARAM withAlt = 0x203E0001;
    const LPARAM withoutAlt = 0x003E0001;
    HWND hwnd = createWindow();
    received.clear();

    // Default processing is called directly, so the key message itself never enters the received
    // list.
    DefWindowProcA(hwnd, WM_SYSKEYDOWN, vkF4, withoutAlt);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));

    DefWindowProcA(hwnd, WM_SYSKEYDOWN, vkF4, withAlt);
    EXPECT_TRUE(received.empty());
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.message, (UINT)WM_SYSCOMMAND);
    EXPECT_EQ(msg.wParam, (WPARAM)SC_CLOSE);
    // Until now the command was only posted. Dispatching it starts a chain of default processing:
    // WM_SYSCOMMAND sends WM_CLOSE, which destroys the window and so sends WM_DESTROY.
    DispatchMessageA(&msg);
    EXPECT_EQ(receivedMessages(), (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(recordingWindowAlive(hwnd));
}

TEST_F(RecordingLayer, DeadAndStaleWindowsReceiveNothing) {
    HWND kept = createWindow();
    recordingReset();  // kept now names nothing
    // SetUp registered the class before this second reset, so it is registered again for the next
    // window.
    registerLoggingClass();
    HWND dead = createWindow();
    EXPECT_NE(dead, kept);  // handles are never handed out twice
    HDC deadDC = GetDC(dead);
    recordingInvalidate(dead);
    recordingPostMessage(dead, WM_CHAR, 'q', 0);  // queued before the window dies
    // Has to discard the window's queued WM_CHAR and its pending paint too, or the peek at the end
    // of the test would find them.
    DestroyWindow(dead);
    received.clear();

    // One handle dates from before the reset, the other belongs to a destroyed window. The same
    // calls have to fail quietly for both, with a zero, false or null result and nothing sent to
    // the procedure.
    for (HWND hwnd : {kept, dead}) {
        SCOPED_TRACE(hwnd == kept ? "stale handle" : "destroyed window");
        recordingPostMessage(hwnd, WM_CHAR, 'x', 0);
        EXPECT_EQ(recordingSendMessage(hwnd, WM_CHAR, 'x', 0), 0);
        MSG msg = {hwnd, WM_CHAR, 'x', 0, 0, {0, 0}};
        EXPECT_EQ(DispatchMessageA(&msg), 0);
        recordingResizeWindow(hwnd, 10, 10);
        recordingInvalidate(hwnd);
        EXPECT_FALSE(SetWindowPos(hwnd, HWND_TOP, 0, 0, 50, 50, 0));
        EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW));
        UpdateWindow(hwnd);
        EXPECT_EQ(GetDC(hwnd), nullptr);
        EXPECT_EQ(SetCapture(hwnd), nullptr);
        EXPECT_FALSE(recordingHasCapture(hwnd));
        EXPECT_FALSE(DestroyWindow(hwnd));
        EXPECT_TRUE(received.empty());
        EXPECT_FALSE(recordingWindowAlive(hwnd));
        EXPECT_FALSE(recordingWindowInvalid(hwnd));
    }
    EXPECT_EQ(WindowFromDC(deadDC), nullptr);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(RecordingLayer, PixelFormatIsFixedOnlyWhenSetSucceeds) {
    HDC dc = GetDC(createWindow());
    PIXELFORMATDESCRIPTOR request = {};
    request.nSize = sizeof(request);
    request.dwFlags = PFD_DOUBLEBUFFER;
    request.cDepthBits = 16;
    EXPECT_EQ(GetPixelFormat(dc), 0);
    EXPECT_EQ(ChoosePixelFormat(dc, &request), 1);
    // dc, then the request's 26 fields in order.
    const std::vector<std::int64_t>& args = recordedCalls().back().args;
    // A field's index is its place in the structure, counted from one, since dc takes index 0:
    // nSize is at 1, dwFlags at 3 and cDepthBits at 19. The reference points into the log, so it
    // is read before another call is recorded.
    ASSERT_EQ(args.size(), 27u);
    EXPECT_EQ(args[1], 40);
    EXPECT_EQ(args[3], PFD_DOUBLEBUFFER);
    EXPECT_EQ(args[19], 16);

    recordingSetSetResult(FALSE);
    EXPECT_EQ(SetPixelFormat(dc, 3, &request), FALSE);
    // A failed set must not store its index: the format stays 0, not 3.
    EXPECT_EQ(GetPixelFormat(dc), 0);
    recordingSetSetResult(TRUE);
    // A choice that fails does not stop a later set, because the two results are configured
    // separately.
    recordingSetChooseResult(0);
    EXPECT_EQ(ChoosePixelFormat(dc, &request), 0);
    EXPECT_EQ(SetPixelFormat(dc, 3, &request), TRUE);
    EXPECT_EQ(GetPixelFormat(dc), 3);

    PIXELFORMATDESCRIPTOR described = {};
    recordingSetFormatDescription(recordingPaletteFormat332());
    EXPECT_EQ(DescribePixelFormat(dc, 3, sizeof(described), &described), 1);
    EXPECT_EQ(described.dwFlags & PFD_NEED_PALETTE, (DWORD)PFD_NEED_PALETTE);
    EXPECT_EQ(described.cColorBits, 8);
    // With 8 colour bits, a blue shift of 6 leaves bits 6 and 7 for blue.
    EXPECT_EQ(described.cBlueShift, 6);
}

TEST_F(RecordingLayer, PalettesAreCopiedSelectedAndRealized) {
    HDC dc = GetDC(createWindow());
    // LOGPALETTE ends in an array of one entry, so further entries must lie directly behind it.
    // The one in head and the two in more make up the count of 3.
    struct {
        LOGPALETTE head;
        PALETTEENTRY more[2];
    } description = {{0x300, 3, {{1, 2, 3, 0}}}, {{4, 5, 6, 0}, {7, 8, 9, 0}}};
    HPALETTE palette = CreatePalette(&description.head);
    ASSERT_NE(palette, nullptr);
    description.more[1].peRed = 99;  // the layer kept its own copy
    ASSERT_EQ(recordedPaletteEntries().size(), 3u);
    // The third entry is more[1], whose red was 7 when the palette was created and is 99 in the
    // description by now.
    EXPECT_EQ(recordedPaletteEntries()[2].peRed, 7);
    EXPECT_EQ(recordedCalls().back().args, (std::vector<std::int64_t>{0x300, 3}));

    // SelectPalette returns the palette selected before: none the first time, then the same
    // palette, which shows that the first selection was kept.
    EXPECT_EQ(SelectPalette(dc, palette, FALSE), nullptr);
    EXPECT_EQ(SelectPalette(dc, palette, FALSE), palette);
    EXPECT_EQ(RealizePalette(dc), 3u);

    recordingSetCreatePaletteFails(true);
    EXPECT_EQ(CreatePalette(&description.head), nullptr);
}

TEST_F(RecordingLayer, MessageBoxRecordsPrintsItsLineAndAnswers) {
    recordingSetMessageBoxResult(2);
    // Capturing has to start before the call, since the line is printed during it.
    testing::internal::CaptureStderr();
    int answer = MessageBoxA(nullptr, "line one\nline two", "Error", MB_ICONERROR | MB_OK);
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, 2);
    // The newline is printed as a backslash and an n, so one box stays one line, while the
    // recorded text keeps the real newline. Tests that expect the process to exit match this line
    // on stderr.
    EXPECT_EQ(printed, "MessageBoxA caption=\"Error\" text=\"line one\\nline two\" type=0x10\n");
    EXPECT_EQ(recordedCalls().back().text, "line one\nline two");
    EXPECT_EQ(recordedCalls().back().caption, "Error");
}

}  // namespace
