// Prints what a 32-bit Windows program sees of the Win32 declarations the
// viewer uses: every constant and function of platform/windows.h and
// windowsx.h (listed in our_declarations.inc), the layout of every structure,
// and the message macros on chosen inputs. Built once against mingw-w64's
// headers and once against ours; the two tables must be equal, line by line.
//
// Types print by what the ABI sees (signedness and width, pointers and what
// they point at), not by spelling: our DWORD is a 32-bit unsigned int where
// mingw-w64's is an unsigned long, and both are 32 bits on Windows.
#include <windows.h>
#include <windowsx.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>

// The 32-bit sizes the window system itself checks (nSize, cbSize) or copies.
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "PIXELFORMATDESCRIPTOR");
static_assert(sizeof(WNDCLASSA) == 40, "WNDCLASSA");
static_assert(sizeof(MSG) == 28, "MSG");
static_assert(sizeof(PAINTSTRUCT) == 64, "PAINTSTRUCT");

namespace {

template <class T, class = void>
struct TypeName;

// Types by name: the handles (pointers to distinct structures in both
// headers) and the structures.
#define NAMED_TYPE(type, name)                              \
    template <>                                             \
    struct TypeName<type> {                                 \
        static std::string get() { return name; }           \
    };
NAMED_TYPE(void, "void")
NAMED_TYPE(char, "char")
NAMED_TYPE(bool, "bool")
NAMED_TYPE(HWND__, "struct HWND__")
NAMED_TYPE(HDC__, "struct HDC__")
NAMED_TYPE(HGLRC__, "struct HGLRC__")
NAMED_TYPE(HPALETTE__, "struct HPALETTE__")
NAMED_TYPE(HINSTANCE__, "struct HINSTANCE__")
NAMED_TYPE(HICON__, "struct HICON__")
NAMED_TYPE(HMENU__, "struct HMENU__")
NAMED_TYPE(HBRUSH__, "struct HBRUSH__")
NAMED_TYPE(POINT, "POINT")
NAMED_TYPE(RECT, "RECT")
NAMED_TYPE(MSG, "MSG")
NAMED_TYPE(PAINTSTRUCT, "PAINTSTRUCT")
NAMED_TYPE(WNDCLASSA, "WNDCLASSA")
NAMED_TYPE(PIXELFORMATDESCRIPTOR, "PIXELFORMATDESCRIPTOR")
NAMED_TYPE(PALETTEENTRY, "PALETTEENTRY")
NAMED_TYPE(LOGPALETTE, "LOGPALETTE")

template <class T>
struct TypeName<T, std::enable_if_t<std::is_integral_v<T> && !std::is_const_v<T> && !std::is_same_v<T, char> &&
                                         !std::is_same_v<T, bool>>> {
    static std::string get() {
        return std::string(std::is_signed_v<T> ? "int" : "uint") + std::to_string(8 * sizeof(T));
    }
};

template <class T>
struct TypeName<const T, std::enable_if_t<!std::is_array_v<T>>> {
    static std::string get() { return "const " + TypeName<T>::get(); }
};

template <class T>
struct TypeName<T*> {
    static std::string get() { return TypeName<T>::get() + "*"; }
};

template <class T, std::size_t n>
struct TypeName<T[n]> {
    static std::string get() { return TypeName<T>::get() + "[" + std::to_string(n) + "]"; }
};

template <class R>
std::string parameterList() {
    return "";
}

template <class R, class First, class... Rest>
std::string parameterList() {
    std::string rest = parameterList<R, Rest...>();
    return TypeName<First>::get() + (rest.empty() ? "" : ", " + rest);
}

// Window procedures: WNDPROC and the field that holds one.
template <class R, class... A>
struct TypeName<R(CALLBACK*)(A...)> {
    static std::string get() { return TypeName<R>::get() + " (*)(" + parameterList<R, A...>() + ")"; }
};

// Takes a null pointer of the function's type: naming the type needs no
// definition of the function, so neither header's functions are linked. Built
// against mingw-w64's headers, a function that is not WINAPI (__stdcall) there
// matches no overload and stops the build.
template <class R, class... A>
std::string signature(R(WINAPI*)(A...)) {
    return TypeName<R>::get() + " (" + parameterList<R, A...>() + ")";
}

template <class T>
std::string typeOf(const T&) {
    return TypeName<T>::get();
}

// Integers by value; pointers by address.
template <class T>
unsigned long long bitsOf(T value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value ? 1 : 0;
    } else if constexpr (std::is_pointer_v<T>) {
        return (unsigned long long)(std::uintptr_t)value;
    } else {
        return (unsigned long long)(std::make_unsigned_t<T>)value;
    }
}

