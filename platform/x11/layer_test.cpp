// The layer's own checks: the rule of ChoosePixelFormat and the frame pacing
// on made-up inputs, then the calls themselves on a private Xvfb with the
// real Mesa GLX (sent messages, the queue, pixel formats and contexts), fed
// with X's own events: sent to the window, or made by XTEST as a keyboard
// and a mouse would make them.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/pacing.h"
#include "platform/windowsx.h"
#include "platform/x11/x11.h"

namespace {

// ---- ChoosePixelFormat's rule ----

PixelFormat format(DWORD flags, int colour, int alpha, int depth, int stencil = 0, int slow = 0,
                   BYTE type = PFD_TYPE_RGBA) {
    PixelFormat f = {};
    f.description.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    f.description.nVersion = 1;
    f.description.dwFlags = flags;
    f.description.iPixelType = type;
    f.description.cColorBits = (BYTE)colour;
    f.description.cAlphaBits = (BYTE)alpha;
    f.description.cDepthBits = (BYTE)depth;
    f.description.cStencilBits = (BYTE)stencil;
    f.slow = slow;
    return f;
}

const DWORD gl = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
const DWORD glDouble = gl | PFD_DOUBLEBUFFER;

PIXELFORMATDESCRIPTOR request(DWORD flags, int colour, int depth, int alpha = 0, BYTE type = PFD_TYPE_RGBA) {
    PIXELFORMATDESCRIPTOR r = {};
    r.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    r.nVersion = 1;
    r.dwFlags = flags;
    r.iPixelType = type;
    r.cColorBits = (BYTE)colour;
    r.cAlphaBits = (BYTE)alpha;
    r.cDepthBits = (BYTE)depth;
    return r;
}

struct ChoiceCase {
    const char* what;
    std::vector<PixelFormat> formats;
    PIXELFORMATDESCRIPTOR request;
    int expected;
};

TEST(ClosestPixelFormat, FollowsTheRulesInOrder) {
    const ChoiceCase cases[] = {
        {"the program's request: double, 8 colour bits, 16 depth bits, no alpha",
         {format(gl, 24, 0, 16), format(glDouble, 24, 0, 0), format(glDouble, 24, 8, 16), format(glDouble, 24, 0, 24),
          format(glDouble, 24, 0, 16), format(glDouble, 24, 0, 16, 8)},
         request(glDouble, 8, 16), 5},
        {"a depth that holds the request beats a closer one that does not",
         {format(glDouble, 24, 0, 8), format(glDouble, 24, 0, 32)}, request(glDouble, 24, 16), 2},
        {"colour: the smallest depth that holds 8 bits", {format(glDouble, 24, 0, 16), format(glDouble, 16, 0, 16)},
         request(glDouble, 8, 16), 2},
        {"colour: the deepest when none holds the request", {format(glDouble, 16, 0, 16), format(glDouble, 24, 0, 16)},
         request(glDouble, 32, 16), 2},
        {"double buffering outranks depth", {format(gl, 24, 0, 16), format(glDouble, 24, 0, 0)},
         request(glDouble, 24, 16), 2},
        {"single buffering asked for is preferred too", {format(glDouble, 24, 0, 16), format(gl, 24, 0, 16)},
         request(gl, 24, 16), 2},
        {"PFD_DOUBLEBUFFER_DONTCARE lets depth decide", {format(glDouble, 24, 0, 0), format(gl, 24, 0, 16)},
         request(gl | PFD_DOUBLEBUFFER_DONTCARE, 24, 16), 2},
        {"PFD_DEPTH_DONTCARE lets the next rule decide", {format(glDouble, 24, 0, 16, 8), format(glDouble, 24, 0, 0)},
         request(glDouble | PFD_DEPTH_DONTCARE, 24, 16), 2},
        {"alpha asked for", {format(glDouble, 24, 0, 16), format(glDouble, 24, 8, 16)}, request(glDouble, 24, 16, 8),
         2},
        {"a caveat breaks a tie", {format(glDouble, 24, 0, 16, 0, 1), format(glDouble, 24, 0, 16)},
         request(glDouble, 24, 16), 2},
        {"the lowest index breaks the rest", {format(glDouble, 24, 0, 16), format(glDouble, 24, 0, 16)},
         request(glDouble, 24, 16), 1},
        {"no format that draws OpenGL", {format(PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER, 24, 0, 16)},
         request(glDouble, 8, 16), 0},
        {"GDI drawing is required when asked", {format(glDouble, 24, 0, 16)}, request(glDouble | PFD_SUPPORT_GDI, 8, 16),
         0},
        {"the pixel type must match", {format(glDouble, 24, 0, 16)}, request(glDouble, 8, 16, 0, PFD_TYPE_COLORINDEX),
         0},
        {"no formats at all", {}, request(glDouble, 8, 16), 0},
    };
    for (const ChoiceCase& c : cases) {
        EXPECT_EQ(closestPixelFormat(c.formats, c.request), c.expected) << c.what;
    }
}

// ---- a module's resources ----

// LoadIconA finds an icon group in the resources of the module the instance
// handle names, and only a whole image in it; a handle that names no module
// has no icons.
TEST(ModuleResources, IconsComeFromTheModuleTheInstanceNames) {
    static const unsigned char pixels[2 * 2 * 4] = {};
    static const IconGroupResource groups[] = {
        {7, nullptr, 0, pixels, sizeof pixels, 2, 2},
        {8, nullptr, 0, pixels, sizeof pixels - 1, 2, 2},  // its last row cut short
    };
    static const ModuleResources resources = {groups, 2};
    static const ModuleResources none = {nullptr, 0};

    HINSTANCE instance = coreModuleInstance(&resources);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(coreModuleInstance(&resources), instance) << "one module for one table";
    HICON icon = LoadIconA(instance, MAKEINTRESOURCEA(7));
    ASSERT_NE(icon, nullptr);
    const IconRecord* record = reinterpret_cast<const IconRecord*>(icon);
    EXPECT_EQ(record->pixels, pixels);
    EXPECT_EQ(record->width, 2);
    EXPECT_EQ(record->height, 2);
    EXPECT_EQ(LoadIconA(instance, MAKEINTRESOURCEA(7)), icon) << "loaded once";

    EXPECT_EQ(LoadIconA(instance, MAKEINTRESOURCEA(8)), nullptr) << "an image not whole";
    EXPECT_EQ(LoadIconA(instance, MAKEINTRESOURCEA(9)), nullptr) << "a group the module lacks";
    EXPECT_EQ(LoadIconA(instance, "7"), nullptr) << "by name";
    EXPECT_EQ(LoadIconA(coreModuleInstance(&none), MAKEINTRESOURCEA(7)), nullptr) << "another module's group";
    EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(7)), nullptr) << "no module";
    EXPECT_EQ(LoadIconA(reinterpret_cast<HINSTANCE>(const_cast<ModuleResources*>(&resources)), MAKEINTRESOURCEA(7)),
              nullptr)
        << "a handle that names no module";
}

// ---- frame pacing ----

const double period = 1.0 / 60.0;

TEST(FramePacing, HoldsOnlyFramesTheDriverDidNotHold) {
    struct Case {
        const char* what;
        double lastTick, now, shown, tick;
    };
    const Case cases[] = {
        {"the first frame", 0.0, 5.0, 5.0, 5.0},
        {"back at once", 5.0, 5.002, 5.0 + period, 5.0 + period},
        {"back most of a period later", 5.0, 5.0 + 0.7 * period, 5.0 + period, 5.0 + period},
        {"back at its tick", 5.0, 5.0 + period, 5.0 + period, 5.0 + period},
        {"a little early, as a synced swap jitters", 5.0, 5.0 + 0.8 * period, 5.0 + 0.8 * period, 5.0 + period},
        {"a little late", 5.0, 5.0 + 1.2 * period, 5.0 + 1.2 * period, 5.0 + period},
        {"late", 5.0, 5.0 + 2.5 * period, 5.0 + 2.5 * period, 5.0 + 2.5 * period},
    };
    for (const Case& c : cases) {
        double tick = c.lastTick;
        EXPECT_NEAR(presentationTime(&tick, c.now, period), c.shown, 1e-9) << c.what;
        EXPECT_NEAR(tick, c.tick, 1e-9) << c.what;
    }
}

struct FrameRun {
    double span;  // from the first shown frame to the last
    int held;     // frames shown later than the swap returned
};

const int runLength = 240;

// Runs a loop that renders for `render` seconds and then swaps. A driver that
// syncs returns from the swap at the first refresh tick after the frame is
// done, one frame a tick at most, and later by a delay of up to `delay`
// (the most for the first frame, which sets the pace); one that cannot sync
// returns at once.
FrameRun runFrames(int syncing, double render, double delay, int paced) {
    double clock = 1.0;
    double lastTick = 0.0;
    double first = 0.0;
    double shown = 0.0;
    long lastBlank = 0;
    int held = 0;
    for (int i = 0; i < runLength; ++i) {
        clock += render;
        double back = clock + 0.0002;
        if (syncing != 0) {
            lastBlank = std::max((long)std::ceil(clock / period), lastBlank + 1);
            back = std::max(clock, lastBlank * period + (i == 0 ? delay : delay * ((i * 7) % 5) / 4.0));
        }
        shown = paced != 0 ? presentationTime(&lastTick, back, period) : back;
        held += shown > back + 1e-12 ? 1 : 0;
        clock = std::max(back, shown);
        if (i == 0) {
            first = shown;
        }
    }
    return {shown - first, held};
}

