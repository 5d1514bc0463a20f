// Linked into viewer_traced, the viewer as build/viewer builds it, whose own
// calls into the layer and into OpenGL are wrapped at link time (--wrap): each
// is appended, with its arguments and result, as one line to the file that
// VIEWER_CALL_TRACE names. Only the program's calls are seen: the layer's own
// calls to X, GLX and OpenGL are not wrapped. Handles are written as h1, h2,
// ... in the order they first appear, so that two runs give the same text.
//
// The GL stream of the first frames is written in full; while the solid spins
// on, the frames and the loop's calls are only counted (how many frames a run
// draws depends on when the test sends Escape), and from DestroyWindow on
// every call is written again.
#include <windows.h>

#include <GL/gl.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

// Frames written in full.
const int fullFrames = 3;

// Opens the trace on the first call and hands out the same stream afterwards. It gives null when
// the variable is unset or the file cannot be opened; note() then writes nothing, while the
// wrappers still forward their calls.
FILE* traceFile(void) {
    static FILE* file = nullptr;
    static int opened = 0;
    if (opened == 0) {
        // Set before the attempt, so a failed open is not tried again on every later call. Mode
        // "w" empties a file left by an earlier run.
        opened = 1;
        const char* path = std::getenv("VIEWER_CALL_TRACE");
        file = path != nullptr ? std::fopen(path, "w") : nullptr;
    }
    return file;
}

// Completed SwapBuffers calls, whatever they returned. Together with destroying it decides whether
// note() writes or only counts.
int swaps = 0;
// Set by the DestroyWindow wrapper and never cleared, so everything after that point is written,
// however many frames were drawn.
int destroying = 0;
long quietCalls = 0;  // calls not written while the solid spins on

// With fullFrames at 3, swaps of 0, 1 and 2 write and 3 or more keeps quiet, until destroying
// turns writing on again.
int writing(void) { return swaps < fullFrames || destroying != 0 ? 1 : 0; }

// Every wrapper reports through here with a printf format, and nothing checks the arguments
// against it, so each conversion must match its argument's type. The arguments are evaluated
// before the call is made: handles take their numbers and arrays are read even when the line is
// then only counted or there is no file.
void note(const char* format, ...) {
    FILE* file = traceFile();
    if (file == nullptr) {
        return;
    }
    if (writing() == 0) {
        // Counted per note, so a call reported in two halves, such as DispatchMessageA, adds two.
        ++quietCalls;
        return;
    }
    // The first line written after a quiet stretch is preceded by this summary. The frame count
    // includes the ones written in full: if ten frames were swapped, it says 10, not 7. Clearing
    // the counter keeps the summary from being repeated before the next line.
    if (quietCalls != 0) {
        std::fprintf(file, "... %d frames in all, %ld calls not written\n", swaps, quietCalls);
        quietCalls = 0;
    }
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(file, format, arguments);
    va_end(arguments);
    std::fputc('\n', file);
    // Flushed line by line, so the trace is complete up to the last call noted even if the program
    // ends abnormally.
    std::fflush(file);
}

// h1, h2, ...: the same number for the same handle; "null" for none.
std::string handle(const void* value) {
    // Allocated once and never destroyed, so the numbers last as long as the process. Entries are
    // not removed when a handle is destroyed: a new object at the same address gets the old number
    // again.
    static std::map<const void*, int>& numbers = *new std::map<const void*, int>;
    if (value == nullptr) {
        return "null";
    }
    auto known = numbers.find(value);
    // The size has to be read before the new key is inserted, the order C++17 gives an assignment
    // (right side first). An empty map then has size 0 and its first handle becomes h1, the next
    // new one h2.
    int number = known != numbers.end() ? known->second : (numbers[value] = (int)numbers.size() + 1);
    return "h" + std::to_string(number);
}

// Gives handle()'s text as a C string that can be passed straight to a "%s". The pointer is good
// only until eight more calls of h(), when its slot is overwritten.
const char* h(const void* value) {
    static std::string texts[8];
    static int next = 0;
    // Eight slots used in turn let one note() name several handles at once: calls 1 to 8 fill
    // slots 0 to 7 and call 9 takes slot 0 again. The wrappers with the most handles,
    // RegisterClassA and CreateWindowExA, use four. A format with more than eight would print some
    // of them wrongly.
    std::string& text = texts[next++ % 8];
    text = handle(value);
    return text.c_str();
}

