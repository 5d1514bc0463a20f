// SDL's start as the layer needs it, shared by main and the layer's tests.
#include <X11/Xlib.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include "platform/sdl/internal.h"

// Xlib's own handler ends the process on any error, and SDL's safety net
// calls it. A request about a window that has just gone (SDL's wake-up event
// sent to a window being destroyed, a focus given as it unmaps) is no
// failure of the program; anything else is said once on stderr, and the
// program goes on as a Win32 program would after a failed call.
int reportXError(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable) {
        return 0;
    }
    char text[256] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    reportFailure("X error ignored: %s (request %d.%d, resource 0x%lx)", text, error->request_code,
                  error->minor_code, error->resourceid);
    return 0;
}

void keepXErrorsFromEndingTheProgram(void) { XSetErrorHandler(reportXError); }

int startSdlVideo(void) {
    // GLX is reached through the X11 driver only.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    // The screen is the one DISPLAY names, as for GLX (its pixel formats) and
    // the message boxes. SDL's RandR displays are the outputs of every screen
    // of the server, screen 0's first, and SDL puts a window on the screen of
    // the display that holds its position; without RandR, SDL has the one
    // display of the default screen. Only a server of several screens needs it.
    Display* display = static_cast<Display*>(glxDisplay());
    if (display != nullptr && ScreenCount(display) > 1) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEO_X11_XRANDR, "0", SDL_HINT_OVERRIDE);
    }
    // The window's close box and signals become WM_CLOSE; SDL must not quit by itself.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The layer reads the pointer from X's own events (queue.cpp), and X's
    // grab of a held button already follows a drag out of the window. SDL's
    // capture would only add a grab and a round trip to every press and
    // release.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Video only: with joysticks or sensors open, SDL_WaitEvent polls every millisecond.
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return 0;
    }
    // After SDL_Init, which puts its own safety net in place: every
    // connection of the process (SDL's, GLX's, the message box's) then
    // reports here.
    keepXErrorsFromEndingTheProgram();
    takeSdlEvents();
    SDL_StartTextInput();
    return 1;
}

void reportFailure(const char* format, ...) {
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, line);
}