// Frame times across the whole refresh period and beyond, as shares of it.
const double renderShares[] = {0.01, 0.1, 0.25, 0.5, 0.7, 0.74, 0.75, 0.76, 0.8,
                               0.9,  0.95, 0.99, 1.0, 1.01, 1.1, 1.3, 1.5, 2.2};

TEST(FramePacing, NeverFasterThanTheRefreshRateWithoutSync) {
    for (double share : renderShares) {
        SCOPED_TRACE(testing::Message() << "a frame of " << share << " of a period");
        FrameRun run = runFrames(0, share * period, 0.0, 1);
        double expected = std::max(period, share * period + 0.0002);
        EXPECT_NEAR(run.span / (runLength - 1), expected, 0.01 * period);
        // However long the run, at most a fraction of a period ahead.
        EXPECT_GE(run.span, (runLength - 1) * period - 0.5 * period);
    }
}

TEST(FramePacing, NeverHoldsAFrameTheDriverSynced) {
    for (double delay : {0.0, 0.001, 0.2 * period}) {
        for (double share : renderShares) {
            SCOPED_TRACE(testing::Message() << "a frame of " << share << " of a period, delays up to " << delay);
            FrameRun paced = runFrames(1, share * period, delay, 1);
            FrameRun driver = runFrames(1, share * period, delay, 0);
            EXPECT_EQ(paced.held, 0);
            EXPECT_NEAR(paced.span, driver.span, 1e-9);
        }
    }
}

// ---- a message box that cannot be shown ----

TEST(MessageBox, OneThatCannotBeShownStillPrintsItsText) {
    const char* display = std::getenv("DISPLAY");
    std::string saved = display != nullptr ? display : "";
    unsetenv("DISPLAY");
    testing::internal::CaptureStderr();
    int result = MessageBoxA(nullptr, "SetPixelFormat\nfailed\n", "Error", MB_ICONERROR | MB_OK);
    std::string printed = testing::internal::GetCapturedStderr();
    if (display != nullptr) {
        setenv("DISPLAY", saved.c_str(), 1);
    }
    EXPECT_EQ(result, 0);
    EXPECT_NE(printed.find("\"Error\""), std::string::npos) << printed;
    EXPECT_NE(printed.find("DISPLAY is not set"), std::string::npos) << printed;
    EXPECT_NE(printed.find("SetPixelFormat failed\n"), std::string::npos) << printed;
    EXPECT_EQ(printed.find('\n'), printed.size() - 1) << "one line: " << printed;
}

// ---- the calls, on a private X server ----

struct Server {
    pid_t pid = 0;
    std::string error;
};