template <class T>
void printValue(const char* what, T value) {
    std::printf("%s = 0x%llx %s\n", what, bitsOf(value), typeOf(value).c_str());
}

void printConstants() {
#define CONSTANT(name) printValue("constant " #name, name);
#define FUNCTION(name)
#include "our_declarations.inc"
#undef CONSTANT
#undef FUNCTION
}

void printFunctions() {
#define CONSTANT(name)
#define FUNCTION(name) std::printf("function %s: %s\n", #name, signature((decltype(&name))nullptr).c_str());
#include "our_declarations.inc"
#undef CONSTANT
#undef FUNCTION
}

template <class T>
void printStruct(const char* name) {
    std::printf("struct %s: size %u, align %u\n", name, (unsigned)sizeof(T), (unsigned)alignof(T));
}

#define FIELD(type, field)                                                                                  \
    std::printf("field %s.%s: offset %u, size %u, %s\n", #type, #field, (unsigned)offsetof(type, field), \
                (unsigned)sizeof(type::field), TypeName<decltype(type::field)>::get().c_str())

void printLayouts() {
    printStruct<POINT>("POINT");
    FIELD(POINT, x);
    FIELD(POINT, y);

    printStruct<RECT>("RECT");
    FIELD(RECT, left);
    FIELD(RECT, top);
    FIELD(RECT, right);
    FIELD(RECT, bottom);

    printStruct<MSG>("MSG");
    FIELD(MSG, hwnd);
    FIELD(MSG, message);
    FIELD(MSG, wParam);
    FIELD(MSG, lParam);
    FIELD(MSG, time);
    FIELD(MSG, pt);

    printStruct<PAINTSTRUCT>("PAINTSTRUCT");
    FIELD(PAINTSTRUCT, hdc);
    FIELD(PAINTSTRUCT, fErase);
    FIELD(PAINTSTRUCT, rcPaint);
    FIELD(PAINTSTRUCT, fRestore);
    FIELD(PAINTSTRUCT, fIncUpdate);
    FIELD(PAINTSTRUCT, rgbReserved);

    printStruct<WNDCLASSA>("WNDCLASSA");
    FIELD(WNDCLASSA, style);
    FIELD(WNDCLASSA, lpfnWndProc);
    FIELD(WNDCLASSA, cbClsExtra);
    FIELD(WNDCLASSA, cbWndExtra);
    FIELD(WNDCLASSA, hInstance);
    FIELD(WNDCLASSA, hIcon);
    FIELD(WNDCLASSA, hCursor);
    FIELD(WNDCLASSA, hbrBackground);
    FIELD(WNDCLASSA, lpszMenuName);
    FIELD(WNDCLASSA, lpszClassName);

    printStruct<PIXELFORMATDESCRIPTOR>("PIXELFORMATDESCRIPTOR");
    FIELD(PIXELFORMATDESCRIPTOR, nSize);
    FIELD(PIXELFORMATDESCRIPTOR, nVersion);
    FIELD(PIXELFORMATDESCRIPTOR, dwFlags);
    FIELD(PIXELFORMATDESCRIPTOR, iPixelType);
    FIELD(PIXELFORMATDESCRIPTOR, cColorBits);
    FIELD(PIXELFORMATDESCRIPTOR, cRedBits);
    FIELD(PIXELFORMATDESCRIPTOR, cRedShift);
    FIELD(PIXELFORMATDESCRIPTOR, cGreenBits);
    FIELD(PIXELFORMATDESCRIPTOR, cGreenShift);
    FIELD(PIXELFORMATDESCRIPTOR, cBlueBits);
    FIELD(PIXELFORMATDESCRIPTOR, cBlueShift);
    FIELD(PIXELFORMATDESCRIPTOR, cAlphaBits);
    FIELD(PIXELFORMATDESCRIPTOR, cAlphaShift);
    FIELD(PIXELFORMATDESCRIPTOR, cAccumBits);
    FIELD(PIXELFORMATDESCRIPTOR, cAccumRedBits);
    FIELD(PIXELFORMATDESCRIPTOR, cAccumGreenBits);
    FIELD(PIXELFORMATDESCRIPTOR, cAccumBlueBits);
    FIELD(PIXELFORMATDESCRIPTOR, cAccumAlphaBits);
    FIELD(PIXELFORMATDESCRIPTOR, cDepthBits);
    FIELD(PIXELFORMATDESCRIPTOR, cStencilBits);
    FIELD(PIXELFORMATDESCRIPTOR, cAuxBuffers);
    FIELD(PIXELFORMATDESCRIPTOR, iLayerType);
    FIELD(PIXELFORMATDESCRIPTOR, bReserved);
    FIELD(PIXELFORMATDESCRIPTOR, dwLayerMask);
    FIELD(PIXELFORMATDESCRIPTOR, dwVisibleMask);
    FIELD(PIXELFORMATDESCRIPTOR, dwDamageMask);

    printStruct<PALETTEENTRY>("PALETTEENTRY");
    FIELD(PALETTEENTRY, peRed);
    FIELD(PALETTEENTRY, peGreen);
    FIELD(PALETTEENTRY, peBlue);
    FIELD(PALETTEENTRY, peFlags);

    printStruct<LOGPALETTE>("LOGPALETTE");
    FIELD(LOGPALETTE, palVersion);
    FIELD(LOGPALETTE, palNumEntries);
    FIELD(LOGPALETTE, palPalEntry);

    // The scalar types by their own names, where a field does not show them.
    std::printf("type WPARAM: %s\n", TypeName<WPARAM>::get().c_str());
    std::printf("type LPARAM: %s\n", TypeName<LPARAM>::get().c_str());
    std::printf("type LRESULT: %s\n", TypeName<LRESULT>::get().c_str());
    std::printf("type ATOM: %s\n", TypeName<ATOM>::get().c_str());
    std::printf("type HCURSOR: %s\n", TypeName<HCURSOR>::get().c_str());
    std::printf("type HGDIOBJ: %s\n", TypeName<HGDIOBJ>::get().c_str());
    std::printf("type HANDLE: %s\n", TypeName<HANDLE>::get().c_str());
    std::printf("type LPVOID: %s\n", TypeName<LPVOID>::get().c_str());
    std::printf("type LPSTR: %s\n", TypeName<LPSTR>::get().c_str());
    std::printf("type LPCSTR: %s\n", TypeName<LPCSTR>::get().c_str());
    std::printf("type WNDPROC: %s\n", TypeName<WNDPROC>::get().c_str());
}

