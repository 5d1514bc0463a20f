// The calls of core/backend.h, each going to the backend chosen at start:
// the one the environment forces (BACKEND_VARIABLE), else Wayland where a
// compositor answers at WAYLAND_DISPLAY or WAYLAND_SOCKET, else X11. Where
// neither answers, the one line of the failure names both.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/backends.h"

namespace {

const BackendTable* chosen = &x11Backend;

int isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? 1 : 0;
}

}  // namespace

const BackendTable* chosenBackend(void) { return chosen; }

int backendStart(std::string* why) {
    const char* forced = std::getenv(BACKEND_VARIABLE);
    if (forced != nullptr && *forced != '\0') {
        if (std::strcmp(forced, waylandBackend.name) == 0) {
            chosen = &waylandBackend;
        } else if (std::strcmp(forced, x11Backend.name) == 0) {
            chosen = &x11Backend;
        } else {
            *why = std::string(BACKEND_VARIABLE "=") + forced + " names no window system: it takes wayland or x11";
            return 0;
        }
        return chosen->callStart(why);
    }
    std::string waylandWhy = "WAYLAND_DISPLAY is not set";
    if (isSet("WAYLAND_DISPLAY") != 0 || isSet("WAYLAND_SOCKET") != 0) {
        chosen = &waylandBackend;
        if (chosen->callStart(&waylandWhy) != 0) {
            return 1;
        }
    }
    chosen = &x11Backend;
    std::string x11Why;
    if (chosen->callStart(&x11Why) != 0) {
        return 1;
    }
    *why = "no window system answers: Wayland: " + waylandWhy + "; X11: " + x11Why;
    return 0;
}

// Every other call goes where the start chose.
#define BACKEND_FORWARD(result, name, parameters, arguments) \
    result backend##name parameters { return chosen->call##name arguments; }
BACKEND_CALLS_AFTER_START(BACKEND_FORWARD)
#undef BACKEND_FORWARD
