// The observer: a log, in order, of every windows.h call the program makes,
// every call across the seam and every report up it, as a relay log shows
// them. The program's calls reach the core through the relay below: the
// programs that link the null backend are linked with each windows.h
// function wrapped (ld --wrap), so a call from outside the core goes to
// __wrap_<name>, which logs it and passes it on unchanged to __real_<name>,
// the core's own. The core's calls of itself are not wrapped, so its own
// work is not logged as the program's. The names are the functions' C++
// symbols; platform/null/CMakeLists.txt lists the same ones.
#include <cstdio>

#include "platform/null/null_internal.h"

namespace {

// Both logs live on the heap behind references and are never deleted, so no destructor runs at
// exit and a wrapped call made late in shutdown still finds them.
std::vector<RecordedCall>& calls = *new std::vector<RecordedCall>;
// Each entry of `calls` has its own copy here, with the seam's entries interleaved. A later change
// to one copy doesn't reach the other.
std::vector<RecordedCall>& everything = *new std::vector<RecordedCall>;
std::vector<PALETTEENTRY>& paletteEntries = *new std::vector<PALETTEENTRY>;

// The handle is recorded as a number and never dereferenced, so an entry outlives the object it
// names. Null becomes 0, and Win32's HWND_TOPMOST, the pointer value -1, becomes -1.
std::int64_t handleArg(const void* handle) { return (std::int64_t) reinterpret_cast<std::intptr_t>(handle); }

std::string orEmpty(const char* text) { return text != nullptr ? text : ""; }

// Appends one program call to both logs. The reference returned points into `calls` and holds only
// until the next entry is added or the logs are cleared. A caller that changes the entry through
// it must also copy it over everything.back().
RecordedCall& record(const char* name, std::vector<std::int64_t> args, std::string text = "",
                     std::string caption = "") {
    calls.push_back(RecordedCall{name, std::move(args), std::move(text), std::move(caption)});
    // Copied from the stored entry because the parameters were moved from on the line above.
    everything.push_back(calls.back());
    return calls.back();
}

// Appends the 26 fields in declaration order, so a field's place depends on what the caller logged
// first. cDepthBits has index 18 among the fields: behind ChoosePixelFormat's dc it is args[19],
// behind SetPixelFormat's dc and format args[20]. A null request adds nothing, so the length of
// args shows whether there was one.
void appendFormatFields(std::vector<std::int64_t>& args, const PIXELFORMATDESCRIPTOR* f) {
    if (f == nullptr) {
        return;
    }
    args.insert(args.end(), {f->nSize, f->nVersion, f->dwFlags, f->iPixelType, f->cColorBits, f->cRedBits,
                             f->cRedShift, f->cGreenBits, f->cGreenShift, f->cBlueBits, f->cBlueShift, f->cAlphaBits,
                             f->cAlphaShift, f->cAccumBits, f->cAccumRedBits, f->cAccumGreenBits,
                             f->cAccumBlueBits, f->cAccumAlphaBits, f->cDepthBits, f->cStencilBits, f->cAuxBuffers,
                             f->iLayerType, f->bReserved, f->dwLayerMask, f->dwVisibleMask, f->dwDamageMask});
}

std::vector<std::int64_t> messageArgs(const MSG* msg) {
    if (msg == nullptr) {
        return {};
    }
    // The casts are needed for wParam, since an unsigned 64-bit value may not narrow implicitly
    // inside braces. A wParam with its top bit set is therefore logged as negative. The message's
    // window is left out.
    return {msg->message, (std::int64_t)msg->wParam, (std::int64_t)msg->lParam};
}

}  // namespace

// Goes to the combined log alone, so recordedCount and recordedNames don't see it. With no window
// args stays empty, unlike a relayed call, which logs a null handle as 0.
void observeSeam(const char* name, const WindowRecord* window) {
    std::vector<std::int64_t> args;
    if (window != nullptr) {
        args.push_back(handleArg(window));
    }
    everything.push_back(RecordedCall{name, std::move(args), "", ""});
}