// Xvfb on the first free display, which becomes DISPLAY.
Server startXvfb(void) {
    Server server;
    int fds[2];
    if (pipe(fds) != 0) {
        server.error = "pipe failed";
        return server;
    }
    // Made before the fork: the child allocates nothing before it execs.
    std::string fd = std::to_string(fds[1]);
    server.pid = fork();
    if (server.pid == 0) {
        close(fds[0]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               "-noreset", (char*)nullptr);
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd wait = {fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&wait, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        server.error = "Xvfb reported no display";
        return server;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return server;
}

struct Delivered {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

std::vector<Delivered> delivered;
// What the window procedure does besides recording; per test.
LRESULT (*reaction)(HWND, UINT, WPARAM, LPARAM) = nullptr;

LRESULT CALLBACK recordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    delivered.push_back({message, wParam, lParam});
    if (reaction != nullptr) {
        return reaction(hwnd, message, wParam, lParam);
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

std::vector<UINT> messagesOf(UINT wanted) {
    std::vector<UINT> found;
    for (const Delivered& d : delivered) {
        if (d.message == wanted) {
            found.push_back(d.message);
        }
    }
    return found;
}

// ---- a window manager of the desktop conventions, for the frame ----

// Runs in a thread of its own, on a connection of its own, while it lives:
// it maps and configures what it is asked to without a frame window of its
// own, answers _NET_REQUEST_FRAME_EXTENTS with `frame`, and makes a window
// fullscreen (the whole screen, no frame) and back when asked as a pager
// asks. Its redirect ends with its connection.
class DesktopManager {
public:
    explicit DesktopManager(FrameExtents frame) : frame(frame) {
        display = XOpenDisplay(nullptr);
        if (display == nullptr) {
            return;
        }
        Window root = DefaultRootWindow(display);
        check = XCreateWindow(display, root, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, nullptr);
        XChangeProperty(display, root, atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&check), 1);
        XChangeProperty(display, check, atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&check), 1);
        Atom supported[] = {atom("_NET_REQUEST_FRAME_EXTENTS"), atom("_NET_FRAME_EXTENTS"), atom("_NET_WM_STATE"),
                            atom("_NET_WM_STATE_FULLSCREEN")};
        XChangeProperty(display, root, atom("_NET_SUPPORTED"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(supported), 4);
        XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
        XSync(display, False);
        thread = std::thread([this] { run(); });
    }

    ~DesktopManager() {
        if (display == nullptr) {
            return;
        }
        stop = 1;
        thread.join();
        Window root = DefaultRootWindow(display);
        XDeleteProperty(display, root, atom("_NET_SUPPORTING_WM_CHECK"));
        XDeleteProperty(display, root, atom("_NET_SUPPORTED"));
        XDestroyWindow(display, check);
        XCloseDisplay(display);
    }

    bool running() const { return display != nullptr; }

    std::atomic<int> fullscreenEnded{0};

private:
    Atom atom(const char* name) { return XInternAtom(display, name, False); }

    void setExtents(Window w, const FrameExtents& sides) {
        long values[] = {sides.left, sides.right, sides.top, sides.bottom};
        XChangeProperty(display, w, atom("_NET_FRAME_EXTENTS"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(values), 4);
    }

    void handle(const XEvent& event) {
        if (event.type == MapRequest) {
            XMapWindow(display, event.xmaprequest.window);
        } else if (event.type == ConfigureRequest) {
            const XConfigureRequestEvent& request = event.xconfigurerequest;
            XWindowChanges changes = {};
            changes.x = request.x;
            changes.y = request.y;
            changes.width = request.width;
            changes.height = request.height;
            XConfigureWindow(display, request.window, request.value_mask & (CWX | CWY | CWWidth | CWHeight),
                             &changes);
        } else if (event.type == ClientMessage && event.xclient.message_type == atom("_NET_REQUEST_FRAME_EXTENTS")) {
            setExtents(event.xclient.window, frame);
        } else if (event.type == ClientMessage && event.xclient.message_type == atom("_NET_WM_STATE") &&
                   (Atom)event.xclient.data.l[1] == atom("_NET_WM_STATE_FULLSCREEN")) {
            Window w = event.xclient.window;
            if (event.xclient.data.l[0] == 1) {
                Window root = None;
                unsigned border = 0;
                unsigned depth = 0;
                XGetGeometry(display, w, &root, &savedX, &savedY, &savedWidth, &savedHeight, &border, &depth);
                Atom state = atom("_NET_WM_STATE_FULLSCREEN");
                XChangeProperty(display, w, atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<unsigned char*>(&state), 1);
                setExtents(w, FrameExtents{0, 0, 0, 0});
                XMoveResizeWindow(display, w, 0, 0, DisplayWidth(display, 0), DisplayHeight(display, 0));
            } else if (event.xclient.data.l[0] == 0) {
                XDeleteProperty(display, w, atom("_NET_WM_STATE"));
                setExtents(w, frame);
                XMoveResizeWindow(display, w, savedX, savedY, savedWidth, savedHeight);
                ++fullscreenEnded;
            }
        }
    }

    void run() {
        while (stop == 0) {
            if (XPending(display) == 0) {
                pollfd wait = {ConnectionNumber(display), POLLIN, 0};
                poll(&wait, 1, 10);
                continue;
            }
            XEvent event;
            XNextEvent(display, &event);
            handle(event);
            XFlush(display);
        }
    }

    FrameExtents frame;
    Display* display = nullptr;
    Window check = None;
    std::thread thread;
    std::atomic<int> stop{0};
    int savedX = 0;
    int savedY = 0;
    unsigned savedWidth = 0;
    unsigned savedHeight = 0;
};

// A window manager that reparents, as most do, on a connection and thread
// of its own: it puts each window it maps into a frame window of its own,
// `inset` inside it, and answers a request to move the window by moving the
// frame, with the synthetic ConfigureNotify the conventions ask for (the
// window's place on the root), and one to resize it by resizing the window
// in the frame, which brings only the server's own ConfigureNotify, in the
// frame's coordinates.
class ReparentingManager {
public:
    ReparentingManager() {
        display = XOpenDisplay(nullptr);
        if (display == nullptr) {
            return;
        }
        XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask);
        XSync(display, False);
        thread = std::thread([this] { run(); });
    }

    ~ReparentingManager() {
        if (display == nullptr) {
            return;
        }
        stop = 1;
        thread.join();
        XCloseDisplay(display);
    }

    bool running() const { return display != nullptr; }

    static const int insetX = 7;
    static const int insetY = 31;

private:
    void handle(const XEvent& event) {
        Window root = DefaultRootWindow(display);
        if (event.type == MapRequest) {
            Window w = event.xmaprequest.window;
            XWindowAttributes a = {};
            XGetWindowAttributes(display, w, &a);
            frame = XCreateSimpleWindow(display, root, a.x - insetX, a.y - insetY, a.width + 2 * insetX,
                                        a.height + insetY + insetX, 0, 0, 0);
            XSelectInput(display, frame, SubstructureRedirectMask);
            XReparentWindow(display, w, frame, insetX, insetY);
            XMapWindow(display, w);
            XMapWindow(display, frame);
        } else if (event.type == ConfigureRequest && frame != None) {
            const XConfigureRequestEvent& request = event.xconfigurerequest;
            if ((request.value_mask & (CWX | CWY)) != 0) {
                XMoveWindow(display, frame, request.x - insetX, request.y - insetY);
                XEvent synthetic = {};
                synthetic.xconfigure.type = ConfigureNotify;
                synthetic.xconfigure.event = request.window;
                synthetic.xconfigure.window = request.window;
                synthetic.xconfigure.x = request.x;
                synthetic.xconfigure.y = request.y;
                XWindowAttributes a = {};
                XGetWindowAttributes(display, request.window, &a);
                synthetic.xconfigure.width = a.width;
                synthetic.xconfigure.height = a.height;
                XSendEvent(display, request.window, False, StructureNotifyMask, &synthetic);
            }
            if ((request.value_mask & (CWWidth | CWHeight)) != 0) {
                XResizeWindow(display, frame, request.width + 2 * insetX, request.height + insetY + insetX);
                XResizeWindow(display, request.window, request.width, request.height);
            }
        }
    }

    void run() {
        while (stop == 0) {
            if (XPending(display) == 0) {
                pollfd wait = {ConnectionNumber(display), POLLIN, 0};
                poll(&wait, 1, 10);
                continue;
            }
            XEvent event;
            XNextEvent(display, &event);
            handle(event);
            XFlush(display);
        }
    }

    Display* display = nullptr;
    Window frame = None;
    std::thread thread;
    std::atomic<int> stop{0};
};

class OnXvfb : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = startXvfb();
        std::string why;
        if (server.error.empty() && backendStart(&why) == 0) {
            server.error = why;
        }
        WNDCLASSA windowClass = {};
        windowClass.style = CS_OWNDC;
        windowClass.lpfnWndProc = recordingProc;
        windowClass.lpszClassName = "LayerTest";
        RegisterClassA(&windowClass);
    }

    static void TearDownTestSuite() {
        backendStop();
        if (server.pid > 0) {
            kill(server.pid, SIGTERM);
            waitpid(server.pid, nullptr, 0);
        }
    }

    void SetUp() override {
        ASSERT_EQ(server.error, "") << "the private X server is needed";
        delivered.clear();
        reaction = nullptr;
    }

    void TearDown() override {
        ReleaseCapture();
        if (pointerWindow != nullptr) {
            DestroyWindow(handleOf(pointerWindow));
        }
        if (sender != nullptr) {
            XCloseDisplay(sender);
        }
    }

    HWND create(int width = 320, int height = 240) {
        return CreateWindowExA(0, "LayerTest", "layer test", WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr,
                               nullptr, nullptr, nullptr);
    }

    // Dispatches everything waiting; paint is validated by default processing.
    void drain() {
        MSG msg;
        for (int i = 0; i < 1000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) != FALSE; ++i) {
            DispatchMessageA(&msg);
        }
    }

    // ---- pointer events as the X server reports them to the window, sent
    // by a connection of the test's own (an event sent with no mask goes to
    // the window's creator, the layer) ----

    // A shown window whose first focus and exposure have come and gone.
    HWND openPointerWindow() {
        sender = XOpenDisplay(nullptr);
        HWND hwnd = create();
        ShowWindow(hwnd, SW_SHOWNORMAL);
        pointerWindow = findWindow(hwnd);
        for (int i = 0; i < 100 && focusOf(sender) != xWindowOf(hwnd); ++i) {
            drain();
            usleep(10000);
        }
        // The focus event itself, and the exposure of the map.
        for (int i = 0; i < 5; ++i) {
            drain();
            usleep(10000);
        }
        delivered.clear();
        return hwnd;
    }

    // type: MotionNotify, ButtonPress or ButtonRelease; state: the buttons
    // and modifiers held before the event, as X gives them.
    void send(int type, int x, int y, unsigned state, unsigned button = 0) {
        XEvent event = {};
        event.type = type;
        XButtonEvent& b = event.xbutton;  // a motion event has the same layout up to the button
        b.display = sender;
        b.window = pointerWindow->native->window;
        b.root = DefaultRootWindow(sender);
        b.time = CurrentTime;
        b.x = x;
        b.y = y;
        b.x_root = clientX(pointerWindow) + x;
        b.y_root = clientY(pointerWindow) + y;
        b.state = state;
        b.same_screen = True;
        if (type == MotionNotify) {
            event.xmotion.is_hint = NotifyNormal;
        } else {
            b.button = button;
        }
        XSendEvent(sender, pointerWindow->native->window, False, 0, &event);
        XSync(sender, False);
    }

    // Dispatches what arrives until `count` mouse messages came, or 5 s passed.
    std::vector<Delivered> mouseMessages(size_t count) {
        std::vector<Delivered> mouse;
        for (DWORD start = tickCount(); tickCount() - start < 5000;) {
            drain();
            mouse.clear();
            for (const Delivered& d : delivered) {
                if (d.message >= WM_MOUSEMOVE && d.message <= WM_MBUTTONUP) {
                    mouse.push_back(d);
                }
            }
            if (mouse.size() >= count) {
                break;
            }
            usleep(5000);
        }
        return mouse;
    }

    // Waits until a message of the range waits for the window.
    bool messageWaits(HWND hwnd, UINT message) {
        MSG msg;
        for (DWORD start = tickCount(); tickCount() - start < 5000; usleep(5000)) {
            if (PeekMessageA(&msg, hwnd, message, message, PM_NOREMOVE) != FALSE) {
                return true;
            }
        }
        return false;
    }

    static Window focusOf(Display* display) {
        Window focus = None;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        return focus;
    }

    static Window xWindowOf(HWND hwnd) {
        WindowRecord* window = findWindow(hwnd);
        return window != nullptr && window->native != nullptr ? window->native->window : None;
    }

    // ---- real input through XTEST, on the test's own connection ----

    void fakeKey(KeySym keysym, bool down) {
        XTestFakeKeyEvent(sender, XKeysymToKeycode(sender, keysym), down ? True : False, CurrentTime);
    }

    void typeKey(KeySym keysym) {
        fakeKey(keysym, true);
        fakeKey(keysym, false);
        XSync(sender, False);
    }

    Display* sender = nullptr;
    WindowRecord* pointerWindow = nullptr;

    static Server server;
};

Server OnXvfb::server;

TEST_F(OnXvfb, SentMessagesArriveBeforeTheCallsReturn) {
    HWND window = create();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].message, (UINT)WM_CREATE);

    delivered.clear();
    EXPECT_EQ(ShowWindow(window, SW_SHOWDEFAULT), FALSE);
    ASSERT_EQ(messagesOf(WM_SIZE).size(), 1u) << "the first show sizes the window";
    EXPECT_EQ(delivered.back().wParam, (WPARAM)SIZE_RESTORED);
    EXPECT_EQ(delivered.back().lParam, MAKELPARAM(320 - 8, 240 - 27)) << "the client area of the 320 x 240 window";
    ASSERT_EQ(messagesOf(WM_QUERYNEWPALETTE).size(), 1u) << "the show activates the window";
    EXPECT_EQ(delivered.front().message, (UINT)WM_QUERYNEWPALETTE) << "activation comes before the size";

    delivered.clear();
    EXPECT_NE(ShowWindow(window, SW_SHOWDEFAULT), FALSE);
    EXPECT_TRUE(messagesOf(WM_SIZE).empty()) << "only the first show sizes it";

    UpdateWindow(window);
    ASSERT_EQ(messagesOf(WM_PAINT).size(), 1u);
    UpdateWindow(window);
    EXPECT_EQ(messagesOf(WM_PAINT).size(), 1u) << "default painting validated the window";

    delivered.clear();
    EXPECT_EQ(DestroyWindow(window), TRUE);
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[0].message, (UINT)WM_KILLFOCUS) << "the focused window loses the focus first";
    EXPECT_EQ(delivered[1].message, (UINT)WM_DESTROY);
    EXPECT_EQ(DestroyWindow(window), FALSE);
    EXPECT_EQ(GetDC(window), nullptr);
}

TEST_F(OnXvfb, ScreenMetricsAreTheScreensWidthAndHeight) {
    // The private server's screen is 1024 x 768: wider than high, so a
    // width given for the height shows.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
}