// A resource name: a number or a quoted text.
std::string name(LPCSTR value) {
    // Has to come before the IS_INTRESOURCE test, which null would pass as well and so be written
    // as "#0".
    if (value == nullptr) {
        return "null";
    }
    // Win32 lets a small integer stand in the pointer's place. Such a value must not be read as
    // text: 32512 is written as #32512, while a real string is copied between quotes, without
    // escaping.
    if (IS_INTRESOURCE(value)) {
        return "#" + std::to_string((unsigned)(std::uintptr_t)value);
    }
    return std::string("\"") + value + "\"";
}

// Writes only the fields listed here, so two descriptors that differ elsewhere give the same text.
// The fixed buffer is copied into the returned string.
std::string describe(const PIXELFORMATDESCRIPTOR* d) {
    if (d == nullptr) {
        return "null";
    }
    char text[160];
    std::snprintf(text, sizeof text, "{flags 0x%lx type %d colour %d alpha %d depth %d stencil %d accum %d}",
                  (unsigned long)d->dwFlags, d->iPixelType, d->cColorBits, d->cAlphaBits, d->cDepthBits,
                  d->cStencilBits, d->cAccumBits);
    return text;
}

// The time and cursor position of the MSG are left out, as they would differ from run to run. The
// window goes through h(), so this takes one of its eight slots.
std::string message(const MSG* msg) {
    if (msg == nullptr) {
        return "null";
    }
    char text[96];
    std::snprintf(text, sizeof text, "{%s 0x%x %lu %ld}", h(msg->hwnd), msg->message, (unsigned long)msg->wParam,
                  (long)msg->lParam);
    return text;
}

// Reads exactly count values, so the caller has to pass no more than the array holds. For
// instance, the values 1, 0 and 0.5 with a count of 3 give "{1 0 0.5}".
std::string floats(const GLfloat* values, int count) {
    std::string text = "{";
    for (int i = 0; i < count; ++i) {
        char number[32];
        // Nine significant digits are enough to tell any two different floats apart, so a change
        // in the last bit shows up in the trace: 0.1f is written as 0.100000001.
        std::snprintf(number, sizeof number, "%s%.9g", i == 0 ? "" : " ", values[i]);
        text += number;
    }
    return text + "}";
}

// The number of values a light, material or fog parameter takes.
int lightValues(GLenum parameter) {
    return parameter == GL_SPOT_DIRECTION ? 3 : parameter == GL_SPOT_EXPONENT || parameter == GL_SPOT_CUTOFF ||
                                                        parameter == GL_CONSTANT_ATTENUATION ||
                                                        parameter == GL_LINEAR_ATTENUATION ||
                                                        parameter == GL_QUADRATIC_ATTENUATION
                                                    ? 1
                                                    : 4;
}
// Shininess is a single value and the colour indexes are three; the remaining parameters are RGBA
// colours.
int materialValues(GLenum parameter) { return parameter == GL_SHININESS ? 1 : parameter == GL_COLOR_INDEXES ? 3 : 4; }
// Only the fog colour is an array of four; mode, density, start, end and index are single values.
int fogValues(GLenum parameter) { return parameter == GL_FOG_COLOR ? 4 : 1; }

}  // namespace

// ---- the Win32 layer ----

#define REAL_AND_WRAP(result, mangled, parameters)                \
    result real_##mangled parameters __asm__("__real_" #mangled); \
    result wrap_##mangled parameters __asm__("__wrap_" #mangled)

// The layer's functions have C++ linkage, so the linker knows them by mangled names, and the macro
// ties both declarations to these through asm labels. Here 14 is the length of RegisterClassA and
// PK9WNDCLASSA stands for const WNDCLASSA*. If a signature changes, the mangled name has to change
// here and in the --wrap option alike.
REAL_AND_WRAP(ATOM, _Z14RegisterClassAPK9WNDCLASSA, (const WNDCLASSA*));
ATOM wrap__Z14RegisterClassAPK9WNDCLASSA(const WNDCLASSA* c) {
    ATOM atom = real__Z14RegisterClassAPK9WNDCLASSA(c);
    // The atom's value is not written, only whether there is one, so the line does not depend on
    // which number the layer gave out.
    note("RegisterClassA({style 0x%x %s %s %s %s %s}) = %s", c->style, h(c->hInstance), h(c->hIcon), h(c->hCursor),
         h(c->hbrBackground), name(c->lpszClassName).c_str(), atom != 0 ? "atom" : "0");
    return atom;
}

REAL_AND_WRAP(HICON, _Z9LoadIconAP11HINSTANCE__PKc, (HINSTANCE, LPCSTR));
HICON wrap__Z9LoadIconAP11HINSTANCE__PKc(HINSTANCE instance, LPCSTR id) {
    HICON icon = real__Z9LoadIconAP11HINSTANCE__PKc(instance, id);
    // The string that name() returns is a temporary, but it lives until the end of this full
    // expression, so its c_str() is still valid inside note().
    note("LoadIconA(%s, %s) = %s", h(instance), name(id).c_str(), h(icon));
    return icon;
}

