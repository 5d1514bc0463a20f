// The log of the conformance programs; see conformance.h.
#include "tests/conformance/conformance.h"

#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace {

FILE* logFile = nullptr;
// Nesting level of the calls and messages being logged; writeRow indents by two spaces per level.
// Whoever raises it must lower it again, or the rows that follow shift.
int depth = 0;
// Name of the open known-difference block, null outside one. Just the pointer is kept, so the
// string must outlive the block.
const char* difference = nullptr;

// The message the loop is dispatching, until the procedure sees it.
int dispatchPending = 0;
// A copy of what the loop took from the queue. conformanceProc compares its arguments with it to
// tell a posted message from a sent one.
MSG dispatched = {};
const MSG* handledMessage = nullptr;  // the posted message the case handler has

// Ties a raw handle value to its printed name, since raw values differ between runs. Entries are
// not removed, so a value the system hands out again for the same kind keeps its old name.
struct HandleName {
    const char* kind;
    const void* handle;
    char name[24];
};
HandleName handleNames[64];
int handleCount = 0;

// The messages the viewer's procedure handles, the close that default
// processing turns into destruction, and the keys and buttons that carry
// its commands. Everything else a system sends (non-client, activation,
// position messages) only reaches default processing, in the viewer as here.
struct MessageInfo {
    // The first two fields are fixed; the other three are switches the cases change at run time
    // through logMessage, repeatedMessage and differingMessage.
    UINT message;
    const char* name;
    int logged;
    int repeated;
    const char* difference;
};
// A message absent from this table is not logged by conformanceProc and cannot be switched on,
// because the setters look it up here first.
MessageInfo messages[] = {
    {0x0001, "WM_CREATE", 1, 0, nullptr},        {0x0002, "WM_DESTROY", 1, 0, nullptr},     {0x0005, "WM_SIZE", 1, 0, nullptr},
    {0x0007, "WM_SETFOCUS", 1, 0, nullptr},      {0x0008, "WM_KILLFOCUS", 1, 0, nullptr},
    {0x000F, "WM_PAINT", 1, 0, nullptr},         {0x0010, "WM_CLOSE", 1, 0, nullptr},       {0x0012, "WM_QUIT", 1, 0, nullptr},
    {0x0100, "WM_KEYDOWN", 1, 0, nullptr},       {0x0101, "WM_KEYUP", 1, 0, nullptr},       {0x0102, "WM_CHAR", 1, 0, nullptr},
    {0x0103, "WM_DEADCHAR", 1, 0, nullptr},
    {0x0104, "WM_SYSKEYDOWN", 1, 0, nullptr},    {0x0105, "WM_SYSKEYUP", 1, 0, nullptr},    {0x0106, "WM_SYSCHAR", 1, 0, nullptr},
    {0x0107, "WM_SYSDEADCHAR", 1, 0, nullptr},
    {0x0200, "WM_MOUSEMOVE", 1, 0, nullptr},     {0x0201, "WM_LBUTTONDOWN", 1, 0, nullptr}, {0x0202, "WM_LBUTTONUP", 1, 0, nullptr},
    {0x0204, "WM_RBUTTONDOWN", 1, 0, nullptr},   {0x0205, "WM_RBUTTONUP", 1, 0, nullptr},   {0x030F, "WM_QUERYNEWPALETTE", 1, 0, nullptr},
    {0x0311, "WM_PALETTECHANGED", 1, 0, nullptr},
    // Default processing's own commands: logged only by the cases that ask.
    {0x0112, "WM_SYSCOMMAND", 0, 0, nullptr},
};

MessageInfo* findMessage(UINT message) {
    for (MessageInfo& info : messages) {
        if (info.message == message) {
            return &info;
        }
    }
    return nullptr;
}

// The prefix comes before the indentation: a row inside the block wm-frame at depth 1 reads
// "~wm-frame", a space, two more spaces, then the text. Without an open log the row is dropped
// silently.
void writeRow(const char* mark, const char* format, va_list arguments) {
    if (logFile == nullptr) {
        return;
    }
    // A block of a known difference holds every row logged inside it.
    if (difference != nullptr) {
        // The block's mark replaces the row's own, so a repeated row inside a block loses its "+
        // ".
        std::fprintf(logFile, "~%s ", difference);
    } else if (mark != nullptr) {
        std::fputs(mark, logFile);
    }
    for (int i = 0; i < depth; ++i) {
        std::fputs("  ", logFile);
    }
    std::vfprintf(logFile, format, arguments);
    std::fputc('\n', logFile);
    std::fflush(logFile);
}