TEST_F(OnXvfb, NoXErrorEndsTheProgram) {
    Display* display = xDisplay();
    // Xlib's own handler, which exits on any error, is what a null handler
    // puts back: the layer's must be another.
    XErrorHandler installed = XSetErrorHandler(nullptr);
    XErrorHandler xlibDefault = XSetErrorHandler(installed);
    ASSERT_NE(installed, xlibDefault) << "the first X error would end the program";
    // A window that has gone, as a window being destroyed is to a request
    // already on its way, and a pixmap freed twice: the test goes on.
    const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(display, gone);
    XMapWindow(display, gone);
    const Pixmap stale = XCreatePixmap(display, DefaultRootWindow(display), 4, 4, DefaultDepth(display, 0));
    XFreePixmap(display, stale);
    XFreePixmap(display, stale);
    XSync(display, False);
    HWND hwnd = create();
    EXPECT_NE(hwnd, nullptr) << "the connection serves on";
    DestroyWindow(hwnd);
}

TEST_F(OnXvfb, ClassNamesAreComparedWithoutRegardToCase) {
    WNDCLASSA again = {};
    again.lpfnWndProc = recordingProc;
    for (const char* name : {"LayerTest", "layertest", "LAYERTEST"}) {
        SCOPED_TRACE(name);
        again.lpszClassName = name;
        EXPECT_EQ(RegisterClassA(&again), 0) << "the class exists already";
        HWND window = CreateWindowExA(0, name, "", WS_OVERLAPPEDWINDOW, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(window, nullptr);
        DestroyWindow(window);
    }
}

// The X window's place on the screen and its size.
struct NativeGeometry {
    int x, y;
    unsigned width, height;
};

NativeGeometry nativeGeometry(HWND hwnd) {
    NativeGeometry g = {};
    WindowRecord* window = findWindow(hwnd);
    if (window == nullptr || window->native == nullptr) {
        return g;
    }
    XSync(xDisplay(), False);
    Window root = None;
    Window child = None;
    unsigned border = 0;
    unsigned depth = 0;
    XGetGeometry(xDisplay(), window->native->window, &root, &g.x, &g.y, &g.width, &g.height, &border, &depth);
    XTranslateCoordinates(xDisplay(), window->native->window, root, 0, 0, &g.x, &g.y, &child);
    return g;
}

// Holds the window at 320 x 240, as the viewer's size handler does.
LRESULT holdSize(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SIZE) {
        SetWindowPos(hwnd, HWND_TOP, 80, 80, 320, 240, SWP_NOMOVE);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(OnXvfb, SetWindowPosAnnouncesOnlyRealChangesAndNeverRecurses) {
    reaction = holdSize;
    HWND window = create();
    ShowWindow(window, SW_SHOWNORMAL);
    drain();

    delivered.clear();
    SetWindowPos(window, HWND_TOP, 0, 0, 320, 240, SWP_NOMOVE);
    EXPECT_TRUE(messagesOf(WM_SIZE).empty()) << "the size already matches";

    // 400 x 300 is announced, as its client area; the handler's own call
    // back to 320 x 240 is applied without a second announcement.
    SetWindowPos(window, HWND_TOP, 0, 0, 400, 300, SWP_NOMOVE);
    ASSERT_EQ(messagesOf(WM_SIZE).size(), 1u);
    EXPECT_EQ(delivered.back().lParam, MAKELPARAM(400 - 8, 300 - 27));

    ASSERT_NE(findWindow(window), nullptr);
    NativeGeometry g = nativeGeometry(window);
    EXPECT_EQ(g.width, 320u - 8);
    EXPECT_EQ(g.height, 240u - 27);
    DestroyWindow(window);
}

struct FrameCase {
    const char* name;
    int manager;  // a window manager states `frame`
    FrameExtents frame;
    int cxFrame, cyFrame, cyCaption;
};

// Win32's window rectangle holds the frame: the client area, which the X
// window shows, is what the frame leaves of it, at the rectangle's corner
// plus the frame's left and top.
TEST_F(OnXvfb, TheFrameComesOffTheWindowRectangle) {
    const FrameCase cases[] = {
        {"no window manager: Win32's classic frame", 0, {4, 23, 4, 4}, 4, 4, 19},
        {"the frame a window manager states", 1, {2, 30, 3, 5}, 2, 5, 25},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<DesktopManager> manager;
        if (c.manager != 0) {
            manager = std::make_unique<DesktopManager>(c.frame);
            ASSERT_TRUE(manager->running());
        }
        delivered.clear();
        HWND window = CreateWindowExA(0, "LayerTest", "framed", WS_OVERLAPPEDWINDOW, 40, 50, 320, 240, nullptr,
                                      nullptr, nullptr, nullptr);
        ShowWindow(window, SW_SHOWNORMAL);
        const int width = 320 - c.frame.left - c.frame.right;
        const int height = 240 - c.frame.top - c.frame.bottom;
        ASSERT_EQ(messagesOf(WM_SIZE).size(), 1u);
        for (const Delivered& d : delivered) {
            if (d.message == WM_SIZE) {
                EXPECT_EQ(d.lParam, MAKELPARAM(width, height)) << "WM_SIZE gives the client area";
            }
        }
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        EXPECT_EQ(paint.rcPaint.right, width);
        EXPECT_EQ(paint.rcPaint.bottom, height);
        NativeGeometry g = nativeGeometry(window);
        EXPECT_EQ(g.x, 40 + c.frame.left);
        EXPECT_EQ(g.y, 50 + c.frame.top);
        EXPECT_EQ((int)g.width, width);
        EXPECT_EQ((int)g.height, height);
        EXPECT_EQ(GetSystemMetrics(SM_CXFRAME), c.cxFrame);
        EXPECT_EQ(GetSystemMetrics(SM_CYFRAME), c.cyFrame);
        EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), c.cyCaption);
        DestroyWindow(window);
    }
}

// A window manager that makes the window fullscreen resizes it; the size
// handler's SetWindowPos then ends the state, and the window is back at its
// own size in its frame, as on Win32 after the handler's call.
TEST_F(OnXvfb, TheSizeHandlerEndsFullscreen) {
    const FrameExtents frame = {2, 30, 3, 5};
    DesktopManager manager(frame);
    ASSERT_TRUE(manager.running());
    sender = XOpenDisplay(nullptr);
    reaction = holdSize;
    HWND window = create();
    ShowWindow(window, SW_SHOWNORMAL);
    drain();
    delivered.clear();

    XEvent request = {};
    request.xclient.type = ClientMessage;
    request.xclient.window = xWindowOf(window);
    request.xclient.message_type = XInternAtom(sender, "_NET_WM_STATE", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = 1;
    request.xclient.data.l[1] = (long)XInternAtom(sender, "_NET_WM_STATE_FULLSCREEN", False);
    request.xclient.data.l[3] = 2;
    XSendEvent(sender, DefaultRootWindow(sender), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &request);
    XSync(sender, False);
    NativeGeometry g = {};
    for (DWORD start = tickCount(); tickCount() - start < 5000; usleep(5000)) {
        drain();
        g = nativeGeometry(window);
        if (manager.fullscreenEnded.load() != 0 && g.width == 315u && g.height == 205u) {
            break;
        }
    }
    EXPECT_EQ(manager.fullscreenEnded.load(), 1) << "the handler's SetWindowPos ended fullscreen";
    bool sawScreenSize = false;
    for (const Delivered& d : delivered) {
        sawScreenSize |= d.message == WM_SIZE && d.lParam == MAKELPARAM(1024, 768);
    }
    EXPECT_TRUE(sawScreenSize) << "the fullscreen size came as WM_SIZE";
    EXPECT_EQ(g.x, frame.left);
    EXPECT_EQ(g.y, frame.top);
    EXPECT_EQ(g.width, 315u);
    EXPECT_EQ(g.height, 205u);
    DestroyWindow(window);
}

// Under a window manager that reparents, the window's place on the screen
// comes from both kinds of report: the manager's synthetic one gives it on
// the root, the server's own in the frame. A click's screen position is
// the pointer's on the root.
TEST_F(OnXvfb, TheWindowsPlaceIsKnownInsideAFrame) {
    ReparentingManager manager;
    ASSERT_TRUE(manager.running());
    sender = XOpenDisplay(nullptr);
    HWND hwnd = create();
    ShowWindow(hwnd, SW_SHOWNORMAL);
    WindowRecord* window = findWindow(hwnd);
    pointerWindow = window;
    // A move alone, then a move with a resize: the last report is the server's.
    const int moves[][4] = {{100, 120, 320, 240}, {200, 150, 330, 250}};
    for (const auto& move : moves) {
        SCOPED_TRACE(testing::Message() << "moved to " << move[0] << "," << move[1]);
        SetWindowPos(hwnd, HWND_TOP, move[0], move[1], move[2], move[3], 0);
        NativeGeometry g = {};
        for (DWORD start = tickCount(); tickCount() - start < 5000; usleep(5000)) {
            drain();
            g = nativeGeometry(hwnd);
            if (g.x == move[0] + 4 && g.y == move[1] + 23 && (int)g.width == move[2] - 8) {
                break;
            }
        }
        ASSERT_EQ(g.x, move[0] + 4) << "the client area, inside Win32's frame";
        ASSERT_EQ(g.y, move[1] + 23);
        for (int i = 0; i < 20; ++i) {
            drain();
            usleep(5000);
        }
        EXPECT_EQ(window->x, move[0]) << "the window rectangle as X last reported its place";
        EXPECT_EQ(window->y, move[1]);
    }
    delivered.clear();
    XTestFakeMotionEvent(sender, -1, 200 + 4 + 10, 150 + 23 + 12, CurrentTime);
    XTestFakeButtonEvent(sender, Button1, True, CurrentTime);
    XTestFakeButtonEvent(sender, Button1, False, CurrentTime);
    XSync(sender, False);
    MSG msg = {};
    bool clicked = false;
    for (DWORD start = tickCount(); tickCount() - start < 5000 && !clicked; usleep(5000)) {
        while (PeekMessageA(&msg, hwnd, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE) != FALSE) {
            clicked = true;
            break;
        }
    }
    ASSERT_TRUE(clicked);
    EXPECT_EQ(msg.lParam, MAKELPARAM(10, 12));
    EXPECT_EQ(msg.pt.x, 214);
    EXPECT_EQ(msg.pt.y, 185);
    DestroyWindow(hwnd);
    pointerWindow = nullptr;
}

TEST_F(OnXvfb, QueueGivesPostedMessagesThenQuitAndRepeatsPaintUntilValidated) {
    HWND window = openPointerWindow();
    findWindow(window)->invalid = 1;

    MSG first;
    MSG again;
    ASSERT_EQ(PeekMessageA(&first, window, WM_PAINT, WM_PAINT, PM_NOREMOVE), TRUE) << "shown means invalid";
    ASSERT_EQ(PeekMessageA(&again, window, WM_PAINT, WM_PAINT, PM_REMOVE), TRUE) << "PM_NOREMOVE left it";
    EXPECT_EQ(PeekMessageA(&again, window, WM_PAINT, WM_PAINT, PM_REMOVE), TRUE)
        << "paint comes back until the window is validated";
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
    EXPECT_EQ(PeekMessageA(&again, window, WM_PAINT, WM_PAINT, PM_NOREMOVE), FALSE);

    drain();
    typeKey(XK_a);
    ASSERT_TRUE(messageWaits(window, WM_KEYUP)) << "the key through XTEST";
    const UINT custom = 0x0400;
    postMessage(findWindow(window), custom, 1, 2);
    PostQuitMessage(5);
    MSG msg;
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, custom) << "posted messages come before the quit, although the key came first";
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.message, (UINT)WM_QUIT) << "the quit overtakes waiting input";
    EXPECT_EQ(msg.wParam, (WPARAM)5);
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, (UINT)WM_KEYDOWN);
    EXPECT_EQ(msg.wParam, (WPARAM)'A');
}

