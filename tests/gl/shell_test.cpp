// Start-up, the message loop's redraw discipline and the window procedure,
// driven through the recording layer with a real offscreen context.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/redraw.h"
#include "res/resources.h"
#include "tests/viewer_fixture.h"

namespace {

// Runs the viewer's start-up, message loop and window procedure on a recording layer, which logs
// platform calls with their arguments so that tests can check their presence, values and order.
// Some tests call WinMain and steer it through hooks, run at a buffer swap or when the message
// queue is empty, that post the input needed to end the loop. Others start with a window made by
// the fixture and send it single messages. Both kinds share the global viewer and the call log, so
// a test that runs WinMain repeatedly in one process resets the two, then sets up its hooks.
HINSTANCE const testInstance = (HINSTANCE)0x4000;

// Index of the first recorded call with this name, or -1.
int firstCall(const std::string& name) {
    const std::vector<std::string> names = recordedNames();
    auto it = std::find(names.begin(), names.end(), name);
    // A -1 on the right of a less-than check makes that check fail, so a chain of such checks also
    // shows that the later calls were made.
    return it == names.end() ? -1 : (int)(it - names.begin());
}

const RecordedCall* lastCall(const std::string& name) {
    const std::vector<RecordedCall>& calls = recordedCalls();
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
        if (it->name == name) {
            // The pointer leads into the log itself, so it holds only until the log is cleared or
            // grows.
            return &*it;
        }
    }
    return nullptr;
}

// Posted and not sent, so the character waits in the queue until the loop fetches it. The window
// is looked up at the time of the call, since hooks are installed before WinMain creates it.
void postChar(WPARAM character) { recordingPostMessage(recordingMainWindow(), WM_CHAR, character, 0); }

// Ends the program after `frames` presented frames, as a user's Escape would.
void escapeAfterFrames(int frames) {
    // frames is captured by value because the hook runs after this function has returned. Testing
    // for equality posts the Escape once, not at each later swap.
    recordingOnSwap([frames](int swaps) {
        if (swaps == frames) {
            postChar(0x1B);
        }
    });
}

class StartUp : public ViewerTest {};

TEST_F(StartUp, RegistersNotifiesThenCreatesAndShowsTheWindow) {
    escapeAfterFrames(1);
    EXPECT_EQ(WinMain(testInstance, nullptr, (LPSTR) "ignored --arguments", SW_SHOWNORMAL), 0);

    const RecordedCall* icon = lastCall("LoadIconA");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->args, (std::vector<std::int64_t>{(std::int64_t)testInstance, VIEWER_ICON_GROUP}));
    const RecordedCall* cursor = lastCall("LoadCursorA");
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->args, (std::vector<std::int64_t>{0, 32512}));

    const RecordedCall* registration = lastCall("RegisterClassA");
    ASSERT_NE(registration, nullptr);
    EXPECT_EQ(registration->text, windowClassName);
    ASSERT_EQ(registration->args.size(), 7u);
    EXPECT_EQ(registration->args[0], 0x0023);                        // style
    EXPECT_EQ(registration->args[1], (std::int64_t)mainWindowProc);  // procedure
    EXPECT_EQ(registration->args[2], (std::int64_t)testInstance);
    EXPECT_EQ(registration->args[5], 0);  // no background brush
    EXPECT_EQ(registration->args[6], 0);  // no menu

    const RecordedCall* notice = lastCall("MessageBoxA");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text, noticeText);
    EXPECT_EQ(notice->caption, noticeCaption);
    EXPECT_EQ(notice->args, (std::vector<std::int64_t>{0, 0}));  // no owner, MB_OK

    const RecordedCall* creation = lastCall("CreateWindowExA");
    ASSERT_NE(creation, nullptr);
    EXPECT_EQ(creation->text, windowClassName);
    EXPECT_EQ(creation->caption, windowTitle);
    // Class name and title are logged as text and caption, so args has the remaining ten
    // parameters: extended style, style, x, y, width, height, parent, menu, instance and creation
    // data.
    EXPECT_EQ(creation->args, (std::vector<std::int64_t>{0, 0x06CF0000, 0, 0, 864, 864, 0, 0,
                                                         (std::int64_t)testInstance, 0}));

    const RecordedCall* show = lastCall("ShowWindow");
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->args[1], SW_SHOWNORMAL);

    // The notice comes before any window; the icon and cursor before the class.
    EXPECT_LT(firstCall("LoadIconA"), firstCall("RegisterClassA"));
    EXPECT_LT(firstCall("RegisterClassA"), firstCall("MessageBoxA"));
    EXPECT_LT(firstCall("MessageBoxA"), firstCall("GetSystemMetrics"));
    EXPECT_LT(firstCall("GetSystemMetrics"), firstCall("CreateWindowExA"));
    EXPECT_LT(firstCall("CreateWindowExA"), firstCall("wglCreateContext"));
    EXPECT_LT(firstCall("wglCreateContext"), firstCall("ShowWindow"));
    EXPECT_LT(firstCall("ShowWindow"), firstCall("UpdateWindow"));
    EXPECT_LT(firstCall("UpdateWindow"), firstCall("SwapBuffers"));
}