#define MACRO(expression) printValue("macro " #expression, expression)

// Positions as the window system packs them: x in the low word, y in the high
// word, each a signed 16-bit number while the mouse is captured.
void printMacros() {
    MACRO(MAKEINTRESOURCEA(105));
    MACRO(MAKEINTRESOURCEA(32512));
    MACRO(MAKEINTRESOURCEA(0x12345));
    MACRO(IS_INTRESOURCE(MAKEINTRESOURCEA(105)));
    MACRO(IS_INTRESOURCE((LPCSTR)0x10000));
    MACRO(LOWORD(0x12345678));
    MACRO(HIWORD(0x12345678));
    MACRO(LOWORD((LPARAM)-2));
    MACRO(HIWORD((LPARAM)-2));
    MACRO(HIWORD((WPARAM)0xFFFF0000u));
    MACRO(MAKELPARAM(300, 200));
    MACRO(MAKELPARAM(-5, -7));
    MACRO(MAKELPARAM(0x12345, 0x6789A));
    MACRO(GET_X_LPARAM(MAKELPARAM(300, 200)));
    MACRO(GET_Y_LPARAM(MAKELPARAM(300, 200)));
    MACRO(GET_X_LPARAM(MAKELPARAM(-5, -7)));
    MACRO(GET_Y_LPARAM(MAKELPARAM(-5, -7)));
    MACRO(GET_X_LPARAM(MAKELPARAM(-32768, 32767)));
    MACRO(GET_Y_LPARAM(MAKELPARAM(-32768, 32767)));
    MACRO(GET_X_LPARAM((LPARAM)0x8000FFFF));
    MACRO(GET_Y_LPARAM((LPARAM)0x8000FFFF));
}

}  // namespace

int main() {
    printConstants();
    printFunctions();
    printLayouts();
    printMacros();
    return 0;
}