const char* virtualKeyName(WPARAM key) {
    static char text[16];
    struct Name {
        WPARAM key;
        const char* name;
    };
    static const Name names[] = {
        {0x08, "VK_BACK"},  {0x09, "VK_TAB"},     {0x0D, "VK_RETURN"}, {0x10, "VK_SHIFT"},
        {0x11, "VK_CONTROL"}, {0x12, "VK_MENU"},  {0x1B, "VK_ESCAPE"}, {0x20, "VK_SPACE"},
        {0x7A, "VK_F11"},     {0x7B, "VK_F12"},
    };
    for (const Name& name : names) {
        if (name.key == key) {
            return name.name;
        }
    }
    // The virtual-key codes of letters and digits equal their ASCII capitals and digits: 0x41
    // prints as 'A' in quotes. Other unnamed keys print in hex, such as 0x73. The static buffer is
    // overwritten by the next such key.
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
        std::snprintf(text, sizeof text, "'%c'", (char)key);
    } else {
        std::snprintf(text, sizeof text, "0x%02X", (unsigned)key);
    }
    return text;
}

const char* characterName(WPARAM code) {
    static char text[24];
    // Just visible ASCII is shown as a character: 0x61 gives "0x61 'a'", while a space or a
    // carriage return stays hex alone, so a control character cannot break the row.
    if (code >= 0x21 && code < 0x7F) {
        std::snprintf(text, sizeof text, "0x%02X '%c'", (unsigned)code, (char)code);
    } else {
        std::snprintf(text, sizeof text, "0x%02X", (unsigned)code);
    }
    return text;
}

// The key state of a mouse message, by name.
const char* buttonFlags(WPARAM flags) {
    static char text[64];
    text[0] = '\0';
    struct Flag {
        WPARAM bit;
        const char* name;
    };
    static const Flag names[] = {
        {MK_LBUTTON, "MK_LBUTTON"}, {MK_RBUTTON, "MK_RBUTTON"}, {MK_SHIFT, "MK_SHIFT"},
        {MK_CONTROL, "MK_CONTROL"}, {MK_MBUTTON, "MK_MBUTTON"},
    };
    // Collects the bits without a name here, so they still show up in the row. For example 0x29
    // becomes "MK_LBUTTON|MK_CONTROL|0x20".
    WPARAM rest = flags;
    for (const Flag& flag : names) {
        if ((flags & flag.bit) != 0) {
            // The five names with their separators take at most 52 characters, so these appends
            // fit in text and leave room for the hex remainder.
            std::strcat(text, text[0] != '\0' ? "|" : "");
            std::strcat(text, flag.name);
            rest &= ~flag.bit;
        }
    }
    if (rest != 0) {
        std::snprintf(text + std::strlen(text), sizeof text - std::strlen(text), "%s0x%X", text[0] != '\0' ? "|" : "",
                      (unsigned)rest);
    }
    if (text[0] == '\0') {
        std::strcpy(text, "0");
    }
    return text;
}

// The parts of a key message's lParam both systems define alike: the
// repeat count and the context, previous-state and transition bits (the
// scan code is the hardware's, which X11 and Win32 number differently).
void keyBits(char* text, size_t size, LPARAM lParam) {
    // The cast keeps the low 32 bits, where the key fields lie. For example 0xC0010001 gives
    // "repeat=1 was-down up".
    DWORD bits = (DWORD)lParam;
    std::snprintf(text, size, "repeat=%u%s%s%s", (unsigned)(bits & 0xFFFF), (bits & (1u << 29)) != 0 ? " alt" : "",
                  (bits & (1u << 30)) != 0 ? " was-down" : "", (bits & (1u << 31)) != 0 ? " up" : "");
}

}  // namespace

CaseHandler caseHandler = defaultCaseHandler;
void (*phaseStarted)(int phase) = nullptr;
const char* frameDifference(void) {
    // The environment is read once, on the first call, so the answer stays the same for the whole
    // run.
    static const char* const difference = std::getenv("CONFORMANCE_WINDOW_MANAGER") != nullptr ? "wm-frame" : nullptr;
    return difference;
}

