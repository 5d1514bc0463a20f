// The viewer's pixel format: ChoosePixelFormat for its 40-byte request, the
// description of the chosen format, SetPixelFormat, and SetPixelFormat a
// second time, with the same format and with another one; then a context
// on it. Run on a 24-bit and on a 16-bit screen. Format numbers and their
// count are each system's own enumeration, so they are known differences.
#include "tests/conformance/conformance.h"

#include <cstdio>
#include <cstring>

namespace {

// The description starts zeroed, so a field the call does not fill is logged as 0. The return
// value is the highest format number of the device context, not a property of this format, and so
// goes through differingField as text.
void logDescription(HDC dc, int format) {
    PIXELFORMATDESCRIPTOR description = {};
    int count = DescribePixelFormat(dc, format, sizeof description, &description);
    char counted[16];
    std::snprintf(counted, sizeof counted, "%d", count);
    logRow("DescribePixelFormat = %s formats", differingField("format-numbers", counted));
    logRow("  nSize %d nVersion %d iPixelType %d iLayerType %d", description.nSize, description.nVersion,
           description.iPixelType, description.iLayerType);
    static const struct {
        DWORD flag;
        const char* name;
    } flags[] = {
        {PFD_DOUBLEBUFFER, "PFD_DOUBLEBUFFER"}, {PFD_STEREO, "PFD_STEREO"},
        {PFD_DRAW_TO_WINDOW, "PFD_DRAW_TO_WINDOW"}, {PFD_DRAW_TO_BITMAP, "PFD_DRAW_TO_BITMAP"},
        {PFD_SUPPORT_GDI, "PFD_SUPPORT_GDI"}, {PFD_SUPPORT_OPENGL, "PFD_SUPPORT_OPENGL"},
        {PFD_GENERIC_FORMAT, "PFD_GENERIC_FORMAT"}, {PFD_NEED_PALETTE, "PFD_NEED_PALETTE"},
        {PFD_NEED_SYSTEM_PALETTE, "PFD_NEED_SYSTEM_PALETTE"}, {PFD_SWAP_EXCHANGE, "PFD_SWAP_EXCHANGE"},
        {PFD_SWAP_COPY, "PFD_SWAP_COPY"}, {PFD_GENERIC_ACCELERATED, "PFD_GENERIC_ACCELERATED"},
    };
    // Room for the longest result: the twelve names with their separators take 216 characters, a
    // remainder such as |0x with eight digits 11 more, and the terminator makes 228. A longer
    // table needs this sum done again.
    char names[256] = "";
    DWORD rest = description.dwFlags;
    for (const auto& flag : flags) {
        if ((description.dwFlags & flag.flag) != 0) {
            // Each name is appended at the current end, with a bar only when something precedes
            // it. Names follow the table's order: flags 0x25 give
            // PFD_DOUBLEBUFFER|PFD_DRAW_TO_WINDOW|PFD_SUPPORT_OPENGL.
            std::snprintf(names + std::strlen(names), sizeof names - std::strlen(names), "%s%s",
                          names[0] != '\0' ? "|" : "", flag.name);
            rest &= ~flag.flag;
        }
    }
    // Bits the table has no name for are still logged, as one hexadecimal number, so that no
    // difference in the flags is lost.
    if (rest != 0) {
        std::snprintf(names + std::strlen(names), sizeof names - std::strlen(names), "%s0x%X",
                      names[0] != '\0' ? "|" : "", (unsigned)rest);
    }
    logRow("  dwFlags %s", names[0] != '\0' ? names : "0");
    logRow("  cColorBits %d red %d@%d green %d@%d blue %d@%d alpha %d@%d", description.cColorBits,
           description.cRedBits, description.cRedShift, description.cGreenBits, description.cGreenShift,
           description.cBlueBits, description.cBlueShift, description.cAlphaBits, description.cAlphaShift);
    logRow("  cDepthBits %d cStencilBits %d cAccumBits %d cAuxBuffers %d", description.cDepthBits,
           description.cStencilBits, description.cAccumBits, description.cAuxBuffers);
}

// The order matters: wglCreateContext needs a pixel format already set on the device context, and
// Win32 lets a window's format be set only once, which the repeated SetPixelFormat calls probe.
void pixelFormats(HWND hwnd) {
    HDC dc = GetDC(hwnd);
    PIXELFORMATDESCRIPTOR request = {};
    request.nSize = sizeof request;
    request.nVersion = 1;
    request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request.iPixelType = PFD_TYPE_RGBA;
    request.cColorBits = 8;
    request.cDepthBits = 16;
    request.iLayerType = PFD_MAIN_PLANE;
    logRow("sizeof(PIXELFORMATDESCRIPTOR) = %d", (int)sizeof request);
    logRow("GetPixelFormat before = %d", GetPixelFormat(dc));
    int format = ChoosePixelFormat(dc, &request);
    char chosen[16];
    std::snprintf(chosen, sizeof chosen, "%d", format);
    // The number itself is a known difference, but whether a format was found is logged outside
    // that field and so is still compared.
    logRow("ChoosePixelFormat = %s, not 0: %d", differingField("format-numbers", chosen), format != 0 ? 1 : 0);
    logDescription(dc, format);
    logRow("SetPixelFormat = %d", SetPixelFormat(dc, format, &request));
    logRow("GetPixelFormat is the chosen one: %d", GetPixelFormat(dc) == format ? 1 : 0);
    logRow("SetPixelFormat again, the same format = %d", SetPixelFormat(dc, format, &request));
    // Format numbers start at 1, so this is a number other than the chosen one: 2 when 1 was
    // chosen, otherwise 1.
    int other = format == 1 ? 2 : 1;
    logRow("SetPixelFormat again, another format = %d", SetPixelFormat(dc, other, &request));
    logRow("GetPixelFormat is still the chosen one: %d", GetPixelFormat(dc) == format ? 1 : 0);
    HGLRC context = wglCreateContext(dc);
    logRow("wglCreateContext = %s", handleName("hglrc", context));
    logRow("wglMakeCurrent = %d", wglMakeCurrent(dc, context));
    // Released first, so that the context is no longer current on this thread when it is deleted.
    logRow("wglMakeCurrent(0, 0) = %d", wglMakeCurrent(nullptr, nullptr));
    logRow("wglDeleteContext = %d", wglDeleteContext(context));
}

// The calls run inside window creation, so their rows are logged before createCaseWindow returns.
LRESULT formatHandler(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        pixelFormats(hwnd);
        return 0;
    }
    return defaultCaseHandler(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    openLog();
    logMessages(0);
    logMessage(WM_CREATE, 1);
    logMessage(WM_DESTROY, 1);
    caseHandler = formatHandler;
    HWND hwnd = createCaseWindow(instance, 0, 0, 400, 400);
    logRow("DestroyWindow = %d", DestroyWindow(hwnd));
    MSG msg;
    // The message is taken once and logged without being dispatched. GetMessageA waits while the
    // queue is empty and returns 0 only for WM_QUIT.
    BOOL result = GetMessageA(&msg, nullptr, 0, 0);
    logRow("GetMessageA = %d %s", result, describeMessage(msg.message, msg.wParam, msg.lParam));
    return 0;
}
