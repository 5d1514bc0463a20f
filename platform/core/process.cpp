// The ends of the process. Every end the layer makes goes through
// coreExit: WinMain's return, a quit signal that leaves nothing to close,
// a failure nothing can go on from. So the backend is stopped the same way
// whatever the end, and no backend ends the process by itself.
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/core/backend.h"
#include "platform/posix/posix.h"

namespace {

void printLine(const char* format, va_list arguments) {
    char line[1024];
    std::vsnprintf(line, sizeof line, format, arguments);
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, line);
}

}  // namespace

void reportFailure(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    printLine(format, arguments);
    va_end(arguments);
}

void coreExit(int status) {
    backendStop();
    // Closed by a quit signal: the end is that signal's, as a shell expects.
    exitIfQuitSignalled();
    std::exit(status);
}

void coreFatal(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    printLine(format, arguments);
    va_end(arguments);
    // What failed may be the window system itself: nothing more is asked of
    // it, nor of the libraries over it (their exit handlers would ask).
    std::fflush(nullptr);
    _exit(1);
}
