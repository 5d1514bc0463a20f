// The calls of core/backend.h, each going to the backend chosen at start:
// the one the environment forces (BACKEND_VARIABLE), else Wayland where a
// compositor answers at WAYLAND_DISPLAY or WAYLAND_SOCKET, else X11. Where
// neither answers, the one line of the failure names both.
//
// The X11 backend is linked in. The Wayland backend is a module of its own,
// loaded only when it is tried: a program on X never loads the Wayland, EGL
// and libdecor libraries, whose loading alone would cost every start on X a
// few milliseconds before its notice. The module lies at WAYLAND_MODULE below
// the program's folder in the build tree, at WAYLAND_MODULE_INSTALLED from it
// once installed (bin/ and lib/ side by side); both are set by the build.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/backends.h"

namespace {

const BackendTable* chosen = &x11Backend;
const BackendTable* waylandTable = nullptr;

// The folder of the running program's file, with its final slash.
std::string programFolder(void) {
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || length >= (ssize_t)sizeof path) {
        return "";
    }
    std::string file(path, (std::size_t)length);
    return file.substr(0, file.rfind('/') + 1);
}

// The Wayland backend's table from its module. 0, with the reason, when
// there is none or it does not load.
int loadWaylandBackend(std::string* why) {
    if (waylandTable != nullptr) {
        return 1;
    }
    std::string folder = programFolder();
    if (folder.empty()) {
        *why = "the Wayland backend's module is not found: the program's own file is not known (/proc/self/exe)";
        return 0;
    }
    const std::string places[] = {folder + WAYLAND_MODULE, folder + WAYLAND_MODULE_INSTALLED};
    for (const std::string& place : places) {
        if (access(place.c_str(), F_OK) != 0) {
            continue;
        }
        // Global, as the libraries were when the program linked them: a
        // tool preloaded into the program (a GL tracer) finds the module's
        // EGL and Wayland libraries as the next of its names.
        void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (module == nullptr) {
            const char* reason = dlerror();
            *why = "the Wayland backend's module does not load: " + std::string(reason != nullptr ? reason : place);
            return 0;
        }
        waylandTable = static_cast<const BackendTable*>(dlsym(module, "waylandBackend"));
        if (waylandTable == nullptr) {
            *why = "the Wayland backend's module " + place + " holds no backend table";
            return 0;
        }
        return 1;
    }
    *why = "the Wayland backend's module is missing: neither " + places[0] + " nor " + places[1] + " exists";
    return 0;
}

// The Wayland backend loaded and started.
int startWayland(std::string* why) {
    if (loadWaylandBackend(why) == 0) {
        return 0;
    }
    chosen = waylandTable;
    return chosen->callStart(why);
}

int isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? 1 : 0;
}

}  // namespace

const BackendTable* chosenBackend(void) { return chosen; }

int backendStart(std::string* why) {
    const char* forced = std::getenv(BACKEND_VARIABLE);
    if (forced != nullptr && *forced != '\0') {
        if (std::strcmp(forced, "wayland") == 0) {
            return startWayland(why);
        }
        if (std::strcmp(forced, x11Backend.name) == 0) {
            return chosen->callStart(why);
        }
        *why = std::string(BACKEND_VARIABLE "=") + forced + " names no window system: it takes wayland or x11";
        return 0;
    }
    std::string waylandWhy = "WAYLAND_DISPLAY is not set";
    if (isSet("WAYLAND_DISPLAY") != 0 || isSet("WAYLAND_SOCKET") != 0) {
        if (startWayland(&waylandWhy) != 0) {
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