REAL_AND_WRAP(HCURSOR, _Z11LoadCursorAP11HINSTANCE__PKc, (HINSTANCE, LPCSTR));
HCURSOR wrap__Z11LoadCursorAP11HINSTANCE__PKc(HINSTANCE instance, LPCSTR id) {
    HCURSOR cursor = real__Z11LoadCursorAP11HINSTANCE__PKc(instance, id);
    note("LoadCursorA(%s, %s) = %s", h(instance), name(id).c_str(), h(cursor));
    return cursor;
}

REAL_AND_WRAP(int, _Z11MessageBoxAP6HWND__PKcS2_j, (HWND, LPCSTR, LPCSTR, UINT));
int wrap__Z11MessageBoxAP6HWND__PKcS2_j(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    // Noted in two halves because the box runs until it is answered: whatever the program calls
    // meanwhile lands between the line ending in "..." and the one starting with it.
    note("MessageBoxA(%s, %s, %s, 0x%x) ...", h(owner), name(text).c_str(), name(caption).c_str(), type);
    int result = real__Z11MessageBoxAP6HWND__PKcS2_j(owner, text, caption, type);
    note("... MessageBoxA = %d", result);
    return result;
}

REAL_AND_WRAP(int, _Z16GetSystemMetricsi, (int));
int wrap__Z16GetSystemMetricsi(int index) {
    int value = real__Z16GetSystemMetricsi(index);
    note("GetSystemMetrics(%d) = %d", index, value);
    return value;
}

// The S0_ in the mangled name refers back to the earlier PKc: the title has the same type as the
// class name. The two j are the DWORDs, unsigned int here, which is why they are cast for %lx
// below.
REAL_AND_WRAP(HWND, _Z15CreateWindowExAjPKcS0_jiiiiP6HWND__P7HMENU__P11HINSTANCE__Pv,
              (DWORD, LPCSTR, LPCSTR, DWORD, int, int, int, int, HWND, HMENU, HINSTANCE, LPVOID));
HWND wrap__Z15CreateWindowExAjPKcS0_jiiiiP6HWND__P7HMENU__P11HINSTANCE__Pv(DWORD ex, LPCSTR className, LPCSTR title,
                                                                           DWORD style, int x, int y, int width,
                                                                           int height, HWND parent, HMENU menu,
                                                                           HINSTANCE instance, LPVOID parameter) {
    // Written before the real call, since creating a window sends messages to its window procedure
    // before returning. The calls made there, GetDC for example, then appear nested between the
    // two halves.
    note("CreateWindowExA(0x%lx, %s, %s, 0x%lx, %d, %d, %d, %d, %s, %s, %s, %s) ...", (unsigned long)ex,
         name(className).c_str(), name(title).c_str(), (unsigned long)style, x, y, width, height, h(parent), h(menu),
         h(instance), h(parameter));
    HWND hwnd = real__Z15CreateWindowExAjPKcS0_jiiiiP6HWND__P7HMENU__P11HINSTANCE__Pv(
        ex, className, title, style, x, y, width, height, parent, menu, instance, parameter);
    note("... CreateWindowExA = %s", h(hwnd));
    return hwnd;
}

REAL_AND_WRAP(BOOL, _Z10ShowWindowP6HWND__i, (HWND, int));
BOOL wrap__Z10ShowWindowP6HWND__i(HWND hwnd, int command) {
    // Showing a window can run the window procedure, so this too is written in two halves. If the
    // third swap happens inside such a call, the opening half is written and the closing one only
    // counted.
    note("ShowWindow(%s, %d) ...", h(hwnd), command);
    BOOL result = real__Z10ShowWindowP6HWND__i(hwnd, command);
    note("... ShowWindow = %d", result);
    return result;
}

REAL_AND_WRAP(BOOL, _Z12UpdateWindowP6HWND__, (HWND));
BOOL wrap__Z12UpdateWindowP6HWND__(HWND hwnd) {
    // UpdateWindow delivers a pending WM_PAINT directly, so a whole frame may stand between this
    // line and its result.
    note("UpdateWindow(%s) ...", h(hwnd));
    BOOL result = real__Z12UpdateWindowP6HWND__(hwnd);
    note("... UpdateWindow = %d", result);
    return result;
}