struct ScreenCase {
    int width, height, side;
};

// 768 * 0.8 = 614.4 gives 614 and 1024 * 0.8 = 819.2 gives 819; 1366 * 0.8 = 1092.8 gives 1092,
// where rounding would give 1093. The 5120 x 1080 screen shows that the width has no influence.
const ScreenCase screenCases[] = {
    {1920, 1080, 864}, {1024, 768, 614}, {1280, 1024, 819}, {1920, 1200, 960}, {3840, 2160, 1728}, {5120, 1080, 864},
    // 80 % of these has a fraction of .8 and .6: truncated, never rounded.
    {2048, 1366, 1092}, {1440, 1082, 865},
};

TEST_F(StartUp, WindowIsSquareFromEightyPercentOfTheScreenHeight) {
    for (const ScreenCase& screen : screenCases) {
        SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
        // Every run of WinMain changes the log and the viewer, so both start afresh for each
        // screen. The reset comes ahead of the screen size and the hook so that it can't undo
        // them.
        recordingReset();
        viewer = initialViewer;
        recordingSetScreenSize(screen.width, screen.height);
        escapeAfterFrames(1);
        WinMain(testInstance, nullptr, (LPSTR) "", SW_SHOWDEFAULT);
        EXPECT_EQ(viewer.windowWidth, screen.side);
        EXPECT_EQ(viewer.windowHeight, screen.side);
        EXPECT_EQ(recordedCount("GetSystemMetrics"), 2);
        for (const RecordedCall& call : recordedCalls()) {
            if (call.name == "GetSystemMetrics") {
                EXPECT_EQ(call.args[0], SM_CYSCREEN) << "both sides come from the height";
            }
        }
    }
}

TEST_F(StartUp, ExitStatusIsTheQuitCode) {
    escapeAfterFrames(3);
    EXPECT_EQ(WinMain(testInstance, nullptr, (LPSTR) "", SW_SHOWDEFAULT), 0);
    EXPECT_FALSE(recordingWindowAlive(recordingMainWindow()));
    EXPECT_EQ(viewer.idleCallback, nullptr);

    // The program itself only ever quits with 0; whatever code the quit
    // message carries is what WinMain returns.
    for (int code : {7, 255}) {
        SCOPED_TRACE("quit code " + std::to_string(code));
        recordingReset();
        viewer = initialViewer;
        // Quits straight from the hook, without destroying the window, so that a code other than
        // the 0 posted by the window procedure reaches the loop.
        recordingOnSwap([code](int swaps) {
            if (swaps == 2) {
                PostQuitMessage(code);
            }
        });
        EXPECT_EQ(WinMain(testInstance, nullptr, (LPSTR) "", SW_SHOWDEFAULT), code);
    }
}

TEST_F(StartUp, CloseBoxEndsTheProgramLikeEscape) {
    recordingOnSwap([](int swaps) {
        if (swaps == 2) {
            recordingPostMessage(recordingMainWindow(), WM_CLOSE, 0, 0);
        }
    });
    EXPECT_EQ(WinMain(testInstance, nullptr, (LPSTR) "", SW_SHOWDEFAULT), 0);
    EXPECT_FALSE(recordingWindowAlive(recordingMainWindow()));
    // One call means that closing ran through the window's destruction a single time; it's the
    // destroy handling that posts the quit.
    EXPECT_EQ(recordedCount("PostQuitMessage"), 1);
}