struct FormatOutcome {
    int chosen;
    BOOL set;
    BOOL setSame;
    BOOL setOther;
    int got;
};
FormatOutcome formatOutcome;

// The viewer's request, made from the create handler as the viewer makes it.
LRESULT setFormatOnCreate(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        HDC dc = GetDC(hwnd);
        PIXELFORMATDESCRIPTOR wanted = request(glDouble, 8, 16);
        formatOutcome.chosen = ChoosePixelFormat(dc, &wanted);
        formatOutcome.set = SetPixelFormat(dc, formatOutcome.chosen, &wanted);
        formatOutcome.setSame = SetPixelFormat(dc, formatOutcome.chosen, &wanted);
        formatOutcome.setOther = SetPixelFormat(dc, formatOutcome.chosen == 1 ? 2 : 1, &wanted);
        formatOutcome.got = GetPixelFormat(dc);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(OnXvfb, PixelFormatIsSetOnceAndDescribedAsTheContextReportsIt) {
    reaction = setFormatOnCreate;
    HWND window = create();
    HDC dc = GetDC(window);
    ASSERT_GT(formatOutcome.chosen, 0);
    EXPECT_EQ(formatOutcome.set, TRUE);
    EXPECT_EQ(formatOutcome.setSame, TRUE);
    EXPECT_EQ(formatOutcome.setOther, FALSE);
    EXPECT_EQ(formatOutcome.got, formatOutcome.chosen);

    int count = DescribePixelFormat(dc, 0, 0, nullptr);
    ASSERT_GT(count, 1);
    for (int i = 1; i <= count; ++i) {
        PIXELFORMATDESCRIPTOR d;
        ASSERT_EQ(DescribePixelFormat(dc, i, sizeof d, &d), count);
        EXPECT_EQ(d.dwFlags & gl, gl) << "format " << i;
        if (d.iPixelType == PFD_TYPE_RGBA) {
            EXPECT_EQ(d.cColorBits, d.cRedBits + d.cGreenBits + d.cBlueBits) << "format " << i;
        }
    }
    EXPECT_EQ(DescribePixelFormat(dc, count + 1, sizeof(PIXELFORMATDESCRIPTOR), nullptr), count);
    PIXELFORMATDESCRIPTOR none;
    EXPECT_EQ(DescribePixelFormat(dc, count + 1, sizeof none, &none), 0);

    PIXELFORMATDESCRIPTOR d;
    DescribePixelFormat(dc, formatOutcome.chosen, sizeof d, &d);
    EXPECT_EQ(d.dwFlags & glDouble, glDouble);
    EXPECT_EQ(d.iPixelType, PFD_TYPE_RGBA);
    EXPECT_GE(d.cDepthBits, 16);
    EXPECT_EQ(d.cAlphaBits, 0) << "no alpha was asked for";
    // The channels sit side by side in the pixel.
    unsigned red = ((1u << d.cRedBits) - 1) << d.cRedShift;
    unsigned green = ((1u << d.cGreenBits) - 1) << d.cGreenShift;
    unsigned blue = ((1u << d.cBlueBits) - 1) << d.cBlueShift;
    EXPECT_EQ(red & green, 0u);
    EXPECT_EQ((red | green) & blue, 0u);
    EXPECT_EQ(__builtin_popcount(red | green | blue), d.cColorBits);

    HGLRC context = wglCreateContext(dc);
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(wglMakeCurrent(dc, context), TRUE);
    GLint bits[6] = {};
    GLboolean doubleBuffered = GL_FALSE;
    glGetIntegerv(GL_RED_BITS, &bits[0]);
    glGetIntegerv(GL_GREEN_BITS, &bits[1]);
    glGetIntegerv(GL_BLUE_BITS, &bits[2]);
    glGetIntegerv(GL_ALPHA_BITS, &bits[3]);
    glGetIntegerv(GL_DEPTH_BITS, &bits[4]);
    glGetIntegerv(GL_STENCIL_BITS, &bits[5]);
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    EXPECT_EQ(bits[0], d.cRedBits);
    EXPECT_EQ(bits[1], d.cGreenBits);
    EXPECT_EQ(bits[2], d.cBlueBits);
    EXPECT_EQ(bits[3], d.cAlphaBits);
    EXPECT_EQ(bits[4], d.cDepthBits);
    EXPECT_EQ(bits[5], d.cStencilBits);
    EXPECT_EQ(doubleBuffered, GL_TRUE);

    ShowWindow(window, SW_SHOWNORMAL);
    EXPECT_EQ(SwapBuffers(dc), TRUE);
    EXPECT_EQ(wglMakeCurrent(nullptr, nullptr), TRUE);
    EXPECT_EQ(wglDeleteContext(context), TRUE);
    EXPECT_EQ(wglDeleteContext(context), FALSE) << "a deleted context is gone";
    DestroyWindow(window);
}

// ---- the context made while the notice waits ----

// The configuration id of the context current on this thread, and of a
// pixel format.
int currentConfigId(void) {
    int id = 0;
    glXQueryContext(xDisplay(), glXGetCurrentContext(), GLX_FBCONFIG_ID, &id);
    return id;
}

int configIdOf(int format) {
    int id = 0;
    glXGetFBConfigAttrib(xDisplay(), static_cast<GLXFBConfig>(pixelFormats()[format - 1].config), GLX_FBCONFIG_ID,
                         &id);
    return id;
}

// Each case runs in a process of its own: the layer readies one context,
// once, for the format most programs choose. wglCreateContext takes it when
// the format set is that one and makes a context of the format's own
// otherwise; either way the context is the format's, and none waits after.
struct ReadyCase {
    const char* name;
    PIXELFORMATDESCRIPTOR request;
    int handedOver;
};

void PrintTo(const ReadyCase& c, std::ostream* out) { *out << c.name; }

class ReadyContext : public OnXvfb, public ::testing::WithParamInterface<ReadyCase> {};

TEST_P(ReadyContext, GoesToItsFormatOnly) {
    const ReadyCase& c = GetParam();
    HWND window = create();
    HDC dc = GetDC(window);
    int chosen = ChoosePixelFormat(dc, &c.request);
    ASSERT_GT(chosen, 0);
    ASSERT_EQ(chosen == likelyPixelFormat(pixelFormats()) ? 1 : 0, c.handedOver) << c.name << ": the format chosen";
    ASSERT_EQ(SetPixelFormat(dc, chosen, &c.request), TRUE);
    void* ready = readyGlContext();
    ASSERT_NE(ready, nullptr) << "the layer readied no context before the program asked for one";
    HGLRC context = wglCreateContext(dc);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(readyGlContext(), nullptr) << c.name << ": the readied context still waits";
    ASSERT_EQ(wglMakeCurrent(dc, context), TRUE);
    EXPECT_EQ(glXGetCurrentContext() == static_cast<GLXContext>(ready) ? 1 : 0, c.handedOver)
        << c.name << ": the readied context " << (c.handedOver != 0 ? "was not" : "was") << " handed over";
    EXPECT_EQ(currentConfigId(), configIdOf(chosen)) << c.name << ": the context is of another format";
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    EXPECT_EQ(wglMakeCurrent(nullptr, nullptr), TRUE);
    EXPECT_EQ(wglDeleteContext(context), TRUE);
    DestroyWindow(window);
}

INSTANTIATE_TEST_SUITE_P(OnXvfb, ReadyContext,
                         ::testing::Values(ReadyCase{"TheLikelyFormat", request(glDouble, 8, 16), 1},
                                           ReadyCase{"SingleBuffered", request(gl, 8, 16), 0},
                                           ReadyCase{"DeeperDepth", request(glDouble, 8, 24), 0}),
                         [](const ::testing::TestParamInfo<ReadyCase>& info) { return info.param.name; });

// ---- the mouse and floods of input ----

void expectMessages(const std::vector<Delivered>& got, const std::vector<Delivered>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].message, expected[i].message) << "message " << i;
        EXPECT_EQ(got[i].wParam, expected[i].wParam) << "message " << i;
        EXPECT_EQ(GET_X_LPARAM(got[i].lParam), GET_X_LPARAM(expected[i].lParam)) << "message " << i;
        EXPECT_EQ(GET_Y_LPARAM(got[i].lParam), GET_Y_LPARAM(expected[i].lParam)) << "message " << i;
    }
}