REAL_AND_WRAP(BOOL, _Z12PeekMessageAP3MSGP6HWND__jjj, (MSG*, HWND, UINT, UINT, UINT));
BOOL wrap__Z12PeekMessageAP3MSGP6HWND__jjj(MSG* msg, HWND hwnd, UINT first, UINT last, UINT flags) {
    BOOL result = real__Z12PeekMessageAP3MSGP6HWND__jjj(msg, hwnd, first, last, flags);
    // The message is left out: with a result of 0 there is none to describe.
    note("PeekMessageA(%s, %u, %u, %u) = %d", h(hwnd), first, last, flags, result);
    return result;
}

REAL_AND_WRAP(BOOL, _Z11GetMessageAP3MSGP6HWND__jj, (MSG*, HWND, UINT, UINT));
BOOL wrap__Z11GetMessageAP3MSGP6HWND__jj(MSG* msg, HWND hwnd, UINT first, UINT last) {
    BOOL result = real__Z11GetMessageAP3MSGP6HWND__jj(msg, hwnd, first, last);
    // Noted after the real call, which fills msg in. A result of 0 means WM_QUIT, and its line
    // shows the exit code as wParam.
    note("GetMessageA(%s, %u, %u) = %d %s", h(hwnd), first, last, result, message(msg).c_str());
    return result;
}

REAL_AND_WRAP(BOOL, _Z16TranslateMessagePK3MSG, (const MSG*));
BOOL wrap__Z16TranslateMessagePK3MSG(const MSG* msg) {
    BOOL result = real__Z16TranslateMessagePK3MSG(msg);
    note("TranslateMessage(%s) = %d", message(msg).c_str(), result);
    return result;
}

REAL_AND_WRAP(LRESULT, _Z16DispatchMessageAPK3MSG, (const MSG*));
LRESULT wrap__Z16DispatchMessageAPK3MSG(const MSG* msg) {
    // The window procedure runs inside the real call, so its calls stand between the halves. The
    // message is described first, from the caller's copy, before any handler runs.
    note("DispatchMessageA(%s) ...", message(msg).c_str());
    LRESULT result = real__Z16DispatchMessageAPK3MSG(msg);
    note("... DispatchMessageA = %ld", (long)result);
    return result;
}

REAL_AND_WRAP(LRESULT, _Z14DefWindowProcAP6HWND__jml, (HWND, UINT, WPARAM, LPARAM));
LRESULT wrap__Z14DefWindowProcAP6HWND__jml(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Default handling can send further messages or destroy the window, so it is noted in halves
    // as well. The 0x form of msg matches the one used by message().
    note("DefWindowProcA(%s, 0x%x, %lu, %ld) ...", h(hwnd), msg, (unsigned long)wParam, (long)lParam);
    LRESULT result = real__Z14DefWindowProcAP6HWND__jml(hwnd, msg, wParam, lParam);
    note("... DefWindowProcA = %ld", (long)result);
    return result;
}

REAL_AND_WRAP(HDC, _Z5GetDCP6HWND__, (HWND));
HDC wrap__Z5GetDCP6HWND__(HWND hwnd) {
    HDC dc = real__Z5GetDCP6HWND__(hwnd);
    note("GetDC(%s) = %s", h(hwnd), h(dc));
    return dc;
}

REAL_AND_WRAP(int, _Z9ReleaseDCP6HWND__P5HDC__, (HWND, HDC));
int wrap__Z9ReleaseDCP6HWND__P5HDC__(HWND hwnd, HDC dc) {
    int result = real__Z9ReleaseDCP6HWND__P5HDC__(hwnd, dc);
    note("ReleaseDC(%s, %s) = %d", h(hwnd), h(dc), result);
    return result;
}

REAL_AND_WRAP(HDC, _Z10BeginPaintP6HWND__P11PAINTSTRUCT, (HWND, PAINTSTRUCT*));
HDC wrap__Z10BeginPaintP6HWND__P11PAINTSTRUCT(HWND hwnd, PAINTSTRUCT* paint) {
    HDC dc = real__Z10BeginPaintP6HWND__P11PAINTSTRUCT(hwnd, paint);
    // rcPaint is read only after the real call, because BeginPaint is what fills it in.
    note("BeginPaint(%s) = %s {%ld %ld %ld %ld}", h(hwnd), h(dc), (long)paint->rcPaint.left, (long)paint->rcPaint.top,
         (long)paint->rcPaint.right, (long)paint->rcPaint.bottom);
    return dc;
}

REAL_AND_WRAP(BOOL, _Z8EndPaintP6HWND__PK11PAINTSTRUCT, (HWND, const PAINTSTRUCT*));
BOOL wrap__Z8EndPaintP6HWND__PK11PAINTSTRUCT(HWND hwnd, const PAINTSTRUCT* paint) {
    BOOL result = real__Z8EndPaintP6HWND__PK11PAINTSTRUCT(hwnd, paint);
    note("EndPaint(%s) = %d", h(hwnd), result);
    return result;
}