// A rendering context that cannot be made, or not made current, is fatal
// like a pixel format that cannot be set.
struct ContextFailure {
    const char* call;
    void (*arrange)();
    const char* calls;  // from wglCreateContext to the process's end
};

// When wglMakeCurrent fails the context already exists, so wglDeleteContext has to appear before
// the box; when creation fails there is nothing to delete.
const ContextFailure contextFailures[] = {
    {"wglCreateContext", [] { recordingSetContextCreationFails(true); }, "wglCreateContext WindowFromDC MessageBoxA"},
    {"wglMakeCurrent", [] { recordingSetMakeCurrentFails(true); },
     "wglCreateContext wglMakeCurrent wglDeleteContext WindowFromDC MessageBoxA"},
};

// Run by the normal exit: what the process did from wglCreateContext on, the
// last box, and whether the window it went over is the viewer's.
void reportAtExit() {
    std::string calls;
    const RecordedCall* box = nullptr;
    bool started = false;
    for (const RecordedCall& call : recordedCalls()) {
        // Once set, started stays set, so the list begins with wglCreateContext. The box search
        // isn't limited that way: it keeps the last box of the whole run, which replaces the
        // start-up notice when an error box follows.
        started = started || call.name == "wglCreateContext";
        if (started) {
            calls += (calls.empty() ? "" : " ") + call.name;
        }
        if (call.name == "MessageBoxA") {
            box = &call;
        }
    }
    if (box == nullptr) {
        std::fprintf(stderr, "at exit: no box; calls: %s\n", calls.c_str());
        return;
    }
    // EXPECT_EXIT matches what the child process writes to stderr, so the whole outcome is put on
    // one line there, in the same words that the test builds as its expected text.
    std::fprintf(stderr, "at exit: box \"%s\" \"%s\" 0x%x over %s; context %s; calls: %s\n", box->caption.c_str(),
                 box->text.c_str(), (unsigned)box->args[1],
                 box->args[0] == (std::int64_t)recordingMainWindow() ? "the viewer's window" : "another window",
                 viewer.glContext == nullptr ? "none" : "left", calls.c_str());
}

TEST_F(StartUp, ContextThatCannotBeMadeIsShownAndEndsWithStatusOne) {
    for (const ContextFailure& failure : contextFailures) {
        SCOPED_TRACE(failure.call);
        const std::string expected = std::string("at exit: box \"Error\" \"") + failure.call +
                                     " failed\" 0x10 over the viewer's window; context none; calls: " +
                                     failure.calls + "\n";
        // The block runs in a child process, so the arranged failure and the exit handler don't
        // carry over to the next case. WinMain has to leave through exit: a return would fail the
        // test, and an abort wouldn't run the handler.
        EXPECT_EXIT(
            {
                failure.arrange();
                std::atexit(reportAtExit);
                WinMain(testInstance, nullptr, (LPSTR) "", SW_SHOWDEFAULT);
            },
            ::testing::ExitedWithCode(1), expected);
    }
}

// Messages that reach a window whose context is gone get default
// processing; the keys still work, and Escape ends the program with 0.
TEST_F(StartUp, ViewerWithoutContextSurvivesEveryMessageAndEndsOnEscape) {
    viewer.spinning = 0;  // so the loop waits after the first frame
    int waits = 0;
    recordingOnEmptyQueue([&] {
        // On later waits nothing is posted. If the Escape had been lost, GetMessageA would fail on
        // the empty queue and WinMain would return 1 instead of 0.
        if (++waits > 1) {
            return;
        }
        // Dropped at the first empty queue, so start-up and one frame have run with a context, and
        // everything posted below arrives without one.
        dropViewerContext();
        HWND window = recordingMainWindow();
        const UINT messages[] = {WM_SIZE, WM_PAINT, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP,
                                 WM_QUERYNEWPALETTE, WM_PALETTECHANGED};
        for (UINT message : messages) {
            // MAKELPARAM keeps 16 bits of each value: -5 becomes 0xFFFB and 70000 becomes 70000 -
            // 65536 = 4464.
            recordingPostMessage(window, message, 0, MAKELPARAM(-5, 70000));
        }
        // Only the lower-case letters are commands, so each switch is turned once and ends at 1.
        for (WPARAM key : {'f', 'p', 'F', 'P'}) {
            recordingPostMessage(window, WM_CHAR, key, 0);
        }
        recordingResizeWindow(window, 10, 10);
        recordingInvalidate(window);
        recordingPostMessage(window, WM_CHAR, 0x1B, 0);
    });
    EXPECT_EQ(WinMain(testInstance, nullptr, (LPSTR) "", SW_SHOWDEFAULT), 0);
    EXPECT_EQ(viewer.fogEnabled, 1);
    EXPECT_EQ(viewer.wireframe, 1);
    EXPECT_EQ(viewer.tracking, 0);
    EXPECT_FALSE(recordingWindowAlive(recordingMainWindow()));
}