TEST_F(OnXvfb, MotionMergesUntilAButtonAndNoMotionRepeatsTheLastOne) {
    openPointerWindow();
    for (int x = 10; x <= 50; x += 10) {
        send(MotionNotify, x, x, 0);
    }
    send(ButtonPress, 50, 50, 0, Button1);
    send(MotionNotify, 60, 60, Button1Mask);
    send(MotionNotify, 70, 70, Button1Mask | ShiftMask);
    send(ButtonRelease, 70, 70, Button1Mask | ShiftMask, Button1);
    // The same point with other buttons is news; the same point again is not.
    send(MotionNotify, 70, 70, 0);
    expectMessages(mouseMessages(5), {{WM_MOUSEMOVE, 0, MAKELPARAM(50, 50)},
                                      {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50)},
                                      {WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, MAKELPARAM(70, 70)},
                                      {WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(70, 70)},
                                      {WM_MOUSEMOVE, 0, MAKELPARAM(70, 70)}});

    delivered.clear();
    send(MotionNotify, 70, 70, 0);
    send(MotionNotify, 70, 70, ShiftMask);  // only a key changed: no news either
    send(ButtonPress, 70, 70, 0, Button2);
    send(ButtonRelease, 70, 70, Button2Mask, Button2);
    send(MotionNotify, 71, 70, 0);
    expectMessages(mouseMessages(3), {{WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(70, 70)},
                                      {WM_MBUTTONUP, 0, MAKELPARAM(70, 70)},
                                      {WM_MOUSEMOVE, 0, MAKELPARAM(71, 70)}});
}

TEST_F(OnXvfb, AMessagePostedAfterAMotionEndsItsMerge) {
    HWND hwnd = openPointerWindow();
    const UINT custom = 0x0400;
    send(MotionNotify, 10, 10, 0);
    ASSERT_TRUE(messageWaits(hwnd, WM_MOUSEMOVE));
    postMessage(pointerWindow, custom, 0, 0);
    send(MotionNotify, 20, 20, 0);
    send(MotionNotify, 30, 30, 0);
    // Both read while the first motion still waits.
    usleep(20000);
    MSG msg;
    PeekMessageA(&msg, hwnd, custom, custom, PM_NOREMOVE);
    expectMessages(mouseMessages(2), {{WM_MOUSEMOVE, 0, MAKELPARAM(10, 10)}, {WM_MOUSEMOVE, 0, MAKELPARAM(30, 30)}});
    EXPECT_EQ(messagesOf(custom).size(), 1u);
}

// Whether another client can grab the pointer (it cannot while we hold it).
bool pointerGrabbable(Display* display) {
    int status = XGrabPointer(display, DefaultRootWindow(display), False, ButtonPressMask, GrabModeAsync,
                              GrabModeAsync, None, None, CurrentTime);
    if (status == GrabSuccess) {
        XUngrabPointer(display, CurrentTime);
        XSync(display, False);
    }
    return status == GrabSuccess;
}

TEST_F(OnXvfb, CapturedMotionOutsideMergesWithItsSignedPosition) {
    HWND hwnd = openPointerWindow();
    // No button is held, so the capture holds the pointer with a grab of its own.
    SetCapture(hwnd);
    EXPECT_FALSE(pointerGrabbable(sender));
    send(MotionNotify, -30, -40, 0);
    send(MotionNotify, 400, -5, 0);
    send(MotionNotify, -60, 600, 0);
    expectMessages(mouseMessages(1), {{WM_MOUSEMOVE, 0, MAKELPARAM(-60, 600)}});

    ReleaseCapture();
    EXPECT_TRUE(pointerGrabbable(sender));
    delivered.clear();
    send(MotionNotify, -70, 700, 0);  // outside and not captured: not for this window
    send(MotionNotify, 5, 5, 0);
    expectMessages(mouseMessages(1), {{WM_MOUSEMOVE, 0, MAKELPARAM(5, 5)}});
}

LRESULT captureFromPressToRelease(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN) {
        SetCapture(hwnd);
        return 0;
    }
    if (message == WM_LBUTTONUP) {
        ReleaseCapture();
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Requests made so far on the layer's connection.
unsigned long requestsSoFar(WindowRecord*) { return XNextRequest(xDisplay()); }

TEST_F(OnXvfb, AClickCapturedFromPressToReleaseMakesNoRequest) {
    HWND hwnd = openPointerWindow();
    reaction = captureFromPressToRelease;
    // While the button is held, X's own grab covers the capture.
    send(ButtonPress, 20, 20, 0, Button1);
    ASSERT_TRUE(messageWaits(hwnd, WM_LBUTTONDOWN));
    MSG msg;
    unsigned long before = requestsSoFar(pointerWindow);
    ASSERT_EQ(PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE), TRUE);
    DispatchMessageA(&msg);
    EXPECT_EQ(requestsSoFar(pointerWindow), before) << "capture while the button is held";
    send(ButtonRelease, 20, 20, Button1Mask, Button1);
    ASSERT_EQ(mouseMessages(2).size(), 2u);
    EXPECT_EQ(requestsSoFar(pointerWindow), before) << "release of the capture";

    // In a flood, the release already waits behind the press when the press
    // is handled: the capture it ends needs no grab either.
    delivered.clear();
    send(ButtonPress, 30, 30, 0, Button1);
    send(ButtonRelease, 30, 30, Button1Mask, Button1);
    ASSERT_TRUE(messageWaits(hwnd, WM_LBUTTONUP));
    before = requestsSoFar(pointerWindow);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE), TRUE);
        DispatchMessageA(&msg);
    }
    EXPECT_EQ(requestsSoFar(pointerWindow), before) << "a click already released";
    expectMessages(mouseMessages(2), {{WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 30)},
                                      {WM_LBUTTONUP, 0, MAKELPARAM(30, 30)}});
}

TEST_F(OnXvfb, AKeyFloodArrivesWholeWithEveryReleaseAndTheKeyAfterIt) {
    HWND hwnd = openPointerWindow();
    // More presses than any queue of a fixed size would hold, made before any
    // is read, then one more key.
    const int presses = 35000;
    const int batch = 2000;
    for (int i = 0; i < presses; ++i) {
        fakeKey(XK_p, true);
        fakeKey(XK_p, false);
        if (i % batch == batch - 1) {
            XSync(sender, False);
        }
    }
    typeKey(XK_q);
    int downs = 0;
    int ups = 0;
    int others = 0;
    int afterFlood = -1;  // where the key after the flood came, counted in messages
    int taken = 0;
    MSG msg;
    for (DWORD start = tickCount(); tickCount() - start < 20000 && afterFlood < 0;) {
        if (PeekMessageA(&msg, hwnd, WM_KEYDOWN, WM_KEYUP, PM_REMOVE) == FALSE) {
            usleep(1000);
            continue;
        }
        if (msg.wParam == 'P') {
            downs += msg.message == WM_KEYDOWN ? 1 : 0;
            ups += msg.message == WM_KEYUP ? 1 : 0;
            EXPECT_EQ((msg.lParam >> 30) & 1, msg.message == WM_KEYUP ? 1 : 0) << "no press repeats, message " << taken;
        } else if (msg.wParam == 'Q' && msg.message == WM_KEYDOWN) {
            afterFlood = taken;
        } else {
            ++others;
        }
        ++taken;
    }
    EXPECT_EQ(downs, presses);
    EXPECT_EQ(ups, presses);
    EXPECT_EQ(others, 0);
    EXPECT_EQ(afterFlood, 2 * presses) << "the key after the flood comes right after it";
}