REAL_AND_WRAP(BOOL, _Z12SetWindowPosP6HWND__S0_iiiij, (HWND, HWND, int, int, int, int, UINT));
BOOL wrap__Z12SetWindowPosP6HWND__S0_iiiij(HWND hwnd, HWND after, int x, int y, int width, int height, UINT flags) {
    // Moving or resizing sends messages such as WM_SIZE before the call returns, and what the
    // program does in answer, glViewport for example, belongs between the halves.
    note("SetWindowPos(%s, %s, %d, %d, %d, %d, 0x%x) ...", h(hwnd), h(after), x, y, width, height, flags);
    BOOL result = real__Z12SetWindowPosP6HWND__S0_iiiij(hwnd, after, x, y, width, height, flags);
    note("... SetWindowPos = %d", result);
    return result;
}

REAL_AND_WRAP(HWND, _Z10SetCaptureP6HWND__, (HWND));
HWND wrap__Z10SetCaptureP6HWND__(HWND hwnd) {
    HWND previous = real__Z10SetCaptureP6HWND__(hwnd);
    note("SetCapture(%s) = %s", h(hwnd), h(previous));
    return previous;
}

REAL_AND_WRAP(BOOL, _Z14ReleaseCapturev, (void));
BOOL wrap__Z14ReleaseCapturev(void) {
    BOOL result = real__Z14ReleaseCapturev();
    note("ReleaseCapture() = %d", result);
    return result;
}

REAL_AND_WRAP(BOOL, _Z13DestroyWindowP6HWND__, (HWND));
BOOL wrap__Z13DestroyWindowP6HWND__(HWND hwnd) {
    // Has to be set before the note below: that note then writes the summary of the quiet stretch,
    // followed by its own line. Calls already open at this point have had their opening half
    // counted, yet their closing half will be written.
    destroying = 1;
    note("DestroyWindow(%s) ...", h(hwnd));
    BOOL result = real__Z13DestroyWindowP6HWND__(hwnd);
    note("... DestroyWindow = %d", result);
    return result;
}

REAL_AND_WRAP(void, _Z15PostQuitMessagei, (int));
void wrap__Z15PostQuitMessagei(int code) {
    // There is no result to report, so one line ahead of the call is enough.
    note("PostQuitMessage(%d)", code);
    real__Z15PostQuitMessagei(code);
}

REAL_AND_WRAP(HWND, _Z12WindowFromDCP5HDC__, (HDC));
HWND wrap__Z12WindowFromDCP5HDC__(HDC dc) {
    HWND hwnd = real__Z12WindowFromDCP5HDC__(dc);
    note("WindowFromDC(%s) = %s", h(dc), h(hwnd));
    return hwnd;
}

REAL_AND_WRAP(int, _Z17ChoosePixelFormatP5HDC__PK21PIXELFORMATDESCRIPTOR, (HDC, const PIXELFORMATDESCRIPTOR*));
int wrap__Z17ChoosePixelFormatP5HDC__PK21PIXELFORMATDESCRIPTOR(HDC dc, const PIXELFORMATDESCRIPTOR* request) {
    int format = real__Z17ChoosePixelFormatP5HDC__PK21PIXELFORMATDESCRIPTOR(dc, request);
    // The request is what the program asked for; the format returned is an index whose properties
    // only DescribePixelFormat reveals.
    note("ChoosePixelFormat(%s, %s) = %d", h(dc), describe(request).c_str(), format);
    return format;
}

REAL_AND_WRAP(BOOL, _Z14SetPixelFormatP5HDC__iPK21PIXELFORMATDESCRIPTOR, (HDC, int, const PIXELFORMATDESCRIPTOR*));
BOOL wrap__Z14SetPixelFormatP5HDC__iPK21PIXELFORMATDESCRIPTOR(HDC dc, int format,
                                                             const PIXELFORMATDESCRIPTOR* request) {
    BOOL result = real__Z14SetPixelFormatP5HDC__iPK21PIXELFORMATDESCRIPTOR(dc, format, request);
    note("SetPixelFormat(%s, %d, %s) = %d", h(dc), format, describe(request).c_str(), result);
    return result;
}

REAL_AND_WRAP(int, _Z14GetPixelFormatP5HDC__, (HDC));
int wrap__Z14GetPixelFormatP5HDC__(HDC dc) {
    int format = real__Z14GetPixelFormatP5HDC__(dc);
    note("GetPixelFormat(%s) = %d", h(dc), format);
    return format;
}