void observeSeamText(const char* name, const std::string& text) {
    everything.push_back(RecordedCall{name, {}, text, ""});
}

// Empties both logs together, which keeps `calls` a subsequence of `everything`. The palette
// entries stay until the next CreatePalette that passes a palette.
void clearObserved(void) {
    calls.clear();
    everything.clear();
}

// This is the live log, not a snapshot: it grows with each wrapped call. A loop over it must not
// make such a call, since growth can move the entries.
const std::vector<RecordedCall>& recordedCalls(void) { return calls; }

const std::vector<RecordedCall>& observedLog(void) { return everything; }

// Drops the seam's entries as well as the program's calls.
void clearRecordedCalls(void) { clearObserved(); }

int recordedCount(const std::string& name) {
    int count = 0;
    for (const RecordedCall& call : calls) {
        // The match is exact and covers program calls alone, so a seam name counts 0.
        count += call.name == name ? 1 : 0;
    }
    return count;
}

// Returns copies, which stay valid when the log grows or is cleared.
std::vector<std::string> recordedNames(void) {
    std::vector<std::string> names;
    for (const RecordedCall& call : calls) {
        names.push_back(call.name);
    }
    return names;
}

std::vector<std::string> seamNames(void) {
    std::vector<std::string> names;
    for (const RecordedCall& call : everything) {
        // 7 and 4 are the lengths of the two prefixes. compare stops at the end of a shorter name,
        // so "GetDC" simply differs from "backend". No relayed name starts with either prefix, so
        // this alone tells the seam's entries from the program's; a seam function named otherwise
        // would be left out.
        if (call.name.compare(0, 7, "backend") == 0 || call.name.compare(0, 4, "core") == 0) {
            names.push_back(call.name);
        }
    }
    return names;
}

const std::vector<PALETTEENTRY>& recordedPaletteEntries(void) { return paletteEntries; }

// ---- the relay ----

// Declares the core's function under its real name and defines the wrapper.
#define RELAY(symbol, result, parameters) \
    extern "C" result __real_##symbol parameters; \
    extern "C" result __wrap_##symbol parameters

// The symbol encodes the signature: 14 is the length of "RegisterClassA", PK9WNDCLASSA a pointer
// to const WNDCLASSA. If the declaration changes, the symbol must change here and in the linker's
// list, or calls go to the core unlogged. As in every wrapper here, the entry is made before the
// core runs, so whatever the core causes during the call is logged after it.
RELAY(_Z14RegisterClassAPK9WNDCLASSA, ATOM, (const WNDCLASSA* c)) {
    if (c == nullptr) {
        // A null pointer is logged with no arguments and still passed on, leaving the result to
        // the core.
        record("RegisterClassA", {});
    } else {
        record("RegisterClassA",
               {c->style, handleArg((const void*)c->lpfnWndProc), handleArg(c->hInstance), handleArg(c->hIcon),
                handleArg(c->hCursor), handleArg(c->hbrBackground), handleArg(c->lpszMenuName)},
               orEmpty(c->lpszClassName));
    }
    return __real__Z14RegisterClassAPK9WNDCLASSA(c);
}

RELAY(_Z9LoadIconAP11HINSTANCE__PKc, HICON, (HINSTANCE instance, LPCSTR name)) {
    // The name is logged as a pointer value, not read as text, because it may be an integer
    // resource id.
    record("LoadIconA", {handleArg(instance), handleArg(name)});
    return __real__Z9LoadIconAP11HINSTANCE__PKc(instance, name);
}

RELAY(_Z11LoadCursorAP11HINSTANCE__PKc, HCURSOR, (HINSTANCE instance, LPCSTR name)) {
    record("LoadCursorA", {handleArg(instance), handleArg(name)});
    return __real__Z11LoadCursorAP11HINSTANCE__PKc(instance, name);
}

