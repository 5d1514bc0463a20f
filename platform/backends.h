// One program carries both Linux backends, X11 and Wayland, and chooses one
// at start (choice.cpp). Each backend gives the calls of core/backend.h names
// of its own (backend_names.h) and hands them over as one table; the calls
// the core makes go to the table chosen. The list below is the one place that
// names every call with its parameters: a call added to the seam is added
// here, and the compiler then holds every backend's table to it.
#pragma once

#include <string>

#include "platform/core/backend.h"

// CALL(result, name, (parameters), (arguments)) for each call of the seam;
// the start comes first, since the choice is made there.
#define BACKEND_CALLS(CALL) CALL(int, Start, (std::string * why), (why)) BACKEND_CALLS_AFTER_START(CALL)
#define BACKEND_CALLS_AFTER_START(CALL)                                                                            \
    CALL(void, Stop, (void), ())                                                                                   \
    CALL(std::string, DisplayName, (void), ())                                                                     \
    CALL(void, Pump, (void), ())                                                                                   \
    CALL(int, Wait, (void), ())                                                                                    \
    CALL(int, ScreenWidth, (void), ())                                                                             \
    CALL(int, ScreenHeight, (void), ())                                                                            \
    CALL(double, RefreshRate, (void), ())                                                                          \
    CALL(std::vector<PixelFormat>, PixelFormats, (std::string * why), (why))                                       \
    CALL(int, CreateWindow, (WindowRecord * window, std::string * why), (window, why))                             \
    CALL(void, DestroyWindow, (WindowRecord * window), (window))                                                   \
    CALL(void, ShowWindow, (WindowRecord * window), (window))                                                      \
    CALL(void, HideWindow, (WindowRecord * window), (window))                                                      \
    CALL(void, MinimizeWindow, (WindowRecord * window), (window))                                                  \
    CALL(void, MaximizeWindow, (WindowRecord * window), (window))                                                  \
    CALL(void, RestoreWindow, (WindowRecord * window), (window))                                                   \
    CALL(void, MoveWindow, (WindowRecord * window), (window))                                                      \
    CALL(void, ResizeWindow, (WindowRecord * window), (window))                                                    \
    CALL(void, PlaceWindow, (WindowRecord * window), (window))                                                     \
    CALL(void, ActivateWindow, (WindowRecord * window), (window))                                                  \
    CALL(int, GrabPointer, (WindowRecord * window), (window))                                                      \
    CALL(void, UngrabPointer, (void), ())                                                                          \
    CALL(int, ButtonHoldsPointer, (void), ())                                                                      \
    CALL(void*, CreateContext, (const PixelFormat& format, std::string* why), (format, why))                       \
    CALL(int, MakeCurrent, (WindowRecord * window, void* context, std::string* why), (window, context, why))       \
    CALL(void, ReleaseCurrent, (void), ())                                                                         \
    CALL(void, DeleteContext, (void* context), (context))                                                          \
    CALL(void, SwapBuffers, (WindowRecord * window), (window))                                                     \
    CALL(double, TextDpi, (void), ())                                                                              \
    CALL(BoxFont*, OpenFont, (double pixels, int bold, std::string* why), (pixels, bold, why))                     \
    CALL(void, CloseFont, (BoxFont * font), (font))                                                                \
    CALL(void, FontMetrics, (BoxFont * font, int* ascent, int* descent), (font, ascent, descent))                  \
    CALL(int, TextWidth, (BoxFont * font, const std::string& text), (font, text))                                  \
    CALL(BoxWindow*, CreateBoxWindow,                                                                              \
         (BoxWindow * parent, int x, int y, int width, int height, const std::string& name, BoxColour background, \
          WindowRecord* owner, std::string* why),                                                                  \
         (parent, x, y, width, height, name, background, owner, why))                                              \
    CALL(void, DestroyBoxWindow, (BoxWindow * window), (window))                                                   \
    CALL(int, BoxFrame, (BoxWindow * window, FrameExtents * frame), (window, frame))                               \
    CALL(void, ShowBoxWindow, (BoxWindow * window, int x, int y, int width, int height), (window, x, y, width, height)) \
    CALL(void, FillRectangle, (BoxWindow * window, int x, int y, int width, int height, BoxColour colour),        \
         (window, x, y, width, height, colour))                                                                    \
    CALL(void, FillDisc, (BoxWindow * window, int x, int y, int diameter, BoxColour colour),                      \
         (window, x, y, diameter, colour))                                                                         \
    CALL(void, DrawLine, (BoxWindow * window, int x0, int y0, int x1, int y1, int width, BoxColour colour),       \
         (window, x0, y0, x1, y1, width, colour))                                                                  \
    CALL(void, DrawText, (BoxWindow * window, BoxFont * font, int x, int y, const std::string& text, BoxColour colour), \
         (window, font, x, y, text, colour))

#define BACKEND_TABLE_FIELD(result, name, parameters, arguments) result(*call##name) parameters;
struct BackendTable {
    const char* name;  // as the environment names it: "x11", "wayland"
    BACKEND_CALLS(BACKEND_TABLE_FIELD)
};
#undef BACKEND_TABLE_FIELD

// A backend's table, filled from its own names: in a file of the backend,
// after backend_names.h, `const BackendTable table = BACKEND_TABLE("x11");`.
#define BACKEND_TABLE_ENTRY(result, name, parameters, arguments) BACKEND_NAME(name),
#define BACKEND_TABLE(name) {name, BACKEND_CALLS(BACKEND_TABLE_ENTRY)}

extern const BackendTable x11Backend;
extern const BackendTable waylandBackend;

// The environment variable that forces one backend, and how the choice is
// made where it is not set: Wayland when WAYLAND_DISPLAY or WAYLAND_SOCKET
// names a compositor that answers, else X11.
#define BACKEND_VARIABLE "QUELLMAR_VIEWER_BACKEND"
// The backend chosen by backendStart; X11 before it is called.
const BackendTable* chosenBackend(void);