REAL_AND_WRAP(int, _Z19DescribePixelFormatP5HDC__ijP21PIXELFORMATDESCRIPTOR,
              (HDC, int, UINT, PIXELFORMATDESCRIPTOR*));
int wrap__Z19DescribePixelFormatP5HDC__ijP21PIXELFORMATDESCRIPTOR(HDC dc, int format, UINT bytes,
                                                                 PIXELFORMATDESCRIPTOR* description) {
    int count = real__Z19DescribePixelFormatP5HDC__ijP21PIXELFORMATDESCRIPTOR(dc, format, bytes, description);
    // Described after the real call, which fills the structure in. A null description is allowed,
    // as a way to ask for the number of formats, and is written as "null".
    note("DescribePixelFormat(%s, %d, %u) = %d %s", h(dc), format, bytes, count, describe(description).c_str());
    return count;
}

REAL_AND_WRAP(HPALETTE, _Z13CreatePalettePK10LOGPALETTE, (const LOGPALETTE*));
HPALETTE wrap__Z13CreatePalettePK10LOGPALETTE(const LOGPALETTE* palette) {
    HPALETTE result = real__Z13CreatePalettePK10LOGPALETTE(palette);
    // Null is written as -1 entries, which keeps it apart from a palette with 0 entries.
    note("CreatePalette(%d entries) = %s", palette != nullptr ? (int)palette->palNumEntries : -1, h(result));
    return result;
}

REAL_AND_WRAP(HPALETTE, _Z13SelectPaletteP5HDC__P10HPALETTE__i, (HDC, HPALETTE, BOOL));
HPALETTE wrap__Z13SelectPaletteP5HDC__P10HPALETTE__i(HDC dc, HPALETTE palette, BOOL background) {
    HPALETTE previous = real__Z13SelectPaletteP5HDC__P10HPALETTE__i(dc, palette, background);
    note("SelectPalette(%s, %s, %d) = %s", h(dc), h(palette), background, h(previous));
    return previous;
}

REAL_AND_WRAP(UINT, _Z14RealizePaletteP5HDC__, (HDC));
UINT wrap__Z14RealizePaletteP5HDC__(HDC dc) {
    UINT result = real__Z14RealizePaletteP5HDC__(dc);
    note("RealizePalette(%s) = %u", h(dc), result);
    return result;
}

REAL_AND_WRAP(BOOL, _Z15UnrealizeObjectPv, (HGDIOBJ));
BOOL wrap__Z15UnrealizeObjectPv(HGDIOBJ object) {
    BOOL result = real__Z15UnrealizeObjectPv(object);
    note("UnrealizeObject(%s) = %d", h(object), result);
    return result;
}

REAL_AND_WRAP(BOOL, _Z11SwapBuffersP5HDC__, (HDC));
BOOL wrap__Z11SwapBuffersP5HDC__(HDC dc) {
    BOOL result = real__Z11SwapBuffersP5HDC__(dc);
    note("SwapBuffers(%s) = %d", h(dc), result);
    // Raised after the note, so the swap that ends a frame still belongs to it: the third swap is
    // noted while swaps is 2, and only then does the quiet stretch begin.
    ++swaps;
    return result;
}

REAL_AND_WRAP(HGLRC, _Z16wglCreateContextP5HDC__, (HDC));
HGLRC wrap__Z16wglCreateContextP5HDC__(HDC dc) {
    HGLRC context = real__Z16wglCreateContextP5HDC__(dc);
    note("wglCreateContext(%s) = %s", h(dc), h(context));
    return context;
}

REAL_AND_WRAP(BOOL, _Z14wglMakeCurrentP5HDC__P7HGLRC__, (HDC, HGLRC));
BOOL wrap__Z14wglMakeCurrentP5HDC__P7HGLRC__(HDC dc, HGLRC context) {
    BOOL result = real__Z14wglMakeCurrentP5HDC__P7HGLRC__(dc, context);
    // Releasing the current context shows up here as "null" for the context.
    note("wglMakeCurrent(%s, %s) = %d", h(dc), h(context), result);
    return result;
}

REAL_AND_WRAP(BOOL, _Z16wglDeleteContextP7HGLRC__, (HGLRC));
BOOL wrap__Z16wglDeleteContextP7HGLRC__(HGLRC context) {
    BOOL result = real__Z16wglDeleteContextP7HGLRC__(context);
    // The handle is no longer valid after a successful delete, but h() only looks up the pointer's
    // value and never reads through it.
    note("wglDeleteContext(%s) = %d", h(context), result);
    return result;
}