const char* clientSizeDifference = frameDifference();

const char* clientSizeText(const char* difference, int width, int height) {
    static char texts[4][64];
    static int next = 0;
    char* text = texts[next];
    // Four buffers used in turn let up to four sizes appear in one row; a fifth call overwrites
    // the first result.
    next = (next + 1) % 4;
    if (difference == nullptr) {
        std::snprintf(text, sizeof texts[0], "%dx%d", width, height);
        return text;
    }
    char value[64];
    // The metrics are added so that the comparison can work the frame out of the size. With
    // wm-frame, a 392x373 client area and metrics 4, 4 and 19, the field reads "~wm-frame{392x373
    // frame 4,4,19}".
    std::snprintf(value, sizeof value, "%dx%d frame %d,%d,%d", width, height, GetSystemMetrics(SM_CXFRAME),
                  GetSystemMetrics(SM_CYFRAME), GetSystemMetrics(SM_CYCAPTION));
    // Copied into this function's own buffer, because differingField reuses its slots after eight
    // calls.
    std::snprintf(text, sizeof texts[0], "%s", differingField(difference, value));
    return text;
}

const char* differingField(const char* name, const char* value) {
    static char texts[8][96];
    static int next = 0;
    char* text = texts[next];
    next = (next + 1) % 8;
    std::snprintf(text, sizeof texts[0], "~%s{%s}", name, value);
    return text;
}

// Turning keys off hides their rows and nothing else: conformanceProc still hands the messages to
// the case handler, so F11 and F12 keep working there.
void logKeys(int on) {
    static const UINT keyMessages[] = {WM_KEYDOWN,    WM_KEYUP,    WM_CHAR,    WM_DEADCHAR,
                                       WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR, WM_SYSDEADCHAR};
    for (UINT message : keyMessages) {
        logMessage(message, on);
    }
}

// Truncates the log of an earlier run. If the file cannot be opened, logFile stays null and the
// case runs on without rows.
void openLog(void) {
    // Binary, so that both builds end rows with a bare line feed.
    logFile = std::fopen("conformance.log", "wb");
}

void logRow(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    writeRow(nullptr, format, arguments);
    va_end(arguments);
}

void logRepeated(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    writeRow("+ ", format, arguments);
    va_end(arguments);
}

// Blocks do not nest: a second begin replaces the first name, and one end closes whatever is open.
void beginDifference(const char* name) { difference = name; }

void endDifference(void) { difference = nullptr; }

void beginCall(const char* name) {
    // Logged before the depth rises, so the opening row lines up with the one endCall writes after
    // lowering it.
    logRow("> %s", name);
    ++depth;
}

void endCall(const char* format, ...) {
    // Must pair with a beginCall. The result is formatted first, cut at 255 characters, and then
    // passed through "%s", so a percent sign in it is not read as a format.
    --depth;
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    logRow("< %s", text);
}

const char* handleName(const char* kind, const void* handle) {
    if (handle == nullptr) {
        return "0";
    }
    int sameKind = 0;
    // Counts the known handles of this kind while searching, which gives the next number. With
    // hwnd1 and hdc1 in the table, a new window becomes hwnd2. The same value under another kind
    // is a separate entry.
    for (int i = 0; i < handleCount; ++i) {
        if (std::strcmp(handleNames[i].kind, kind) == 0) {
            if (handleNames[i].handle == handle) {
                return handleNames[i].name;
            }
            ++sameKind;
        }
    }
    if (handleCount == (int)(sizeof handleNames / sizeof handleNames[0])) {
        return "too-many-handles";
    }
    HandleName& entry = handleNames[handleCount++];
    // The pointer is stored, not the text, so callers pass literals.
    entry.kind = kind;
    entry.handle = handle;
    std::snprintf(entry.name, sizeof entry.name, "%s%d", kind, sameKind + 1);
    return entry.name;
}

// Also covers WM_SYSCOMMAND, which starts switched off: turning everything on brings its rows too.
void logMessages(int on) {
    for (MessageInfo& info : messages) {
        info.logged = on;
    }
}

void logMessage(UINT message, int on) {
    if (MessageInfo* info = findMessage(message)) {
        info->logged = on;
    }
}

void differingMessage(UINT message, const char* name) {
    if (MessageInfo* info = findMessage(message)) {
        info->difference = name;
    }
}