class MessageLoop : public ViewerTest {};

TEST_F(MessageLoop, SpinningModelDrawsFrameAfterFrameWithoutRequests) {
    escapeAfterFrames(5);
    WinMain(testInstance, nullptr, (LPSTR) "", SW_SHOWDEFAULT);
    EXPECT_EQ(recordedCount("SwapBuffers"), 5);
    // Only the first paint asked; nothing blocked in between.
    EXPECT_EQ(recordedCount("BeginPaint"), 1);
    // While the model spins, GetMessageA is called only when a message is waiting, as it would
    // block otherwise. The first paint isn't counted, because UpdateWindow passes WM_PAINT to the
    // window procedure directly.
    EXPECT_EQ(recordedCount("GetMessageA"), 2);  // the Escape and the quit
}

TEST_F(MessageLoop, StillModelMergesRequestsIntoOneFrameThenWaits) {
    viewer.spinning = 0;
    int emptyQueues = 0;
    int swapsAtSecondWait = -1;
    recordingOnEmptyQueue([&] {
        ++emptyQueues;
        if (emptyQueues == 1) {
            // Three presses take wireframe through 1 and 0 back to 1, so the final value shows
            // that all were handled although one frame was drawn.
            postChar('p');
            postChar('p');
            postChar('p');
        } else if (emptyQueues == 2) {
            swapsAtSecondWait = recordedCount("SwapBuffers");
            postChar(0x1B);
        }
    });
    EXPECT_EQ(WinMain(testInstance, nullptr, (LPSTR) "", SW_SHOWDEFAULT), 0);
    // One frame for the first paint, one for the three key presses together.
    EXPECT_EQ(swapsAtSecondWait, 2);
    EXPECT_EQ(recordedCount("SwapBuffers"), 2);
    EXPECT_EQ(viewer.wireframe, 1);
}

TEST_F(MessageLoop, EveryWaitingMessageIsHandledBeforeTheNextFrame) {
    std::vector<int> dispatchesAtSwap;
    recordingOnSwap([&](int swaps) {
        dispatchesAtSwap.push_back(recordedCount("DispatchMessageA"));
        // Posts 41 messages after the first frame: 20 f and 20 p alternating, then one more f. The
        // odd number leaves fog at 1, the even one wireframe at 0.
        if (swaps == 1) {
            for (int i = 0; i < 40; ++i) {
                postChar(i % 2 == 0 ? 'f' : 'p');
            }
            postChar('f');
        } else if (swaps == 3) {
            postChar(0x1B);
        }
    });
    WinMain(testInstance, nullptr, (LPSTR) "", SW_SHOWDEFAULT);
    ASSERT_EQ(dispatchesAtSwap.size(), 3u);
    EXPECT_EQ(dispatchesAtSwap[1] - dispatchesAtSwap[0], 41);
    EXPECT_EQ(dispatchesAtSwap[2], dispatchesAtSwap[1]);
    EXPECT_EQ(viewer.fogEnabled, 1);  // 21 presses of f
    EXPECT_EQ(viewer.wireframe, 0);   // 20 presses of p
}