struct KeyCase {
    const char* what;
    std::vector<KeySym> held;  // pressed before the key, released after it
    KeySym key;
    UINT down;
    WPARAM virtualKey;
    int scanCode;
    int extended;
    int context;
    std::vector<WPARAM> characters;
};

TEST_F(OnXvfb, KeysCarryWin32sParametersAndCharacters) {
    HWND hwnd = openPointerWindow();
    const KeyCase cases[] = {
        {"p", {}, XK_p, WM_KEYDOWN, 'P', 0x19, 0, 0, {'p'}},
        {"Shift+p", {XK_Shift_L}, XK_p, WM_KEYDOWN, 'P', 0x19, 0, 0, {'P'}},
        {"Escape", {}, XK_Escape, WM_KEYDOWN, VK_ESCAPE, 0x01, 0, 0, {0x1B}},
        {"Ctrl+f", {XK_Control_L}, XK_f, WM_KEYDOWN, 'F', 0x21, 0, 0, {0x06}},
        {"Alt+f", {XK_Alt_L}, XK_f, WM_SYSKEYDOWN, 'F', 0x21, 0, 1, {'f'}},
        {"keypad Enter", {}, XK_KP_Enter, WM_KEYDOWN, VK_RETURN, 0x1C, 1, 0, {0x0D}},
        {"the left arrow", {}, XK_Left, WM_KEYDOWN, 0x25, 0x4B, 1, 0, {}},
        {"F4", {}, XK_F4, WM_KEYDOWN, 0x73, 0x3E, 0, 0, {}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (KeySym held : c.held) {
            fakeKey(held, true);
        }
        typeKey(c.key);
        for (KeySym held : c.held) {
            fakeKey(held, false);
        }
        XSync(sender, False);
        ASSERT_TRUE(messageWaits(hwnd, c.down == WM_KEYDOWN ? WM_KEYUP : WM_SYSKEYUP));
        std::vector<MSG> keys;
        std::vector<WPARAM> characters;
        MSG msg;
        while (PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE) != FALSE) {
            TranslateMessage(&msg);
            if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
                characters.push_back(msg.wParam);
            } else if (msg.message >= WM_KEYDOWN && msg.message <= WM_SYSKEYUP && msg.wParam == c.virtualKey) {
                keys.push_back(msg);
            }
        }
        ASSERT_EQ(keys.size(), 2u) << "a press and its release";
        EXPECT_EQ(keys[0].message, c.down);
        EXPECT_EQ(keys[1].message, c.down + 1);
        for (int i = 0; i < 2; ++i) {
            DWORD lParam = (DWORD)keys[i].lParam;
            EXPECT_EQ(lParam & 0xFFFF, 1u) << "repeat count, message " << i;
            EXPECT_EQ((lParam >> 16) & 0xFF, (DWORD)c.scanCode) << "scan code, message " << i;
            EXPECT_EQ((lParam >> 24) & 1, (DWORD)c.extended) << "extended, message " << i;
            EXPECT_EQ((lParam >> 29) & 1, (DWORD)c.context) << "context, message " << i;
            EXPECT_EQ((lParam >> 30) & 1, (DWORD)i) << "previous state, message " << i;
            EXPECT_EQ((lParam >> 31) & 1, (DWORD)i) << "transition, message " << i;
        }
        EXPECT_EQ(characters, c.characters);
    }
}

// On the German layout, through the input method: the dead acute (key
// code 21) gives its accent as WM_DEADCHAR; a key it combines with gives
// the composition after its own WM_KEYDOWN, one it does not combine with
// the accent and then its own character, as Win32's TranslateMessage
// makes them.
TEST_F(OnXvfb, DeadKeysGiveTheAccentThenTheCharacters) {
    HWND hwnd = openPointerWindow();
    ASSERT_EQ(std::system("setxkbmap -layout de"), 0) << "setxkbmap is needed";
    for (int i = 0; i < 20; ++i) {
        drain();
        usleep(10000);
    }
    const WPARAM any = ~(WPARAM)0;  // the dead key's own virtual key is the layout's
    const unsigned deadAcute = 21, keyF = 41, keyE = 26;
    struct Case {
        const char* what;
        std::vector<unsigned> keys;
        std::vector<std::pair<UINT, WPARAM>> expected;
    };
    const Case cases[] = {
        {"dead acute, then f",
         {deadAcute, keyF},
         {{WM_KEYDOWN, any}, {WM_DEADCHAR, 0xB4}, {WM_KEYUP, any}, {WM_KEYDOWN, 'F'}, {WM_CHAR, 0xB4},
          {WM_CHAR, 'f'}, {WM_KEYUP, 'F'}}},
        {"dead acute, then e",
         {deadAcute, keyE},
         {{WM_KEYDOWN, any}, {WM_DEADCHAR, 0xB4}, {WM_KEYUP, any}, {WM_KEYDOWN, 'E'}, {WM_CHAR, 0xE9},
          {WM_KEYUP, 'E'}}},
        {"dead acute twice, then f",
         {deadAcute, deadAcute, keyF},
         {{WM_KEYDOWN, any}, {WM_DEADCHAR, 0xB4}, {WM_KEYUP, any}, {WM_KEYDOWN, any}, {WM_CHAR, 0xB4},
          {WM_KEYUP, any}, {WM_KEYDOWN, 'F'}, {WM_CHAR, 'f'}, {WM_KEYUP, 'F'}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (unsigned key : c.keys) {
            XTestFakeKeyEvent(sender, key, True, CurrentTime);
            XTestFakeKeyEvent(sender, key, False, CurrentTime);
        }
        XSync(sender, False);
        std::vector<std::pair<UINT, WPARAM>> got;
        MSG msg;
        for (DWORD start = tickCount(); tickCount() - start < 5000 && got.size() < c.expected.size();) {
            if (PeekMessageA(&msg, hwnd, WM_KEYDOWN, WM_DEADCHAR, PM_REMOVE) == FALSE) {
                usleep(2000);
                continue;
            }
            TranslateMessage(&msg);
            got.push_back({msg.message, msg.wParam});
        }
        for (int i = 0; i < 5; ++i) {
            while (PeekMessageA(&msg, hwnd, WM_KEYDOWN, WM_DEADCHAR, PM_REMOVE) != FALSE) {
                got.push_back({msg.message, msg.wParam});
            }
            usleep(10000);
        }
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].first, c.expected[i].first) << "message " << i;
            if (c.expected[i].second != any) {
                EXPECT_EQ(got[i].second, c.expected[i].second) << "message " << i;
            }
        }
    }
}

TEST_F(OnXvfb, ADragKeepsItsCaptureWhenAnotherClientTakesTheFocus) {
    openPointerWindow();
    reaction = captureFromPressToRelease;
    XTestFakeMotionEvent(sender, -1, 50, 50, CurrentTime);
    XSync(sender, False);
    ASSERT_EQ(mouseMessages(1).size(), 1u);
    delivered.clear();
    XTestFakeButtonEvent(sender, Button1, True, CurrentTime);
    XSync(sender, False);
    ASSERT_EQ(mouseMessages(1).size(), 1u);
    EXPECT_EQ(captureWindow(), pointerWindow);

    // Another client's window takes the keyboard focus in the middle of the drag.
    XSetWindowAttributes attributes = {};
    Window other = XCreateWindow(sender, DefaultRootWindow(sender), 600, 500, 100, 100, 0, CopyFromParent,
                                 InputOutput, CopyFromParent, 0, &attributes);
    XMapWindow(sender, other);
    XSync(sender, False);
    for (int i = 0; i < 100 && focusOf(sender) != other; ++i) {
        XSetInputFocus(sender, other, RevertToParent, CurrentTime);
        XSync(sender, False);
        usleep(10000);
    }
    ASSERT_EQ(focusOf(sender), other);
    for (int i = 0; i < 100 && messagesOf(WM_KILLFOCUS).empty(); ++i) {
        drain();
        usleep(10000);
    }
    EXPECT_EQ(messagesOf(WM_KILLFOCUS).size(), 1u) << "the window knows it lost the focus";

    // Motion far outside, over the other window, still comes to the window.
    XTestFakeMotionEvent(sender, -1, 650, 550, CurrentTime);
    XTestFakeButtonEvent(sender, Button1, False, CurrentTime);
    XSync(sender, False);
    std::vector<Delivered> mouse = mouseMessages(3);
    // The client area lies at (4, 23) on the screen, inside Win32's frame.
    expectMessages(mouse, {{WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(46, 27)},
                           {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(646, 527)},
                           {WM_LBUTTONUP, 0, MAKELPARAM(646, 527)}});
    EXPECT_EQ(captureWindow(), nullptr) << "the release ended the capture";
    EXPECT_TRUE(pointerGrabbable(sender)) << "and nothing holds the pointer";
    XDestroyWindow(sender, other);
    XSync(sender, False);
}

// ---- the message box's size ----

struct BoxSize {
    int width;
    int height;
};