RELAY(_Z11MessageBoxAP6HWND__PKcS2_j, int, (HWND owner, LPCSTR text, LPCSTR caption, UINT type)) {
    // The reference stays good through the printing below, as nothing is logged until the core is
    // called.
    RecordedCall& call = record("MessageBoxA", {handleArg(owner), type}, orEmpty(text), orEmpty(caption));
    std::string escaped;
    // Newlines become the two characters \n so that a text of several lines still prints as one.
    for (char c : call.text) {
        escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    std::fprintf(stderr, "MessageBoxA caption=\"%s\" text=\"%s\" type=0x%x\n", call.caption.c_str(), escaped.c_str(),
                 type);
    // Flushed before the core runs the box, so the line is out even if the process ends while the
    // box is up.
    std::fflush(stderr);
    return __real__Z11MessageBoxAP6HWND__PKcS2_j(owner, text, caption, type);
}

RELAY(_Z16GetSystemMetricsi, int, (int index)) {
    record("GetSystemMetrics", {index});
    return __real__Z16GetSystemMetricsi(index);
}

RELAY(_Z15CreateWindowExAjPKcS0_jiiiiP6HWND__P7HMENU__P11HINSTANCE__Pv, HWND,
      (DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
       HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)) {
    // The two strings go to text and caption, so style follows exStyle directly in args, unlike in
    // the parameter list. A class given as an atom is logged as "", since reading that small
    // number as a string address would crash. The new window's handle isn't in the entry: it
    // doesn't exist yet.
    record("CreateWindowExA",
           {exStyle, style, x, y, width, height, handleArg(parent), handleArg(menu), handleArg(instance),
            handleArg(param)},
           IS_INTRESOURCE(className) ? "" : orEmpty(className), orEmpty(windowName));
    return __real__Z15CreateWindowExAjPKcS0_jiiiiP6HWND__P7HMENU__P11HINSTANCE__Pv(
        exStyle, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}

RELAY(_Z10ShowWindowP6HWND__i, BOOL, (HWND hwnd, int command)) {
    record("ShowWindow", {handleArg(hwnd), command});
    return __real__Z10ShowWindowP6HWND__i(hwnd, command);
}

RELAY(_Z12UpdateWindowP6HWND__, BOOL, (HWND hwnd)) {
    record("UpdateWindow", {handleArg(hwnd)});
    return __real__Z12UpdateWindowP6HWND__(hwnd);
}

RELAY(_Z12PeekMessageAP3MSGP6HWND__jjj, BOOL, (MSG * msg, HWND hwnd, UINT low, UINT high, UINT remove)) {
    // The result isn't logged, so the entry is the same whether or not a message was found. `msg`
    // is left out because the core fills it only later.
    record("PeekMessageA", {handleArg(hwnd), low, high, remove});
    return __real__Z12PeekMessageAP3MSGP6HWND__jjj(msg, hwnd, low, high, remove);
}

RELAY(_Z11GetMessageAP3MSGP6HWND__jj, BOOL, (MSG * msg, HWND hwnd, UINT low, UINT high)) {
    record("GetMessageA", {handleArg(hwnd), low, high});
    return __real__Z11GetMessageAP3MSGP6HWND__jj(msg, hwnd, low, high);
}

RELAY(_Z16TranslateMessagePK3MSG, BOOL, (const MSG* msg)) {
    record("TranslateMessage", messageArgs(msg));
    return __real__Z16TranslateMessagePK3MSG(msg);
}

RELAY(_Z16DispatchMessageAPK3MSG, LRESULT, (const MSG* msg)) {
    record("DispatchMessageA", messageArgs(msg));
    return __real__Z16DispatchMessageAPK3MSG(msg);
}

RELAY(_Z14DefWindowProcAP6HWND__jml, LRESULT, (HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)) {
    // Usually called from inside the window procedure, so the entry can fall between a
    // DispatchMessageA and whatever the core does for the message.
    record("DefWindowProcA", {handleArg(hwnd), message, (std::int64_t)wParam, (std::int64_t)lParam});
    return __real__Z14DefWindowProcAP6HWND__jml(hwnd, message, wParam, lParam);
}

RELAY(_Z5GetDCP6HWND__, HDC, (HWND hwnd)) {
    record("GetDC", {handleArg(hwnd)});
    return __real__Z5GetDCP6HWND__(hwnd);
}

RELAY(_Z9ReleaseDCP6HWND__P5HDC__, int, (HWND hwnd, HDC dc)) {
    record("ReleaseDC", {handleArg(hwnd), handleArg(dc)});
    return __real__Z9ReleaseDCP6HWND__P5HDC__(hwnd, dc);
}

RELAY(_Z10BeginPaintP6HWND__P11PAINTSTRUCT, HDC, (HWND hwnd, PAINTSTRUCT* paint)) {
    record("BeginPaint", {handleArg(hwnd)});
    return __real__Z10BeginPaintP6HWND__P11PAINTSTRUCT(hwnd, paint);
}

RELAY(_Z8EndPaintP6HWND__PK11PAINTSTRUCT, BOOL, (HWND hwnd, const PAINTSTRUCT* paint)) {
    record("EndPaint", {handleArg(hwnd)});
    return __real__Z8EndPaintP6HWND__PK11PAINTSTRUCT(hwnd, paint);
}

RELAY(_Z12SetWindowPosP6HWND__S0_iiiij, BOOL,
      (HWND hwnd, HWND after, int x, int y, int width, int height, UINT flags)) {
    record("SetWindowPos", {handleArg(hwnd), handleArg(after), x, y, width, height, flags});
    return __real__Z12SetWindowPosP6HWND__S0_iiiij(hwnd, after, x, y, width, height, flags);
}

RELAY(_Z10SetCaptureP6HWND__, HWND, (HWND hwnd)) {
    record("SetCapture", {handleArg(hwnd)});
    return __real__Z10SetCaptureP6HWND__(hwnd);
}

RELAY(_Z14ReleaseCapturev, BOOL, (void)) {
    record("ReleaseCapture", {});
    return __real__Z14ReleaseCapturev();
}

RELAY(_Z13DestroyWindowP6HWND__, BOOL, (HWND hwnd)) {
    record("DestroyWindow", {handleArg(hwnd)});
    return __real__Z13DestroyWindowP6HWND__(hwnd);
}

RELAY(_Z15PostQuitMessagei, void, (int code)) {
    record("PostQuitMessage", {code});
    __real__Z15PostQuitMessagei(code);
}

RELAY(_Z12WindowFromDCP5HDC__, HWND, (HDC dc)) {
    record("WindowFromDC", {handleArg(dc)});
    return __real__Z12WindowFromDCP5HDC__(dc);
}

RELAY(_Z17ChoosePixelFormatP5HDC__PK21PIXELFORMATDESCRIPTOR, int, (HDC dc, const PIXELFORMATDESCRIPTOR* request)) {
    // The entry is made with dc alone and its args are then extended in place, which changes the
    // copy in `calls` but not the one in `everything`.
    RecordedCall& call = record("ChoosePixelFormat", {handleArg(dc)});
    appendFormatFields(call.args, request);
    // Brings the combined log's copy up to date. This relies on that copy still being the last
    // entry, so nothing may be logged between record and here.
    everything.back() = call;
    return __real__Z17ChoosePixelFormatP5HDC__PK21PIXELFORMATDESCRIPTOR(dc, request);
}

RELAY(_Z14SetPixelFormatP5HDC__iPK21PIXELFORMATDESCRIPTOR, BOOL,
      (HDC dc, int format, const PIXELFORMATDESCRIPTOR* request)) {
    RecordedCall& call = record("SetPixelFormat", {handleArg(dc), format});
    appendFormatFields(call.args, request);
    // The same update as in ChoosePixelFormat; without it observedLog would show only dc and
    // format.
    everything.back() = call;
    return __real__Z14SetPixelFormatP5HDC__iPK21PIXELFORMATDESCRIPTOR(dc, format, request);
}

RELAY(_Z14GetPixelFormatP5HDC__, int, (HDC dc)) {
    record("GetPixelFormat", {handleArg(dc)});
    return __real__Z14GetPixelFormatP5HDC__(dc);
}

RELAY(_Z19DescribePixelFormatP5HDC__ijP21PIXELFORMATDESCRIPTOR, int,
      (HDC dc, int format, UINT bytes, PIXELFORMATDESCRIPTOR* description)) {
    record("DescribePixelFormat", {handleArg(dc), format, bytes});
    return __real__Z19DescribePixelFormatP5HDC__ijP21PIXELFORMATDESCRIPTOR(dc, format, bytes, description);
}

RELAY(_Z13CreatePalettePK10LOGPALETTE, HPALETTE, (const LOGPALETTE* palette)) {
    if (palette == nullptr) {
        // The entries of an earlier palette are kept in this case.
        record("CreatePalette", {});
    } else {
        record("CreatePalette", {palette->palVersion, palette->palNumEntries});
        // Copied now because the caller may free or reuse its structure once the call returns.
        // palPalEntry is a trailing array that must really hold palNumEntries entries: with 256,
        // args ends in 256 and 256 entries are read. A count of 0 leaves the list empty.
        paletteEntries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    }
    return __real__Z13CreatePalettePK10LOGPALETTE(palette);
}

RELAY(_Z13SelectPaletteP5HDC__P10HPALETTE__i, HPALETTE, (HDC dc, HPALETTE palette, BOOL background)) {
    record("SelectPalette", {handleArg(dc), handleArg(palette), background});
    return __real__Z13SelectPaletteP5HDC__P10HPALETTE__i(dc, palette, background);
}

RELAY(_Z14RealizePaletteP5HDC__, UINT, (HDC dc)) {
    record("RealizePalette", {handleArg(dc)});
    return __real__Z14RealizePaletteP5HDC__(dc);
}

RELAY(_Z15UnrealizeObjectPv, BOOL, (HGDIOBJ object)) {
    // The handle arrives as a plain pointer with its value unchanged, so it can be matched with
    // the palette logged by SelectPalette.
    record("UnrealizeObject", {handleArg(object)});
    return __real__Z15UnrealizeObjectPv(object);
}

RELAY(_Z11SwapBuffersP5HDC__, BOOL, (HDC dc)) {
    record("SwapBuffers", {handleArg(dc)});
    return __real__Z11SwapBuffersP5HDC__(dc);
}

RELAY(_Z16wglCreateContextP5HDC__, HGLRC, (HDC dc)) {
    record("wglCreateContext", {handleArg(dc)});
    // The handle exists only once the core returns, so this wrapper keeps the result to hand it to
    // the GL half before the program gets it. A null result is handed over too. The handle itself
    // isn't in the log entry.
    HGLRC context = __real__Z16wglCreateContextP5HDC__(dc);
    noteContextHandle(context);
    return context;
}

RELAY(_Z14wglMakeCurrentP5HDC__P7HGLRC__, BOOL, (HDC dc, HGLRC context)) {
    // Releasing the current context shows up as a context argument of 0.
    record("wglMakeCurrent", {handleArg(dc), handleArg(context)});
    return __real__Z14wglMakeCurrentP5HDC__P7HGLRC__(dc, context);
}

RELAY(_Z16wglDeleteContextP7HGLRC__, BOOL, (HGLRC context)) {
    record("wglDeleteContext", {handleArg(context)});
    return __real__Z16wglDeleteContextP7HGLRC__(context);
}