void repeatedMessage(UINT message, int on) {
    if (MessageInfo* info = findMessage(message)) {
        info->repeated = on;
    }
}

// The result lies in one static buffer that the next call overwrites, so a row can hold one
// description at a time.
const char* describeMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    static char text[160];
    const MessageInfo* info = findMessage(message);
    const char* name = info != nullptr ? info->name : "";
    char bits[64];
    switch (message) {
    case WM_SIZE: {
        static const char* const types[] = {"SIZE_RESTORED", "SIZE_MINIMIZED", "SIZE_MAXIMIZED"};
        // An iconic window's client area is empty on every system.
        const char* difference = wParam != SIZE_MINIMIZED ? clientSizeDifference : nullptr;
        // Types from 3 upwards have no name in the table and print as "SIZE_?".
        std::snprintf(text, sizeof text, "%s %s %s", name, wParam < 3 ? types[wParam] : "SIZE_?",
                      clientSizeText(difference, (int)LOWORD(lParam), (int)HIWORD(lParam)));
        break;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        keyBits(bits, sizeof bits, lParam);
        std::snprintf(text, sizeof text, "%s %s %s", name, virtualKeyName(wParam), bits);
        break;
    case WM_CHAR:
    case WM_DEADCHAR:
    case WM_SYSCHAR:
    case WM_SYSDEADCHAR:
        keyBits(bits, sizeof bits, lParam);
        std::snprintf(text, sizeof text, "%s %s %s", name, characterName(wParam), bits);
        break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        // The coordinates are signed: with the mouse captured, a pointer left of the window gives
        // a negative x, and a low word of 0xFFFB prints as -5.
        std::snprintf(text, sizeof text, "%s (%d,%d) %s", name, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam),
                      buttonFlags(wParam));
        break;
    case WM_QUIT:
        std::snprintf(text, sizeof text, "%s code=%d", name, (int)wParam);
        break;
    case WM_SYSCOMMAND:
        // The low four bits are the system's own.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            std::snprintf(text, sizeof text, "%s SC_CLOSE", name);
        } else {
            std::snprintf(text, sizeof text, "%s 0x%04X", name, (unsigned)(wParam & 0xFFF0));
        }
        break;
    case WM_PALETTECHANGED:
        std::snprintf(text, sizeof text, "%s from=%s", name, handleName("hwnd", (const void*)wParam));
        break;
    default:
        if (info != nullptr) {
            std::snprintf(text, sizeof text, "%s", name);
        } else {
            // Reached when a case describes a message outside the table, for example one it found
            // with PeekMessageA: 0x0400 prints as its number.
            std::snprintf(text, sizeof text, "0x%04X", message);
        }
        break;
    }
    return text;
}