// GetMessageA reports failure with -1, which is nonzero like the result for an ordinary message,
// so the loop has to test for it separately.
TEST_F(MessageLoop, FailedGetMessageEndsTheLoopWithAFailureStatus) {
    viewer.spinning = 0;
    // No hook: after the first frame the queue stays empty and GetMessageA
    // fails while the message record's wParam is 0, the status of a clean quit.
    EXPECT_EQ(WinMain(testInstance, nullptr, (LPSTR) "", SW_SHOWDEFAULT), 1);
    EXPECT_EQ(recordedCount("SwapBuffers"), 1);
}

void otherCallback() {}

TEST_F(MessageLoop, ALoopThatNeverEndsFailsInsteadOfHanging) {
    // Nothing ever quits this spinning model: the recording layer ends it.
    recordingSetScreenSize(100, 100);
    EXPECT_DEATH(WinMain(testInstance, nullptr, (LPSTR) "", SW_SHOWDEFAULT),
                 "message loop is still running after 5000 looks for input between idle frames \\(5000 frames");
}

TEST_F(ViewerTest, RequestRedrawInstallsIdleRedrawOnce) {
    viewer.idleCallback = nullptr;
    requestRedraw();
    EXPECT_EQ(viewer.idleCallback, &idleRedraw);
    requestRedraw();
    EXPECT_EQ(viewer.idleCallback, &idleRedraw);
    // A callback already installed is left as it is, whichever it is.
    viewer.idleCallback = &otherCallback;
    requestRedraw();
    EXPECT_EQ(viewer.idleCallback, &otherCallback);
}

class WindowProcedure : public ViewerWindowTest {};

TEST_F(WindowProcedure, CreateSetsUpTheContextInOrder) {
    recordingReset();
    // Makes a second window from a fresh viewer. The size is filled in by hand because
    // createViewerWindow is called here without WinMain, which otherwise works it out.
    viewer = initialViewer;
    viewer.windowWidth = viewer.windowHeight = side;
    // Values that are neither 0 nor 1 make sure the identity found below was written during
    // creation, not left over from initialViewer.
    for (float& element : viewer.rotationMatrix) {
        element = 7.0f;
    }
    HWND window = createViewerWindow();

    std::vector<std::string> names = recordedNames();
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const std::string& n) { return n == "RegisterClassA" || n == "CreateWindowExA"; }),
                names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"GetDC", "ChoosePixelFormat", "SetPixelFormat", "GetPixelFormat",
                                               "DescribePixelFormat", "wglCreateContext", "wglMakeCurrent"}));
    EXPECT_EQ(viewer.windowDC, GetDC(window));
    EXPECT_NE(viewer.glContext, nullptr);
    EXPECT_EQ(recordingCurrentContext(), viewer.glContext);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(viewer.rotationMatrix[i], identity[i]) << i;
    }
}

TEST_F(WindowProcedure, DestroyReleasesEverythingThenQuits) {
    HGLRC context = viewer.glContext;
    HDC dc = viewer.windowDC;
    requestRedraw();
    DestroyWindow(hwnd);
    // The context is detached before it's deleted, and the DC it was bound to is released only
    // after that.
    EXPECT_EQ(recordedNames(), (std::vector<std::string>{"DestroyWindow", "wglMakeCurrent", "wglDeleteContext",
                                                         "ReleaseDC", "PostQuitMessage"}));
    EXPECT_EQ(recordedCalls()[1].args, (std::vector<std::int64_t>{0, 0}));
    EXPECT_EQ(recordedCalls()[2].args[0], (std::int64_t)context);
    EXPECT_EQ(recordedCalls()[3].args, (std::vector<std::int64_t>{(std::int64_t)hwnd, (std::int64_t)dc}));
    EXPECT_EQ(recordedCalls()[4].args[0], 0);
    EXPECT_EQ(viewer.idleCallback, nullptr);
}