// ---- OpenGL ----

#define GL_REAL_AND_WRAP(name, parameters)                     \
    extern "C" void APIENTRY __real_##name parameters; \
    extern "C" void APIENTRY __wrap_##name parameters

// OpenGL's functions have C linkage, so the plain names serve for --wrap and no asm labels are
// needed. The macro fixes the result as void, so a function that returns something, such as
// glGetError, would need declarations of its own.
GL_REAL_AND_WRAP(glBegin, (GLenum));
void APIENTRY __wrap_glBegin(GLenum mode) {
    // Noted before the real call, as nearly all the OpenGL wrappers do: should the driver crash,
    // the last line of the trace names the call that did it.
    note("glBegin(0x%x)", mode);
    __real_glBegin(mode);
}
GL_REAL_AND_WRAP(glEnd, (void));
void APIENTRY __wrap_glEnd(void) {
    note("glEnd()");
    __real_glEnd();
}
GL_REAL_AND_WRAP(glClear, (GLbitfield));
void APIENTRY __wrap_glClear(GLbitfield mask) {
    // The mask is the OR of the buffer bits: colour (0x4000) and depth (0x100) together are
    // written as 0x4100.
    note("glClear(0x%x)", mask);
    __real_glClear(mask);
}
GL_REAL_AND_WRAP(glClearColor, (GLclampf, GLclampf, GLclampf, GLclampf));
void APIENTRY __wrap_glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) {
    note("glClearColor(%.9g, %.9g, %.9g, %.9g)", r, g, b, a);
    __real_glClearColor(r, g, b, a);
}
GL_REAL_AND_WRAP(glDisable, (GLenum));
void APIENTRY __wrap_glDisable(GLenum capability) {
    note("glDisable(0x%x)", capability);
    __real_glDisable(capability);
}
GL_REAL_AND_WRAP(glEnable, (GLenum));
void APIENTRY __wrap_glEnable(GLenum capability) {
    note("glEnable(0x%x)", capability);
    __real_glEnable(capability);
}
GL_REAL_AND_WRAP(glFlush, (void));
void APIENTRY __wrap_glFlush(void) {
    note("glFlush()");
    __real_glFlush();
}
GL_REAL_AND_WRAP(glFogf, (GLenum, GLfloat));
void APIENTRY __wrap_glFogf(GLenum parameter, GLfloat value) {
    note("glFogf(0x%x, %.9g)", parameter, value);
    __real_glFogf(parameter, value);
}
GL_REAL_AND_WRAP(glFogfv, (GLenum, const GLfloat*));
void APIENTRY __wrap_glFogfv(GLenum parameter, const GLfloat* values) {
    note("glFogfv(0x%x, %s)", parameter, floats(values, fogValues(parameter)).c_str());
    __real_glFogfv(parameter, values);
}
GL_REAL_AND_WRAP(glFogi, (GLenum, GLint));
void APIENTRY __wrap_glFogi(GLenum parameter, GLint value) {
    // The value is written in hexadecimal because the integer form usually carries the fog mode,
    // an enum: GL_LINEAR is written as 0x2601.
    note("glFogi(0x%x, 0x%x)", parameter, value);
    __real_glFogi(parameter, value);
}
GL_REAL_AND_WRAP(glGetFloatv, (GLenum, GLfloat*));
void APIENTRY __wrap_glGetFloatv(GLenum parameter, GLfloat* values) {
    // The real call has to come first here, since values is an output that holds nothing
    // meaningful until OpenGL has written it.
    __real_glGetFloatv(parameter, values);
    // The modelview matrix is written with its 16 values, and for another parameter just the first
    // value is. Querying another matrix would need its own case here to be written whole.
    note("glGetFloatv(0x%x) = %s", parameter, floats(values, parameter == GL_MODELVIEW_MATRIX ? 16 : 1).c_str());
}
GL_REAL_AND_WRAP(glLightModeli, (GLenum, GLint));
void APIENTRY __wrap_glLightModeli(GLenum parameter, GLint value) {
    note("glLightModeli(0x%x, %d)", parameter, value);
    __real_glLightModeli(parameter, value);
}
GL_REAL_AND_WRAP(glLightfv, (GLenum, GLenum, const GLfloat*));
void APIENTRY __wrap_glLightfv(GLenum light, GLenum parameter, const GLfloat* values) {
    // The count comes from the parameter, not the light: GL_POSITION gives four values,
    // GL_SPOT_DIRECTION three, GL_SPOT_CUTOFF one.
    note("glLightfv(0x%x, 0x%x, %s)", light, parameter, floats(values, lightValues(parameter)).c_str());
    __real_glLightfv(light, parameter, values);
}
GL_REAL_AND_WRAP(glLineWidth, (GLfloat));
void APIENTRY __wrap_glLineWidth(GLfloat width) {
    note("glLineWidth(%.9g)", width);
    __real_glLineWidth(width);
}
GL_REAL_AND_WRAP(glLoadIdentity, (void));
void APIENTRY __wrap_glLoadIdentity(void) {
    note("glLoadIdentity()");
    __real_glLoadIdentity();
}
GL_REAL_AND_WRAP(glMaterialf, (GLenum, GLenum, GLfloat));
void APIENTRY __wrap_glMaterialf(GLenum face, GLenum parameter, GLfloat value) {
    note("glMaterialf(0x%x, 0x%x, %.9g)", face, parameter, value);
    __real_glMaterialf(face, parameter, value);
}
GL_REAL_AND_WRAP(glMaterialfv, (GLenum, GLenum, const GLfloat*));
void APIENTRY __wrap_glMaterialfv(GLenum face, GLenum parameter, const GLfloat* values) {
    note("glMaterialfv(0x%x, 0x%x, %s)", face, parameter, floats(values, materialValues(parameter)).c_str());
    __real_glMaterialfv(face, parameter, values);
}
GL_REAL_AND_WRAP(glMatrixMode, (GLenum));
void APIENTRY __wrap_glMatrixMode(GLenum mode) {
    note("glMatrixMode(0x%x)", mode);
    __real_glMatrixMode(mode);
}
GL_REAL_AND_WRAP(glMultMatrixf, (const GLfloat*));
void APIENTRY __wrap_glMultMatrixf(const GLfloat* m) {
    // The 16 values are written in memory order, which OpenGL reads column by column: a
    // translation stands in the 13th to 15th.
    note("glMultMatrixf(%s)", floats(m, 16).c_str());
    __real_glMultMatrixf(m);
}
GL_REAL_AND_WRAP(glNormal3f, (GLfloat, GLfloat, GLfloat));
void APIENTRY __wrap_glNormal3f(GLfloat x, GLfloat y, GLfloat z) {
    note("glNormal3f(%.9g, %.9g, %.9g)", x, y, z);
    __real_glNormal3f(x, y, z);
}
GL_REAL_AND_WRAP(glOrtho, (GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble));
void APIENTRY __wrap_glOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
    // The arguments are doubles, which take 17 significant digits to be told apart, not the nine
    // that do for floats: 0.1 is written as 0.10000000000000001.
    note("glOrtho(%.17g, %.17g, %.17g, %.17g, %.17g, %.17g)", l, r, b, t, n, f);
    __real_glOrtho(l, r, b, t, n, f);
}
GL_REAL_AND_WRAP(glPolygonMode, (GLenum, GLenum));
void APIENTRY __wrap_glPolygonMode(GLenum face, GLenum mode) {
    note("glPolygonMode(0x%x, 0x%x)", face, mode);
    __real_glPolygonMode(face, mode);
}
GL_REAL_AND_WRAP(glPopMatrix, (void));
void APIENTRY __wrap_glPopMatrix(void) {
    note("glPopMatrix()");
    __real_glPopMatrix();
}
GL_REAL_AND_WRAP(glPushMatrix, (void));
void APIENTRY __wrap_glPushMatrix(void) {
    note("glPushMatrix()");
    __real_glPushMatrix();
}
GL_REAL_AND_WRAP(glRotatef, (GLfloat, GLfloat, GLfloat, GLfloat));
void APIENTRY __wrap_glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    note("glRotatef(%.9g, %.9g, %.9g, %.9g)", angle, x, y, z);
    __real_glRotatef(angle, x, y, z);
}
GL_REAL_AND_WRAP(glTranslatef, (GLfloat, GLfloat, GLfloat));
void APIENTRY __wrap_glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    note("glTranslatef(%.9g, %.9g, %.9g)", x, y, z);
    __real_glTranslatef(x, y, z);
}
GL_REAL_AND_WRAP(glVertex3f, (GLfloat, GLfloat, GLfloat));
void APIENTRY __wrap_glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    // The floats are promoted to double on their way through the variable arguments, which is what
    // %g expects.
    note("glVertex3f(%.9g, %.9g, %.9g)", x, y, z);
    __real_glVertex3f(x, y, z);
}
GL_REAL_AND_WRAP(glViewport, (GLint, GLint, GLsizei, GLsizei));
void APIENTRY __wrap_glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    note("glViewport(%d, %d, %d, %d)", x, y, width, height);
    __real_glViewport(x, y, width, height);
}