LRESULT defaultCaseHandler(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_KEYUP:
        // Acts on the release, because a held key repeats its press but is released once.
        // DestroyWindow delivers WM_DESTROY before it returns, and that posts the quit that ends
        // the loop.
        if (wParam == vkF12) {
            endDifference();
            logRow("-- end");
            DestroyWindow(hwnd);
            return 0;
        }
        if (wParam == vkF11) {
            static int phase = 0;
            ++phase;
            // Closes a block left open by the previous phase, so the phase row is logged unmarked.
            // The row is written before the hook runs, so whatever the hook logs follows it. The
            // first F11 is phase 1.
            endDifference();
            logRow("-- phase %d", phase);
            if (phaseStarted != nullptr) {
                phaseStarted(phase);
            }
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK conformanceProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    int posted = dispatchPending != 0 && dispatched.message == message && dispatched.wParam == wParam &&
                 dispatched.lParam == lParam;
    // Cleared before the handler runs: messages that the handler's own calls send arrive here with
    // nothing pending and are logged as sent.
    dispatchPending = 0;
    const MessageInfo* info = findMessage(message);
    // Kept in a local, so the depth is lowered exactly when it was raised even if the handler
    // switches this message's logging meanwhile.
    int logged = info != nullptr && info->logged != 0;
    if (logged != 0) {
        const char* row = describeMessage(message, wParam, lParam);
        const char* window = handleName("hwnd", hwnd);
        const char* outer = difference;
        if (info->difference != nullptr) {
            difference = info->difference;
        }
        if (info->repeated != 0) {
            logRepeated("%s %s %s", posted != 0 ? "posted" : "sent", window, row);
        } else {
            logRow("%s %s %s", posted != 0 ? "posted" : "sent", window, row);
        }
        // The message's own difference marks its row alone. Rows the handler logs carry the mark
        // of the outer block, if one is open.
        difference = outer;
        ++depth;
    }
    // Handlers nest when a call sends another message, so the outer value is saved here and put
    // back afterwards. A sent message sees null meanwhile.
    const MSG* outerMessage = handledMessage;
    handledMessage = posted != 0 ? &dispatched : nullptr;
    LRESULT result = caseHandler(hwnd, message, wParam, lParam);
    handledMessage = outerMessage;
    if (logged != 0) {
        --depth;
    }
    return result;
}

WNDCLASSA caseWindowClass(HINSTANCE instance, const char* name) {
    // Zeroed fields leave the class without a background brush, icon or menu.
    WNDCLASSA windowClass = {};
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = conformanceProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = name;
    return windowClass;
}

HWND createCaseWindow(HINSTANCE instance, int x, int y, int width, int height) {
    WNDCLASSA windowClass = caseWindowClass(instance, "Conformance");
    ATOM atom = RegisterClassA(&windowClass);
    // The atom's number may differ between systems, so a fixed word stands in for it.
    logRow("RegisterClassA = %s", atom != 0 ? "atom" : "0");
    char call[96];
    std::snprintf(call, sizeof call, "CreateWindowExA (%d,%d) %dx%d", x, y, width, height);
    // WM_CREATE and other logged messages sent during creation reach conformanceProc before
    // CreateWindowExA returns, so they are indented under this row.
    beginCall(call);
    HWND hwnd = CreateWindowExA(0, "Conformance", "conformance", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                                x, y, width, height, nullptr, nullptr, instance, nullptr);
    endCall("CreateWindowExA = %s", handleName("hwnd", hwnd));
    return hwnd;
}

void showCaseWindow(HWND hwnd, int showCommand) {
    ShowWindow(hwnd, showCommand);
    // UpdateWindow sends a pending WM_PAINT straight to the procedure, past the queue, so that
    // paint is logged as sent and comes before "-- shown".
    UpdateWindow(hwnd);
    logRow("-- shown");
}

LRESULT paintNothing(HWND hwnd) {
    PAINTSTRUCT paint;
    BeginPaint(hwnd, &paint);
    EndPaint(hwnd, &paint);
    return 0;
}

BOOL setViewerPixelFormat(HDC dc) {
    PIXELFORMATDESCRIPTOR request = {};
    request.nSize = sizeof request;
    request.nVersion = 1;
    request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request.iPixelType = PFD_TYPE_RGBA;
    request.cColorBits = 8;
    request.cDepthBits = 16;
    request.iLayerType = PFD_MAIN_PLANE;
    int format = ChoosePixelFormat(dc, &request);
    // Zero means that no format matched, and SetPixelFormat is then not called. Win32 lets a
    // window's pixel format be set only once.
    return format != 0 ? SetPixelFormat(dc, format, &request) : FALSE;
}

int runMessageLoop(void) {
    MSG msg;
    for (;;) {
        BOOL result = GetMessageA(&msg, nullptr, 0, 0);
        // Zero means WM_QUIT and -1 an error, so testing for nonzero would keep looping on errors.
        if (result != 1) {
            logRow("GetMessageA = %d %s", (int)result, describeMessage(msg.message, msg.wParam, msg.lParam));
            return (int)msg.wParam;
        }
        TranslateMessage(&msg);
        dispatched = msg;
        dispatchPending = 1;
        DispatchMessageA(&msg);
        // A message that reaches no conformanceProc, such as one posted to the thread, leaves the
        // flag set; without this reset a later sent message could pass for a posted one.
        dispatchPending = 0;
    }
}

const MSG* dispatchedMessage(void) { return handledMessage; }

void dispatchWaiting(void) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) != 0) {
        // PM_REMOVE has taken the quit off the queue, so a later runMessageLoop does not see it.
        // It is logged and the draining goes on.
        if (msg.message == WM_QUIT) {
            logRow("PeekMessageA took %s", describeMessage(msg.message, msg.wParam, msg.lParam));
            continue;
        }
        TranslateMessage(&msg);
        dispatched = msg;
        dispatchPending = 1;
        DispatchMessageA(&msg);
        dispatchPending = 0;
    }
}