TEST_F(WindowProcedure, SizeMessagesForceTheFixedSize) {
    recordingResizeWindow(hwnd, 300, 200);
    EXPECT_EQ(recordingWindowWidth(hwnd), side);
    EXPECT_EQ(recordingWindowHeight(hwnd), side);
    const RecordedCall* snap = lastCall("SetWindowPos");
    ASSERT_NE(snap, nullptr);
    EXPECT_EQ(snap->args, (std::vector<std::int64_t>{(std::int64_t)hwnd, 0, 80, 80, side, side, SWP_NOMOVE}));
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], side);
    EXPECT_EQ(viewport[3], side);

    // A size message at the fixed size changes nothing further.
    clearRecordedCalls();
    EXPECT_EQ(send(WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(side, side)), 0);
    // Even at the right size the handler calls SetWindowPos once. The count stays at 1 because a
    // size that doesn't change brings no further WM_SIZE, which ends the exchange.
    EXPECT_EQ(recordedCount("SetWindowPos"), 1);
    EXPECT_EQ(recordingWindowWidth(hwnd), side);
}

TEST_F(WindowProcedure, PaintValidatesAndRequestsOneFrame) {
    recordingInvalidate(hwnd);
    viewer.idleCallback = nullptr;
    EXPECT_EQ(send(WM_PAINT), 0);
    EXPECT_EQ(recordedNames(), (std::vector<std::string>{"BeginPaint", "EndPaint"}));
    EXPECT_FALSE(recordingWindowInvalid(hwnd));
    EXPECT_EQ(viewer.idleCallback, &idleRedraw);
    EXPECT_EQ(recordedCount("SwapBuffers"), 0) << "handlers never draw";
}

// The After values start from a new viewer with both switches at 0. handled is false where the
// message is expected to go on to DefWindowProcA.
struct KeyCase {
    WPARAM character;
    int fogAfter, wireframeAfter;
    bool redraw, destroys, handled;
};

// 0x0166 ends in the byte 0x66, which is 'f', so narrowing the character to 8 bits would turn on
// fog.
const KeyCase keyCases[] = {
    {'f', 1, 0, true, false, true},   {'p', 0, 1, true, false, true},  {0x1B, 0, 0, false, true, true},
    {'F', 0, 0, false, false, false}, {'P', 0, 0, false, false, false}, {'q', 0, 0, false, false, false},
    {0x06, 0, 0, false, false, false},  // Ctrl+F
    {0x0166, 0, 0, false, false, false},  // 'f' in a wider code
};

TEST_F(WindowProcedure, KeyCommandsCompareTheCharacterExactly) {
    for (const KeyCase& key : keyCases) {
        SCOPED_TRACE("character " + std::to_string(key.character));
        // Each key needs a fresh window: switches keep their state and Escape destroys it. The
        // calls pair up with the SetUp and TearDown that the framework makes around the whole
        // test.
        TearDown();
        SetUp();
        viewer.idleCallback = nullptr;
        EXPECT_EQ(send(WM_CHAR, key.character), 0);
        EXPECT_EQ(viewer.fogEnabled, key.fogAfter);
        EXPECT_EQ(viewer.wireframe, key.wireframeAfter);
        EXPECT_EQ(viewer.idleCallback != nullptr, key.redraw);
        EXPECT_EQ(!recordingWindowAlive(hwnd), key.destroys);
        EXPECT_EQ(recordedCount("DefWindowProcA"), key.handled ? 0 : 1);
    }
}

TEST_F(WindowProcedure, SecondPressUndoesAToggle) {
    send(WM_CHAR, 'f');
    send(WM_CHAR, 'f');
    send(WM_CHAR, 'p');
    send(WM_CHAR, 'p');
    EXPECT_EQ(viewer.fogEnabled, 0);
    EXPECT_EQ(viewer.wireframe, 0);
}

TEST_F(WindowProcedure, MouseReachesTheTrackballWithSignedPositions) {
    EXPECT_EQ(send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 30)), 0);
    EXPECT_TRUE(recordingHasCapture(hwnd));
    EXPECT_EQ(viewer.tracking, 1);
    EXPECT_EQ(viewer.pressX, 20);
    EXPECT_EQ(viewer.pressY, 30);

    viewer.idleCallback = nullptr;
    // A captured mouse reports positions outside the window too. The halves of lParam are signed
    // 16-bit numbers: -15 travels as 0xFFF1 and would be 65521 if read as unsigned.
    send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-15, -40));
    EXPECT_GT(viewer.rotationAngle, 0.0f);
    EXPECT_NE(viewer.idleCallback, nullptr);
    EXPECT_EQ(recordedCount("DefWindowProcA"), 1) << "motion also gets default processing";

    EXPECT_EQ(send(WM_LBUTTONUP, 0, MAKELPARAM(-15, -40)), 0);
    EXPECT_FALSE(recordingHasCapture(hwnd));
    EXPECT_EQ(viewer.tracking, 0);
    EXPECT_EQ(viewer.spinning, 1);
    EXPECT_LT(firstCall("SetCapture"), firstCall("ReleaseCapture"));
}