// The viewable top-level window named `caption`, None while there is none.
Window viewableTopLevel(Display* display, const char* caption) {
    Window root = None, parent = None, *children = nullptr, found = None;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
        return None;
    }
    for (unsigned i = 0; i < count && found == None; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes = {};
        if (XFetchName(display, children[i], &name) != 0 && name != nullptr && std::string(name) == caption &&
            XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable) {
            found = children[i];
        }
        XFree(name);
    }
    XFree(children);
    return found;
}

// Shows a box with MessageBoxA; a second thread, on a connection of its
// own, waits until the box has the keyboard focus, reads its size and
// presses Return. The size is {0, 0} when no box came within 5 s. A thread,
// not a forked child: the layer runs threads of its own by now, and a child
// forked while one of them holds the allocator's lock (as the sanitizers'
// allocator does not guard against) hangs in its first allocation.
BoxSize boxSizeOf(const std::string& text, const char* caption) {
    BoxSize size = {0, 0};
    std::thread user([&size, caption] {
        Display* display = XOpenDisplay(nullptr);
        for (int i = 0; display != nullptr && i < 500; ++i, usleep(10000)) {
            Window box = viewableTopLevel(display, caption);
            Window focus = None;
            int revert = 0;
            XGetInputFocus(display, &focus, &revert);
            XWindowAttributes attributes = {};
            if (box != None && focus == box && XGetWindowAttributes(display, box, &attributes) != 0) {
                size = {attributes.width, attributes.height};
                break;
            }
        }
        if (display != nullptr) {
            // Return either way, so a box that came too late still goes.
            KeyCode key = XKeysymToKeycode(display, XK_Return);
            XTestFakeKeyEvent(display, key, True, CurrentTime);
            XTestFakeKeyEvent(display, key, False, CurrentTime);
            XSync(display, False);
            XCloseDisplay(display);
        }
    });
    EXPECT_EQ(MessageBoxA(nullptr, text.c_str(), caption, MB_OK), IDOK) << caption;
    user.join();
    return size;
}

TEST_F(OnXvfb, TheMessageBoxFitsItsTextAndItsCaption) {
    // At 96 dpi, against the box of one letter with a one-letter caption,
    // which has the least width: how much wider and higher, from least to
    // most. Each box has gone before the next comes.
    struct Case {
        const char* what;
        std::string text;
        int wider[2];
        int higher[2];
    };
    const std::string longLine = "a line of sixty letters, longer than any box's least width";
    const Case cases[] = {
        {"a long line", longLine, {150, 500}, {0, 0}},
        {"blanks are the caller's and take their room", "x" + std::string(60, ' '), {100, 300}, {0, 0}},
        {"three lines", "x\nx\nx", {0, 0}, {20, 50}},
        {"a line feed at the end begins no line", "x\n", {0, 0}, {0, 0}},
    };
    BoxSize base = boxSizeOf("x", "x");
    ASSERT_GT(base.width, 0) << "the box of one letter did not come";
    EXPECT_GE(base.width, 120) << "Win32's least width";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoxSize box = boxSizeOf(c.text, "x");
        ASSERT_GT(box.width, 0) << "no box";
        EXPECT_GE(box.width - base.width, c.wider[0]) << box.width << " wide, the base " << base.width;
        EXPECT_LE(box.width - base.width, c.wider[1]) << box.width << " wide, the base " << base.width;
        EXPECT_GE(box.height - base.height, c.higher[0]) << box.height << " high, the base " << base.height;
        EXPECT_LE(box.height - base.height, c.higher[1]) << box.height << " high, the base " << base.height;
    }

    // The same words as the caption make the box wider than as its text:
    // a caption is bold, and beside it a window manager puts its buttons.
    BoxSize asText = boxSizeOf(longLine, "x");
    BoxSize asCaption = boxSizeOf("x", longLine.c_str());
    ASSERT_GT(asCaption.width, 0) << "no box with the long caption";
    EXPECT_GE(asCaption.width - asText.width, 80)
        << "the caption's box " << asCaption.width << " wide, the text's " << asText.width;
    EXPECT_EQ(asCaption.height, base.height);
}

// ---- the message box's keys and clicks ----

// What the child does to the box, as a user would, through XTEST.
struct Dismissal {
    const char* what;
    KeySym first;   // a key pressed first, which must leave the box up; NoSymbol for none
    KeySym key;     // the key that dismisses it; NoSymbol for a click on OK
    int releaseOff; // the click's release comes off the button, which must leave the box up
    int dismisses;  // what `key` or the click does
};

Window childNamed(Display* display, Window parent, const char* name) {
    Window root = None, up = None, *children = nullptr, found = None;
    unsigned count = 0;
    if (XQueryTree(display, parent, &root, &up, &children, &count) == 0) {
        return None;
    }
    for (unsigned i = 0; i < count && found == None; ++i) {
        char* childName = nullptr;
        if (XFetchName(display, children[i], &childName) != 0 && childName != nullptr && std::string(childName) == name) {
            found = children[i];
        }
        XFree(childName);
    }
    XFree(children);
    return found;
}

void tapKey(Display* display, KeySym keysym) {
    KeyCode key = XKeysymToKeycode(display, keysym);
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    XSync(display, False);
}

// Whether the box named `caption` is still up after `seconds`; one that is
// to go is looked for until then, one that is to stay up only at the end.
bool stillUp(Display* display, const char* caption, double seconds) {
    for (int i = 0; i < (int)(seconds * 100); ++i, usleep(10000)) {
        if (viewableTopLevel(display, caption) == None) {
            return false;
        }
    }
    return viewableTopLevel(display, caption) != None;
}

// Shows the box; a second thread, on a connection of its own (a thread for
// the reason boxSizeOf gives), does to it what `how` says once it has the
// focus, then tells whether the box stayed up after each step (one letter
// each: the first key, the dismissal), and presses Return if it stayed, so
// the box always goes. MessageBoxA's result in `result`.
std::string dismiss(const Dismissal& how, int* result) {
    const char caption[] = "dismissal";
    char report[2] = {'?', '?'};
    std::thread user([&how, &report, &caption] {
        Display* display = XOpenDisplay(nullptr);
        Window box = None;
        // A loaded machine may take a while to show it.
        for (int i = 0; display != nullptr && i < 1500 && box == None; ++i, usleep(10000)) {
            Window focus = None;
            int revert = 0;
            XGetInputFocus(display, &focus, &revert);
            Window up = viewableTopLevel(display, caption);
            box = up != None && focus == up ? up : None;
        }
        if (box != None) {
            if (how.first != NoSymbol) {
                tapKey(display, how.first);
                report[0] = stillUp(display, caption, 0.5) ? 'u' : 'd';
            }
            if (how.key != NoSymbol) {
                tapKey(display, how.key);
            } else {
                Window button = childNamed(display, box, "OK");
                XWindowAttributes attributes = {};
                int x = 0, y = 0;
                Window ignored = None;
                XGetWindowAttributes(display, button, &attributes);
                XTranslateCoordinates(display, button, DefaultRootWindow(display), attributes.width / 2,
                                      attributes.height / 2, &x, &y, &ignored);
                XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
                XTestFakeButtonEvent(display, 1, True, CurrentTime);
                if (how.releaseOff != 0) {
                    XTestFakeMotionEvent(display, -1, x, y + attributes.height * 2, CurrentTime);
                }
                XTestFakeButtonEvent(display, 1, False, CurrentTime);
                XSync(display, False);
            }
            bool up = stillUp(display, caption, how.dismisses != 0 ? 5.0 : 0.5);
            report[1] = up ? 'u' : 'd';
            if (up) {
                tapKey(display, XK_Return);
            }
        } else if (display != nullptr) {
            tapKey(display, XK_Return);
        }
        if (display != nullptr) {
            XCloseDisplay(display);
        }
    });
    *result = MessageBoxA(nullptr, "Press a key", caption, MB_OK);
    user.join();
    return std::string(report, 2);
}

TEST_F(OnXvfb, TheMessageBoxGoesWithReturnEnterEscapeSpaceOrAClickOnOkAndGivesIdok) {
    const Dismissal cases[] = {
        {"Return", NoSymbol, XK_Return, 0, 1},
        {"the keypad's Enter", NoSymbol, XK_KP_Enter, 0, 1},
        {"Escape", NoSymbol, XK_Escape, 0, 1},
        {"Space", NoSymbol, XK_space, 0, 1},
        {"a click on OK", NoSymbol, NoSymbol, 0, 1},
        {"a letter does nothing; Return after it", XK_a, XK_Return, 0, 1},
        {"a press on OK released off it does nothing", NoSymbol, NoSymbol, 1, 0},
    };
    for (const Dismissal& c : cases) {
        SCOPED_TRACE(c.what);
        int result = 0;
        std::string report = dismiss(c, &result);
        ASSERT_NE(report[1], '?') << "the box did not come, or never had the focus";
        if (c.first != NoSymbol) {
            EXPECT_EQ(report[0], 'u') << "the first key took the box down";
        }
        EXPECT_EQ(report[1], c.dismisses != 0 ? 'd' : 'u');
        EXPECT_EQ(result, IDOK);
    }
}

}  // namespace

// Our own main, so the layer's main (which calls WinMain) stays out.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