TEST_F(WindowProcedure, NegativePressPositionIsPassedOnUnchanged) {
    send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-3, -32768));
    EXPECT_EQ(viewer.pressX, -3);
    EXPECT_EQ(viewer.pressY, -32768);
}

class WindowWithoutContext : public ViewerWindowTest {
protected:
    void SetUp() override {
        // The base class has to run first, as it creates the context to be dropped; the log is
        // cleared last, so that tests see just their own calls.
        ViewerWindowTest::SetUp();
        dropViewerContext();
        clearRecordedCalls();
    }
};

TEST_F(WindowWithoutContext, ContextMessagesGetDefaultProcessingKeysStillWork) {
    const UINT needContext[] = {WM_SIZE, WM_PAINT, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP};
    for (UINT message : needContext) {
        clearRecordedCalls();
        send(message, 0, MAKELPARAM(5, 5));
        EXPECT_EQ(recordedNames(), (std::vector<std::string>{"DefWindowProcA"})) << "message " << message;
    }
    EXPECT_EQ(viewer.tracking, 0);
    send(WM_CHAR, 'f');
    EXPECT_EQ(viewer.fogEnabled, 1);

    clearRecordedCalls();
    send(WM_CHAR, 0x1B);
    EXPECT_FALSE(recordingWindowAlive(hwnd));
    // With no context left, destruction skips both wgl calls but still posts the quit, or the loop
    // would never end.
    EXPECT_EQ(recordedCount("wglMakeCurrent"), 0);
    EXPECT_EQ(recordedCount("wglDeleteContext"), 0);
    EXPECT_EQ(recordedCount("PostQuitMessage"), 1);
}

class WindowWithPalette : public ViewerWindowTest {
    // The format description has to be in place before the window is created, since creation sets
    // viewer.palette according to it.
    void beforeCreate() override { recordingSetFormatDescription(recordingPaletteFormat332()); }
};

TEST_F(WindowWithPalette, PaletteMessagesReselectAndRedraw) {
    ASSERT_NE(viewer.palette, nullptr);
    viewer.idleCallback = nullptr;
    EXPECT_EQ(send(WM_QUERYNEWPALETTE), 1);
    EXPECT_EQ(recordedNames(), (std::vector<std::string>{"UnrealizeObject", "SelectPalette", "RealizePalette"}));
    EXPECT_NE(viewer.idleCallback, nullptr);

    clearRecordedCalls();
    viewer.idleCallback = nullptr;
    EXPECT_EQ(send(WM_PALETTECHANGED, (WPARAM)(HWND)0x1234), 0);
    EXPECT_EQ(recordedNames(), (std::vector<std::string>{"UnrealizeObject", "SelectPalette", "RealizePalette"}));
    EXPECT_NE(viewer.idleCallback, nullptr);

    // Our own realization changed the system palette: nothing to redo.
    clearRecordedCalls();
    viewer.idleCallback = nullptr;
    // Realizing the palette again in answer to its own change could bring the same message back
    // without end.
    send(WM_PALETTECHANGED, (WPARAM)hwnd);
    EXPECT_EQ(recordedNames(), (std::vector<std::string>{"DefWindowProcA"}));
    EXPECT_EQ(viewer.idleCallback, nullptr);
}

TEST_F(WindowProcedure, PaletteMessagesWithoutPaletteGetDefaultProcessing) {
    ASSERT_EQ(viewer.palette, nullptr);
    EXPECT_EQ(send(WM_QUERYNEWPALETTE), 0);  // what the recording layer's default processing returns
    send(WM_PALETTECHANGED, (WPARAM)(HWND)0x1234);
    EXPECT_EQ(recordedNames(), (std::vector<std::string>{"DefWindowProcA", "DefWindowProcA"}));
}

}  // namespace
